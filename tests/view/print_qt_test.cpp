// The printout through Qt: PDF files read back with poppler's tools, the
// print range dialog answered by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "model/car.h"
#include "model/text.h"
#include "support/test_env.h"
#include "view/qt_print_dlg.h"
#include "view/qt_print_job.h"
#include "view/qt_print_surface.h"

#include "support/qt_test_app.h"
namespace {

// Qt needs an application object before the first widget or font is used, so the fixture and the
// dialog tests call this before they touch either.
QApplication& App() { return testenv::QtApp(); }

// Start times climb by 60 minutes, so the sorted insert leaves journey k at place k. The number k
// also goes into the destination and the distance (100 + k), which lets a test tell from a page's
// text which journeys are on it: journey 130 shows "Plzeň 130" and 230.
std::unique_ptr<CCar> MakeCar(int n)
{
    auto car = std::make_unique<CCar>();
    std::int32_t start = 0;
    // EXPECT, not ASSERT: gtest's fatal checks return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(StartFromLocal(2003, 3, 14, 7, 45, start));
    for (int k = 1; k <= n; ++k) {
        auto j = std::make_unique<CJourney>(start + 60 * (k - 1));
        j->m_type = 'J';
        // Journeys hold their texts in CP1250, while pdftotext is asked for UTF-8. Czech names are
        // converted on the way in and compared as plain UTF-8 literals on the way out.
        j->m_destination = Utf8ToCp1250("Plzeň " + std::to_string(k));
        j->m_driver = Utf8ToCp1250("Řehoř Čapek");
        j->m_distance = 100 + static_cast<std::uint32_t>(k);
        j->m_duration = 75;
        car->InsertSorted(std::move(j));
    }
    car->Recount();
    return car;
}

// Standard output of a command, or "" when it cannot be run.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    // Output longer than the buffer is gathered in pieces until fread returns 0. The length is
    // passed to append because the buffer has no terminating null.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // The exit status is dropped, so a command that fails still returns what it wrote to standard
    // output. Callers notice the failure by the text they miss, as PdfPages does with its -1.
    pclose(p);
    return out;
}

bool HavePoppler() { return !Shell("command -v pdfinfo pdftotext").empty(); }

// Single quotes keep the shell from splitting a path at spaces or expanding characters in it. The
// path itself must hold no single quote.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Gives -1 when pdfinfo prints no "Pages:" line, for instance because the file does not exist. The
// 6 skips the label itself; stoi then passes over the padding blanks and stops at the line's end,
// so "Pages:   3" gives 3.
int PdfPages(const std::string& pdf)
{
    const std::string info = Shell("pdfinfo " + Quote(pdf));
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The text of one page (from 1).
std::string PdfText(const std::string& pdf, int page)
{
    // The same number for first and last page limits the output to that page, and the closing "-"
    // sends it to standard output, where Shell picks it up. With -layout the columns of a row stay
    // side by side on one line.
    return Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
               " -enc UTF-8 -layout " + Quote(pdf) + " -");
}

// Skipping in SetUp also keeps the test's body from running, so the tests below may rely on both
// tools and on m_dir being set.
class PrintPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        if (!HavePoppler())
            GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are needed";
        // The folder takes the test's name, because different tests write files of the same name,
        // such as all.pdf.
        m_dir = testenv::MakeTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string Path(const char* name) const { return m_dir + "/" + name; }
    std::string m_dir;
};

// A page takes 60 journeys, so 130 of them split into 60, 60 and 10. The loop looks for what each
// page repeats, the checks after it for what belongs to one page alone.
TEST_F(PrintPdf, HoldsThePagesOfTheRangeWithTheirTexts)
{
    auto car = MakeCar(130);
    car->m_plate = Utf8ToCp1250("1Ř2 345");
    const std::string pdf = Path("all.pdf");
    PrintResult r = PrintCarToPdf(*car, PrintRange{1, 130}, QString::fromStdString(pdf));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.pages, 3);
    EXPECT_EQ(PdfPages(pdf), 3);
    const std::string info = Shell("pdfinfo " + Quote(pdf));
    // The title given to the print job must arrive in the PDF's own document information.
    EXPECT_NE(info.find("Tisk cest"), std::string::npos) << info;

    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string text = PdfText(pdf, page);
        for (const char* header : {"Číslo", "Cíl cesty", "Řidič", "Km", "Čas vyjetí", "Doba",
                                   "Auto: 1Ř2 345"})
            EXPECT_NE(text.find(header), std::string::npos) << header << "\n" << text;
        EXPECT_NE(text.find("Strana: " + std::to_string(page)), std::string::npos) << text;
        // The first journey of each page: 1, 61 and 121 for pages 1, 2 and 3.
        EXPECT_NE(text.find("Plzeň " + std::to_string(60 * (page - 1) + 1)), std::string::npos);
    }
    const std::string first = PdfText(pdf, 1);
    EXPECT_NE(first.find("07:45 14.03.03"), std::string::npos) << first;
    // The 75 minutes of each journey, written as hours and minutes.
    EXPECT_NE(first.find("01:15"), std::string::npos);
    EXPECT_NE(first.find("Řehoř Čapek"), std::string::npos);
    // Proves the break after row 60. The number 61 is a good probe, since none of the destinations
    // 1 to 60 contains "Plzeň 61".
    EXPECT_EQ(first.find("Plzeň 61"), std::string::npos);
    const std::string last = PdfText(pdf, 3);
    EXPECT_NE(last.find("Plzeň 130"), std::string::npos);
    EXPECT_NE(last.find("230"), std::string::npos); // distance of journey 130
}

