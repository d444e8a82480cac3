// jizdopis-cli download: journeys from the logbook unit into a document.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli_common.h"
#include "document_command.h"
#include "document_messages.h"
#include "commands.h"
#include "device/capture.h"
#include "device/extract.h"
#include "device/port_detect.h"
#include "device/port_error.h"
#include "device/protocol.h"
#include "device/replay.h"
#include "download_into.h"
#include "fileio/document_lock.h"
#include "fileio/output_check.h"
#include "model/car.h"
#include "model/czech_plural.h"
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
    "slower than it may be (a dump: more journeys than a unit holds, or slower\n"
    "than a quarter of the line's speed), 10 the dump ended early at a wrong\n"
    "marker (the journeys that came are kept), 11 journeys were added to the\n"
    "closed period of FILE.\n";

const char kReplayHelp[] =
    "Plays back RAW, what passed on the line during one download (written by\n"
    "'download --raw', or kept by the program in ~/.local/share/Jizdopis/captures),\n"
    "as if the unit were sending it, when it sent it: the same messages, journeys\n"
    "and exit status as that download, its retries too (by default the reconnect\n"
    "question is answered Yes as often as the download did).  A capture that\n"
    "ends before the unit's answer did counts as a unit that fell silent\n"
    "(status 4).  Captures of earlier versions (the unit's bytes alone) play back\n"
    "as before.  Exit statuses as 'download' (11: journeys were added to the\n"
    "closed period of FILE).\n";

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

// Why a file cannot be written, in the tool's Czech.
std::string WriteReason(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return "chybí oprávnění k zápisu";
    case ENOENT:
        return "složka neexistuje";
    case ENOTDIR:
        return "část cesty není složka";
    case EISDIR:
        return "je to složka";
    case EROFS:
        return "systém souborů je jen pro čtení";
    case ENOSPC:
        return "na disku není místo";
    default:
        return "chyba systému č. " + std::to_string(err);
    }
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
    CCapture capture; // what a replay plays back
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
            std::fprintf(stderr, "jizdopis-cli: %s: nelze zapsat: %s\n", job.into.c_str(), WriteReason(err).c_str());
            return 1;
        }
        existed = FileExists(job.into);
        if (existed) {
            std::string savedCopy; // settled when the journeys are added
            if (!OpenDocument(job.into, SOpenNotes{false, false}, &savedCopy))
                return 1;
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
                std::fprintf(stderr, "jizdopis-cli: %s: nelze zapsat: %s\n", job.raw.c_str(), WriteReason(err).c_str());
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

    std::unique_ptr<CCaptureReplay> replay;
    std::unique_ptr<CExtract> extract;
    if (job.replaying) {
        // On the line's virtual time: no pauses, the same turns.
        replay = std::make_unique<CCaptureReplay>(job.capture);
        auto line = replay->Line();
        extract = std::make_unique<CExtract>([line] { return std::make_unique<CMemoryTransport>(line); });
        extract->SetIdleLimit(std::chrono::milliseconds(job.idleMs));
        replay->Attach(*extract);
    } else {
        extract = std::make_unique<CExtract>();
        extract->SetIdleLimit(std::chrono::milliseconds(job.idleMs));
    }
    extract->SetPortAdvice(EPortAdvice::Tool);
    // Which journeys are new is decided against the document, at the end.
    extract->SetKeepDuplicates(true);
    extract->Download(job.port, car.get(), ui);
    ui.ClearLine();
    const SDownloadReport& r = extract->GetLastReport();
    const CCapture capture = extract->TakeCapture();

    int status = 0;
    switch (r.outcome) {
    case EDownloadOutcome::Done:
    case EDownloadOutcome::None:
        // A dump broken off at a wrong marker has said how many came.
        status = r.brokenOff ? 10 : 0;
        break;
    case EDownloadOutcome::PortError:
        // The reason and what to do were the message.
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
        std::fprintf(stderr, "jizdopis-cli: Nahrávání bylo zrušeno.\n");
        status = 6;
        break;
    case EDownloadOutcome::Overrun:
        status = 7;
        break;
    }
    if (r.outcome != EDownloadOutcome::PortError)
        std::fprintf(stderr, "jizdopis-cli: Staženo cest: %d, chybných: %d\n", r.filed, r.faulty);

    if (!job.raw.empty() && r.outcome != EDownloadOutcome::PortError) {
        const std::vector<unsigned char> bytes = capture.Serialize();
        const SaveResult written = raw.Write([&bytes](IByteSink& sink) {
            sink.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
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
              "write what passed on the line into RAW (the commands, the unit's bytes, their times), whatever "
              "the outcome ('jizdopis-cli replay' plays it back)");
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
    // "COM5" on a system whose ports are devices: how to map it.
    if (const std::string advice = ComNameAdvice(job.port); !advice.empty()) {
        std::fprintf(stderr, "jizdopis-cli: %s\n\n%s\n", msg::kPortError, advice.c_str());
        return 1;
    }
    return RunDownload(job);
}

int CmdReplay(const Args& args)
{
    SDownloadJob job;
    job.replaying = true;
    std::string raw, wait, retries;
    CCommandLine cl("replay", kReplayHelp);
    cl.Positional("RAW", raw, "what passed on the line");
    cl.Option("--into", "FILE", job.into, "the document the journeys go into", true);
    cl.Option("--retries", "N",
              retries, "answer Yes to the reconnect question N times (default: as often as the download did)");
    cl.Flag("--keep-duplicates", job.keepDuplicates, "add every journey, also those FILE holds already");
    cl.Option("--wait", "S", wait, "wait at most S seconds for a FILE another program writes (default 30)");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    if (raw.empty() || job.into.empty())
        return cl.Fail("replay: RAW and --into FILE are required");
    if (cl.Given("--wait") && !ParseCount(wait, job.waitSeconds))
        return cl.Fail("replay: bad argument '--wait " + wait + "'");
    if (cl.Given("--retries") && !ParseCount(retries, job.retries))
        return cl.Fail("replay: bad argument '--retries " + retries + "'");
    std::string error;
    // A capture is never larger than what one download can bring.
    std::vector<unsigned char> bytes;
    if (!ReadBytesFile(raw, CCapture::kMaxFile, bytes, &error)) {
        Error(error);
        return 1;
    }
    if (!CCapture::Parse(bytes, job.capture, &error)) {
        Error("Soubor " + raw + " nelze přehrát: " + error + ".");
        return 1;
    }
    // A capture with its boundaries knows its waits and its retries; an
    // earlier one ends, once used up, after a short quiet.
    if (job.capture.Timed()) {
        job.idleMs = static_cast<int>(job.capture.idleLimitMs);
        if (!cl.Given("--retries"))
            job.retries = std::max(0, job.capture.Greetings() - 1);
    } else {
        job.idleMs = 200;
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
