// The logbook in the program: the "Kniha jízd" window offscreen, the
// odometer and refuelling dialogs, and --logbook-pdf run as a program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>
#include <QCompleter>
#include <QAbstractItemView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <cctype>
#include <filesystem>
#include <string>

#include "app/jizdopis_app.h"
#include "app/logbook_window.h"
#include "app/main_frame.h"
#include "dialogs/qt_logbook_dlgs.h"
#include "doc/jizdopis_doc.h"
#include "doc/logbook_edit.h"
#include "model/document_file.h"
#include "model/history.h"
#include "support/logbook_fixture.h"
#include "support/qt_test_app.h"
#include "support/shell.h"
#include "support/test_env.h"
#include "view/qt_jizdopis_view.h"
#include "view/qt_print_commands.h"

namespace {

using Col = CLogbookTable;

QApplication& App() { return testenv::QtApp(); }

class LogbookInTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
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
    const CJourneyDetails& Details(int index) { return m_app.Document().m_car->m_journeys.GetAt(index)->m_details.Get(); }

    bool m_qt = (App(), true);
    CJizdopisApp m_app;
};

TEST_F(LogbookInTheProgram, MenuHasTheLogbookCommands)
{
    QStringList names;
    for (QAction* a : m_app.MainFrame()->menuBar()->actions().front()->menu()->actions())
        names << a->text();
    for (const char* t : {"Kniha &jízd...", "Stav ta&chometru...", "T&ankování..."})
        EXPECT_TRUE(names.contains(QString::fromUtf8(t))) << t;
}

TEST_F(LogbookInTheProgram, EditAPurposeInTheTableAndUndoIt)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetToday(CDate{2024, 1, 15});
    window.show();
    window.ChooseQuick(QuickPeriod::ThisMonth);
    ASSERT_EQ(window.Model()->rowCount(), 6);
    EXPECT_EQ(window.CountLabel()->text(), QStringLiteral("Cest v období: 6, nezařazených: 4"));
    // The suggested origin is grey.
    EXPECT_TRUE(window.Model()->index(1, Col::Origin).data(Qt::ForegroundRole).isValid());

    // Typing into the purpose cell: Enter edits, the text goes into the journey.
    CLogbookTableView* table = window.Table();
    table->setCurrentIndex(window.Model()->index(3, Col::Purpose));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    auto* editor = table->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->completer()); // the document's purposes offered
    editor->setText(QStringLiteral("Nákup materiálu"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Details(3).Purpose(), "Nákup materiálu");
    EXPECT_TRUE(m_app.Document().IsModified());
    EXPECT_EQ(window.Model()->index(3, Col::Purpose).data().toString(), QStringLiteral("Nákup materiálu"));

    // Tab goes to the next edited cell: kind, then note.
    table->setCurrentIndex(window.Model()->index(3, Col::Purpose));
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_EQ(table->currentIndex().column(), Col::Kind);
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_EQ(table->currentIndex().column(), Col::Note);
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_EQ(table->currentIndex().row(), 4);
    EXPECT_EQ(table->currentIndex().column(), Col::Origin);

    // Ctrl+D copies the cell above; undo takes it back, then the purpose.
    table->setCurrentIndex(window.Model()->index(3, Col::Kind));
    QTest::keyClick(table, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Details(3).Kind(), JourneyKind::Business);
    EXPECT_TRUE(window.Undo());
    EXPECT_EQ(Details(3).Kind(), JourneyKind::Unclassified);
    EXPECT_TRUE(window.Undo());
    EXPECT_EQ(Details(3).Purpose(), "");
    EXPECT_FALSE(window.Undo());

    // A broken rule is told and changes nothing.
    QString told;
    window.showError = [&told](const QString& t) { told = t; };
    EXPECT_FALSE(window.EditCell(0, Col::Kind, QStringLiteral("firemní")));
    EXPECT_FALSE(told.isEmpty());
}

TEST_F(LogbookInTheProgram, SetSeveralRowsAndTheSameDestination)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    CLogbookTableView* table = window.Table();
    table->selectionModel()->clear();
    for (int row : {0, 1, 3})
        table->selectionModel()->select(window.Model()->index(row, Col::Date), QItemSelectionModel::Select);
    EXPECT_TRUE(window.SetForSelected(std::string("Servis"), JourneyKind::Private));
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(Details(i).Purpose(), "Servis");
        EXPECT_EQ(Details(i).Kind(), JourneyKind::Private);
    }
    EXPECT_EQ(Details(4).Kind(), JourneyKind::Unclassified);
    EXPECT_EQ(window.CountLabel()->text(), QStringLiteral("Cest v období: 6, nezařazených: 1"));

    // The journey to Brno that is business: the last unclassified one to Brno follows it.
    EXPECT_TRUE(window.SameForDestination(2));
    EXPECT_EQ(Details(4).Kind(), JourneyKind::Business);
    EXPECT_EQ(Details(4).Purpose(), "Jednání u zákazníka");
    EXPECT_EQ(Details(0).Kind(), JourneyKind::Private); // classified already: left alone
}

