// The program's document files: open and save through the archive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "doc/doc_file.h"
#include "doc/jizdopis_doc.h"
#include "doc_fakes.h"
#include "res/resource.h"
#include "model/car.h"
#include "model/document_file.h"
#include "device/protocol.h"
#include "support/test_env.h"
#include "unit_sim.h"

namespace {

// Saves a document and reads it back, then goes through files that give no document and a save
// into a directory that does not exist.
TEST(DocFile, SaveOpenAndTheirFailures)
{
    const std::string dir = testenv::MakeTempSubdir("docfile");
    auto files = CreateDocumentFile();
    CCar car;
    car.m_plate = "1AB 2345";
    car.InsertSorted(std::make_unique<CJourney>(100));
    ASSERT_TRUE(files->Save(dir + "/doc", car).ok());

    std::unique_ptr<CCar> read;
    FileResult r = files->Load(dir + "/doc", read);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_plate, "1AB 2345");
    EXPECT_EQ(read->m_journeys.GetCount(), 1);

    struct Case {
        // The path handed to Load, not the contents of a file.
        std::string bytes;
        FileResult::Status status;
        std::string message;
        bool car;
    };
    testenv::WriteFile(dir + "/empty", "");
    // The first 20 bytes of a document that loads when whole, so the cut alone makes it fail.
    testenv::WriteFile(dir + "/cut", DocumentBytes(car).substr(0, 20));
    // An empty file loads with status Ok and yet gives no car, so a caller cannot take Ok to mean
    // that there is one.
    const Case cases[] = {
        {dir + "/empty", FileResult::Ok, "", false},
        {dir + "/cut", FileResult::ReadFailed, "Unexpected file format.", false},
        {dir + "/missing", FileResult::CannotOpen, dir + "/missing was not found.", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CCar> out;
        FileResult fr = files->Load(c.bytes, out);
        EXPECT_EQ(fr.status, c.status) << c.bytes;
        EXPECT_EQ(fr.message, c.message);
        EXPECT_EQ(out != nullptr, c.car);
    }

    // The directory "no" was never made. The status tells a failed write from a failed open,
    // though the message has the same wording as for a missing file.
    FileResult s = files->Save(dir + "/no/doc", car);
    EXPECT_EQ(s.status, FileResult::WriteFailed);
    EXPECT_EQ(s.message, dir + "/no/doc was not found.");
}

// One document stays open through the whole test while the file changes under it. Each part builds
// on the file and the modified flag the part before left behind, so their order matters.
TEST(DocFile, ChangedOnDiskIsNotOverwrittenWithoutAsking)
{
    const std::string dir = testenv::MakeTempSubdir("changed");
    const std::string path = dir + "/kniha";
    CCar first;
    first.m_plate = "MINE";
    ASSERT_TRUE(SaveDocument(path, first).Ok());

    auto files = CreateDocumentFile();
    CScriptedHost host;
    CJizdopisDoc doc(*files);
    doc.SetHost(&host);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.OpenDocumentFile(path), CJizdopisDoc::OpenResult::Opened);

    // Nobody else wrote it: saved without a question, and again.
    doc.m_car->m_plate = "MINE 2";
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.FileSave());
    // The file now differs from the one opened, but by the program's own write, which must not
    // count as a foreign change.
    EXPECT_TRUE(doc.FileSave());
    EXPECT_TRUE(host.overwriteAsked.empty());

    // The tool (or another copy of the program) saves it meanwhile.
    CCar theirs;
    theirs.m_plate = "THEIRS";
    ASSERT_TRUE(SaveDocument(path, theirs).Ok());
    doc.SetModifiedFlag();

    struct Step {
        IDocHost::Answer answer;
        bool saved;
        std::string plateOnDisk;
    };
    // No has to come first: it leaves the foreign file and the modified flag in place, so that the
    // Yes step meets the same conflict again.
    const Step steps[] = {
        {IDocHost::Answer::No, false, "THEIRS"}, // their journeys stay, the document stays modified
        {IDocHost::Answer::Yes, true, "MINE 2"},
    };
    for (const Step& s : steps) {
        host.overwriteAnswer = s.answer;
        host.overwriteAsked.clear();
        EXPECT_EQ(doc.FileSave(), s.saved);
        // The question names the file without its directory.
        EXPECT_EQ(host.overwriteAsked, std::vector<std::string>{"kniha"});
        EXPECT_EQ(doc.IsModified(), !s.saved);
        EXPECT_EQ(LoadDocument(path).car->m_plate, s.plateOnDisk);
    }

    // Once written over, the file is the document's own again.
    host.overwriteAsked.clear();
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.FileSave());
    EXPECT_TRUE(host.overwriteAsked.empty());

    // Exit's save question: No to the overwrite keeps the program open.
    ASSERT_TRUE(SaveDocument(path, theirs).Ok());
    doc.SetModifiedFlag();
    // Two separate questions: answer agrees to save the changes, overwriteAnswer then refuses to
    // write over the foreign file. SaveModified returns false for that, which stops the exit.
    host.answer = IDocHost::Answer::Yes;
    host.overwriteAnswer = IDocHost::Answer::No;
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(LoadDocument(path).car->m_plate, "THEIRS");

    // A file removed meanwhile is simply made again.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // overwriteAnswer is still No here, so a question asked by mistake would show in the list.
    host.overwriteAsked.clear();
    EXPECT_TRUE(doc.FileSave());
    EXPECT_TRUE(host.overwriteAsked.empty());
    EXPECT_EQ(LoadDocument(path).car->m_plate, "MINE 2");
}

} // namespace

