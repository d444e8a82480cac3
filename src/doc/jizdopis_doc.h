#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doc/doc_file.h"
#include "doc/doc_host.h"
#include "device/extract.h"
#include "model/car.h"

class IDialogRunner;
enum class LogbookChange; // doc/logbook_edit.h

// The document: the one car of the program, its file and the journey
// commands.  Knows no widgets; the windows talk to it through IDocHost and
// IDocView.
class CJizdopisDoc : public IViewedDocument {
public:
    explicit CJizdopisDoc(IDocumentFile& files);
    ~CJizdopisDoc() override;
    CJizdopisDoc(const CJizdopisDoc&) = delete;
    CJizdopisDoc& operator=(const CJizdopisDoc&) = delete;

    std::unique_ptr<CCar> m_car; // the document's car; set by OnNewDocument and by reading
    // The downloader: made by the first download command, then kept (with
    // its serial link) for the rest of the run.
    std::unique_ptr<CExtract> m_extract;

    void SetHost(IDocHost* host) { m_host = host; }
    void SetDialogRunner(IDialogRunner* dialogs) { m_dialogs = dialogs; }
    // The dialogs of the download (without them the port dialog counts as
    // closed and every question as answered No).
    void SetDownloadUi(IDownloadUi* ui) { m_downloadUi = ui; }
    // The dialogs of the journey commands (all cancelled when none was set).
    IDialogRunner& DialogRunner() override { return *Dialogs(); }
    void AddView(IDocView* view) override;
    void RemoveView(IDocView* view) override;
    CCar* ViewedCar() override { return m_car.get(); }

    // --- document state ----------------------------------------------------
    bool OnNewDocument();
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    const std::string& GetPathName() const { return m_path; }
    // "Untitled", or the file's name without its folder.
    std::string GetTitle() const;
    // The main window's title: "Untitled - Jizdopis".
    std::string GetWindowTitle() const;
    void UpdateAllViews() override;
    // Told of every change of the logbook's data made through
    // doc/logbook_edit.h, after it was made.
    std::function<void(LogbookChange)> logbookChanged;

    // --- file commands -------------------------------------------------------
    // The save question before a modified document is given up: true when the
    // caller may go on (saved, or not to be saved), false to stop.
    bool SaveModified();
    // New (57600): after the save question, a new document with a default car.
    bool FileNew();
    // Open (57601): the open dialog, then OpenDocumentFile.
    bool FileOpen();
    enum class OpenResult { Opened, Cancelled, Failed };
    // Opens a file after the save question (also for the recent files and the
    // command line).
    OpenResult OpenDocumentFile(const std::string& path);
    // Save (57603): under the document's name, or as Save As for a new one.
    bool FileSave();
    // Save As (57604): asks for a name, then saves and carries on under it.
    bool FileSaveAs();

    // --- journey commands ----------------------------------------------------
    void OnJourneyAdd();
    void OnConfigure();
    void OnJourneyEdit();
    void OnJourneyDelete();
    // Closing and reopening the period (model/history.h): false with a
    // message for the user when refused; the document is modified otherwise.
    bool ClosePeriodTo(const std::string& day, std::string& message);
    bool ReopenPeriod(const std::string& reason, std::string& message);
    void OnPagePrev();
    void OnPageNext();
    // The download from the logbook unit (32777) on "COM1" (the downloader
    // asks for the port the first time).  A download that filed journeys
    // marks the document modified, so that they are not lost on Exit; the
    // views are updated afterwards.
    virtual void OnDownload();

    // --- command routing ---------------------------------------------------
    // Carries out a command of the document's table; false when the command
    // is not the document's or is disabled.
    bool OnCommand(int id);
    // Whether the document handles the command at all.
    static bool HandlesCommand(int id);
    // The enable state of a command of the document's table (commands without
    // a rule are enabled).
    bool IsCommandEnabled(int id) const;

private:
    bool OnOpenDocument(const std::string& path);
    // A file that had a history and comes without one is said, and its next
    // change starts a new history that says so.
    void NoteHistoryOnOpen(const std::string& path);
    bool OnSaveDocument(const std::string& path);
    // Offers the copy of the file's old content that a save cut short left;
    // true when the user took it and it is the document now.
    bool RestoreCopy(const std::string& path, const std::string& copy);
    bool DoSave(const std::string& path, bool replace);
    void SetPathName(const std::string& path);
    void InitialUpdateAllViews();
    void Tell(const std::string& text, IDocHost::Icon icon);
    IDialogRunner* Dialogs();

    IDocumentFile& m_files;
    IDocHost* m_host = nullptr;
    IDialogRunner* m_dialogs = nullptr;
    IDownloadUi* m_downloadUi = nullptr;
    std::vector<IDocView*> m_views;
    std::string m_path;
    // The document's file as it was when opened or last saved.
    FileStamp m_stamp;
    bool m_modified = false;
};
