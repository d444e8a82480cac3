// jizdopis-cli download and port against the simulated unit, both run as
// programs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cli_process.h"
#include "model/car.h"
#include "model/document_file.h"
#include "model/text.h"
#include "support/test_env.h"

extern char** environ;

namespace {

TEST(CliDownload, PortCommandPointsCom1AtTheUnit)
{
    CSimProcess sim({"--random", "15", "--seed", "3"});
    EXPECT_EQ(sim.Device().rfind("/dev/pts/", 0), 0u) << sim.Device();
    SRun set = RunProgram({JIZDOPIS_CLI_PATH, "port", "COM1", sim.Link()});
    ASSERT_EQ(set.status, 0) << set.err;
    SRun list = RunProgram({JIZDOPIS_CLI_PATH, "port"});
    EXPECT_EQ(list.out, "COM1 " + sim.Link() + "\nCOM2 /dev/ttyS1\nCOM3 /dev/ttyS2\nCOM4 /dev/ttyS3\n");
    // The unit keeps serving: two downloads in a row.
    for (int i = 0; i < 2; ++i) {
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", "COM1"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Polozek 15\n");
        EXPECT_NE(r.err.find("jizdopis-cli: Staženo cest: 15, chybných: 0\n"), std::string::npos) << r.err;
    }
    EXPECT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "port", "COM7", "/dev/x"}).status, 2);
}

TEST(CliDownload, FaultyRecordsAreReported)
{
    CSimProcess sim({"--random", "3", "--faulty", "1"});
    SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Polozek 3\n Bylo nalezeno 1 chybnych cest\n");
}

TEST(CliDownload, FailuresGiveTheirStatus)
{
    {
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", "/nonexistent/ttyS0"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Chyba serioveho portu\n\nZařízení /nonexistent/ttyS0 neexistuje."), std::string::npos)
            << r.err;
        // The tool's way to choose the port, in Czech only.
        EXPECT_NE(r.err.find("jizdopis-cli port COM1"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Možnosti"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("No such file"), std::string::npos) << r.err;
    }
    {
        // A Windows name beyond COM4: how to map it, not a missing device.
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", "COM5"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Port COM5 na tomto systému není"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("jizdopis-cli port COM1 /dev/ttyUSB0"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("neexistuje"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    {
        CSimProcess sim({"--no-greeting"});
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--retries", "2"});
        EXPECT_EQ(r.status, 3);
        const std::string q = "Nemohu se pripojit ke knize jizd! Chcete to zkusit znova?";
        EXPECT_EQ(r.out, q + " ano\n" + q + " ano\n" + q + " ne\n");
    }
    {
        CSimProcess sim({"--random", "5", "--silent-after", "dump"});
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--idle-limit", "300"});
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "Polozek 5\nStopovník neodpovídá.\n");
    }
    {
        CSimProcess sim({"--random", "5", "--hangup-at", "2"});
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link()});
        EXPECT_EQ(r.status, 5);
        EXPECT_NE(r.err.find("Staženo cest: 2,"), std::string::npos) << r.err;
        // The unit comes back on a new line at the same link.
        SRun again;
        for (int i = 0; i < 50; ++i) {
            again = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link()});
            if (again.status != 1) // not while the link is being renewed
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(again.status, 5);
    }
    {
        // A unit that announces fewer journeys than it holds: the count plays
        // no part in the dump, every journey comes.
        CSimProcess sim({"--random", "50", "--count", "5"});
        const std::string doc = testenv::MakeTempSubdir("count") + "/car.jzd";
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Polozek 5\n");
        EXPECT_NE(r.err.find("Staženo cest: 50, chybných: 0"), std::string::npos) << r.err;
        EXPECT_EQ(JourneysIn(doc), 50);
    }
    {
        // A dump broken off at a wrong marker: the journeys that came stay,
        // the tool says how many of how many and ends with a status of its own.
        CSimProcess sim({"--random", "20", "--wrong-marker", "5"});
        const std::string doc = testenv::MakeTempSubdir("marker") + "/car.jzd";
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
        EXPECT_EQ(r.status, 10) << r.err;
        EXPECT_EQ(r.out, "Polozek 20\nVýpis cest skončil předčasně: stopovník poslal chybnou značku záznamu. "
                         "Přišlo 5 cest z 20 ohlášených, přijaté cesty zůstávají.\n");
        EXPECT_EQ(JourneysIn(doc), 5);
    }
    EXPECT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "download"}).status, 2);
}

