// "Kniha jízd" as users meet it in the program, offscreen: a window beside
// the main window that follows the document, opens where the journeys are
// and as it was left, the kind and Delete from the keyboard, closed journeys
// that look closed; "Tankování..." with litres as kept; what the status bar
// says after an export and a reopening.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/jizdopis_app.h"
#include "app/logbook_window.h"
#include "app/main_frame.h"
#include "dialogs/qt_export_dlg.h"
#include "dialogs/qt_logbook_dlgs.h"
#include "doc/jizdopis_doc.h"
#include "model/document_file.h"
#include "model/history.h"
#include "res/resource.h"
#include "settings/settings_file.h"
#include "support/logbook_fixture.h"
#include "support/qt_test_app.h"
#include "support/test_env.h"
#include "view/qt_jizdopis_view.h"

namespace {

using Col = CLogbookTable;

class LogbookWindowAsUsersMeetIt : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::QtApp();
        std::filesystem::remove(SettingsFilePath()); // nothing remembered
        ASSERT_TRUE(m_app.InitInstance({}));
        m_app.Document().m_car = logbookfixture::MakeCar();
        m_app.Document().SetModifiedFlag(false);
        m_app.Document().UpdateAllViews();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_app.Document().SetModifiedFlag(false);
        m_app.ExitInstance();
    }
    // The window as the menu command opens it.
    CLogbookWindow* Open()
    {
        m_app.MainFrame()->findChild<QAction*>(QStringLiteral("logbookAction"))->trigger();
        QApplication::processEvents();
        return m_app.MainFrame()->findChild<CLogbookWindow*>();
    }
    const CJourneyDetails& Details(int index)
    {
        return m_app.Document().m_car->m_journeys.GetAt(index)->m_details.Get();
    }
    static void Key(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
    }

    bool m_qt = (testenv::QtApp(), true);
    CJizdopisApp m_app;
};

// The window is no dialog that holds the program: the main window and the
// odometer's dialog are used beside it, and it follows what they change.
TEST_F(LogbookWindowAsUsersMeetIt, StaysBesideTheMainWindowAndFollowsTheDocument)
{
    CLogbookWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Open(), window) << "the command again brings the one window forward";
    EXPECT_EQ(m_app.MainFrame()->findChildren<CLogbookWindow*>().size(), 1);

    // "Stav tachometru..." while the window is open: the window counts the
    // odometer from the new reading.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<COdometerDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->ask = [](const QString&) { return true; };
        dlg->edit = [](COdometerReading& r) {
            r = {logbookfixture::At(2024, 1, 1, 0, 0), 60000};
            return true;
        };
        dlg->Table()->setCurrentCell(0, 0);
        dlg->findChild<QPushButton*>("change")->click();
        dlg->accept();
    });
    m_app.MainFrame()->findChild<QAction*>(QStringLiteral("odometerAction"))->trigger();
    EXPECT_EQ(window->Model()->index(0, Col::OdometerStart).data().toString(), QStringLiteral("60000"));

    // A journey added in the main window comes into the rows.
    logbookfixture::AddJourney(*m_app.Document().m_car, logbookfixture::At(2024, 1, 30, 9, 0), "Tábor", "Šimek", 90,
                               80);
    m_app.Document().UpdateAllViews();
    EXPECT_EQ(window->Model()->rowCount(), 7);

    // A new document: the window shows its car, with nothing to undo.
    ASSERT_TRUE(window->EditCell(3, Col::Purpose, QStringLiteral("Servis")));
    m_app.Document().SetModifiedFlag(false);
    ASSERT_TRUE(m_app.MainFrame()->OnCommand(ID_FILE_NEW));
    QApplication::processEvents();
    EXPECT_EQ(window->Model()->rowCount(), 0);
    EXPECT_FALSE(window->CanUndo());
    EXPECT_EQ(&window->Rows().Car(), m_app.Document().m_car.get());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_app.MainFrame()->findChild<CLogbookWindow*>(), nullptr) << "closed, it is gone";
}

// A double-click on a journey's cell that is not edited shows it in the
// main list and brings the main window forward.
TEST_F(LogbookWindowAsUsersMeetIt, DoubleClickShowsTheJourneyInTheMainWindowRaised)
{
    CLogbookWindow* window = Open();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    CLogbookTableView* table = window->Table();
    const QRect cell = table->visualRect(window->Model()->index(4, Col::Destination));
    // As the window system gives it: press, release, press, double-click.
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       table->viewport()->mapTo(window, cell.center()));
    EXPECT_EQ(m_app.Document().m_car->m_first + m_app.Document().m_car->m_selected, 4);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_app.MainFrame(); }));
}

