// The period totals in the program: the summary window offscreen, the export
// of the "Auto" menu, and --report-pdf run as a program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "app/jizdopis_app.h"
#include "doc/jizdopis_doc.h"
#include "app/main_frame.h"
#include "app/summary_commands.h"
#include "app/summary_window.h"
#include "dialogs/qt_export_dlg.h"
#include "exchange/journey_csv.h"
#include "exchange/journey_json.h"
#include "model/document_file.h"
#include "res/resource.h"
#include "exchange/summary_format.h"
#include "support/formula_cells.h"
#include "support/qt_test_app.h"
#include "support/summary_fixture.h"
#include "support/shell.h"
#include "support/test_env.h"

namespace {

// Checks the period totals along three paths: the summary window inside a running application, the
// CSV and JSON exports called directly, and the built program run with --report-pdf. The fixture
// replaces the document's car with one of 12 journeys, whose known totals come back in the window,
// the CSV and the PDF. The window counts while events are processed, so a test that changes the
// period, the grouping or the journeys has to wait for the count before it reads rows. Selections
// made in the window are read back from the shared car.
QApplication& App() { return testenv::QtApp(); }

// The count advances only while events are processed, hence the loop instead of a sleep. It
// returns false if the window is still counting after 10 seconds; if no count is running it
// returns true at once, so the change that starts one must come first.
bool WaitForCount(const CSummaryWindow& w)
{
    QElapsedTimer timer;
    timer.start();
    while (w.IsCounting() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !w.IsCounting();
}

// Cells come as displayed text in column order: group, journeys, km, time, journeys and km outside
// working hours, business, private and unclassified km, then the two shares. Index 1 is therefore
// the number of journeys.
QStringList Row(const CSummaryWindow& w, int row)
{
    QStringList cells;
    for (int c = 0; c < w.Model()->columnCount(); ++c)
        cells << w.Model()->index(row, c).data().toString();
    return cells;
}

class SummaryInTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(m_app.InitInstance({}));
        m_app.Document().m_car = summaryfixture::MakeCar();
        // The car was swapped behind the views' backs; they have to be told before a test uses the
        // list.
        m_app.Document().UpdateAllViews();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_app.Document().SetModifiedFlag(false);
        m_app.ExitInstance();
    }

    // Declared before m_app so that the QApplication exists when the program object is
    // constructed.
    bool m_qt = (App(), true);
    CJizdopisApp m_app;
};

