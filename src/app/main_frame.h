#pragma once
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QProgressDialog>
#include <functional>
#include <map>

#include "doc/doc_host.h"

class QAction;

class QMenu;
class QToolBar;
class QToolButton;
class CJizdopisDoc;
class CJizdopisView;
class CRecentFileList;
struct CommandEntry;

// Sets up the open (AcceptOpen) or save-as dialog: the one filter "All Files
// (*.*)", which shows every file, no extension appended, starting at the
// given file.
void ConfigureFileDialog(QFileDialog& dialog, QFileDialog::AcceptMode mode, const QString& start);

// The main window: menus, toolbar, status bar and the list view.  Every
// command goes through OnCommand, which carries it out only when it is
// enabled, asking the view, the document and the application in turn.
class CMainFrame : public QMainWindow, public IDocHost, public IDocView {
    Q_OBJECT
public:
    // Commands of the application (about, new, open, exit, recent files,
    // printer setup): carried out and enabled by the owner.
    struct AppCommands {
        std::function<bool(int id)> handles;
        std::function<bool(int id)> execute;
    };

    CMainFrame(CJizdopisDoc& doc, CRecentFileList& recent, AppCommands app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CJizdopisView* View() const { return m_view; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QStatusBar* StatusBarWidget() const { return statusBar(); }

    // Carries out a command if it is enabled; false when it was not.
    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    // Brings the enabled state of every menu item and button up to date.
    void UpdateCommandUI();
    QAction* Action(int id) const { return m_actions.value(id); }
    // The window or dialog a command of the menus opens (the summary, the
    // logbook, the history ...): carried out through OnCommand like every
    // other command, so that it is announced by commandStarting.
    void SetCommandHandler(int id, std::function<void()> handler);
    // The text of the message pane and of the three key-state panes.
    QString MessageText() const { return m_message->text(); }
    QString IndicatorText(int pane) const;
    // The prompt of a command as pointing at it shows it (empty for none).
    void ShowPrompt(int id);
    void ShowIdle();
    // The result of a command (how a download went): it stays in the
    // message pane until the next command is given.  A prompt shows over
    // it while a command is pointed at, and it comes back afterwards.
    void ShowMessageText(const QString& text);
    // Rebuilds the recent-file items of the "&Auto" menu.
    void UpdateRecentFileMenu();

    // IDocHost
    Answer AskSaveChanges(const std::string& name) override;
    Answer AskOverwriteChanged(const std::string& name) override;
    bool ChooseOpenPath(std::string& path) override;
    bool ChooseSavePath(std::string& path) override;
    void ShowMessage(const std::string& text, Icon icon) override;
    void TitleChanged() override;
    void ShowStatus(const std::string& text) override;
    void AddToRecentFiles(const std::string& path) override;
    Answer AskRestoreCopy(const std::string& text) override;
    // The wait for another program's lock on the document: a busy cursor,
    // the text in the status bar and a small dialog with "Storno".
    void LockWaitStarted(const std::string& text) override;
    bool LockWaitCancelled() override;
    void LockWaitEnded() override;
    // The dialog shown while a save waits for the document's lock (null
    // when no save waits).
    QProgressDialog* LockWaitDialog() const { return m_lockWait; }
    // IDocView
    void OnInitialUpdate() override;
    void OnUpdate() override;

    // Answers the questions and dialogs of the document in place of the
    // user (tests); nullptr for the real message boxes and file dialogs.
    void SetPromptDelegate(IDocHost* prompts) { m_prompts = prompts; }

    // Called after the recent-file list changed (to store it).
    std::function<void()> recentFilesChanged;

signals:
    // Around every command that is carried out: windows that read the
    // journeys on a thread of their own stop before the command may change
    // them, and look again after it.
    void commandStarting(int id);
    void commandFinished(int id);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* MakeAction(const CommandEntry& command);
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateIndicators();

    CJizdopisDoc& m_doc;
    CRecentFileList& m_recent;
    AppCommands m_app;
    CJizdopisView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_mruPlaceholder = nullptr;
    QList<QAction*> m_mruActions;
    QMap<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
    IDocHost* m_prompts = nullptr;
    QLabel* m_message = nullptr;
    QString m_result; // the last command's result, shown when nothing is pointed at
    QLabel* m_indicators[3] = {nullptr, nullptr, nullptr};
    QPointer<QProgressDialog> m_lockWait;
};
