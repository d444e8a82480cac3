// classify, odometer, refuel and show end to end: the built tool on a
// document in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli_run.h"
#include "dialogs/logbook_records.h"
#include "exchange/journey_json.h"
#include "fileio/document_lock.h"
#include "model/car.h"
#include "model/crc32.h"
#include "model/document_file.h"
#include "model/logbook.h"
#include "model/timeutil.h"
#include "support/test_env.h"

namespace {

std::int32_t Start(int y, int mo, int d, int h, int mi)
{
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(y, mo, d, h, mi, s));
    return s;
}

class LogbookCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testenv::MakeTempSubdir("logbook");
        doc = dir + "/kniha";
        CCar car;
        const char* destinations[] = {"Plze\xF2", "Brno", "Plze\xF2", "Ostrava"};
        int day = 1;
        for (const char* d : destinations) {
            auto j = std::make_unique<CJourney>(Start(2024, 5, day++, 8, 0));
            j->m_type = 'J';
            j->m_destination = d;
            j->m_driver = "Jan";
            j->m_distance = 100;
            j->m_duration = 60;
            car.InsertSorted(std::move(j));
        }
        ASSERT_TRUE(SaveDocument(doc, car).Ok());
    }
    std::unique_ptr<CCar> Read() const
    {
        LoadResult r = LoadDocument(doc);
        EXPECT_EQ(r.status, LoadResult::Status::Loaded) << r.message;
        return std::move(r.car);
    }
    std::string dir, doc;
};

// One table of amounts through the three places that read them: the
// refuelling dialog's rule, the tool's refuel and (for the texts that are
// JSON numbers) the import.  Each takes what the others take.
TEST_F(LogbookCli, LitresAndPriceReadAlikeInTheDialogTheToolAndTheImport)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> litres; // millilitres
        std::optional<std::int64_t> price;  // hundredths
    } cases[] = {
        {"45,5", 45500, 4550},
        {"45.5", 45500, 4550},
        {"1 045,5", 1045500, 104550},
        {"1\xC2\xA0"
         "045,5",
         1045500, 104550}, // a no-break space between thousands
        {"1\xE2\x80\xAF"
         "045.25",
         1045250, 104525}, // a narrow no-break space
        {" 30 ", 30000, 3000},
        {"30", 30000, 3000},
        {",5", 500, 50},
        {"45,", 45000, 4500},
        {"1.125", 1125, std::nullopt},
        {"1.2345", std::nullopt, std::nullopt},
        {"0", std::nullopt, 0},
        {"0,000", std::nullopt, std::nullopt},
        {"1000000000", 1000000000000, 100000000000},
        {"1000000000.001", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"+1", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"1,2,3", std::nullopt, std::nullopt},
        {"1.5,0", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(ParseLitres(c.text), c.litres);
        EXPECT_EQ(ParsePrice(c.text), c.price);

        // The tool, on a document without refuelling: the amount as litres
        // (with a price that holds), then as the price (with litres that
        // hold) a day later.
        ASSERT_TRUE(SaveDocument(doc, CCar()).Ok());
        const int asLitres =
            Cli({"refuel", doc, "--at", "2024-05-01 07:30", "--litres", c.text, "--price", "1"}).status;
        EXPECT_EQ(asLitres, c.litres ? 0 : 2);
        if (c.litres) {
            auto car = Read();
            ASSERT_EQ(car->m_refuels.size(), 1u);
            EXPECT_EQ(car->m_refuels.back().m_millilitres, *c.litres);
        }
        const int asPrice = Cli({"refuel", doc, "--at", "2024-05-02 07:30", "--litres", "1", "--price", c.text}).status;
        EXPECT_EQ(asPrice, c.price ? 0 : 2);
        if (c.price) {
            auto car = Read();
            EXPECT_EQ(car->m_refuels.back().m_price, *c.price);
        }

        // The import, where the text is a number in JSON.
        const std::string t = c.text;
        const bool jsonNumber = !t.empty() && t.find_first_not_of("0123456789.") == std::string::npos &&
                                t.front() != '.' && t.back() != '.';
        if (!jsonNumber)
            continue;
        for (bool litres : {true, false}) {
            const std::string json =
                std::string(R"({"plate": "A", "refuels": [{"at": "2024-02-03 10:00", "litres": )") +
                (litres ? t : "1") + R"(, "price": )" + (litres ? "1" : t) + "}]}";
            CCar car;
            std::string error;
            const auto& expected = litres ? c.litres : c.price;
            EXPECT_EQ(CarFromJson(json, car, error), expected.has_value()) << json << ": " << error;
            if (expected && car.m_refuels.size() == 1) {
                EXPECT_EQ(litres ? car.m_refuels[0].m_millilitres : car.m_refuels[0].m_price, *expected);
            }
        }
    }
}

