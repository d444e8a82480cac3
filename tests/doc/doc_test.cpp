/*
 * Exercises the document class against scripted fakes for the file layer, the host window and the
 * dialogs, then the recent file list, the command line parser and the command texts on their own.
 * The fixture starts one document with a default car; a test sets what the fakes will answer,
 * issues a command or a file operation, and reads the outcome from the car, the modified mark and
 * what the fakes recorded. Many tests fill the car directly instead of through commands, so that
 * the modified mark and the view's counter show the effect of the tested command alone.
 */
#include <gtest/gtest.h>

#include "doc/command_line.h"
#include "doc/jizdopis_doc.h"
#include "doc/recent_files.h"
#include "model/history.h"
#include "model/timeutil.h"
#include "settings/port_names.h"
#include "support/doc_fakes.h"
#include "res/resource.h"
#include "res/strings.h"
#include "support/test_env.h"

namespace {

// Counts the two notifications apart, so that a test can tell the first showing of a document from
// an ordinary refresh.
class CCountingView : public IDocView {
public:
    int initial = 0, updates = 0;
    void OnInitialUpdate() override { ++initial; }
    void OnUpdate() override { ++updates; }
};

// The document is built from the fake files and given pointers to the host, dialogs and view. It
// is declared last because members are destroyed in reverse order, so it goes before the objects
// it points to.
struct DocFixture : ::testing::Test {
    CFakeFiles files;
    CScriptedHost host;
    CCancellingDialogs dialogs;
    CCountingView view;
    CJizdopisDoc doc{files};

    void SetUp() override
    {
        // A download goes to no device of the machine.
        SetPortDevice("COM1", testenv::TempDir() + "/no-such-port");
        doc.SetHost(&host);
        doc.SetDialogRunner(&dialogs);
        doc.AddView(&view);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use
        // doc.m_car without checking it first.
        ASSERT_TRUE(doc.OnNewDocument());
    }
    // Puts n journeys into the car past the document's commands, which leaves the modified mark
    // and the view's counter alone. Starts begin at 5000 in every call: after AddJourneys(100),
    // AddJourneys(1) gives a 101st journey whose start equals that of the first.
    void AddJourneys(int n)
    {
        for (int i = 0; i < n; ++i)
            doc.m_car->InsertSorted(std::make_unique<CJourney>(5000 + i));
        doc.m_car->Recount();
    }
};

TEST_F(DocFixture, NewDocumentHoldsADefaultCar)
{
    const CCar& car = *doc.m_car;
    EXPECT_EQ(car.m_plate, "ABC1234");
    EXPECT_EQ(car.m_workFrom.GetHour(), 8);
    EXPECT_EQ(car.m_workFrom.GetMinute(), 0);
    EXPECT_EQ(car.m_workTo.GetHour(), 15);
    EXPECT_EQ(car.m_workTo.GetMinute(), 30);
    EXPECT_FALSE(car.m_saturday);
    EXPECT_FALSE(car.m_sunday);
    EXPECT_TRUE(car.m_journeys.IsEmpty());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetWindowTitle(), "Untitled - Jizdopis");

    // These need a selected journey or another page, and an empty car has neither. The second
    // group needs no journey, and saving is possible even though nothing is modified.
    for (int id : {ID_JOURNEY_EDIT, ID_JOURNEY_DELETE, ID_PAGE_PREV, ID_PAGE_NEXT})
        EXPECT_FALSE(doc.IsCommandEnabled(id)) << id;
    for (int id : {ID_JOURNEY_ADD, ID_CONFIGURE, ID_DOWNLOAD, ID_FILE_SAVE, ID_FILE_SAVE_AS})
        EXPECT_TRUE(doc.IsCommandEnabled(id)) << id;
}

// A page holds 100 journeys. With exactly 100 there is no next page; the 101st opens one that
// begins at the zero-based index 100, and from there only the way back is enabled.
TEST_F(DocFixture, NextPageNeedsMoreThanOneHundredJourneys)
{
    AddJourneys(100);
    EXPECT_FALSE(doc.IsCommandEnabled(ID_PAGE_NEXT));
    AddJourneys(1);
    EXPECT_TRUE(doc.IsCommandEnabled(ID_PAGE_NEXT));
    EXPECT_FALSE(doc.IsCommandEnabled(ID_PAGE_PREV));
    EXPECT_TRUE(doc.OnCommand(ID_PAGE_NEXT));
    EXPECT_EQ(doc.m_car->m_first, 100);
    EXPECT_FALSE(doc.IsCommandEnabled(ID_PAGE_NEXT));
    EXPECT_TRUE(doc.IsCommandEnabled(ID_PAGE_PREV));
}

