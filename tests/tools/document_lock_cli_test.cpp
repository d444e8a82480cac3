// The document's lock as the tool meets it: held by another writer (this
// test holds it with flock, as another program would), reached by two names
// of one file, and left behind by another user.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "cli_process.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// A document of 5 journeys and the capture of their download.
struct SBase {
    std::string dir, doc, capture;
};

SBase MakeBase(const std::string& name)
{
    SBase b;
    b.dir = testenv::MakeTempSubdir(name);
    b.doc = b.dir + "/car.jzd";
    b.capture = b.dir + "/five.raw";
    CSimProcess sim({"--random", "5", "--seed", "3"});
    const SRun r = RunProgram({JIZDOPIS_CLI_PATH, "download", "--port", sim.Link(), "--into", b.doc, "--raw", b.capture});
    EXPECT_EQ(r.status, 0) << r.err;
    return b;
}

// Holds a flock on a file, as another writer of the document would.
class CHeld {
public:
    explicit CHeld(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(m_fd, 0) << path;
        EXPECT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    ~CHeld() { Release(); }
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Waits until the running tool says it waits for the document.
bool SaysItWaits(const CRunning& run)
{
    for (int i = 0; i < 200; ++i) {
        if (run.ErrSoFar().find("čekám nejvýš") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// The rescue file a message names.
std::string RescueIn(const std::string& err)
{
    const std::string mark = "are saved with it in ";
    const std::size_t at = err.find(mark);
    if (at == std::string::npos)
        return {};
    std::string rescue = err.substr(at + mark.size());
    return rescue.substr(0, rescue.find('\n'));
}

std::size_t RescueFilesBeside(const std::string& doc)
{
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(fs::path(doc).parent_path()))
        n += e.path().filename().string().find(".rescue-") != std::string::npos;
    return n;
}

TEST(CliDocumentLock, AHeldLockIsWaitedForWithABoundAndSignalsEndTheWait)
{
    const SBase base = MakeBase("held");
    struct Case {
        const char* what;
        int signal;    // sent while the tool waits; 0 for none
        bool release;  // the holder lets go while the tool waits
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"released", 0, true, 0, "car.jzd: 10 journeys"},
        {"held past the bound", 0, false, 1, "déle než 1 s"},
        {"SIGINT", SIGINT, false, 1, "bylo přerušeno"},
        {"SIGTERM", SIGTERM, false, 1, "bylo přerušeno"},
        {"SIGHUP", SIGHUP, false, 1, "bylo přerušeno"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = base.dir + "/" + std::to_string(n++);
        fs::create_directory(dir);
        const std::string doc = dir + "/car.jzd";
        fs::copy_file(base.doc, doc);
        CHeld held(dir + "/.car.jzd.lock");
        CRunning run({JIZDOPIS_CLI_PATH, "replay", base.capture, "--into", doc, "--keep-duplicates", "--wait",
                      c.release || c.signal ? "60" : "1"});
        ASSERT_TRUE(SaysItWaits(run)) << run.ErrSoFar();
        // While it waits the journeys are already in a file of their own.
        EXPECT_EQ(RescueFilesBeside(doc), 1u);
        if (c.release)
            held.Release();
        if (c.signal) {
            ASSERT_EQ(kill(run.Pid(), c.signal), 0);
        }
        const SRun r = run.Wait();
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(JourneysIn(doc), 10);
            EXPECT_EQ(RescueFilesBeside(doc), 0u); // no longer needed
        } else {
            EXPECT_EQ(JourneysIn(doc), 5); // the document is as it was
            const std::string rescue = RescueIn(r.err);
            ASSERT_FALSE(rescue.empty()) << r.err;
            EXPECT_EQ(JourneysIn(rescue), 5);
            EXPECT_EQ(RescueFilesBeside(doc), 1u);
        }
    }
}

TEST(CliDocumentLock, TwoNamesOfOneDocumentShareItsLock)
{
    const SBase base = MakeBase("names");
    const std::string symlink = base.dir + "/link.jzd", hardlink = base.dir + "/hard.jzd";
    fs::create_symlink("car.jzd", symlink);
    fs::create_hard_link(base.doc, hardlink);
    struct Case {
        const char* what;
        std::string name;  // the name the tool is given
        std::string holds; // what the other writer holds
    };
    const Case cases[] = {
        {"symbolic link, lock file of its file", symlink, base.dir + "/.car.jzd.lock"},
        {"hard link, the file itself", hardlink, base.doc},
        {"the file, its lock file", base.doc, base.dir + "/.car.jzd.lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHeld held(c.holds);
        const SRun r = RunProgram(
            {JIZDOPIS_CLI_PATH, "replay", base.capture, "--into", c.name, "--keep-duplicates", "--wait", "1"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("čekám nejvýš 1 s"), std::string::npos) << r.err;
        EXPECT_EQ(JourneysIn(base.doc), 5);
        fs::remove(RescueIn(r.err));
    }
}

TEST(CliDocumentLock, TheLockFileIsLockableByWhoeverMayWriteTheDocument)
{
    const SBase base = MakeBase("mode");
    ASSERT_EQ(chmod(base.doc.c_str(), 0660), 0);
    const std::string lockFile = base.dir + "/.car.jzd.lock";
    {
        // Held on the document itself: the tool has made its lock file by the
        // time it waits.
        CHeld held(base.doc);
        CRunning run({JIZDOPIS_CLI_PATH, "replay", base.capture, "--into", base.doc, "--keep-duplicates"});
        ASSERT_TRUE(SaysItWaits(run)) << run.ErrSoFar();
        struct stat lock{}, doc{};
        ASSERT_EQ(stat(lockFile.c_str(), &lock), 0);
        ASSERT_EQ(stat(base.doc.c_str(), &doc), 0);
        EXPECT_EQ(lock.st_mode & 0777, 0660u);
        EXPECT_EQ(lock.st_gid, doc.st_gid);
        held.Release();
        EXPECT_EQ(run.Wait().status, 0);
    }
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_EQ(JourneysIn(base.doc), 10);

    // A lock file another user left behind, which the user who may write the
    // document cannot open: the document's own lock serves.
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can leave a file of another user";
    testenv::WriteFile(lockFile, "");
    ASSERT_EQ(chmod(lockFile.c_str(), 0600), 0); // the administrator's
    ASSERT_EQ(chmod(testenv::TempDir().c_str(), 0711), 0);
    ASSERT_EQ(chmod(fs::path(base.dir).parent_path().c_str(), 0711), 0);
    for (const std::string& p : {base.dir, base.doc})
        ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(base.capture.c_str(), 0644), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(90);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(JIZDOPIS_CLI_PATH, JIZDOPIS_CLI_PATH, "replay", base.capture.c_str(), "--into", base.doc.c_str(),
              "--keep-duplicates", "--wait", "1", static_cast<char*>(nullptr));
        _exit(91);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    EXPECT_EQ(JourneysIn(base.doc), 15);
}

} // namespace
