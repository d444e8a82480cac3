// jizdopis-cli: the logbook of one vehicle from the command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <io.h>
#include "fileio/win32_util.h"
#endif

#include "commands.h"

namespace {
// Goes to standard output when asked for with --help, and to standard error with status 2 when the
// command is absent or unknown. Nothing ties this text to kCommands: a command added there needs
// its lines here as well.
const char kUsage[] =
    "usage: jizdopis-cli COMMAND ...\n"
    "\n"
    "  show FILE                       the car and its journeys as a table\n"
    "  export FILE --format json|csv|xlsx [-o OUT]\n"
    "                                  the journeys for other programs\n"
    "  import IN.json OUT [--force]    a document made from JSON\n"
    "  report FILE [--by month|driver|type|day|kind] [--from DATE] [--to DATE]\n"
    "         [--format table|csv|json] [-o OUT]\n"
    "                                  the totals of a period\n"
    "  download --port PORT [--into FILE] [--retries N] [--keep-duplicates]\n"
    "         [--raw RAW]              new journeys from the logbook unit\n"
    "  replay RAW --into FILE [--retries N] [--keep-duplicates]\n"
    "                                  a download played back from what passed\n"
    "                                  on the line\n"
    "  classify FILE [--from DATE] [--to DATE] [--destination TEXT]\n"
    "         [--only-unclassified] [--purpose TEXT] [--kind business|private]\n"
    "                                  purpose and kind of the matching journeys\n"
    "  odometer FILE --at \"DATE HH:MM\" --km N [--force]\n"
    "                                  a reading of the odometer\n"
    "  refuel FILE --at \"DATE HH:MM\" --litres L --price P [--place TEXT] [--full]\n"
    "                                  a refuelling\n"
    "  port [COM1..COM4 DEVICE] | port --list\n"
    "                                  the devices of the port names (list or\n"
    "                                  set), or the serial ports of this machine\n"
    "  history FILE [--from DATE] [--to DATE] [--format table|json]\n"
    "                                  the history of changes, oldest first\n"
    "  verify FILE [--head DIGEST]     checks the history (exit 8 when broken)\n"
    "  close FILE --to YYYY-MM-DD      closes the journeys up to that day\n"
    "  reopen FILE --reason TEXT       reopens the closed period\n"
    "  restore-copy FILE | discard-copy FILE\n"
    "                                  the copy a cut save left: put it back\n"
    "                                  into FILE, or remove it\n"
    "\n"
    "'jizdopis-cli COMMAND --help' tells more about a command.  Exit status: 0\n"
    "done, 1 failed (the reason on standard error), 2 wrong arguments; verify: 8\n"
    "the history is broken or the document was changed outside it; a change in\n"
    "the closed period, any change while the history cannot be read, an import\n"
    "over a document with a history without --force: 9, nothing changed; a\n"
    "reading that does not fit the km driven, without --force: 11; download\n"
    "and replay: 3 to 7 and 10 (see their --help).\n"
    "\n"
    "export --format csv writes the journeys for a spreadsheet set to Czech:\n"
    "UTF-8 with a byte order mark, ';' between fields, CRLF line ends, texts in\n"
    "double quotes.\n"
    "\n"
    "'jizdopis-cli --version' prints the version.\n";

// A command's name as typed, and the function that runs it. The function gets the arguments after
// the name, and what it returns becomes the exit status of the tool.
struct Command {
    const char* name;
    int (*run)(const Args&);
};

// Searched from the top by Run, which compares whole names. The order is therefore free as long as
// no name stands here twice; of two equal names only the first would run.
const Command kCommands[] = {
    {"show", CmdShow},
    {"export", CmdExport},
    {"import", CmdImport},
    {"report", CmdReport},
    {"download", CmdDownload},
    {"replay", CmdReplay},
    {"port", CmdPort},
    {"classify", CmdClassify},
    {"odometer", CmdOdometer},
    {"refuel", CmdRefuel},
    {"history", CmdHistory},
    {"verify", CmdVerify},
    {"close", CmdClose},
    {"reopen", CmdReopen},
    {"restore-copy", CmdRestoreCopy},
    {"discard-copy", CmdDiscardCopy},
};
#ifdef _WIN32
// The arguments as UTF-8, as the rest of the tool takes every text, whatever
// the console's code page; results written byte for byte as on other
// systems (no CR added before LF).
std::vector<std::string> g_args;
// Points into the strings of g_args, so g_args must not grow or change once this is filled. Both
// are globals because argv refers to them until the tool ends.
std::vector<char*> g_argv;

// Replaces main's argc and argv with the UTF-8 arguments, sets the output modes and settles the
// time zone. It has to come before Run, which reads the arguments, writes output and may work with
// local times.
void PrepareWindowsProcess(int& argc, char**& argv)
{
    int n = 0;
    // When Windows cannot split the command line this is null, and argc and argv stay as the C
    // runtime gave them.
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i)
            g_args.push_back(win32::Narrow(wide[i]));
        ::LocalFree(wide);
        // A second loop, run only when g_args is complete: a push_back can move the strings, and a
        // short text kept inside its string object would move along, leaving the pointer taken
        // earlier dangling.
        for (std::string& a : g_args)
            g_argv.push_back(a.data());
        // C promises a null pointer at argv[argc]; it is not counted in argc.
        g_argv.push_back(nullptr);
        argc = n;
        argv = g_argv.data();
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The C runtime knows TZ only in its own form ("CET-1CEST"); a zone
    // name such as "Europe/Prague" (set by a Unix shell around Wine) would
    // make it count in universal time.  The system's zone serves instead.
    const char* tz = std::getenv("TZ");
    // The slash tells the two forms apart: "CET-1CEST" has none and is kept, "Europe/Prague" has
    // one and is dropped.
    if (tz && std::strchr(tz, '/')) {
        // An empty value removes the variable from the environment; _tzset then makes the runtime
        // read the zone again, this time from the system.
        _putenv_s("TZ", "");
        _tzset();
    }
}
#endif

int Run(int argc, char** argv)
{
    // The count is tested first, so argv[1] is not looked at when no command was given.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("jizdopis-cli %s\n", JIZDOPIS_VERSION);
        return 0;
    }
    // With "show FILE" argc is 3 and args holds just FILE. With a bare "show" both ends are argv +
    // 2 and args is empty, so each command checks for itself what it needs.
    Args args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(args);
    }
    std::fprintf(stderr, "jizdopis-cli: unknown command '%s'\n\n%s", argv[1], kUsage);
    return 2;
}

} // namespace

// Whatever escapes a command ends the tool with a message and status 1,
// never with an abort.
int main(int argc, char** argv)
{
#ifdef _WIN32
    PrepareWindowsProcess(argc, argv);
#endif
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // This handler stands before the one for std::exception, from which bad_alloc derives, or
        // it would never be reached. It writes a fixed text, with nothing to build while memory is
        // short.
        std::fputs("jizdopis-cli: nedostatek paměti, příkaz nebyl dokončen\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jizdopis-cli: příkaz skončil chybou: %s\n", e.what());
    } catch (...) {
        std::fputs("jizdopis-cli: příkaz skončil neznámou chybou\n", stderr);
    }
    // Reached only from the handlers above, as Run's own status is returned inside the try.
    return 1;
}
