// Documents whose block or history was damaged or is about to be lost: a
// table of crafted files that must never lift the closed period, an import
// over a document with a history, closing dates the document cannot hold,
// what the history table writes to a terminal, and the copy a save cut
// short in place leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli_run.h"
#include "fileio/inplace_copy.h"
#include "model/crc32.h"
#include "model/document_file.h"
#include "model/history.h"
#include "support/test_env.h"

namespace {

// The tests build a small closed document through the tool's own commands, damage it or ask for
// something that must be refused, then check exit status, messages and the bytes left on disk.
// MakeClosed supplies the starting file. Parse splits its block into sections, and HistoryAt and
// AsVersion1 rely on that to aim a byte change or to rewrite the block in the older layout. A
// refused command must leave the file as it was, so its content is read beforehand and compared
// afterwards. The two journeys lie on either side of the closing date: Brno on 10 January, Praha
// on 10 February.
const char kJson[] =
    R"({"plate":"1AB2345","journeys":[)"
    R"({"type":"J","destination":"Brno","driver":"Novák","distance":120,"duration":125,"start":"2026-01-10 08:00"},)"
    R"({"type":"J","destination":"Praha","driver":"Novák","distance":200,"duration":180,"start":"2026-02-10 08:00"}]})";

// A document with a history, closed to the end of January.
std::string MakeClosed(const std::string& dir)
{
    const std::string in = dir + "/in.json", doc = dir + "/kniha.jzd";
    testenv::WriteFile(in, kJson);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a string. A failed step is recorded, but the steps after it still
    // run.
    EXPECT_EQ(Cli({"import", in, doc}).status, 0);
    EXPECT_EQ(Cli({"odometer", doc, "--at", "2026-01-05 08:00", "--km", "1000"}).status, 0);
    CliRun r = Cli({"close", doc, "--to", "2026-01-31"});
    EXPECT_EQ(r.status, 0) << r.err;
    return doc;
}

// Reads four bytes, lowest first. The unsigned view keeps bytes from 0x80 up from being
// sign-extended, and the top byte is widened before its shift so that it cannot overflow an int.
// The caller must make sure that at + 4 lies within the string.
std::uint32_t U32At(const std::string& s, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// The counterpart of U32At. It overwrites and never extends, so callers append zero bytes first to
// make room.
void PutU32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

// Positions count from the start of the file, not of the block, so a caller can use them directly
// as indexes into the file's bytes.
struct Parsed {
    std::size_t block = 0; // where the block begins
    struct Section {
        std::string type;
        std::string payload;
        std::size_t at; // its header in the file
    };
    std::vector<Section> sections;
};

// The block of a file this version wrote (version 2: 16-byte section headers).
Parsed Parse(const std::string& file)
{
    Parsed p;
    p.block = file.find(std::string("\x89JZP\r\n\x1A\n", 8));
    EXPECT_NE(p.block, std::string::npos);
    EXPECT_EQ(file[p.block + 8], 2);
    // The sections follow 18 bytes of block header: 8 of signature, 2 of version, 4 of section
    // count (at 10) and 4 of checksum (at 14).
    std::size_t pos = p.block + 18;
    for (std::uint32_t i = 0; i < U32At(file, p.block + 10); ++i) {
        const std::uint32_t n = U32At(file, pos + 4);
        p.sections.push_back({file.substr(pos, 4), file.substr(pos + 16, n), pos});
        // The length covers the payload alone, so the header is added to reach the next section: a
        // payload of 100 bytes moves the position by 116.
        pos += 16 + n;
    }
    return p;
}

// The same content as a block of version 1, a type renamed on the way.
std::string AsVersion1(const std::string& file, const std::string& from, const std::string& to)
{
    const Parsed p = Parse(file);
    std::string out = file.substr(0, p.block) + std::string("\x89JZP\r\n\x1A\n", 8) + std::string("\x01\x00", 2);
    out += std::string(4, '\0');
    PutU32(out, p.block + 10, static_cast<std::uint32_t>(p.sections.size()));
    out += std::string(4, '\0');
    // The checksum covers the 14 bytes before it (8 + 2 + 4), so the section count must be filled
    // in first.
    PutU32(out, p.block + 14, Crc32(std::string_view(out).substr(p.block, 14)));
    for (const auto& s : p.sections) {
        // A version 1 section header has 12 bytes: type, payload length and payload checksum. That
        // checksum is taken over the payload only, so a renamed type leaves every checksum written
        // here matching, and nothing but the unfamiliar type hints at the damage.
        std::string h = (s.type == from ? to : s.type) + std::string(8, '\0');
        PutU32(h, 4, static_cast<std::uint32_t>(s.payload.size()));
        PutU32(h, 8, Crc32(s.payload));
        out += h + s.payload;
    }
    return out;
}

std::size_t HistoryAt(const std::string& file)
{
    for (const auto& s : Parse(file).sections)
        if (s.type == "HIST")
            return s.at;
    // The failure is recorded without ending the test. The caller carries on with offset 0, so
    // whatever it reports after this message means little.
    ADD_FAILURE() << "no HIST";
    return 0;
}

} // namespace

TEST(DamagedHistoryCli, ADamagedHistoryNeverLiftsTheClosedPeriod)
{
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> craft;
    };
    const Case cases[] = {
        {"a bit of the type flipped in a version 1 block (HIST to HISU)",
         [](const std::string& f) { return AsVersion1(f, "HIST", "HISU"); }},
        {"a bit of the type flipped in a version 2 block",
         [](const std::string& f) {
             std::string g = f;
             // The fourth letter of the type: 'T' is 0x54 and becomes 0x55, 'U'. Only this byte
             // changes; the rest of the section header stays as the tool wrote it.
             g[HistoryAt(f) + 3] ^= 0x01;
             return g;
         }},
        {"a bit of the length flipped",
         [](const std::string& f) {
             std::string g = f;
             // The lowest byte of the length, so the stated size is off by one while the payload
             // itself is intact.
             g[HistoryAt(f) + 4] ^= 0x01;
             return g;
         }},
        {"one payload byte of the history flipped",
         [](const std::string& f) {
             std::string g = f;
             // Skips the 16-byte header to reach the fourth byte of the payload; type and length
             // stay right.
             g[HistoryAt(f) + 16 + 3] ^= 0x20;
             return g;
         }},
        {"a type one letter from the history's in a version 1 block (HIST to HOST)",
         [](const std::string& f) { return AsVersion1(f, "HIST", "HOST"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testenv::MakeTempSubdir("damaged-history");
        const std::string doc = MakeClosed(dir);
        const std::string crafted = c.craft(testenv::ReadFile(doc));
        testenv::WriteFile(doc, crafted);

        // Reading still works on a damaged history: show succeeds and warns on standard error,
        // while verify turns the same damage into status 8.
        CliRun r = Cli({"show", doc});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("nešlo přečíst"), std::string::npos) << r.err;
        EXPECT_EQ(Cli({"verify", doc}).status, 8);

        // Every change is refused, in the closed period and outside it.
        for (const std::vector<std::string>& change :
             {std::vector<std::string>{"classify", doc, "--destination", "Brno", "--kind", "business"},
              {"classify", doc, "--destination", "Praha", "--kind", "business"},
              {"refuel", doc, "--at", "2026-03-01 10:00", "--litres", "40", "--price", "1500"},
              {"close", doc, "--to", "2026-02-28"}}) {
            r = Cli(change);
            EXPECT_EQ(r.status, 9) << change[0] << ": " << r.err;
            EXPECT_NE(r.err.find("reopen"), std::string::npos) << r.err;
            // Comparing the whole file shows that the refusal came before anything was written,
            // not merely that an error was printed.
            EXPECT_EQ(testenv::ReadFile(doc), crafted) << change[0];
        }
        // A reopening with a reason starts a new history that says the old
        // one was lost; then changes go on.
        r = Cli({"reopen", doc, "--reason", "Soubor poškozen, obnova ze zálohy není"});
        ASSERT_EQ(r.status, 0) << r.err;
        r = Cli({"history", doc, "--format", "json"});
        const auto entries = nlohmann::json::parse(r.out);
        // Exactly two entries: none of those made by MakeClosed is carried over. The check is
        // fatal because the lines below index both entries.
        ASSERT_EQ(entries.size(), 2u) << r.out;
        EXPECT_EQ(entries[0]["action"], "restart");
        EXPECT_NE(entries[0]["reason"].get<std::string>().find("ztratil"), std::string::npos);
        EXPECT_EQ(entries[1]["action"], "reopen");
        // The same command that got status 9 above now passes, so the reopening has really ended
        // the block on changes.
        r = Cli({"classify", doc, "--destination", "Brno", "--kind", "business"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Cli({"verify", doc}).status, 0);
    }
}

TEST(DamagedHistoryCli, ImportDoesNotReplaceADocumentWithAHistoryUnasked)
{
    const std::string dir = testenv::MakeTempSubdir("import-over");
    const std::string doc = MakeClosed(dir);
    const std::string before = testenv::ReadFile(doc);
    CliRun r = Cli({"import", dir + "/in.json", doc});
    EXPECT_EQ(r.status, 9) << r.err;
    EXPECT_NE(r.err.find("uzavřené období do 31. 1. 2026"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(testenv::ReadFile(doc), before);
    r = Cli({"import", dir + "/in.json", doc, "--force"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The source is the same in.json, but the replaced document also held the odometer reading and
    // the closing, so its bytes must differ.
    EXPECT_NE(testenv::ReadFile(doc), before);
}

TEST(DamagedHistoryCli, AClosingDateTheDocumentCannotHoldIsRefused)
{
    const std::string dir = testenv::MakeTempSubdir("close-far");
    const std::string doc = MakeClosed(dir);
    const std::string before = testenv::ReadFile(doc);
    for (const char* day : {"6083-01-23", "6083-02-01", "9999-12-31"}) {
        CliRun r = Cli({"close", doc, "--to", day});
        // Status 1 and not 9: the date itself is at fault. The message must not blame a closed
        // period either, which would send the user off to reopen the document for nothing.
        EXPECT_EQ(r.status, 1) << day << ": " << r.err;
        EXPECT_EQ(r.err.find("je uzavřené"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nelze uzavřít"), std::string::npos) << r.err;
        EXPECT_EQ(testenv::ReadFile(doc), before) << day;
    }
    // The latest day it can hold closes, and then closes everything.
    CliRun r = Cli({"close", doc, "--to", LatestClosingDay()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Praha starts on 10 February, after the 31 January set by MakeClosed, so only the new closing
    // date can be the cause of this refusal.
    r = Cli({"classify", doc, "--destination", "Praha", "--kind", "business"});
    EXPECT_EQ(r.status, 9) << r.err;
}

TEST(DamagedHistoryCli, TheHistoryTableShowsControlCharactersEscapedAndTheRealLogin)
{
    const std::string dir = testenv::MakeTempSubdir("escapes");
    const std::string doc = MakeClosed(dir);
    const char* oldUser = std::getenv("USER");
    // Copied before the variable is changed, since the pointer from getenv may no longer be valid
    // after that. Later oldUser is only tested for null, to tell an unset variable from an empty
    // one.
    const std::string saved = oldUser ? oldUser : "";
    testenv::SetEnv("USER", "mallory\x1b[2J");
    // The bytes C2 9B are U+009B in UTF-8, a single character that terminals may take for ESC [.
    // The literal is split before "1A" because those characters would otherwise be read as more
    // digits of the hex escape.
    CliRun r = Cli({"reopen", doc, "--reason", "skryto\x1b[10A\x1b[J konec \xc2\x9b" "1A"});
    // USER is put back before the fatal check below, which would leave the test at once and pass
    // the altered value on to later tests.
    if (oldUser)
        testenv::SetEnv("USER", saved);
    else
        testenv::UnsetEnv("USER");
    ASSERT_EQ(r.status, 0) << r.err;
    r = Cli({"history", doc});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skryto\\x1B[10A\\x1B[J"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\u009B1A"), std::string::npos) << r.out;
    // The JSON keeps the text as it is, escaped the JSON way.
    r = Cli({"history", doc, "--format", "json"});
    const auto entries = nlohmann::json::parse(r.out);
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // The name must come from the account the process runs under, so the value planted in USER may
    // not show up in any entry.
    for (const auto& e : entries)
        EXPECT_EQ(e["user"], pw->pw_name);
    EXPECT_NE(entries.back()["reason"].get<std::string>().find("\x1b[10A"), std::string::npos);
}

TEST(DamagedHistoryCli, ACutInPlaceSaveCopyIsNamedAndNothingChangesUntilItIsSettled)
{
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restore-copy" : "discard-copy");
        const std::string dir = testenv::MakeTempSubdir("cut-save");
        const std::string doc = MakeClosed(dir);
        const std::string good = testenv::ReadFile(doc);
        // What a save written in place and killed midway leaves: new bytes
        // up to the cut and old ones after it, the old content in the copy.
        const std::vector<std::string> places = InPlaceCopyPlaces(doc);
        const std::string copy = places.front();
        // The copy's folder may not exist yet, so everything before the last slash of its path is
        // created first.
        ASSERT_EQ(system(("mkdir -p '" + copy.substr(0, copy.rfind('/')) + "'").c_str()), 0);
        testenv::WriteFile(copy, good);
        std::string cut = good;
        // Byte 20 from the section's start is the fifth of the payload, after the 16-byte header.
        // XOR with a nonzero value always alters it, so the document is sure to differ from the
        // copy.
        cut[HistoryAt(good) + 20] ^= 0x55;
        testenv::WriteFile(doc, cut);

        for (const char* reader : {"show", "verify", "history"}) {
            CliRun r = Cli({reader, doc});
            EXPECT_NE(r.err.find(copy), std::string::npos) << reader << ": " << r.err;
            EXPECT_NE(r.err.find("restore-copy"), std::string::npos) << r.err;
        }
        CliRun r = Cli({"refuel", doc, "--at", "2026-03-01 10:00", "--litres", "40", "--price", "1500"});
        EXPECT_EQ(r.status, 9) << r.err;
        EXPECT_NE(r.err.find(copy), std::string::npos) << r.err;
        // Neither side may be touched by the refused change: the copy may be the only whole
        // version left, and the choice between the two belongs to the user.
        EXPECT_EQ(testenv::ReadFile(doc), cut);
        EXPECT_EQ(testenv::ReadFile(copy), good);

        r = Cli({restore ? "restore-copy" : "discard-copy", doc});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(FindInPlaceCopy(doc), "");
        // Restoring brings back the old content byte for byte. Discarding removes only the copy
        // and leaves the document with its damaged history.
        EXPECT_EQ(testenv::ReadFile(doc), restore ? good : cut);
        // Only the restored document can take a change straight away; the discarded case still has
        // a damaged history, which blocks changes until a reopening.
        if (restore) {
            r = Cli({"refuel", doc, "--at", "2026-03-01 10:00", "--litres", "40", "--price", "1500"});
            EXPECT_EQ(r.status, 0) << r.err;
            r = Cli({"history", doc, "--format", "json"});
            // The restored file equals the old content, so restoring added no entry of its own;
            // the refuelling is the third.
            EXPECT_EQ(nlohmann::json::parse(r.out).size(), 3u) << r.out;
        }
    }
}