TEST_F(SummaryInTheProgram, LastMonthShowsItsTotalsRowAndFindsItsFirstJourney)
{
    CSummaryWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    // Fixes today, so that "last month" is February 2024 whenever the test runs. 2024 is a leap
    // year, hence the 29th below.
    window.SetToday(CDate{2024, 3, 15});
    window.show();
    window.findChild<QPushButton*>("lastMonth")->click();
    ASSERT_TRUE(WaitForCount(window));
    ASSERT_TRUE(window.Summary());
    EXPECT_EQ(window.Period().from, (CDate{2024, 2, 1}));
    EXPECT_EQ(window.Period().to, (CDate{2024, 2, 29}));
    const int rows = window.Model()->rowCount();
    ASSERT_EQ(rows, 2); // February and the totals
    // An unclassified month: its km unclassified, 0,0 % business of all km
    // and no share of classified km.
    EXPECT_EQ(Row(window, 0), (QStringList{"únor 2024", "7", "220", "6:35", "3", "40", "0", "0", "220", "0,0 %", "–"}));
    // With a single group the totals row repeats that group's numbers.
    EXPECT_EQ(Row(window, rows - 1),
              (QStringList{"Celkem", "7", "220", "6:35", "3", "40", "0", "0", "220", "0,0 %", "–"}));

    // By day: the double-click on a day selects its first journey in the list.
    window.SetGrouping(SummaryGrouping::Day);
    ASSERT_TRUE(WaitForCount(window));
    // Three days with journeys and the totals row; the other days of February get no row.
    ASSERT_EQ(window.Model()->rowCount(), 4);
    EXPECT_EQ(Row(window, 1).front(), "03.02.2024");
    EXPECT_TRUE(window.ShowGroupInList(1));
    const CCar& car = *m_app.Document().m_car;
    // m_selected counts from m_first, the top of the visible part, so the two together give the
    // place in the list: 0 + 5 is the sixth journey.
    EXPECT_EQ(car.m_first, 0);
    EXPECT_EQ(car.m_selected, 5); // 2024-02-03 06:59, the sixth in the list
    EXPECT_FALSE(window.ShowGroupInList(3)); // the totals row names no group

    // All journeys by driver, in Czech order.
    window.SetGrouping(SummaryGrouping::Driver);
    window.findChild<QPushButton*>("all")->click();
    ASSERT_TRUE(WaitForCount(window));
    // Nine drivers and the totals row. Czech sorts "Ch" as a letter of its own after H, so Chalupa
    // does not stand among the names in C.
    ASSERT_EQ(window.Model()->rowCount(), 10);
    EXPECT_EQ(Row(window, 3).front(), "Chalupa");
    // Nothing classified: every km unclassified, no share of classified km.
    EXPECT_EQ(Row(window, 9), (QStringList{"Celkem", "12", "345", "33:22", "6", "128", "0", "0", "345", "0,0 %", "–"}));

    // Business, private and unclassified km, the business share of all km
    // and of the classified km.
    CCar& classified = *m_app.Document().m_car;
    // These edits go straight into the car without UpdateAllViews; the count started below picks
    // them up.
    classified.m_journeys.GetAt(2)->m_details.Edit().SetKind(JourneyKind::Business); // 30 km in February
    classified.m_journeys.GetAt(3)->m_details.Edit().SetKind(JourneyKind::Private);  // 40 km in February
    window.SetGrouping(SummaryGrouping::Month);
    window.findChild<QPushButton*>("lastMonth")->click();
    ASSERT_TRUE(WaitForCount(window));
    // The three kinds add up to the total: 30 + 40 + 150 = 220 km. The first share is 30 / 220 =
    // 13,6 %, the second leaves out the unclassified km: 30 / (30 + 40) = 42,9 %.
    EXPECT_EQ(Row(window, window.Model()->rowCount() - 1),
              (QStringList{"Celkem", "7", "220", "6:35", "3", "40", "30", "40", "150", "13,6 %", "42,9 %"}));
    const QStringList heads = {"Km služebně", "Km soukromě", "Km nezařazené", "Podíl služebních",
                               "Podíl ze zařazených"};
    // The five kind columns are 6 to 10, so c - 6 runs over heads from 0 to 4.
    for (int c = 6; c < 11; ++c)
        EXPECT_EQ(window.Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), heads[c - 6]) << c;
}

// Clicks into the middle of the first place of `part` in a picker's text.
void ClickInto(QAbstractSpinBox* picker, const QString& part)
{
    // The text belongs to the line edit inside the picker, so the click has to go there. A failed
    // ASSERT returns from this helper only; the calling test goes on.
    auto* line = picker->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const QString text = line->text();
    const int at = text.indexOf(part);
    ASSERT_GE(at, 0) << text.toStdString() << " holds no " << part.toStdString();
    const QFontMetrics fm(line->font());
    // The width of the text before the part, plus half the width of the part itself. For "2024" in
    // "01.03.2024" that is the width of "01.03." and then half of "2024".
    const int x = line->contentsMargins().left() + line->textMargins().left() + 2 +
                  fm.horizontalAdvance(text.left(at)) + fm.horizontalAdvance(part) / 2;
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(x, line->height() / 2));
}

// Returns null if the action is missing or no window came up. The window is looked up as a child
// of the frame, so equal pointers from two calls mean that the first window was used again.
CSummaryWindow* OpenFromTheMenu(CMainFrame& frame)
{
    auto* action = frame.findChild<QAction*>(QStringLiteral("summaryAction"));
    if (!action)
        return nullptr;
    action->trigger();
    return frame.findChild<CSummaryWindow*>();
}