TEST(CliDownload, IntoFileCreatesThenExtends)
{
    CSimProcess sim({"--random", "6", "--seed", "9"});
    const std::string doc = testenv::MakeTempSubdir("doc") + "/car.jzd";
    SRun first = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(std::filesystem::exists(doc));
    EXPECT_NE(first.err.find("jizdopis-cli: Nových cest: 6, již v knize: 0\n"), std::string::npos) << first.err;
    // The same journeys again: nothing new, the document stays as it was.
    const auto written = std::filesystem::last_write_time(doc);
    SRun second = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("jizdopis-cli: Nových cest: 0, již v knize: 6\n"), std::string::npos) << second.err;
    EXPECT_EQ(std::filesystem::last_write_time(doc), written);
    EXPECT_EQ(JourneysIn(doc), 6);
    // Kept as they come, they are added again.
    SRun third = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc, "--keep-duplicates"});
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_NE(third.err.find("jizdopis-cli: Nahráno cest: 6, z toho již dříve v knize: 6\n"), std::string::npos)
        << third.err;
    SRun shown = RunProgram({JIZDOPIS_CLI_PATH, "export", doc, "--format", "json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"plate\": \"ABC1234\""), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\"number\": 12,"), std::string::npos);
    EXPECT_EQ(shown.out.find("\"number\": 13,"), std::string::npos);
    // Nothing is written when nothing came.
    const std::string other = testenv::MakeTempSubdir("doc") + "/none.jzd";
    SRun failed = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", "/nonexistent/tty", "--into", other});
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(std::filesystem::exists(other));
}

// A journey the user corrected or deleted after a download is not filed
// again by the next one while the unit still holds it as it was.
TEST(CliDownload, CorrectedOrDeletedJourneysDoNotComeBack)
{
    const std::string dir = testenv::MakeTempSubdir("corrected");
    testenv::WriteFile(dir + "/unit.json", R"({"plate": "1A2 3456", "journeys": [
        {"destination": "Prha", "driver": "Novák", "distance": 120, "duration": 95, "start": "2026-03-02 08:00"},
        {"destination": "Brno", "driver": "Novák", "distance": 15, "duration": 20, "start": "2026-03-03 09:00"},
        {"destination": "Kolín", "driver": "Nováková", "distance": 60, "duration": 50, "start": "2026-03-04 10:00"}]})");
    CSimProcess sim({"--json", dir + "/unit.json"});
    const std::string doc = dir + "/car.jzd";
    SRun first = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("jizdopis-cli: Nových cest: 3, již v knize: 0\n"), std::string::npos) << first.err;
    {
        // The user corrects "Prha" to "Praha" and deletes the journey to Kolín.
        LoadResult loaded = LoadDocument(doc);
        ASSERT_FALSE(loaded.Failed()) << loaded.message;
        CCar& car = *loaded.car;
        for (auto& j : car.m_journeys)
            if (j->m_destination == "Prha")
                j->m_destination = "Praha";
        ASSERT_EQ(car.m_journeys.GetAt(2)->m_destination, Utf8ToCp1250("Kolín"));
        car.m_journeys.RemoveAt(2);
        car.Recount();
        ASSERT_TRUE(SaveDocument(doc, car).Ok());
    }
    SRun second = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("jizdopis-cli: Nových cest: 0, již v knize nebo odebráno: 3\n"), std::string::npos)
        << second.err;
    EXPECT_EQ(JourneysIn(doc), 2);
    SRun shown = RunProgram({JIZDOPIS_CLI_PATH, "show", doc});
    EXPECT_NE(shown.out.find("Praha"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("Prha"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("Kolín"), std::string::npos) << shown.out;
    // Kept as they come, every journey is filed again, as always.
    SRun kept = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc, "--keep-duplicates"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.err.find("jizdopis-cli: Nahráno cest: 3, z toho již dříve v knize: 1\n"), std::string::npos)
        << kept.err;
    EXPECT_EQ(JourneysIn(doc), 5);
}

