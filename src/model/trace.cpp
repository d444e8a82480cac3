/*
 * Passes diagnostic lines to one sink shared by the whole process, with a mutex around its use and
 * replacement. The sink runs while the mutex is held, so it must not call Trace or SetTraceSink
 * itself.
 */
#include "model/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {
std::mutex g_traceMutex;

TraceSink& Sink()
{
    // The environment is read once, on first use.
    static TraceSink sink = [] {
        const char* env = std::getenv("JIZDOPIS_TRACE");
        if (env && std::string(env) == "1") {
            return TraceSink([](std::string_view line) {
                std::fwrite(line.data(), 1, line.size(), stderr);
                if (line.empty() || line.back() != '\n')
                    std::fputc('\n', stderr);
            });
        }
        return TraceSink();
    }();
    return sink;
}
} // namespace

void Trace(std::string_view line)
{
    std::lock_guard lock(g_traceMutex);
    if (auto& sink = Sink())
        sink(line);
}

TraceSink SetTraceSink(TraceSink sink)
{
    std::lock_guard lock(g_traceMutex);
    TraceSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}
