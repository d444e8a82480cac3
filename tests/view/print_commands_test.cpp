// The print commands of the view with their dialogs answered by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

#include "model/car.h"
#include "support/test_env.h"
#include "doc/command_line.h"
#include "view/qt_print_commands.h"
#include "view/pdf_switch.h"

#include "support/qt_test_app.h"
namespace {

// Widgets and printers need a running application object, so SetUp calls this before it creates
// the print service.
QApplication& App() { return testenv::QtApp(); }

// The starts are 60 apart, so journey k + 1 of the sorted list is the one named "Cil k+1". Recount
// brings m_count up to date; tests that want a car as just read from a file set it back to 0.
std::unique_ptr<CCar> MakeCar(int n)
{
    auto car = std::make_unique<CCar>();
    for (int k = 0; k < n; ++k) {
        auto j = std::make_unique<CJourney>(1000000 + 60 * k);
        j->m_type = 'J';
        j->m_destination = "Cil " + std::to_string(k + 1);
        car->InsertSorted(std::move(j));
    }
    car->Recount();
    return car;
}

// Answers the dialogs as told and writes down what was asked.
class ScriptedPrintUi : public IPrintUi {
public:
    // The range dialog: what it was opened with, what it answers.
    std::vector<CPrintDlgData> rangeShown;
    // False plays the user cancelling the range dialog.
    bool rangeOk = true;
    CPrintDlgData rangeAnswer = DefaultPrintDlgData();
    // The printer dialog: print into this PDF file, or cancel when empty.
    std::string pdf;
    // Counted even when the dialog is then cancelled, so a test can prove that a dialog was not
    // asked for at all.
    int printDialogs = 0;
    int previews = 0;
    // Stays -1 until a preview window with a page view has been found.
    int previewPages = -1;
    std::vector<QString> errors;

    // The data is recorded before the answer overwrites it, so rangeShown holds what the dialog
    // opened with, not what was chosen. On cancel the caller's data stays as it was.
    bool RunRange(CPrintDlgData& data) override
    {
        rangeShown.push_back(data);
        if (rangeOk)
            data = rangeAnswer;
        return rangeOk;
    }
    // Accepting redirects the caller's own printer to the PDF file, so the job that follows can be
    // checked on disk.
    bool RunPrintDialog(QPrinter& printer) override
    {
        ++printDialogs;
        if (pdf.empty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    }
    bool RunPageSetup(QPrinter&) override { return true; }
    // The count handed in, saved before the real preview may change it.
    int previewPagesIn = -1;
    // Leave the preview with its own Print button rather than closing it.
    bool printFromPreview = false;
    // What the last preview returned: true when it was left with Print, false when it was closed.
    bool previewAnswered = false;
    QString previewTitle; // the title the preview window had
    // Runs the real preview rather than imitating it. The call blocks until the window closes, so
    // whatever looks at the window and closes it must be queued beforehand.
    bool RunPreview(QPrinter& printer, int& pagesAtOnce, const std::function<void(QPrinter&)>& paint,
                    const QString& title) override
    {
        ++previews;
        previewPagesIn = pagesAtOnce;
        // The program's own preview dialog, looked at and closed by a timer.
        const bool print = printFromPreview;
        // A zero timer fires once the dialog's own event loop runs, when the window is already up.
        // The members it writes are therefore set by the time RunPreview returns.
        QTimer::singleShot(0, [this, print] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dlg = qobject_cast<QPrintPreviewDialog*>(w); dlg && dlg->isVisible()) {
                    previewTitle = dlg->windowTitle();
                    if (auto* view = dlg->findChild<QPrintPreviewWidget*>())
                        previewPages = view->pageCount();
                    QAction* printAction = nullptr;
                    // The button is found by its label, so this depends on the text being exactly
                    // "Print". If it is not found, the dialog is rejected below, which ends the
                    // blocking call and makes the test fail instead of hang.
                    for (QAction* a : dlg->findChildren<QAction*>())
                        if (a->text() == QStringLiteral("Print"))
                            printAction = a;
                    if (print && printAction)
                        printAction->trigger();
                    else
                        dlg->reject();
                }
            }
        });
        // The parent is null because the tests have no main window. pagesAtOnce is passed through
        // by reference, so the caller sees the count the preview leaves there.
        previewAnswered = CreateQtPrintUi(nullptr)->RunPreview(printer, pagesAtOnce, paint, title);
        return previewAnswered;
    }
    void ShowError(const QString& message) override { errors.push_back(message); }
};

