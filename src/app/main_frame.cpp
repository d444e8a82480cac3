/*
 * Builds the main window around one QAction per command and sends menu clicks, toolbar clicks and
 * shortcuts alike through OnCommand. OnCommand checks that the command is enabled, hands it to the
 * view, the document, a registered handler or the application according to its owner, and then
 * recomputes the enabled states. The window is also the document's host and one of its views: the
 * document calls back here for questions, file names, status texts and title changes. The message
 * pane is shared by prompts, command results and the idle text, with m_result holding what returns
 * once nothing is pointed at. Construction order matters, because the menus fill the action map
 * that the toolbar, the recent files and the state updates read.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QApplication>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "doc/jizdopis_doc.h"
#include "app/key_state.h"
#include "doc/recent_files.h"
#include "app/logbook_commands.h"
#include "app/summary_commands.h"
#include "app/history_window.h"
#include "dialogs/qt_frame.h"
#include "doc/command_table.h"
#include "dialogs/qt_options_dlg.h"
#include "model/trace.h"
#include "res/qt_icons.h"
#include "res/resource.h"
#include "res/strings.h"
#include "view/qt_jizdopis_view.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Actions and toolbar buttons carry their command id under this property, so the hover handler and
// eventFilter can find the command from the object alone.
constexpr const char* kIdProperty = "jizdopisCommand";
const QString kAllFiles = QStringLiteral("All Files (*.*)");

// An empty string means that nothing was chosen; the callers test for it and then leave their path
// argument untouched.
QString RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& start)
{
    QFileDialog dialog(parent);
    ConfigureFileDialog(dialog, mode, start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}
} // namespace

void ConfigureFileDialog(QFileDialog& dialog, QFileDialog::AcceptMode mode, const QString& start)
{
    // The QFileSystemModel looked up below belongs to Qt's own dialog. A native dialog lists files
    // by itself, so the model's filter would have no effect there.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setWindowTitle(mode == QFileDialog::AcceptOpen ? QStringLiteral("Open") : QStringLiteral("Save As"));
    // Has to come before the model's filters are replaced: applying a name filter writes its
    // patterns into the model and would undo the "*" set below.
    dialog.setNameFilter(kAllFiles);
    dialog.setDefaultSuffix(QString());
    // "*.*" means every file here, with or without a dot in its name.
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        model->setNameFilters({QStringLiteral("*")});
    // With "/data/book.txt" the dialog opens in /data with book.txt selected; with plain
    // "book.txt" only the name is filled in and the dialog keeps its own directory.
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
}

CMainFrame::CMainFrame(CJizdopisDoc& doc, CRecentFileList& recent, AppCommands app, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_recent(recent), m_app(std::move(app))
{
    InitJizdopisResources();
    setWindowIcon(AppIcon());
    setObjectName(QStringLiteral("MainFrame"));

    // The view must exist before CreateMenus, which passes it to the summary and logbook commands.
    m_view = new CJizdopisView(m_doc, this);
    setCentralWidget(m_view);

    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    setDockOptions(dockOptions() | QMainWindow::AnimatedDocks);

    // The document is attached only now, when the label, the actions and the menus exist, because
    // its callbacks (ShowStatus, OnUpdate, AddToRecentFiles) use them without null checks.
    m_doc.SetHost(this);
    m_doc.AddView(this);
    TitleChanged();
    UpdateRecentFileMenu();
    UpdateCommandUI();
    ShowIdle();

    InstallMinimizeGuard(this);

    // The lock keys are polled four times a second, so a change made while another program has the
    // focus shows up too. The timer is a child of the window and ends with it.
    auto* keys = new QTimer(this);
    connect(keys, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    keys->start(250);
    UpdateIndicators();
}

// The document is held by reference and must outlive the window. Detaching here, while the child
// widgets still exist, keeps it from calling into a destroyed host or view.
CMainFrame::~CMainFrame()
{
    m_doc.RemoveView(this);
    m_doc.SetHost(nullptr);
}

// The same action object serves the menu and the toolbar, so enabling or disabling it once changes
// both. The id is captured by value because the command reference need not last as long as the
// action.
QAction* CMainFrame::MakeAction(const CommandEntry& command)
{
    const int id = command.id;
    auto* a = new QAction(QString::fromUtf8(command.text), this);
    a->setProperty(kIdProperty, id);
    // The name, the picture and the text are dereferenced unchecked: a command without one needs
    // an empty string in the table, not a null pointer.
    if (*command.name)
        a->setObjectName(QString::fromLatin1(command.name));
    if (*command.picture)
        a->setIcon(SvgIcon(QString::fromLatin1(command.picture), QSize(16, 15)));
    QList<QKeySequence> keys;
    for (const char* k : command.keys)
        keys << QKeySequence(QString::fromLatin1(k), QKeySequence::PortableText);
    a->setShortcuts(keys);
    // The tooltip is the part of the command's string after the newline.
    a->setToolTip(Q(CommandTip(id)));
    // Without NoRole, Qt on macOS may move an item into the application menu because of how its
    // text reads.
    a->setMenuRole(QAction::NoRole);
    // The menus are text only; the pictures belong to the toolbar.
    a->setIconVisibleInMenu(false);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions.insert(id, a);
    return a;
}

void CMainFrame::CreateMenus()
{
    // Every command of the table, its keys bound also where no menu shows it.
    for (const CommandEntry& command : CommandTable()) {
        QAction* a = MakeAction(command);
        // A shortcut works only while its action belongs to a widget. Commands with a text are
        // left to the menus below; those with an empty text are added to the window itself so that
        // their keys work.
        if (!*command.text)
            addAction(a);
    }
    QList<QMenu*> menus;
    for (const MenuEntry& entry : MainMenus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(entry.title));
        for (int id : entry.items) {
            if (id == 0) {
                menu->addSeparator();
            } else if (id == ID_FILE_MRU_FILE1) {
                // UpdateRecentFileMenu relies on this menu and placeholder, so the menu table must
                // contain ID_FILE_MRU_FILE1. The placeholder stays out of m_actions; otherwise
                // UpdateCommandUI could enable it.
                m_fileMenu = menu;
                m_mruPlaceholder = menu->addAction(QString::fromUtf8(kRecentFilesPlaceholder));
                m_mruPlaceholder->setProperty(kIdProperty, ID_FILE_MRU_FILE1);
                m_mruPlaceholder->setEnabled(false);
            } else {
                menu->addAction(Action(id));
            }
        }
        menus << menu;
    }
    // The windows and dialogs of the menus: the summary and the export
    // (app/summary_commands.cpp), the logbook for the tax office
    // (app/logbook_commands.cpp), the history of changes and the closed
    // period (app/history_window.cpp).
    InstallSummaryCommands(*this, m_view, m_doc);
    InstallLogbookCommands(*this, m_view, m_doc);
    InstallHistoryCommands(*this, m_doc);
    SetCommandHandler(ID_OPTIONS, [this] { RunOptionsDialog(this); });

    for (QMenu* menu : menus) {
        // States are recomputed just before a menu opens, which catches changes that no command or
        // document update announced.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        connect(menu, &QMenu::hovered, this, [this](QAction* a) {
            ShowPrompt(a->isSeparator() ? 0 : a->property(kIdProperty).toInt());
        });
        connect(menu, &QMenu::aboutToHide, this, &CMainFrame::ShowIdle);
        // A grayed item is not "hovered": its prompt comes from the mouse.
        menu->installEventFilter(this);
    }
}

// A second handler for the same id replaces the first. A window command stays disabled until it
// has one, and its action follows at the next UpdateCommandUI, not at once.
void CMainFrame::SetCommandHandler(int id, std::function<void()> handler) { m_handlers[id] = std::move(handler); }

void CMainFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setMovable(true);
    m_toolBar->setFloatable(true);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int id : ToolbarOrder()) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        m_toolBar->addAction(Action(id));
        if (QWidget* button = m_toolBar->widgetForAction(Action(id))) {
            // The button is a separate widget from its action, so it needs the id itself:
            // eventFilter reads the property from the watched object to show the prompt.
            button->setProperty(kIdProperty, id);
            button->installEventFilter(this);
            // A screen reader names the button by its command: the menu
            // item's text, or the tooltip of a command without one.
            QString name = Action(id)->text();
            name.remove(QLatin1Char('&'));
            if (name.isEmpty())
                name = Q(CommandTip(id));
            button->setAccessibleName(name);
        }
    }
    // The button that shows the buttons a short toolbar has no room for.
    for (QToolButton* b : m_toolBar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        b->setAccessibleName(QStringLiteral("Další tlačítka"));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    m_message = new QLabel(bar);
    // An explicit minimum replaces the label's size hint; otherwise a long message would keep the
    // window from being made narrower than its text.
    m_message->setMinimumWidth(1);
    bar->addWidget(m_message, 1);
    const char* names[] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(bar);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        // The pane is sized for its name from the start, so the status bar does not shift when the
        // text is blanked and shown again.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QString::fromLatin1(names[i])) + 12);
        // The visible text is empty while the lock is off, so the name is kept here for
        // UpdateIndicators to restore.
        pane->setProperty("indicatorName", QString::fromLatin1(names[i]));
        pane->setAccessibleName(QString::fromLatin1(names[i]));
        bar->addPermanentWidget(pane);
        m_indicators[i] = pane;
    }
}

// --- commands ------------------------------------------------------------------

bool CMainFrame::IsCommandEnabled(int id) const
{
    // The document's state is asked first and can rule out any command; the checks after it only
    // ask whether someone will carry the command out. The leading :: is needed because this member
    // hides the free function of the same name.
    if (!::IsCommandEnabled(m_doc, id))
        return false;
    // A command of a window or of the application is enabled once someone
    // carries it out.
    const CommandEntry* command = FindCommand(id);
    const CommandOwner owner = command ? command->owner : CommandOwner::Application; // the recent files
    if (owner == CommandOwner::Window)
        return m_handlers.contains(id);
    if (owner == CommandOwner::Application)
        return m_app.handles && m_app.handles(id);
    return true;
}

bool CMainFrame::OnCommand(int id)
{
    // Checked again although a disabled action cannot be triggered: OnCommand can be called
    // directly, and an action's state may be older than the last change.
    if (!IsCommandEnabled(id))
        return false;
    // A new command: the last one's result leaves the status line.
    if (!m_result.isEmpty()) {
        // The result is cleared before the command runs, so a text the command itself reports
        // survives. The label is reset only if it still shows the old result; a prompt displayed
        // over it is left alone.
        const QString shown = m_result;
        m_result.clear();
        if (m_message->text() == shown)
            ShowIdle();
    }
    emit commandStarting(id);
    bool done = false;
    const CommandEntry* command = FindCommand(id);
    const CommandOwner owner = command ? command->owner : CommandOwner::Application; // the recent files
    switch (owner) {
    case CommandOwner::View: done = m_view->OnCommand(id); break;
    case CommandOwner::Document: done = m_doc.OnCommand(id); break;
    case CommandOwner::Window:
        if (auto it = m_handlers.find(id); it != m_handlers.end()) {
            // The handler may not outlive a command that replaces it.
            const std::function<void()> handler = it->second;
            handler();
            done = true;
        }
        break;
    case CommandOwner::Application: done = m_app.execute && m_app.execute(id); break;
    case CommandOwner::Nobody: break;
    }
    // Runs before commandFinished, so that listeners already find the menu and toolbar states of
    // the finished command.
    UpdateCommandUI();
    emit commandFinished(id);
    return done;
}

void CMainFrame::UpdateCommandUI()
{
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it)
        it.value()->setEnabled(IsCommandEnabled(it.key()));
}

// --- status line ---------------------------------------------------------------

void CMainFrame::ShowPrompt(int id)
{
    m_message->setText(id ? Q(CommandPrompt(id)) : QString());
}

void CMainFrame::ShowIdle()
{
    m_message->setText(m_result.isEmpty() ? QString::fromLatin1(kIdleMessage) : m_result);
}

// The text is stored as well as shown, which is how ShowIdle can bring it back after a prompt. An
// empty text blanks the pane, and the idle message returns at the next ShowIdle.
void CMainFrame::ShowMessageText(const QString& text)
{
    m_result = text;
    m_message->setText(text);
}

// Empty both for a pane outside 0 to 2 and for a lock that is off.
QString CMainFrame::IndicatorText(int pane) const
{
    return pane >= 0 && pane < 3 ? m_indicators[pane]->text() : QString();
}

void CMainFrame::UpdateIndicators()
{
    const KeyLocks locks = QueryKeyLocks();
    // The order must match the names in CreateStatusBar: pane 0 is CAP, 1 is NUM, 2 is SCRL.
    const bool on[] = {locks.caps, locks.num, locks.scroll};
    for (int i = 0; i < 3; ++i) {
        const QString text = on[i] ? m_indicators[i]->property("indicatorName").toString() : QString();
        if (m_indicators[i]->text() != text)
            m_indicators[i]->setText(text);
    }
}

// QMainWindow answers a StatusTip event with a temporary status bar message, which would hide the
// message pane; swallowing the event prevents that.
bool CMainFrame::event(QEvent* event)
{
    // The status line shows the command prompts of this window only.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            const QAction* a = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (a && !a->isEnabled() && !a->isSeparator())
                ShowPrompt(a->property(kIdProperty).toInt());
        }
        return QMainWindow::eventFilter(watched, event);
    }
    // Menus have no id property, so only toolbar buttons pass this test; menu items are handled by
    // the mouse branch above and by the hovered signal.
    const QVariant idv = watched->property(kIdProperty);
    if (idv.isValid()) {
        const int id = idv.toInt();
        switch (event->type()) {
        case QEvent::Enter:
            ShowPrompt(id);
            break;
        case QEvent::Leave:
            ShowIdle();
            break;
        // An action with an empty tooltip falls back to its text in Qt, so the event has to be
        // stopped to show nothing.
        case QEvent::ToolTip:
            // Commands without a tooltip show none.
            if (CommandTip(id).empty())
                return true;
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- recent files ----------------------------------------------------------------

void CMainFrame::UpdateRecentFileMenu()
{
    // Old items leave m_actions before they are deleted, or UpdateCommandUI would reach dead
    // pointers. deleteLater is needed because a rebuild may be reached from the triggered signal
    // of one of these very actions.
    for (QAction* a : m_mruActions) {
        m_fileMenu->removeAction(a);
        m_actions.remove(a->property(kIdProperty).toInt());
        a->deleteLater();
    }
    m_mruActions.clear();
    const auto& files = m_recent.Files();
    m_mruPlaceholder->setVisible(files.empty());
    for (int i = 0; i < static_cast<int>(files.size()); ++i) {
        // Ids follow the list position: the third file (i = 2) gets ID_FILE_MRU_FILE1 + 2. An id
        // therefore stands for a place and not a path, which is why any change rebuilds all the
        // items.
        const int id = ID_FILE_MRU_FILE1 + i;
        QAction* a = new QAction(Q(m_recent.MenuText(i)), this);
        a->setProperty(kIdProperty, id);
        a->setMenuRole(QAction::NoRole);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // Inserting each item before the placeholder keeps the order of the list and its place
        // within the menu.
        m_fileMenu->insertAction(m_mruPlaceholder, a);
        m_mruActions.push_back(a);
        m_actions.insert(id, a);
    }
    UpdateCommandUI();
}

void CMainFrame::AddToRecentFiles(const std::string& path)
{
    // A relative path would point elsewhere once the working directory changed, so the list
    // receives absolute ones.
    const QString abs = QFileInfo(Q(path)).absoluteFilePath();
    m_recent.Add(abs.toStdString());
    UpdateRecentFileMenu();
    if (recentFilesChanged)
        recentFilesChanged();
}

// --- IDocHost ----------------------------------------------------------------------

IDocHost::Answer CMainFrame::AskSaveChanges(const std::string& name)
{
    if (m_prompts)
        return m_prompts->AskSaveChanges(name);
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kAppTitle),
                    QStringLiteral("Save changes to %1?").arg(Q(name)),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Yes);
    PrepareMessageBox(box);
    const int r = box.exec();
    if (r == QMessageBox::Yes)
        return Answer::Yes;
    if (r == QMessageBox::No)
        return Answer::No;
    // Anything but Yes or No, such as closing the box, counts as Cancel.
    return Answer::Cancel;
}

IDocHost::Answer CMainFrame::AskOverwriteChanged(const std::string& name)
{
    if (m_prompts)
        return m_prompts->AskOverwriteChanged(name);
    const auto r = QMessageBox::question(
        this, QString::fromLatin1(kAppTitle),
        QStringLiteral("Soubor %1 se od otevření nebo posledního uložení změnil na disku, "
                       "nejspíš jej uložil jiný program.\n\nChcete jej přesto přepsat?")
            .arg(Q(name)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Only an explicit Yes overwrites; No is the default button, so pressing Enter keeps the file
    // on disk.
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

bool CMainFrame::ChooseOpenPath(std::string& path)
{
    if (m_prompts)
        return m_prompts->ChooseOpenPath(path);
    const QString chosen = RunFileDialog(this, QFileDialog::AcceptOpen, QString());
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}

bool CMainFrame::ChooseSavePath(std::string& path)
{
    if (m_prompts)
        return m_prompts->ChooseSavePath(path);
    // The path is both input and output: it comes in as the suggested file and changes only when
    // the user confirms a choice.
    const QString chosen = RunFileDialog(this, QFileDialog::AcceptSave, Q(path));
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}

void CMainFrame::ShowMessage(const std::string& text, Icon icon)
{
    if (m_prompts)
        return m_prompts->ShowMessage(text, icon);
    QMessageBox box(icon == Icon::Error         ? QMessageBox::Critical
                    : icon == Icon::Information ? QMessageBox::Information
                                                : QMessageBox::Warning,
                    QString::fromLatin1(kAppTitle), Q(text), QMessageBox::Ok, this);
    PrepareMessageBox(box);
    box.exec();
}

void CMainFrame::ShowStatus(const std::string& text)
{
    ShowMessageText(Q(text));
    // Said before work that blocks the window (a save written in place):
    // on screen now, not after it.
    m_message->repaint();
}

IDocHost::Answer CMainFrame::AskRestoreCopy(const std::string& text)
{
    if (m_prompts)
        return m_prompts->AskRestoreCopy(text);
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kAppTitle), Q(text),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    PrepareMessageBox(box);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

// Starts a wait that the caller drives: LockWaitCancelled is polled while it lasts and
// LockWaitEnded closes it. Override cursors stack, so each start needs its matching end or the
// busy cursor remains.
void CMainFrame::LockWaitStarted(const std::string& text)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ShowMessageText(Q(text));
    // Minimum and maximum are both 0, which makes the bar show activity without a percentage.
    auto* dialog = new QProgressDialog(Q(text), QStringLiteral("Storno"), 0, 0, this);
    dialog->setWindowTitle(QString::fromLatin1(kAppTitle));
    // Nothing else in the window may start while the save waits.
    dialog->setWindowModality(Qt::ApplicationModal);
    // By default a progress dialog holds back for a few seconds; 0 removes that delay.
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // The dialog must survive being closed, because LockWaitCancelled still reads wasCanceled from
    // it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    m_lockWait = dialog;
    dialog->show();
    QCoreApplication::processEvents();
}

bool CMainFrame::LockWaitCancelled()
{
    // Clicks on "Storno" and repaints are handled only inside this call while the caller waits, so
    // it must be called repeatedly. It processes pending events for up to 20 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_lockWait && m_lockWait->wasCanceled();
}

void CMainFrame::LockWaitEnded()
{
    if (m_lockWait) {
        m_lockWait->hide();
        m_lockWait->deleteLater();
    }
    // deleteLater leaves the object alive for now, so the pointer is cleared by hand and
    // LockWaitDialog reports null at once.
    m_lockWait = nullptr;
    QApplication::restoreOverrideCursor();
    ShowMessageText(QString());
}

void CMainFrame::TitleChanged()
{
    setWindowTitle(Q(m_doc.GetWindowTitle()));
}

void CMainFrame::OnInitialUpdate()
{
    UpdateCommandUI();
}

void CMainFrame::OnUpdate()
{
    UpdateCommandUI();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A false result keeps the window open, and with it the document's unsaved changes.
    if (!m_doc.SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}
