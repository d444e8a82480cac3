// The tool's history commands: close, reopen, history, and verify against
// a table of files changed behind the history's back.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "cli_run.h"
#include "model/car.h"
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
    for (const char* field : {"time", "user", "host", "action", "journey", "before", "after", "reason", "digest"})
        EXPECT_TRUE(reopen.contains(field)) << field;
    EXPECT_EQ(reopen["action"], "reopen");
    EXPECT_EQ(reopen["reason"], "Oprava cíle");
    EXPECT_EQ(reopen["before"], "2026-01-15");
    EXPECT_TRUE(reopen["journey"].is_null());
    EXPECT_TRUE(entries[0]["reason"].is_null());
    EXPECT_EQ(entries[2]["after"], "2026-01-31");
    EXPECT_EQ(entries[2]["digest"].get<std::string>().size(), 64u);
    EXPECT_EQ(entries[0]["time"].get<std::string>().back(), 'Z');

    r = Cli({"history", doc});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("důvod: Oprava cíle"), std::string::npos) << r.out;
    r = Cli({"history", doc, "--from", "2999-01-01", "--format", "json"});
    EXPECT_EQ(r.out, "[]\n");

    // Refused: an earlier closing, a reopening without a reason.
    r = Cli({"close", doc, "--to", "2026-01-10"});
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