// The window stays open beside the main window, which can be used: its
// commands stop the count first and count again after they changed the
// journeys.  "Přehled..." again brings the same window forward.
// A period whose "Od" is after its "Do" has no days: no journeys, and the
// window says why.
TEST_F(SummaryInTheProgram, APeriodWithoutDaysSaysSo)
{
    CSummaryWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.show();
    // "Od" is 29 February and "Do" 1 February. The count still finishes and gives a summary, with
    // zero journeys instead of no result.
    window.SetPeriod(SummaryPeriod{CDate{2024, 2, 29}, CDate{2024, 2, 1}});
    ASSERT_TRUE(WaitForCount(window));
    EXPECT_EQ(window.findChild<QLabel*>("state")->text(),
              QStringLiteral("Období: 29.02.2024 – 01.02.2024 — datum „Od“ je po datu „Do“, období nemá žádný den"));
    ASSERT_TRUE(window.Summary());
    EXPECT_EQ(window.Summary()->total.journeys, 0);
    // Both ends belong to the period: from and to on the same day make one day, and the
    // explanation disappears from the state line.
    window.SetPeriod(SummaryPeriod{CDate{2024, 2, 1}, CDate{2024, 2, 1}});
    ASSERT_TRUE(WaitForCount(window));
    EXPECT_EQ(window.findChild<QLabel*>("state")->text(), QStringLiteral("Období: 01.02.2024 – 01.02.2024"));
}

TEST_F(SummaryInTheProgram, TheWindowIsNotModalAndFollowsTheCommands)
{
    CMainFrame& frame = *m_app.MainFrame();
    frame.show();
    CSummaryWindow* window = OpenFromTheMenu(frame);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window->findChild<QPushButton*>("all")->click();
    ASSERT_TRUE(WaitForCount(*window));
    EXPECT_EQ(Row(*window, window->Model()->rowCount() - 1)[1], "12");

    // Selects the first visible row, which the delete command then removes.
    m_app.Document().m_car->m_selected = 0;
    ASSERT_TRUE(frame.OnCommand(ID_JOURNEY_DELETE));
    // The test asks for no new count itself. If the command started none, this would return at
    // once and the total would still read 12.
    ASSERT_TRUE(WaitForCount(*window));
    EXPECT_EQ(Row(*window, window->Model()->rowCount() - 1)[1], "11");
    EXPECT_EQ(OpenFromTheMenu(frame), window);
    window->close();
}

// The totals row stands below the scrolling groups, in columns as wide as
// theirs; Enter on a row jumps as a double-click does.
TEST_F(SummaryInTheProgram, TotalsStayInSightAndEnterJumps)
{
    CSummaryWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetToday(CDate{2024, 3, 15});
    window.show();
    window.findChild<QPushButton*>("lastMonth")->click();
    window.SetGrouping(SummaryGrouping::Day);
    ASSERT_TRUE(WaitForCount(window));
    QAbstractItemModel* groups = window.Table()->model();
    QAbstractItemModel* totals = window.TotalsTable()->model();
    // The groups and the totals sit in two tables: three days here and one row there, where
    // window.Model() has all four rows together.
    ASSERT_EQ(groups->rowCount(), 3);
    EXPECT_EQ(groups->index(2, 0).data().toString(), "04.02.2024");
    ASSERT_EQ(totals->rowCount(), 1);
    EXPECT_EQ(totals->index(0, 0).data().toString(), "Celkem");
    EXPECT_EQ(totals->index(0, 1).data().toString(), "7");
    // The two tables have separate headers, so equal widths are what keeps the totals under their
    // columns.
    for (int c = 0; c < groups->columnCount(); ++c)
        EXPECT_EQ(window.TotalsTable()->columnWidth(c), window.Table()->columnWidth(c)) << c;
    // Without focus the totals are skipped by Tab, which goes from the groups straight to the
    // print button.
    EXPECT_EQ(window.TotalsTable()->focusPolicy(), Qt::NoFocus);

    // Row 1 is 3 February, the day ShowGroupInList(1) jumps to in the test above.
    window.Table()->setCurrentIndex(groups->index(1, 0));
    QTest::keyClick(window.Table(), Qt::Key_Return);
    EXPECT_EQ(m_app.Document().m_car->m_selected, 5); // 2024-02-03 06:59, the sixth in the list
}