// A long job tells of every page it begins, and a watch that says stop
// gives it up: the pages begun so far are there, no more (the preview's
// "Storno").
TEST_F(PrintPdf, APageWatchSeesEveryPageAndMayGiveTheJobUp)
{
    auto car = MakeCar(300); // 5 pages
    std::vector<int> seen;
    {
        // The watch holds for the life of this object, hence the inner block: the job must run
        // inside it, and the watch must be gone before the next one is set.
        CQtPrintSurface::CWatchPages watching([&seen](int page) {
            seen.push_back(page);
            return true;
        });
        ASSERT_TRUE(PrintCarToPdf(*car, PrintRange{1, 300}, QString::fromStdString(Path("all.pdf"))).ok());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));

    seen.clear();
    {
        CQtPrintSurface::CWatchPages watching([&seen](int page) {
            seen.push_back(page);
            // Agrees to pages 1 and 2 and refuses page 3. The watch is asked as a page begins, so
            // 3 still lands in seen, but the job ends with two pages in the result and in the
            // file.
            return page < 3;
        });
        const PrintResult r = PrintCarToPdf(*car, PrintRange{1, 300}, QString::fromStdString(Path("part.pdf")));
        EXPECT_EQ(r.pages, 2) << r.error.toStdString();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(PdfPages(Path("part.pdf")), 2);
    // Journey 120 is the last row of page 2 (2 * 60), so the page before the stop was finished and
    // not cut short.
    const std::string text = PdfText(Path("part.pdf"), 2);
    EXPECT_NE(text.find("Plzeň 120"), std::string::npos) << text;

    // Once the watch is gone, jobs run in full again.
    const PrintResult whole = PrintCarToPdf(*car, PrintRange{1, 300}, QString::fromStdString(Path("again.pdf")));
    EXPECT_EQ(whole.pages, 5);
}

// Every word of a full page lies within the sheet: the layout in 1/300 inch
// fits A4 with its margins.
TEST_F(PrintPdf, AFullPageFitsTheSheet)
{
    // 60 rows are the most one page takes, which makes this the tallest case.
    auto car = MakeCar(60);
    const std::string pdf = Path("full.pdf");
    ASSERT_TRUE(PrintCarToPdf(*car, PrintRange{1, 60}, QString::fromStdString(pdf)).ok());
    EXPECT_EQ(PdfPages(pdf), 1);
    // With -bbox pdftotext writes markup instead of plain text: a page element with its size and a
    // word element with its corners for each word, all in points (1/72 inch) from the top left.
    const std::string html = Shell("pdftotext -bbox -enc UTF-8 " + Quote(pdf) + " -");
    double pageW = 0, pageH = 0;
    ASSERT_EQ(std::sscanf(html.c_str() + html.find("<page width="), "<page width=\"%lf\" height=\"%lf\"",
                          &pageW, &pageH), 2);
    int words = 0;
    bool sawPageNumber = false;
    // Searching again from at + 1 steps past the tag just read; from at itself the loop would find
    // the same word forever.
    for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        double x0, y0, x1, y1;
        ASSERT_EQ(std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                              &x0, &y0, &x1, &y1), 4);
        EXPECT_LE(x1, pageW);
        EXPECT_LE(y1, pageH);
        // A line of text stays within its 50-unit row (12 points).
        EXPECT_LT(y1 - y0, 50.0 / 300 * 72);
        ++words;
        // The word's text starts right after the tag's closing '>'. Words are split at blanks, so
        // "Strana:" stands apart from its number and can be compared by its 7 characters.
        if (html.compare(html.find('>', at) + 1, 7, "Strana:") == 0) {
            sawPageNumber = true;
            // 3200 units below the printable area's top, i.e. 10.67 inches + margin.
            EXPECT_NEAR(y0, (3200.0 / 300 + 5 / 25.4) * 72, 12.0);
        }
    }
    // A row yields nine words (number, two of destination, two of driver, distance, time, date,
    // duration), so 7 per row is a floor with some slack. It keeps the checks in the loop from
    // passing on a nearly empty page.
    EXPECT_GT(words, 60 * 7);
    EXPECT_TRUE(sawPageNumber);
}