// Without a period remembered it opens on the latest month with journeys,
// not on an empty month of today; then on the period last shown for the
// document, with the size and the columns it was left with.
TEST_F(LogbookWindowAsUsersMeetIt, OpensWhereTheJourneysAreAndAsItWasLeft)
{
    const std::string path = testenv::MakeTempSubdir("logbook-window-period") + "/auto.jzd";
    ASSERT_TRUE(SaveDocument(path, *logbookfixture::MakeCar()).Ok());
    ASSERT_EQ(m_app.Document().OpenDocumentFile(path), CJizdopisDoc::OpenResult::Opened);

    CLogbookWindow* window = Open();
    ASSERT_NE(window, nullptr);
    const SummaryPeriod january{CDate{2024, 1, 1}, CDate{2024, 1, 31}};
    EXPECT_EQ(window->Period(), january); // today lies years after
    EXPECT_EQ(window->Model()->rowCount(), 6);

    const SummaryPeriod tenDays{CDate{2024, 1, 1}, CDate{2024, 1, 10}};
    window->SetPeriod(tenDays);
    // (No smaller than the form allows: its fonts differ between systems.)
    window->resize(QSize(740, 480).expandedTo(window->minimumSizeHint()));
    const QSize left = window->size();
    window->Table()->setColumnWidth(Col::Purpose, 333);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Period(), tenDays);
    EXPECT_EQ(window->Model()->rowCount(), 3);
    EXPECT_EQ(window->size(), left);
    EXPECT_EQ(window->Table()->columnWidth(Col::Purpose), 333);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::remove(SettingsFilePath());
}

// The kind cell with real keys: "so" reaches soukromá, "sl" služební; Delete
// empties an edited cell (undone with Ctrl+Z).
TEST_F(LogbookWindowAsUsersMeetIt, KindByItsFirstLettersAndDeleteEmptiesACell)
{
    CLogbookWindow* window = Open();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    CLogbookTableView* table = window->Table();
    const struct {
        int row;
        const char* typed;
        JourneyKind kind;
    } cases[] = {{3, "so", JourneyKind::Private},
                 {4, "sl", JourneyKind::Business},
                 {1, "sou", JourneyKind::Private},
                 {0, "ps", JourneyKind::Business}};
    for (const auto& c : cases) {
        table->setCurrentIndex(window->Model()->index(c.row, Col::Kind));
        table->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([table] { return QApplication::focusWidget() == table; }));
        for (const char* k = c.typed; *k; ++k) {
            QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*k)));
            QApplication::processEvents();
        }
        ASSERT_NE(table->findChild<QComboBox*>(), nullptr) << c.typed;
        Key(Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Details(c.row).Kind(), c.kind) << c.typed;
    }

    // Delete on the purpose of journey 3 empties it; Ctrl+Z brings it back.
    table->setCurrentIndex(window->Model()->index(2, Col::Purpose));
    table->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([table] { return QApplication::focusWidget() == table; }));
    Key(Qt::Key_Delete);
    EXPECT_EQ(Details(2).Purpose(), "");
    EXPECT_EQ(table->findChild<QLineEdit*>(), nullptr) << "no editor opened by Delete";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Details(2).Purpose(), "Jednání u zákazníka");
    // Delete on a cell that is not edited changes nothing.
    table->setCurrentIndex(window->Model()->index(2, Col::Destination));
    Key(Qt::Key_Delete);
    EXPECT_EQ(window->Model()->index(2, Col::Destination).data().toString(), QStringLiteral("Brno"));
}

