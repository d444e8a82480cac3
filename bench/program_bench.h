#pragma once
// The main of the benchmarks that run the desktop program itself: in an
// application whose settings and home are a temporary folder of their own
// (never the user's), offscreen unless a display is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/jizdopis_app.h"

// Runs the benchmarks given on the command line.  timeZone, when given, is
// the zone they run in; folder, when given, is told the temporary folder
// before they run (for files of their own).
inline int RunProgramBenchmarks(int argc, char** argv, const char* timeZone = nullptr, std::string* folder = nullptr)
{
    char tmpl[] = "/tmp/jizdopis-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir)
        return 1;
    if (folder)
        *folder = dir;
    setenv("XDG_CONFIG_HOME", dir, 1);
    setenv("HOME", dir, 1);
    if (timeZone)
        setenv("TZ", timeZone, 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    CJizdopisApp::ConfigureSettings();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