TEST_F(DocFixture, PagingAndDownloadNeverMarkModified)
{
    AddJourneys(250);
    // With 250 journeys the pages begin at 0, 100 and 200, so the six page commands go 100, 200,
    // 100, 200, 100, 0 and each can be carried out.
    for (int id : {ID_PAGE_NEXT, ID_PAGE_NEXT, ID_PAGE_PREV, ID_PAGE_NEXT, ID_PAGE_PREV, ID_PAGE_PREV, ID_DOWNLOAD})
        doc.OnCommand(id);
    EXPECT_FALSE(doc.IsModified());
    // Six page changes and one download. The download counts as an update though its port leads
    // nowhere.
    EXPECT_EQ(view.updates, 7);
}

// Answers the journey dialogs with OK or Cancel, changing the values or not.
class CAnsweringDialogs : public IDialogRunner {
public:
    bool ok = false;
    // Separate from ok, because confirming a dialog with untouched values must be told from
    // confirming a real change.
    bool change = false;
    int shown = 0;
    // Serves both adding and editing a journey. A cancelled dialog leaves the data as it came,
    // even with change set.
    bool RunNewJourney(CNewJrnDlgData& d) override
    {
        ++shown;
        if (ok && change)
            d.m_destination = "Jinam";
        return ok;
    }
    bool RunConfig(CConfigDlgData& d) override
    {
        ++shown;
        if (ok && change)
            d.m_plate = "1AB2345";
        return ok;
    }
    void RunInfo(const CInfoJourneyData&) override { ++shown; }
};

// Each row runs one command on a car of three journeys with the middle one selected. Adding with
// OK modifies the car even when no value was touched, since the journey itself is new (4
// afterwards), while editing or configuring with OK modifies it only if a value differs. Deleting
// takes effect at once and leaves 2.
TEST_F(DocFixture, JourneyCommandsMarkModifiedOnlyWhenTheCarChanged)
{
    const struct {
        int id;
        bool ok, change, modified;
        int count; // journeys afterwards
    } cases[] = {
        {ID_JOURNEY_ADD, false, false, false, 3},   {ID_JOURNEY_ADD, true, false, true, 4},
        {ID_CONFIGURE, false, false, false, 3},     {ID_CONFIGURE, true, false, false, 3},
        {ID_CONFIGURE, true, true, true, 3},        {ID_JOURNEY_EDIT, false, false, false, 3},
        {ID_JOURNEY_EDIT, true, false, false, 3},   {ID_JOURNEY_EDIT, true, true, true, 3},
        {ID_JOURNEY_DELETE, false, false, true, 2},
    };
    for (const auto& c : cases) {
        // Every row begins with a fresh, unmodified car, so neither the mark nor the journeys of
        // the row before reach it.
        ASSERT_TRUE(doc.OnNewDocument());
        for (int i = 0; i < 3; ++i) {
            auto j = std::make_unique<CJourney>(5000 + i);
            j->m_type = 'J'; // as typed in, so that OK on its values changes nothing
            j->m_destination = "Brno";
            doc.m_car->InsertSorted(std::move(j));
        }
        doc.m_car->Recount();
        doc.m_car->m_selected = 1;
        CAnsweringDialogs answers;
        answers.ok = c.ok;
        answers.change = c.change;
        doc.SetDialogRunner(&answers);
        // The view belongs to the fixture and counts through all rows, so only the difference made
        // by this one command is compared.
        const int updates = view.updates;
        EXPECT_TRUE(doc.OnCommand(c.id)) << c.id;
        EXPECT_EQ(doc.IsModified(), c.modified) << c.id << " ok " << c.ok << " change " << c.change;
        EXPECT_EQ(doc.m_car->m_journeys.GetCount(), c.count) << c.id;
        // Deleting asks nothing; the other commands show exactly one dialog.
        EXPECT_EQ(answers.shown, c.id == ID_JOURNEY_DELETE ? 0 : 1) << c.id;
        // The view is told once, even when the dialog was cancelled and nothing changed.
        EXPECT_EQ(view.updates, updates + 1) << c.id;
        // The local answers object dies at the end of this pass, so the document gets the
        // fixture's runner back first.
        doc.SetDialogRunner(&dialogs);
    }
}

