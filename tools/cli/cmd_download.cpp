// jizdopis-cli download: journeys from the logbook unit into a document.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include "model/win32_util.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "commands.h"
#include "device/extract.h"
#include "device/port_names.h"
#include "model/car.h"

#if __has_include("model/document_file.h")
#include "model/document_file.h"
#define JIZDOPIS_HAVE_DOCUMENT_FILE 1
#endif

namespace {

const char kDownloadUsage[] =
    "usage: jizdopis-cli download --port PORT [--into FILE] [--retries N] [--idle-limit MS]\n"
    "\n"
    "Downloads the journeys of the Stopovnik 2 logbook unit on PORT (COM1 .. COM4,\n"
    "see 'jizdopis-cli port', or a device path).  With --into the journeys go into\n"
    "FILE: a new document with a default car when FILE does not exist, otherwise\n"
    "added to it; the file is replaced only once it has been written whole.\n"
    "The unit's messages go to standard output, a progress line to a terminal on\n"
    "standard error; Ctrl-C cancels (journeys already received are kept).\n"
    "\n"
    "  --retries N      answer Yes to the reconnect question N times (default 0)\n"
    "  --idle-limit MS  give up when the unit sends nothing for MS ms (default 5000)\n"
    "\n"
    "Exit status: 0 downloaded (also when the unit had no journeys), 1 port or file\n"
    "error, 2 wrong arguments, 3 the unit did not answer, 4 the unit fell silent,\n"
    "5 the line was hung up, 6 cancelled.\n";

const char kPortUsage[] =
    "usage: jizdopis-cli port [COM1..COM4 DEVICE]\n"
    "\n"
    "Without arguments lists the device of each port name; with a name and a\n"
    "device points the name at it (an empty DEVICE restores /dev/ttyS0 .. 3).\n"
    "The setting is shared with the desktop program.\n";

bool WantsHelp(const Args& args)
{
    for (const std::string& a : args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

std::atomic<bool> g_interrupted{false};

#ifdef _WIN32
// Ctrl-C, Ctrl-Break and the console closing cancel the download.
BOOL WINAPI OnConsoleEvent(DWORD)
{
    g_interrupted.store(true);
    return TRUE;
}

bool FileExists(const std::string& path)
{
    return ::GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool StderrIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}
#else
extern "C" void OnInterrupt(int)
{
    g_interrupted.store(true);
}

bool FileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool StderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}
#endif

// The reason a port could not be opened, in the same words on every system.
const char* PortErrorText(int err)
{
    switch (err) {
    case ENOENT: return "No such file or directory";
    case EBUSY: return "Device or resource busy";
    case EACCES: return "Permission denied";
    case ENOTTY: return "Inappropriate ioctl for device";
    case EIO: return "Input/output error";
    default: return std::strerror(err);
    }
}

// Cancels the download on Ctrl-C (and SIGTERM) while it lives.
class CInterruptGuard {
public:
    CInterruptGuard()
    {
#ifdef _WIN32
        ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
        struct sigaction sa{};
        sa.sa_handler = OnInterrupt;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, &m_oldInt);
        ::sigaction(SIGTERM, &sa, &m_oldTerm);
#endif
    }
    ~CInterruptGuard()
    {
#ifdef _WIN32
        ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
#else
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
#endif
    }
    CInterruptGuard(const CInterruptGuard&) = delete;
    CInterruptGuard& operator=(const CInterruptGuard&) = delete;

private:
#ifndef _WIN32
    struct sigaction m_oldInt{}, m_oldTerm{};
#endif
};

// The questions of a download on the terminal: messages on standard output,
// the retry question answered from --retries, a progress line on standard
// error when it is a terminal, Ctrl-C to cancel.
class CTerminalUi : public IDownloadUi {
public:
    CTerminalUi(int portIndex, int retries) : m_portIndex(portIndex), m_retries(retries)
    {
        m_progress = StderrIsTerminal();
    }

