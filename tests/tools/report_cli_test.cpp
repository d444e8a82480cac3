// jizdopis-cli report end to end: the built tool on the hand-counted logbook.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "model/document_file.h"
#include "support/summary_fixture.h"
#include "cli_run.h"
#include "support/test_env.h"

namespace {

// The tool takes a path and not an object in memory, so the logbook is saved to disk before each
// test. The expected figures below rest on the car that summaryfixture::MakeCar builds; a change
// there shifts them.
class ReportCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_file = testenv::MakeTempSubdir("doc") + "/car.jzd";
        // A fatal failure in SetUp keeps the test body from running, so a document that could not
        // be saved is reported here and not as a wrong answer of the tool.
        ASSERT_TRUE(SaveDocument(m_file, *summaryfixture::MakeCar()).Ok());
    }
    std::string m_file;
};

// No --by is given, so this also fixes month as the default grouping. Months without journeys get
// no group: 2024-03 is followed directly by 2024-10. The groups add up to the total, for distance
// 10 + 220 + 95 + 20 = 345. The two shares differ when nothing is classified: businessShare is 0
// of 345, thus 0.0, while businessShareOfClassified has nothing to divide by and is null.
TEST_F(ReportCli, JsonByMonthWhole)
{
    const CliRun r = Cli({"report", m_file, "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole text is compared, so the order of the keys, the indentation and the final newline
    // are fixed as well.
    EXPECT_EQ(r.out, R"({
  "plate": "3B7 1234",
  "from": null,
  "to": null,
  "by": "month",
  "groups": [
    {
      "key": "2024-01",
      "journeys": 1,
      "distance": 10,
      "duration": 30,
      "outsideJourneys": 1,
      "outsideDistance": 10,
      "businessDistance": 0,
      "privateDistance": 0,
      "unclassifiedDistance": 10,
      "businessShare": 0.0,
      "businessShareOfClassified": null
    },
    {
      "key": "2024-02",
      "journeys": 7,
      "distance": 220,
      "duration": 395,
      "outsideJourneys": 3,
      "outsideDistance": 40,
      "businessDistance": 0,
      "privateDistance": 0,
      "unclassifiedDistance": 220,
      "businessShare": 0.0,
      "businessShareOfClassified": null
    },
    {
      "key": "2024-03",
      "journeys": 2,
      "distance": 95,
      "duration": 1540,
      "outsideJourneys": 1,
      "outsideDistance": 70,
      "businessDistance": 0,
      "privateDistance": 0,
      "unclassifiedDistance": 95,
      "businessShare": 0.0,
      "businessShareOfClassified": null
    },
    {
      "key": "2024-10",
      "journeys": 2,
      "distance": 20,
      "duration": 37,
      "outsideJourneys": 1,
      "outsideDistance": 8,
      "businessDistance": 0,
      "privateDistance": 0,
      "unclassifiedDistance": 20,
      "businessShare": 0.0,
      "businessShareOfClassified": null
    }
  ],
  "total": {
    "journeys": 12,
    "distance": 345,
    "duration": 2002,
    "outsideJourneys": 6,
    "outsideDistance": 128,
    "businessDistance": 0,
    "privateDistance": 0,
    "unclassifiedDistance": 345,
    "businessShare": 0.0,
    "businessShareOfClassified": null
  }
}
)");
}

// The groups follow Czech alphabetical order, not byte order: Řezník stands before Zeman, although
// the UTF-8 bytes of Ř sort after Z. The totals cover the chosen period and not the document: 25 +
// 15 + 50 + 60 + 70 = 220 km of the 345.
TEST_F(ReportCli, JsonByDriverForAPeriodWhole)
{
    // Both ways of giving a value are used on purpose in one call, as the next argument and after
    // an equals sign.
    const CliRun r = Cli({"report", m_file, "--by", "driver", "--from", "2024-02-03", "--to=2024-03-31", "--format=json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, R"({
  "plate": "3B7 1234",
  "from": "2024-02-03",
  "to": "2024-03-31",
  "by": "driver",
  "groups": [
    {
      "key": "Cibulka",
      "journeys": 1,
      "distance": 25,
      "duration": 35,
      "outsideJourneys": 0,
      "outsideDistance": 0,
      "businessDistance": 0,
      "privateDistance": 0,
      "unclassifiedDistance": 25,
      "businessShare": 0.0,
      "businessShareOfClassified": null
    },
    {
      "key": "Rybář",
      "journeys": 1,
      "distance": 15,
      "duration": 20,
      "outsideJourneys": 1,
      "outsideDistance": 15,
      "businessDistance": 0,
      "privateDistance": 0,
      "unclassifiedDistance": 15,
      "businessShare": 0.0,
      "businessShareOfClassified": null
    },
    {
      "key": "Řezník",
      "journeys": 1,
      "distance": 50,
      "duration": 100,
      "outsideJourneys": 0,
      "outsideDistance": 0,
      "businessDistance": 0,
      "privateDistance": 0,
      "unclassifiedDistance": 50,
      "businessShare": 0.0,
      "businessShareOfClassified": null
    },
    {
      "key": "Zeman",
      "journeys": 1,
      "distance": 60,
      "duration": 70,
      "outsideJourneys": 0,
      "outsideDistance": 0,
      "businessDistance": 0,
      "privateDistance": 0,
      "unclassifiedDistance": 60,
      "businessShare": 0.0,
      "businessShareOfClassified": null
    },
    {
      "key": "Žák",
      "journeys": 1,
      "distance": 70,
      "duration": 1505,
      "outsideJourneys": 1,
      "outsideDistance": 70,
      "businessDistance": 0,
      "privateDistance": 0,
      "unclassifiedDistance": 70,
      "businessShare": 0.0,
      "businessShareOfClassified": null
    }
  ],
  "total": {
    "journeys": 5,
    "distance": 220,
    "duration": 1730,
    "outsideJourneys": 2,
    "outsideDistance": 85,
    "businessDistance": 0,
    "privateDistance": 0,
    "unclassifiedDistance": 220,
    "businessShare": 0.0,
    "businessShareOfClassified": null
  }
}
)");
}

// The same logbook split by type must reach the same total as by month: 30 + 202 + 48 + 5 + 60 =
// 345 km. The dialect has a UTF-8 byte order mark, semicolons, a decimal comma, CRLF line ends and
// quoted keys. A share that is null in JSON is an empty field here, hence the semicolon that ends
// each data row.
TEST_F(ReportCli, CsvByTypeInTheExportDialect)
{
    const std::string out = testenv::MakeTempSubdir("csv") + "/types.csv";
    const CliRun r = Cli({"report", m_file, "--by", "type", "--format", "csv", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // With -o the report goes to the file, and standard output must stay empty.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testenv::ReadFile(out),
              "\xEF\xBB\xBF"
              "key;journeys;distance;duration;outsideJourneys;outsideDistance;businessDistance;privateDistance;"
              "unclassifiedDistance;businessShare;businessShareOfClassified\r\n"
              "\"B\";1;30;60;0;0;0;0;30;0,0;\r\n"
              "\"J\";7;202;1760;4;115;0;0;202;0,0;\r\n"
              "\"P\";2;48;102;1;8;0;0;48;0,0;\r\n"
              "\"S\";1;5;10;1;5;0;0;5;0,0;\r\n"
              "\"other\";1;60;70;0;0;0;0;60;0,0;\r\n"
              "\"total\";12;345;2002;6;128;0;0;345;0,0;\r\n");
}

// A period whose two ends are the same day still holds that day's journeys, so both bounds are
// inclusive. The duration is not wrapped at 24 hours: 1540 minutes are 25 * 60 + 40, shown as
// 25:40. The share that has no classified distance to rest on is shown as a dash, the other as 0,0
// %.
TEST_F(ReportCli, TableByDayShowsHoursPastADay)
{
    const CliRun r = Cli({"report", m_file, "--by", "day", "--from", "2024-03-31", "--to", "2024-03-31"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Plate:  3B7 1234\n"
                     "Period: 2024-03-31 to 2024-03-31\n"
                     "\n"
                     "Day         Journeys    Distance    Duration  Outside journeys    Outside km  Business km  "
                     "Private km  Unclassified km    Business  Business of classified\n"
                     "2024-03-31         2          95       25:40                 1            70            0        "
                     "   0               95       0,0 %                      –\n"
                     "Total              2          95       25:40                 1            70            0        "
                     "   0               95       0,0 %                      –\n");
}

// Arguments put after "report" and the document, with the exit status they must lead to.
struct BadArgs {
    std::vector<std::string> args;
    int status;
};

TEST_F(ReportCli, BadDatesAreErrorsAndAnEmptyPeriodIsAnEmptyResult)
{
    // In turn: a day that is not in the calendar, a date in another notation, an unknown grouping,
    // an unknown format and an option without its value.
    const BadArgs cases[] = {
        {{"--from", "2024-02-30"}, 2}, {{"--to", "31.01.2024"}, 2}, {{"--by", "week"}, 2},
        {{"--format", "xml"}, 2},      {{"--from"}, 2},
    };
    for (const BadArgs& c : cases) {
        std::vector<std::string> args{"report", m_file};
        // The case goes last on the command line, so the lone --from really has nothing after it
        // to take as its value.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.err, "") << c.args[0];
        // A refused call must not leave part of a report on standard output, where a script could
        // take it for a result.
        EXPECT_EQ(r.out, "") << c.args[0];
    }
    // A period that ends before it starts is not an error: the status is 0 and the header and a
    // total of zeros are still written. Here both shares are empty, since with a distance of 0
    // even businessShare has no divisor.
    const CliRun empty = Cli({"report", m_file, "--from", "2024-03-01", "--to", "2024-02-01", "--format", "csv"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out,
              "\xEF\xBB\xBF"
              "key;journeys;distance;duration;outsideJourneys;outsideDistance;businessDistance;privateDistance;"
              "unclassifiedDistance;businessShare;businessShareOfClassified\r\n"
              "\"total\";0;0;0;0;0;0;0;0;;\r\n");
    // Help that is asked for is a success and goes to standard output; its text must mention the
    // empty result tested above.
    const CliRun help = Cli({"report", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("empty result"), std::string::npos);
}

} // namespace
