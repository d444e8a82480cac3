// The download command of the program end to end: the document, the Qt
// dialogs of the download and the simulated logbook unit on a
// pseudo-terminal that COM1 (or COM2) points at.  A timer plays the user:
// it answers every dialog the download brings up and writes down what it saw.
#include <algorithm>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QTest>
#include <QWidget>

#include "doc/doc_file.h"
#include "app/jizdopis_app.h"
#include "app/main_frame.h"
#include "doc/jizdopis_doc.h"
#include "model/text.h"
#include "settings/download_settings.h"
#include "settings/port_names.h"
#include "support/doc_fakes.h"
#include "dialogs/qt_download_ui.h"
#include "dialogs/qt_port_dlg.h"
#include "res/resource.h"
#include "unit_sim.h"

#include "support/qt_test_app.h"
namespace {

QApplication& App() { return testenv::QtApp(); }

// The main window: counts its paintings.
class CPaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The simulated unit on its own thread.
class CRunningUnit {
public:
    CRunningUnit(std::vector<UnitRecord> records, SSimOptions options)
        : m_unit(std::move(records), options), m_thread([this] { m_unit.Serve(m_pty); })
    {
    }
    ~CRunningUnit()
    {
        m_unit.Stop();
        m_thread.join();
    }
    const std::string& Device() const { return m_pty.DevicePath(); }
    CSimUnit& Unit() { return m_unit; }

private:
    CPty m_pty;
    CSimUnit m_unit;
    std::thread m_thread;
};

// Plays the user: answers the dialogs that come up while a download runs.
class CUser : public QObject {
public:
    // The port dialog: the button to pick (0 .. 3), or -1 for the close box.
    int portChoice = 0;
    // The retry question: answers in order, No when they run out.
    std::deque<bool> retryAnswers;
    // Cancel the progress dialog once this many journeys came (-1: never).
    int cancelAtRecords = -1;
    // The main window, repainted by the user while the progress shows.
    CPaintCounter* window = nullptr;

    int portDialogs = 0;
    std::vector<std::string> boxes;   // texts of the message boxes, in order
    std::vector<bool> boxHasYesNo;    // whether each had Yes and No
    std::vector<std::string> titles;
    std::vector<QMessageBox::Icon> icons;
    std::set<std::string> progressTexts;
    int paintsDuringProgress = 0;
    bool cancelled = false;

    CUser()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start();
    }

private:
    void Look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* port = qobject_cast<CPortDlg*>(w)) {
                ++portDialogs;
                if (portChoice < 0) {
                    port->close();
                } else {
                    port->Button(portChoice)->click();
                    port->findChild<QPushButton*>("1")->click();
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                QString text = box->text();
                if (box->textFormat() == Qt::RichText) {
                    // A path is kept on one line by markup: what the user reads.
                    EXPECT_TRUE(text.contains(QStringLiteral("white-space:nowrap"))) << text.toStdString();
                    text.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
                    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
                }
                boxes.push_back(text.toStdString());
                titles.push_back(box->windowTitle().toStdString());
                icons.push_back(box->icon());
                const bool yesNo = box->button(QMessageBox::Yes) && box->button(QMessageBox::No);
                boxHasYesNo.push_back(yesNo);
                if (yesNo) {
                    const bool yes = !retryAnswers.empty() && retryAnswers.front();
                    if (!retryAnswers.empty())
                        retryAnswers.pop_front();
                    box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
                } else {
                    box->button(QMessageBox::Ok)->click();
                }
            } else if (auto* progress = qobject_cast<QProgressDialog*>(w)) {
                progressTexts.insert(progress->labelText().toStdString());
                if (window) {
                    const int before = window->paints;
                    window->repaint();
                    if (window->paints > before)
                        ++paintsDuringProgress;
                }
                if (cancelAtRecords >= 0 && !cancelled && progress->maximum() > 0 &&
                    progress->value() >= cancelAtRecords) {
                    cancelled = true;
                    for (auto* b : progress->findChildren<QPushButton*>())
                        if (b->text() == "Cancel")
                            b->click();
                }
            }
        }
    }
    QTimer m_timer;
};

class DownloadInTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        QApplication::setApplicationDisplayName(QStringLiteral("Jizdopis"));
        m_window.resize(300, 200);
        m_window.show();
        m_ui = std::make_unique<CQtDownloadUi>(&m_window);
        m_doc.OnNewDocument();
        m_doc.SetHost(&m_host);
        m_doc.SetDownloadUi(m_ui.get());
        m_user.window = &m_window;
    }
    void TearDown() override { SetPortDevice("COM1", ""); SetPortDevice("COM2", ""); }

    static std::vector<UnitRecord> Records(int n, std::vector<int> faulty = {})
    {
        return MakeRecords(GenerateJourneys(n, 7), faulty);
    }
    void PointAt(const char* com, const std::string& device)
    {
        std::string error;
        ASSERT_TRUE(SetPortDevice(com, device, &error)) << error;
    }
    int Journeys() const { return m_doc.m_car->m_journeys.GetCount(); }

    bool m_app = (App(), true); // before any widget
    std::unique_ptr<IDocumentFile> m_files = CreateDocumentFile();
    CJizdopisDoc m_doc{*m_files};
    CPaintCounter m_window;
    std::unique_ptr<CQtDownloadUi> m_ui;
    CUser m_user;
    CScriptedHost m_host;
};

TEST_F(DownloadInTheProgram, FilesTheJourneysReportsTheFaultyOnesAndMarksTheDocument)
{
    std::filesystem::remove_all(CapturesFolder());
    CRunningUnit unit(Records(40, {3, 17}), SSimOptions{});
    PointAt("COM1", unit.Device());
    m_user.portChoice = 0;
    ASSERT_FALSE(m_doc.IsModified());
    EXPECT_TRUE(m_doc.OnCommand(ID_DOWNLOAD));
    EXPECT_EQ(m_user.portDialogs, 1);
    EXPECT_EQ(m_user.boxes, (std::vector<std::string>{"Polozek 40", " Bylo nalezeno 2 chybnych cest"}));
    for (const auto& t : m_user.titles)
        EXPECT_EQ(t, "Jizdopis");
    for (auto icon : m_user.icons)
        EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(Journeys(), 38);
    EXPECT_TRUE(m_doc.IsModified());
    ASSERT_TRUE(m_doc.m_extract);
    EXPECT_TRUE(m_doc.m_extract->HasLink());
    EXPECT_EQ(m_ui->ProgressDialog(), nullptr);
    // The greeting is over as soon as the unit answers, too soon to be sure
    // to see its text; the records' progress is shown for certain.
    EXPECT_TRUE(std::any_of(m_user.progressTexts.begin(), m_user.progressTexts.end(),
                            [](const std::string& t) { return t.rfind("Nahrávám cesty", 0) == 0; }));

    EXPECT_EQ(m_host.statuses, (std::vector<std::string>{"Nových cest: 38, již v knize: 0"}));

    // The second download: the same downloader, no port dialog, and nothing
    // new: the journeys are in the logbook already.
    CExtract* first = m_doc.m_extract.get();
    m_user.boxes.clear();
    m_doc.SetModifiedFlag(false);
    EXPECT_TRUE(m_doc.OnCommand(ID_DOWNLOAD));
    EXPECT_EQ(m_doc.m_extract.get(), first);
    EXPECT_EQ(m_user.portDialogs, 1);
    EXPECT_EQ(Journeys(), 38);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_host.statuses.back(), "Nových cest: 0, již v knize: 38");

    // With the option set, the same journeys are filed again.
    ASSERT_TRUE(SetKeepDuplicatesSetting(true));
    EXPECT_TRUE(m_doc.OnCommand(ID_DOWNLOAD));
    ASSERT_TRUE(SetKeepDuplicatesSetting(false));
    EXPECT_EQ(Journeys(), 76);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_host.statuses.back(), "Nahráno cest: 38, z toho již dříve v knize: 38");
    EXPECT_EQ(unit.Unit().Dumps(), 3);
    // Each download's bytes are kept.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(CapturesFolder()), {}), 3);
}