TEST_F(LogbookInTheProgram, TheKindIsTypedWithItsLetter)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    window.show();
    CLogbookTableView* table = window.Table();
    table->setFocus();
    // The letter opens the cell and chooses the kind; Enter takes it.
    const struct {
        int row;
        Qt::Key key;
        JourneyKind kind;
    } cases[] = {{3, Qt::Key_P, JourneyKind::Private}, {4, Qt::Key_S, JourneyKind::Business}};
    for (const auto& c : cases) {
        table->setCurrentIndex(window.Model()->index(c.row, Col::Kind));
        QTest::keyClick(table, c.key);
        auto* editor = table->findChild<QComboBox*>();
        ASSERT_TRUE(editor) << c.row;
        // The kinds are shown whole, not cut to the column's width.
        EXPECT_GE(editor->width(), editor->sizeHint().width());
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the editor gone
        EXPECT_EQ(Details(c.row).Kind(), c.kind) << c.row;
    }
}

TEST_F(LogbookInTheProgram, SameDestinationFromAJourneyWithNothingToGive)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    ASSERT_TRUE(window.EditCell(4, Col::Purpose, QStringLiteral("Servis")));
    // Row 0 goes to Brno too, with neither purpose nor kind: the purpose of
    // row 4 stays, and the window says why nothing changed.
    EXPECT_FALSE(window.SameForDestination(0));
    EXPECT_EQ(Details(4).Purpose(), "Servis");
    EXPECT_TRUE(window.CountLabel()->text().endsWith(QStringLiteral("vybraná cesta nemá účel ani druh jízdy")));
}

TEST_F(LogbookInTheProgram, PurposesSetForSeveralRowsAreOfferedAgain)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    window.show();
    CLogbookTableView* table = window.Table();
    table->selectionModel()->clear();
    for (int row : {0, 1})
        table->selectionModel()->select(window.Model()->index(row, Col::Date), QItemSelectionModel::Select);
    const QString purpose = QStringLiteral("Stěhování kanceláře do nové budovy");
    ASSERT_TRUE(window.SetForSelected(purpose.toStdString(), std::nullopt));

    table->setCurrentIndex(window.Model()->index(3, Col::Purpose));
    table->edit(table->currentIndex());
    auto* editor = table->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->completer());
    auto* offered = qobject_cast<QStringListModel*>(editor->completer()->model());
    ASSERT_TRUE(offered);
    EXPECT_TRUE(offered->stringList().contains(purpose));
    // The list of purposes is wide enough to read them, not cut to the cell.
    EXPECT_GE(editor->completer()->popup()->minimumWidth(), editor->fontMetrics().horizontalAdvance(purpose));
}

TEST_F(LogbookInTheProgram, TheWindowFitsTheScreenAndItsTextsFitTheirPlaces)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.show();
    QApplication::processEvents();
    const QRect room = window.screen()->availableGeometry();
    EXPECT_LE(window.frameGeometry().width(), room.width());
    EXPECT_LE(window.frameGeometry().height(), room.height());

    // Destinations and drivers as the unit gives them are not cut.
    const QFontMetrics fm = window.Table()->fontMetrics();
    const int margins = 2 * (window.Table()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
    for (const char* text : {"Plzeň, Americká 12", "Praha – sklad Zličín", "Ústí nad Labem-Předlice"}) {
        for (int c : {Col::Origin, Col::Destination})
            EXPECT_GE(window.Table()->columnWidth(c), fm.horizontalAdvance(QString::fromUtf8(text)) + margins)
                << text << " in " << Col::Header(c);
    }
    for (const char* text : {"Eva Dvořáková", "Jiří Šťastný", "Kateřina Nováková"})
        EXPECT_GE(window.Table()->columnWidth(Col::Driver), fm.horizontalAdvance(QString::fromUtf8(text)) + margins)
            << text;
    // The make and model field shows its example whole.
    QLineEdit* make = window.MakeEdit();
    EXPECT_GE(make->width(), make->fontMetrics().horizontalAdvance(make->placeholderText()) + 12);
}

TEST_F(LogbookInTheProgram, OnlyUnclassifiedFilterAndShowingInTheList)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    window.findChild<QCheckBox*>("onlyUnclassified")->setChecked(true);
    ASSERT_EQ(window.Model()->rowCount(), 4);
    EXPECT_EQ(window.Model()->index(2, Col::Number).data().toString(), QStringLiteral("4"));
    // A journey classified in the filtered table leaves it once the cursor
    // leaves it (until then its row stays for the keys that finish it).
    window.Table()->setCurrentIndex(window.Model()->index(0, Col::Kind));
    EXPECT_TRUE(window.EditCell(0, Col::Kind, QStringLiteral("služební")));
    QApplication::processEvents();
    EXPECT_EQ(window.Model()->rowCount(), 4);
    window.Table()->setCurrentIndex(window.Model()->index(1, Col::Kind));
    QApplication::processEvents();
    EXPECT_EQ(window.Model()->rowCount(), 3);
    EXPECT_EQ(window.Model()->index(window.Table()->currentIndex().row(), Col::Number).data().toString(),
              QStringLiteral("2"));
    EXPECT_TRUE(window.CountLabel()->text().startsWith(QStringLiteral("Cest v období: 6, nezařazených: 3")));
    window.findChild<QCheckBox*>("onlyUnclassified")->setChecked(false);
    EXPECT_EQ(window.Model()->rowCount(), 6);

    // The journey of a row in the main list.
    EXPECT_TRUE(window.ShowInList(4));
    EXPECT_EQ(m_app.Document().m_car->m_first + m_app.Document().m_car->m_selected, 4);
}

