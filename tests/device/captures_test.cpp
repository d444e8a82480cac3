// The program keeps what the unit sent in its last downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "device/protocol.h"
#include "settings/download_settings.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> Bytes(int i)
{
    return {0xFE, 0x04, static_cast<unsigned char>(i), 0x00, 0xFD};
}

// A name as this version writes it: "20261216T041203Z-00.raw".
bool IsUtcName(const std::string& name)
{
    static const char shape[] = "00000000T000000Z-00.raw";
    if (name.size() != sizeof shape - 1)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i])
            return false;
    }
    return true;
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.insert(e.path().filename().string());
    return out;
}

TEST(Captures, TheLastTwentyAreKeptByteForByte)
{
    const std::string folder = testenv::MakeTempSubdir("captures") + "/Jizdopis/captures";
    std::vector<std::string> written;
    for (int i = 0; i < 23; ++i) {
        const std::vector<unsigned char> bytes = Bytes(i);
        std::string error;
        const std::string path = StoreCapture(bytes, folder, kKeptCaptures, &error);
        ASSERT_FALSE(path.empty()) << error;
        std::vector<unsigned char> back;
        ASSERT_TRUE(ReadBytesFile(path, proto::kMaxCapture, back, &error)) << error;
        EXPECT_EQ(back, bytes);
        written.push_back(path);
    }
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(folder))
        kept.push_back(e.path().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<std::string>(written.end() - 20, written.end()));
    // The UTC time and a number for the same second: they sort as written.
    EXPECT_TRUE(IsUtcName(fs::path(written[0]).filename().string())) << written[0];
    EXPECT_TRUE(IsUtcName(fs::path(written[22]).filename().string())) << written[22];
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
}

TEST(Captures, OnlyOurOwnFilesAreRemovedAndNeverThroughALink)
{
    const std::string dir = testenv::MakeTempSubdir("foreign");
    // Somebody's photos, and files that only look like captures.
    const std::string photos = dir + "/photos";
    fs::create_directories(photos);
    std::set<std::string> theirs;
    for (int i = 1; i <= 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.raw", i);
        theirs.insert(name);
    }
    for (const char* name : {"2026-12-16_05-12-03.raw", "2026-12-16_05-12-03-001.raw", "x2026-12-16_05-12-03-00.raw",
                             "00001_2026-12-16_05-12-03.raw", "000001_2026-12-16_05-12-03.raw.bak", "notes.txt"})
        theirs.insert(name);
    for (const std::string& name : theirs)
        testenv::WriteFile(photos + "/" + name, "theirs");

    // The captures folder is a link to them: refused, nothing removed.
    const std::string linked = dir + "/data/Jizdopis/captures";
    fs::create_directories(fs::path(linked).parent_path());
    fs::create_directory_symlink(photos, linked);
    std::string error;
    EXPECT_EQ(StoreCapture(Bytes(1), linked, 1, &error), "");
    EXPECT_NE(error.find("link"), std::string::npos) << error;
    EXPECT_EQ(Names(photos), theirs);

    // The same files in the real captures folder, beside 25 captures of ours
    // (five named as earlier versions named them) and a link that looks like
    // one: only ours are removed, the oldest first.
    const std::string folder = dir + "/real";
    fs::create_directories(folder);
    for (const std::string& name : theirs)
        testenv::WriteFile(folder + "/" + name, "theirs");
    for (int i = 0; i < 5; ++i)
        testenv::WriteFile(folder + "/2026-12-16_05-12-0" + std::to_string(i) + "-00.raw", "old");
    for (int i = 1; i <= 20; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%06d_2026-12-17_08-00-00.raw", i);
        testenv::WriteFile(folder + "/" + name, "ours");
    }
    fs::create_symlink(photos + "/notes.txt", folder + "/000000_2026-12-15_08-00-00.raw");
    const std::string path = StoreCapture(Bytes(2), folder, kKeptCaptures, &error);
    ASSERT_FALSE(path.empty()) << error;
    EXPECT_TRUE(IsUtcName(fs::path(path).filename().string())) << path;
    std::set<std::string> expected = theirs;
    expected.insert("000000_2026-12-15_08-00-00.raw");
    expected.insert(fs::path(path).filename().string());
    for (int i = 2; i <= 20; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%06d_2026-12-17_08-00-00.raw", i);
        expected.insert(name);
    }
    EXPECT_EQ(Names(folder), expected);
    EXPECT_EQ(Names(photos), theirs);

    // Never more than twenty, whatever is asked.
    StoreCapture(Bytes(3), folder, 100, &error);
    EXPECT_EQ(Names(folder).size(), theirs.size() + 1 + 20);
}

