#pragma once
// The terminal side of a download: its questions and progress line, and the
// signals that cancel it.
#include <string>

#include "device/download_ui.h"

// Whether Ctrl-C, SIGTERM or SIGHUP (on Windows Ctrl-C, Ctrl-Break or the
// console closing) came while a CInterruptGuard lived.
bool Interrupted();
// How many of those came: a wait that began after one ends at the next.
unsigned InterruptCount();

// Cancels the download on Ctrl-C (SIGTERM, SIGHUP) while it lives; a closed
// pipe on the output does not end the tool either.
class CInterruptGuard {
public:
    CInterruptGuard();
    ~CInterruptGuard();
    CInterruptGuard(const CInterruptGuard&) = delete;
    CInterruptGuard& operator=(const CInterruptGuard&) = delete;

private:
    struct SSaved;
    SSaved* m_saved;
};

// The questions of a download on the terminal: messages on standard output,
// the retry question answered from --retries, a progress line on standard
// error when it is a terminal, Ctrl-C to cancel.
class CTerminalUi : public IDownloadUi {
public:
    CTerminalUi(int portIndex, int retries);

    int ChoosePort(int& port) override;
    void Message(const std::string& text) override;
    bool AskRetry(const std::string& text) override;
    void Progress(const SDownloadProgress& p) override;
    bool IsCancelled() override { return Interrupted(); }
    void ClearLine();

private:
    int m_portIndex;
    int m_retries;
    bool m_progress = false;
    bool m_lineShown = false;
};

