// jizdopis-cli download: journeys from the logbook unit into a document.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include "fileio/win32_util.h"
#else
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli_common.h"
#include "commands.h"
#include "settings/download_settings.h"
#include "device/extract.h"
#include "device/port_detect.h"
#include "settings/port_names.h"
#include "device/replay.h"
#include "model/car.h"
#include "model/journey_key.h"
#include "model/text.h"
#include "model/timeutil.h"

#if __has_include("model/document_file.h")
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "settings/history_settings.h"
#include "cli_history.h"
#define JIZDOPIS_HAVE_DOCUMENT_FILE 1
#endif

namespace {

const char kDownloadHelp[] =
    "Downloads the journeys of the Stopovnik 2 logbook unit on PORT (COM1 .. COM4,\n"
    "see 'jizdopis-cli port', or a device path).  With --into the journeys go into\n"
    "FILE: a new document with a default car when FILE does not exist, otherwise\n"
    "added to it; the file is replaced only once it has been written whole.  FILE\n"
    "must be writable before the unit is asked; should saving still fail, the\n"
    "journeys go to a rescue file named in the message.  Two downloads into one\n"
    "FILE at once keep the journeys of both.\n"
    "Only new journeys are added: one with the same start, destination, driver,\n"
    "distance and duration as a journey FILE held before is left out, and the\n"
    "new and the already known are counted on standard error.\n"
    "The unit's messages go to standard output, a progress line to a terminal on\n"
    "standard error; Ctrl-C (or a closed terminal) cancels, keeping the journeys\n"
    "already received.\n"
    "Exit status: 0 downloaded (also when the unit had no journeys), 1 port or file\n"
    "error, 2 wrong arguments, 3 the unit did not answer, 4 the unit fell silent,\n"
    "5 the line was hung up, 6 cancelled, 7 an answer of the unit was longer or\n"
    "slower than it may be.\n";

const char kReplayHelp[] =
    "Plays back RAW, the bytes a unit sent during one download (written by\n"
    "'download --raw', or kept by the program in ~/.local/share/Jizdopis/captures),\n"
    "as if the unit were sending them: the same messages, journeys and exit\n"
    "status as that download.  A capture that ends before the unit's answer did\n"
    "counts as a unit that fell silent (status 4).\n";

const char kPortHelp[] =
    "Without arguments lists the device of each port name; with a name and a\n"
    "device points the name at it (an empty DEVICE restores /dev/ttyS0 .. 3).\n"
    "The setting is shared with the desktop program.  --list prints the serial\n"
    "ports of this machine: stable /dev/serial/by-id names first with their\n"
    "adapters, then USB serial ports, then ttyS ports that have a UART.\n";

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

// Cancels the download on Ctrl-C (SIGTERM, SIGHUP) while it lives.
class CInterruptGuard {
public:
    CInterruptGuard()
    {
#ifdef _WIN32
        ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
        // A closed pipe on the output must not end the tool either.
        struct sigaction sa{}, ignore{};
        sa.sa_handler = OnInterrupt;
        sigemptyset(&sa.sa_mask);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &sa, &m_oldInt);
        ::sigaction(SIGTERM, &sa, &m_oldTerm);
        ::sigaction(SIGHUP, &sa, &m_oldHup);
        ::sigaction(SIGPIPE, &ignore, &m_oldPipe);
#endif
    }
    ~CInterruptGuard()
    {
#ifdef _WIN32
        ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
#else
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        ::sigaction(SIGHUP, &m_oldHup, nullptr);
        ::sigaction(SIGPIPE, &m_oldPipe, nullptr);
#endif
    }
    CInterruptGuard(const CInterruptGuard&) = delete;
    CInterruptGuard& operator=(const CInterruptGuard&) = delete;

private:
#ifndef _WIN32
    struct sigaction m_oldInt{}, m_oldTerm{}, m_oldHup{}, m_oldPipe{};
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

#ifdef JIZDOPIS_HAVE_DOCUMENT_FILE
#ifndef _WIN32
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
#endif

std::string NameOf(const std::string& path)
{
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\:");
#else
    const std::size_t slash = path.rfind('/');
#endif
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

#ifdef _WIN32
// Whether the document at path can be saved: an existing one is not
// read-only, and its folder takes a new file.  0 or the errno value.
int CheckWritable(const std::string& path)
{
    const std::wstring wide = win32::Widen(path);
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
            return EACCES;
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return win32::ErrnoFromError(::GetLastError());
    }
    const std::size_t at = path.find_last_of("/\\:");
    const std::string probe = (at == std::string::npos ? std::string() : path.substr(0, at + 1)) + ".jizdopis-" +
                              std::to_string(::GetCurrentProcessId()) + ".probe";
    HANDLE h = ::CreateFileW(win32::Widen(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return win32::ErrnoFromError(::GetLastError());
    ::CloseHandle(h);
    return 0;
}

// An exclusive lock on a document from loading it to renaming the new
// version over it: a lock file beside it ("FILE.lock"), opened unshared and
// removed when it is closed.
class CDocumentLock {
public:
    CDocumentLock() = default;
    CDocumentLock(const CDocumentLock&) = delete;
    CDocumentLock& operator=(const CDocumentLock&) = delete;
    ~CDocumentLock() { Release(); }

    // Waits for the lock: 0 or the errno value.
    int Acquire(const std::string& document)
    {
        const std::wstring name = win32::Widen(document + ".lock");
        for (;;) {
            m_h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (m_h != INVALID_HANDLE_VALUE)
                return 0;
            DWORD err = ::GetLastError();
            if (err != ERROR_SHARING_VIOLATION && err != ERROR_ACCESS_DENIED)
                return win32::ErrnoFromError(err);
            ::Sleep(50); // held by another download
        }
    }
    void Release()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_h = INVALID_HANDLE_VALUE;
};

// Saves the car into a new file beside path, or in the temporary folder when
// that fails.  The name of the file written, or empty.
std::string SaveRescue(const std::string& path, const CCar& car)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_s(&tm, &now);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string tmp = win32::GetEnv("TEMP");
    const std::string bases[] = {path + ".rescue-" + stamp, (tmp.empty() ? "." : tmp) + "\\" + NameOf(path) +
                                                                ".rescue-" + stamp};
    for (const std::string& base : bases) {
        for (int n = 0; n < 100; ++n) {
            const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
            if (FileExists(name))
                continue;
            if (SaveDocument(name, car).Ok())
                return name;
            break;
        }
    }
    return {};
}
#else
// Whether the document at path can be saved: an existing one may be
// written (by its permission bits, also for root), and its folder takes a
// new file (a save writes one beside it and renames it over).  0 or the
// errno value.
int CheckWritable(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        if (::access(path.c_str(), W_OK) != 0)
            return errno;
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return EACCES;
    } else if (errno != ENOENT) {
        return errno;
    }
    std::string probe = FolderOf(path) + "/.jizdopis-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

// An exclusive lock on a document from loading it to renaming the new
// version over it: a hidden lock file beside it (".NAME.lock"), held by
// flock and removed when released.  Whoever waited for it checks that the file it
// locked is still the one at that name.
class CDocumentLock {
public:
    CDocumentLock() = default;
    CDocumentLock(const CDocumentLock&) = delete;
    CDocumentLock& operator=(const CDocumentLock&) = delete;
    ~CDocumentLock() { Release(); }

    // Waits for the lock: 0 or the errno value.
    int Acquire(const std::string& document)
    {
        const std::string folder = FolderOf(document);
        m_path = (folder == "/" ? "" : folder) + "/." + NameOf(document) + ".lock";
        for (;;) {
            m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd < 0)
                return errno;
            int r;
            do
                r = ::flock(m_fd, LOCK_EX);
            while (r != 0 && errno == EINTR);
            if (r != 0) {
                const int err = errno;
                ::close(m_fd);
                m_fd = -1;
                return err;
            }
            struct stat held{}, named{};
            if (::fstat(m_fd, &held) == 0 && ::stat(m_path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return 0;
            ::close(m_fd); // released and removed by its holder meanwhile
            m_fd = -1;
        }
    }
    void Release()
    {
        if (m_fd < 0)
            return;
        ::unlink(m_path.c_str());
        ::close(m_fd);
        m_fd = -1;
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// Saves the car into a new file beside path, or in the temporary folder when
// that fails.  The name of the file written, or empty.
std::string SaveRescue(const std::string& path, const CCar& car)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ToLocalTm(static_cast<std::int64_t>(now), tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const char* tmp = std::getenv("TMPDIR");
    const std::string bases[] = {path + ".rescue-" + stamp,
                                 std::string(tmp && *tmp ? tmp : "/tmp") + "/" + NameOf(path) + ".rescue-" + stamp};
    for (const std::string& base : bases) {
        for (int n = 0; n < 100; ++n) {
            const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                break;
            }
            ::close(fd);
            if (SaveDocument(name, car).Ok())
                return name;
            ::unlink(name.c_str());
            break;
        }
    }
    return {};
}

#endif // _WIN32

// How many downloaded journeys were added and how many the document held.
struct SAdded {
    int added = 0;
    int already = 0;
};

// Adds the journeys of got to the document at path under its lock: the
// document is read again, so that journeys another download saved meanwhile
// stay.  Unless keepDuplicates, a journey the document held before is left
// out.  A document that gains nothing is left as it is, unless it is new
// (create).  When saving fails the journeys go to a rescue file.  0 or 1.
int AddToDocument(const std::string& path, const CCar& got, bool keepDuplicates, bool create, SAdded& counts)
{
    CDocumentLock lock;
    auto car = std::make_unique<CCar>();
    std::string problem;
    if (int err = lock.Acquire(path)) {
        problem = path + ": cannot be locked: " + std::strerror(err);
    } else {
        if (FileExists(path)) {
            LoadResult loaded = LoadDocument(path);
            if (loaded.Failed())
                problem = loaded.message;
            else if (loaded.car) // a zero-length file keeps the default car
                car = std::move(loaded.car);
            if (car->m_block.damage.Any())
                std::fprintf(stderr, "jizdopis-cli: %s\n", BlockDamageMessage(car->m_block.damage, path, false).c_str());
            NoteLostHistory(path, *car);
        }
    }
    // The journeys filed are one entry of the history: how many, and a
    // digest of their keys; those of a closed period are named in it.
    CFilingLog filing(*car);
    car->m_filing = &filing;
    {
        std::optional<CKnownJourneys> known;
        if (!keepDuplicates)
            known.emplace(*car);
        for (const auto& journey : got.m_journeys) {
            if (known && known->Contains(*journey)) {
                ++counts.already;
                continue;
            }
            car->InsertSorted(std::make_unique<CJourney>(*journey));
            ++counts.added;
        }
    }
    car->m_filing = nullptr;
    filing.Record(*car);
    car->Recount();
    if (problem.empty() && counts.added == 0 && !create)
        return 0;
    if (problem.empty()) {
        SaveResult saved = SaveDocument(path, *car);
        if (saved.Ok()) {
            RememberSavedHead(path, *car);
            if (!saved.notice.empty())
                std::fprintf(stderr, "jizdopis-cli: %s\n", saved.notice.c_str());
            std::fprintf(stderr, "jizdopis-cli: %s: %d journeys\n", path.c_str(), car->m_journeys.GetCount());
            return 0;
        }
        problem = saved.message;
    }
    std::fprintf(stderr, "jizdopis-cli: %s\n", problem.c_str());
    const std::string rescue = SaveRescue(path, *car);
    if (rescue.empty()) {
        std::fprintf(stderr, "jizdopis-cli: the %d downloaded journeys could not be saved anywhere\n",
                     got.m_journeys.GetCount());
    } else {
        std::fprintf(stderr, "jizdopis-cli: %s not changed; the %d downloaded journeys are saved with it in %s\n",
                     path.c_str(), got.m_journeys.GetCount(), rescue.c_str());
    }
    return 1;
}
#endif
} // namespace

#ifdef JIZDOPIS_HAVE_DOCUMENT_FILE
int ChangeDocument(const std::string& path, const std::function<int(CCar&)>& change)
{
    CDocumentLock lock;
    if (int err = lock.Acquire(path)) {
        std::fprintf(stderr, "jizdopis-cli: %s: cannot be locked: %s\n", path.c_str(), std::strerror(err));
        return 1;
    }
    LoadResult loaded = LoadDocument(path);
    if (loaded.Failed()) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", loaded.message.c_str());
        return 1;
    }
    std::unique_ptr<CCar> car = loaded.car ? std::move(loaded.car) : std::make_unique<CCar>();
    if (car->m_block.damage.Any())
        std::fprintf(stderr, "jizdopis-cli: %s\n", BlockDamageMessage(car->m_block.damage, path, false).c_str());
    NoteLostHistory(path, *car);
    const std::size_t entries = car->m_history.entries.size();
    if (int status = change(*car))
        return status;
    if (car->m_history.entries.size() == entries)
        return 0; // nothing changed: the file stays as it is
    const SaveResult saved = SaveDocument(path, *car);
    if (!saved.Ok()) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", saved.message.c_str());
        return 1;
    }
    if (!saved.notice.empty())
        std::fprintf(stderr, "jizdopis-cli: %s\n", saved.notice.c_str());
    RememberSavedHead(path, *car);
    return 0;
}
#endif

namespace {

} // namespace

namespace {

struct SDownloadJob {
    std::string port;          // the port, or the capture's name for a replay
    std::string into;          // the document, or empty
    std::string raw;           // where the unit's bytes go, or empty
    int retries = 0;
    int idleMs = 5000;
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
#ifdef JIZDOPIS_HAVE_DOCUMENT_FILE
        // Found out before the unit is asked, not after it has sent.
        if (int err = CheckWritable(job.into)) {
            std::fprintf(stderr, "jizdopis-cli: %s: cannot be written: %s\n", job.into.c_str(), std::strerror(err));
            return 1;
        }
        existed = FileExists(job.into);
        if (existed) {
            LoadResult loaded = LoadDocument(job.into);
            if (loaded.Failed()) {
                std::fprintf(stderr, "jizdopis-cli: %s\n", loaded.message.c_str());
                return 1;
            }
        }
#else
        std::fprintf(stderr, "jizdopis-cli: download: --into needs the document file support\n");
        return 2;
#endif
    }