// In the program: a journey the user corrected or deleted after a download
// does not come back with the next one; journeys filed into the closed
// period stay, and a warning names the period and the journeys.
TEST_F(DownloadInTheProgram, CorrectedJourneysStayAndTheClosedPeriodIsWarnedOf)
{
    std::vector<CJourney> sent = GenerateJourneys(3, 7);
    sent[0].m_destination = Utf8ToCp1250("Prha");
    CRunningUnit unit(MakeRecords(sent), SSimOptions{});
    PointAt("COM1", unit.Device());
    m_user.portChoice = 0;
    EXPECT_TRUE(m_doc.OnCommand(ID_DOWNLOAD));
    ASSERT_EQ(Journeys(), 3);
    EXPECT_TRUE(m_host.messages.empty());
    for (auto& j : m_doc.m_car->m_journeys)
        if (j->m_destination == Utf8ToCp1250("Prha"))
            j->m_destination = Utf8ToCp1250("Praha");
    m_doc.m_car->m_journeys.RemoveAt(2);
    m_doc.m_car->Recount();
    m_doc.SetModifiedFlag(false);
    EXPECT_TRUE(m_doc.OnCommand(ID_DOWNLOAD));
    EXPECT_EQ(Journeys(), 2);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_host.statuses.back(), "Nových cest: 0, již v knize nebo odebráno: 3");

    // The unit holds one more journey, of a period closed meanwhile.
    std::string message;
    ASSERT_TRUE(m_doc.ClosePeriodTo("2099-12-31", message)) << message;
    EXPECT_EQ(m_host.statuses.back(), "Období do 31. 12. 2099 je uzavřené (uzavřeno 2 jízdy).");
    std::vector<CJourney> held = sent;
    held.push_back(sent[1]);
    held.back().m_start += 60;
    held.back().m_destination = Utf8ToCp1250("Zlín");
    CRunningUnit more(MakeRecords(held), SSimOptions{});
    m_doc.m_extract.reset(); // the port goes to the other unit
    PointAt("COM1", more.Device());
    m_host.messages.clear();
    EXPECT_TRUE(m_doc.OnCommand(ID_DOWNLOAD));
    EXPECT_EQ(Journeys(), 3);
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].rfind("Stahování uložilo 1 jízdu do uzavřeného období (do 31. 12. 2099):\n  ", 0), 0u)
        << m_host.messages[0];
    for (const auto& j : m_doc.m_car->m_journeys) {
        if (j->m_destination == Utf8ToCp1250("Zlín")) {
            EXPECT_NE(m_host.messages[0].find(DescribeJourney(*j)), std::string::npos) << m_host.messages[0];
        }
    }
    EXPECT_NE(m_doc.m_car->m_history.entries.back().after.find("v uzavřeném období: 1"), std::string::npos);
}

TEST_F(DownloadInTheProgram, NothingFiledLeavesTheDocumentUnmodified)
{
    CRunningUnit unit(Records(0), SSimOptions{});
    PointAt("COM1", unit.Device());
    m_doc.OnCommand(ID_DOWNLOAD);
    EXPECT_EQ(m_user.boxes, (std::vector<std::string>{"Polozek 0"}));
    EXPECT_EQ(Journeys(), 0);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(DownloadInTheProgram, TheCloseBoxOfThePortDialogKeepsCom1)
{
    CRunningUnit unit(Records(5), SSimOptions{});
    PointAt("COM1", unit.Device());
    PointAt("COM2", "/nonexistent/tty");
    m_user.portChoice = -1;
    m_doc.OnCommand(ID_DOWNLOAD);
    EXPECT_EQ(m_user.portDialogs, 1);
    EXPECT_EQ(m_user.boxes, (std::vector<std::string>{"Polozek 5"}));
    EXPECT_EQ(Journeys(), 5);
}

TEST_F(DownloadInTheProgram, APortThatCannotBeOpenedIsReportedAndAskedForAgain)
{
    CRunningUnit unit(Records(5), SSimOptions{});
    PointAt("COM1", unit.Device());
    PointAt("COM2", "/nonexistent/tty");
    m_user.portChoice = 1;
    m_doc.OnCommand(ID_DOWNLOAD);
    ASSERT_EQ(m_user.boxes.size(), 1u);
    EXPECT_EQ(m_user.boxes[0].rfind("Chyba serioveho portu\n\nZařízení /nonexistent/tty neexistuje.", 0), 0u)
        << m_user.boxes[0];
    EXPECT_EQ(m_user.icons.back(), QMessageBox::Warning);
    EXPECT_FALSE(m_doc.IsModified());
    // The next download asks for the port again; COM 1 works.
    m_user.portChoice = 0;
    m_doc.OnCommand(ID_DOWNLOAD);
    EXPECT_EQ(m_user.portDialogs, 2);
    EXPECT_EQ(Journeys(), 5);
}

TEST_F(DownloadInTheProgram, NoGreetingAsksToRetryAndNoClosesTheLink)
{
    SSimOptions options;
    options.greeting = SSimOptions::EGreeting::None;
    CRunningUnit unit(Records(5), options);
    PointAt("COM1", unit.Device());
    m_user.retryAnswers = {true, false}; // try again once, then give up
    m_doc.OnCommand(ID_DOWNLOAD);
    const std::string retry = "Nemohu se pripojit ke knize jizd! Chcete to zkusit znova?";
    EXPECT_EQ(m_user.boxes, (std::vector<std::string>{retry, retry}));
    EXPECT_EQ(m_user.boxHasYesNo, (std::vector<bool>{true, true}));
    EXPECT_EQ(m_user.icons, (std::vector<QMessageBox::Icon>{QMessageBox::Warning, QMessageBox::Warning}));
    EXPECT_EQ(unit.Unit().Greetings(), 2);
    EXPECT_FALSE(m_doc.m_extract->HasLink());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_ui->ProgressDialog(), nullptr);
    // After No the port is asked for again.
    m_doc.OnCommand(ID_DOWNLOAD);
    EXPECT_EQ(m_user.portDialogs, 2);
}