// The page count a PDF of Qt's writer gives in its page tree ("/Type
// /Pages ... /Count N"), read from the file itself so that the test needs no
// PDF tool of the system; -1 without one.
int PdfPages(const std::string& pdf)
{
    // The plural "/Pages" matters: the single page objects are of type "/Page" and have no count.
    // The search for "/Count " starts at the tree, and 7 is the length of that key with its space,
    // so atoi begins at the digits and stops after them.
    const std::string bytes = testenv::ReadFile(pdf);
    const auto tree = bytes.find("/Type /Pages");
    if (tree == std::string::npos)
        return -1;
    const auto count = bytes.find("/Count ", tree);
    if (count == std::string::npos)
        return -1;
    return std::atoi(bytes.c_str() + count + 7);
}

// Each test gets a service with a scripted user interface, a car of 130 journeys and a directory
// of its own. The range and preview count live in the fixture as they would in the view: the
// commands take them by reference and write back what was used.
class PrintCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        m_dir = testenv::MakeTempSubdir(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The pointer is taken before the move, as the service then owns the interface. m_ui stays
        // valid only as long as m_commands lives.
        auto ui = std::make_unique<ScriptedPrintUi>();
        m_ui = ui.get();
        m_commands = std::make_unique<CPrintService>(std::move(ui));
    }
    // The view's commands with its stored range and preview page count.
    void Print(bool direct = false) { m_commands->FilePrint(*m_car, m_first, m_last, direct); }
    void Preview() { m_commands->FilePrintPreview(*m_car, m_first, m_last, m_previewPages); }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::string m_dir;
    // 130 journeys fill three pages and the default range of 65 fills two, so the page counts tell
    // the ranges apart.
    std::unique_ptr<CCar> m_car = MakeCar(130);
    ScriptedPrintUi* m_ui = nullptr;
    std::unique_ptr<CPrintService> m_commands;
    int m_first = 0, m_last = 0, m_previewPages = 0;
};

// "All journeys" is turned into real bounds: the stored range becomes 1 to 130, not the 1 to 65
// still in the answer's number fields.
TEST_F(PrintCommands, PrintAsksForTheRangeThenThePrinterAndPrintsIntoAPdf)
{
    m_ui->pdf = Path("out.pdf");
    m_ui->rangeAnswer.m_allJourneys = true;
    Print();
    EXPECT_EQ(m_ui->printDialogs, 1);
    EXPECT_EQ(m_first, 1);
    EXPECT_EQ(m_last, 130);
    ASSERT_TRUE(std::filesystem::exists(m_ui->pdf));
    EXPECT_EQ(PdfPages(m_ui->pdf), 3);
    EXPECT_TRUE(m_ui->errors.empty());
}

// The answer 7 to 9 given to Print must not turn up as the starting values of Preview. No PDF is
// named, so Print ends at the cancelled printer dialog, which does not matter here.
TEST_F(PrintCommands, TheRangeDialogOpensWithTheDefaultsEveryTime)
{
    m_ui->rangeAnswer.m_firstJourney = 7;
    m_ui->rangeAnswer.m_lastJourney = 9;
    Print();
    Preview();
    ASSERT_EQ(m_ui->rangeShown.size(), 2u);
    for (const CPrintDlgData& d : m_ui->rangeShown) {
        EXPECT_FALSE(d.m_allJourneys);
        EXPECT_EQ(d.m_firstJourney, 1u);
        EXPECT_EQ(d.m_lastJourney, 65u);
    }
}

