// The settings file under many writers at once: tools changing documents
// (each remembers its document's history head) and tools changing the port
// mapping, all in the one settings file.  No change may be lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli_process.h"
#include "model/car.h"
#include "model/document_file.h"
#include "model/history.h"
#include "settings/history_settings.h"
#include "settings/port_names.h"
#include "support/test_env.h"

namespace {

const char kJson[] =
    R"({"plate":"1AB2345","journeys":[)"
    R"({"type":"J","destination":"Brno","driver":"Novák","distance":120,"duration":125,"start":"2026-01-10 08:00"},)"
    R"({"type":"J","destination":"Praha","driver":"Novák","distance":200,"duration":180,"start":"2026-02-10 08:00"}]})";

std::unique_ptr<CCar> Read(const std::string& path)
{
    LoadResult r = LoadDocumentFromBytes(testenv::ReadFile(path));
    EXPECT_EQ(r.status, LoadResult::Status::Loaded) << path;
    return std::move(r.car);
}

} // namespace

TEST(SettingsCli, ConcurrentWritersLoseNoChange)
{
    const std::string dir = testenv::MakeTempSubdir("settings-cli");
    const std::string settings = SettingsFilePath();
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    // What the desktop program keeps there stays as it is.
    testenv::WriteFile(settings, "[Recent%20File%20List]\nFile1=/home/a/car.jzd\n\n[Settings]\nPreviewPages=1\n");

    const int kDocuments = 6, kReadingsPerRound = 2, kRounds = 3;
    std::vector<std::string> docs;
    testenv::WriteFile(dir + "/in.json", kJson);
    for (int d = 0; d < kDocuments; ++d) {
        docs.push_back(dir + "/kniha" + std::to_string(d) + ".jzd");
        const SRun r = RunProgram({JIZDOPIS_CLI_PATH, "import", dir + "/in.json", docs.back()});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    for (int round = 0; round < kRounds; ++round) {
        // Every writer started before any is waited for.
        std::vector<std::unique_ptr<CRunning>> running;
        for (int k = 0; k < kReadingsPerRound; ++k) {
            for (int d = 0; d < kDocuments; ++d) {
                const int day = 1 + round * kReadingsPerRound + k;
                const std::string at = "2026-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 20:00";
                running.push_back(std::make_unique<CRunning>(std::vector<std::string>{
                    JIZDOPIS_CLI_PATH, "odometer", docs[static_cast<std::size_t>(d)], "--at", at, "--km",
                    "10000"})); // no journeys between them: the same km fit every reading
            }
            for (int com = 1; com <= 4; ++com)
                running.push_back(std::make_unique<CRunning>(std::vector<std::string>{
                    JIZDOPIS_CLI_PATH, "port", "COM" + std::to_string(com),
                    "/dev/pts/r" + std::to_string(round) + "k" + std::to_string(k) + "c" + std::to_string(com)}));
        }
        // Each done, and silently: a head that could not be remembered is
        // said on standard error.
        for (auto& p : running) {
            const SRun r = p->Wait();
            EXPECT_EQ(r.status, 0) << r.err;
            std::string said;
            for (std::size_t at = 0; at < r.err.size();) {
                const std::size_t end = std::min(r.err.find('\n', at), r.err.size());
                const std::string line = r.err.substr(at, end - at);
                if (line.find("právě zapisuje jiný program; čekám") == std::string::npos)
                    said += line + "\n";
                at = end + 1;
            }
            EXPECT_EQ(said, "") << "only the wait for another writer of the document is said";
        }

        // Each document's head is the one remembered for it.
        for (const std::string& doc : docs) {
            const auto car = Read(doc);
            ASSERT_TRUE(car);
            EXPECT_EQ(car->m_odometer.size(), static_cast<std::size_t>((round + 1) * kReadingsPerRound)) << doc;
            ASSERT_FALSE(car->m_history.Empty()) << doc;
            const auto remembered = RememberedHead(doc);
            ASSERT_TRUE(remembered.has_value()) << "round " << round << ": the head of " << doc << " was lost";
            EXPECT_EQ(DigestHex(*remembered), DigestHex(car->m_history.Head())) << "round " << round << ": " << doc;
        }
        // Every port points where one of its writers put it (within a round
        // two writers of a port race; either value is a change kept).
        const auto ports = ListPortDevices();
        ASSERT_EQ(ports.size(), 4u);
        for (int com = 1; com <= 4; ++com) {
            const std::string& device = ports[static_cast<std::size_t>(com - 1)].second;
            const std::string prefix = "/dev/pts/r" + std::to_string(round) + "k";
            const std::string suffix = "c" + std::to_string(com);
            EXPECT_EQ(device.rfind(prefix, 0), 0u) << "round " << round << ": COM" << com << " lost its change: " << device;
            EXPECT_EQ(device.substr(device.size() - suffix.size()), suffix) << device;
        }
    }
    const std::string text = testenv::ReadFile(settings);
    EXPECT_EQ(text.rfind("[Recent%20File%20List]\nFile1=/home/a/car.jzd\n\n[Settings]\nPreviewPages=1\n", 0), 0u)
        << text;
}