// In a closed period no journey is added, changed or deleted; the user is
// told why and how to reopen, and every change made goes into the history.
TEST_F(DocFixture, ClosedPeriodRefusesJourneyCommands)
{
    // One start on either side of the closing date, 31 January. After sorted insertion index 0 is
    // the closed journey and index 1 the open one.
    std::int32_t closed = 0, open = 0;
    ASSERT_TRUE(StartFromLocal(2026, 1, 20, 8, 0, closed));
    ASSERT_TRUE(StartFromLocal(2026, 2, 20, 8, 0, open));
    for (std::int32_t start : {closed, open}) {
        auto j = std::make_unique<CJourney>(start);
        j->m_type = 'J';
        j->m_destination = "Brno";
        doc.m_car->InsertSorted(std::move(j));
    }
    doc.m_car->Recount();
    std::string message;
    ASSERT_TRUE(doc.ClosePeriodTo("2026-01-31", message)) << message;
    EXPECT_TRUE(doc.IsModified());
    CAnsweringDialogs answers;
    answers.ok = answers.change = true;
    doc.SetDialogRunner(&answers);
    for (int id : {ID_JOURNEY_EDIT, ID_JOURNEY_DELETE}) {
        host.messages.clear();
        doc.m_car->m_selected = 0;
        // A refused command still returns true, as it was handled by telling the user why. Only a
        // disabled or foreign command returns false.
        EXPECT_TRUE(doc.OnCommand(id));
        ASSERT_EQ(host.messages.size(), 1u) << id;
        EXPECT_NE(host.messages[0].find("Období do 31. 1. 2026 je uzavřené"), std::string::npos) << host.messages[0];
        EXPECT_NE(host.messages[0].find("„Otevřít období...“"), std::string::npos);
        EXPECT_EQ(doc.m_car->m_journeys.GetCount(), 2);
        EXPECT_EQ(doc.m_car->m_journeys.GetAt(0)->m_destination, "Brno");
    }
    EXPECT_EQ(answers.shown, 0); // refused before the dialog
    // The single entry comes from closing the period; the two refusals added none.
    EXPECT_EQ(doc.m_car->m_history.entries.size(), 1u);

    // The journey after the closed period changes, into the history.
    host.messages.clear();
    doc.m_car->m_selected = 1;
    EXPECT_TRUE(doc.OnCommand(ID_JOURNEY_EDIT));
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(doc.m_car->m_history.entries.size(), 2u);
    const CHistoryEntry& edit = doc.m_car->m_history.entries.back();
    EXPECT_EQ(edit.action, "edit");
    // The history numbers journeys from 1, so the journey selected as index 1 is recorded as 2.
    EXPECT_EQ(edit.journey, 2);
    EXPECT_NE(edit.before.find("Brno"), std::string::npos);
    EXPECT_NE(edit.after.find("Jinam"), std::string::npos);

    // Reopening demands a reason, and an empty one is refused.
    EXPECT_FALSE(doc.ReopenPeriod("", message));
    EXPECT_TRUE(doc.ReopenPeriod("Oprava data", message));
    doc.m_car->m_selected = 0;
    // The same journey that was refused above can be deleted once the period is open again.
    EXPECT_TRUE(doc.OnCommand(ID_JOURNEY_DELETE));
    EXPECT_EQ(doc.m_car->m_journeys.GetCount(), 1);
    EXPECT_EQ(doc.m_car->m_history.entries.back().action, "delete");
    // The history must still verify after a close, an edit, a reopening and a deletion.
    EXPECT_TRUE(VerifyHistory(*doc.m_car, std::nullopt, "").Whole());
    // The document outlives the local answers object, so it must not keep a pointer to it.
    doc.SetDialogRunner(&dialogs);
}