TEST_F(DownloadInTheProgram, ProgressShowsTheRecordsAndCancelKeepsWhatCameAndTheLink)
{
    SSimOptions options;
    options.paced = true; // 960 bytes a second: 82 bytes a journey, about 12 a second
    CRunningUnit unit(Records(60), options);
    PointAt("COM1", unit.Device());
    m_user.cancelAtRecords = 4;
    m_doc.OnCommand(ID_DOWNLOAD);
    ASSERT_TRUE(m_user.cancelled);
    EXPECT_EQ(m_doc.m_extract->GetLastReport().outcome, EDownloadOutcome::Cancelled);
    const int filed = Journeys();
    EXPECT_GE(filed, 4);
    EXPECT_LT(filed, 60);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_user.boxes, (std::vector<std::string>{"Polozek 60"}));
    bool sawCount = false;
    for (const auto& t : m_user.progressTexts)
        sawCount |= t.rfind("Nahrávám cesty: ", 0) == 0 && t.find(" z 60") != std::string::npos;
    EXPECT_TRUE(sawCount);
    EXPECT_GT(m_user.paintsDuringProgress, 0); // the main window was painted meanwhile
    EXPECT_EQ(m_ui->ProgressDialog(), nullptr);
    EXPECT_TRUE(m_doc.m_extract->HasLink());
}

// The program itself: "Na&hrát" from the menu of the main window.
TEST(DownloadFromTheMenu, FilesTheJourneysAndExitWouldAskToSaveThem)
{
    App();
    CRunningUnit unit(MakeRecords(GenerateJourneys(25, 3)), SSimOptions{});
    std::string error;
    ASSERT_TRUE(SetPortDevice("COM1", unit.Device(), &error)) << error;
    {
        CJizdopisApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CUser user;
        QAction* download = app.MainFrame()->Action(ID_DOWNLOAD);
        ASSERT_TRUE(download);
        EXPECT_EQ(download->text().toStdString(), "Na&hrát");
        download->trigger();
        EXPECT_EQ(user.portDialogs, 1);
        EXPECT_EQ(user.boxes, (std::vector<std::string>{"Polozek 25"}));
        EXPECT_EQ(app.Document().m_car->m_journeys.GetCount(), 25);
        EXPECT_TRUE(app.Document().IsModified());
        app.Document().SetModifiedFlag(false); // no save question at the end
        app.ExitInstance();
    }
    SetPortDevice("COM1", "");
}

TEST(DownloadFromTheMenu, CancelSaysHowManyJourneysWereKept)
{
    App();
    SSimOptions options;
    options.paced = true;
    CRunningUnit unit(MakeRecords(GenerateJourneys(60, 3)), options);
    std::string error;
    ASSERT_TRUE(SetPortDevice("COM1", unit.Device(), &error)) << error;
    {
        CJizdopisApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CUser user;
        user.cancelAtRecords = 3;
        app.MainFrame()->Action(ID_DOWNLOAD)->trigger();
        ASSERT_TRUE(user.cancelled);
        const int kept = app.Document().m_car->m_journeys.GetCount();
        EXPECT_GE(kept, 3);
        EXPECT_EQ(app.MainFrame()->MessageText().toStdString(),
                  "Nahrávání bylo zrušeno, ponecháno cest: " + std::to_string(kept));
        app.Document().SetModifiedFlag(false);
        app.ExitInstance();
    }
    SetPortDevice("COM1", "");
}