// "Stejné pro stejný cíl" is there only where it changes something; closed
// journeys look closed, are not edited, and the status line says so; the
// number column holds six digits.
TEST_F(LogbookWindowAsUsersMeetIt, GreyedCommandsClosedRowsAndWideNumbers)
{
    CLogbookWindow* window = Open();
    ASSERT_NE(window, nullptr);
    auto* same = window->findChild<QPushButton*>(QStringLiteral("sameForDestination"));
    CLogbookTableView* table = window->Table();
    const struct {
        int row;
        bool enabled;
    } cases[] = {{2, true}, {0, false}, {5, false}};
    for (const auto& c : cases) {
        table->setCurrentIndex(window->Model()->index(c.row, Col::Purpose));
        EXPECT_EQ(same->isEnabled(), c.enabled) << c.row;
    }

    std::string message;
    ASSERT_TRUE(m_app.Document().ClosePeriodTo("2024-01-10", message)) << message;
    const QModelIndex closed = window->Model()->index(2, Col::Purpose);
    const QModelIndex open = window->Model()->index(3, Col::Purpose);
    EXPECT_TRUE(closed.data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(closed.data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(closed.flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(open.data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(open.flags() & Qt::ItemIsEditable);
    table->setCurrentIndex(closed);
    EXPECT_TRUE(window->CountLabel()->text().contains(QStringLiteral("období do 10. 1. 2024 je uzavřené")));
    EXPECT_TRUE(window->CountLabel()->text().endsWith(QStringLiteral("jízda č. 3 je uzavřená, měnit ji nelze")));
    table->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(table->findChild<QLineEdit*>(), nullptr) << "a closed journey is not edited";

    const QFontMetrics fm = table->fontMetrics();
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
    EXPECT_GE(table->columnWidth(Col::Number), fm.horizontalAdvance(QStringLiteral("999999")) + margins);
}

// "Tankování...": litres with three decimals are shown with three, and a
// change of another field keeps them as they were.
TEST_F(LogbookWindowAsUsersMeetIt, RefuelLitresShownAsKept)
{
    std::vector<CRefuel> refuels = m_app.Document().m_car->m_refuels;
    refuels[1].m_millilitres = 45125;
    CRefuelDlg dlg(refuels, m_app.MainFrame());
    EXPECT_EQ(dlg.Table()->item(1, 1)->text(), QStringLiteral("45,125"));
    EXPECT_EQ(dlg.Table()->item(0, 1)->text(), QStringLiteral("40,00"));
    QString shown;
    QTimer::singleShot(0, [&shown] {
        QWidget* form = QApplication::activeModalWidget();
        ASSERT_NE(form, nullptr);
        for (QLineEdit* e : form->findChildren<QLineEdit*>())
            if (e->accessibleName() == QStringLiteral("Litrů"))
                shown = e->text();
        static_cast<QDialog*>(form)->accept();
    });
    dlg.Table()->setCurrentCell(1, 0);
    dlg.findChild<QPushButton*>(QStringLiteral("change"))->click();
    EXPECT_EQ(shown, QStringLiteral("45,125"));
    EXPECT_EQ(dlg.Records()[1].m_millilitres, 45125);
}

// After an export and a reopening the main window's status bar says what
// happened; the export is offered under the plate and the period.
TEST_F(LogbookWindowAsUsersMeetIt, StatusBarSaysWhatAnExportAndAReopeningDid)
{
    const std::string dir = testenv::MakeTempSubdir("logbook-window-export");
    QString offered;
    QTimer::singleShot(0, [&] {
        auto* choice = qobject_cast<CExportDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        choice->CsvButton()->setChecked(true);
        QTimer::singleShot(0, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(files, nullptr);
            offered = QFileInfo(files->selectedFiles().value(0)).fileName();
            files->selectFile(QString::fromStdString(dir + "/export.csv"));
            static_cast<QDialog*>(files)->accept();
        });
        choice->accept();
    });
    m_app.MainFrame()->findChild<QAction*>(QStringLiteral("exportAction"))->trigger();
    EXPECT_EQ(offered, QStringLiteral("3B7 1234.csv")); // all journeys: the plate alone
    EXPECT_TRUE(std::filesystem::exists(dir + "/export.csv"));
    EXPECT_EQ(m_app.MainFrame()->MessageText(),
              QStringLiteral("Export hotov: 6 cest (všechny cesty) do souboru ") +
                  QDir::toNativeSeparators(QString::fromStdString(dir + "/export.csv")));

    std::string message;
    ASSERT_TRUE(m_app.Document().ClosePeriodTo("2024-01-10", message)) << message;
    EXPECT_TRUE(m_app.MainFrame()->MessageText().startsWith(QStringLiteral("Období do 10. 1. 2024 je uzavřené")));
    ASSERT_TRUE(m_app.Document().ReopenPeriod("Oprava účelu jízdy", message)) << message;
    EXPECT_EQ(m_app.MainFrame()->MessageText(),
              QStringLiteral("Období do 10. 1. 2024 je znovu otevřené; důvod je zapsán v historii změn."));
}

} // namespace