// Tab goes through the controls as they stand, left to right, top down;
// the period pickers take typing after a click like the journey dialog's.
TEST_F(SummaryInTheProgram, TabOrderAndPickerTyping)
{
    CSummaryWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetToday(CDate{2024, 3, 15});
    // Sets the period to March 2024; the typing at the end starts from its first day.
    window.ChooseQuick(QuickPeriod::ThisMonth);
    window.show();
    QApplication::setActiveWindow(&window);
    // Key focus needs an active window; without one focusWidget() may be null and the key clicks
    // have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(WaitForCount(window));
    const QStringList expected{"fromOn", "from", "toOn", "to", "by", "thisMonth", "lastMonth", "thisYear",
                               "lastYear", "all", "groups", "print", "preview", "exportCsv", "printJourneys",
                               "previewJourneys", "close"};
    window.findChild<QWidget*>("fromOn")->setFocus();
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
        QWidget* w = QApplication::focusWidget();
        // A focused widget without a name counts as its nearest named ancestor, and as "?" if
        // there is none.
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        seen << (w ? w->objectName() : QStringLiteral("?"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(seen, expected);

    auto* from = window.findChild<QAbstractSpinBox*>("from");
    // The click puts the cursor into the year, so typing replaces that part alone: 1 March 2024
    // becomes 1 March 2023.
    ClickInto(from, QStringLiteral("2024"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2023"));
    ASSERT_TRUE(WaitForCount(window));
    EXPECT_EQ(window.Period().from, (CDate{2023, 3, 1}));
}

// The window's CSV, for a person's spreadsheet: Czech headings, the
// groups as the window names them, hours:minutes.
TEST_F(SummaryInTheProgram, TheWindowsCsvIsInCzech)
{
    SummaryPeriod february;
    february.from = CDate{2024, 2, 1};
    february.to = CDate{2024, 2, 29};
    const CSummary s = ComputeSummary(*m_app.Document().m_car, SummaryGrouping::Month, february);
    // Unlike in the window, the shares carry no % sign, since the heading has it, and a share that
    // cannot be computed is an empty field instead of a dash.
    EXPECT_EQ(SummaryToCsvForPeople(s), "\xEF\xBB\xBF"
                                        "Měsíc;Cest;Km;Doba jízdy;Cest mimo prac. dobu;Km mimo prac. dobu;"
                                        "Km služebně;Km soukromě;Km nezařazené;Podíl služebních (%);"
                                        "Podíl služebních ze zařazených (%)\r\n"
                                        "\"únor 2024\";7;220;6:35;3;40;0;0;220;0,0;\r\n"
                                        "\"Celkem\";7;220;6:35;3;40;0;0;220;0,0;\r\n");
    // Grouped by kind, the heading names the kind.
    const CSummary kinds = ComputeSummary(*m_app.Document().m_car, SummaryGrouping::Kind, february);
    // Skips the 3 bytes of the byte order mark. The heading is 11 characters but 12 bytes, because
    // "í" takes two in UTF-8.
    EXPECT_EQ(SummaryToCsvForPeople(kinds).substr(3, 12), "Druh jízdy;");
}

// Every toolbar button has a name for a screen reader, and the new
// commands of the "Auto" menu show their prompt when pointed at.
TEST_F(SummaryInTheProgram, ButtonsHaveNamesAndNewCommandsPrompts)
{
    CMainFrame& frame = *m_app.MainFrame();
    for (QAction* a : frame.ToolBar()->actions()) {
        if (a->isSeparator())
            continue;
        QWidget* button = frame.ToolBar()->widgetForAction(a);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->accessibleName().isEmpty()) << a->toolTip().toStdString();
    }
    EXPECT_EQ(frame.ToolBar()->widgetForAction(frame.Action(ID_CONFIGURE))->accessibleName(),
              "Konfigurace programu");
    // Relies on "Auto" being the first menu in the bar.
    QMenu* autoMenu = frame.menuBar()->actions().front()->menu();
    for (const char* name : {"summaryAction", "exportAction"}) {
        QAction* a = frame.findChild<QAction*>(name);
        ASSERT_TRUE(a);
        // Back to the idle text first, or the prompt of the previous command could pass for this
        // one's.
        frame.ShowIdle();
        // Sending the signal stands in for pointing at the item, so the menu need not be open.
        emit autoMenu->hovered(a);
        EXPECT_NE(frame.MessageText(), "Ready") << name;
        EXPECT_FALSE(frame.MessageText().isEmpty()) << name;
    }
}

TEST_F(SummaryInTheProgram, AutoMenuHasTheNewItems)
{
    QStringList texts;
    // The texts keep their "&", which marks the access key, so the comparison includes it.
    for (QAction* a : m_app.MainFrame()->menuBar()->actions().front()->menu()->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains("&Přehled..."));
    EXPECT_TRUE(texts.contains("&Exportovat..."));
}

TEST(ExportDialog, OpensWithCsvAndAllJourneysChosen)
{
    App();
    CExportDlg dialog(nullptr);
    QStringList checked;
    for (QRadioButton* b : dialog.findChildren<QRadioButton*>())
        if (b->isChecked())
            checked << b->text();
    // Sorted so that the comparison does not depend on the order of the child widgets. Two checked
    // buttons are expected: one for the format, one for the range.
    checked.sort();
    EXPECT_EQ(checked, (QStringList{"&CSV pro tabulkový procesor", "&Všechny cesty"}));
    EXPECT_EQ(dialog.Format(), ExportFormat::Csv);
    EXPECT_TRUE(dialog.Period().IsAll());
}

TEST_F(SummaryInTheProgram, ExportWritesTheToolsBytes)
{
    const CCar& car = *m_app.Document().m_car;
    // The bytes `jizdopis-cli export --from 2024-10-27` writes: the journeys
    // keep their numbers in the document.
    SummaryPeriod lastDays;
    // Only the start is set; the end stays open and the export runs to the last journey.
    lastDays.from = CDate{2024, 10, 27};
    const std::string csv = ExportJourneys(car, ExportFormat::Csv, lastDays);
    // typeCode is the character code of the type, 80 for P and 74 for J. startMinutes differs by
    // 780 between the rows, the 13 hours from 02:30 to 15:30.
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "number;type;typeCode;destination;driver;distance;duration;start;startMinutes;pause\r\n"
                   "11;P;80;\"C\xC3\xADl\";\"Chalupa\";8;12;2024-10-27 02:30;13055190;\"\"\r\n"
                   "12;J;74;\"C\xC3\xADl\";\"\xC5\xA0imek\";12;25;2024-10-27 15:30;13055970;\"\"\r\n");
    const std::string all = ExportJourneys(car, ExportFormat::Csv, SummaryPeriod());
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 13); // the header and every journey
    // The last row is exactly 60 bytes long, with two bytes each for "í" and "Š" and the closing
    // CR LF.
    EXPECT_EQ(all.substr(all.size() - 60),
              "12;J;74;\"C\xC3\xADl\";\"\xC5\xA0imek\";12;25;2024-10-27 15:30;13055970;\"\"\r\n");
    EXPECT_EQ(ExportJourneys(car, ExportFormat::Json, lastDays), R"({
  "plate": "3B7 1234",
  "workFrom": "07:00",
  "workTo": "15:30",
  "workFromTime": 946706400,
  "workToTime": 946737000,
  "saturday": true,
  "sunday": true,
  "journeys": [
    {
      "number": 11,
      "type": "P",
      "typeCode": 80,
      "destination": "Cíl",
      "driver": "Chalupa",
      "distance": 8,
      "duration": 12,
      "start": "2024-10-27 02:30",
      "startMinutes": 13055190,
      "pause": ""
    },
    {
      "number": 12,
      "type": "J",
      "typeCode": 74,
      "destination": "Cíl",
      "driver": "Šimek",
      "distance": 12,
      "duration": 25,
      "start": "2024-10-27 15:30",
      "startMinutes": 13055970,
      "pause": ""
    }
  ]
}
)");
    SummaryPeriod march;
    march.from = CDate{2024, 3, 1};
    march.to = CDate{2024, 3, 31};
    CCar part;
    std::string error;
    // Takes a partial export back in: the file for March has to be a complete document on its own.
    ASSERT_TRUE(CarFromJson(ExportJourneys(car, ExportFormat::Json, march), part, error)) << error;
    ASSERT_EQ(part.m_journeys.GetCount(), 2);
    // The March journeys are at 8 and 9 in the full car and at 0 and 1 in the part; their contents
    // must be equal.
    EXPECT_EQ(*part.m_journeys.GetAt(0), *car.m_journeys.GetAt(8));
    EXPECT_EQ(*part.m_journeys.GetAt(1), *car.m_journeys.GetAt(9));
    EXPECT_EQ(part.m_plate, car.m_plate);
}

