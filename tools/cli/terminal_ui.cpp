/*
 * Joins a download to the terminal. While a CInterruptGuard lives, its handlers set a flag and
 * raise a count, which Interrupted and InterruptCount read and CTerminalUi passes on as
 * IsCancelled. CTerminalUi also keeps one progress line on standard error, which messages and
 * retry answers wipe before they print.
 */
#include "terminal_ui.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "device/extract.h"
#include "model/czech_plural.h"
#include "model/text.h"

namespace {

// Nothing here sets it back to false: after one signal Interrupted() stays true, even when the
// guard is gone. To notice a further signal, compare InterruptCount().
std::atomic<bool> g_interrupted{false};
std::atomic<unsigned> g_interrupts{0};

#ifdef _WIN32
// Ctrl-C, Ctrl-Break and the console closing cancel the download.
BOOL WINAPI OnConsoleEvent(DWORD)
{
    g_interrupted.store(true);
    g_interrupts.fetch_add(1);
    // TRUE marks the event as handled; for Ctrl-C and Ctrl-Break the default handler, which ends
    // the process, is then not called.
    return TRUE;
}

bool StderrIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}
#else
// May break into any code, even the middle of an allocation or a printf, so it does nothing but
// touch the atomics.
extern "C" void OnInterrupt(int)
{
    g_interrupted.store(true);
    g_interrupts.fetch_add(1);
}

bool StderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}
#endif

} // namespace

bool Interrupted()
{
    return g_interrupted.load();
}

unsigned InterruptCount()
{
    return g_interrupts.load();
}

struct CInterruptGuard::SSaved {
#ifndef _WIN32
    struct sigaction oldInt{}, oldTerm{}, oldHup{}, oldPipe{};
#endif
};

CInterruptGuard::CInterruptGuard() : m_saved(new SSaved)
{
#ifdef _WIN32
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    // Zeroed, so sa_flags lacks SA_RESTART: a blocking system call cut by the signal can return
    // with EINTR instead of going on waiting.
    struct sigaction sa{}, ignore{};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &sa, &m_saved->oldInt);
    ::sigaction(SIGTERM, &sa, &m_saved->oldTerm);
    ::sigaction(SIGHUP, &sa, &m_saved->oldHup);
    ::sigaction(SIGPIPE, &ignore, &m_saved->oldPipe);
#endif
}

// Puts back the actions found by the constructor, so guards that nest must end in the reverse
// order of their making.
CInterruptGuard::~CInterruptGuard()
{
#ifdef _WIN32
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
#else
    ::sigaction(SIGINT, &m_saved->oldInt, nullptr);
    ::sigaction(SIGTERM, &m_saved->oldTerm, nullptr);
    ::sigaction(SIGHUP, &m_saved->oldHup, nullptr);
    ::sigaction(SIGPIPE, &m_saved->oldPipe, nullptr);
#endif
    delete m_saved;
}

CTerminalUi::CTerminalUi(int portIndex, int retries) : m_portIndex(portIndex), m_retries(retries)
{
    m_progress = StderrIsTerminal();
}

int CTerminalUi::ChoosePort(int& port)
{
    port = m_portIndex; // -1 for a device path: the name given is used
    return kOk;
}

void CTerminalUi::Message(const std::string& text)
{
    ClearLine();
    const bool portError = text.rfind(msg::kPortError, 0) == 0;
    std::FILE* out = portError ? stderr : stdout;
    std::fprintf(out, "%s\n", Cp1250ToUtf8(text).c_str());
    std::fflush(out);
}

bool CTerminalUi::AskRetry(const std::string& text)
{
    ClearLine();
    // Each yes uses up one retry: with m_retries 2 the answers are "ano", "ano", then "ne".
    bool yes = m_retries > 0;
    if (yes)
        --m_retries;
    std::printf("%s %s\n", text.c_str(), yes ? "ano" : "ne");
    std::fflush(stdout);
    return yes;
}

void CTerminalUi::Progress(const SDownloadProgress& p)
{
    if (!m_progress)
        return;
    // The count the unit announced may be wrong: the journeys and bytes that
    // came are shown as they are, never as a share of it.
    std::string line;
    switch (p.phase) {
    case EDownloadPhase::Greeting:
        line = "spojuji se se stopovníkem…";
        break;
    case EDownloadPhase::Count:
        line = "zjišťuji počet cest… " + CzechCount(static_cast<std::int64_t>(p.bytes), "bajt", "bajty", "bajtů");
        break;
    case EDownloadPhase::Dump:
        line = "nahrávám: " + CzechCount(p.records, "cesta", "cesty", "cest") + ", " +
               CzechCount(static_cast<std::int64_t>(p.bytes), "bajt", "bajty", "bajtů");
        break;
    }
    // The carriage return goes back to the start of the same line, and the padding covers what a
    // longer text left there.
    std::fprintf(stderr, "\r%-64s", line.c_str());
    std::fflush(stderr);
    m_lineShown = true;
}

void CTerminalUi::ClearLine()
{
    if (m_lineShown) {
        std::fprintf(stderr, "\r%-64s\r", "");
        std::fflush(stderr);
        m_lineShown = false;
    }
}