TEST_F(DocFixture, DisabledCommandsAreNotCarriedOut)
{
    AddJourneys(3);
    // An index of -1 means that no journey is selected. Three journeys also fit on one page, so
    // both page commands are disabled too.
    doc.m_car->m_selected = -1;
    EXPECT_FALSE(doc.OnCommand(ID_JOURNEY_EDIT));
    EXPECT_FALSE(doc.OnCommand(ID_JOURNEY_DELETE));
    EXPECT_FALSE(doc.OnCommand(ID_PAGE_NEXT));
    EXPECT_FALSE(doc.OnCommand(ID_PAGE_PREV));
    EXPECT_FALSE(doc.IsModified());
    // A disabled command does not even refresh the view.
    EXPECT_EQ(view.updates, 0);
    doc.m_car->m_selected = 1;
    EXPECT_TRUE(doc.IsCommandEnabled(ID_JOURNEY_EDIT));
    EXPECT_TRUE(doc.IsCommandEnabled(ID_JOURNEY_DELETE));
    EXPECT_FALSE(doc.OnCommand(ID_EDIT_COPY)); // not the document's
}

TEST_F(DocFixture, SaveQuestionBeforeNew)
{
    doc.SetModifiedFlag(true); // as after a change of the car
    // Kept only to compare identity: the same address afterwards means that the car was not
    // replaced.
    CCar* before = doc.m_car.get();

    // Cancel stops the whole operation, with the car and its modified mark left as they were.
    host.answer = IDocHost::Answer::Cancel;
    EXPECT_FALSE(doc.FileNew());
    EXPECT_EQ(host.asked, std::vector<std::string>{"Untitled"});
    EXPECT_EQ(doc.m_car.get(), before);
    EXPECT_TRUE(doc.IsModified());

    // No goes on without saving: a new car, a cleared mark and no call to save.
    host.answer = IDocHost::Answer::No;
    EXPECT_TRUE(doc.FileNew());
    EXPECT_NE(doc.m_car.get(), before);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(files.saves, 0);
    EXPECT_GE(view.initial, 1);

    // Not modified: no question.
    host.asked.clear();
    EXPECT_TRUE(doc.FileNew());
    EXPECT_TRUE(host.asked.empty());
}

// The document has no path yet, so Yes leads through the save-as dialog. The old car must be
// written under the chosen name before the default car takes its place, which is why the file
// holds XYZ9 and the document ABC1234.
TEST_F(DocFixture, YesSavesAnUntitledDocumentUnderANewName)
{
    doc.m_car->m_plate = "XYZ9";
    doc.SetModifiedFlag(true);
    host.answer = IDocHost::Answer::Yes;
    host.savePath = "/data/auto1";
    EXPECT_TRUE(doc.FileNew());
    EXPECT_EQ(host.suggested, "Untitled");
    ASSERT_EQ(files.files.count("/data/auto1"), 1u);
    EXPECT_EQ(files.files["/data/auto1"].plate, "XYZ9");
    EXPECT_EQ(host.recent, std::vector<std::string>{"/data/auto1"});
    EXPECT_EQ(doc.m_car->m_plate, "ABC1234");

    // A cancelled save-as dialog stops the new document.
    doc.SetModifiedFlag(true);
    host.savePath.clear();
    EXPECT_FALSE(doc.FileNew());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocFixture, OpenGoodFile)
{
    // The fake file is described by its plate and its number of journeys.
    files.files["/data/skoda"] = {"1A23456", 5};
    host.openPath = "/data/skoda";
    EXPECT_TRUE(doc.FileOpen());
    EXPECT_EQ(doc.m_car->m_plate, "1A23456");
    EXPECT_EQ(doc.m_car->m_journeys.GetCount(), 5);
    EXPECT_EQ(doc.GetPathName(), "/data/skoda");
    EXPECT_EQ(doc.GetWindowTitle(), "skoda - Jizdopis");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(host.recent, std::vector<std::string>{"/data/skoda"});

    // Save goes to the same file without asking for a name.
    doc.OnCommand(ID_JOURNEY_DELETE); // disabled: nothing selected
    doc.SetModifiedFlag(true);
    // With no path to offer, a save-as dialog would count as cancelled and the save would fail;
    // the empty suggestion also shows that no name was asked for.
    host.savePath.clear();
    EXPECT_TRUE(doc.OnCommand(ID_FILE_SAVE));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(files.saves, 1);
    EXPECT_TRUE(host.suggested.empty());
}

