/*
 * Sends the child's two outputs to files and reads them back once waitpid has seen it end, so
 * output of any length cannot block the child as a full pipe would.
 */
#pragma once
// Runs the built jizdopis-cli (JIZDOPIS_CLI) as a child process with empty
// standard input, and collects its exit status and both outputs.
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/test_env.h"

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliRun Cli(const std::vector<std::string>& args)
{
    const std::string dir = testenv::MakeTempSubdir("run");
    const std::string outPath = dir + "/out", errPath = dir + "/err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        std::string exe = JIZDOPIS_CLI;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails; _exit keeps the child from running the test program's own
        // exit handlers.
        _exit(127);
    }
    CliRun r;
    int st = 0;
    waitpid(pid, &st, 0);
    // A signal's number is added to 128, so a run killed by SIGKILL (9) gives 137.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = testenv::ReadFile(outPath);
    r.err = testenv::ReadFile(errPath);
    return r;
}
