#pragma once
// The tool and the simulated unit run as programs, for the tests of
// downloads into documents.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/test_env.h"

extern char** environ;

namespace {

struct SRun {
    int status = -1;
    std::string out, err;
};

// A program started in the background; Wait collects its output.
class CRunning {
public:
    explicit CRunning(std::vector<std::string> argv)
    {
        std::string dir = testenv::MakeTempSubdir("run");
        m_outPath = dir + "/out";
        m_errPath = dir + "/err";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    pid_t Pid() const { return m_pid; }
    // What it has written to standard error so far.
    std::string ErrSoFar() const { return testenv::ReadFile(m_errPath); }
    // What it wrote to standard output so far.
    std::string Output() const { return testenv::ReadFile(m_outPath); }
    // Waits until its standard output holds text; false after limit.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) const
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (Output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Waits at most limit for it to end; kills it when it does not.
    SRun WaitAtMost(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && std::chrono::steady_clock::now() < until) {
            int st = 0;
            if (waitpid(m_pid, &st, WNOHANG) == m_pid) {
                SRun r;
                m_pid = -1;
                r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                r.out = testenv::ReadFile(m_outPath);
                r.err = testenv::ReadFile(m_errPath);
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (m_pid > 0)
            kill(m_pid, SIGKILL);
        SRun r = Wait();
        r.status = -2; // did not end in time
        return r;
    }
    SRun Wait()
    {
        SRun r;
        if (m_pid < 0)
            return r;
        int st = 0;
        waitpid(m_pid, &st, 0);
        m_pid = -1;
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        r.out = testenv::ReadFile(m_outPath);
        r.err = testenv::ReadFile(m_errPath);
        return r;
    }
    ~CRunning() { Wait(); }

private:
    pid_t m_pid = -1;
    std::string m_outPath, m_errPath;
};

// Runs a program to its end and collects its output.
SRun RunProgram(std::vector<std::string> argv)
{
    return CRunning(std::move(argv)).Wait();
}

// The simulated unit as a child process, linked at a path of its own.
class CSimProcess {
public:
    explicit CSimProcess(std::vector<std::string> options, bool fast = true)
    {
        m_link = testenv::MakeTempSubdir("unit") + "/stopovnik";
        std::vector<std::string> argv = {JIZDOPIS_SIM_PATH, "--link", m_link};
        if (fast)
            argv.insert(argv.begin() + 1, "--fast");
        argv.insert(argv.end(), options.begin(), options.end());
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        // Ready once it has printed its device.
        pollfd p{fds[0], POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 5000), 1);
        char buf[256];
        ssize_t n = read(fds[0], buf, sizeof buf);
        EXPECT_GT(n, 0);
        m_device.assign(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        m_out = fds[0];
    }
    ~CSimProcess()
    {
        kill(m_pid, SIGTERM);
        int st = 0;
        waitpid(m_pid, &st, 0);
        close(m_out);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_link)));
    }
    const std::string& Link() const { return m_link; }
    const std::string& Device() const { return m_device; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_link, m_device;
};

// The number of journeys in a document, by its JSON export.
[[maybe_unused]] int JourneysIn(const std::string& doc)
{
    SRun shown = RunProgram({JIZDOPIS_CLI_PATH, "export", doc, "--format", "json"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    int n = 0;
    for (std::size_t at = 0; (at = shown.out.find("\"number\": ", at)) != std::string::npos; ++at)
        ++n;
    return n;
}

} // namespace