namespace {

// A document with a damaged tail still opens with its journeys, and the user is told where the
// unreadable bytes will go. The first save puts them there and writes the document without them.
TEST(DocFile, DamagedBlockIsToldAtOpenAndRescuedAtTheFirstSave)
{
    const std::string dir = testenv::MakeTempSubdir("damaged-block");
    const std::string path = dir + "/kniha";
    CCar car;
    car.m_plate = "1AB 2345";
    car.InsertSorted(std::make_unique<CJourney>(100));
    // The start of a block cut off in its header.
    const std::string cut("\x89JZP\r\n\x1A\n\x01", 9);
    // The damage stands behind a complete document, so the journey before it can still be read.
    testenv::WriteFile(path, DocumentBytes(car) + cut);

    auto files = CreateDocumentFile();
    CScriptedHost host;
    CJizdopisDoc doc(*files);
    doc.SetHost(&host);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.OpenDocumentFile(path), CJizdopisDoc::OpenResult::Opened);
    EXPECT_EQ(doc.m_car->m_journeys.GetCount(), 1);
    ASSERT_EQ(host.messages.size(), 1u);
    // Taken before the save, so the checks after it hold the program to the file name it announced
    // at opening.
    const std::string rescue = doc.m_car->m_block.damage.plannedRescue;
    EXPECT_NE(host.messages[0].find("nešlo přečíst"), std::string::npos) << host.messages[0];
    EXPECT_NE(host.messages[0].find(rescue), std::string::npos) << host.messages[0];

    host.messages.clear();
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.FileSave());
    // The rescue file holds the unreadable bytes exactly, with nothing of the document before
    // them.
    EXPECT_EQ(testenv::ReadFile(rescue), cut);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find(rescue), std::string::npos) << host.messages[0];
    EXPECT_EQ(testenv::ReadFile(path), DocumentBytes(car));
}

} // namespace

