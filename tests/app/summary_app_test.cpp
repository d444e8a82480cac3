// The period totals in the program: the summary window offscreen, the export
// of the "Auto" menu, and --report-pdf run as a program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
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
#include "support/formula_cells.h"
#include "support/qt_test_app.h"
#include "support/summary_fixture.h"
#include "support/shell.h"
#include "support/test_env.h"

namespace {

QApplication& App() { return testenv::QtApp(); }

bool WaitForCount(const CSummaryWindow& w)
{
    QElapsedTimer timer;
    timer.start();
    while (w.IsCounting() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !w.IsCounting();
}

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
        m_app.Document().UpdateAllViews();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_app.Document().SetModifiedFlag(false);
        m_app.ExitInstance();
    }

    bool m_qt = (App(), true);
    CJizdopisApp m_app;
};

TEST_F(SummaryInTheProgram, LastMonthShowsItsTotalsRowAndFindsItsFirstJourney)
{
    CSummaryWindow window(m_app.Document(), m_app.MainFrame()->View(), m_app.MainFrame());
    window.SetToday(CDate{2024, 3, 15});
    window.show();
    window.findChild<QPushButton*>("lastMonth")->click();
    ASSERT_TRUE(WaitForCount(window));
    ASSERT_TRUE(window.Summary());
    EXPECT_EQ(window.Period().from, (CDate{2024, 2, 1}));
    EXPECT_EQ(window.Period().to, (CDate{2024, 2, 29}));
    const int rows = window.Model()->rowCount();
    ASSERT_EQ(rows, 2); // February and the totals
    EXPECT_EQ(Row(window, 0), (QStringList{"únor 2024", "7", "220", "6:35", "3", "40"}));
    EXPECT_EQ(Row(window, rows - 1), (QStringList{"Celkem", "7", "220", "6:35", "3", "40"}));

    // By day: the double-click on a day selects its first journey in the list.
    window.SetGrouping(SummaryGrouping::Day);
    ASSERT_TRUE(WaitForCount(window));
    ASSERT_EQ(window.Model()->rowCount(), 4);
    EXPECT_EQ(Row(window, 1).front(), "03.02.2024");
    EXPECT_TRUE(window.ShowGroupInList(1));
    const CCar& car = *m_app.Document().m_car;
    EXPECT_EQ(car.m_first, 0);
    EXPECT_EQ(car.m_selected, 5); // 2024-02-03 06:59, the sixth in the list
    EXPECT_FALSE(window.ShowGroupInList(3)); // the totals row names no group

    // All journeys by driver, in Czech order.
    window.SetGrouping(SummaryGrouping::Driver);
    window.findChild<QPushButton*>("all")->click();
    ASSERT_TRUE(WaitForCount(window));
    ASSERT_EQ(window.Model()->rowCount(), 10);
    EXPECT_EQ(Row(window, 3).front(), "Chalupa");
    EXPECT_EQ(Row(window, 9), (QStringList{"Celkem", "12", "345", "33:22", "6", "128"}));
}

TEST_F(SummaryInTheProgram, AutoMenuHasTheNewItems)
{
    QStringList texts;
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
    checked.sort();
    EXPECT_EQ(checked, (QStringList{"&CSV pro tabulkový procesor", "&Všechny cesty"}));
    EXPECT_EQ(dialog.Format(), ExportFormat::Csv);
    EXPECT_TRUE(dialog.Period().IsAll());
}

TEST_F(SummaryInTheProgram, ExportWritesTheToolsBytes)
{
    const CCar& car = *m_app.Document().m_car;
    // The bytes `jizdopis-cli export` writes for the same journeys.
    SummaryPeriod lastDays;
    lastDays.from = CDate{2024, 10, 27};
    const std::string csv = ExportJourneys(car, ExportFormat::Csv, lastDays);
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "number;type;typeCode;destination;driver;distance;duration;start;startMinutes;pause\r\n"
                   "1;P;80;\"C\xC3\xADl\";\"Chalupa\";8;12;2024-10-27 02:30;13055190;\"\"\r\n"
                   "2;J;74;\"C\xC3\xADl\";\"\xC5\xA0imek\";12;25;2024-10-27 15:30;13055970;\"\"\r\n");
    const std::string all = ExportJourneys(car, ExportFormat::Csv, SummaryPeriod());
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 13); // the header and every journey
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
      "number": 1,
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
      "number": 2,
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
    ASSERT_TRUE(CarFromJson(ExportJourneys(car, ExportFormat::Json, march), part, error)) << error;
    ASSERT_EQ(part.m_journeys.GetCount(), 2);
    EXPECT_EQ(*part.m_journeys.GetAt(0), *car.m_journeys.GetAt(8));
    EXPECT_EQ(*part.m_journeys.GetAt(1), *car.m_journeys.GetAt(9));
    EXPECT_EQ(part.m_plate, car.m_plate);
}

TEST_F(SummaryInTheProgram, ExportKeepsCellsThatLookLikeFormulasText)
{
    for (const formulacells::Cell& c : formulacells::kCells) {
        SCOPED_TRACE(c.text);
        const auto car = formulacells::CarWith(c.text);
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
    const std::string text = Shell("pdftotext -layout -enc UTF-8 '" + dir + "/out.pdf' -");
    for (const char* expected : {"Přehled cest po měsících", "Auto: 3B7 1234", "Období: 01.01.2024 – 31.12.2024",
                                 "leden 2024", "únor 2024", "březen 2024", "říjen 2024", "Strana: 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The totals row, its numbers in the order of the columns.
    const auto at = text.find("Celkem");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    std::string words;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] != ' ' || (!words.empty() && words.back() != ' '))
            words += line[i];
    EXPECT_EQ(words, "Celkem 12 345 33:22 6 128");

    Shell("'" + program + "' --report-pdf '" + dir + "/x.pdf' '" + dir + "/car.jzd' --from 2024-02-30 2>/dev/null",
          &status);
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.pdf"));

    // The printout never takes the place of its own document.
    const std::string before = testenv::ReadFile(dir + "/car.jzd");
    Shell("'" + program + "' --report-pdf '" + dir + "/car.jzd' '" + dir + "/car.jzd' 2>/dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testenv::ReadFile(dir + "/car.jzd"), before);
}

} // namespace