// Two ways to end early: the range dialog is cancelled, or the chosen range begins after the last
// journey. Neither counts as an error, and the second also holds for direct printing.
TEST_F(PrintCommands, CancelOrAnEmptyRangeAsksForNoPrinter)
{
    m_ui->pdf = Path("never.pdf");
    m_ui->rangeOk = false;
    Print();
    Preview();
    m_ui->rangeOk = true;
    m_car = MakeCar(30);
    m_ui->rangeAnswer.m_firstJourney = 50; // 50 .. 65 of 30 journeys
    Print();
    Print(true);
    EXPECT_EQ(m_ui->printDialogs, 0);
    EXPECT_EQ(m_ui->previews, 0);
    EXPECT_FALSE(std::filesystem::exists(m_ui->pdf));
    EXPECT_TRUE(m_ui->errors.empty());
}

// The answer is still 1 to 65; the upper bound is cut to the one journey there is, and the cut
// value is stored.
TEST_F(PrintCommands, OneJourneyIsPrinted)
{
    m_car = MakeCar(1);
    m_ui->pdf = Path("one.pdf");
    Print();
    EXPECT_EQ(m_first, 1);
    EXPECT_EQ(m_last, 1);
    EXPECT_EQ(PdfPages(m_ui->pdf), 1);
}

TEST_F(PrintCommands, PrintDirectUsesTheCurrentPrinterWithoutItsDialog)
{
    // Direct printing takes the service's printer as it is set up, so the PDF is set on it
    // beforehand. The range 61 to 125 is again 65 journeys, hence two pages.
    m_commands->Printer().setOutputFormat(QPrinter::PdfFormat);
    m_commands->Printer().setOutputFileName(QString::fromStdString(Path("direct.pdf")));
    m_ui->rangeAnswer.m_firstJourney = 61;
    m_ui->rangeAnswer.m_lastJourney = 125;
    Print(true);
    EXPECT_EQ(m_ui->printDialogs, 0);
    EXPECT_EQ(PdfPages(Path("direct.pdf")), 2);
}

// The page count comes from the preview's own widget, so it covers the real layout and not just
// the range arithmetic.
TEST_F(PrintCommands, PreviewShowsEveryPageOfTheRange)
{
    m_ui->rangeAnswer.m_allJourneys = true;
    Preview();
    EXPECT_EQ(m_ui->previews, 1);
    EXPECT_EQ(m_ui->previewPages, 3);
}

// Leaving the preview with Print starts the print command from the beginning instead of printing
// what was previewed.
TEST_F(PrintCommands, PrintInThePreviewRunsThePrintCommandAgain)
{
    m_ui->printFromPreview = true;
    m_ui->pdf = Path("from-preview.pdf");
    m_ui->rangeAnswer.m_firstJourney = 61;
    Preview();
    EXPECT_TRUE(m_ui->previewAnswered);
    // The range dialog for the preview, then again for printing, then the
    // printer dialog; the printout has the range chosen the second time.
    EXPECT_EQ(m_ui->rangeShown.size(), 2u);
    EXPECT_EQ(m_ui->printDialogs, 1);
    EXPECT_EQ(m_first, 61);
    EXPECT_EQ(m_last, 65);
    EXPECT_EQ(PdfPages(m_ui->pdf), 1);

    // Closing the preview prints nothing.
    m_ui->printFromPreview = false;
    // Adds one range dialog, the third, and no printer dialog.
    Preview();
    EXPECT_FALSE(m_ui->previewAnswered);
    EXPECT_EQ(m_ui->rangeShown.size(), 3u);
    EXPECT_EQ(m_ui->printDialogs, 1);
}

