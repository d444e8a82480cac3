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
#include "dialogs/qt_options_dlg.h"
#include "model/trace.h"
#include "res/icons.h"
#include "res/resource.h"
#include "res/strings.h"
#include "view/jizdopis_view.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr const char* kIdProperty = "jizdopisCommand";
const QString kAllFiles = QStringLiteral("All Files (*.*)");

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
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setWindowTitle(mode == QFileDialog::AcceptOpen ? QStringLiteral("Open") : QStringLiteral("Save As"));
    dialog.setNameFilter(kAllFiles);
    dialog.setDefaultSuffix(QString());
    // "*.*" means every file here, with or without a dot in its name.
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        model->setNameFilters({QStringLiteral("*")});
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

    m_view = new CJizdopisView(m_doc, this);
    setCentralWidget(m_view);

    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateAccelerators();
    setDockOptions(dockOptions() | QMainWindow::AnimatedDocks);

    m_doc.SetHost(this);
    m_doc.AddView(this);
    TitleChanged();
    UpdateRecentFileMenu();
    UpdateCommandUI();
    ShowIdle();

    InstallMinimizeGuard(this);

    auto* keys = new QTimer(this);
    connect(keys, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    keys->start(250);
    UpdateIndicators();
}

CMainFrame::~CMainFrame()
{
    m_doc.RemoveView(this);
    m_doc.SetHost(nullptr);
}

QAction* CMainFrame::MakeAction(int id, const QString& text, const QString& icon)
{
    auto* a = new QAction(text, this);
    a->setProperty(kIdProperty, id);
    if (!icon.isEmpty())
        a->setIcon(SvgIcon(icon, QSize(16, 15)));
    // The tooltip is the part of the command's string after the newline.
    a->setToolTip(Q(CommandTip(id)));
    a->setMenuRole(QAction::NoRole);
    // The menus are text only; the pictures belong to the toolbar.
    a->setIconVisibleInMenu(false);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions.insert(id, a);
    return a;
}

