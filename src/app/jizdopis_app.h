#pragma once
#include <memory>
#include <string>
#include <vector>

#include "doc/command_line.h"
#include "doc/recent_files.h"

class CJizdopisDoc;
class CMainFrame;
class IDialogRunner;
class IDownloadUi;
class IDocHost;
class IDocumentFile;
class IPrintService;
class QWidget;

// The application: settings, the one document with its main window and
// view, the command line and the application's own commands (about, new,
// open, printer setup, exit, the recent files).  Needs a QApplication.
class CJizdopisApp {
public:
    static constexpr const char* kSettingsKey = "Local AppWizard-Generated Applications";
    static constexpr const char* kAppName = "Jizdopis";

    CJizdopisApp();
    ~CJizdopisApp();
    CJizdopisApp(const CJizdopisApp&) = delete;
    CJizdopisApp& operator=(const CJizdopisApp&) = delete;

    // Settings key and application name.  The settings themselves are kept
    // in the settings file of the program and the tool
    // (settings/program_settings.h).  Called by InitInstance.
    static void ConfigureSettings();

    // Replaces the document files (before InitInstance; tests).
    void SetDocumentFile(std::unique_ptr<IDocumentFile> files);
    // Replace the printing and the download's dialogs (before InitInstance;
    // tests, so that the command line's printing and the download ask no
    // real dialog).
    void SetPrintService(std::unique_ptr<IPrintService> print);
    void SetDownloadUi(std::unique_ptr<IDownloadUi> ui);

    // Answers the document's questions in place of the user (tests); given
    // to the main window when it is made.
    void SetPromptDelegate(IDocHost* prompts) { m_prompts = prompts; }

    // Start-up with the arguments after the program name.  false when the
    // program is to end now (ExitCode() tells how).
    bool InitInstance(const std::vector<std::string>& args);
    // Writes the settings back; call when the program ends.
    void ExitInstance();
    int ExitCode() const { return m_exitCode; }

    CJizdopisDoc& Document() { return *m_doc; }
    CMainFrame* MainFrame() { return m_frame.get(); }
    CRecentFileList& RecentFiles() { return m_recent; }
    int PreviewPages() const;

    // The application's command table.
    static bool HandlesCommand(int id);
    bool OnCommand(int id);
    void OnAppAbout();

    void LoadStdProfileSettings();
    void SaveStdProfileSettings();

private:
    bool ProcessShellCommand(const CCommandLineInfo& info);
    void OpenRecentFile(int index);

    CRecentFileList m_recent{4};
    std::unique_ptr<IDocumentFile> m_files;
    std::unique_ptr<CJizdopisDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<IDialogRunner> m_dialogs;
    std::unique_ptr<IDownloadUi> m_downloadUi;
    std::unique_ptr<IPrintService> m_print; // until InitInstance hands it to the view
    IDocHost* m_prompts = nullptr;
    int m_exitCode = 0;
};
