#pragma once
#include <deque>
#include <string>
#include <vector>

#include "device/download_ui.h"

// Answers a download's questions from a script and keeps what it was shown.
class CScriptedUi : public IDownloadUi {
public:
    int portChoice = 0;                 // the button the user picks
    int portResult = kOk;               // kClosed: closed by the close box
    std::deque<bool> retryAnswers;      // Yes/No in order; No when empty
    int cancelAtRecords = -1;           // cancel once this many records came
    bool cancelInGreeting = false;

    int portAsked = 0;
    int retryAsked = 0;
    int progressCalls = 0;
    std::vector<std::string> messages;
    std::string status;                 // the last status line
    SDownloadProgress last;

    int ChoosePort(int& port) override
    {
        ++portAsked;
        if (portResult == kOk)
            port = portChoice;
        return portResult;
    }
    void Message(const std::string& text) override { messages.push_back(text); }
    bool AskRetry(const std::string& text) override
    {
        ++retryAsked;
        messages.push_back(text);
        if (retryAnswers.empty())
            return false;
        bool yes = retryAnswers.front();
        retryAnswers.pop_front();
        return yes;
    }
    void Progress(const SDownloadProgress& p) override
    {
        ++progressCalls;
        last = p;
    }
    void Status(const std::string& text) override { status = text; }
    bool IsCancelled() override
    {
        if (cancelInGreeting && last.phase == EDownloadPhase::Greeting)
            return true;
        return cancelAtRecords >= 0 && last.phase == EDownloadPhase::Dump && last.records >= cancelAtRecords;
    }
};