    int ChoosePort(int& port) override
    {
        port = m_portIndex; // -1 for a device path: the name given is used
        return kOk;
    }
    void Message(const std::string& text) override
    {
        ClearLine();
        std::FILE* out = text == msg::kPortError ? stderr : stdout;
        std::fprintf(out, "%s\n", text.c_str());
        std::fflush(out);
    }
    bool AskRetry(const std::string& text) override
    {
        ClearLine();
        bool yes = m_retries > 0;
        if (yes)
            --m_retries;
        std::printf("%s %s\n", text.c_str(), yes ? "ano" : "ne");
        std::fflush(stdout);
        return yes;
    }
    void Progress(const SDownloadProgress& p) override
    {
        if (!m_progress)
            return;
        char line[160];
        switch (p.phase) {
        case EDownloadPhase::Greeting:
            std::snprintf(line, sizeof line, "spojuji se stopovnikem...");
            break;
        case EDownloadPhase::Count:
            std::snprintf(line, sizeof line, "pocet polozek... %zu B", p.bytes);
            break;
        case EDownloadPhase::Dump:
            if (p.announced > 0)
                std::snprintf(line, sizeof line, "cesty: %d / %d (%zu B, %d %%)", p.records, p.announced, p.bytes,
                              p.records * 100 / p.announced);
            else
                std::snprintf(line, sizeof line, "cesty: %d (%zu B)", p.records, p.bytes);
            break;
        }
        std::fprintf(stderr, "\r%-60s", line);
        std::fflush(stderr);
        m_lineShown = true;
    }
    bool IsCancelled() override { return g_interrupted.load(); }
    void ClearLine()
    {
        if (m_lineShown) {
            std::fprintf(stderr, "\r%-60s\r", "");
            std::fflush(stderr);
            m_lineShown = false;
        }
    }

private:
    int m_portIndex;
    int m_retries;
    bool m_progress = false;
    bool m_lineShown = false;
};

bool ParseCount(const std::string& s, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < 0 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int CmdDownload(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs(kDownloadUsage, stdout);
        return 0;
    }
    std::string port, into;
    int retries = 0;
    int idleMs = 5000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--port" && value(v)) {
            port = v;
        } else if (a == "--into" && value(v)) {
            into = v;
        } else if (a == "--retries" && value(v) && ParseCount(v, retries)) {
        } else if (a == "--idle-limit" && value(v) && ParseCount(v, idleMs) && idleMs > 0) {
        } else {
            std::fprintf(stderr, "jizdopis-cli: download: bad argument '%s'\n%s", a.c_str(), kDownloadUsage);
            return 2;
        }
    }
    if (port.empty()) {
        std::fprintf(stderr, "jizdopis-cli: download: --port is required\n%s", kDownloadUsage);
        return 2;
    }

    auto car = std::make_unique<CCar>();
    bool existed = false;
    if (!into.empty()) {
#ifdef JIZDOPIS_HAVE_DOCUMENT_FILE
        existed = FileExists(into);
        if (existed) {
            LoadResult loaded = LoadDocument(into);
            if (loaded.Failed()) {
                std::fprintf(stderr, "jizdopis-cli: %s\n", loaded.message.c_str());
                return 1;
            }
            if (loaded.car) // a zero-length file keeps the default car
                car = std::move(loaded.car);
        }
#else
        std::fprintf(stderr, "jizdopis-cli: download: --into needs the document file support\n");
        return 2;
#endif
    }

    const int portIndex = IsComName(port) ? port[3] - '1' : -1;
    CTerminalUi ui(portIndex, retries);
    CExtract extract;
    extract.SetIdleLimit(std::chrono::milliseconds(idleMs));
    {
        CInterruptGuard interrupts;
        extract.Download(port, car.get(), ui);
    }
    ui.ClearLine();
    const SDownloadReport& r = extract.GetLastReport();

    int status = 0;
    switch (r.outcome) {
    case EDownloadOutcome::Done:
    case EDownloadOutcome::None:
        status = 0;
        break;
    case EDownloadOutcome::PortError:
        std::fprintf(stderr, "jizdopis-cli: %s: %s\n", PortDevicePath(port).c_str(), PortErrorText(r.portError));
        status = 1;
        break;
    case EDownloadOutcome::GaveUp:
        status = 3;
        break;
    case EDownloadOutcome::Silent:
        status = 4;
        break;
    case EDownloadOutcome::LinkLost:
        status = 5;
        break;
    case EDownloadOutcome::Cancelled:
        std::fprintf(stderr, "jizdopis-cli: download cancelled\n");
        status = 6;
        break;
    }
    std::fprintf(stderr, "jizdopis-cli: %d journeys downloaded, %d faulty\n", r.filed, r.faulty);

    // Journeys that came stay, whatever ended the download.
    const bool save = !into.empty() && (r.filed > 0 || (!existed && r.outcome == EDownloadOutcome::Done));
    if (save) {
#ifdef JIZDOPIS_HAVE_DOCUMENT_FILE
        car->Recount();
        SaveResult saved = SaveDocument(into, *car);
        if (!saved.Ok()) {
            std::fprintf(stderr, "jizdopis-cli: %s\n", saved.message.c_str());
            return 1;
        }
        std::fprintf(stderr, "jizdopis-cli: %s: %d journeys\n", into.c_str(), car->m_journeys.GetCount());
#endif
    }
    return status;
}

int CmdPort(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs(kPortUsage, stdout);
        return 0;
    }
    if (args.empty()) {
        for (const auto& [name, device] : ListPortDevices())
            std::printf("%s %s\n", name.c_str(), device.c_str());
        return 0;
    }
    if (args.size() != 2 || !IsComName(args[0])) {
        std::fputs(kPortUsage, stderr);
        return 2;
    }
    std::string error;
    if (!SetPortDevice(args[0], args[1], &error)) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
