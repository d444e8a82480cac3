// jizdopis-cli download: journeys from the logbook unit into a document.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli_common.h"
#include "document_messages.h"
#include "commands.h"
#include "device/extract.h"
#include "device/port_detect.h"
#include "device/protocol.h"
#include "device/replay.h"
#include "download_into.h"
#include "fileio/document_lock.h"
#include "fileio/output_check.h"
#include "model/car.h"
#include "model/document_file.h"
#include "settings/download_settings.h"
#include "settings/port_names.h"
#include "terminal_ui.h"

namespace {

const char kDownloadHelp[] =
    "Downloads the journeys of the Stopovnik 2 logbook unit on PORT (COM1 .. COM4,\n"
    "see 'jizdopis-cli port', or a device path).  With --into the journeys go into\n"
    "FILE: a new document with a default car when FILE does not exist, otherwise\n"
    "added to it; the file is replaced only once it has been written whole.  FILE\n"
    "must be writable before the unit is asked; should saving still fail, the\n"
    "journeys go to a rescue file named in the message.  Two downloads into one\n"
    "FILE at once keep the journeys of both: while another program writes FILE\n"
    "the download waits for it (--wait seconds), its journeys kept meanwhile in a\n"
    "rescue file.\n"
    "Only new journeys are added: one with the same start, destination, driver,\n"
    "distance and duration as a journey FILE held before is left out, and so is\n"
    "one an earlier download brought, even when it was corrected or deleted in\n"
    "FILE since (FILE remembers the keys of downloaded journeys); the new and the\n"
    "already known are counted on standard error.  --keep-duplicates adds every\n"
    "journey.  Journeys added to the closed period of FILE are named on standard\n"
    "error.\n"
    "The unit's messages go to standard output, a progress line to a terminal on\n"
    "standard error; Ctrl-C (or a closed terminal) cancels, keeping the journeys\n"
    "already received.\n"
    "Exit status: 0 downloaded (also when the unit had no journeys), 1 port or file\n"
    "error, 2 wrong arguments, 3 the unit did not answer, 4 the unit fell silent,\n"
    "5 the line was hung up, 6 cancelled, 7 an answer of the unit was longer or\n"
    "slower than it may be, 10 journeys were added to the closed period of FILE.\n";

const char kReplayHelp[] =
    "Plays back RAW, the bytes a unit sent during one download (written by\n"
    "'download --raw', or kept by the program in ~/.local/share/Jizdopis/captures),\n"
    "as if the unit were sending them: the same messages, journeys and exit\n"
    "status as that download.  A capture that ends before the unit's answer did\n"
    "counts as a unit that fell silent (status 4); journeys added to the closed\n"
    "period of FILE give status 10.\n";

const char kPortHelp[] =
    "Without arguments lists the device of each port name; with a name and a\n"
    "device points the name at it (an empty DEVICE restores /dev/ttyS0 .. 3).\n"
    "The setting is shared with the desktop program.  --list prints the serial\n"
    "ports of this machine: stable /dev/serial/by-id names first with their\n"
    "adapters, then USB serial ports, then ttyS ports that have a UART.\n";

bool ParseCount(const std::string& s, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < 0 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

struct SDownloadJob {
    std::string port;          // the port, or the capture's name for a replay
    std::string into;          // the document, or empty
    std::string raw;           // where the unit's bytes go, or empty
    int retries = 0;
    int idleMs = 5000;
    int waitSeconds = static_cast<int>(kDocumentLockWait.count()); // for a document another program writes
    bool keepDuplicates = false;
    bool replaying = false;
    std::vector<unsigned char> capture; // what a replay plays back
};

// A download from the unit, or played back from a capture: the same
// downloader, rules, messages and exit statuses.
int RunDownload(const SDownloadJob& job)
{
    // The journeys come into a car of their own and are added to the document
    // at the end, under its lock; only there is it known which are new.
    auto car = std::make_unique<CCar>();
    bool existed = false;
    if (!job.into.empty()) {
        // A replay never writes over the capture it plays back.
        if (job.replaying) {
            if (const SOutputClash clash = CheckOutput(job.into, {job.port})) {
                std::fprintf(stderr, "jizdopis-cli: %s\n", OutputClashMessage(clash, "Dokument", job.into).c_str());
                return 1;
            }
        }
        // Found out before the unit is asked, not after it has sent.
        if (int err = CheckReplaceable(job.into)) {
            std::fprintf(stderr, "jizdopis-cli: %s: cannot be written: %s\n", job.into.c_str(), std::strerror(err));
            return 1;
        }
        existed = FileExists(job.into);
        if (existed) {
            LoadResult loaded = LoadDocument(job.into);
            if (loaded.Failed()) {
                LoadError(job.into, loaded.message, loaded.savedCopy);
                return 1;
            }
        }
    }
    // The capture is an output like any other: never the document (nor its
    // lock or rescue file), and opened (a FIFO finding its reader) before the
    // unit is asked, so that nothing waits once the journeys are here.
    COutputFile raw;
    if (!job.raw.empty()) {
        if (!job.into.empty()) {
            if (const SOutputClash clash = CheckOutput(job.raw, {job.into})) {
                std::fprintf(stderr, "jizdopis-cli: %s\n", OutputClashMessage(clash, "Záznam", job.raw).c_str());
                return 1;
            }
        }
        std::string message;
        if (!raw.Open(job.raw, message)) {
            std::fprintf(stderr, "jizdopis-cli: %s\n", message.c_str());
            return 1;
        }
        if (!raw.IsStream()) {
            if (int err = CheckReplaceable(job.raw)) {
                std::fprintf(stderr, "jizdopis-cli: %s: cannot be written: %s\n", job.raw.c_str(), std::strerror(err));
                return 1;
            }
        }
    }

    const int portIndex = !job.replaying && IsComName(job.port) ? job.port[3] - '1' : -1;
    CTerminalUi ui(portIndex, job.retries);
    // Ctrl-C, a kill and a closed terminal cancel the download; the journeys
    // received are kept (and saved).  A closed pipe on the output must not
    // end it either.
    CInterruptGuard interrupts;

    // The replay asks the downloader how much it has received: both live to
    // the end of the download.
    CExtract* receiver = nullptr;
    std::unique_ptr<CExtract> extract;
    std::unique_ptr<CCaptureReplay> replay;
    if (job.replaying) {
        replay = std::make_unique<CCaptureReplay>(job.capture,
                                                  [&receiver] { return receiver ? receiver->BytesReceived() : 0; });
        auto line = replay->Line();
        extract = std::make_unique<CExtract>([line] { return std::make_unique<CMemoryTransport>(line); });
        receiver = extract.get();
        // Every answer is in the queue before its command returns: no pause.
        extract->SetGreetingPause(std::chrono::milliseconds(0));
        extract->SetPumpInterval(std::chrono::milliseconds(5));
    } else {
        extract = std::make_unique<CExtract>();
    }
    extract->SetIdleLimit(std::chrono::milliseconds(job.idleMs));
    // Which journeys are new is decided against the document, at the end.
    extract->SetKeepDuplicates(true);
    extract->Download(job.port, car.get(), ui);
    ui.ClearLine();
    const SDownloadReport& r = extract->GetLastReport();
    const std::vector<unsigned char> capture = extract->TakeCapture();

    int status = 0;
    switch (r.outcome) {
    case EDownloadOutcome::Done:
    case EDownloadOutcome::None:
        status = 0;
        break;
    case EDownloadOutcome::PortError:
        std::fprintf(stderr, "jizdopis-cli: %s: %s\n", r.portDevice.c_str(), PortErrorText(r.portError));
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
    case EDownloadOutcome::Overrun:
        status = 7;
        break;
    }
    std::fprintf(stderr, "jizdopis-cli: %d journeys downloaded, %d faulty\n", r.filed, r.faulty);

    if (!job.raw.empty() && r.outcome != EDownloadOutcome::PortError) {
        const SaveResult written = raw.Write([&capture](IByteSink& sink) {
            sink.Write(reinterpret_cast<const char*>(capture.data()), capture.size());
        });
        if (!written.Ok()) {
            std::fprintf(stderr, "jizdopis-cli: %s\n", written.message.c_str());
            if (status == 0)
                status = 1;
        }
    }

    // Journeys that came stay, whatever ended the download.
    SDownloadReport counted = r;
    counted.already = 0;
    counted.keptDuplicates = job.keepDuplicates;
    const bool save = !job.into.empty() && (r.filed > 0 || (!existed && r.outcome == EDownloadOutcome::Done));
    SAdded added;
    if (save) {
        if (AddToDocument(job.into, *car, job.keepDuplicates, !existed, std::chrono::seconds(job.waitSeconds),
                          added) != 0)
            status = 1;
        counted.filed = added.added;
        counted.already = added.already;
        counted.removed = added.removed;
    }
    const std::string counts = NewJourneysLine(counted);
    if (!counts.empty())
        std::fprintf(stderr, "jizdopis-cli: %s\n", counts.c_str());
    // Journeys filed into the closed period: said, and a status of its own.
    if (!added.closedWarning.empty()) {
        std::fprintf(stderr, "jizdopis-cli: %s: %s\n", job.into.c_str(), added.closedWarning.c_str());
        if (status == 0)
            status = kClosedFilingStatus;
    }
    return status;
}

} // namespace

int CmdDownload(const Args& args)
{
    SDownloadJob job;
    std::string retries, idle, wait;
    CCommandLine cl("download", kDownloadHelp);
    cl.Option("--port", "PORT", job.port, "COM1 .. COM4 or a device path", true);
    cl.Option("--into", "FILE", job.into, "the document the journeys go into");
    cl.Option("--retries", "N", retries, "answer Yes to the reconnect question N times (default 0)");
    cl.Option("--idle-limit", "MS", idle, "give up when the unit sends nothing for MS ms (default 5000)");
    cl.Flag("--keep-duplicates", job.keepDuplicates, "add every journey, also those FILE holds already");
    cl.Option("--wait", "S", wait, "wait at most S seconds for a FILE another program writes (default 30)");
    cl.Option("--raw", "RAW", job.raw,
              "write every byte the unit sent into RAW, whatever the outcome ('jizdopis-cli replay' plays it back)");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    if (cl.Given("--into") && job.into.empty())
        return cl.Fail("download: --into needs a file name");
    if (cl.Given("--raw") && job.raw.empty())
        return cl.Fail("download: --raw needs a file name");
    if (cl.Given("--retries") && !ParseCount(retries, job.retries))
        return cl.Fail("download: bad argument '--retries " + retries + "'");
    if (cl.Given("--idle-limit") && (!ParseCount(idle, job.idleMs) || job.idleMs <= 0))
        return cl.Fail("download: bad argument '--idle-limit " + idle + "'");
    if (cl.Given("--wait") && !ParseCount(wait, job.waitSeconds))
        return cl.Fail("download: bad argument '--wait " + wait + "'");
    if (job.port.empty())
        return cl.Fail("download: --port is required");
    return RunDownload(job);
}

int CmdReplay(const Args& args)
{
    SDownloadJob job;
    job.replaying = true;
    job.idleMs = 200; // a capture that is used up sends nothing more
    std::string raw, wait;
    CCommandLine cl("replay", kReplayHelp);
    cl.Positional("RAW", raw, "what the unit sent");
    cl.Option("--into", "FILE", job.into, "the document the journeys go into", true);
    cl.Flag("--keep-duplicates", job.keepDuplicates, "add every journey, also those FILE holds already");
    cl.Option("--wait", "S", wait, "wait at most S seconds for a FILE another program writes (default 30)");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    if (raw.empty() || job.into.empty())
        return cl.Fail("replay: RAW and --into FILE are required");
    if (cl.Given("--wait") && !ParseCount(wait, job.waitSeconds))
        return cl.Fail("replay: bad argument '--wait " + wait + "'");
    std::string error;
    // A capture is never larger than what one download can bring.
    if (!ReadBytesFile(raw, proto::kMaxCapture, job.capture, &error)) {
        Error(error);
        return 1;
    }
    job.port = raw;
    return RunDownload(job);
}

int CmdPort(const Args& args)
{
    std::string name, device;
    bool list = false;
    CCommandLine cl("port", kPortHelp);
    cl.Positional("COM1..COM4", name, "the port name to point at DEVICE", false);
    cl.Positional("DEVICE", device, "the device (empty: the default)", false);
    cl.Flag("--list", list, "the serial ports of this machine");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    const bool named = cl.Given("COM1..COM4");
    if (list && !named) {
        for (const SDetectedPort& p : DetectSerialPorts())
            std::printf("%s\n", DescribePort(p).c_str());
        return 0;
    }
    if (!list && !named) {
        for (const auto& [name, device] : ListPortDevices())
            std::printf("%s %s\n", name.c_str(), device.c_str());
        return 0;
    }
    if (list || !cl.Given("DEVICE") || !IsComName(name))
        return cl.Fail();
    std::string error;
    if (!SetPortDevice(name, device, &error)) {
        Error(error);
        return 1;
    }
    return 0;
}