// A missing file is noticed before the current car is given up, so the car, its address and the
// path all stay. Compare the failed read in the next test.
TEST_F(DocFixture, OpenOfAMissingFileLeavesTheDocumentAsItWas)
{
    files.files["/data/a"] = {"AAA", 2};
    ASSERT_EQ(doc.OpenDocumentFile("/data/a"), CJizdopisDoc::OpenResult::Opened);
    doc.SetModifiedFlag(true);
    CCar* before = doc.m_car.get();
    host.answer = IDocHost::Answer::No;
    EXPECT_EQ(doc.OpenDocumentFile("/data/missing"), CJizdopisDoc::OpenResult::Failed);
    EXPECT_EQ(host.messages, std::vector<std::string>{"/data/missing was not found."});
    EXPECT_EQ(doc.m_car.get(), before);
    EXPECT_EQ(doc.GetPathName(), "/data/a");
}

// Here the file is found but cannot be read, and the document that was open is already gone. What
// remains is an untitled default car, not the earlier /data/a and not a half-read one.
TEST_F(DocFixture, FailedReadLeavesANewDefaultCar)
{
    files.files["/data/a"] = {"AAA", 2};
    ASSERT_EQ(doc.OpenDocumentFile("/data/a"), CJizdopisDoc::OpenResult::Opened);
    files.failures["/data/bad"] = {FileResult::ReadFailed, "Unexpected file format.", {}, {}};
    EXPECT_EQ(doc.OpenDocumentFile("/data/bad"), CJizdopisDoc::OpenResult::Failed);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Unexpected file format."});
    EXPECT_EQ(doc.m_car->m_plate, "ABC1234");
    EXPECT_TRUE(doc.m_car->m_journeys.IsEmpty());
    EXPECT_EQ(doc.GetWindowTitle(), "Untitled - Jizdopis");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocFixture, ZeroLengthFileOpensAsAnEmptyCar)
{
    // Journeys put in beforehand show that opening replaces the car instead of leaving the old
    // contents.
    AddJourneys(4);
    files.empty.push_back("/data/empty");
    EXPECT_EQ(doc.OpenDocumentFile("/data/empty"), CJizdopisDoc::OpenResult::Opened);
    ASSERT_NE(doc.m_car, nullptr);
    EXPECT_TRUE(doc.m_car->m_journeys.IsEmpty());
    EXPECT_EQ(doc.GetWindowTitle(), "empty - Jizdopis");
}

// The path, the modified mark and the recent files change only after a successful write, so the
// user can try again elsewhere without losing track of the unsaved changes.
TEST_F(DocFixture, FailedSaveKeepsTheModifiedMark)
{
    doc.SetModifiedFlag(true);
    files.failures["/full/disk"] = {FileResult::WriteFailed, "Disk full while accessing /full/disk.", {}, {}};
    host.savePath = "/full/disk";
    EXPECT_FALSE(doc.FileSaveAs());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.recent.empty());
}

TEST_F(DocFixture, SaveAsCarriesOnUnderTheNewName)
{
    files.files["/data/a"] = {"AAA", 2};
    ASSERT_EQ(doc.OpenDocumentFile("/data/a"), CJizdopisDoc::OpenResult::Opened);
    host.savePath = "/backup/a-copy";
    EXPECT_TRUE(doc.OnCommand(ID_FILE_SAVE_AS));
    // A document that has a path suggests that path in full, whereas a new one suggests its title.
    EXPECT_EQ(host.suggested, "/data/a");
    EXPECT_EQ(doc.GetPathName(), "/backup/a-copy");
    EXPECT_EQ(doc.GetWindowTitle(), "a-copy - Jizdopis");
    EXPECT_EQ(files.files["/backup/a-copy"].journeys, 2);
}

TEST(RecentFiles, AtMostFourMostRecentFirst)
{
    CRecentFileList list(4);
    for (const char* f : {"/a/1", "/a/2", "/a/3", "/a/4", "/a/5"})
        list.Add(f);
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/a/5", "/a/4", "/a/3", "/a/2"}));
    // Adding a file already listed moves it to the front instead of listing it twice.
    list.Add("/a/3");
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/a/3", "/a/5", "/a/4", "/a/2"}));
    EXPECT_EQ(list.MenuText(0), "&1 3");
    // Two entries now end in the same name, so both show their whole path. Once /b/3 is removed,
    // /a/3 is unambiguous and goes back to its short form.
    list.Add("/b/3");
    EXPECT_EQ(list.MenuText(0), "&1 /b/3");
    EXPECT_EQ(list.MenuText(1), "&2 /a/3");
    list.Remove(0);
    EXPECT_EQ(list.MenuText(0), "&1 3");
    // Set drops the empty and the repeated entry, keeps the given order and stops at four. The
    // ampersand is doubled in the menu text, where a single one would mark a shortcut letter.
    list.Set({"", "/x/R&D", "/x/R&D", "/y/2", "/y/3", "/y/4", "/y/5"});
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/x/R&D", "/y/2", "/y/3", "/y/4"}));
    EXPECT_EQ(list.MenuText(0), "&1 R&&D");
}