// Both ends of a range belong to it, so 7 to 7 is one journey. A range past the 30 journeys has to
// be noticed before the output file is created, hence the check that none exists.
TEST_F(PrintPdf, OneJourneyPrintsAndAnEmptyRangeWritesNoFile)
{
    auto car = MakeCar(30);
    const std::string one = Path("one.pdf");
    PrintResult r = PrintCarToPdf(*car, PrintRange{7, 7}, QString::fromStdString(one));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(PdfPages(one), 1);
    const std::string text = PdfText(one, 1);
    EXPECT_NE(text.find("Plzeň 7"), std::string::npos);
    EXPECT_EQ(text.find("Plzeň 8"), std::string::npos);

    const std::string none = Path("none.pdf");
    r = PrintCarToPdf(*car, PrintRange{50, 65}, QString::fromStdString(none));
    EXPECT_EQ(r.status, PrintResult::NothingToPrint);
    EXPECT_FALSE(std::filesystem::exists(none));
}

// A target in a missing folder must come back as Refused with a text to show, distinct from the
// NothingToPrint of an empty range.
TEST_F(PrintPdf, AFileThatCannotBeWrittenIsReported)
{
    auto car = MakeCar(3);
    PrintResult r = PrintCarToPdf(*car, PrintRange{1, 3},
                                  QString::fromStdString(Path("no-such-folder/x.pdf")));
    EXPECT_EQ(r.status, PrintResult::Refused);
    EXPECT_FALSE(r.error.isEmpty());
}

// --- the print range dialog -------------------------------------------------

// Collects the warnings of the dialogs instead of showing boxes.
struct Reported {
    std::vector<std::string> messages;
    Reported()
    {
        // The lambda keeps a pointer to this object, so it must stay where it was built while
        // installed. The destructor puts the former function back before that pointer goes stale.
        m_old = ddx::SetMessageFunction(
            [this](QWidget*, const QString& m) { messages.push_back(m.toStdString()); });
    }
    ~Reported() { ddx::SetMessageFunction(std::move(m_old)); }

private:
    ddx::MessageFunction m_old;
};

TEST(PrintDlg, ShowsTheDefaultsAndItsControls)
{
#ifdef _WIN32
    // Pixel places measured with the fonts of the Linux build: Qt's
    // offscreen platform under Wine measures the same text otherwise.
    GTEST_SKIP() << "pixel layout checked on Linux";
#endif
    App();
    CPrintDlg dlg;
    dlg.Load(DefaultPrintDlgData());
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Rozsah tisku");
    EXPECT_EQ(dlg.FirstEdit()->text(), "1");
    EXPECT_EQ(dlg.LastEdit()->text(), "65");
    EXPECT_FALSE(dlg.AllBox()->isChecked());
    EXPECT_EQ(dlg.AllBox()->text().toStdString(), "Tisknout všechny cesty");
    // The buttons are found by their object names: "1" is OK and "2" is Cancel, here and in the
    // tests below.
    auto* ok = dlg.findChild<QPushButton*>("1");
    auto* cancel = dlg.findChild<QPushButton*>("2");
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), "Cancel");
    // Controls stand as laid out in dialog units: the edits one above the
    // other, the buttons on the right, the check box at the bottom.
    EXPECT_EQ(dlg.FirstEdit()->x(), dlg.LastEdit()->x());
    EXPECT_LT(dlg.FirstEdit()->y(), dlg.LastEdit()->y());
    // QRect's right() is the last pixel inside the rectangle, so a strict comparison already means
    // that the two do not overlap. The same holds for bottom() below.
    EXPECT_GT(ok->x(), dlg.FirstEdit()->geometry().right());
    EXPECT_GT(dlg.AllBox()->y(), dlg.LastEdit()->geometry().bottom());
    EXPECT_GT(dlg.width(), ok->geometry().right());
    EXPECT_GT(dlg.height(), dlg.AllBox()->geometry().bottom());
    // Each label shows its whole text and stays clear of its edit.
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        // The buddy is the edit a label belongs to. Fatal when missing, since the checks below go
        // through the pointer.
        ASSERT_TRUE(label->buddy());
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_LT(label->geometry().right(), label->buddy()->x());
    }
    EXPECT_EQ(dlg.findChildren<QLabel*>().size(), 2);
    // The labels keep their template places.
    const ddx::CDialogUnits du(dlg.font());
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        // The buddy decides which place is expected, so the order in which findChildren returns
        // the labels does not matter.
        const bool first = label->buddy() == dlg.FirstEdit();
        EXPECT_EQ(label->pos(), first ? du.Rect(23, 18, 55, 8).topLeft() : du.Rect(13, 37, 66, 8).topLeft());
    }
}