// Started from the toolbar button, the download ends with the pointer on
// the button: its prompt shows while it is pointed at, and the count comes
// back when it is left; the next command clears it.
TEST(DownloadFromTheToolbar, TheCountStaysInTheStatusLineUntilTheNextCommand)
{
    App();
    CRunningUnit unit(MakeRecords(GenerateJourneys(20, 3)), SSimOptions{});
    std::string error;
    ASSERT_TRUE(SetPortDevice("COM1", unit.Device(), &error)) << error;
    {
        CJizdopisApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame& frame = *app.MainFrame();
        frame.show();
        CUser user;
        QWidget* button = frame.ToolBar()->widgetForAction(frame.Action(ID_DOWNLOAD));
        ASSERT_TRUE(button);
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(button, &enter);
        EXPECT_EQ(frame.MessageText().toStdString(), "Nahraje cesty z Stopovniku do počítače.");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(app.Document().m_car->m_journeys.GetCount(), 20);
        const std::string counts = "Nových cest: 20, již v knize: 0";
        EXPECT_EQ(frame.MessageText().toStdString(), counts);
        QApplication::sendEvent(button, &enter);
        EXPECT_EQ(frame.MessageText().toStdString(), "Nahraje cesty z Stopovniku do počítače.");
        QApplication::sendEvent(button, &leave);
        EXPECT_EQ(frame.MessageText().toStdString(), counts);
        // A menu opened and closed brings it back as well.
        frame.ShowPrompt(ID_FILE_NEW);
        frame.ShowIdle();
        EXPECT_EQ(frame.MessageText().toStdString(), counts);

        // The next command: "Ready" again.
        app.Document().m_car->m_selected = 0;
        ASSERT_TRUE(frame.OnCommand(ID_JOURNEY_DELETE));
        EXPECT_EQ(frame.MessageText().toStdString(), "Ready");
        frame.ShowIdle();
        EXPECT_EQ(frame.MessageText().toStdString(), "Ready");
        app.Document().SetModifiedFlag(false);
        app.ExitInstance();
    }
    SetPortDevice("COM1", "");
}

// Enter in the progress dialog does not cancel the download: one meant
// for the box just before it must do no harm.
TEST(DownloadProgress, EnterDoesNotCancel)
{
    App();
    CPaintCounter window;
    window.show();
    CQtDownloadUi ui(&window);
    SDownloadProgress p;
    p.phase = EDownloadPhase::Dump;
    p.announced = 10;
    p.records = 2;
    ui.Progress(p);
    QProgressDialog* dialog = ui.ProgressDialog();
    ASSERT_TRUE(dialog);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != dialog && !dialog->isAncestorOf(focus)))
        focus = dialog;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    }
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(focus, static_cast<Qt::Key>(key));
        ui.Progress(p);
        EXPECT_FALSE(ui.IsCancelled());
        EXPECT_TRUE(dialog->isVisible());
    }
    ui.Finished();
}

// More journeys than the unit announced: the bar neither stands full nor
// runs past its end; it shows that the download goes on.
TEST(DownloadProgress, AWrongCountNeverFillsOrOverrunsTheBar)
{
    App();
    CPaintCounter window;
    window.show();
    CQtDownloadUi ui(&window);
    SDownloadProgress p;
    p.phase = EDownloadPhase::Dump;
    p.announced = 5;
    for (int records : {0, 3, 5, 6, 50}) {
        SCOPED_TRACE(records);
        p.records = records;
        ui.Progress(p);
        QProgressDialog* dialog = ui.ProgressDialog();
        ASSERT_TRUE(dialog);
        if (records <= p.announced) {
            EXPECT_EQ(dialog->maximum(), 5);
            EXPECT_EQ(dialog->value(), records);
        } else {
            EXPECT_EQ(dialog->maximum(), 0); // busy: it moves
        }
        EXPECT_LE(dialog->value(), dialog->maximum());
    }
    ui.Finished();
}

TEST(DownloadProgressText, NamesThePhaseAndCountsTheJourneys)
{
    struct Case {
        EDownloadPhase phase;
        int records, announced;
        const char* text;
    };
    const Case cases[] = {
        {EDownloadPhase::Greeting, 0, 0, "Spojení se stopovníkem…"},
        {EDownloadPhase::Count, 0, 0, "Zjišťuji počet cest…"},
        {EDownloadPhase::Dump, 12, 150, "Nahrávám cesty: 12 z 150"},
        {EDownloadPhase::Dump, 3, 0, "Nahrávám cesty: 3"}, // no count announced
        {EDownloadPhase::Dump, 5, 5, "Nahrávám cesty: 5 z 5"},
        {EDownloadPhase::Dump, 6, 5, "Nahrávám cesty: 6"}, // a wrong count: never "6 z 5"
    };
    for (const Case& c : cases) {
        SDownloadProgress p;
        p.phase = c.phase;
        p.records = c.records;
        p.announced = c.announced;
        EXPECT_EQ(CQtDownloadUi::ProgressText(p).toStdString(), c.text);
    }
}

} // namespace
