// The logbook in the program: the "Kniha jízd" window offscreen, the
// odometer and refuelling dialogs, and --logbook-pdf run as a program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/jizdopis_app.h"
#include "app/logbook_window.h"
#include "app/main_frame.h"
#include "dialogs/qt_logbook_dlgs.h"
#include "doc/jizdopis_doc.h"
#include "doc/logbook_edit.h"
#include "model/document_file.h"
#include "support/logbook_fixture.h"
#include "support/qt_test_app.h"
#include "support/shell.h"
#include "support/test_env.h"
#include "view/jizdopis_view.h"
#include "view/print_commands.h"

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
    for (const char* t : {"&Kniha jízd...", "Stav &tachometru...", "Tan&kování..."})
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

TEST_F(LogbookInTheProgram, OnlyUnclassifiedFilterAndShowingInTheList)
{
    CLogbookWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetPeriod(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    window.findChild<QCheckBox*>("onlyUnclassified")->setChecked(true);
    ASSERT_EQ(window.Model()->rowCount(), 4);
    EXPECT_EQ(window.Model()->index(2, Col::Number).data().toString(), QStringLiteral("4"));
    // A journey classified in the filtered table leaves it.
    EXPECT_TRUE(window.EditCell(0, Col::Kind, QStringLiteral("služební")));
    QApplication::processEvents();
    EXPECT_EQ(window.Model()->rowCount(), 3);
    EXPECT_TRUE(window.CountLabel()->text().startsWith(QStringLiteral("Cest v období: 6, nezařazených: 3")));
    window.findChild<QCheckBox*>("onlyUnclassified")->setChecked(false);
    EXPECT_EQ(window.Model()->rowCount(), 6);

    // The journey of a row in the main list.
    EXPECT_TRUE(window.ShowInList(4));
    EXPECT_EQ(m_app.Document().m_car->m_first + m_app.Document().m_car->m_selected, 4);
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
    odometer.editReading = [](COdometerReading& r) {
        r.m_at = logbookfixture::At(2024, 2, 1, 8, 0);
        r.m_km = 50700;
        return true;
    };
    odometer.findChild<QPushButton*>("add")->click();
    ASSERT_EQ(odometer.Readings().size(), 2u);
    EXPECT_EQ(odometer.Table()->item(1, 1)->text(), QStringLiteral("50700"));
    odometer.Table()->setCurrentCell(0, 0);
    odometer.findChild<QPushButton*>("remove")->click();
    ASSERT_EQ(odometer.Readings().size(), 1u);
    EXPECT_EQ(odometer.Readings()[0].m_km, 50700u);
    EXPECT_EQ(m_app.Document().m_car->m_odometer.size(), 1u); // nothing until OK
    EXPECT_EQ(m_app.Document().m_car->m_odometer[0].m_km, 50000u);

    CRefuelDlg refuel(m_app.Document().m_car->m_refuels, m_app.MainFrame());
    EXPECT_EQ(refuel.Table()->rowCount(), 3);
    EXPECT_EQ(refuel.Table()->item(0, 1)->text(), QStringLiteral("40,00"));
    EXPECT_EQ(refuel.Table()->item(0, 2)->text(), QStringLiteral("1 480,00"));
    refuel.editRefuel = [](CRefuel& r) {
        r.m_place = "Shell Kolín";
        return true;
    };
    refuel.Table()->setCurrentCell(1, 0);
    refuel.findChild<QPushButton*>("change")->click();
    EXPECT_EQ(refuel.Refuels()[1].m_place, "Shell Kolín");
    EXPECT_EQ(refuel.Refuels()[1].m_millilitres, 20000);
    // No pictures on the buttons.
    for (QPushButton* b : refuel.findChildren<QPushButton*>())
        EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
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
                                 "3 10.01.2024 08:00 09:30 Praha Brno Jednání u zákazníka S 118 50241 50359 Čermák",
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
          "Strana: 1", "Odkud", "Účel jízdy", "Tach. před",
          "3 10.01.2024 08:00 09:30 Praha Brno Jednání u zákazníka S 118 50241 50359 Čermák",
          "Součet strany: služební 118 km, soukromé 40 km, nezařazené 424 km, celkem 582 km",
          "Celkem za období: služební 118 km, soukromé 40 km, nezařazené 424 km, celkem 582 km",
          "Podíl služebních jízd: 20,3 %",
          "Stav tachometru na začátku období: 50000 km, na konci období: 50582 km", "Tankování v období",
          "25.01.2024 12:00 15,00 555,00 ano OMV Brno 6,46", "Celkem: 75,00 l za 2 775,50 Kč, průměrná spotřeba 6,46 l/100 km",
          "Podpis řidiče nebo odpovědné osoby"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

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
