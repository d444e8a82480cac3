// Printing in the program: the menu's print commands with the range dialog
// answered by the test, and --pdf run as a program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTimer>

#include "app/jizdopis_app.h"
#include "doc/jizdopis_doc.h"
#include "app/main_frame.h"
#include "model/document_file.h"
#include "res/resource.h"
#include "support/shell.h"
#include "support/test_env.h"
#include "view/qt_print_dlg.h"

#include "support/qt_test_app.h"
namespace {

// Drives the menu's print commands in a running application, then the built program from a shell.
// The fixture fills the document with 130 journeys, and a timer-driven helper polls the visible
// windows, so it can answer the range dialog and close the preview while trigger() is still
// waiting for them. The tests then check what the helper saw. The --pdf tests need no fixture:
// they write a document to a temporary directory, run the binary and compare exit status, page
// count, text and file bytes.
QApplication& App() { return testenv::QtApp(); }

// Start values rise by 60 per journey, so in an empty car the number in the destination matches
// the place in the list: with n = 130 the last one is "Cil 130".
void AddJourneys(CCar& car, int n)
{
    for (int k = 0; k < n; ++k) {
        auto j = std::make_unique<CJourney>(1000000 + 60 * k);
        j->m_type = 'J';
        j->m_destination = "Cil " + std::to_string(k + 1);
        j->m_driver = "Ridic";
        car.InsertSorted(std::move(j));
    }
}

// Answers the range dialog and looks at the preview while the test waits.
class CUser : public QObject {
public:
    // If left empty, Look() cancels the dialog itself. A handler must close the dialog, or the
    // next tick finds it still visible and counts it again.
    std::function<void(CPrintDlg&)> onRange;
    int rangeDialogs = 0;
    // -1 means no preview was seen, as distinct from a preview with 0 pages.
    int previewPages = -1;

    // A modal dialog runs its own event loop, in which this timer keeps firing; that is how an
    // answer arrives before trigger() returns.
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
            if (auto* range = qobject_cast<CPrintDlg*>(w)) {
                ++rangeDialogs;
                // Button "2" cancels and "1" confirms: without a handler no preview follows.
                if (onRange)
                    onRange(*range);
                else
                    range->findChild<QPushButton*>("2")->click();
            } else if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w)) {
                // The count has to be read before reject() ends the preview and lets the command
                // return.
                if (auto* view = preview->findChild<QPrintPreviewWidget*>())
                    previewPages = view->pageCount();
                preview->reject();
            }
        }
    }
    QTimer m_timer;
};

class PrintInTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(m_app.InitInstance({}));
        AddJourneys(*m_app.Document().m_car, 130);
        m_app.Document().UpdateAllViews();
        QApplication::processEvents(); // the list is drawn, and so counted
    }
    void TearDown() override
    {
        m_app.Document().SetModifiedFlag(false);
        m_app.ExitInstance();
    }
    QAction* Action(int id) { return m_app.MainFrame()->Action(id); }

    // Members are initialised in the order of declaration, so the comma expression runs App()
    // ahead of m_app and of the QTimer inside m_user.
    bool m_qt = (App(), true); // before any timer or widget
    CJizdopisApp m_app;
    CUser m_user;
};