// Journeys the unit holds for a closed month are filed (they are facts), but
// said on standard error with a status of their own, marked in the
// history, and the digest printed on the closed book no longer verifies.
TEST(CliDownload, JourneysIntoTheClosedPeriodAreFiledAndSaid)
{
    const std::string dir = testenv::MakeTempSubdir("closed");
    const std::string doc = dir + "/car.jzd";
    testenv::WriteFile(dir + "/in.json", R"({"plate": "1A2 3456", "journeys": [
        {"destination": "Plzeň", "driver": "Novák", "distance": 90, "duration": 70, "start": "2026-03-10 08:00"}]})");
    ASSERT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "import", dir + "/in.json", doc}).status, 0);
    SRun closed = RunProgram({JIZDOPIS_CLI_PATH, "close", doc, "--to", "2026-03-31"});
    ASSERT_EQ(closed.status, 0) << closed.err;
    const std::size_t at = closed.err.find("otisk historie ");
    ASSERT_NE(at, std::string::npos) << closed.err;
    const std::string printed = closed.err.substr(at + 15, 16);

    testenv::WriteFile(dir + "/unit.json", R"({"plate": "1A2 3456", "journeys": [
        {"destination": "Brno", "driver": "Novák", "distance": 120, "duration": 95, "start": "2026-03-21 08:00"},
        {"destination": "Kolín", "driver": "Novák", "distance": 60, "duration": 50, "start": "2026-04-02 10:00"}]})");
    CSimProcess sim({"--json", dir + "/unit.json"});
    SRun got = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
    EXPECT_EQ(got.status, 11) << got.err;
    EXPECT_NE(got.err.find("Nových cest: 2, již v knize: 0"), std::string::npos) << got.err;
    EXPECT_NE(got.err.find("Stahování uložilo 1 jízdu do uzavřeného období (do 31. 3. 2026):\n  2026-03-21 08:00, "
                           "Brno, Novák, 120 km, 1:35"),
              std::string::npos)
        << got.err;
    EXPECT_EQ(got.err.find("2026-04-02"), std::string::npos) << got.err;
    EXPECT_EQ(JourneysIn(doc), 3);
    SRun history = RunProgram({JIZDOPIS_CLI_PATH, "history", doc});
    EXPECT_NE(history.out.find("v uzavřeném období: 1"), std::string::npos) << history.out;

    // The history is whole; the book printed with the earlier digest is not.
    EXPECT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "verify", doc}).status, 0);
    SRun verified = RunProgram({JIZDOPIS_CLI_PATH, "verify", doc, "--head", printed});
    EXPECT_EQ(verified.status, 8) << verified.err;
    EXPECT_NE(verified.err.find("kniha vytištěná s otiskem " + printed +
                                " už neodpovídá: do uzavřeného období přibyla 1 jízda"),
              std::string::npos)
        << verified.err;

    // Nothing new the next time: nothing to say, status 0.
    SRun again = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.find("uzavřeného období"), std::string::npos) << again.err;
}