TEST(Captures, TheNewOneStaysWithTheClockBehindTheNewest)
{
    // Twenty captures from the future (a clock that was ahead, or another
    // time zone): a new capture is kept and the oldest by sequence goes.
    for (const char* zone : {"Europe/Prague", "America/New_York"}) {
        SCOPED_TRACE(zone);
        testenv::ScopedTimeZone tz(zone);
        if (!tz.Ok())
            continue;
        const std::string folder = testenv::MakeTempSubdir("future");
        std::set<std::string> future;
        for (int i = 0; i < 20; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "2099-12-31_23-59-%02d-00.raw", 59 - i);
            future.insert(name);
            testenv::WriteFile(folder + "/" + name, "future");
        }
        std::string error;
        for (int round = 0; round < 3; ++round) {
            const std::string path = StoreCapture(Bytes(round), folder, kKeptCaptures, &error);
            ASSERT_FALSE(path.empty()) << error;
            EXPECT_TRUE(fs::exists(path));
        }
        const std::set<std::string> names = Names(folder);
        EXPECT_EQ(names.size(), 20u);
        // The three new ones stay; the three oldest old names went.
        EXPECT_EQ(std::count_if(names.begin(), names.end(), IsUtcName), 3);
        EXPECT_EQ(names.count("2099-12-31_23-59-40-00.raw"), 0u);
        EXPECT_EQ(names.count("2099-12-31_23-59-42-00.raw"), 0u);
        EXPECT_EQ(names.count("2099-12-31_23-59-43-00.raw"), 1u);
    }
}

TEST(Captures, RotationGoesOnPastAnyNameSomebodyPlanted)
{
    // A capture named with the largest sequence an earlier version wrote,
    // and one past it that is no name of ours: the captures after them are
    // still rotated, and only names of ours are ever removed.
    const std::string folder = testenv::MakeTempSubdir("planted");
    testenv::WriteFile(folder + "/999999999999_2026-12-16_05-12-03.raw", "planted");
    testenv::WriteFile(folder + "/1000000000000_2026-12-16_05-12-03.raw", "foreign");
    std::string error;
    std::vector<std::string> written;
    for (int i = 0; i < 6; ++i) {
        written.push_back(StoreCapture(Bytes(i), folder, 3, &error));
        ASSERT_FALSE(written.back().empty()) << error;
    }
    std::set<std::string> expected = {"1000000000000_2026-12-16_05-12-03.raw"};
    for (int i = 3; i < 6; ++i)
        expected.insert(fs::path(written[i]).filename().string());
    EXPECT_EQ(Names(folder), expected);
}

TEST(Captures, FolderFollowsXdgDataHome)
{
    EXPECT_EQ(CapturesFolder(), std::string(std::getenv("XDG_DATA_HOME")) + "/Jizdopis/captures");
}

TEST(Captures, ReadingACaptureIsBounded)
{
    // A capture is a regular file of at most what one download can bring.
    const std::string dir = testenv::MakeTempSubdir("read");
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_FALSE(ReadBytesFile("/dev/zero", proto::kMaxCapture, bytes, &error));
    EXPECT_TRUE(bytes.empty());
    const std::string big = dir + "/big.raw";
    testenv::WriteFile(big, "");
    fs::resize_file(big, proto::kMaxCapture + 1);
    EXPECT_FALSE(ReadBytesFile(big, proto::kMaxCapture, bytes, &error));
    fs::resize_file(big, proto::kMaxCapture);
    EXPECT_TRUE(ReadBytesFile(big, proto::kMaxCapture, bytes, &error)) << error;
    EXPECT_EQ(bytes.size(), proto::kMaxCapture);
}

} // namespace