// The keys of a user who fills a journey in the filtered table: Enter,
// the purpose, Tab, "s" for the kind, Tab, the note.  Every key lands in the
// journey's cells and the focus never leaves the table (the car's make
// stays); the classified journey leaves the rows when the cursor moves on.
TEST_F(LogbookInTheProgram, TypingThroughTheFilteredTableStaysInTheTable)
{
    for (const bool filtered : {true, false}) {
        m_app.Document().m_car = logbookfixture::MakeCar();
        CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
        window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
        window.SetOnlyUnclassified(filtered);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        CLogbookTableView* table = window.Table();
        const int row = filtered ? 2 : 3; // journey 4, unclassified
        ASSERT_EQ(window.Model()->index(row, Col::Number).data().toString(), QStringLiteral("4"));
        table->setCurrentIndex(window.Model()->index(row, Col::Purpose));
        table->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([table] { return QApplication::focusWidget() == table; }));
        auto keys = [](const char* text) {
            for (QChar c : QString::fromUtf8(text)) {
                QTest::keyClicks(QApplication::focusWidget(), QString(c));
                QApplication::processEvents();
            }
        };
        auto key = [](Qt::Key k) {
            QTest::keyClick(QApplication::focusWidget(), k);
            QApplication::processEvents();
        };
        key(Qt::Key_Return);
        keys("Test3");
        key(Qt::Key_Tab);
        keys("s");
        key(Qt::Key_Tab);
        keys("poznamka");
        key(Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == table || table->isAncestorOf(focus)) << filtered;
        EXPECT_EQ(Details(3).Purpose(), "Test3") << filtered;
        EXPECT_EQ(Details(3).Kind(), JourneyKind::Business) << filtered;
        EXPECT_EQ(Details(3).Note(), "poznamka") << filtered;
        EXPECT_EQ(m_app.Document().m_car->m_make, "Škoda Octavia") << filtered;
        EXPECT_EQ(window.MakeEdit()->text(), QStringLiteral("Škoda Octavia")) << filtered;
        // The cursor went on to the next journey's origin; journey 4 has gone
        // from the filtered rows.
        EXPECT_EQ(table->currentIndex().column(), Col::Origin) << filtered;
        EXPECT_EQ(window.Model()->index(table->currentIndex().row(), Col::Number).data().toString(),
                  QStringLiteral("5"))
            << filtered;
        EXPECT_EQ(window.Model()->rowCount(), filtered ? 3 : 6);
        // Escape leaves the origin's editor as it was.
        key(Qt::Key_Escape);
        // Tab at the last edited cell of the table stays there.
        table->setCurrentIndex(window.Model()->index(window.Model()->rowCount() - 1, Col::Note));
        table->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([table] { return QApplication::focusWidget() == table; }));
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), table) << filtered;
        key(Qt::Key_Return);
        key(Qt::Key_Tab);
        key(Qt::Key_Escape);
        focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == table || table->isAncestorOf(focus)) << filtered;
        window.close();
    }
}

// Tab through a cell changes nothing: a grey suggested origin stays a
// suggestion (no history entry); typing it or Enter makes it the journey's own.
TEST_F(LogbookInTheProgram, TabThroughASuggestedOriginKeepsItASuggestion)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    CLogbookTableView* table = window.Table();
    const std::size_t entries = m_app.Document().m_car->m_history.entries.size();
    // Journey 2 has no origin: "Brno" is suggested.  Tab from journey 1's
    // note goes into it, and Tab again goes on to the purpose.
    ASSERT_TRUE(window.Model()->index(1, Col::Origin).data(Qt::ForegroundRole).isValid());
    table->setCurrentIndex(window.Model()->index(0, Col::Note));
    table->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([table] { return QApplication::focusWidget() == table; }));
    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(table->currentIndex(), window.Model()->index(1, Col::Origin));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(table->currentIndex(), window.Model()->index(1, Col::Purpose));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(Details(1).Origin(), "");
    EXPECT_EQ(m_app.Document().m_car->m_history.entries.size(), entries);
    EXPECT_TRUE(window.Model()->index(1, Col::Origin).data(Qt::ForegroundRole).isValid());
    // Enter on the suggestion confirms it.
    table->setCurrentIndex(window.Model()->index(1, Col::Origin));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Details(1).Origin(), "Brno");
    EXPECT_FALSE(window.Model()->index(1, Col::Origin).data(Qt::ForegroundRole).isValid());
}