TEST_F(PrintCommands, NoPrinterIsReportedBeforeAnythingIsPainted)
{
    // A PDF printer without a file name stands for "no printer" here.
    m_commands->Printer().setOutputFormat(QPrinter::PdfFormat);
    m_commands->Printer().setOutputFileName(QString());
    // An empty name means the current printer. From the command line the printer is checked before
    // the range is asked for, so no range dialog has been shown yet.
    EXPECT_FALSE(m_commands->PrintFromCommandLine(*m_car, m_first, m_last, ""));
    EXPECT_EQ(m_ui->errors, (std::vector<QString>{QStringLiteral("No printer is available.")}));
    EXPECT_TRUE(m_ui->rangeShown.empty());
    // Direct printing asks for the range first and only then finds no printer, so there is now one
    // range dialog and a second error.
    Print(true);
    EXPECT_EQ(m_ui->errors.size(), 2u);
    EXPECT_EQ(m_ui->rangeShown.size(), 1u);
}

TEST_F(PrintCommands, AJobThePrinterRefusesIsReported)
{
    m_commands->Printer().setOutputFormat(QPrinter::PdfFormat);
    // The file name is set, but its directory does not exist, so the output cannot be opened and
    // the failure shows only when the job starts. It must give a single message.
    m_commands->Printer().setOutputFileName(QString::fromStdString(Path("no/such/dir.pdf")));
    Print(true);
    ASSERT_EQ(m_ui->errors.size(), 1u);
}

TEST_F(PrintCommands, PreviewKeepsThePagesShownAtOnce)
{
    m_previewPages = 2;
    Preview();
    EXPECT_EQ(m_ui->previewPagesIn, 2);
    EXPECT_EQ(m_previewPages, 2);
    // A stored 0 comes back as 1, the count of a preview showing one page, while the 2 above is
    // kept.
    m_previewPages = 0;
    Preview();
    EXPECT_EQ(m_previewPages, 1);
}