void CMainFrame::CreateMenus()
{
    MakeAction(ID_FILE_NEW, QStringLiteral("&Nové..."), QStringLiteral("new"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    MakeAction(ID_FILE_OPEN, QStringLiteral("&Otevřít..."), QStringLiteral("open"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MakeAction(ID_FILE_SAVE, QStringLiteral("&Uložit"), QStringLiteral("save"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MakeAction(ID_FILE_SAVE_AS, QStringLiteral("&Zálohovat..."));
    MakeAction(ID_FILE_PRINT, QStringLiteral("&Tisknout..."), QStringLiteral("print"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    MakeAction(ID_FILE_PRINT_PREVIEW, QStringLiteral("Ná&hled na tisk"));
    MakeAction(ID_FILE_PRINT_SETUP, QStringLiteral("Nas&tavení tiskárny"));
    MakeAction(ID_OPTIONS, QStringLiteral("&Možnosti..."));
    MakeAction(ID_APP_EXIT, QStringLiteral("&Konec"));
    // The journey items carry no shortcut: no key is bound to them.
    MakeAction(ID_JOURNEY_ADD, QStringLiteral("&Přidat"), QStringLiteral("add"));
    MakeAction(ID_JOURNEY_EDIT, QStringLiteral("&Upravit"), QStringLiteral("edit"));
    MakeAction(ID_JOURNEY_DELETE, QStringLiteral("Smaza&t"), QStringLiteral("delete"));
    MakeAction(ID_DOWNLOAD, QStringLiteral("Na&hrát"), QStringLiteral("download"));
    MakeAction(ID_APP_ABOUT, QStringLiteral("&O programu"), QStringLiteral("about"));
    // Reached only from the toolbar.
    MakeAction(ID_CONFIGURE, QString(), QStringLiteral("configure"));
    MakeAction(ID_PAGE_PREV, QString(), QStringLiteral("prev"));
    MakeAction(ID_PAGE_NEXT, QString(), QStringLiteral("next"));

    m_fileMenu = menuBar()->addMenu(QStringLiteral("&Auto"));
    m_fileMenu->addAction(Action(ID_FILE_NEW));
    m_fileMenu->addAction(Action(ID_FILE_OPEN));
    m_fileMenu->addAction(Action(ID_FILE_SAVE));
    m_fileMenu->addAction(Action(ID_FILE_SAVE_AS));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(Action(ID_FILE_PRINT));
    m_fileMenu->addAction(Action(ID_FILE_PRINT_PREVIEW));
    m_fileMenu->addAction(Action(ID_FILE_PRINT_SETUP));
    m_fileMenu->addSeparator();
    // Totals and export of a period (app/summary_commands.cpp).
    InstallSummaryCommands(*this, m_view, m_doc, m_fileMenu);
    // The logbook for the tax office (app/logbook_commands.cpp).
    InstallLogbookCommands(*this, m_view, m_doc, m_fileMenu);
    m_fileMenu->addSeparator();
    // The history of changes and closed periods (app/history_window.cpp).
    InstallHistoryCommands(*this, m_doc, m_fileMenu);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(Action(ID_OPTIONS));
    m_fileMenu->addSeparator();
    m_mruPlaceholder = m_fileMenu->addAction(QStringLiteral("Poslední soubory"));
    m_mruPlaceholder->setProperty(kIdProperty, ID_FILE_MRU_FILE1);
    m_mruPlaceholder->setEnabled(false);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(Action(ID_APP_EXIT));

    QMenu* journey = menuBar()->addMenu(QStringLiteral("&Cesta"));
    journey->addAction(Action(ID_JOURNEY_ADD));
    journey->addAction(Action(ID_JOURNEY_EDIT));
    journey->addAction(Action(ID_JOURNEY_DELETE));
    journey->addAction(Action(ID_DOWNLOAD));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Nápověda"));
    help->addAction(Action(ID_APP_ABOUT));

    for (QMenu* menu : {m_fileMenu, journey, help}) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        connect(menu, &QMenu::hovered, this, [this](QAction* a) {
            ShowPrompt(a->isSeparator() ? 0 : a->property(kIdProperty).toInt());
        });
        connect(menu, &QMenu::aboutToHide, this, &CMainFrame::ShowIdle);
        // A grayed item is not "hovered": its prompt comes from the mouse.
        menu->installEventFilter(this);
    }
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setMovable(true);
    m_toolBar->setFloatable(true);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int order[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_FILE_PRINT, 0, ID_JOURNEY_ADD,
                         ID_JOURNEY_EDIT, ID_JOURNEY_DELETE, ID_DOWNLOAD, ID_CONFIGURE, 0, ID_PAGE_PREV,
                         ID_PAGE_NEXT, 0, ID_APP_ABOUT};
    for (int id : order) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        m_toolBar->addAction(Action(id));
        if (QWidget* button = m_toolBar->widgetForAction(Action(id))) {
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
    m_message->setMinimumWidth(1);
    bar->addWidget(m_message, 1);
    const char* names[] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(bar);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QString::fromLatin1(names[i])) + 12);
        pane->setProperty("indicatorName", QString::fromLatin1(names[i]));
        pane->setAccessibleName(QString::fromLatin1(names[i]));
        bar->addPermanentWidget(pane);
        m_indicators[i] = pane;
    }
}

void CMainFrame::CreateAccelerators()
{
    // Keys of the accelerator table that no part of the program handles: they
    // are bound, so that they do nothing, and stay disabled.
    const struct {
        int id;
        QList<QKeySequence> keys;
    } unhandled[] = {
        {ID_EDIT_UNDO, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {ID_EDIT_CUT, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {ID_EDIT_COPY, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_PASTE, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {ID_NEXT_PANE, {QKeySequence(Qt::Key_F6)}},
        {ID_PREV_PANE, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
    };
    for (const auto& u : unhandled) {
        QAction* a = MakeAction(u.id, QString());
        a->setShortcuts(u.keys);
        addAction(a);
    }
}

// --- commands ------------------------------------------------------------------

bool CMainFrame::IsCommandEnabled(int id) const
{
    if (CJizdopisView::HandlesCommand(id))
        return m_doc.m_car != nullptr;
    if (CJizdopisDoc::HandlesCommand(id))
        return m_doc.IsCommandEnabled(id);
    if (m_app.handles && m_app.handles(id))
        return true;
    if (id == ID_OPTIONS)
        return true;
    return false; // nobody handles it
}

bool CMainFrame::OnCommand(int id)
{
    if (!IsCommandEnabled(id))
        return false;
    // A new command: the last one's result leaves the status line.
    if (!m_result.isEmpty()) {
        const QString shown = m_result;
        m_result.clear();
        if (m_message->text() == shown)
            ShowIdle();
    }
    emit commandStarting(id);
    bool done = false;
    if (CJizdopisView::HandlesCommand(id))
        done = m_view->OnCommand(id);
    else if (CJizdopisDoc::HandlesCommand(id))
        done = m_doc.OnCommand(id);
    else if (id == ID_OPTIONS)
        done = (RunOptionsDialog(this), true);
    else if (m_app.execute)
        done = m_app.execute(id);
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

void CMainFrame::ShowMessageText(const QString& text)
{
    m_result = text;
    m_message->setText(text);
}

QString CMainFrame::IndicatorText(int pane) const
{
    return pane >= 0 && pane < 3 ? m_indicators[pane]->text() : QString();
}

void CMainFrame::UpdateIndicators()
{
    const KeyLocks locks = QueryKeyLocks();
    const bool on[] = {locks.caps, locks.num, locks.scroll};
    for (int i = 0; i < 3; ++i) {
        const QString text = on[i] ? m_indicators[i]->property("indicatorName").toString() : QString();
        if (m_indicators[i]->text() != text)
            m_indicators[i]->setText(text);
    }
}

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
    for (QAction* a : m_mruActions) {
        m_fileMenu->removeAction(a);
        m_actions.remove(a->property(kIdProperty).toInt());
        a->deleteLater();
    }
    m_mruActions.clear();
    const auto& files = m_recent.Files();
    m_mruPlaceholder->setVisible(files.empty());
    for (int i = 0; i < static_cast<int>(files.size()); ++i) {
        const int id = ID_FILE_MRU_FILE1 + i;
        QAction* a = new QAction(Q(m_recent.MenuText(i)), this);
        a->setProperty(kIdProperty, id);
        a->setMenuRole(QAction::NoRole);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_fileMenu->insertAction(m_mruPlaceholder, a);
        m_mruActions.push_back(a);
        m_actions.insert(id, a);
    }
    UpdateCommandUI();
}

void CMainFrame::AddToRecentFiles(const std::string& path)
{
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

void CMainFrame::LockWaitStarted(const std::string& text)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ShowMessageText(Q(text));
    auto* dialog = new QProgressDialog(Q(text), QStringLiteral("Zrušit"), 0, 0, this);
    dialog->setWindowTitle(QString::fromLatin1(kAppTitle));
    // Nothing else in the window may start while the save waits.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    m_lockWait = dialog;
    dialog->show();
    QCoreApplication::processEvents();
}

bool CMainFrame::LockWaitCancelled()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_lockWait && m_lockWait->wasCanceled();
}

void CMainFrame::LockWaitEnded()
{
    if (m_lockWait) {
        m_lockWait->hide();
        m_lockWait->deleteLater();
    }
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
    if (!m_doc.SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}
