// jizdopis-cli download: journeys from the logbook unit into a document.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "device/download_settings.h"
#include "device/extract.h"
#include "device/port_detect.h"
#include "device/port_error.h"
#include "device/port_names.h"
#include "device/replay.h"
#include "model/car.h"
#include "model/text.h"

#if __has_include("model/document_file.h")
#include "model/document_file.h"
#define JIZDOPIS_HAVE_DOCUMENT_FILE 1
#endif

namespace {

const char kDownloadUsage[] =
    "usage: jizdopis-cli download --port PORT [--into FILE] [--retries N] [--idle-limit MS]\n"
    "                             [--keep-duplicates] [--raw RAW]\n"
    "\n"
    "Downloads the journeys of the Stopovnik 2 logbook unit on PORT (COM1 .. COM4,\n"
    "see 'jizdopis-cli port', or a device path).  With --into the journeys go into\n"
    "FILE: a new document with a default car when FILE does not exist, otherwise\n"
    "added to it; the file is replaced only once it has been written whole.\n"
    "Only new journeys are filed: one with the same start, destination, driver,\n"
    "distance and duration as a journey FILE holds already is left out.\n"
    "The unit's messages go to standard output, a progress line to a terminal on\n"
    "standard error; Ctrl-C cancels (journeys already received are kept).\n"
    "\n"
    "  --retries N        answer Yes to the reconnect question N times (default 0)\n"
    "  --idle-limit MS    give up when the unit sends nothing for MS ms (default 5000)\n"
    "  --keep-duplicates  file every journey, also those FILE holds already\n"
    "  --raw RAW          write every byte the unit sent into RAW, whatever the\n"
    "                     outcome ('jizdopis-cli replay' plays it back)\n"
    "\n"
    "Exit status: 0 downloaded (also when the unit had no journeys), 1 port or file\n"
    "error, 2 wrong arguments, 3 the unit did not answer, 4 the unit fell silent,\n"
    "5 the line was hung up, 6 cancelled.\n";

const char kReplayUsage[] =
    "usage: jizdopis-cli replay RAW --into FILE [--keep-duplicates]\n"
    "\n"
    "Plays back RAW, the bytes a unit sent during one download (written by\n"
    "'download --raw', or kept by the program in ~/.local/share/Jizdopis/captures),\n"
    "as if the unit were sending them: the same messages, journeys and exit\n"
    "status as that download.  A capture that ends before the unit's answer did\n"
    "counts as a unit that fell silent (status 4).\n";

const char kPortUsage[] =
    "usage: jizdopis-cli port [COM1..COM4 DEVICE]\n"
    "       jizdopis-cli port --list\n"
    "\n"
    "Without arguments lists the device of each port name; with a name and a\n"
    "device points the name at it (an empty DEVICE restores /dev/ttyS0 .. 3).\n"
    "The setting is shared with the desktop program.  --list prints the serial\n"
    "ports of this machine: stable /dev/serial/by-id names first with their\n"
    "adapters, then USB serial ports, then ttyS ports that have a UART.\n";

bool WantsHelp(const Args& args)
{
    for (const std::string& a : args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int)
{
    g_interrupted.store(true);
}

// The questions of a download on the terminal: messages on standard output,
// the retry question answered from --retries, a progress line on standard
// error when it is a terminal, Ctrl-C to cancel.
class CTerminalUi : public IDownloadUi {
public:
    CTerminalUi(int portIndex, int retries) : m_portIndex(portIndex), m_retries(retries)
    {
        m_progress = ::isatty(STDERR_FILENO) == 1;
    }

    int ChoosePort(int& port) override
    {
        port = m_portIndex; // -1 for a device path: the name given is used
        return kOk;
    }
    void Message(const std::string& text) override
    {
        ClearLine();
        const bool portError = text.rfind(msg::kPortError, 0) == 0;
        std::FILE* out = portError ? stderr : stdout;
        std::fprintf(out, "%s\n", Cp1250ToUtf8(text).c_str());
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

namespace {

struct SDownloadJob {
    std::string port;          // the port, or a name for the replay
    std::string into;          // the document, or empty
    std::string raw;           // where the unit's bytes go, or empty
    int retries = 0;
    int idleMs = 5000;
    bool keepDuplicates = false;
    std::vector<unsigned char> replay; // a capture to play back instead of a port
    bool replaying = false;
};

// A download, from the unit or from a capture: the same downloader, rules,
// messages and exit statuses.
int RunDownload(const SDownloadJob& job)
{
    auto car = std::make_unique<CCar>();
    bool existed = false;
    if (!job.into.empty()) {
#ifdef JIZDOPIS_HAVE_DOCUMENT_FILE
        struct stat st{};
        existed = ::stat(job.into.c_str(), &st) == 0;
        if (existed) {
            LoadResult loaded = LoadDocument(job.into);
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

    const int portIndex = !job.replaying && IsComName(job.port) ? job.port[3] - '1' : -1;
    CTerminalUi ui(portIndex, job.retries);
    struct sigaction sa{}, oldInt{}, oldTerm{};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, &oldInt);
    ::sigaction(SIGTERM, &sa, &oldTerm);

    std::unique_ptr<CExtract> extract;
    std::unique_ptr<CCaptureReplay> replay;
    if (job.replaying) {
        CExtract* self = nullptr;
        replay = std::make_unique<CCaptureReplay>(job.replay, [&self] { return self ? self->BytesReceived() : 0; });
        auto line = replay->Line();
        extract = std::make_unique<CExtract>([line] { return std::make_unique<CMemoryTransport>(line); });
        self = extract.get();
        // Every answer is in the queue before its command returns.
        extract->SetGreetingPause(std::chrono::milliseconds(0));
        extract->SetPumpInterval(std::chrono::milliseconds(5));
    } else {
        extract = std::make_unique<CExtract>();
    }
    extract->SetIdleLimit(std::chrono::milliseconds(job.idleMs));
    extract->SetKeepDuplicates(job.keepDuplicates);
    extract->Download(job.port, car.get(), ui);
    ui.ClearLine();
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    const SDownloadReport& r = extract->GetLastReport();
    const std::vector<unsigned char> capture = extract->TakeCapture();

    int status = 0;
    switch (r.outcome) {
    case EDownloadOutcome::Done:
    case EDownloadOutcome::None:
        status = 0;
        break;
    case EDownloadOutcome::PortError:
        std::fprintf(stderr, "jizdopis-cli: %s: %s\n", r.portDevice.c_str(), std::strerror(r.portError));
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
    const std::string counts = NewJourneysLine(r);
    if (!counts.empty())
        std::fprintf(stderr, "jizdopis-cli: %s\n", counts.c_str());

    if (!job.raw.empty() && r.outcome != EDownloadOutcome::PortError) {
        std::string error;
        if (!WriteBytesFile(job.raw, capture, &error)) {
            std::fprintf(stderr, "jizdopis-cli: %s\n", error.c_str());
            status = status == 0 ? 1 : status;
        }
    }

    // Journeys that came stay, whatever ended the download.
    const bool save = !job.into.empty() && (r.filed > 0 || (!existed && r.outcome == EDownloadOutcome::Done));
    if (save) {
#ifdef JIZDOPIS_HAVE_DOCUMENT_FILE
        car->Recount();
        SaveResult saved = SaveDocument(job.into, *car);
        if (!saved.Ok()) {
            std::fprintf(stderr, "jizdopis-cli: %s\n", saved.message.c_str());
            return 1;
        }
        std::fprintf(stderr, "jizdopis-cli: %s: %d journeys\n", job.into.c_str(), car->m_journeys.GetCount());
#endif
    }
    return status;
}

} // namespace

int CmdDownload(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs(kDownloadUsage, stdout);
        return 0;
    }
    SDownloadJob job;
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
            job.port = v;
        } else if (a == "--into" && value(v)) {
            job.into = v;
        } else if (a == "--raw" && value(v) && !v.empty()) {
            job.raw = v;
        } else if (a == "--keep-duplicates") {
            job.keepDuplicates = true;
        } else if (a == "--retries" && value(v) && ParseCount(v, job.retries)) {
        } else if (a == "--idle-limit" && value(v) && ParseCount(v, job.idleMs) && job.idleMs > 0) {
        } else {
            std::fprintf(stderr, "jizdopis-cli: download: bad argument '%s'\n%s", a.c_str(), kDownloadUsage);
            return 2;
        }
    }
    if (job.port.empty()) {
        std::fprintf(stderr, "jizdopis-cli: download: --port is required\n%s", kDownloadUsage);
        return 2;
    }
    return RunDownload(job);
}

int CmdReplay(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs(kReplayUsage, stdout);
        return 0;
    }
    SDownloadJob job;
    job.replaying = true;
    job.idleMs = 200; // a used-up capture sends nothing more
    std::string raw;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--into" && i + 1 < args.size()) {
            job.into = args[++i];
        } else if (a == "--keep-duplicates") {
            job.keepDuplicates = true;
        } else if (raw.empty() && !a.empty() && a.rfind("--", 0) != 0) {
            raw = a;
        } else {
            std::fprintf(stderr, "jizdopis-cli: replay: bad argument '%s'\n%s", a.c_str(), kReplayUsage);
            return 2;
        }
    }
    if (raw.empty() || job.into.empty()) {
        std::fprintf(stderr, "jizdopis-cli: replay: RAW and --into FILE are required\n%s", kReplayUsage);
        return 2;
    }
    std::string error;
    if (!ReadBytesFile(raw, job.replay, &error)) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", error.c_str());
        return 1;
    }
    job.port = raw;
    return RunDownload(job);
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
    if (args.size() == 1 && args[0] == "--list") {
        for (const SDetectedPort& p : DetectSerialPorts())
            std::printf("%s\n", DescribePort(p).c_str());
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