    const int portIndex = !job.replaying && IsComName(job.port) ? job.port[3] - '1' : -1;
    CTerminalUi ui(portIndex, job.retries);
    // Ctrl-C, a kill and a closed terminal cancel the download; the journeys
    // received are kept (and saved).  A closed pipe on the output must not
    // end it either.
    CInterruptGuard interrupts;

    std::unique_ptr<CExtract> extract;
    std::unique_ptr<CCaptureReplay> replay;
    if (job.replaying) {
        CExtract* receiver = nullptr;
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
        std::string error;
        if (!WriteBytesFile(job.raw, capture, &error)) {
            std::fprintf(stderr, "jizdopis-cli: %s\n", error.c_str());
            if (status == 0)
                status = 1;
        }
    }

    // Journeys that came stay, whatever ended the download.
    SDownloadReport counted = r;
    counted.already = 0;
    const bool save = !job.into.empty() && (r.filed > 0 || (!existed && r.outcome == EDownloadOutcome::Done));
    if (save) {
#ifdef JIZDOPIS_HAVE_DOCUMENT_FILE
        SAdded added;
        if (AddToDocument(job.into, *car, job.keepDuplicates, !existed, added) != 0)
            status = 1;
        counted.filed = added.added;
        counted.already = added.already;
#endif
    }
    const std::string counts = NewJourneysLine(counted);
    if (!counts.empty())
        std::fprintf(stderr, "jizdopis-cli: %s\n", counts.c_str());
    return status;
}

} // namespace