TEST_F(LogbookCli, ClassifySetsTheMatchingJourneysAndSaysHowMany)
{
    struct Step {
        std::vector<std::string> args;
        int status;
        std::string said;                     // the start of standard error
        std::vector<std::string> purposes;    // per journey afterwards
        std::vector<JourneyKind> kinds;
    };
    using K = JourneyKind;
    const Step steps[] = {
        {{"--destination", "Plzeň", "--purpose", "Jednání", "--kind", "business"},
         0,
         "jizdopis-cli: " + doc + ": 2 journeys changed",
         {"Jednání", "", "Jednání", ""},
         {K::Business, K::Unclassified, K::Business, K::Unclassified}},
        {{"--from", "2024-05-02", "--to", "2024-05-03", "--only-unclassified", "--kind", "private"},
         0,
         "jizdopis-cli: " + doc + ": 1 journey changed",
         {"Jednání", "", "Jednání", ""},
         {K::Business, K::Private, K::Business, K::Unclassified}},
        {{"--destination", "Plzeň", "--purpose", "Jednání"},
         0,
         "jizdopis-cli: " + doc + ": 0 journeys changed",
         {"Jednání", "", "Jednání", ""},
         {K::Business, K::Private, K::Business, K::Unclassified}},
        // --from and --to both take their own day: the journeys of 4 May,
        // and only those, from a period of that one day.
        {{"--from", "2024-05-04", "--to", "2024-05-04", "--purpose", "Servis"},
         0,
         "jizdopis-cli: " + doc + ": 1 journey changed",
         {"Jednání", "", "Jednání", "Servis"},
         {K::Business, K::Private, K::Business, K::Unclassified}},
        {{"--to", "2024-05-01", "--purpose", "Sklad"},
         0,
         "jizdopis-cli: " + doc + ": 1 journey changed",
         {"Sklad", "", "Jednání", "Servis"},
         {K::Business, K::Private, K::Business, K::Unclassified}},
        {{"--kind", "work"}, 2, "jizdopis-cli: --kind work: not business or private", {}, {}},
        {{"--destination", "Brno"}, 2, "jizdopis-cli: give --purpose, --kind or both", {}, {}},
        {{"--purpose", std::string(201, 'x')}, 2, "jizdopis-cli: --purpose: Účel jízdy je delší než 200 znaků.", {},
         {}},
    };
    for (const Step& s : steps) {
        std::vector<std::string> args{"classify", doc};
        args.insert(args.end(), s.args.begin(), s.args.end());
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, s.status) << r.err;
        EXPECT_EQ(r.err.rfind(s.said, 0), 0u) << r.err;
        if (s.status != 0)
            continue;
        const auto car = Read();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(car->m_journeys.GetAt(i)->m_details.Get().Purpose(), s.purposes[static_cast<std::size_t>(i)]);
            EXPECT_EQ(car->m_journeys.GetAt(i)->m_details.Get().Kind(), s.kinds[static_cast<std::size_t>(i)]);
        }
    }
}

