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

#include "cli_common.h"
#include "unit_sim.h"

#ifdef JIZDOPIS_HAVE_JOURNEY_JSON
#include "exchange/journey_json.h"
#include "model/document_file.h"
#endif

namespace {

// Run registers --no-greeting after --paced and nothing but faults after it, which the last
// sentence counts on. A new ordinary option belongs before --no-greeting.
const char kHelp[] =
    "Opens a pseudo-terminal, prints its device path and answers the logbook\n"
    "unit's protocol on it until killed.  The options from --no-greeting on\n"
    "are faults of the unit.\n";

// Points at the unit on Run's stack, for OnSignal, which has no other way to reach it. Null until
// Run has built the unit.
CSimUnit* g_unit = nullptr;
// Of a type that a signal handler may write. Run's loop tests it before it opens another
// pseudo-terminal.
volatile std::sig_atomic_t g_quit = 0;

// Sets the flag for Run's loop, then wakes the poll inside Serve through the unit's eventfd. The
// flag alone would not end a Serve that is waiting for input.
void OnSignal(int)
{
    g_quit = 1;
    if (g_unit)
        g_unit->Stop();
}

// Run calls this once for each pseudo-terminal, since a new one may have another device path. An
// old link is replaced; anything else at that path makes the call fail, and Run then ends with
// status 1.
bool Link(const std::string& link, const std::string& device)
{
    // lstat looks at the link itself. stat would follow it, and a link left over from a device
    // that is gone would seem not to exist, so that symlink below would fail on it.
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

// Accepts whole decimal numbers from 0 to 10000000 and ends the program with status 2 on anything
// else. Run makes every call before it creates the link or the unit, so the exit leaves nothing
// behind.
int ToInt(const char* s, const char* option)
{
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves end at the x and is
    // refused. A number too large for long comes back as LONG_MAX, which the upper limit refuses
    // too.
    if (!*s || *end || v < 0 || v > 10000000) {
        std::fprintf(stderr, "stopovnik-sim: %s needs a number, not '%s'\n", option, s);
        std::exit(2);
    }
    return static_cast<int>(v);
}

int Run(int argc, char** argv)
{
    // Numbers are taken as text and go through ToInt later, which names the option in its message.
    // Those without a default here are converted only when given, so that the defaults in
    // SSimOptions, such as -1 for no fault, stay in force.
    std::string count = "20", seed = "1", link, json, garbage, countOverride, faultyList, wrongMarker, silentAfter,
                silentAt, hangupAt, lateGreeting;
    bool fast = false, paced = false, noGreeting = false, wrongGreeting = false, shortCount = false,
         wrongFirstGreeting = false;
    CCommandLine cl("", kHelp, "stopovnik-sim");
    cl.Option("--json", "FILE", json, "hold the journeys of FILE (as jizdopis-cli export writes)");
    cl.Option("--random", "N", count, "hold N generated journeys (default 20)");
    cl.Option("--seed", "S", seed, "seed of the generated journeys (default 1)");
    cl.Option("--link", "PATH", link, "also make PATH a symbolic link to the device");
    cl.Flag("--fast", fast, "send at full speed instead of 960 bytes a second");
    cl.Flag("--paced", paced, "send at 960 bytes a second (the default)");
    cl.Flag("--no-greeting", noGreeting, "never answer the greeting");
    cl.Flag("--wrong-greeting", wrongGreeting, "answer the greeting with 0xFE 0x05");
    cl.Option("--late-greeting", "MS", lateGreeting, "answer the first greeting MS ms late");
    cl.Flag("--wrong-first-greeting", wrongFirstGreeting, "answer the first greeting with 0xFE 0x05");
    cl.Option("--garbage", "N", garbage, "N bytes of noise before every answer");
    cl.Option("--count", "N", countOverride, "announce N journeys whatever it holds");
    cl.Flag("--short-count", shortCount, "cut the count answer short");
    cl.Option("--faulty", "I[,I...]", faultyList, "records I get an impossible date (month 13)");
    cl.Option("--wrong-marker", "I", wrongMarker, "record I gets a wrong marker");
    cl.Option("--silent-after", "count|dump", silentAfter, "no answer to that command");
    cl.Option("--silent-at", "I", silentAt, "fall silent before record I of the dump");
    cl.Option("--hangup-at", "I", hangupAt, "hang up the line before record I of the dump");
    // A negative result means go on; any other is the exit status and ends the run here.
    if (const int status = cl.Parse(Args(argv + 1, argv + argc)); status >= 0)
        return status;

    SSimOptions options;
    // Pacing is the default, and --paced wins when --fast is given as well.
    options.paced = paced || !fast;
    if (noGreeting)
        options.greeting = SSimOptions::EGreeting::None;
    // Tested after --no-greeting, so --wrong-greeting wins when both are given.
    if (wrongGreeting)
        options.greeting = SSimOptions::EGreeting::Wrong;
    options.shortCount = shortCount;
    options.wrongFirstGreeting = wrongFirstGreeting;
    if (cl.Given("--late-greeting"))
        options.lateGreetingMs = ToInt(lateGreeting.c_str(), "--late-greeting");
    if (cl.Given("--garbage"))
        options.garbage = ToInt(garbage.c_str(), "--garbage");
    if (cl.Given("--count"))
        options.countOverride = ToInt(countOverride.c_str(), "--count");
    if (cl.Given("--wrong-marker"))
        options.wrongMarkerAt = ToInt(wrongMarker.c_str(), "--wrong-marker");
    if (cl.Given("--silent-at"))
        options.silentAt = ToInt(silentAt.c_str(), "--silent-at");
    if (cl.Given("--hangup-at"))
        options.hangupAt = ToInt(hangupAt.c_str(), "--hangup-at");
    if (cl.Given("--silent-after")) {
        if (silentAfter == "count")
            options.silentAfter = SSimOptions::ESilence::Count;
        else if (silentAfter == "dump")
            options.silentAfter = SSimOptions::ESilence::Dump;
        else
            return cl.Fail("--silent-after count|dump");
    }
    std::vector<int> faulty;
    if (cl.Given("--faulty")) {
        std::size_t pos = 0;
        // "3,7" gives 3 and 7. The comparison is <= so that a trailing comma is noticed: for "3,"
        // pos becomes 2, the size of the text, and the empty item goes to ToInt, which refuses it.
        while (pos <= faultyList.size()) {
            const std::size_t comma = faultyList.find(',', pos);
            const std::string item =
                faultyList.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            faulty.push_back(ToInt(item.c_str(), "--faulty"));
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
    }
    // Converted even when --json supplies the journeys, so a malformed --random or --seed ends the
    // run in either case.
    const int journeyCount = ToInt(count.c_str(), "--random");
    const auto journeySeed = static_cast<std::uint32_t>(ToInt(seed.c_str(), "--seed"));

    std::vector<CJourney> journeys;
    if (!json.empty()) {
#ifdef JIZDOPIS_HAVE_JOURNEY_JSON
        // A FIFO or a device is not waited on; no unit holds more than this.
        std::string text, error;
        // The limit is 64 MiB: 64 shifted left by 20 bits is 67108864 bytes.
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
        journeys = GenerateJourneys(journeyCount, journeySeed);
    }
    // The unit is built outside the loop and outlives each pseudo-terminal. Its counters run on
    // after a hang-up, so a late or wrong first greeting happens once in the whole run, not once
    // per line.
    CSimUnit unit(MakeRecords(journeys, faulty), options);
    // Set before the handlers are installed, so that the first signal they catch already finds the
    // unit.
    g_unit = &unit;
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    int status = 0;
    // A hang-up closes both ends of the pair for good, so each round opens a new one, points the
    // link at it and prints its path. The program under test can then connect again, as after a
    // broken line.
    while (!g_quit) {
        CPty pty;
        if (!link.empty() && !Link(link, pty.DevicePath())) {
            status = 1;
            break;
        }
        std::printf("%s\n", pty.DevicePath().c_str());
        // Output to a pipe is buffered in blocks. Without the flush, a script that waits for the
        // device path would not see it while Serve runs.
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
    // bad_alloc is derived from std::exception, so its handler has to come first. It prints a
    // fixed text, which needs no memory.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("stopovnik-sim: nedostatek paměti\n", stderr);
    } catch (const std::exception& e) {
        // The runtime_error that the constructor of CPty throws when no pseudo-terminal can be had
        // ends up here.
        std::fprintf(stderr, "stopovnik-sim: %s\n", e.what());
    } catch (...) {
        std::fputs("stopovnik-sim: neznámá chyba\n", stderr);
    }
    return 1;
}