TEST_F(PrintInTheProgram, CtrlPOpensTheRangeDialogWithItsDefaults)
{
    ASSERT_TRUE(Action(ID_FILE_PRINT));
    EXPECT_EQ(Action(ID_FILE_PRINT)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    for (int i = 0; i < 2; ++i) {
        // Stays false if no dialog comes up, so a missing dialog fails the test too.
        bool defaults = false;
        m_user.onRange = [&](CPrintDlg& dlg) {
            defaults = dlg.FirstEdit()->text() == "1" && dlg.LastEdit()->text() == "65" &&
                       !dlg.AllBox()->isChecked();
            dlg.FirstEdit()->setText("7"); // not remembered by the next job
            dlg.findChild<QPushButton*>("2")->click();
        };
        Action(ID_FILE_PRINT)->trigger();
        EXPECT_TRUE(defaults);
    }
    EXPECT_EQ(m_user.rangeDialogs, 2);
}

TEST_F(PrintInTheProgram, PreviewShowsEveryPageOfTheChosenRange)
{
    m_user.onRange = [](CPrintDlg& dlg) {
        dlg.AllBox()->setChecked(true);
        dlg.findChild<QPushButton*>("1")->click();
    };
    ASSERT_TRUE(Action(ID_FILE_PRINT_PREVIEW));
    Action(ID_FILE_PRINT_PREVIEW)->trigger();
    EXPECT_EQ(m_user.rangeDialogs, 1);
    EXPECT_EQ(m_user.previewPages, 3);
}

TEST_F(PrintInTheProgram, CancellingTheRangeCancelsThePreview)
{
    Action(ID_FILE_PRINT_PREVIEW)->trigger();
    EXPECT_EQ(m_user.rangeDialogs, 1);
    EXPECT_EQ(m_user.previewPages, -1);
}

// --- the program run with --pdf ------------------------------------------------

using testenv::Shell;

TEST(PdfCommandLine, WritesThePrintoutWithoutADisplay)
{
    if (Shell("command -v pdfinfo").empty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is needed";
    const std::string dir = testenv::MakeTempSubdir("pdf-command");
    CCar car;
    car.m_plate = "PDF 123";
    AddJourneys(car, 130);
    testenv::WriteFile(dir + "/car.jzd", DocumentBytes(car));
    const std::string program = std::string(JIZDOPIS_BINARY_DIR) + "/src/app/jizdopis";

    struct Case {
        std::string args;
        int status;
        int pages; // -1: no file
    };
    // Of 130 journeys the default range takes 2 pages, --all 3, and 121 to 121 a single one.
    // --first 131 lies past the last journey and ends with 1; 0 is no journey number and ends with
    // 2. Neither leaves a file.
    const Case cases[] = {
        {"", 0, 2},
        {"--all", 0, 3},
        {"--first 121 --last 121", 0, 1},
        {"--first 131", 1, -1},
        {"--first 0", 2, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string out = dir + "/out" + std::to_string(n++) + ".pdf";
        int status = -1;
        // No display at all: the program must not need one.
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' --pdf '" + out +
                  "' '" + dir + "/car.jzd' " + c.args + " 2>/dev/null",
              &status);
        EXPECT_EQ(status, c.status);
        if (c.pages < 0) {
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        const std::string info = Shell("pdfinfo '" + out + "'");
        // The newline after the number keeps an expected 1 from matching 13.
        EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos)
            << info;
        const std::string text = Shell("pdftotext -enc UTF-8 '" + out + "' -");
        EXPECT_NE(text.find("Auto: PDF 123"), std::string::npos);
    }
    int status = -1;
    Shell("'" + program + "' --pdf '" + dir + "/x.pdf' '" + dir + "/missing.jzd' 2>/dev/null", &status);
    EXPECT_EQ(status, 1);
}

TEST(PdfCommandLine, NeverWritesOverTheDocumentItPrints)
{
    const std::string dir = testenv::MakeTempSubdir("pdf-self");
    CCar car;
    AddJourneys(car, 3);
    const std::string doc = dir + "/car.jzd", bytes = DocumentBytes(car);
    testenv::WriteFile(doc, bytes);
    std::filesystem::create_symlink("car.jzd", dir + "/link");
    ASSERT_EQ(::link(doc.c_str(), (dir + "/hard").c_str()), 0);
    const std::string program = std::string(JIZDOPIS_BINARY_DIR) + "/src/app/jizdopis";
    // One file under three names: its path, a relative symlink and a hard link. Comparing path
    // strings alone would miss the last two.
    for (const std::string& out : {doc, dir + "/link", dir + "/hard"}) {
        int status = -1;
        // stderr is sent to the captured output before stdout goes to /dev/null, so err holds the
        // message alone.
        const std::string err = Shell("env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' --pdf '" + out + "' '" +
                                          doc + "' 2>&1 >/dev/null",
                                      &status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_EQ(err, "jizdopis: " + out + " je tentýž soubor jako dokument " + doc +
                           "; PDF by jej přepsalo, nic nebylo zapsáno\n");
        EXPECT_EQ(testenv::ReadFile(doc), bytes);
    }
}

} // namespace