namespace {

// What a unit sends for these journeys: the greeting, the count and the dump.
std::string CaptureOf(const std::vector<CJourney>& journeys)
{
    std::string bytes = {char(proto::kStart), char(proto::kReady)};
    const int n = static_cast<int>(journeys.size());
    // The count goes out as two digits in base 250, the high one first: 4 journeys give 0 and 4,
    // 260 would give 1 and 10.
    bytes += {char(proto::kStart), char(proto::kCount), char(n / 250), char(n % 250), char(proto::kEnd)};
    bytes += char(proto::kStart);
    for (const UnitRecord& r : MakeRecords(journeys)) {
        bytes += char(proto::kRecord);
        bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    bytes += char(proto::kEnd);
    return bytes;
}

int Count(const CCar& car)
{
    return car.m_journeys.GetCount();
}

TEST(DocFile, TheProgramSavesUnderTheDocumentLock)
{
    // Another writer holds the document's lock (held here with flock) and
    // writes the file while the program saves: the program waits, then
    // sees the change and asks, as it asks about any change on disk.
    const std::string dir = testenv::MakeTempSubdir("program-lock");
    const std::string path = dir + "/kniha";
    CCar theirs;
    // Four journeys here against the program's three, so the count alone tells whose version is on
    // disk.
    for (int i = 0; i < 4; ++i)
        theirs.InsertSorted(std::make_unique<CJourney>(9000 + i));
    for (const IDocHost::Answer answer : {IDocHost::Answer::No, IDocHost::Answer::Yes}) {
        SCOPED_TRACE(answer == IDocHost::Answer::Yes ? "overwrite: yes" : "overwrite: no");
        // Puts an empty document back for each answer, so the second run does not start from what
        // the first one left.
        ASSERT_TRUE(SaveDocument(path, CCar()).Ok());
        auto files = CreateDocumentFile();
        CScriptedHost host;
        host.overwriteAnswer = answer;
        CJizdopisDoc doc(*files);
        doc.SetHost(&host);
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_EQ(doc.OpenDocumentFile(path), CJizdopisDoc::OpenResult::Opened);
        for (int i = 0; i < 3; ++i)
            doc.m_car->InsertSorted(std::make_unique<CJourney>(5000 + i));
        doc.SetModifiedFlag();

        // The lock is a file of its own beside the document, its name with a dot in front and
        // ".lock" behind; O_CREAT makes it when it is not there yet.
        const int held = ::open((dir + "/.kniha.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        // An flock belongs to the open file, not to the process, so it also holds up a thread of
        // this same process that opens the lock file for itself.
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        bool saved = false;
        std::thread save([&] { saved = doc.FileSave(); });
        // Gives the thread time to reach the lock. Should it be slower, it still finds the change,
        // since the document was opened before the file is replaced.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Written while this thread holds the lock: a SaveDocument that waited for it would never
        // return.
        ASSERT_TRUE(SaveDocument(path, theirs).Ok());
        ::close(held);
        // saved is written by the thread, so it is read only after the join.
        save.join();

        EXPECT_EQ(host.overwriteAsked, std::vector<std::string>{"kniha"});
        EXPECT_EQ(saved, answer == IDocHost::Answer::Yes);
        EXPECT_EQ(doc.IsModified(), !saved);
        EXPECT_EQ(Count(*doc.m_car), 3);
        // Three journeys when the program wrote over the file, four when the other writer's
        // version stayed; the document in memory has its three either way.
        EXPECT_EQ(Count(*LoadDocument(path).car), saved ? 3 : 4);
    }
}

TEST(DocFile, TheProgramAndTheToolKeepTheJourneysOfBoth)
{
    // The program holds a document with journeys not saved yet; the tool adds
    // downloaded ones to its file meanwhile.  Both wait for another writer
    // that holds the document's lock (held here with flock), and go on in
    // whichever order when it lets go.
    const std::string dir = testenv::MakeTempSubdir("program-and-tool");
    const std::string path = dir + "/kniha", capture = dir + "/unit.raw";
    // The four journeys the tool will add, in the form of a recorded download.
    testenv::WriteFile(capture, CaptureOf(GenerateJourneys(4, 11)));
    ASSERT_TRUE(SaveDocument(path, CCar()).Ok());

    for (const IDocHost::Answer answer : {IDocHost::Answer::No, IDocHost::Answer::Yes}) {
        SCOPED_TRACE(answer == IDocHost::Answer::Yes ? "overwrite: yes" : "overwrite: no");
        ASSERT_TRUE(SaveDocument(path, CCar()).Ok());
        auto files = CreateDocumentFile();
        CScriptedHost host;
        host.overwriteAnswer = answer;
        CJizdopisDoc doc(*files);
        doc.SetHost(&host);
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_EQ(doc.OpenDocumentFile(path), CJizdopisDoc::OpenResult::Opened);
        for (int i = 0; i < 3; ++i)
            doc.m_car->InsertSorted(std::make_unique<CJourney>(5000 + i));
        doc.SetModifiedFlag();

        // O_CLOEXEC matters here: the forked child shares this lock, and without the flag the tool
        // would keep it held after the parent closes its own descriptor.
        const int held = ::open((dir + "/.kniha.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const std::string err = dir + "/tool.err";
        // Forked before the save thread starts, so the child is not copied from a process in the
        // middle of a save.
        const pid_t tool = ::fork();
        if (tool == 0) {
            // The tool's output and errors both go to this file, where the parent looks for its
            // waiting message. If the tool cannot be run, the child leaves with 127 at once
            // instead of going on with the test.
            const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(JIZDOPIS_CLI_PATH, JIZDOPIS_CLI_PATH, "replay", capture.c_str(), "--into", path.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Waits until the tool says it is waiting, for 400 × 10 ms or about 4 seconds at most, so
        // that it is at the lock before the program starts its save.
        for (int i = 0; i < 400 && testenv::ReadFile(err).find("čekám") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        bool saved = false;
        std::thread save([&] { saved = doc.FileSave(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(held);
        save.join();
        int status = 0;
        ASSERT_EQ(::waitpid(tool, &status, 0), tool);
        // A failure prints what the tool wrote.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testenv::ReadFile(err);

        // The tool's 4 and the program's 3 are on disk, or the program was
        // asked before writing over the tool's and kept its own unsaved.
        const LoadResult onDisk = LoadDocument(path);
        ASSERT_TRUE(onDisk.car);
        // No question means the program went first: it saved its 3 and the tool added 4, which
        // makes 7. When the tool goes first, the file holds 4 and the program has to ask; No
        // leaves those 4 on disk and its own 3 unsaved, Yes leaves only the 3.
        if (host.overwriteAsked.empty()) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(Count(*onDisk.car), 7);
        } else if (answer == IDocHost::Answer::No) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(doc.IsModified());
            EXPECT_EQ(Count(*onDisk.car), 4);
            EXPECT_EQ(Count(*doc.m_car), 3);
        } else {
            EXPECT_TRUE(saved);
            EXPECT_EQ(Count(*onDisk.car), 3); // the user chose to write over them
        }
    }
}

} // namespace