TEST_F(LogbookCli, OdometerAndRefuelAddRecordsAndShowPrintsThem)
{
    EXPECT_EQ(Cli({"odometer", doc, "--at", "2024-05-01 07:00", "--km", "10000"}).status, 0);
    EXPECT_EQ(Cli({"refuel", doc, "--at", "2024-05-01 07:30", "--litres", "45,5", "--price", "1712.30", "--full"}).status,
              0);
    EXPECT_EQ(Cli({"refuel", doc, "--at=2024-05-03 12:00", "--litres=30", "--price=1100", "--place=Brno", "--full"})
                  .status,
              0);
    const struct {
        std::vector<std::string> args;
        std::string said;
    } wrong[] = {
        {{"odometer", doc, "--at", "2024-02-30 10:00", "--km", "5"}, "--at 2024-02-30 10:00: not a local time"},
        {{"odometer", doc, "--at", "2024-02-03 10:00", "--km", "5.5"}, "--km 5.5: not a whole number of km"},
        {{"refuel", doc, "--at", "2024-02-03 10:00", "--litres", "1.2345", "--price", "1"},
         "--litres 1.2345: not a number up to 1000000000 with at most 3 decimal places"},
        {{"refuel", doc, "--at", "2024-02-03 10:00", "--litres", "1"}, "price"},
        // No litres is no refuelling, whichever way it is written.
        {{"refuel", doc, "--at", "2024-02-03 10:00", "--litres", "0", "--price", "1"},
         "--litres 0: a refuelling takes more than 0 litres"},
        {{"refuel", doc, "--at", "2024-02-03 10:00", "--litres", "0,000", "--price", "1"},
         "--litres 0,000: a refuelling takes more than 0 litres"},
        {{"refuel", doc, "--at", "2024-02-03 10:00", "--litres", "-1", "--price", "1"}, "--litres -1: not a number"},
        {{"refuel", doc, "--at", "2024-02-03 10:00", "--litres", "1", "--price", "-1"}, "--price -1: not a number"},
        // A time the clocks skip in spring is not moved an hour on: it is refused.
        {{"odometer", doc, "--at", "2024-03-31 02:30", "--km", "5"}, "--at 2024-03-31 02:30: not a local time"},
        {{"refuel", doc, "--at", "2024-03-31 02:00", "--litres", "1", "--price", "1"},
         "--at 2024-03-31 02:00: not a local time"},
        {{"odometer", doc, "--at", "2024-02-03 24:00", "--km", "5"}, "--at 2024-02-03 24:00: not a local time"},
        {{"odometer", doc, "--at", "2024-02-03 10:00", "--km", "-5"}, "--km -5: not a whole number of km"},
        {{"odometer", doc, "--at", "2024-02-03 10:00", "--km", "1000000000000"},
         "--km 1000000000000: not a whole number of km from 0 to 999999999999"},
        // No more than the export's JSON carries back to import.
        {{"refuel", doc, "--at", "2024-02-03 10:00", "--litres", "1000000000.001", "--price", "1"},
         "--litres 1000000000.001: not a number up to 1000000000"},
        {{"refuel", doc, "--at", "2024-02-03 10:00", "--litres", "1", "--price", "1000000000000.01"},
         "--price 1000000000000.01: not a number up to 1000000000000"},
    };
    for (const auto& w : wrong) {
        const CliRun r = Cli(w.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(w.said), std::string::npos) << r.err;
    }

    const auto car = Read();
    ASSERT_EQ(car->m_odometer.size(), 1u);
    EXPECT_EQ(car->m_odometer[0].m_km, 10000u);
    ASSERT_EQ(car->m_refuels.size(), 2u);
    EXPECT_EQ(car->m_refuels[0].m_millilitres, 45500);
    EXPECT_EQ(car->m_refuels[0].m_price, 171230);
    EXPECT_EQ(car->m_refuels[1].m_place, "Brno");

    const CliRun show = Cli({"show", doc});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("Odometer"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("10000 - 10100"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("10300 - 10400"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Odometer readings:\n  2024-05-01 07:00  10000 km\n"), std::string::npos) << show.out;
    // 30 l over the 300 km of the three journeys between the full tanks.
    EXPECT_NE(show.out.find("  2024-05-03 12:00  30.000 l  1100.00 CZK  full  Brno  10.00 l/100 km over 300 km\n"),
              std::string::npos)
        << show.out;

    // The largest litres and price are taken, to the last unit.
    const CliRun most =
        Cli({"refuel", doc, "--at", "2024-05-20 10:00", "--litres", "1000000000", "--price", "1000000000000"});
    ASSERT_EQ(most.status, 0) << most.err;
    const CliRun most2 = Cli({"refuel", doc, "--at", "2024-05-21 10:00", "--litres", "999999999,999", "--price",
                              "999999999999.99"});
    ASSERT_EQ(most2.status, 0) << most2.err;
    const auto after = Read();
    ASSERT_EQ(after->m_refuels.size(), 4u);
    EXPECT_EQ(after->m_refuels[2].m_millilitres, 1000000000000ll); // 10^9 l in ml
    EXPECT_EQ(after->m_refuels[2].m_price, 100000000000000ll);     // 10^12 Kč in hundredths
    EXPECT_EQ(after->m_refuels[3].m_millilitres, 999999999999ll);
    EXPECT_EQ(after->m_refuels[3].m_price, 99999999999999ll);
}

// A reading lower than the one before, or off the km driven since it by
// more than the tolerance, is said on standard error and added only with
// --force; a reading that fits is added without a word.
TEST_F(LogbookCli, AReadingThatDoesNotFitTheKmDrivenNeedsForce)
{
    // 10000 km on 1 May, then four journeys of 100 km (1 to 4 May).
    ASSERT_EQ(Cli({"odometer", doc, "--at", "2024-05-01 07:00", "--km", "10000"}).status, 0);
    const struct {
        const char* at;
        const char* km;
        bool force;
        int status;
        const char* said; // on standard error, "" for nothing
    } cases[] = {
        {"2024-05-03 07:00", "9000", false, 12, "je nižší než předchozí odečet"},
        {"2024-05-05 07:00", "10700", false, 12, "by měl tachometr ukazovat 10400 km, rozdíl 300 km"},
        {"2024-05-05 07:00", "10430", false, 0, ""},
        {"2024-05-06 07:00", "50", false, 12, "je nižší než předchozí odečet 05.05.2024 07:00 (10430 km)"},
        {"2024-05-06 07:00", "50", true, 0, "je nižší než předchozí odečet"},
    };
    std::size_t readings = 1;
    for (const auto& c : cases) {
        std::vector<std::string> args = {"odometer", doc, "--at", c.at, "--km", c.km};
        if (c.force)
            args.push_back("--force");
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, c.status) << c.at << " " << c.km << "\n" << run.err;
        if (*c.said)
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        else
            EXPECT_EQ(run.err, "") << run.err;
        readings += run.status == 0;
        EXPECT_EQ(Read()->m_odometer.size(), readings) << c.at << " " << c.km;
    }
}

TEST_F(LogbookCli, ShowPrintsDetailsAndTheUnmatched)
{
    ASSERT_EQ(Cli({"classify", doc, "--destination", "Brno", "--purpose", "Servis „A“", "--kind", "private"}).status, 0);
    auto car = Read();
    CUnmatchedDetails u;
    u.m_position = 9;
    u.m_start = Start(2023, 1, 2, 3, 4);
    u.m_distance = 7;
    u.m_duration = 8;
    u.m_details.Set("", "Ztracený", "");
    car->m_unmatched.push_back(u);
    ASSERT_TRUE(SaveDocument(doc, *car).Ok());
    const CliRun r = Cli({"show", doc});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("  2  J      2024-05-02 08:00  Brno         Jan          100 km      1:00\n"
                         "     purpose: Servis „A“; kind: private\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Journey details that match no journey: 1\n"
                         "  journey 10 when saved, 2023-01-02 03:04, 7 km, 0:08: purpose: Ztracený\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("je 1 údaj k jízdám"), std::string::npos) << r.err;
}

TEST_F(LogbookCli, ChangesWaitForTheDocumentsLockAndKeepADamagedBlock)
{
    // A damaged block after the journeys: kept in a rescue file before the
    // document is saved over.  (Bytes after its last section: a damage that
    // cannot have hidden a history; one that may have, which stops every
    // change, is in damaged_history_cli_test.)
    std::string cut = std::string("\x89JZP\r\n\x1A\n", 8) + std::string("\x02\x00\x00\x00\x00\x00", 6);
    const std::uint32_t crc = Crc32(cut);
    for (int i = 0; i < 4; ++i)
        cut += static_cast<char>(crc >> (8 * i));
    cut += "xy";
    testenv::WriteFile(doc, testenv::ReadFile(doc) + cut);

    CDocumentLock lock;
    ASSERT_EQ(lock.Acquire(doc), 0);
    const std::string errPath = dir + "/err";
    const std::string command = std::string(JIZDOPIS_CLI) + " odometer '" + doc +
                                "' --at '2024-05-01 07:00' --km 5 2>'" + errPath + "' & echo $!";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    int pid = 0;
    ASSERT_EQ(std::fscanf(p, "%d", &pid), 1);
    ::pclose(p);
    // The tool says that it waits: from then on it holds nothing and has
    // written nothing until the lock is released.
    const std::string waits = "právě zapisuje jiný program; čekám nejvýš 30 s.";
    for (int i = 0; i < 3000 && testenv::ReadFile(errPath).find(waits) == std::string::npos && ::kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(testenv::ReadFile(errPath).find(waits), std::string::npos) << testenv::ReadFile(errPath);
    EXPECT_TRUE(Read()->m_odometer.empty()) << "waits while a download holds the lock";
    EXPECT_EQ(::kill(pid, 0), 0) << "still waiting";
    lock.Release();
    // Then it saves: the reading appears in the file.
    for (int i = 0; i < 3000 && Read()->m_odometer.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto car = Read();
    EXPECT_EQ(car->m_odometer.size(), 1u);
    EXPECT_FALSE(car->m_block.damage.Any());
    const std::string mark = "odložena v souboru ";
    for (int i = 0; i < 3000 && testenv::ReadFile(errPath).find(".\n", testenv::ReadFile(errPath).find(mark)) ==
                                    std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string err = testenv::ReadFile(errPath);
    const auto at = err.find(mark);
    ASSERT_NE(at, std::string::npos) << err;
    std::string rescue = err.substr(at + mark.size());
    rescue = rescue.substr(0, rescue.find(".\n"));
    EXPECT_EQ(testenv::ReadFile(rescue), cut);
}

} // namespace