TEST(PrintDlg, OkTakesTheValuesBack)
{
    App();
    CPrintDlg dlg;
    Reported rep;
    CPrintDlgData data = DefaultPrintDlgData();
    // Run blocks until the dialog closes. A timer of 0 ms set beforehand fires once the dialog's
    // event loop turns, and so plays the user from inside Run.
    QTimer::singleShot(0, &dlg, [&] {
        // Blanks around a number are accepted, and 10000 is the highest value allowed.
        dlg.FirstEdit()->setText(" 61 ");
        dlg.LastEdit()->setText("10000");
        dlg.AllBox()->setChecked(true);
        dlg.findChild<QPushButton*>("1")->click();
    });
    ASSERT_TRUE(dlg.Run(data));
    EXPECT_TRUE(rep.messages.empty());
    EXPECT_TRUE(data.m_allJourneys);
    EXPECT_EQ(data.m_firstJourney, 61u);
    EXPECT_EQ(data.m_lastJourney, 10000u);
}

TEST(PrintDlg, CancelLeavesTheValues)
{
    App();
    CPrintDlg dlg;
    CPrintDlgData data = DefaultPrintDlgData();
    QTimer::singleShot(0, &dlg, [&] {
        dlg.FirstEdit()->setText("5");
        dlg.findChild<QPushButton*>("2")->click();
    });
    EXPECT_FALSE(dlg.Run(data));
    // The 5 typed before Cancel must not reach the caller's data.
    EXPECT_EQ(data.m_firstJourney, 1u);
}

TEST(PrintDlg, RefusedFieldsAreReportedInOrderAndFocused)
{
    App();
    struct Case {
        const char* first;
        const char* last;
        bool all;
        const char* message;
        int field; // 1 first, 2 last
    };
    // Text that is no unsigned number gets the first message, a number outside 1 to 10000 the
    // second, even one too big for 32 bits such as 99999999999. Where both fields are bad ("10001"
    // with "x"), the first alone is reported.
    const Case cases[] = {
        {"abc", "65", false, "Please enter a positive integer.", 1},
        {"", "65", false, "Please enter a positive integer.", 1},
        {"-3", "65", false, "Please enter a positive integer.", 1},
        {"0", "65", false, "Please enter an integer between 1 and 10000.", 1},
        {"10001", "x", false, "Please enter an integer between 1 and 10000.", 1},
        {"99999999999", "65", false, "Please enter an integer between 1 and 10000.", 1},
        {"+", "65", false, "Please enter a positive integer.", 1},
        {"1", "12a", false, "Please enter a positive integer.", 2},
        {"1", "0", false, "Please enter an integer between 1 and 10000.", 2},
        // also checked when every journey is to be printed
        {"1", "20000", true, "Please enter an integer between 1 and 10000.", 2},
        {"x", "20000", true, "Please enter a positive integer.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.last);
        CPrintDlg dlg;
        Reported rep;
        dlg.Load(DefaultPrintDlgData());
        // Shown without Run, so a refused OK returns to the test with the dialog still open, and
        // its state can be examined.
        dlg.show();
        dlg.FirstEdit()->setText(QString::fromUtf8(c.first));
        dlg.LastEdit()->setText(QString::fromUtf8(c.last));
        dlg.AllBox()->setChecked(c.all);
        dlg.findChild<QPushButton*>("1")->click();
        EXPECT_EQ(rep.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(dlg.isVisible());
        // 0 is also the result of a cancelled dialog; together with the visibility check above it
        // means the dialog has not been answered.
        EXPECT_EQ(dlg.result(), 0);
        QLineEdit* edit = c.field == 1 ? dlg.FirstEdit() : dlg.LastEdit();
        // focusWidget of a window names the child that has or would get the focus, so this works
        // even when the window is not the active one.
        EXPECT_EQ(dlg.focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), edit->text());
        // what was typed stays for the user to correct
        EXPECT_EQ(dlg.Data().m_firstJourney, 1u);
        dlg.hide();
    }
}

} // namespace