// "Nastavit vybraným..." is there for selected rows only, and its dialog
// starts in the purpose.
TEST_F(LogbookInTheProgram, SetForSelectedNeedsASelectionAndStartsInThePurpose)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    window.show();
    QApplication::processEvents();
    auto* command = window.findChild<QPushButton*>("setSelected");
    CLogbookTableView* table = window.Table();
    table->selectionModel()->clear();
    EXPECT_FALSE(command->isEnabled()) << "nothing selected";
    table->selectionModel()->select(window.Model()->index(1, Col::Date), QItemSelectionModel::Select);
    EXPECT_TRUE(command->isEnabled());
    // A period without journeys has nothing to select.
    window.SetPeriod(SummaryPeriod{CDate{2025, 1, 1}, CDate{2025, 1, 31}});
    EXPECT_FALSE(command->isEnabled()) << "a period without journeys";
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    table->selectionModel()->select(window.Model()->index(2, Col::Date), QItemSelectionModel::Select);
    ASSERT_TRUE(command->isEnabled());

    QString focused = QStringLiteral("<no dialog>");
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        QWidget* f = w->focusWidget();
        focused = f ? f->accessibleName() : QStringLiteral("<nothing>");
        static_cast<QDialog*>(w)->reject();
    });
    command->click();
    EXPECT_EQ(focused, QStringLiteral("Účel jízdy"));
}

// Turning the filter on and off keeps the journey the cursor is on.
TEST_F(LogbookInTheProgram, TheFilterKeepsTheCurrentJourney)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    CLogbookTableView* table = window.Table();
    auto* filter = window.findChild<QCheckBox*>("onlyUnclassified");
    auto journeyNumber = [&] { return window.Model()->index(table->currentIndex().row(), Col::Number).data().toString(); };
    // Journey 4 (unclassified) is row 4 of all and row 3 of the unclassified.
    table->setCurrentIndex(window.Model()->index(3, Col::Purpose));
    filter->setChecked(true);
    EXPECT_EQ(journeyNumber(), QStringLiteral("4"));
    EXPECT_EQ(table->currentIndex().column(), Col::Purpose);
    filter->setChecked(false);
    EXPECT_EQ(journeyNumber(), QStringLiteral("4"));
    // A journey the filter hides leaves the cursor at its row.
    table->setCurrentIndex(window.Model()->index(2, Col::Purpose)); // journey 3, business
    filter->setChecked(true);
    EXPECT_EQ(table->currentIndex().row(), 2);
}

// A period whose "Od" is after its "Do" has no days, as in the totals: no
// rows, and the window says why.
TEST_F(LogbookInTheProgram, APeriodWithoutDaysSaysSo)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 31}, CDate{2024, 1, 1}});
    EXPECT_EQ(window.Model()->rowCount(), 0);
    EXPECT_EQ(window.CountLabel()->text(),
              QStringLiteral("Cest v období: 0, nezařazených: 0 — datum „Od“ je po datu „Do“, období nemá žádný den"));
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    EXPECT_EQ(window.CountLabel()->text(), QStringLiteral("Cest v období: 6, nezařazených: 4"));
}

TEST_F(LogbookInTheProgram, ChangesGoThroughTheDocument)
{
    std::vector<LogbookChange> told;
    m_app.Document().logbookChanged = [&told](LogbookChange k) { told.push_back(k); };
    EXPECT_TRUE(SetCarMake(m_app.Document(), "Škoda Fabia"));
    EXPECT_FALSE(SetCarMake(m_app.Document(), "Škoda Fabia"));
    EXPECT_TRUE(SetOdometerReadings(m_app.Document(), {{200, 7}, {100, 5}}));
    EXPECT_EQ(m_app.Document().m_car->m_odometer.front().m_km, 5u); // in time order
    EXPECT_TRUE(SetRefuels(m_app.Document(), {}));
    EXPECT_EQ(told, (std::vector<LogbookChange>{LogbookChange::Make, LogbookChange::OdometerReadings,
                                                LogbookChange::Refuels}));
    EXPECT_TRUE(m_app.Document().IsModified());
    m_app.Document().logbookChanged = nullptr;
}

TEST_F(LogbookInTheProgram, OdometerAndRefuelDialogsWorkOnACopy)
{
    COdometerDlg odometer(m_app.Document().m_car->m_odometer, m_app.MainFrame());
    odometer.edit = [](COdometerReading& r) {
        r.m_at = logbookfixture::At(2024, 2, 1, 8, 0);
        r.m_km = 50700;
        return true;
    };
    odometer.findChild<QPushButton*>("add")->click();
    ASSERT_EQ(odometer.Records().size(), 2u);
    EXPECT_EQ(odometer.Table()->item(1, 1)->text(), QStringLiteral("50700"));
    odometer.Table()->setCurrentCell(0, 0);
    odometer.findChild<QPushButton*>("remove")->click();
    ASSERT_EQ(odometer.Records().size(), 1u);
    EXPECT_EQ(odometer.Records()[0].m_km, 50700u);
    EXPECT_EQ(m_app.Document().m_car->m_odometer.size(), 1u); // nothing until OK
    EXPECT_EQ(m_app.Document().m_car->m_odometer[0].m_km, 50000u);

    CRefuelDlg refuel(m_app.Document().m_car->m_refuels, m_app.MainFrame());
    EXPECT_EQ(refuel.Table()->rowCount(), 3);
    EXPECT_EQ(refuel.Table()->item(0, 1)->text(), QStringLiteral("40,00"));
    EXPECT_EQ(refuel.Table()->item(0, 2)->text(), QStringLiteral("1 480,00"));
    refuel.edit = [](CRefuel& r) {
        r.m_place = "Shell Kolín";
        return true;
    };
    refuel.Table()->setCurrentCell(1, 0);
    refuel.findChild<QPushButton*>("change")->click();
    EXPECT_EQ(refuel.Records()[1].m_place, "Shell Kolín");
    EXPECT_EQ(refuel.Records()[1].m_millilitres, 20000);
    // No pictures on the buttons.
    for (QPushButton* b : refuel.findChildren<QPushButton*>())
        EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
}