int CmdDownload(const Args& args)
{
    SDownloadJob job;
    std::string retries, idle;
    CCommandLine cl("download", kDownloadHelp);
    cl.Option("--port", "PORT", job.port, "COM1 .. COM4 or a device path", true);
    cl.Option("--into", "FILE", job.into, "the document the journeys go into");
    cl.Option("--retries", "N", retries, "answer Yes to the reconnect question N times (default 0)");
    cl.Option("--idle-limit", "MS", idle, "give up when the unit sends nothing for MS ms (default 5000)");
    cl.Flag("--keep-duplicates", job.keepDuplicates, "add every journey, also those FILE holds already");
    cl.Option("--raw", "RAW", job.raw,
              "write every byte the unit sent into RAW, whatever the outcome ('jizdopis-cli replay' plays it back)");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    if (cl.Given("--raw") && job.raw.empty())
        return cl.Fail("download: --raw needs a file name");
    if (cl.Given("--retries") && !ParseCount(retries, job.retries))
        return cl.Fail("download: bad argument '--retries " + retries + "'");
    if (cl.Given("--idle-limit") && (!ParseCount(idle, job.idleMs) || job.idleMs <= 0))
        return cl.Fail("download: bad argument '--idle-limit " + idle + "'");
    if (job.port.empty())
        return cl.Fail("download: --port is required");
    return RunDownload(job);
}

int CmdReplay(const Args& args)
{
    SDownloadJob job;
    job.replaying = true;
    job.idleMs = 200; // a capture that is used up sends nothing more
    std::string raw;
    CCommandLine cl("replay", kReplayHelp);
    cl.Positional("RAW", raw, "what the unit sent");
    cl.Option("--into", "FILE", job.into, "the document the journeys go into", true);
    cl.Flag("--keep-duplicates", job.keepDuplicates, "add every journey, also those FILE holds already");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    if (raw.empty() || job.into.empty())
        return cl.Fail("replay: RAW and --into FILE are required");
    std::string error;
    if (!ReadBytesFile(raw, job.capture, &error)) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", error.c_str());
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
        std::fprintf(stderr, "jizdopis-cli: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