TEST_F(PrintCommands, PdfSwitchWritesTheRangeWithoutADialog)
{
    struct Case {
        std::vector<std::string> extra;
        int status;
        int pages; // -1: no file
    };
    // An upper bound past the end is cut: 121 to 200 prints 121 to 130 on one page. A first
    // journey past the end leaves nothing, which gives status 1 and no file.
    const Case cases[] = {
        {{}, 0, 2},                          // 1 .. 65 by default
        {{"--all"}, 0, 3},
        {{"--first", "121", "--last", "200"}, 0, 1},
        {{"--first", "130", "--last", "130"}, 0, 1},
        {{"--first", "131"}, 1, -1},         // beyond the list: nothing printed
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each case, so a file left by an earlier one cannot pass for the result.
        const std::string out = Path(("out" + std::to_string(n++) + ".pdf").c_str());
        std::vector<std::string> args = {"--pdf", out, "logbook"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        PdfSwitch sw;
        std::string error;
        ASSERT_TRUE(ParsePdfSwitch(args, sw, error)) << error;
        // The run has to count the journeys itself; going by the stored 0 it would find an empty
        // list.
        m_car->m_count = 0; // as read from a file, never drawn
        EXPECT_EQ(RunPdfSwitch(sw, *m_car), c.status);
        if (c.pages < 0)
            EXPECT_FALSE(std::filesystem::exists(out));
        else
            EXPECT_EQ(PdfPages(out), c.pages);
    }
    EXPECT_TRUE(m_ui->rangeShown.empty());
}

TEST_F(PrintCommands, PrintToAMissingPrinterIsReported)
{
    // The error must contain the name asked for, and the command must stop before the range dialog
    // rather than fall back on another printer.
    EXPECT_FALSE(m_commands->PrintFromCommandLine(*m_car, m_first, m_last, "No Such Printer 42"));
    ASSERT_EQ(m_ui->errors.size(), 1u);
    EXPECT_NE(m_ui->errors[0].indexOf("No Such Printer 42"), -1);
    EXPECT_TRUE(m_ui->rangeShown.empty());
}

TEST_F(PrintCommands, CommandLinePrintingCountsTheJourneysOfAFileNeverDrawn)
{
    // The default printer stands in as a PDF file here.
    m_commands->Printer().setOutputFormat(QPrinter::PdfFormat);
    m_commands->Printer().setOutputFileName(QString::fromStdString(Path("p.pdf")));
    // The last journey can only come out as 130 if the command recounts before it works out the
    // range.
    m_car->m_count = 0; // as read from a file
    m_ui->rangeAnswer.m_allJourneys = true;
    EXPECT_TRUE(m_commands->PrintFromCommandLine(*m_car, m_first, m_last, ""));
    EXPECT_EQ(m_ui->rangeShown.size(), 1u);
    EXPECT_EQ(m_last, 130);
    EXPECT_EQ(PdfPages(Path("p.pdf")), 3);
    m_ui->rangeOk = false; // cancelled: nothing printed
    EXPECT_FALSE(m_commands->PrintFromCommandLine(*m_car, m_first, m_last, ""));
}

TEST(PdfSwitch, Parsing)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        bool present;
        std::string output, file;
        bool all;
        unsigned first, last;
    };
    // Options may stand before, between or after the two file names. Without --pdf the arguments
    // are left alone: the parse succeeds, present is false and no file is taken, even with -p.
    // With --pdf, both names are required, a third is refused, and so are -p and --all together
    // with a bound.
    const Case cases[] = {
        {{}, true, false, "", "", false, 1, 65},
        {{"logbook.jzd"}, true, false, "", "", false, 1, 65},
        {{"-p", "a.jzd"}, true, false, "", "", false, 1, 65},
        {{"--pdf", "o.pdf", "a.jzd"}, true, true, "o.pdf", "a.jzd", false, 1, 65},
        {{"--pdf", "o.pdf", "a.jzd", "--all"}, true, true, "o.pdf", "a.jzd", true, 1, 65},
        {{"--pdf", "--first", "61", "o.pdf", "--last", "120", "a.jzd"}, true, true, "o.pdf", "a.jzd",
         false, 61, 120},
        {{"--pdf", "o.pdf", "a.jzd", "--last", "10000"}, true, true, "o.pdf", "a.jzd", false, 1, 10000},
        {{"--pdf", "o.pdf"}, false, true, "", "", false, 1, 65},
        {{"--pdf", "o.pdf", "a", "b"}, false, true, "", "", false, 1, 65},
        {{"--pdf", "o.pdf", "a", "--first"}, false, true, "", "", false, 1, 65},
        {{"--pdf", "o.pdf", "a", "--first", "0"}, false, true, "", "", false, 1, 65},
        {{"--pdf", "o.pdf", "a", "--last", "x"}, false, true, "", "", false, 1, 65},
        {{"--pdf", "o.pdf", "a", "--all", "--first", "2"}, false, true, "", "", false, 1, 65},
        {{"--pdf", "o.pdf", "a", "-p"}, false, true, "", "", false, 1, 65},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        PdfSwitch sw;
        std::string error;
        ASSERT_EQ(ParsePdfSwitch(c.args, sw, error), c.ok) << error;
        EXPECT_EQ(sw.present, c.present);
        // After a failure only the message and the present flag are checked; the expected names
        // and range in those rows are fillers.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(sw.output, c.output);
        EXPECT_EQ(sw.file, c.file);
        EXPECT_EQ(sw.range.m_allJourneys, c.all);
        EXPECT_EQ(sw.range.m_firstJourney, c.first);
        EXPECT_EQ(sw.range.m_lastJourney, c.last);
    }
    PdfSwitch sw;
    std::string error;
    // The bounds are inclusive: 10000 is accepted in the table above and 10001 is refused, with
    // the same range named in the message.
    EXPECT_FALSE(ParsePdfSwitch({"--pdf", "o.pdf", "a", "--first", "10001"}, sw, error));
    EXPECT_NE(error.find("Please enter an integer between 1 and 10000."), std::string::npos) << error;
}

} // namespace