TEST(CliDownload, UnitHoldsTheJourneysOfAnExport)
{
    // Journeys exported from one document come back through the unit the
    // same, Czech letters included.
    const std::string dir = testenv::MakeTempSubdir("json");
    {
        CSimProcess sim({"--random", "30", "--seed", "4"});
        ASSERT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", dir + "/a.jzd"}).status,
                  0);
    }
    SRun exported = RunProgram({JIZDOPIS_CLI_PATH, "export", dir + "/a.jzd", "--format", "json"});
    ASSERT_EQ(exported.status, 0);
    testenv::WriteFile(dir + "/a.json", exported.out);
    EXPECT_TRUE(exported.out.find("ř") != std::string::npos || exported.out.find("č") != std::string::npos);
    CSimProcess sim({"--json", dir + "/a.json"});
    ASSERT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", dir + "/b.jzd"}).status, 0);
    SRun again = RunProgram({JIZDOPIS_CLI_PATH, "export", dir + "/b.jzd", "--format", "json"});
    EXPECT_EQ(again.out, exported.out);
}

TEST(CliDownload, UnwritableTargetIsRefusedBeforeTheUnitIsAsked)
{
    CSimProcess sim({"--random", "4"});
    const std::string dir = testenv::MakeTempSubdir("ro");
    const std::string readOnly = dir + "/ro.jzd";
    ASSERT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", readOnly}).status, 0);
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    for (const std::string& target : {dir + "/no/such/folder/car.jzd", readOnly}) {
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", target});
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_EQ(r.out, "") << target; // the unit was not asked
        EXPECT_NE(r.err.find("nelze zapsat"), std::string::npos) << r.err;
    }
    EXPECT_EQ(JourneysIn(readOnly), 4);
}

TEST(CliDownload, FailedSaveLeavesTheJourneysInARescueFile)
{
    // The document's folder is replaced by a file while the unit sends.
    CSimProcess sim({"--random", "12", "--seed", "5"}, false);
    const std::string dir = testenv::MakeTempSubdir("gone");
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    const std::string doc = dir + "/sub/car.jzd";
    CRunning run({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
    // Once the count has come, the journeys are on their way.
    ASSERT_TRUE(run.WaitForOutput("Polozek 12\n", std::chrono::seconds(20))) << run.Output();
    ASSERT_EQ(rename((dir + "/sub").c_str(), (dir + "/old").c_str()), 0);
    testenv::WriteFile(dir + "/sub", "not a folder");
    SRun r = run.Wait();
    EXPECT_EQ(r.status, 1);
    const std::string mark = "are saved with it in ";
    const std::size_t at = r.err.find(mark);
    ASSERT_NE(at, std::string::npos) << r.err;
    std::string rescue = r.err.substr(at + mark.size());
    rescue = rescue.substr(0, rescue.find('\n'));
    // In the user's own rescue folder, not the shared temporary one.
    EXPECT_EQ(rescue.rfind(testenv::TempDir() + "/home/.local/state/Jizdopis/zachrana/", 0), 0u) << rescue;
    EXPECT_EQ(JourneysIn(rescue), 12);
}

TEST(CliDownload, TwoDownloadsIntoOneFileKeepAllJourneys)
{
    // Both read the document before either has saved it.
    CSimProcess a({"--random", "9", "--seed", "1"}, false);
    CSimProcess b({"--random", "7", "--seed", "2"}, false);
    const std::string doc = testenv::MakeTempSubdir("both") + "/car.jzd";
    ASSERT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", a.Link(), "--into", doc}).status, 0);
    CRunning first({JIZDOPIS_CLI_PATH, "download", "--port", a.Link(), "--into", doc, "--keep-duplicates"});
    CRunning second({JIZDOPIS_CLI_PATH, "download", "--port", b.Link(), "--into", doc});
    SRun r1 = first.Wait(), r2 = second.Wait();
    EXPECT_EQ(r1.status, 0) << r1.err;
    EXPECT_EQ(r2.status, 0) << r2.err;
    EXPECT_EQ(JourneysIn(doc), 9 + 9 + 7);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(doc).parent_path() / ".car.jzd.lock"));
}