TEST_F(SummaryInTheProgram, ExportKeepsCellsThatLookLikeFormulasText)
{
    for (const formulacells::Cell& c : formulacells::kCells) {
        SCOPED_TRACE(c.text);
        const auto car = formulacells::CarWith(c.text);
        // The same text is both destination and driver, so its expected CSV form appears twice in
        // the row.
        EXPECT_EQ(ExportJourneys(*car, ExportFormat::Csv, SummaryPeriod()),
                  std::string("\xEF\xBB\xBF"
                              "number;type;typeCode;destination;driver;distance;duration;start;startMinutes;pause\r\n"
                              "1;B;66;") +
                      c.csv + ";" + c.csv + ";12;30;2003-05-14 07:30;1770150;\"\"\r\n");
    }
}

// --- the program run with --report-pdf ---------------------------------------------

using testenv::Shell;

TEST(ReportPdfCommandLine, WritesTheSummaryWithoutADisplay)
{
    if (Shell("command -v pdftotext").empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed";
    const std::string dir = testenv::MakeTempSubdir("report-pdf");
    ASSERT_TRUE(SaveDocument(dir + "/car.jzd", *summaryfixture::MakeCar()).Ok());
    const std::string program = std::string(JIZDOPIS_BINARY_DIR) + "/src/app/jizdopis";
    int status = -1;
    Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' --report-pdf '" + dir +
              "/out.pdf' '" + dir + "/car.jzd' --by month --from 2024-01-01 --to 2024-12-31 2>&1",
          &status);
    ASSERT_EQ(status, 0);
    // -layout keeps a table row on one line of text; the totals are cut out below from "Celkem" to
    // the line's end.
    const std::string text = Shell("pdftotext -layout -enc UTF-8 '" + dir + "/out.pdf' -");
    for (const char* expected : {"Přehled cest po měsících", "Auto: 3B7 1234", "Období: 01.01.2024 – 31.12.2024",
                                 "leden 2024", "únor 2024", "březen 2024", "říjen 2024", "Strana: 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The totals row, its numbers in the order of the columns.
    const auto at = text.find("Celkem");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    std::string words;
    // Drops leading blanks and shrinks each run of them to one, so the comparison does not depend
    // on the column widths.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] != ' ' || (!words.empty() && words.back() != ' '))
            words += line[i];
    // The same totals as in the window for all journeys, since they all lie in 2024.
    EXPECT_EQ(words, "Celkem 12 345 33:22 6 128 0 0 345 0,0 % –");

    // 30 February does not exist: the date is refused with status 2 and no file is made.
    Shell("'" + program + "' --report-pdf '" + dir + "/x.pdf' '" + dir + "/car.jzd' --from 2024-02-30 2>/dev/null",
          &status);
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.pdf"));

    // The printout never takes the place of its own document.
    const std::string before = testenv::ReadFile(dir + "/car.jzd");
    // Output and document are the same path; the run must end with 1 and leave the bytes as they
    // were.
    Shell("'" + program + "' --report-pdf '" + dir + "/car.jzd' '" + dir + "/car.jzd' 2>/dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testenv::ReadFile(dir + "/car.jzd"), before);
}

} // namespace