// A path the Windows shell hands over separates with backslashes: the title
// and the recent files name the file alone there; on Linux a backslash is
// part of the name.
TEST_F(DocFixture, TitleOfAPathWithBackslashes)
{
#ifdef _WIN32
    const char* path = "C:\\Users\\Jana\\skoda";
    const std::string name = "skoda";
#else
    const char* path = "/data/C:\\Users\\skoda";
    const std::string name = "C:\\Users\\skoda";
#endif
    files.files[path] = {"1A23456", 5};
    host.openPath = path;
    ASSERT_TRUE(doc.FileOpen());
    EXPECT_EQ(doc.GetWindowTitle(), name + " - Jizdopis");
    CRecentFileList list(4);
    list.Add(path);
    list.Add("/other/file");
    // The path was added first, so it stands second, after /other/file.
    EXPECT_EQ(list.MenuText(1), "&2 " + name);
}

TEST(CommandLine, Forms)
{
    using A = CCommandLineInfo;
    // Switches begin with a dash or a slash, yet a path such as /home/u/auto is taken as a file.
    // Print-to receives four values, of which the file and the printer are checked here. Unknown
    // switches are passed over: with -dde x the x is still opened. Help wins over a version
    // request given before it, and a file named along with either is kept.
    struct Case {
        std::vector<std::string> args;
        A::Action action;
        std::string file, printer;
    } cases[] = {
        {{}, A::FileNew, "", ""},
        {{"/home/u/auto"}, A::FileOpen, "/home/u/auto", ""},
        {{"-p", "/home/u/auto"}, A::FilePrint, "/home/u/auto", ""},
        {{"/P", "auto"}, A::FilePrint, "auto", ""},
        {{"-pt", "auto", "Laser", "drv", "lpt1"}, A::FilePrintTo, "auto", "Laser"},
        {{"-Embedding"}, A::FileNew, "", ""},
        {{"-dde", "x"}, A::FileOpen, "x", ""},
        {{"--help"}, A::ShowHelp, "", ""},
        {{"-h", "auto"}, A::ShowHelp, "auto", ""},
        {{"/?"}, A::ShowHelp, "", ""},
        {{"auto", "--version"}, A::ShowVersion, "auto", ""},
        {{"--version", "--help"}, A::ShowHelp, "", ""},
    };
    for (const Case& c : cases) {
        const A info = ParseCommandLine(c.args);
        EXPECT_EQ(info.action, c.action);
        EXPECT_EQ(info.file, c.file);
        EXPECT_EQ(info.printer, c.printer);
    }
}

TEST(Strings, PromptsAndTips)
{
    EXPECT_EQ(CommandPrompt(ID_FILE_NEW), "Create a new document");
    EXPECT_EQ(CommandTip(ID_FILE_NEW), "New");
    EXPECT_EQ(CommandPrompt(ID_JOURNEY_ADD), "Přidá cestu do aktuálně otevřeného seznamu.");
    EXPECT_EQ(CommandTip(ID_JOURNEY_ADD), "Přidat cestu");
    EXPECT_EQ(CommandPrompt(ID_DOWNLOAD), "Nahraje cesty z Stopovniku do počítače.");
    EXPECT_EQ(CommandTip(ID_DOWNLOAD), "Nahrát cesty ze Stopovníku");
    EXPECT_EQ(CommandTip(ID_CONFIGURE), "Konfigurace programu");
    EXPECT_EQ(CommandTip(ID_PAGE_PREV), "Předchozí stránka");
    EXPECT_EQ(CommandTip(ID_PAGE_NEXT), "Další stránka");
    // The fourth recent file entry, which has the same prompt as the others would need: the text
    // does not name the file.
    EXPECT_EQ(CommandPrompt(ID_FILE_MRU_FILE1 + 3), "Open this document");
    EXPECT_EQ(CommandTip(ID_APP_EXIT), "Exit");
}

} // namespace