TEST(CliDownload, ClosedTerminalKeepsWhatCame)
{
    CSimProcess sim({"--random", "200", "--seed", "6"}, false); // about 12 journeys a second
    const std::string doc = testenv::MakeTempSubdir("hup") + "/car.jzd";
    CRunning run({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(kill(run.Pid(), SIGHUP), 0);
    SRun r = run.Wait();
    EXPECT_EQ(r.status, 6) << r.err;
    const std::string counted = "Staženo cest: ";
    const std::size_t at = r.err.find(counted);
    ASSERT_NE(at, std::string::npos) << r.err;
    const int received = std::stoi(r.err.substr(at + counted.size()));
    EXPECT_GT(received, 0);
    EXPECT_LT(received, 200);
    EXPECT_EQ(JourneysIn(doc), received);
}

TEST(CliReplay, ACaptureReplaysToTheSameDocumentAndStatus)
{
    const std::string dir = testenv::MakeTempSubdir("replay");
    struct Case {
        const char* what;
        std::vector<std::string> sim;
        int status;
    };
    const Case cases[] = {
        {"good", {"--random", "25", "--seed", "8", "--faulty", "4", "--garbage", "2"}, 0},
        {"silent", {"--random", "25", "--seed", "8", "--silent-at", "10"}, 4},
        {"no greeting", {"--random", "3", "--no-greeting"}, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(n++);
        const std::string raw = dir + "/" + tag + ".raw";
        const std::string got = dir + "/" + tag + "-download.jzd";
        const std::string again = dir + "/" + tag + "-replay.jzd";
        SRun down;
        {
            CSimProcess sim(c.sim);
            down = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", got, "--raw", raw,
                               "--idle-limit", "300"});
        }
        ASSERT_EQ(down.status, c.status) << down.err;
        ASSERT_TRUE(std::filesystem::exists(raw));
        SRun replay = RunProgram({JIZDOPIS_CLI_PATH, "replay", raw, "--into", again});
        EXPECT_EQ(replay.status, c.status) << replay.err;
        EXPECT_EQ(replay.out, down.out);
        EXPECT_EQ(std::filesystem::exists(again), std::filesystem::exists(got));
        if (std::filesystem::exists(got)) {
            // The same car and journeys; the history entries of the two runs
            // differ only in their time, so the files are compared as exported.
            SRun fromReplay = RunProgram({JIZDOPIS_CLI_PATH, "export", again, "--format", "json"});
            SRun fromDownload = RunProgram({JIZDOPIS_CLI_PATH, "export", got, "--format", "json"});
            ASSERT_EQ(fromDownload.status, 0) << fromDownload.err;
            EXPECT_EQ(fromReplay.status, 0) << fromReplay.err;
            EXPECT_EQ(fromReplay.out, fromDownload.out);
        }
    }
    // Replayed into the same document again: nothing new.
    const std::string doc = dir + "/0-replay.jzd";
    SRun twice = RunProgram({JIZDOPIS_CLI_PATH, "replay", dir + "/0.raw", "--into", doc});
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_NE(twice.err.find("jizdopis-cli: Nových cest: 0, již v knize: 24\n"), std::string::npos) << twice.err;
    SRun kept = RunProgram({JIZDOPIS_CLI_PATH, "replay", dir + "/0.raw", "--into", doc, "--keep-duplicates"});
    EXPECT_NE(kept.err.find("jizdopis-cli: Nahráno cest: 24, z toho již dříve v knize: 24\n"), std::string::npos)
        << kept.err;
    EXPECT_EQ(JourneysIn(doc), 48);
    // Wrong arguments.
    EXPECT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "replay", dir + "/0.raw"}).status, 2);
    EXPECT_EQ(RunProgram({JIZDOPIS_CLI_PATH, "replay", dir + "/none.raw", "--into", doc}).status, 1);
}

