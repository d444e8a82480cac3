/*
 * Runs the main window of the application in one process and checks what its menus, mouse clicks,
 * dialogs and saved settings lead to. The fixture builds a fresh application for a test, puts
 * fakes in place of files, printing, prompts and the download's questions, and then starts it. A
 * test acts through window commands or synthetic Qt events and afterwards reads the document, the
 * widgets or what the fakes recorded. Modal dialogs are answered by timers queued before the
 * command that opens them. A derived fixture runs the same window on real files in a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#ifndef _WIN32
#include <sys/file.h>
#include <unistd.h>
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

#include "app/history_window.h"
#include "app/about_dlg.h"
#include "app/jizdopis_app.h"
#include "doc/jizdopis_doc.h"
#include "app/main_frame.h"
#include "dialogs/qt_options_dlg.h"
#include "settings/port_names.h"
#include "settings/program_settings.h"
#include "settings/user_folders.h"
#include "support/doc_fakes.h"
#include "model/document_file.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "view/qt_jizdopis_view.h"
#include "view/print_service.h"

// Readable QStrings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

#include "support/qt_test_app.h"
namespace {

// Where the fake documents are: an absolute path on each system, as the
// recent files keep them.
#ifdef _WIN32
const std::string kDocs = "C:/docs";
#else
const std::string kDocs = "/docs";
#endif

// The function-local static runs its initialiser once, so tests may call this freely and share one
// QApplication for the whole process. Anything that needs widgets or the settings path has to come
// after the first call.
QApplication& App()
{
    static QApplication* app = [] {
        auto* a = &testenv::QtApp();
        // Qt's settings class pointed at the program's settings file (in
        // the test's own folder), as the program's earlier versions kept
        // their settings through it: what it writes, the program reads.
        CJizdopisApp::ConfigureSettings();
        // A QSettings built without arguments takes the default format, and setPath() only affects
        // objects made after it. Both are therefore set here, before any test builds one.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(UserFolderPath(UserFolder::Config)));
        return a;
    }();
    return *app;
}

// Counts the print commands instead of printing.
class CFakePrint : public IPrintService {
public:
    // The counts belong to one application run: Start() makes a new object, so they begin at zero
    // again after a restart.
    int prints = 0, previews = 0, setups = 0;
    void FilePrint(CCar&, int&, int&, bool) override { ++prints; }
    void FilePrintPreview(CCar&, int&, int&, int&) override { ++previews; }
    void FilePrintSetup() override { ++setups; }
    // Returns false, so a start with "-p" meets a print that did not succeed.
    // CommandLineOpensAFileOrEnds expects the program to end all the same.
    bool PrintFromCommandLine(CCar&, int&, int&, const std::string&) override { return false; }
};

// The download's dialogs answered at once: the port dialog closed, every
// question No.
class CQuietDownloadUi : public IDownloadUi {
public:
    int ChoosePort(int&) override { return kClosed; }
    void Message(const std::string&) override {}
    // Answering yes would repeat an attempt that fails the same way each time, as the port leads
    // to a path that does not exist.
    bool AskRetry(const std::string&) override { return false; }
    void Progress(const SDownloadProgress&) override {}
    bool IsCancelled() override { return false; }
};

// The members' order matters: host and dialogs are declared before app, so they are destroyed
// after it and outlive the pointers to them that Start() hands over.
struct FrameFixture : ::testing::Test {
    // Borrowed pointers into objects that app owns. They are valid until app is reset or replaced,
    // and the next Start() sets print again; files is set only when the fakes are in use and is
    // null otherwise.
    CFakeFiles* files = nullptr;
    CFakePrint* print = nullptr;
    CScriptedHost host;
    CCancellingDialogs dialogs;
    std::unique_ptr<CJizdopisApp> app;

    void SetUp() override
    {
        // App() comes first because it configures the settings that SettingsFilePath() depends on.
        // Removing the file then gives each test an empty list of recent files and default
        // settings, whatever the test before it saved.
        App();
        std::filesystem::remove(SettingsFilePath());
        // A download goes to no device of the machine.
        SetPortDevice("COM1", testenv::TempDir() + "/no-such-port");
        Start({});
    }
    void TearDown() override
    {
        // The frame lets go of the scripted host before the application is destroyed. The check
        // covers a test that ends with no application or with one that has no main frame.
        if (app && app->MainFrame())
            app->MainFrame()->SetPromptDelegate(nullptr);
        app.reset();
    }
    void Start(const std::vector<std::string>& args, bool expectRunning = true, bool realFiles = false)
    {
        // The new application is constructed before the assignment destroys the old one, so a test
        // that restarts calls app.reset() first to keep two from existing at once.
        app = std::make_unique<CJizdopisApp>();
        if (!realFiles) {
            auto f = std::make_unique<CFakeFiles>();
            files = f.get();
            // One known document for the tests to open: its plate and its number of journeys. More
            // entries can be added through files after the start.
            files->files[kDocs + "/auto"] = {"5B12345", 3};
            app->SetDocumentFile(std::move(f));
        }
        app->SetPromptDelegate(&host);
        auto p = std::make_unique<CFakePrint>();
        print = p.get();
        app->SetPrintService(std::move(p));
        app->SetDownloadUi(std::make_unique<CQuietDownloadUi>());
        const bool running = app->InitInstance(args);
        ASSERT_EQ(running, expectRunning);
        if (!running)
            return;
        // The document exists only once the application runs, so its dialog runner is set here and
        // not with the others above. The wait that follows matters to tests that send mouse events
        // or grab pixels, which need a window on the screen.
        Doc().SetDialogRunner(&dialogs);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    }
    CMainFrame* Frame() { return app->MainFrame(); }
    CJizdopisView* View() { return Frame()->View(); }
    CJizdopisDoc& Doc() { return app->Document(); }
    // Goes through the document at each call, so it gives the current car after another file has
    // been opened. A reference kept across an open has no such promise.
    CCar& Car() { return *Doc().m_car; }
    bool Enabled(int id) { return Frame()->Action(id)->isEnabled(); }
    // Inserts n journeys starting at 600000, 60 apart, without marking the document as modified;
    // tests that expect IsModified() to be false rely on that. Each call counts from 600000 again,
    // so a second call adds journeys with the same start as earlier ones, and those are kept too:
    // 100 and then 1 make 101.
    void AddJourneys(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto j = std::make_unique<CJourney>(600000 + i * 60);
            j->m_type = 'J';
            Car().InsertSorted(std::move(j));
        }
        // The journeys went into the car behind the views' back, so they are told here, and the
        // events are processed to let sizes, scroll bars and painting settle before the test goes
        // on.
        Doc().UpdateAllViews();
        QApplication::processEvents();
    }
    // Clicks in viewport coordinates, so y does not include the scroll position. The x of 200 lies
    // well inside the 700 pixel wide table; the tests only vary the row.
    void Click(int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(View()->viewport(), button, Qt::NoModifier, QPoint(200, y));
        QApplication::processEvents();
    }
};

TEST_F(FrameFixture, StartsWithAnEmptyCarAndTheEnableRules)
{
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Untitled - Jizdopis"));
    EXPECT_TRUE(Car().m_journeys.IsEmpty());
    EXPECT_EQ(Car().m_plate, "ABC1234");
    EXPECT_FALSE(Doc().IsModified());
    // Editing and deleting need a selected journey, and paging needs a page before or after the
    // current one. An empty car has none of these.
    for (int id : {ID_JOURNEY_EDIT, ID_JOURNEY_DELETE, ID_PAGE_PREV, ID_PAGE_NEXT})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {ID_JOURNEY_ADD, ID_CONFIGURE, ID_DOWNLOAD, ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE,
                   ID_FILE_SAVE_AS, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_APP_ABOUT,
                   ID_APP_EXIT})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Ready"));
    // The table's height is 16 pixels for each row plus 37, which for no rows would be 37. The 500
    // here shows the lower limit that the view keeps for short tables.
    EXPECT_EQ(View()->m_size, QSize(700, 500));
    EXPECT_EQ(View()->viewport()->size(), QSize(700, 500));
    EXPECT_FALSE(Frame()->windowIcon().isNull());
}

TEST_F(FrameFixture, MenusToolbarAndKeys)
{
    QStringList menus;
    for (QAction* a : Frame()->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Auto", "&Cesta", "&Nápověda"}));

    // Turns a menu into comparable lines: a separator becomes "-", and a shortcut follows the text
    // after a tab. QKeySequence::toString() gives the portable form by default, so "Ctrl+N" does
    // not change with the system or its language.
    auto texts = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->shortcut().isEmpty() ? QString() : "\t" + a->shortcut().toString()));
        return out;
    };
    const auto menuActions = Frame()->menuBar()->actions();
    // The item "Poslední soubory" holds the place of the recent files. It stands there because
    // SetUp() removed the settings file, so the list is empty.
    EXPECT_EQ(texts(menuActions[0]->menu()), (QStringList{"&Nové...\tCtrl+N",
                                                          "&Otevřít...\tCtrl+O",
                                                          "&Uložit\tCtrl+S",
                                                          "&Zálohovat...",
                                                          "-",
                                                          "&Tisknout...\tCtrl+P",
                                                          "Ná&hled na tisk",
                                                          "Nas&tavení tiskárny",
                                                          "-",
                                                          "&Přehled...",
                                                          "&Exportovat...",
                                                          "Kniha &jízd...",
                                                          "Stav ta&chometru...",
                                                          "T&ankování...",
                                                          "-",
                                                          "Hi&storie změn...",
                                                          "Uza&vřít období...",
                                                          "Otevřít o&bdobí...",
                                                          "-",
                                                          "&Možnosti...",
                                                          "-",
                                                          "Poslední soubory",
                                                          "-",
                                                          "&Konec"}));
    EXPECT_EQ(texts(menuActions[1]->menu()), (QStringList{"&Přidat", "&Upravit", "Smaza&t", "Na&hrát"}));
    EXPECT_EQ(texts(menuActions[2]->menu()), (QStringList{"&O programu"}));

    // The command id travels on the QAction as the property jizdopisCommand, and a separator is
    // written as 0. One list thus checks both the order of the buttons and their grouping.
    QList<int> order;
    for (QAction* a : Frame()->ToolBar()->actions())
        order << (a->isSeparator() ? 0 : a->property("jizdopisCommand").toInt());
    EXPECT_EQ(order, (QList<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_FILE_PRINT, 0, ID_JOURNEY_ADD,
                                ID_JOURNEY_EDIT, ID_JOURNEY_DELETE, ID_DOWNLOAD, ID_CONFIGURE, 0, ID_PAGE_PREV,
                                ID_PAGE_NEXT, 0, ID_APP_ABOUT}));
    for (QAction* a : Frame()->ToolBar()->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->property("jizdopisCommand").toInt();
        }
    }
    EXPECT_EQ(Frame()->ToolBar()->iconSize(), QSize(16, 15));
    EXPECT_EQ(Frame()->ToolBar()->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(Frame()->ToolBar()->isFloatable());
    EXPECT_TRUE(Frame()->ToolBar()->isMovable());
}

TEST_F(FrameFixture, OptionsOpensTheOptionsDialog)
{
    ASSERT_TRUE(Enabled(ID_OPTIONS));
    Frame()->ShowPrompt(ID_OPTIONS);
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Nastaví sériové porty a nahrávání cest ze Stopovníku."));
    QString title;
    // The dialog is modal, so trigger() does not return until it is closed. The callback is queued
    // first and runs inside the dialog's own event loop, where it reads the title and rejects;
    // without the reject the test would wait there. The other dialog tests below use the same
    // pattern.
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget())) {
            title = dlg->windowTitle();
            dlg->reject();
        }
    });
    Frame()->Action(ID_OPTIONS)->trigger();
    EXPECT_EQ(title, QStringLiteral("Možnosti"));
}

TEST_F(FrameFixture, CtrlPPrintsAndTheJourneyKeysDoNothing)
{
    // Window shortcuts reach only the active window, so the frame is activated before Ctrl+P is
    // sent.
    Frame()->activateWindow();
    QTest::keyClick(Frame(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(print->prints, 1);
    EXPECT_TRUE(Car().m_journeys.IsEmpty());
    EXPECT_FALSE(Doc().IsModified());
    // These keys must neither change the document nor lead to a print or a question. The print
    // count is compared with 1 again below, so a second print would be noticed.
    for (Qt::Key k : {Qt::Key_U, Qt::Key_T, Qt::Key_H, Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V})
        QTest::keyClick(Frame(), k, Qt::ControlModifier);
    QTest::keyClick(Frame(), Qt::Key_F6);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(print->prints, 1);
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(FrameFixture, EveryToolbarButtonHasAPromptAndATooltip)
{
    QToolBar* bar = Frame()->ToolBar();
    // The widget the toolbar made for a command's action; null if that action is not on the bar,
    // which the loop below checks before it sends events.
    auto button = [&](int id) { return bar->widgetForAction(Frame()->Action(id)); };
    const struct {
        int id;
        const char* prompt;
        const char* tip;
    } cases[] = {
        {ID_FILE_NEW, "Create a new document", "New"},
        {ID_FILE_OPEN, "Open an existing document", "Open"},
        {ID_FILE_SAVE, "Save the active document", "Save"},
        {ID_FILE_PRINT, "Print the active document", "Print"},
        {ID_JOURNEY_ADD, "Přidá cestu do aktuálně otevřeného seznamu.", "Přidat cestu"},
        {ID_JOURNEY_EDIT, "Upraví vybranou cestu v seznamu", "Upravit cestu"},
        {ID_JOURNEY_DELETE, "Smaže vybranou cestu ze seznamu", "Smazat cestu"},
        {ID_DOWNLOAD, "Nahraje cesty z Stopovniku do počítače.", "Nahrát cesty ze Stopovníku"},
        {ID_CONFIGURE, "Nastaví pracovní dobu, víkendové dny a SPZ auta.", "Konfigurace programu"},
        {ID_PAGE_PREV, "Zobrazí předchozí stránku seznamu cest.", "Předchozí stránka"},
        {ID_PAGE_NEXT, "Zobrazí další stránku seznamu cest.", "Další stránka"},
        {ID_APP_ABOUT, "Display program information, version number and copyright", "About"},
    };
    // The number of buttons must equal the number of cases, so a button added to the toolbar
    // without a row in the table fails here instead of going unchecked.
    QList<int> buttons;
    for (QAction* a : bar->actions())
        if (!a->isSeparator())
            buttons << a->property("jizdopisCommand").toInt();
    ASSERT_EQ(buttons.size(), static_cast<qsizetype>(std::size(cases)));
    for (const auto& c : cases) {
        // Enter and leave events are sent straight to the button, so the test does not depend on
        // where the real pointer is. The prompt has to be read between the two, because leaving
        // puts "Ready" back.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QWidget* b = button(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        QApplication::sendEvent(b, &enter);
        EXPECT_EQ(Frame()->MessageText(), QString::fromUtf8(c.prompt)) << c.id;
        EXPECT_EQ(Frame()->Action(c.id)->toolTip(), QString::fromUtf8(c.tip)) << c.id;
        QApplication::sendEvent(b, &leave);
        EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Ready")) << c.id;
    }

    // Exit has no toolbar button, so its prompt is requested directly.
    Frame()->ShowPrompt(ID_APP_EXIT);
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Quit the application; prompts to save documents"));
}

TEST_F(FrameFixture, MenusAreTextOnlyAndGrayedItemsShowTheirPrompt)
{
    // Menu and toolbar share the same QAction objects, so an action keeps its icon for the toolbar
    // and must be told not to show it in the menu. Actions without an icon have nothing to check.
    for (QAction* top : Frame()->menuBar()->actions()) {
        for (QAction* a : top->menu()->actions()) {
            if (!a->icon().isNull()) {
                EXPECT_FALSE(a->isIconVisibleInMenu()) << a->text().toStdString();
            }
        }
    }

    QMenu* journey = Frame()->menuBar()->actions()[1]->menu();
    // popup() returns at once, unlike exec(), so the test can move the mouse over the open menu.
    // It is hidden again at the end of the test.
    journey->popup(Frame()->mapToGlobal(QPoint(40, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(journey));
    QAction* edit = Frame()->Action(ID_JOURNEY_EDIT);
    ASSERT_FALSE(edit->isEnabled()); // nothing selected
    QTest::mouseMove(journey, journey->actionGeometry(edit).center());
    QApplication::processEvents();
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Upraví vybranou cestu v seznamu"));
    // Moving on to an enabled item proves that the message follows the pointer and that the first
    // text was not simply left over.
    QTest::mouseMove(journey, journey->actionGeometry(Frame()->Action(ID_JOURNEY_ADD)).center());
    QApplication::processEvents();
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Přidá cestu do aktuálně otevřeného seznamu."));
    journey->hide();
}

TEST_F(FrameFixture, NextPageAtOneHundredAndOneJourneys)
{
    // A page holds 100 journeys: with exactly 100 there is no next page, and the 101st creates
    // one. m_first is the zero-based index of the page's first journey, so the second page starts
    // at 100.
    AddJourneys(100);
    EXPECT_FALSE(Enabled(ID_PAGE_NEXT));
    AddJourneys(1);
    EXPECT_TRUE(Enabled(ID_PAGE_NEXT));
    EXPECT_FALSE(Enabled(ID_PAGE_PREV));
    EXPECT_TRUE(Frame()->OnCommand(ID_PAGE_NEXT));
    EXPECT_EQ(Car().m_first, 100);
    EXPECT_FALSE(Enabled(ID_PAGE_NEXT));
    EXPECT_TRUE(Enabled(ID_PAGE_PREV));
    EXPECT_FALSE(Frame()->OnCommand(ID_PAGE_NEXT)); // disabled: not carried out
    EXPECT_EQ(Car().m_first, 100);
    EXPECT_TRUE(Frame()->OnCommand(ID_PAGE_PREV));
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(FrameFixture, ClicksSelectRows)
{
    AddJourneys(150);
    // Rows are 16 pixels high below a heading of 30. For y = 45, (45 - 30) / 16 gives row 0, and
    // for y = 46 it gives row 1. The heading, y = 30 included, selects nothing, which is -1.
    struct {
        int y, row;
    } cases[] = {{31, 0}, {45, 0}, {46, 1}, {30, -1}, {10, -1}};
    for (const auto& c : cases) {
        // A value that none of the cases expects, so a click that did nothing at all would be
        // noticed.
        Car().m_selected = 5;
        Click(c.y);
        EXPECT_EQ(Car().m_selected, c.row) << c.y;
    }
    Click(46);
    EXPECT_TRUE(Enabled(ID_JOURNEY_EDIT));
    EXPECT_TRUE(Enabled(ID_JOURNEY_DELETE));
    Click(20);
    EXPECT_FALSE(Enabled(ID_JOURNEY_EDIT));
    // A right click changes no selection.
    Click(46);
    // y = 100 lies in row 4, since (100 - 30) / 16 is 4 and a remainder. The selection must stay
    // on row 1 while the click opens one dialog.
    Click(100, Qt::RightButton);
    EXPECT_EQ(Car().m_selected, 1);
    EXPECT_EQ(dialogs.shown, 1); // the journey's information
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(FrameFixture, PaintShowsTheCurrentState)
{
    AddJourneys(3);
    // Renders the viewport and reads one point at x = 400. The heights used lie inside the first
    // three rows: 38 in row 0 (30 to 45), 54 in row 1 (46 to 61) and 70 in row 2 (62 to 77).
    // Pending events are handled first so that the picture is up to date.
    auto pixel = [&](int y) {
        QApplication::processEvents();
        return View()->viewport()->grab().toImage().pixelColor(400, y);
    };
    EXPECT_EQ(pixel(38), QColor(255, 255, 255));
    Click(40);
    EXPECT_EQ(pixel(38), QColor(100, 100, 200)); // the selection band
    // y = 60 is in row 1, so the band must leave row 0 and appear one row lower; both places are
    // checked.
    Click(60);
    EXPECT_EQ(pixel(38), QColor(255, 255, 255));
    EXPECT_EQ(pixel(54), QColor(100, 100, 200));
    // A journey of type 'S' shows its green band once the document updates.
    Car().m_journeys.GetAt(2)->m_type = 'S';
    Doc().UpdateAllViews();
    EXPECT_EQ(pixel(70), QColor(150, 255, 150));
}

TEST_F(FrameFixture, ClickAfterScrolling)
{
    AddJourneys(150);
    // setValue() limits its argument to the maximum, so a shorter range would scroll less than 200
    // and spoil the row worked out below.
    ASSERT_GT(View()->verticalScrollBar()->maximum(), 200);
    View()->verticalScrollBar()->setValue(200);
    QApplication::processEvents();
    EXPECT_EQ(View()->GetScrollPosition(), QPoint(0, 200));
    // The scroll position is added to the click: 200 + 10 = 210, and (210 - 30) / 16 gives row 11.
    Click(10);
    EXPECT_EQ(Car().m_selected, 11);
}

TEST_F(FrameFixture, ScrollPositionKeptAcrossPages)
{
    // 250 journeys make pages of 100, 100 and 50. The first two pages have the same height, so a
    // scroll position of 300 fits both and must not move.
    AddJourneys(250);
    View()->verticalScrollBar()->setValue(300);
    Frame()->OnCommand(ID_PAGE_NEXT);
    QApplication::processEvents();
    EXPECT_EQ(Car().m_first, 100);
    EXPECT_EQ(View()->GetScrollPosition().y(), 300);
    Frame()->OnCommand(ID_PAGE_NEXT); // the last page has 50 rows: 837 pixels
    QApplication::processEvents();
    EXPECT_EQ(View()->m_size.height(), 16 * 50 + 37);
    // The position may not pass the end of the shorter page. With 500 visible pixels its range
    // ends at 837 - 500 = 337.
    EXPECT_LE(View()->GetScrollPosition().y(), 837 - View()->viewport()->height());
}

TEST_F(FrameFixture, WindowShrinksBackAfterBeingEnlarged)
{
    const QSize fitted = Frame()->size();
    Frame()->resize(fitted + QSize(300, 200));
    QApplication::processEvents();
    // Proves that the window really grew; otherwise the comparison after the click would pass
    // without anything having shrunk.
    ASSERT_GT(View()->viewport()->width(), 700);
    Click(200);
    EXPECT_EQ(Frame()->size(), fitted);
    EXPECT_EQ(View()->viewport()->size(), QSize(700, 500));
}

TEST_F(FrameFixture, NoSaveQuestionOnExitAfterCancelledDialogs)
{
    AddJourneys(3);
    // The selection is set directly, without a click or an update of the views. OnCommand() still
    // accepts the edit command below, so whether a command is enabled is judged at the moment it
    // is given.
    Car().m_selected = 1;
    for (int id : {ID_JOURNEY_EDIT, ID_JOURNEY_ADD, ID_CONFIGURE})
        EXPECT_TRUE(Frame()->OnCommand(id)) << id;
    // Each of the three commands opened one dialog, and the dialogs were cancelled, so the
    // document must count as unchanged and the exit must not ask.
    EXPECT_EQ(dialogs.shown, 3);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_TRUE(Frame()->OnCommand(ID_APP_EXIT));
    EXPECT_TRUE(host.asked.empty());
    EXPECT_FALSE(Frame()->isVisible());
}

TEST_F(FrameFixture, SaveQuestionOnExitAfterADelete)
{
    AddJourneys(3);
    Car().m_selected = 1;
    EXPECT_TRUE(Frame()->OnCommand(ID_JOURNEY_DELETE));
    EXPECT_TRUE(Doc().IsModified());
    host.answer = IDocHost::Answer::Cancel;
    // OnCommand() returns true although the window stays open: the result says that the command
    // was carried out, not that the program ended. After Cancel the document is still modified, so
    // the next exit asks again, which makes two questions.
    EXPECT_TRUE(Frame()->OnCommand(ID_APP_EXIT));
    EXPECT_EQ(host.asked, std::vector<std::string>{"Untitled"});
    EXPECT_TRUE(Frame()->isVisible());
    host.answer = IDocHost::Answer::No;
    Frame()->OnCommand(ID_APP_EXIT);
    EXPECT_EQ(host.asked.size(), 2u);
    EXPECT_FALSE(Frame()->isVisible());
}

TEST_F(FrameFixture, PageChangeThatRemovesTheScrollBarLeavesNoStrip)
{
    AddJourneys(120); // a full first page, 20 journeys on the second
    Frame()->resize(Frame()->size() + QSize(300, 200));
    QApplication::processEvents();
    Click(200); // fits the window to the table, beside the vertical bar
    ASSERT_TRUE(View()->verticalScrollBar()->isVisible());
    EXPECT_EQ(View()->viewport()->width(), 700);
    const int withBar = Frame()->width();

    EXPECT_TRUE(Frame()->OnCommand(ID_PAGE_NEXT));
    QApplication::processEvents();
    EXPECT_FALSE(View()->verticalScrollBar()->isVisible());
    EXPECT_EQ(View()->viewport()->size(), QSize(700, 500));
    // The 20 rows of the second page need 16 * 20 + 37 = 357 pixels, less than the 500 shown, so
    // the vertical bar goes. The frame must give up exactly the bar's width, or an empty strip
    // would remain beside the table.
    EXPECT_EQ(Frame()->width(), withBar - View()->verticalScrollBar()->sizeHint().width());
}

TEST_F(FrameFixture, OpeningALongCarFitsTheWindowToFiveHundredPixels)
{
    files->files[kDocs + "/long"] = {"7B00130", 130};
    Frame()->resize(Frame()->size() + QSize(300, 300));
    QApplication::processEvents();
    // Makes sure the view is too tall before the file is opened, so that the 500 below is the work
    // of the opening.
    ASSERT_GT(View()->height(), 500);
    ASSERT_EQ(Doc().OpenDocumentFile(kDocs + "/long"), CJizdopisDoc::OpenResult::Opened);
    // Checked before any event is processed: the window is fitted during the opening itself. It is
    // checked again after the paint, which sets the table's full height of 1637 and must not
    // enlarge the window. size() is that of the whole view, with any scroll bar counted in.
    EXPECT_EQ(View()->size(), QSize(700, 500));
    QApplication::processEvents(); // the paint gives the scroll area the table's height
    EXPECT_EQ(View()->m_size, QSize(700, 16 * 100 + 37));
    EXPECT_EQ(View()->size(), QSize(700, 500));
}

TEST_F(FrameFixture, ThumbShowsTheVisiblePartAndAPageIsATenth)
{
    AddJourneys(120);
    QScrollBar* bar = View()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // pageStep sets the length of the thumb, so it equals the visible height. The distance moved
    // by a page is a different number: a tenth of the table, 1637 / 10 = 163 rounded down, for the
    // slider's page actions and the Page Down key alike.
    EXPECT_EQ(bar->pageStep(), View()->viewport()->height());
    EXPECT_EQ(bar->maximum(), 1637 - View()->viewport()->height());
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 163);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 326);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(bar->value(), 163);
    QTest::keyClick(View(), Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), 326);
}

TEST_F(FrameFixture, NoSaveQuestionOnExitWhenUnmodified)
{
    AddJourneys(5);
    // The quiet download dialogs close the port question, so the download brings nothing and must
    // leave the document unmodified.
    Frame()->OnCommand(ID_DOWNLOAD);
    Frame()->OnCommand(ID_APP_EXIT);
    EXPECT_TRUE(host.asked.empty());
    EXPECT_FALSE(Frame()->isVisible());
}

TEST_F(FrameFixture, RecentFiles)
{
    QMenu* menu = Frame()->menuBar()->actions()[0]->menu();
    // Collects the visible menu entries whose command id is in the range of the recent files. The
    // placeholder for an empty list is in that range too, and it is recognised by being grayed.
    auto mruTexts = [&] {
        QStringList out;
        for (QAction* a : menu->actions()) {
            const int id = a->property("jizdopisCommand").toInt();
            if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST && a->isVisible())
                out << a->text() + (a->isEnabled() ? "" : " (grayed)");
        }
        return out;
    };
    EXPECT_EQ(mruTexts(), QStringList{"Poslední soubory (grayed)"});

    host.openPath = kDocs + "/auto";
    EXPECT_TRUE(Frame()->OnCommand(ID_FILE_OPEN));
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("auto - Jizdopis"));
    EXPECT_EQ(Car().m_plate, "5B12345");
    EXPECT_EQ(mruTexts(), QStringList{"&1 auto"});
    // Together with auto these are five names for a list of four. The newest goes to the front, so
    // the oldest, auto, drops out.
    for (const std::string& name : {kDocs + "/b", kDocs + "/c", kDocs + "/d", kDocs + "/e"}) {
        host.savePath = name;
        Frame()->OnCommand(ID_FILE_SAVE_AS);
    }
    EXPECT_EQ(mruTexts(), (QStringList{"&1 e", "&2 d", "&3 c", "&4 b"}));
    {
        // The application has not been left yet, so finding the names here shows that the list is
        // stored as it changes and not only at exit.
        QSettings s;
        EXPECT_EQ(s.value("Recent File List/File1").toString(), QString::fromStdString(kDocs + "/e"));
        EXPECT_EQ(s.value("Recent File List/File4").toString(), QString::fromStdString(kDocs + "/b"));
        EXPECT_FALSE(s.contains("Recent File List/File5"));
    }
    // Opening an entry opens the file; an entry that fails leaves the list.
    Frame()->OnCommand(ID_FILE_MRU_FILE1 + 2);
    // Index 2 is the third entry, c. Opening it moves it to the front, and the entries that stood
    // before it shift down by one.
    EXPECT_EQ(Doc().GetPathName(), kDocs + "/c");
    EXPECT_EQ(mruTexts(), (QStringList{"&1 c", "&2 e", "&3 d", "&4 b"}));
    // b is the fourth entry, index 3. With its document gone the opening fails, and the entry is
    // removed while the order of the others stays.
    files->files.erase(kDocs + "/b");
    Frame()->OnCommand(ID_FILE_MRU_FILE1 + 3);
    EXPECT_EQ(host.messages.back(), kDocs + "/b was not found.");
    EXPECT_EQ(mruTexts(), (QStringList{"&1 c", "&2 e", "&3 d"}));

    // The next start reads the list back.
    app->ExitInstance();
    app.reset();
    Start({});
    // The menu fetched earlier, which mruTexts still refers to, belonged to the previous window,
    // so the entries are read anew from the new one.
    QMenu* menu2 = Frame()->menuBar()->actions()[0]->menu();
    QStringList again;
    for (QAction* a : menu2->actions()) {
        const int id = a->property("jizdopisCommand").toInt();
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST && a->isVisible())
            again << a->text();
    }
    // The new fake store was filled with auto only, so c, e and d come back without a check that
    // their files exist.
    EXPECT_EQ(again, (QStringList{"&1 c", "&2 e", "&3 d"}));
}

TEST_F(FrameFixture, PreviewPagesSettingIsKept)
{
    {
        QSettings s;
        // The braces end the object's life before the restart: the destructor of QSettings writes
        // pending changes to the file, where the next start reads them.
        s.setValue("Settings/PreviewPages", 2);
    }
    app.reset();
    Start({});
    EXPECT_EQ(app->PreviewPages(), 2);
    // Changed only in the view, so the 1 read back below must have been saved by ExitInstance(),
    // replacing the 2 written above.
    View()->m_previewPages = 1;
    app->ExitInstance();
    EXPECT_EQ(QSettings().value("Settings/PreviewPages").toInt(), 1);
}

// Names that Qt's settings class quotes or escapes read back as they were
// written, both ways: what the earlier program wrote, this one reads, and
// what this one writes, Qt reads.
TEST_F(FrameFixture, SettingsWrittenByQtReadAsTheyAre)
{
    // Each name carries characters with a meaning in an INI file: a comma, a leading @, quotes, a
    // semicolon, an equals sign, spaces at both ends, control characters, backslashes and #. The
    // literal is split after \x01 because the 7 would otherwise be read as a further digit of the
    // hexadecimal escape.
    const QStringList names{QStringLiteral("/home/jiří/kniha, 2026.jzd"), QStringLiteral("@/a \"b\";c=d"),
                            QStringLiteral(" /mezera na kraji "), QString::fromUtf8("/ctrl\x01" "7\tend"),
                            QStringLiteral("C:\\Users\\#1\\auto.jzd")};
    {
        QSettings s;
        for (int i = 0; i < names.size(); ++i)
            s.setValue(QStringLiteral("Recent File List/File%1").arg(i + 1), names[i]);
        s.setValue("Settings/PreviewPages", 1);
    }
    std::vector<std::string> expected;
    for (const QString& n : names)
        expected.push_back(n.toStdString());
    EXPECT_EQ(RecentFilesSetting(expected.size()), expected);
    EXPECT_EQ(PreviewPagesSetting(), 1);

    // The order is reversed so that each slot but the middle one gets a value different from the
    // one already in the file. With five names File1 must then hold names[4] and File5 names[0].
    // PreviewPages goes from 1 to 0 for the same reason.
    std::vector<std::string> reversed(expected.rbegin(), expected.rend());
    ASSERT_TRUE(SaveProgramSettings(reversed, reversed.size(), 0));
    QSettings s;
    // Qt keeps settings files it has read in a cache within the process. sync() makes it take in
    // what the program wrote without Qt.
    s.sync();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(s.value(QStringLiteral("Recent File List/File%1").arg(i + 1)).toString(),
                  names[names.size() - 1 - i]);
    EXPECT_EQ(s.value("Settings/PreviewPages").toInt(), 0);
}

TEST_F(FrameFixture, CommandLineOpensAFileOrEnds)
{
    app.reset();
    Start({kDocs + "/auto"});
    EXPECT_EQ(Car().m_plate, "5B12345");
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("auto - Jizdopis"));

    // A file that cannot be opened ends the program after the message.
    app.reset();
    Start({kDocs + "/missing"}, false);
    // host belongs to the fixture and keeps its messages across restarts, so the last one is the
    // message of this start.
    EXPECT_EQ(host.messages.back(), kDocs + "/missing was not found.");
    // A start that ended leaves app in place, without a running window, so that the exit code can
    // still be read.
    EXPECT_EQ(app->ExitCode(), 1);

    // Printing from the command line ends the program either way.
    app.reset();
    Start({"-p", kDocs + "/auto"}, false);
}

// The same window on real document files.
struct RealFileFixture : FrameFixture {
    std::string dir;
    // Does not call FrameFixture::SetUp(), which would start on fake files. TearDown() is
    // inherited, and files stays null here, so these tests put their documents on the disk under
    // dir.
    void SetUp() override
    {
        App();
        std::filesystem::remove(SettingsFilePath());
        dir = testenv::MakeTempSubdir("docs");
        Start({}, true, true);
    }
    // Builds a car from fixed values and serialises it, so two calls give the same bytes. The
    // tests use that to compare a file with a second call instead of keeping a copy. The 120
    // journeys fill one page of 100 and leave 20 for a second.
    static std::string SampleBytes()
    {
        CCar car;
        car.m_plate = "2T45678";
        for (int i = 0; i < 120; ++i) {
            auto j = std::make_unique<CJourney>(400000 + i * 97);
            // The index runs 0 to 3 and around again, so the four types take turns, 30 journeys
            // each.
            j->m_type = "BJPS"[i % 4];
            j->m_destination = "Brno";
            // The single byte E1 followed by k is not valid UTF-8, so the byte comparisons also
            // show that such text survives a load and a save unaltered.
            j->m_driver = "Nov\xE1k";
            j->m_distance = static_cast<std::uint32_t>(i);
            j->m_duration = static_cast<std::uint32_t>(i * 3);
            car.InsertSorted(std::move(j));
        }
        return DocumentBytes(car);
    }
};

#ifndef _WIN32
TEST_F(RealFileFixture, SaveShowsItsWaitForTheLockAndMayGiveItUp)
{
    // The command-line tool holds the document's lock (held here with
    // flock): the save waits with a busy cursor, a line in the status bar
    // and a dialog whose "Storno" gives the wait up.  Nothing is written and
    // the document stays modified.
    const std::string path = dir + "/kniha";
    testenv::WriteFile(path, SampleBytes());
    ASSERT_EQ(Doc().OpenDocumentFile(path), CJizdopisDoc::OpenResult::Opened);
    // The two journeys make the document differ from the file, so an unwanted write would show in
    // the bytes at the end. AddJourneys() does not mark the document as modified, hence the
    // explicit flag.
    AddJourneys(2);
    Doc().SetModifiedFlag();
    // The lock file stands beside the document and may not exist yet, so it is created. A flock
    // belongs to the open file description, not to the process, so holding it here also blocks the
    // program's own attempt through another open in the same process.
    const int held = ::open((dir + "/.kniha.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const QString waiting = QStringLiteral("Čekám, až jiný program uvolní soubor %1…").arg(QString::fromStdString(path));
    QString shownText, statusText;
    bool busy = false, cancelButton = false;
    // Fires while the save command below is waiting, which works because that wait keeps
    // processing events. If no dialog is there after 400 ms the variables keep their empty values,
    // and the checks after the save fail.
    QTimer::singleShot(400, [&] {
        QProgressDialog* dialog = Frame()->LockWaitDialog();
        if (!dialog)
            return;
        shownText = dialog->isVisible() ? dialog->labelText() : QString();
        statusText = Frame()->MessageText();
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Storno")) {
                cancelButton = true;
                b->click();
            }
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Frame()->OnCommand(ID_FILE_SAVE));
    EXPECT_LT(clock.elapsed(), 10000); // given up, not waited out
    ::close(held);

    EXPECT_EQ(shownText, waiting);
    EXPECT_EQ(statusText, waiting);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(cancelButton);
    // The dialog and the busy cursor belong to the wait only and must be gone once the command has
    // returned, also when it was cancelled.
    EXPECT_EQ(Frame()->LockWaitDialog(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Čekání na dokument " + path +
                                                      ", který zapisoval jiný program, bylo přerušeno. Dokument "
                                                      "nebyl uložen, jeho obsah zůstává otevřený v programu."});
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(testenv::ReadFile(path), SampleBytes());
}
#endif

TEST_F(RealFileFixture, OpenGoodMalformedAndEmptyFiles)
{
    const std::string good = dir + "/good";
    const std::string bad = dir + "/bad";
    const std::string empty = dir + "/empty";
    testenv::WriteFile(good, SampleBytes());
    // The first 200 bytes only, so the file starts correctly and breaks off in the middle.
    testenv::WriteFile(bad, SampleBytes().substr(0, 200));
    testenv::WriteFile(empty, "");

    host.openPath = good;
    EXPECT_TRUE(Frame()->OnCommand(ID_FILE_OPEN));
    EXPECT_EQ(Car().m_plate, "2T45678");
    EXPECT_EQ(Car().m_journeys.GetCount(), 120);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("good - Jizdopis"));
    EXPECT_TRUE(Enabled(ID_PAGE_NEXT));
    EXPECT_TRUE(host.messages.empty());

    host.openPath = bad;
    Frame()->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Unexpected file format.");
    // A malformed file does not leave the previous document in place: the window goes back to an
    // untitled, empty car with the default plate.
    EXPECT_EQ(Car().m_plate, "ABC1234");
    EXPECT_TRUE(Car().m_journeys.IsEmpty());
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Untitled - Jizdopis"));
    EXPECT_FALSE(Enabled(ID_PAGE_NEXT));

    // The good file is opened again first, so that the empty car seen afterwards comes from the
    // empty file and is not left over from the failed opening.
    host.openPath = good;
    Frame()->OnCommand(ID_FILE_OPEN);
    host.openPath = empty;
    Frame()->OnCommand(ID_FILE_OPEN);
    // A file of no bytes counts as an empty document: no new message, a car that exists, and the
    // file's own name in the title.
    EXPECT_EQ(host.messages.size(), 1u);
    ASSERT_NE(Doc().m_car, nullptr);
    EXPECT_TRUE(Car().m_journeys.IsEmpty());
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("empty - Jizdopis"));
    EXPECT_FALSE(Doc().IsModified());

    host.openPath = dir + "/missing";
    Frame()->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1], dir + "/missing was not found.");
    // A missing file, unlike a malformed one, leaves the open document as it was.
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("empty - Jizdopis"));
}

TEST_F(RealFileFixture, SaveThenOpenGivesTheSameBytes)
{
    const std::string bytes = SampleBytes();
    const std::string path = dir + "/logbook";
    testenv::WriteFile(path, bytes);
    host.openPath = path;
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_OPEN));
    Frame()->OnCommand(ID_PAGE_NEXT); // paging is not stored
    // Selects the first row of the second page; the selection, like the page, must not reach the
    // saved bytes.
    Click(40);
    EXPECT_TRUE(Frame()->OnCommand(ID_FILE_SAVE));
    EXPECT_EQ(testenv::ReadFile(path), bytes);

    host.savePath = dir + "/copy"; // no extension is added
    EXPECT_TRUE(Frame()->OnCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(testenv::ReadFile(dir + "/copy"), bytes);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("copy - Jizdopis"));
    host.openPath = dir + "/copy";
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_OPEN));
    // Serialises the car that was read back from the copy, so this checks the loaded content,
    // where the earlier comparisons looked at the files.
    EXPECT_EQ(DocumentBytes(Car()), bytes);
}

TEST(FileDialogs, AllFilesShowsFilesWithoutADot)
{
    App();
    const QString dir = QString::fromStdString(testenv::MakeTempSubdir("dialog"));
    testenv::WriteFile((dir + "/logbook").toStdString(), "x");
    testenv::WriteFile((dir + "/car.jzd").toStdString(), "x");
    for (auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        QFileDialog dialog;
        ConfigureFileDialog(dialog, mode, dir + "/car.jzd");
        EXPECT_EQ(dialog.nameFilters(), QStringList{"All Files (*.*)"});
        EXPECT_EQ(dialog.defaultSuffix(), QString());
        dialog.show();
        // The model is a child of Qt's own file dialog. A native system dialog would give the test
        // nothing to look into, so finding it is also a condition for the checks below.
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        QElapsedTimer waited;
        waited.start();
        // QFileSystemModel reads folders in the background and adds rows as events are processed.
        // The loop ends as soon as both files are there or after five seconds, and the check after
        // it decides.
        while (model->rowCount(model->index(dir)) < 2 && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(model->rowCount(model->index(dir)), 2);
        // A name refused by the filter would be left out of the rows or shown disabled, so the
        // count and this flag together prove that a file without an extension can be chosen.
        EXPECT_TRUE(model->flags(model->index(dir + "/logbook")) & Qt::ItemIsEnabled);
        dialog.hide();
    }
}

TEST(AboutBox, ShowsTheVersion)
{
    App();
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Jizdopis"));
    QStringList texts;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Jizdopis verze 2.0b")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Správa cest systému Stopovnik 2.")));
    bool iconShown = false;
    // One label with a picture is enough; the labels that carry text have none and leave the
    // result as it is.
    for (QLabel* l : dialog.findChildren<QLabel*>())
        iconShown |= !l->pixmap().isNull();
    EXPECT_TRUE(iconShown);

    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST(AboutBox, TemplatePlacesInAFixedFont)
{
    // In a fixed font a dialog unit is a known number of pixels: the box and
    // its texts stand at these places (the texts widened only where the font
    // needs it).
#ifdef _WIN32
    GTEST_SKIP() << "the font's pixels are those of FreeType on Linux";
#endif
    App();
    // The font has to be in place before the dialog is built, because the dialog takes its
    // measurements from it.
    testenv::ScopedDialogFont font;
    CAboutDlg dialog;
    // 228 x 52 units of 420 / 52 / 4 by 15 / 8 pixels.
    EXPECT_EQ(dialog.size(), QSize(460, 98));
    const struct {
        const char* name;
        QRect place;
    } labels[] = {{"version", QRect(81, 19, 240, 15)}, {"purpose", QRect(79, 38, 221, 15)}};
    for (const auto& l : labels) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(l.name));
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->geometry(), l.place) << l.name;
    }
}

} // namespace

// Closing a period from the menu: a journey in it is then neither deleted
// nor changed, the message says why, and the history window lists the
// closing with what the history cannot prove.
TEST_F(FrameFixture, ClosedPeriodRefusesChangesAndTheHistoryWindowShowsIt)
{
    AddJourneys(3); // February 2001
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        auto* date = dlg->findChild<QDateEdit*>(QStringLiteral("closeDate"));
        ASSERT_NE(date, nullptr);
        date->setDate(QDate(2001, 12, 31));
        // The journeys are unclassified: the question that follows is
        // answered "Přesto uzavřít".
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::AcceptRole)
                    b->click();
        });
        // The callback that answers the question is queued before this call, because accept()
        // leads to a modal question and nothing else here would answer it.
        static_cast<QDialog*>(dlg)->accept();
    });
    Frame()->findChild<QAction*>(QStringLiteral("closePeriodAction"))->trigger();
    EXPECT_EQ(Car().m_history.ClosedDay(), "2001-12-31");
    EXPECT_TRUE(Doc().IsModified());

    // Drops earlier messages so that exactly one, from the refused delete, can be expected below.
    host.messages.clear();
    Car().m_selected = 1;
    // True means that the command was enabled and ran. The refusal comes later, from the document,
    // and shows in the unchanged count and the message.
    EXPECT_TRUE(Frame()->OnCommand(ID_JOURNEY_DELETE));
    EXPECT_EQ(Car().m_journeys.GetCount(), 3);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("Období do 31. 12. 2001 je uzavřené"), std::string::npos) << host.messages[0];

    // -1 cannot be a row count, so it would show that the callback never reached the window. The
    // texts are copied out too, because they are read after the window has closed.
    int rows = -1;
    QString limit, detail;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<CHistoryWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        rows = window->findChild<QTableView*>(QStringLiteral("historyTable"))->model()->rowCount();
        limit = window->findChild<QLabel*>(QStringLiteral("historyLimit"))->text();
        detail = window->findChild<QPlainTextEdit*>(QStringLiteral("historyDetail"))->toPlainText();
        window->reject();
    });
    Frame()->findChild<QAction*>(QStringLiteral("historyAction"))->trigger();
    // The single row is the closing: the refused delete leaves no entry. The detail text is filled
    // without a row having been clicked.
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(limit.contains(QStringLiteral("otisk uložený jinde"))) << limit.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("Po: 2001-12-31"))) << detail.toStdString();
}

namespace {

// "Otevřít období...": the reason has the focus from the start, and OK
// without a reason keeps the dialog open with what was typed, saying why.
TEST_F(FrameFixture, ReopeningAsksForTheReasonInADialogThatStaysOpen)
{
    AddJourneys(3);
    std::string message;
    // The period is closed directly on the document, without its dialog, so that the only dialog
    // in this test is the one for reopening.
    ASSERT_TRUE(Doc().ClosePeriodTo("2001-12-31", message)) << message;
    QString focused, problem;
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        auto* reason = dlg->findChild<QPlainTextEdit*>(QStringLiteral("reopenReason"));
        ASSERT_NE(reason, nullptr);
        QWidget* f = dlg->focusWidget(); // the dialog's focus, also before it is active
        focused = f ? f->objectName() : QString();
        // OK with only spaces typed: refused, the dialog stays.
        reason->setPlainText(QStringLiteral("  "));
        QAbstractButton* ok = nullptr;
        for (auto* b : dlg->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Otevřít"))
                ok = b;
        ASSERT_NE(ok, nullptr);
        ok->click();
        // Both conditions are needed: the dialog must still be visible, and it must still be the
        // one that takes the input, with no message box on top.
        stayed = dlg->isVisible() && QApplication::activeModalWidget() == dlg;
        problem = dlg->findChild<QLabel*>(QStringLiteral("reopenProblem"))->text();
        // A real reason this time, so the second click closes the dialog and lets trigger()
        // return.
        reason->setPlainText(QStringLiteral("Oprava km jízdy č. 2"));
        ok->click();
    });
    Frame()->findChild<QAction*>(QStringLiteral("reopenPeriodAction"))->trigger();
    EXPECT_EQ(focused, QStringLiteral("reopenReason"));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(problem.contains(QStringLiteral("potřebuje důvod"))) << problem.toStdString();
    // An empty day means that no period is closed any more. The closing stays in the history, and
    // the reopening is added as its last entry together with the reason.
    EXPECT_EQ(Car().m_history.ClosedDay(), "");
    ASSERT_FALSE(Car().m_history.entries.empty());
    EXPECT_EQ(Car().m_history.entries.back().reason.value_or(""), "Oprava km jízdy č. 2");
}

} // namespace
// "Uzavřít období...": the dialog counts the journeys it would close and
// those without a kind or a purpose; with any such, closing asks first (Enter
// keeps the period open), and the status bar says what was closed.
TEST_F(FrameFixture, ClosingAnUnfinishedPeriodAsksAndSaysWhatWasClosed)
{
    AddJourneys(3); // February 2001, none classified
    struct Step {
        bool confirm; // the answer to the question
        bool closed;
    } steps[] = {{false, false}, {true, true}};
    for (const Step& step : steps) {
        QString counted, asked;
        bool defaultIsStorno = false;
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            auto* date = dlg->findChild<QDateEdit*>(QStringLiteral("closeDate"));
            ASSERT_NE(date, nullptr);
            date->setDate(QDate(2001, 12, 31));
            counted = dlg->findChild<QLabel*>(QStringLiteral("closeCheck"))->text();
            // The question, once it is there.
            auto* wait = new QTimer(Frame());
            wait->setInterval(5);
            // wait is captured by value because it is a local variable of the outer callback,
            // which may have returned when the timer fires. The texts are captured by reference
            // and live in the loop's body, which lasts until trigger() returns.
            QObject::connect(wait, &QTimer::timeout, [&, wait] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                // Stopped before the click so that it cannot fire again and answer twice. It is
                // deleted later, not at once, because this code runs inside its own signal.
                wait->stop();
                wait->deleteLater();
                asked = box->text();
                // Enter presses the default button, so with "Storno" as default a hasty Enter does
                // not close the period.
                defaultIsStorno = box->defaultButton() && box->defaultButton()->text() == QStringLiteral("Storno");
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == (step.confirm ? QStringLiteral("Přesto uzavřít") : QStringLiteral("Storno")))
                        b->click();
            });
            wait->start();
            static_cast<QDialog*>(dlg)->accept();
        });
        Frame()->findChild<QAction*>(QStringLiteral("closePeriodAction"))->trigger();
        // Each of the three journeys lacks both the kind and the purpose. It counts once in the
        // total of unfinished ones and once in each of the two detailed counts, so the total is 3
        // and not 6.
        const QString count = QStringLiteral("K uzavření do 31. 12. 2001 jsou 3 jízdy, z toho 3 nezařazené nebo bez "
                                             "účelu jízdy (bez druhu jízdy 3, bez účelu 3).");
        EXPECT_EQ(counted, count);
        EXPECT_TRUE(asked.startsWith(count)) << asked.toStdString();
        EXPECT_TRUE(defaultIsStorno);
        EXPECT_EQ(Car().m_history.ClosedDay(), step.closed ? "2001-12-31" : "");
    }
    // Read after both passes, so it is the message of the confirmed closing, with the number of
    // journeys that it covered.
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Období do 31. 12. 2001 je uzavřené (uzavřeno 3 jízdy)."));
}