// "Stav tachometru...": OK with a reading that does not fit the km driven
// asks first (No keeps the dialog open), the reading is marked in the list,
// and a new reading starts at the odometer the book counts for now.
TEST_F(LogbookInTheProgram, AReadingThatDoesNotFitIsAskedAboutAndMarked)
{
    QStringList asked;
    bool stayed = false;
    QString mark;
    std::uint64_t proposed = 0;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<COdometerDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->edit = [&proposed](COdometerReading& r) {
            proposed = r.m_km;
            r.m_at = logbookfixture::At(2024, 1, 31, 8, 0);
            r.m_km = 40000; // lower than 50000 on 1 January
            return true;
        };
        dlg->findChild<QPushButton*>("add")->click();
        mark = dlg->Table()->item(1, 2)->text();
        dlg->ask = [&asked](const QString& q) {
            asked << q;
            return asked.size() > 1; // No, then Yes
        };
        dlg->accept();
        stayed = dlg->isVisible();
        dlg->accept();
    });
    m_app.MainFrame()->findChild<QAction*>(QStringLiteral("odometerAction"))->trigger();
    // Now lies after the journeys of January: 50000 km and the 582 km driven.
    EXPECT_EQ(proposed, 50582u);
    EXPECT_EQ(mark, QStringLiteral("nesedí s ujetými km"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("je nižší než předchozí odečet"))) << asked[0].toStdString();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(m_app.Document().m_car->m_odometer.size(), 2u);
    EXPECT_EQ(m_app.Document().m_car->m_odometer[1].m_km, 40000u);
}

TEST_F(LogbookInTheProgram, ARecordAddedOrChangedIsTheChosenOne)
{
    // The reading of 50000 km lies on 1. 1. 2024; one added before it goes
    // first in the list and is the chosen one.
    COdometerDlg odometer(m_app.Document().m_car->m_odometer, m_app.MainFrame());
    odometer.edit = [](COdometerReading& r) {
        r.m_at = logbookfixture::At(2023, 12, 1, 8, 0);
        r.m_km = 49000;
        return true;
    };
    odometer.findChild<QPushButton*>("add")->click();
    ASSERT_EQ(odometer.Records().size(), 2u);
    EXPECT_EQ(odometer.Table()->currentRow(), 0);
    // Moved after the other one by its change, it stays chosen: "Odebrat"
    // removes it, not the reading that took its row.
    odometer.edit = [](COdometerReading& r) {
        r.m_at = logbookfixture::At(2024, 2, 1, 8, 0);
        r.m_km = 50700;
        return true;
    };
    odometer.findChild<QPushButton*>("change")->click();
    EXPECT_EQ(odometer.Table()->currentRow(), 1);
    odometer.findChild<QPushButton*>("remove")->click();
    ASSERT_EQ(odometer.Records().size(), 1u);
    EXPECT_EQ(odometer.Records()[0].m_km, 50000u);
}