TEST(CliReplay, ADownloadThatNeededASecondGreetingReplaysToTheSameEnd)
{
    // The unit's first greeting answer comes late (after the greeting pause)
    // or wrong; the download answered the reconnect question once.
    const std::string dir = testenv::MakeTempSubdir("retry");
    int n = 0;
    for (const std::vector<std::string>& fault :
         {std::vector<std::string>{"--late-greeting", "1500"}, std::vector<std::string>{"--wrong-first-greeting"}}) {
        SCOPED_TRACE(fault[0]);
        const std::string tag = std::to_string(n++);
        const std::string raw = dir + "/" + tag + ".raw";
        std::vector<std::string> options = {"--random", "25", "--seed", "8"};
        options.insert(options.end(), fault.begin(), fault.end());
        SRun down;
        {
            CSimProcess sim(options);
            down = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", dir + "/" + tag + "-d.jzd",
                               "--retries", "1", "--raw", raw});
        }
        ASSERT_EQ(down.status, 0) << down.err;
        EXPECT_EQ(JourneysIn(dir + "/" + tag + "-d.jzd"), 25);
        const std::string q = "Nemohu se pripojit ke knize jizd! Chcete to zkusit znova?";
        EXPECT_EQ(down.out, q + " ano\nPolozek 25\n");
        // Played back: the same turns, the same journeys and status; the
        // reconnect question answered as often as the download did.
        SRun replay = RunProgram({JIZDOPIS_CLI_PATH, "replay", raw, "--into", dir + "/" + tag + "-r.jzd"});
        EXPECT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(replay.out, down.out);
        EXPECT_EQ(JourneysIn(dir + "/" + tag + "-r.jzd"), 25);
        SRun given = RunProgram({JIZDOPIS_CLI_PATH, "replay", raw, "--into", dir + "/" + tag + "-g.jzd", "--retries", "1"});
        EXPECT_EQ(given.status, 0) << given.err;
        EXPECT_EQ(given.out, down.out);
        // Without the retry the unit does not answer in time.
        SRun none = RunProgram({JIZDOPIS_CLI_PATH, "replay", raw, "--into", dir + "/" + tag + "-n.jzd", "--retries", "0"});
        EXPECT_EQ(none.status, 3) << none.err;
        EXPECT_EQ(none.out, q + " ne\n");
    }
}

TEST(CliDownload, NoiseBeforeEveryAnswerKeepsEveryJourney)
{
    // The simulated unit puts N bytes of noise before each of its answers.
    for (const char* noise : {"0", "1", "100", "250", "300", "1000"}) {
        SCOPED_TRACE(noise);
        CSimProcess sim({"--random", "25", "--seed", "11", "--garbage", noise});
        const std::string doc = testenv::MakeTempSubdir("noise") + "/car.jzd";
        SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", doc});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Polozek 25\n");
        EXPECT_NE(r.err.find("Staženo cest: 25, chybných: 0"), std::string::npos) << r.err;
        EXPECT_EQ(JourneysIn(doc), 25);
    }
}

TEST(CliReplay, OnlyABoundedRegularFileIsPlayedBack)
{
    // A FIFO, a device and a file larger than any download can bring are
    // refused at once, and no document is written.
    const std::string dir = testenv::MakeTempSubdir("replay-odd");
    const std::string fifo = dir + "/fifo.raw";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir + "/big.raw";
    testenv::WriteFile(big, "");
    std::filesystem::resize_file(big, 6000000); // above (63,249 + 1) x 82 and every noise bound
    for (const std::string& raw : {fifo, std::string("/dev/zero"), big}) {
        SCOPED_TRACE(raw);
        const std::string doc = dir + "/car.jzd";
        CRunning run({JIZDOPIS_CLI_PATH, "replay", raw, "--into", doc});
        SRun r = run.WaitAtMost(std::chrono::seconds(10));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(raw), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(doc));
    }
}

TEST(CliPort, ListPrintsTheSerialPortsFound)
{
    SRun r = RunProgram({JIZDOPIS_CLI_PATH, "port", "--list"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Whatever this machine has, every line names a device.
    std::size_t at = 0;
    while (at < r.out.size()) {
        EXPECT_EQ(r.out.compare(at, 5, "/dev/"), 0) << r.out;
        at = r.out.find('\n', at);
        ASSERT_NE(at, std::string::npos);
        ++at;
    }
}

} // namespace
