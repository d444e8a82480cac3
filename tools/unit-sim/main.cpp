// stopovnik-sim: a simulated Stopovnik 2 logbook unit on a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "unit_sim.h"

#ifdef JIZDOPIS_HAVE_JOURNEY_JSON
#include "exchange/journey_json.h"
#include "model/document_file.h"
#endif

namespace {

const char kUsage[] =
    "usage: stopovnik-sim [--random N] [--seed S] [--link PATH] [--fast] [faults]\n"
    "\n"
    "Opens a pseudo-terminal, prints its device path and answers the logbook\n"
    "unit's protocol on it until killed.\n"
    "\n"
    "  --json FILE         hold the journeys of FILE (as jizdopis-cli export writes)\n"
    "  --random N          hold N generated journeys (default 20)\n"
    "  --seed S            seed of the generated journeys (default 1)\n"
    "  --link PATH         also make PATH a symbolic link to the device\n"
    "  --fast              send at full speed instead of 960 bytes a second\n"
    "faults:\n"
    "  --no-greeting       never answer the greeting\n"
    "  --wrong-greeting    answer the greeting with 0xFE 0x05\n"
    "  --garbage N         N bytes of noise before every answer\n"
    "  --count N           announce N journeys whatever it holds\n"
    "  --short-count       cut the count answer short\n"
    "  --faulty I[,I...]   records I get an impossible date (month 13)\n"
    "  --wrong-marker I    record I gets a wrong marker\n"
    "  --silent-after count|dump   no answer to that command\n"
    "  --silent-at I       fall silent before record I of the dump\n"
    "  --hangup-at I       hang up the line before record I of the dump\n";

CSimUnit* g_unit = nullptr;
volatile std::sig_atomic_t g_quit = 0;

void OnSignal(int)
{
    g_quit = 1;
    if (g_unit)
        g_unit->Stop();
}

bool Link(const std::string& link, const std::string& device)
{
    struct stat st{};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "stopovnik-sim: %s exists and is not a link\n", link.c_str());
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(device.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "stopovnik-sim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

int ToInt(const char* s, const char* option)
{
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < 0 || v > 10000000) {
        std::fprintf(stderr, "stopovnik-sim: %s needs a number, not '%s'\n", option, s);
        std::exit(2);
    }
    return static_cast<int>(v);
}

int Run(int argc, char** argv)
{
    int count = 20;
    std::uint32_t seed = 1;
    std::string link, json;
    std::vector<int> faulty;
    SSimOptions options;
    options.paced = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "stopovnik-sim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--json") {
            json = value();
        } else if (a == "--random") {
            count = ToInt(value(), "--random");
        } else if (a == "--seed") {
            seed = static_cast<std::uint32_t>(ToInt(value(), "--seed"));
        } else if (a == "--link") {
            link = value();
        } else if (a == "--fast") {
            options.paced = false;
        } else if (a == "--paced") {
            options.paced = true;
        } else if (a == "--no-greeting") {
            options.greeting = SSimOptions::EGreeting::None;
        } else if (a == "--wrong-greeting") {
            options.greeting = SSimOptions::EGreeting::Wrong;
        } else if (a == "--garbage") {
            options.garbage = ToInt(value(), "--garbage");
        } else if (a == "--count") {
            options.countOverride = ToInt(value(), "--count");
        } else if (a == "--short-count") {
            options.shortCount = true;
        } else if (a == "--faulty") {
            std::string list = value();
            std::size_t pos = 0;
            while (pos <= list.size()) {
                std::size_t comma = list.find(',', pos);
                std::string item = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
                faulty.push_back(ToInt(item.c_str(), "--faulty"));
                if (comma == std::string::npos)
                    break;
                pos = comma + 1;
            }
        } else if (a == "--wrong-marker") {
            options.wrongMarkerAt = ToInt(value(), "--wrong-marker");
        } else if (a == "--silent-after") {
            std::string v = value();
            if (v == "count")
                options.silentAfter = SSimOptions::ESilence::Count;
            else if (v == "dump")
                options.silentAfter = SSimOptions::ESilence::Dump;
            else {
                std::fprintf(stderr, "stopovnik-sim: --silent-after count|dump\n");
                return 2;
            }
        } else if (a == "--silent-at") {
            options.silentAt = ToInt(value(), "--silent-at");
        } else if (a == "--hangup-at") {
            options.hangupAt = ToInt(value(), "--hangup-at");
        } else {
            std::fprintf(stderr, "stopovnik-sim: unknown option '%s'\n\n%s", a.c_str(), kUsage);
            return 2;
        }
    }

    std::vector<CJourney> journeys;
    if (!json.empty()) {
#ifdef JIZDOPIS_HAVE_JOURNEY_JSON
        // A FIFO or a device is not waited on; no unit holds more than this.
        std::string text, error;
        if (!ReadRegularFile(json, std::size_t(64) << 20, text, error)) {
            std::fprintf(stderr, "stopovnik-sim: %s\n", error.c_str());
            return 1;
        }
        std::vector<std::unique_ptr<CJourney>> read;
        if (!JourneysFromJson(text, read, error)) {
            std::fprintf(stderr, "stopovnik-sim: %s: %s\n", json.c_str(), error.c_str());
            return 1;
        }
        for (auto& j : read)
            journeys.push_back(*j);
#else
        std::fprintf(stderr, "stopovnik-sim: --json is not available in this build\n");
        return 2;
#endif
    } else {
        journeys = GenerateJourneys(count, seed);
    }
    CSimUnit unit(MakeRecords(journeys, faulty), options);
    g_unit = &unit;
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    int status = 0;
    while (!g_quit) {
        CPty pty;
        if (!link.empty() && !Link(link, pty.DevicePath())) {
            status = 1;
            break;
        }
        std::printf("%s\n", pty.DevicePath().c_str());
        std::fflush(stdout);
        CSimUnit::EEnd end = unit.Serve(pty);
        if (end != CSimUnit::EEnd::HungUp)
            break; // stopped by a signal, or the line failed
    }
    if (!link.empty())
        ::unlink(link.c_str());
    return status;
}

} // namespace

// Whatever escapes ends the simulator with a message and status 1, never
// with an abort.
int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("stopovnik-sim: nedostatek paměti\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stopovnik-sim: %s\n", e.what());
    } catch (...) {
        std::fputs("stopovnik-sim: neznámá chyba\n", stderr);
    }
    return 1;
}
