// The tool's history commands: close, reopen, history, and verify against
// a table of files changed behind the history's back.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "cli_run.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "support/test_env.h"

namespace {

const char kJson[] =
    R"({"plate":"1AB2345","journeys":[)"
    R"({"type":"J","destination":"Brno","driver":"Novák","distance":120,"duration":125,"start":"2026-01-10 08:00"},)"
    R"({"type":"J","destination":"Ostrava","driver":"Novák","distance":370,"duration":240,"start":"2026-01-20 07:00"},)"
    R"({"type":"J","destination":"Praha","driver":"Novák","distance":200,"duration":180,"start":"2026-02-10 08:00"}]})";

// A document with a history of four entries: closed to January, reopened,
// closed again.
std::string MakeDocument(const std::string& dir, const std::string& name = "kniha.jzd")
{
    const std::string in = dir + "/in.json", doc = dir + "/" + name;
    testenv::WriteFile(in, kJson);
    EXPECT_EQ(Cli({"import", in, doc}).status, 0);
    EXPECT_EQ(Cli({"close", doc, "--to", "2026-01-15"}).status, 0);
    CliRun r = Cli({"reopen", doc, "--reason", "Oprava cíle"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Cli({"close", doc, "--to", "2026-01-31"}).status, 0);
    return doc;
}

std::unique_ptr<CCar> Read(const std::string& path)
{
    LoadResult r = LoadDocumentFromBytes(testenv::ReadFile(path));
    EXPECT_EQ(r.status, LoadResult::Status::Loaded);
    return std::move(r.car);
}

} // namespace

TEST(HistoryCli, CloseReopenAndTheHistoryAsJson)
{
    const std::string dir = testenv::MakeTempSubdir("history-cli");
    const std::string doc = MakeDocument(dir);

    CliRun r = Cli({"history", doc, "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto entries = nlohmann::json::parse(r.out);
    ASSERT_EQ(entries.size(), 3u);
    const auto& reopen = entries[1];
    for (const char* field :
         {"time", "localTime", "user", "host", "action", "journey", "before", "after", "reason", "digest"})
        EXPECT_TRUE(reopen.contains(field)) << field;
    EXPECT_EQ(reopen["action"], "reopen");
    EXPECT_EQ(reopen["reason"], "Oprava cíle");
    EXPECT_EQ(reopen["before"], "2026-01-15");
    EXPECT_TRUE(reopen["journey"].is_null());
    EXPECT_TRUE(entries[0]["reason"].is_null());
    EXPECT_EQ(entries[2]["after"], "2026-01-31");
    EXPECT_EQ(entries[2]["digest"].get<std::string>().size(), 64u);
    EXPECT_EQ(entries[0]["time"].get<std::string>().back(), 'Z');

    // The file's UTC time and the local time people read: the same moment.
    const std::string utc = entries[0]["time"], local = entries[0]["localTime"];
    std::tm tm{};
    ASSERT_EQ(std::sscanf(utc.c_str(), "%d-%d-%dT%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min),
              5);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const std::time_t moment = timegm(&tm);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M", std::localtime(&moment));
    EXPECT_EQ(local, expected);

    r = Cli({"history", doc});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("důvod: Oprava cíle"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind(local + "  ", 0), 0u) << "the table in local time\n" << r.out;
    r = Cli({"history", doc, "--from", "2999-01-01", "--format", "json"});
    EXPECT_EQ(r.out, "[]\n");
    // --from and --to take local days, as the program's window: a period of
    // the day of the last entry holds it and every other entry of that day.
    const std::string lastDay = entries[2]["localTime"].get<std::string>().substr(0, 10);
    std::size_t ofThatDay = 0;
    for (const auto& e : entries)
        ofThatDay += e["localTime"].get<std::string>().rfind(lastDay, 0) == 0;
    r = Cli({"history", doc, "--from", lastDay, "--to", lastDay, "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out).size(), ofThatDay) << r.out;
    r = Cli({"history", doc, "--to", lastDay, "--format", "json"});
    EXPECT_EQ(nlohmann::json::parse(r.out).size(), 3u) << r.out;

    // Refused: an earlier closing, a reopening without a reason.
    r = Cli({"close", doc, "--to", "2026-01-10"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("už uzavřené do 31. 1. 2026"), std::string::npos) << r.err;
    // Nor the day already closed: it would add an entry that changes nothing.
    r = Cli({"close", doc, "--to", "2026-01-31"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("už uzavřené do 31. 1. 2026"), std::string::npos) << r.err;
    EXPECT_EQ(Cli({"reopen", doc, "--reason", " "}).status, 2);
    EXPECT_EQ(Cli({"close", doc, "--to", "2026-02-30"}).status, 2);
    EXPECT_EQ(Read(doc)->m_history.entries.size(), 3u);
}

// Each way of changing a file behind the history's back, checked by verify.
TEST(HistoryCli, VerifyFindsTampering)
{
    const std::string dir = testenv::MakeTempSubdir("history-verify");
    const std::string original = testenv::ReadFile(MakeDocument(dir, "vzor.jzd"));
    const auto car = Read(dir + "/vzor.jzd");
    const std::string head16 = DigestHex(car->m_history.Head()).substr(0, 16);
    const std::string older16 = DigestHex(EntryDigest(car->m_history.entries[0])).substr(0, 16);

    struct Case {
        const char* name;
        std::function<std::string()> bytes; // the file's new content
        std::vector<std::string> extra;     // more arguments of verify
        int status;
        const char* message; // in standard error (8) or output (0)
    };
    auto edited = [&](const std::function<void(CCar&)>& change) {
        return [&, change] {
            auto c = Read(dir + "/vzor.jzd");
            change(*c);
            return DocumentBytes(*c);
        };
    };
    const std::vector<Case> cases = {
        {"untouched", [&] { return original; }, {}, 0, "Historie je celá"},
        {"untouched, printed head", [&] { return original; }, {"--head", head16}, 0, "je záznam č. 3"},
        {"head digest of an older print", [&] { return original; }, {"--head", older16}, 0, "je záznam č. 1"},
        {"journey changed in the bytes",
         [&] {
             std::string b = original;
             b[b.find("Praha")] = 'B';
             return b;
         },
         {},
         8,
         "jízda č. 3 (2026-02-10 08:00, Braha"},
        {"closed period edited behind the tool",
         edited([](CCar& c) { c.m_journeys.GetAt(1)->m_distance = 37; }),
         {},
         8,
         "jízda č. 2 (2026-01-20 07:00, Ostrava, Novák, 37 km, 4:00, typ J) se liší"},
        {"entry removed", edited([](CCar& c) { c.m_history.entries.erase(c.m_history.entries.begin() + 1); }), {}, 8,
         "záznam č. 2 ("},
        {"entries reordered", edited([](CCar& c) { std::swap(c.m_history.entries[1], c.m_history.entries[2]); }), {},
         8, "nenavazuje na záznam před ním"},
        {"block dropped by a program that does not know it",
         edited([](CCar& c) { c.m_history = CHistory(); }),
         {},
         8,
         "soubor měl historii změn"},
        {"a new consistent chain against the printed head",
         edited([](CCar& c) {
             c.m_history = CHistory();
             RecordChange(c, CHistoryChange{"close", 0, "", "2026-01-31", std::nullopt});
         }),
         {"--head", head16},
         8,
         "historie nevede přes otisk "},
        // A new chain without a printed head: the head this machine
        // remembered for the file is not in it.
        {"a new consistent chain against the remembered head",
         edited([](CCar& c) {
             c.m_history = CHistory();
             RecordChange(c, CHistoryChange{"close", 0, "", "2026-01-31", std::nullopt});
         }),
         {},
         8,
         "historie byla přepsána"},
        {"car settings changed outside the history", edited([](CCar& c) { c.m_saturday = !c.m_saturday; }), {}, 8,
         "nastavení auta nebo data k jízdám se liší"},
        {"a section of a newer version added outside the history",
         edited([](CCar& c) { c.m_block.kept.push_back(CBlockSection{SectionTag("ZZZZ"), "newer"}); }),
         {},
         8,
         "nastavení auta nebo data k jízdám se liší"},
        // The history recorded the section as "newer"; then its bytes changed.
        {"a kept section changed outside the history",
         edited([](CCar& c) {
             c.m_block.kept.push_back(CBlockSection{SectionTag("ZZZZ"), "newer"});
             RecordChange(c, CHistoryChange{"settings", 0, "", "", std::nullopt});
             c.m_block.kept.back().payload = "older";
         }),
         {},
         8,
         "nastavení auta nebo data k jízdám se liší"},
        {"unreadable file", [] { return std::string("not a logbook"); }, {}, 1, "Unexpected file format."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same name as the original: the settings know its head.
        testenv::WriteFile(dir + "/vzor.jzd", c.bytes());
        std::vector<std::string> args = {"verify", dir + "/vzor.jzd"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const std::string& where = c.status == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.message), std::string::npos) << where;
        testenv::WriteFile(dir + "/vzor.jzd", original);
    }
    EXPECT_EQ(Cli({"verify", dir + "/vzor.jzd", "--head", "xyz"}).status, 2);
}

// classify, odometer and refuel go through the history: each change one
// entry with what it changed, and none in the closed period (to 31. 1. 2026:
// journeys 1 and 2 lie in it, journey 3 after it).
TEST(HistoryCli, LogbookCommandsAreRecordedAndRefusedInTheClosedPeriod)
{
    const std::string dir = testenv::MakeTempSubdir("history-logbook");
    const std::string original = testenv::ReadFile(MakeDocument(dir, "vzor.jzd"));

    struct Case {
        const char* name;
        std::vector<std::string> args; // after the command and FILE
        int status;
        const char* err;       // in standard error
        const char* action;    // of the entry added; nullptr: none added
        int journey;           // its journey (0 for null)
        const char* before;    // in its before
        const char* after;     // in its after
        const char* reopen;    // a reason to reopen first, or nullptr
    };
    const char* refused = "Období do 31. 1. 2026 je uzavřené";
    const std::vector<Case> cases = {
        {"classify in the closed period", {"classify", "--to", "2026-01-31", "--kind", "business"}, 9, refused,
         nullptr, 0, "", "", nullptr},
        {"classify of all journeys, two of them closed", {"classify", "--purpose", "Servis"}, 9, refused, nullptr, 0,
         "", "", nullptr},
        {"classify by a destination in the closed period",
         {"classify", "--destination", "Brno", "--only-unclassified", "--kind", "private"}, 9, refused, nullptr, 0, "",
         "", nullptr},
        {"classify after the closed period", {"classify", "--from", "2026-02-01", "--kind", "business"}, 0,
         "1 journey changed", "classify", 3, "druh: nezařazená", "druh: služební", nullptr},
        {"classify that changes nothing", {"classify", "--from", "2026-03-01", "--kind", "business"}, 0,
         "0 journeys changed", nullptr, 0, "", "", nullptr},
        {"classify of several journeys, one entry", {"classify", "--purpose", "Servis „A“"}, 0,
         "3 journeys changed", "classify", 0, "jízdy č. 1–3 (celkem 3): účel: (prázdné)", "účel: Servis „A“",
         "Doplnění účelu"},
        {"odometer reading on the closing day", {"odometer", "--at", "2026-01-31 23:59", "--km", "12000"}, 9, refused,
         nullptr, 0, "", "", nullptr},
        {"odometer reading after it", {"odometer", "--at", "2026-02-01 00:00", "--km", "12345"}, 0, "", "odometer", 0,
         "", "2026-02-01 00:00: 12345 km", nullptr},
        {"refuelling in the closed period", {"refuel", "--at", "2026-01-15 10:00", "--litres", "40", "--price", "1500"},
         9, refused, nullptr, 0, "", "", nullptr},
        {"refuelling after it",
         {"refuel", "--at", "2026-02-05 10:00", "--litres", "45,5", "--price", "1712.3", "--place", "Brno", "--full"},
         0, "", "refuel", 0, "", "2026-02-05 10:00, 45,500 l, 1712,30 Kč, Brno, plná nádrž", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own: the settings remember each file's head.
        const std::string doc = dir + "/kniha-" + std::to_string(++n) + ".jzd";
        testenv::WriteFile(doc, original);
        if (c.reopen) {
            ASSERT_EQ(Cli({"reopen", doc, "--reason", c.reopen}).status, 0);
        }
        const std::string was = testenv::ReadFile(doc);
        const std::size_t entries = Read(doc)->m_history.entries.size();

        std::vector<std::string> args = {c.args[0], doc};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        const auto car = Read(doc);
        if (!c.action) {
            // Refused or nothing to do: the file as it was.
            EXPECT_EQ(testenv::ReadFile(doc), was);
            continue;
        }
        ASSERT_EQ(car->m_history.entries.size(), entries + 1);
        const CHistoryEntry& e = car->m_history.entries.back();
        EXPECT_EQ(e.action, c.action);
        EXPECT_EQ(e.journey, c.journey);
        EXPECT_NE(e.before.find(c.before), std::string::npos) << e.before;
        EXPECT_NE(e.after.find(c.after), std::string::npos) << e.after;
        // The entry holds the state after the change: the file verifies.
        const CliRun v = Cli({"verify", doc});
        EXPECT_EQ(v.status, 0) << v.err;
    }
}

// close says how many journeys it takes in and how many of them have no kind
// or no purpose; --require-classified refuses while there are any.
TEST(HistoryCli, CloseCountsUnfinishedJourneysAndCanRequireThemClassified)
{
    const std::string dir = testenv::MakeTempSubdir("history-cli-close");
    const std::string in = dir + "/in.json", doc = dir + "/kniha.jzd";
    testenv::WriteFile(in, kJson);
    ASSERT_EQ(Cli({"import", in, doc}).status, 0);
    const std::string before = testenv::ReadFile(doc);
    CliRun refused = Cli({"close", doc, "--to", "2026-01-31", "--require-classified"});
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("K uzavření do 31. 1. 2026 jsou 2 jízdy, z toho 2 nezařazené nebo bez účelu jízdy "
                               "(bez druhu jízdy 2, bez účelu 2)."),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("období nebylo uzavřeno"), std::string::npos) << refused.err;
    EXPECT_EQ(testenv::ReadFile(doc), before);

    ASSERT_EQ(Cli({"classify", doc, "--to", "2026-01-31", "--purpose", "Jednání", "--kind", "business"}).status, 0);
    CliRun closed = Cli({"close", doc, "--to", "2026-01-31", "--require-classified"});
    EXPECT_EQ(closed.status, 0) << closed.err;
    EXPECT_NE(closed.err.find("K uzavření do 31. 1. 2026 jsou 2 jízdy, všechny zařazené a s účelem jízdy."),
              std::string::npos)
        << closed.err;
    EXPECT_EQ(Read(doc)->m_history.ClosedDay(), "2026-01-31");
    // Without the switch an unfinished period closes, the count said.
    CliRun later = Cli({"close", doc, "--to", "2026-02-28"});
    EXPECT_EQ(later.status, 0) << later.err;
    EXPECT_NE(later.err.find("K uzavření do 28. 2. 2026 je 1 jízda, z toho 1 nezařazená"), std::string::npos)
        << later.err;
}
