#pragma once
#include <cstddef>
#include <string>

// What a download needs of the user: the port dialog, the message boxes,
// the retry question, and a progress display with a Cancel button.  The
// desktop program answers with its dialogs, the command-line tool on the
// terminal, the tests with scripted answers.  Every call comes from the
// thread that runs the download (the user-interface thread).

// The stage a download is in, for the progress display.
enum class EDownloadPhase {
    Greeting, // greeting sent, waiting the fixed pause for the answer
    Count,    // count command sent, waiting for its answer
    Dump,     // dump command sent, journeys arriving
};

struct SDownloadProgress {
    EDownloadPhase phase = EDownloadPhase::Greeting;
    std::size_t bytes = 0;   // bytes of the current answer received so far
    int records = 0;         // journey records received so far (dump only)
    int announced = 0;       // journeys the count answer announced
};

class IDownloadUi {
public:
    // Results of the port dialog.
    enum EDialogResult { kOk = 1, kClosed = 2 };

    virtual ~IDownloadUi() = default;

    // The port dialog "Port ?": port comes in as 0 (COM 1) and goes out as
    // the chosen button 0..3.  Returns kOk, or kClosed when the dialog was
    // closed by its close box or Esc; the download then goes on with port as
    // it is (COM 1 unless changed).
    virtual int ChoosePort(int& port) = 0;
    // A message box with OK (the texts are Windows-1250, in practice ASCII).
    virtual void Message(const std::string& text) = 0;
    // A question with Yes and No and the warning icon; true for Yes.
    virtual bool AskRetry(const std::string& text) = 0;
    // Called about every 50 ms while the download waits for the unit (and
    // once when a wait begins), so that a progress dialog can be updated and
    // the window kept painted: process pending events here.
    virtual void Progress(const SDownloadProgress& progress) = 0;
    // True once the user has asked to cancel the running download.  Asked
    // right after every Progress call.
    virtual bool IsCancelled() = 0;
    // The download has ended (whichever way): the progress display goes.
    // Called by whoever started the download, after Download returns.
    virtual void Finished() {}
    // A line that stays after the download (the program's status line), in
    // Windows-1250: how many journeys a cancelled download kept.
    virtual void Status(const std::string& text) { (void)text; }
};
