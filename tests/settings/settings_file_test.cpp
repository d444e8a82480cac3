// The INI reader and writer's rule for a key written twice, the one
// settings file's change, and the history heads kept in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "model/sha256.h"
#include "settings/history_settings.h"
#include "settings/ini_file.h"
#include "settings/port_names.h"
#include "settings/program_settings.h"
#include "settings/settings_file.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

CDigest DigestOf(const std::string& text)
{
    return Sha256(text);
}

void WriteSettings(const std::string& text)
{
    fs::create_directories(fs::path(SettingsFilePath()).parent_path());
    testenv::WriteFile(SettingsFilePath(), text);
}

} // namespace

// A key that appears twice: the last copy counts, a write leaves one copy.
TEST(IniFile, TheLastCopyCountsAndAWriteReplacesEveryCopy)
{
    struct Case {
        const char* name;
        const char* text;
        const char* read;     // what Get gives before the write
        const char* afterSet; // the file after Set(Ports, COM1, /dev/c)
    };
    const Case cases[] = {
        {"twice in one section", "[Ports]\nCOM1=/dev/a\nCOM1=/dev/b\nCOM2=/dev/x\n", "/dev/b",
         "[Ports]\nCOM1=/dev/c\nCOM2=/dev/x\n"},
        {"three times, others between", "[Ports]\nCOM1=/dev/a\nCOM2=/dev/x\nCOM1 = /dev/b\n; note\nCOM1=/dev/z\n",
         "/dev/z", "[Ports]\nCOM2=/dev/x\n; note\nCOM1=/dev/c\n"},
        {"in two sections of one name", "[Ports]\nCOM1=/dev/a\n\n[Other]\nCOM1=/dev/o\n\n[Ports]\nCOM1=/dev/b\n",
         "/dev/b", "[Ports]\n\n[Other]\nCOM1=/dev/o\n\n[Ports]\nCOM1=/dev/c\n"},
        {"once", "[Ports]\nCOM1=/dev/a\n", "/dev/a", "[Ports]\nCOM1=/dev/c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIniFile ini;
        ini.Parse(c.text);
        std::string v;
        ASSERT_TRUE(ini.Get("Ports", "COM1", v));
        EXPECT_EQ(v, c.read);
        ini.Set("Ports", "COM1", "/dev/c");
        ASSERT_TRUE(ini.Get("Ports", "COM1", v));
        EXPECT_EQ(v, "/dev/c");
        EXPECT_EQ(ini.Text(), c.afterSet);
        ini.Remove("Ports", "COM1");
        EXPECT_FALSE(ini.Get("Ports", "COM1", v));
    }

    // The same through the settings file: a port or a head written into
    // such a file is read back.
    WriteSettings("[Ports]\nCOM1=/dev/a\nCOM1=/dev/b\n\n[History]\n0123456789abcdef=" + DigestHex(DigestOf("a")) +
                  "\n0123456789abcdef=" + DigestHex(DigestOf("b")) + "\n");
    EXPECT_EQ(PortDevicePath("COM1"), "/dev/b");
    ASSERT_TRUE(SetPortDevice("COM1", "/dev/c"));
    EXPECT_EQ(PortDevicePath("COM1"), "/dev/c");
    std::string head;
    ASSERT_TRUE(ReadSetting("History", "0123456789abcdef", head));
    EXPECT_EQ(head, DigestHex(DigestOf("b")));
    fs::remove(SettingsFilePath());
}

// Values as Qt's settings class writes them (quotes, C escapes, a hex
// escape followed by an escaped digit, "@@") read as the text they stand for.
TEST(IniFile, ValuesInQtsEscapes)
{
    struct Case {
        const char* line;
        const char* value;
    };
    const Case cases[] = {
        {"K=plain", "plain"},
        {"K=\"a, b\"", "a, b"},
        {"K=\" lead and trail \"", " lead and trail "},
        {"K=\"q \\\"x\\\" \\\\ back\"", "q \"x\" \\ back"},
        {"K=a\\tb\\nc", "a\tb\nc"},
        {"K=\\x1\\x37z", "\x01" "7z"},
        {"K=\\x159", "\xC5\x99"}, // U+0159, ř
        {"K=\\101", "A"},
        {"K=@@at", "@at"},
        {"K=\"@@a;b\"", "@a;b"},
        {"K=v ; comment", "v"},
        {"K=ji\xC5\x99\xC3\xAD", "ji\xC5\x99\xC3\xAD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CIniFile ini;
        ini.Parse(std::string("[S]\n") + c.line + "\n");
        std::string v;
        ASSERT_TRUE(ini.Get("S", "K", v));
        EXPECT_EQ(v, c.value);
        // What Set writes reads back as the same text.
        CIniFile again;
        again.Set("S", "K", v);
        CIniFile reread;
        reread.Parse(again.Text());
        std::string w;
        ASSERT_TRUE(reread.Get("S", "K", w));
        EXPECT_EQ(w, c.value);
    }
}

// A change that makes no difference leaves the file as it was; one that
// does replaces it whole, keeping every other line.
TEST(SettingsFile, ChangeReadsWritesAndKeepsTheRest)
{
    WriteSettings("[General]\nfoo=1\n\n[Recent%20File%20List]\nFile1=/home/a/car.jzd\n");
    const auto before = fs::last_write_time(SettingsFilePath());
    std::string error;
    EXPECT_TRUE(ChangeSettings([](CIniFile&) { return false; }, &error)) << error;
    EXPECT_EQ(fs::last_write_time(SettingsFilePath()), before);
    ASSERT_TRUE(ChangeSettings(
        [](CIniFile& ini) {
            ini.Set("Download", "KeepDuplicates", "true");
            return true;
        },
        &error))
        << error;
    EXPECT_EQ(testenv::ReadFile(SettingsFilePath()),
              "[General]\nfoo=1\n\n[Recent%20File%20List]\nFile1=/home/a/car.jzd\n\n[Download]\nKeepDuplicates=true\n");
    // No lock file stays behind.
    for (const auto& e : fs::directory_iterator(fs::path(SettingsFilePath()).parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".lock"), std::string::npos) << e.path();
    fs::remove(SettingsFilePath());
}

// The "Kniha jízd" window as it was left: its size and columns for every
// document, its period for each document by its full path; what is not a
// size or a period reads as nothing kept.
TEST(LogbookWindowSettings, SizeColumnsAndEachDocumentsPeriod)
{
    fs::remove(SettingsFilePath());
    EXPECT_EQ(LogbookWindowSetting().width, 0);
    EXPECT_TRUE(LogbookWindowSetting().columns.empty());
    const std::string dir = testenv::MakeTempSubdir("logbook-settings");
    const std::string doc = dir + "/auto.jzd", other = dir + "/jine.jzd";
    testenv::WriteFile(doc, "x");
    const SummaryPeriod march{CDate{2026, 3, 1}, CDate{2026, 3, 31}};
    ASSERT_TRUE(SaveLogbookWindowSettings({1180, 640, {58, 84, 60}}, doc, march));
    ASSERT_TRUE(SaveLogbookWindowSettings({1180, 640, {58, 84, 60}}, "", SummaryPeriod{})); // untitled: no period
    const LogbookWindowSettings kept = LogbookWindowSetting();
    EXPECT_EQ(kept.width, 1180);
    EXPECT_EQ(kept.height, 640);
    EXPECT_EQ(kept.columns, (std::vector<int>{58, 84, 60}));
    EXPECT_EQ(LogbookPeriodSetting(dir + "/./auto.jzd"), march);
    EXPECT_FALSE(LogbookPeriodSetting(other).has_value());
    EXPECT_FALSE(LogbookPeriodSetting("").has_value());

    const struct {
        SummaryPeriod period;
        const char* text;
    } periods[] = {
        {march, "2026-03-01..2026-03-31"},
        {{CDate{2026, 3, 1}, std::nullopt}, "2026-03-01.."},
        {{std::nullopt, CDate{2026, 3, 31}}, "..2026-03-31"},
        {{}, ".."},
    };
    for (const auto& p : periods) {
        EXPECT_EQ(PeriodSettingText(p.period), p.text);
        EXPECT_EQ(ParsePeriodSetting(p.text), p.period) << p.text;
    }
    for (const char* bad : {"", "2026-03-01", "2026-02-30..", "x..y"})
        EXPECT_FALSE(ParsePeriodSetting(bad).has_value()) << bad;

    // A file edited by hand.
    WriteSettings("[Logbook]\nSize=abc\nColumns=58,,60\n");
    EXPECT_EQ(LogbookWindowSetting().width, 0);
    EXPECT_TRUE(LogbookWindowSetting().columns.empty());
    fs::remove(SettingsFilePath());
}

// The head of a document's history is found by its full path, whichever
// name leads there, and a new head replaces the old.
TEST(HistorySettings, HeadsByTheFullPath)
{
    fs::remove(SettingsFilePath());
    const std::string dir = testenv::MakeTempSubdir("heads");
    fs::create_directories(dir + "/d/sub");
    const std::string doc = dir + "/d/kniha";
    testenv::WriteFile(doc, "x");
    const CDigest first = DigestOf("first"), second = DigestOf("second");

    EXPECT_FALSE(RememberedHead(doc).has_value());
    ASSERT_TRUE(RememberHead(doc, first));
    ASSERT_TRUE(RememberedHead(doc).has_value());
    EXPECT_EQ(DigestHex(*RememberedHead(doc)), DigestHex(first));

    // Other names of the same file.
    const std::string dotted = dir + "/d/sub/../kniha";
    std::vector<std::string> names = {dotted, dir + "/d/./kniha"};
#ifndef _WIN32
    // (Windows gives symbolic links to administrators only.)
    const std::string link = dir + "/odkaz";
    fs::create_symlink(doc, link);
    names.push_back(link);
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto head = RememberedHead(name);
        ASSERT_TRUE(head.has_value());
        EXPECT_EQ(DigestHex(*head), DigestHex(first));
    }
    // A relative name from another folder.
    {
        const fs::path cwd = fs::current_path();
        fs::current_path(dir + "/d/sub");
        const auto head = RememberedHead("../kniha");
        fs::current_path(cwd);
        ASSERT_TRUE(head.has_value());
        EXPECT_EQ(DigestHex(*head), DigestHex(first));
    }

    // A new head over the old one, through another name.
    ASSERT_TRUE(RememberHead(dotted, second));
    ASSERT_TRUE(RememberedHead(doc).has_value());
    EXPECT_EQ(DigestHex(*RememberedHead(doc)), DigestHex(second));
    EXPECT_EQ(testenv::ReadFile(SettingsFilePath()).find(DigestHex(first)), std::string::npos);

    // Another file has its own; forgetting one leaves the other.
    const std::string other = dir + "/d/jina";
    testenv::WriteFile(other, "y");
    EXPECT_FALSE(RememberedHead(other).has_value());
    ASSERT_TRUE(RememberHead(other, first));
    ASSERT_TRUE(RememberHead(doc, std::nullopt));
    EXPECT_FALSE(RememberedHead(doc).has_value());
    ASSERT_TRUE(RememberedHead(other).has_value());
    EXPECT_EQ(DigestHex(*RememberedHead(other)), DigestHex(first));
}

// Writers at once, each adding one to a count under the file's lock many
// times over (a lock file is made and removed at every turn): every change
// is made, and none is lost.
TEST(SettingsFile, ConcurrentChangesAreAllKept)
{
    fs::remove(SettingsFilePath());
    const int kWriters = 4, kTurns = 25;
    std::vector<int> failures(kWriters, 0);
    std::vector<std::string> errors(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w, &failures, &errors] {
            for (int i = 0; i < kTurns; ++i) {
                std::string error;
                const bool ok = ChangeSettings(
                    [w](CIniFile& ini) {
                        std::string v;
                        const int n = ini.Get("Count", "n", v) ? std::stoi(v) : 0;
                        ini.Set("Count", "n", std::to_string(n + 1));
                        ini.Set("Count", "w" + std::to_string(w), std::to_string(n + 1));
                        return true;
                    },
                    &error);
                if (!ok) {
                    ++failures[static_cast<std::size_t>(w)];
                    errors[static_cast<std::size_t>(w)] = error;
                }
            }
        });
    }
    for (std::thread& t : writers)
        t.join();
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(failures[static_cast<std::size_t>(w)], 0) << errors[static_cast<std::size_t>(w)];
    std::string n;
    ASSERT_TRUE(ReadSetting("Count", "n", n));
    EXPECT_EQ(n, std::to_string(kWriters * kTurns));
    fs::remove(SettingsFilePath());
}