// The period closed to 10. 1. 2024 (journeys 1 to 3 lie in it): each edit
// of the window, the undo and the odometer and refuelling dialogs either
// change the car with one entry of the history, or are refused whole with
// the journey commands' message.
TEST_F(LogbookInTheProgram, EditsAreRecordedAndRefusedInTheClosedPeriod)
{
    CJizdopisDoc& doc = m_app.Document();
    CCar& car = *doc.m_car;
    std::string message;
    ASSERT_TRUE(doc.ClosePeriodTo("2024-01-10", message)) << message;
    CLogbookWindow window(doc, m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    EXPECT_TRUE(window.CountLabel()->text().contains(QStringLiteral(", období do 10. 1. 2024 je uzavřené")))
        << window.CountLabel()->text().toStdString();
    QStringList told;
    window.showError = [&told](const QString& t) { told << t; };
    auto select = [&window](std::vector<int> rows) {
        window.Table()->selectionModel()->clear();
        for (int row : rows)
            window.Table()->selectionModel()->select(window.Model()->index(row, Col::Date),
                                                     QItemSelectionModel::Select);
    };

    struct Case {
        const char* name;
        std::function<bool()> edit;
        const char* action; // nullptr: refused
        int journey;
        const char* before;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"a purpose typed in the closed period", [&] { return window.EditCell(0, Col::Purpose, "Servis"); }, nullptr,
         0, "", ""},
        {"several rows, one of them closed",
         [&] {
             select({2, 3});
             return window.SetForSelected(std::string("Servis"), JourneyKind::Private);
         },
         nullptr, 0, "", ""},
        {"the same destination reaching into the closed period", [&] { return window.SameForDestination(2); },
         nullptr, 0, "", ""},
        {"the kind of an open journey", [&] { return window.EditCell(3, Col::Kind, "soukromá"); }, "classify", 4,
         "druh: nezařazená", "druh: soukromá"},
        {"an origin copied from above", [&] { return window.CopyFromAbove(4, Col::Origin); }, "classify", 5,
         "odkud: (prázdné)", "odkud: Brno"},
        {"several open rows, one entry",
         [&] {
             select({3, 4, 5});
             return window.SetForSelected(std::string("Servis"), std::nullopt);
         },
         "classify", 0, "jízdy č. 4–6 (celkem 3): účel: (prázdné)", "účel: Servis"},
        {"the undo of it", [&] { return window.Undo(); }, "classify", 0, "jízdy č. 4–6 (celkem 3): účel: Servis",
         "účel: (prázdné)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        const std::size_t entries = car.m_history.entries.size();
        const CDigest state = StateDigest(car);
        EXPECT_EQ(c.edit(), c.action != nullptr);
        if (!c.action) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].startsWith(QStringLiteral("Období do 10. 1. 2024 je uzavřené"))) << told[0].toStdString();
            EXPECT_EQ(StateDigest(car), state); // nothing changed
            EXPECT_EQ(car.m_history.entries.size(), entries);
            continue;
        }
        EXPECT_TRUE(told.isEmpty());
        ASSERT_EQ(car.m_history.entries.size(), entries + 1);
        const CHistoryEntry& e = car.m_history.entries.back();
        EXPECT_EQ(e.action, c.action);
        EXPECT_EQ(e.journey, c.journey);
        EXPECT_EQ(e.before, c.before);
        EXPECT_EQ(e.after, c.after);
        // The entry's state is the changed document's: not the state before
        // the change, and the saved file verifies whole.
        EXPECT_EQ(StateDigest(car) == state, false) << "the change is in the state";
        EXPECT_NE(e.state, car.m_history.entries[entries - 1].state);
        const LoadResult back = LoadDocumentFromBytes(DocumentBytes(car));
        ASSERT_TRUE(back.car);
        EXPECT_TRUE(VerifyHistory(*back.car, std::nullopt, "").Whole());
    }

    // The dialogs from the menu: a reading or a refuelling in the closed
    // period is told and the dialog stays open with what was typed; one
    // after it is taken with OK.
    struct DialogCase {
        const char* name;
        const char* command;
        std::int32_t at;
        const char* action; // nullptr: refused
        const char* after;
    };
    const std::vector<DialogCase> dialogs = {
        {"a reading in the closed period", "odometerAction", logbookfixture::At(2024, 1, 10, 23, 59), nullptr, ""},
        {"a reading after it", "odometerAction", logbookfixture::At(2024, 1, 11, 0, 0), "odometer",
         "2024-01-11 00:00: 50300 km"},
        {"a refuelling in the closed period", "refuelAction", logbookfixture::At(2024, 1, 5, 10, 0), nullptr, ""},
        {"a refuelling after it", "refuelAction", logbookfixture::At(2024, 1, 28, 10, 0), "refuel",
         "2024-01-28 10:00, 30,000 l, 1100,00 Kč, Kolín, plná nádrž"},
    };
    for (const DialogCase& c : dialogs) {
        SCOPED_TRACE(c.name);
        const std::size_t entries = car.m_history.entries.size();
        QStringList dialogTold;
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            auto* odometer = qobject_cast<COdometerDlg*>(w);
            auto* refuel = qobject_cast<CRefuelDlg*>(w);
            ASSERT_TRUE(odometer || refuel);
            if (odometer) {
                odometer->showError = [&](const QString& t) { dialogTold << t; };
                odometer->ask = [](const QString&) { return true; }; // the reading need not fit the km
                odometer->edit = [&c](COdometerReading& r) {
                    r = {c.at, 50300};
                    return true;
                };
            } else {
                refuel->showError = [&](const QString& t) { dialogTold << t; };
                refuel->edit = [&c](CRefuel& r) {
                    r = {c.at, 30000, 110000, "Kolín", true};
                    return true;
                };
            }
            static_cast<QDialog*>(w)->findChild<QPushButton*>("add")->click();
            static_cast<QDialog*>(w)->accept();
            stayedOpen = w->isVisible();
            if (stayedOpen)
                static_cast<QDialog*>(w)->reject();
        });
        m_app.MainFrame()->findChild<QAction*>(c.command)->trigger();
        EXPECT_EQ(stayedOpen, c.action == nullptr);
        if (!c.action) {
            ASSERT_EQ(dialogTold.size(), 1);
            EXPECT_TRUE(dialogTold[0].startsWith(QStringLiteral("Období do 10. 1. 2024 je uzavřené")));
            EXPECT_EQ(car.m_history.entries.size(), entries);
            continue;
        }
        EXPECT_TRUE(dialogTold.isEmpty());
        ASSERT_EQ(car.m_history.entries.size(), entries + 1);
        EXPECT_EQ(car.m_history.entries.back().action, c.action);
        EXPECT_EQ(car.m_history.entries.back().before, "");
        EXPECT_EQ(car.m_history.entries.back().after, c.after);
    }
    EXPECT_EQ(car.m_odometer.size(), 2u);
    EXPECT_EQ(car.m_refuels.size(), 4u);
    EXPECT_TRUE(VerifyHistory(car, std::nullopt, "").Whole());
}

