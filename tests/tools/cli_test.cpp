// jizdopis-cli end to end: the built binary on files in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "model/document_file.h"
#include "model/text.h"
#include "cli_run.h"
#include "support/duration_texts.h"
#include "support/formula_cells.h"
#include "support/test_env.h"

namespace {

// Takes ints because a value such as 0xFF in a list of char would be a narrowing error where char
// is signed. Zero bytes survive, as the string grows byte by byte and is never read as a C string.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// The document each CliTest starts with, and the measure for writing: the import tests must give
// back exactly these bytes. The texts and numbers expected of show and export belong to it too, so
// a change here means changing them as well.
const std::string kExample = Bytes({
    0xFF, 0xFF, 0x00, 0x00, 0x04, 0x00, 0x43, 0x43, 0x61, 0x72, 0xF0, 0xA5, 0x6D, 0x38, 0x68, 0x0F, 0x6E, 0x38,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x41, 0x42, 0x43, 0x31, 0x32, 0x33, 0x34, 0x02, 0x00,
    0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00, 0x43, 0x4A, 0x6F, 0x75, 0x72, 0x6E, 0x65, 0x79, 0x4A, 0x05,
    0x50, 0x6C, 0x7A, 0x65, 0xF2, 0x07, 0xD8, 0x69, 0x64, 0x69, 0xE8, 0x20, 0x31, 0x5C, 0x00, 0x00, 0x00, 0x4B,
    0x00, 0x00, 0x00, 0xA6, 0x02, 0x1B, 0x00, 0x03, 0x80, 0x4A, 0x04, 0x42, 0x72, 0x6E, 0x6F, 0x07, 0xD8, 0x69,
    0x64, 0x69, 0xE8, 0x20, 0x32, 0xCD, 0x00, 0x00, 0x00, 0x96, 0x00, 0x00, 0x00, 0x95, 0x09, 0x1B, 0x00,
});

// Counts the direct entries, subfolders included, to catch files left beside the document. A
// folder that cannot be opened throws, which fails the test.
std::size_t FilesIn(const std::string& dir)
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

// Writes the example anew before each test, so a test may overwrite doc. The counts by FilesIn
// rely on the folder holding nothing else at that point.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testenv::MakeTempSubdir("cli");
        doc = dir + "/kniha";
        testenv::WriteFile(doc, kExample);
    }
    std::string dir, doc;
};

TEST_F(CliTest, ShowPrintsTheCarAndNumberedJourneys)
{
    CliRun r = Cli({"show", doc});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The whole output is compared, so column widths count as well. Padding goes by characters,
    // not bytes: Plzeň is six bytes in UTF-8 but is followed by 8 spaces, as five characters, and
    // Brno by 9.
    EXPECT_EQ(r.out,
              "Plate:        ABC1234\n"
              "Working time: 08:00 - 15:30\n"
              "Saturday:     not a working day\n"
              "Sunday:       not a working day\n"
              "Journeys:     2\n"
              "\n"
              "  #  Type   Start             Destination  Driver      Distance  Duration\n"
              "  1  J      2003-05-14 07:30  Plzeň        Řidič 1        92 km      1:15\n"
              "  2  J      2003-05-15 13:05  Brno         Řidič 2       205 km      2:30\n");
}

TEST_F(CliTest, ShowKeepsControlCharactersOffTheTerminal)
{
    CCar car;
    auto j = std::make_unique<CJourney>(0);
    // ESC [2J would clear the terminal if it got through. Only the ESC becomes a question mark;
    // the rest is printable and stays.
    j->m_destination = "a\x1b[2Jb";
    // 0x90 stands for no character in Windows-1250, and a terminal could take it for a control
    // code.
    j->m_driver = std::string("x\x90y");
    // 'X' has the character code 88, hence the (88) looked for below.
    j->m_type = 'X';
    car.InsertSorted(std::move(j));
    ASSERT_TRUE(SaveDocument(doc, car).Ok());
    CliRun r = Cli({"show", doc});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_NE(r.out.find("a?[2Jb"), std::string::npos);
    EXPECT_NE(r.out.find("x?y"), std::string::npos);
    EXPECT_NE(r.out.find("(88)"), std::string::npos) << "an unknown type shows its code";
}

