// The program keeps what the unit sent in its last downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "settings/download_settings.h"
#include "support/test_env.h"

namespace {

TEST(Captures, TheLastTwentyAreKeptByteForByte)
{
    const std::string folder = testenv::MakeTempSubdir("captures") + "/Jizdopis/captures";
    std::vector<std::string> written;
    for (int i = 0; i < 23; ++i) {
        std::vector<unsigned char> bytes = {0xFE, 0x04, static_cast<unsigned char>(i), 0x00, 0xFD};
        std::string error;
        const std::string path = StoreCapture(bytes, folder, kKeptCaptures, &error);
        ASSERT_FALSE(path.empty()) << error;
        std::vector<unsigned char> back;
        ASSERT_TRUE(ReadBytesFile(path, back, &error)) << error;
        EXPECT_EQ(back, bytes);
        written.push_back(path);
    }
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        kept.push_back(e.path().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<std::string>(written.end() - 20, written.end()));
}

TEST(Captures, FolderFollowsXdgDataHome)
{
    EXPECT_EQ(CapturesFolder(), std::string(std::getenv("XDG_DATA_HOME")) + "/Jizdopis/captures");
}

} // namespace
