#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "doc/doc_file.h"
#include "doc/doc_host.h"
#include "dialogs/journey_dialogs.h"
#include "model/car.h"

// Document files kept in memory: a path maps to a plate and a number of
// journeys, or to an outcome that the next access reports.
class CFakeFiles : public IDocumentFile {
public:
    struct Stored {
        std::string plate;
        int journeys = 0;
    };
    std::map<std::string, Stored> files;
    std::map<std::string, FileResult> failures; // path -> result to report
    std::vector<std::string> empty;             // zero-length files
    int loads = 0, saves = 0;

    FileResult Load(const std::string& path, std::unique_ptr<CCar>& car) override
    {
        ++loads;
        if (auto f = failures.find(path); f != failures.end())
            return f->second;
        for (const auto& e : empty)
            if (e == path)
                return {};
        auto it = files.find(path);
        if (it == files.end())
            return {FileResult::CannotOpen, path + " was not found.", {}, {}};
        car = std::make_unique<CCar>();
        car->m_plate = it->second.plate;
        for (int i = 0; i < it->second.journeys; ++i)
            car->InsertSorted(std::make_unique<CJourney>(1000 + i));
        return {};
    }
    FileResult Save(const std::string& path, CCar& car, const std::function<void(const std::string&)>& = {}) override
    {
        ++saves;
        if (auto f = failures.find(path); f != failures.end())
            return f->second;
        files[path] = {car.m_plate, car.m_journeys.GetCount()};
        return {};
    }
};

// Answers the document's questions from a script and records them.
class CScriptedHost : public IDocHost {
public:
    Answer answer = Answer::Cancel;
    std::string openPath, savePath; // empty: the dialog is cancelled
    std::vector<std::string> asked, messages, recent, statuses;
    std::string suggested;
    int titleChanges = 0;

    Answer AskSaveChanges(const std::string& name) override
    {
        asked.push_back(name);
        return answer;
    }
    // The question before a file changed on disk is written over.
    Answer overwriteAnswer = Answer::No;
    std::vector<std::string> overwriteAsked;
    Answer AskOverwriteChanged(const std::string& name) override
    {
        overwriteAsked.push_back(name);
        return overwriteAnswer;
    }
    // The offer of the copy a save cut short left.
    Answer restoreAnswer = Answer::No;
    std::vector<std::string> restoreAsked;
    Answer AskRestoreCopy(const std::string& text) override
    {
        restoreAsked.push_back(text);
        return restoreAnswer;
    }
    bool ChooseOpenPath(std::string& path) override
    {
        path = openPath;
        return !openPath.empty();
    }
    bool ChooseSavePath(std::string& path) override
    {
        suggested = path;
        path = savePath;
        return !savePath.empty();
    }
    void ShowMessage(const std::string& text, Icon) override { messages.push_back(text); }
    void TitleChanged() override { ++titleChanges; }
    void AddToRecentFiles(const std::string& path) override { recent.push_back(path); }
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
};

// Every dialog cancelled, and counted.
class CCancellingDialogs : public IDialogRunner {
public:
    int shown = 0;
    bool RunNewJourney(CNewJrnDlgData&) override
    {
        ++shown;
        return false;
    }
    bool RunConfig(CConfigDlgData&) override
    {
        ++shown;
        return false;
    }
    void RunInfo(const CInfoJourneyData&) override { ++shown; }
};