TEST_F(CliTest, ShowKeepsWholeHoursOfLongJourneys)
{
    using namespace durationtexts;
    CCar car;
    for (std::size_t i = 0; i < kCount; ++i) {
        // Starts an hour apart keep InsertSorted from changing the order, so the journey made from
        // kMinutes[i] is also the i-th one shown.
        auto j = std::make_unique<CJourney>(60 * static_cast<std::int32_t>(i));
        j->m_type = 'J';
        j->m_duration = kMinutes[i];
        car.InsertSorted(std::move(j));
    }
    ASSERT_TRUE(SaveDocument(doc, car).Ok());
    CliRun r = Cli({"show", doc});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(r.out.substr(at, nl - at));
    ASSERT_GE(lines.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::string& line = lines[lines.size() - kCount + i];
        // The space in front makes the whole duration match: without it, 11:15 would pass where
        // 1:15 is expected.
        const std::string end = std::string(" ") + kShow.texts[i];
        ASSERT_GE(line.size(), end.size()) << line;
        EXPECT_EQ(line.substr(line.size() - end.size()), end) << kMinutes[i];
    }
}

TEST_F(CliTest, ExportJson)
{
    CliRun r = Cli({"export", doc, "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // parse throws on anything that is not one complete JSON text, so a stray line on standard
    // output fails the test here.
    const auto o = nlohmann::json::parse(r.out);
    EXPECT_EQ(o["plate"], "ABC1234");
    EXPECT_EQ(o["workFrom"], "08:00");
    EXPECT_EQ(o["workToTime"], 946737000);
    ASSERT_EQ(o["journeys"].size(), 2u);
    EXPECT_EQ(o["journeys"][0]["destination"], "Plzeň");
    // Numbers count from 1 and the array from 0, so element 1 is journey 2.
    EXPECT_EQ(o["journeys"][1]["number"], 2);
    EXPECT_EQ(o["journeys"][1]["start"], "2003-05-15 13:05");
    // The minutes agree with the text form: journey 1 starts at 1770150, and 1775 minutes more are
    // one day, 5 hours and 35 minutes, which leads from 07:30 on 14 May to 13:05 on 15 May.
    EXPECT_EQ(o["journeys"][1]["startMinutes"], 1771925);
}

TEST_F(CliTest, ExportCsvForACzechSpreadsheet)
{
    CCar car;
    auto j = std::make_unique<CJourney>(1770150);
    j->m_type = 'B';
    // The model holds its text in Windows-1250, so the destination is converted first; the export
    // is expected in UTF-8.
    j->m_destination = Utf8ToCp1250("Praha; \"centrum\"");
    j->m_driver = "=1+1";
    j->m_distance = 12;
    j->m_duration = 30;
    car.InsertSorted(std::move(j));
    ASSERT_TRUE(SaveDocument(doc, car).Ok());
    const std::string out = dir + "/journeys.csv";
    // Also covers the joined spelling --format=csv; other tests give the format as a separate
    // argument. With -o, nothing may appear on standard output.
    CliRun r = Cli({"export", doc, "--format=csv", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The byte order mark tells a spreadsheet that the text is UTF-8. The destination is quoted as
    // it holds the separator, with its inner quotes doubled. The driver gets an apostrophe so that
    // =1+1 is not calculated. 66 is the character code of 'B'.
    EXPECT_EQ(testenv::ReadFile(out),
              "\xEF\xBB\xBF"
              "number;type;typeCode;destination;driver;distance;duration;start;startMinutes;pause\r\n"
              "1;B;66;\"Praha; \"\"centrum\"\"\";\"'=1+1\";12;30;2003-05-14 07:30;1770150;\"\"\r\n");
}

// A period's export, as the program's export of a period: the journeys that
// start in it, each with its number in the document.
TEST_F(CliTest, ExportOfAPeriodKeepsTheDocumentsNumbers)
{
    const CliRun all = Cli({"export", doc, "--format", "csv"});
    ASSERT_EQ(all.status, 0) << all.err;
    // The number is the first field of a row, so a line break followed by "2;" can only be found
    // where journey 2's row begins.
    const std::size_t second = all.out.find("\r\n2;");
    ASSERT_NE(second, std::string::npos) << all.out;
    // Includes the byte order mark and the line end, so header plus a row is a complete file.
    const std::string header = all.out.substr(0, all.out.find("\r\n") + 2);
    const CliRun csv = Cli({"export", doc, "--format", "csv", "--from", "2003-05-15", "--to=2003-05-31"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // second points at the line break before the row; adding 2 skips its \r\n, which the header
    // already carries.
    EXPECT_EQ(csv.out, header + all.out.substr(second + 2)) << "journey 2 alone, still number 2";

    // The last day counts in full: journey 1 starts at 07:30 on 14 May and is still within a
    // period that ends on that day.
    const CliRun json = Cli({"export", doc, "--format", "json", "--to", "2003-05-14"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto o = nlohmann::json::parse(json.out);
    ASSERT_EQ(o["journeys"].size(), 1u);
    EXPECT_EQ(o["journeys"][0]["number"], 1);
    EXPECT_EQ(o["journeys"][0]["destination"], "Plzeň");
    // A period without journeys is no error: the status is 0 and the array is there but empty.
    const CliRun none = Cli({"export", doc, "--format", "json", "--from", "2003-05-16"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_TRUE(nlohmann::json::parse(none.out)["journeys"].empty());

    // 2003-02-30 has the right form but is no day of the calendar. A wrong date counts as a wrong
    // argument (status 2), not as a failed export (status 1), and the message names the option.
    for (const char* wrong : {"2003-02-30", "15. 5. 2003", "x"}) {
        const CliRun r = Cli({"export", doc, "--format", "csv", "--from", wrong});
        EXPECT_EQ(r.status, 2) << wrong;
        EXPECT_NE(r.err.find("--from"), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, CsvCellsThatLookLikeFormulasStayText)
{
    // The same guard at the start of a destination and of a driver, in the
    // journeys' export and in the totals by driver.
    for (const formulacells::Cell& c : formulacells::kCells) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(SaveDocument(doc, *formulacells::CarWith(c.text)).Ok());
        const CliRun exported = Cli({"export", doc, "--format", "csv"});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // The guarded cell appears twice because the same text is both destination and driver.
        EXPECT_EQ(exported.out, std::string("\xEF\xBB\xBF"
                                            "number;type;typeCode;destination;driver;distance;duration;start;"
                                            "startMinutes;pause\r\n"
                                            "1;B;66;") +
                                    c.csv + ";" + c.csv + ";12;30;2003-05-14 07:30;1770150;\"\"\r\n");
        const CliRun report = Cli({"report", doc, "--by", "driver", "--format", "csv"});
        ASSERT_EQ(report.status, 0) << report.err;
        // With a single journey the total row repeats the driver's numbers. All 12 km are
        // unclassified, so the business share is 0,0 with a decimal comma, and the share of
        // classified distance stays empty, there being nothing to divide by.
        EXPECT_EQ(report.out, std::string("\xEF\xBB\xBF"
                                          "key;journeys;distance;duration;outsideJourneys;outsideDistance;"
                                          "businessDistance;privateDistance;unclassifiedDistance;businessShare;"
                                          "businessShareOfClassified\r\n") +
                                  c.csv + ";1;12;30;1;12;0;0;12;0,0;\r\n\"total\";1;12;30;1;12;0;0;12;0,0;\r\n");
    }
}

TEST_F(CliTest, ImportBuildsTheDocumentInStartOrder)
{
    const std::string json = dir + "/in.json";
    // The later journey comes first, so the import has to sort, and the two starts use the two
    // accepted forms, text and minutes. Types and working times are left out; the result still
    // equals the example, so their defaults are the ones it shows: type J and 08:00 - 15:30.
    testenv::WriteFile(json, R"({"plate": "ABC1234", "journeys": [
        {"destination": "Brno", "driver": "Řidič 2", "distance": 205, "duration": 150, "start": "2003-05-15 13:05"},
        {"destination": "Plzeň", "driver": "Řidič 1", "distance": 92, "duration": 75, "startMinutes": 1770150}]})");
    const std::string out = dir + "/new";
    CliRun r = Cli({"import", json, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testenv::ReadFile(out), kExample);
}

TEST_F(CliTest, ExportThenImportGivesTheSameFile)
{
    const std::string json = dir + "/x.json";
    ASSERT_EQ(Cli({"export", doc, "--format", "json", "-o", json}).status, 0);
    ASSERT_EQ(Cli({"import", json, dir + "/again"}).status, 0);
    // Comparing bytes also catches a value that the JSON drops but show would not print.
    EXPECT_EQ(testenv::ReadFile(dir + "/again"), kExample);
}

TEST_F(CliTest, ImportErrorsWriteNothing)
{
    struct Case {
        std::string json;
        std::string message;
    };
    // Journeys are counted from 1 in the messages. In the third case journey 1 is good and only
    // journey 2 fails, yet no file may appear: a document is written whole or not at all.
    // 4294967295 is the largest unsigned 32-bit number.
    const Case cases[] = {
        {"{\"plate\": ", "bad JSON: "},
        {R"({"plate": "X", "journeys": [{"destination": "A", "driver": "B"}]})",
         "journey 1: \"start\" or \"startMinutes\" is missing"},
        {R"({"plate": "X", "journeys": [{"destination": "A", "driver": "B", "startMinutes": 1}, {"destination": "☃", "driver": "B", "startMinutes": 1}]})",
         "journey 2: \"destination\": the character '☃' (U+2603) has no Windows-1250 form"},
        {R"({"plate": "X", "journeys": [{"destination": "A", "driver": "B", "startMinutes": 1, "distance": -5}]})",
         "journey 1: \"distance\" must be a whole number from 0 to 4294967295"},
    };
    for (const Case& c : cases) {
        const std::string json = dir + "/bad.json";
        testenv::WriteFile(json, c.json);
        const std::string out = dir + "/never";
        CliRun r = Cli({"import", json, out});
        EXPECT_EQ(r.status, 1) << c.json;
        // Searched for, not compared whole, because more detail may follow, as after "bad JSON: ".
        EXPECT_NE(r.err.find(json + ": " + c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.json;
    }
    // An existing output stays as it was.
    testenv::WriteFile(dir + "/bad.json", "[]");
    // [] parses as JSON, so this refusal is about its shape, not its syntax.
    CliRun r = Cli({"import", dir + "/bad.json", doc});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(testenv::ReadFile(doc), kExample);
}

TEST_F(CliTest, FileErrorsAndMalformedFiles)
{
    testenv::WriteFile(dir + "/cut", kExample.substr(0, 60));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // A folder gets a different message by command: show says that it is a folder, import that
    // access was denied. Two cases fail on the side of the output or of a missing input, and each
    // message names the path at fault.
    const Case cases[] = {
        {{"show", dir + "/missing"}, dir + "/missing was not found."},
        {{"show", dir + "/cut"}, "Unexpected file format."},
        {{"show", dir}, "Soubor " + dir + " nelze otevřít: není to soubor dokumentu, ale složka."},
        {{"export", dir + "/cut", "--format", "json"}, "Unexpected file format."},
        {{"export", dir + "/cut", "--format", "csv", "-o", dir + "/never.csv"}, "Unexpected file format."},
        {{"export", doc, "--format", "csv", "-o", dir + "/no/such/folder.csv"}, dir + "/no/such/folder.csv was not found."},
        {{"import", dir + "/missing.json", dir + "/never"}, dir + "/missing.json was not found."},
        {{"import", dir, dir + "/never"}, "Access to " + dir + " was denied."},
    };
    for (const Case& c : cases) {
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_EQ(r.err, "jizdopis-cli: " + c.message + "\n");
        // Errors go to standard error alone, so a redirected export never holds a message.
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/never.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/never"));
    // The two are the example and cut; a temporary file from any of the failed runs would raise
    // the count.
    EXPECT_EQ(FilesIn(dir), 2u) << "no temporary files left";
}

TEST_F(CliTest, ImportOfSpecialAndOversizedFilesEndsAtOnce)
{
    // A sparse file larger than any export of a logbook, a device that never
    // ends and a pipe nobody writes to: each ends at once with a message.
    const std::string sparse = dir + "/huge.json";
    {
        const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // 600 << 20 is 629145600 bytes, 600 MB and so above the limit of 512 MB. ftruncate sets
        // the size without writing data, so the file takes up hardly any disk space.
        ASSERT_EQ(ftruncate(fd, off_t(600) << 20), 0);
        close(fd);
    }
    const std::string fifo = dir + "/pipe.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string in;
        std::string message;
    };
    // The device is refused for its kind, but the pipe is not: with no writer it yields no text,
    // and empty text is bad JSON.
    const Case cases[] = {
        {sparse, sparse + ": larger than 512 MB, more than an export of a logbook can be"},
        {"/dev/zero", "/dev/zero: not a regular file"},
        {fifo, fifo + ": bad JSON: "},
    };
    for (const Case& c : cases) {
        // The steady clock is used because a change of the system time during the run cannot
        // distort the measurement.
        const auto began = std::chrono::steady_clock::now();
        CliRun r = Cli({"import", c.in, dir + "/never"});
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << c.in;
        EXPECT_EQ(r.status, 1) << c.in;
        // A search backwards from position 0 can match only there, so this checks how the message
        // begins.
        EXPECT_EQ(r.err.rfind("jizdopis-cli: " + c.message, 0), 0u) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir + "/never"));
    }
}

TEST_F(CliTest, ZeroLengthFileShowsANewCar)
{
    testenv::WriteFile(doc, "");
    CliRun r = Cli({"show", doc});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Plate:        ABC1234"), std::string::npos);
    // The new car has the same plate as the example, so it is the count of 0 instead of 2 that
    // proves the example is gone.
    EXPECT_NE(r.out.find("Journeys:     0"), std::string::npos);
}

TEST_F(CliTest, WrongArgumentsGiveUsage)
{
    // No file named a is needed: status 2 stands for wrong arguments, while a file that could not
    // be read would give 1.
    const std::vector<std::vector<std::string>> cases = {
        {"show"},
        {"show", "a", "b"},
        {"export", "a"},
        {"export", "a", "--format", "xml"},
        {"export", "a", "--format"},
        {"export", "a", "--format", "csv", "-o"},
        {"import", "a"},
        {"frobnicate"},
    };
    for (const auto& args : cases) {
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("usage"), std::string::npos) << args[0];
    }
    // Help that was asked for is a success and goes to standard output; usage after a mistake goes
    // to standard error with status 2.
    CliRun help = Cli({"export", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("UTF-8 with a byte"), std::string::npos);
}

// Every command's --help has the same shape: the usage line, a blank line,
// what the command does, a blank line, then its arguments; wrapped to fit
// a terminal of 80 columns (the usage line aside).
TEST_F(CliTest, EveryCommandsHelpHasTheSameShape)
{
    // The list of commands too.
    const CliRun usage = Cli({"--help"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_EQ(usage.out.rfind("usage: jizdopis-cli COMMAND", 0), 0u) << usage.out;
    for (std::size_t at = 0, end; (end = usage.out.find('\n', at)) != std::string::npos; at = end + 1) {
        // Counts characters, not bytes: in UTF-8 each byte after a character's first has the form
        // 10xxxxxx, which the mask 0xC0 turns into 0x80. An ř, 0xC5 0x99, thus counts as one.
        std::size_t characters = 0;
        for (std::size_t i = at; i < end; ++i)
            characters += (static_cast<unsigned char>(usage.out[i]) & 0xC0) != 0x80;
        // 79 leaves the last of the 80 columns free.
        EXPECT_LE(characters, 79u) << usage.out.substr(at, end - at);
    }

    // Written out by hand, so a new command is checked only once it is added here.
    const char* commands[] = {"show",     "export", "import",  "report",  "classify", "odometer", "refuel",
                              "history",  "verify", "close",   "reopen",  "download", "replay",   "port"};
    for (const char* command : commands) {
        const CliRun help = Cli({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < help.out.size();) {
            const std::size_t end = help.out.find('\n', at);
            ASSERT_NE(end, std::string::npos) << command << ": the help ends with a line end";
            lines.push_back(help.out.substr(at, end - at));
            at = end + 1;
        }
        // Five is the smallest complete help: usage, blank line, one line of description, blank
        // line, one argument.
        ASSERT_GE(lines.size(), 5u) << help.out;
        EXPECT_EQ(lines[0].rfind(std::string("usage: jizdopis-cli ") + command, 0), 0u) << help.out;
        EXPECT_EQ(lines[1], "") << help.out;
        EXPECT_NE(lines[2], "") << help.out;
        // The arguments are the lines from the last blank one on.
        std::size_t blank = lines.size();
        while (blank > 0 && !lines[blank - 1].empty())
            --blank;
        // The blank line under the usage line would give 2, so more than 2 means that a second one
        // follows the description.
        ASSERT_GT(blank, 2u) << command << ": no blank line before the arguments:\n" << help.out;
        EXPECT_EQ(lines[blank].rfind("  ", 0), 0u) << help.out;
        // Starts at 1 to leave out the usage line, which may be longer.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::size_t characters = 0;
            for (const char c : lines[i])
                characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            EXPECT_LE(characters, 79u) << command << ": " << lines[i];
        }
    }
}

} // namespace

namespace {

TEST_F(CliTest, DamagedBlockIsSaidAndTheJourneysStillShowAndExport)
{
    // A block whose header is cut off after the journeys.
    testenv::WriteFile(doc, kExample + std::string("\x89JZP\r\n", 6));
    // A damaged block is a warning, not a failure: the status stays 0, the journeys go to standard
    // output and the message to standard error, so a redirected export remains usable.
    const std::vector<std::vector<std::string>> commands = {
        {"show", doc}, {"export", doc, "--format", "json"}, {"export", doc, "--format", "csv"}};
    for (const auto& args : commands) {
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        // Brno is the destination of the later journey, so finding it shows that reading did not
        // stop after the first.
        EXPECT_NE(r.out.find("Brno"), std::string::npos) << args[0];
        EXPECT_EQ(r.err.rfind("jizdopis-cli: Část dat uložených za jízdami v souboru " + doc + " nešlo přečíst:", 0),
                  0u)
            << r.err;
        EXPECT_NE(r.err.find("useknutý"), std::string::npos) << r.err;
    }
    // Reading leaves the file and its folder as they were.
    EXPECT_EQ(testenv::ReadFile(doc), kExample + std::string("\x89JZP\r\n", 6));
    // The document alone: no copy or temporary file was put beside it.
    EXPECT_EQ(FilesIn(dir), 1u);
}

} // namespace