// --- the program run with --logbook-pdf --------------------------------------------

using testenv::Shell;

std::string Words(const std::string& text)
{
    std::string words;
    for (char c : text)
        if (c != ' ' || (!words.empty() && words.back() != ' '))
            words += c;
    return words;
}

// The window's own printing: "Tisknout..." through the printer dialog (here
// into a PDF file) gives the logbook of the window's period, and the
// preview's Print button prints the same way.
TEST_F(LogbookInTheProgram, PrintsThePeriodsLogbookFromTheWindow)
{
    if (Shell("command -v pdftotext").empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed";
    struct ScriptedUi : IPrintUi {
        std::string pdf;
        int printDialogs = 0;
        QString previewTitle;
        bool RunRange(CPrintDlgData&) override { return false; }
        bool RunPrintDialog(QPrinter& printer) override
        {
            ++printDialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        }
        bool RunPageSetup(QPrinter&) override { return true; }
        bool RunPreview(QPrinter&, int&, const std::function<void(QPrinter&)>&, const QString& title) override
        {
            previewTitle = title;
            return true; // left with the preview's Print button
        }
        void ShowError(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
    };
    auto owned = std::make_unique<ScriptedUi>();
    ScriptedUi& ui = *owned;
    ui.pdf = testenv::MakeTempSubdir("logbook-window-print") + "/kniha.pdf";
    m_app.MainFrame()->View()->SetPrintService(std::make_unique<CPrintService>(std::move(owned)));

    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetToday(CDate{2024, 1, 15});
    window.show();
    window.ChooseQuick(QuickPeriod::ThisMonth);
    window.findChild<QPushButton*>("print")->click();
    ASSERT_EQ(ui.printDialogs, 1);
    const std::string text = Words(Shell("pdftotext -layout -enc UTF-8 '" + ui.pdf + "' -"));
    for (const char* expected : {"Kniha jízd", "Období: 01.01.2024 – 31.01.2024",
                                 "3 10.01.2024 08:00 09:30 Praha Brno Jednání u zákazníka služ. 118 50241 50359 Čermák",
                                 "Podpis řidiče nebo odpovědné osoby"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    std::filesystem::remove(ui.pdf);
    window.findChild<QPushButton*>("preview")->click();
    EXPECT_EQ(ui.previewTitle, QStringLiteral("Náhled tisku: Kniha jízd"));
    EXPECT_EQ(ui.printDialogs, 2) << "the preview's Print button asks for the printer as Tisknout does";
    EXPECT_TRUE(std::filesystem::exists(ui.pdf));
}

TEST(LogbookPdfCommandLine, WritesTheLogbookWithoutADisplay)
{
    if (Shell("command -v pdftotext").empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed";
    const std::string dir = testenv::MakeTempSubdir("logbook-pdf");
    ASSERT_TRUE(SaveDocument(dir + "/car.jzd", *logbookfixture::MakeCar()).Ok());
    const std::string program = std::string(JIZDOPIS_BINARY_DIR) + "/src/app/jizdopis";
    int status = -1;
    Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' --logbook-pdf '" + dir +
              "/out.pdf' '" + dir + "/car.jzd' --from 2024-01-01 --to 2024-01-31 2>&1",
          &status);
    ASSERT_EQ(status, 0);
    // A4 landscape: wider than high.
    const std::string info = Shell("pdfinfo '" + dir + "/out.pdf'");
    EXPECT_NE(info.find("842 x 595 pts"), std::string::npos) << info;
    const std::string text = Words(Shell("pdftotext -layout -enc UTF-8 '" + dir + "/out.pdf' -"));
    for (const char* expected :
         {"Kniha jízd", "SPZ: 3B7 1234", "Značka a model: Škoda Octavia", "Období: 01.01.2024 – 31.01.2024",
          "Strana 1 z 1", "Odkud", "Účel jízdy", "Tach. před",
          "3 10.01.2024 08:00 09:30 Praha Brno Jednání u zákazníka služ. 118 50241 50359 Čermák",
          "Součet strany: služební 118 km, soukromé 40 km, nezařazené 424 km, celkem 582 km",
          "Celkem za období: služební 118 km, soukromé 40 km, nezařazené 424 km, celkem 582 km",
          "Podíl služebních jízd: 20,3 %",
          "Stav tachometru na začátku období: 50000 km, na konci období: 50582 km", "Tankování v období",
          "25.01.2024 12:00 15,00 555,00 ano OMV Brno 6,46", "Celkem: 75,00 l za 2 775,50 Kč, průměrná spotřeba 6,46 l/100 km",
          "Podpis řidiče nebo odpovědné osoby"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    EXPECT_EQ(text.find("historie "), std::string::npos) << "a car without a history has no footer of it";

    // A wrong date, and the document as its own output, write nothing.
    Shell("'" + program + "' --logbook-pdf '" + dir + "/x.pdf' '" + dir + "/car.jzd' --to 2024-13-01 2>/dev/null",
          &status);
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.pdf"));
    const std::string before = testenv::ReadFile(dir + "/car.jzd");
    Shell("'" + program + "' --logbook-pdf '" + dir + "/car.jzd' '" + dir + "/car.jzd' 2>/dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testenv::ReadFile(dir + "/car.jzd"), before);
}

} // namespace

// A car with a history: every page of the logbook carries the closing date
// and the first 16 hexadecimal digits of the history's head digest.
TEST(LogbookPdfCommandLine, EveryPageCarriesTheClosingDateAndTheHeadDigest)
{
    if (Shell("command -v pdftotext").empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed";
    const std::string dir = testenv::MakeTempSubdir("logbook-pdf-history");
    auto car = logbookfixture::MakeCar();
    for (int k = 0; k < 40; ++k) // two pages of the table
        logbookfixture::AddJourney(*car, logbookfixture::At(2024, 1, 28 + k / 12, 7 + k % 12, 0), "Brno", "Jan", 10, 20);
    std::string message;
    ASSERT_TRUE(ClosePeriod(*car, "2024-01-10", message)) << message;
    const std::string footer = "Uzavřeno do 10. 1. 2024, historie " + DigestHex(car->m_history.Head()).substr(0, 16);
    ASSERT_TRUE(SaveDocument(dir + "/car.jzd", *car).Ok());
    const std::string program = std::string(JIZDOPIS_BINARY_DIR) + "/src/app/jizdopis";
    int status = -1;
    Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' --logbook-pdf '" + dir +
              "/out.pdf' '" + dir + "/car.jzd' --from 2024-01-01 --to 2024-01-31 2>&1",
          &status);
    ASSERT_EQ(status, 0);
    // Pages are separated by form feeds.
    const std::string text = Words(Shell("pdftotext -layout -enc UTF-8 '" + dir + "/out.pdf' -"));
    std::vector<std::string> pages;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t ff = text.find('\f', from);
        pages.push_back(text.substr(from, ff == std::string::npos ? std::string::npos : ff - from));
        from = ff == std::string::npos ? text.size() : ff + 1;
    }
    while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
        pages.pop_back();
    ASSERT_GE(pages.size(), 2u) << text;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_NE(pages[i].find("Strana " + std::to_string(i + 1) + " z " + std::to_string(pages.size())), std::string::npos)
            << pages[i];
        EXPECT_NE(pages[i].find(footer), std::string::npos) << footer << "\n" << pages[i];
    }
}

// Every printout gives its texts back as they were typed: a PDF reader (or
// a search in it) finds "Žofie", not "Žo\uFB01e" with a ligature glyph, and
// the head digest as it is, whatever "ff" or "fi" it holds.
TEST(PrintoutText, NamesComeBackFromThePdfAsTyped)
{
    if (Shell("command -v pdftotext").empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed";
    const std::string dir = testenv::MakeTempSubdir("printout-text");
    auto car = logbookfixture::MakeCar();
    CJourney& j = logbookfixture::AddJourney(*car, logbookfixture::At(2024, 1, 29, 8, 0), "Kaufland Officina",
                                             "Žofie Fiflová", 15, 25);
    CJourneyDetails d;
    d.Set("", "Profil firmy", "");
    j.m_details.Set(d);
    std::string message;
    ASSERT_TRUE(ClosePeriod(*car, "2024-01-10", message)) << message;
    ASSERT_TRUE(SaveDocument(dir + "/car.jzd", *car).Ok());
    const std::string footer = "historie " + DigestHex(car->m_history.Head()).substr(0, 16);
    const std::string program = std::string(JIZDOPIS_BINARY_DIR) + "/src/app/jizdopis";
    struct Case {
        const char* command;
        std::vector<std::string> expected;
    } cases[] = {
        {"--pdf", {"Žofie Fiflová", "Kaufland Officina"}},
        {"--report-pdf", {"Žofie Fiflová", footer}},
        {"--logbook-pdf", {"Žofie Fiflová", "Kaufland Officina", "Profil firmy", footer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string out = dir + "/out" + c.command + ".pdf";
        std::string extra = std::string(c.command) == "--pdf" ? " --all" : " --from 2024-01-01 --to 2024-01-31";
        if (std::string(c.command) == "--report-pdf")
            extra += " --by driver";
        int status = -1;
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' " + c.command + " '" + out +
                  "' '" + dir + "/car.jzd'" + extra + " 2>&1",
              &status);
        ASSERT_EQ(status, 0);
        const std::string text = Words(Shell("pdftotext -layout -enc UTF-8 '" + out + "' -"));
        for (const std::string& e : c.expected)
            EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
        for (const char* ligature : {"\uFB00", "\uFB01", "\uFB02", "\uFB03", "\uFB04"})
            EXPECT_EQ(text.find(ligature), std::string::npos) << text;
    }
}
