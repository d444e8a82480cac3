// The program's document files: open and save through the archive.
#include <gtest/gtest.h>

#include <fcntl.h>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "doc/doc_file.h"
#include "doc/jizdopis_doc.h"
#include "support/doc_fakes.h"
#include "fileio/inplace_copy.h"
#include "res/resource.h"
#include "model/car.h"
#include "model/document_file.h"
#include "device/protocol.h"
#include "support/test_env.h"
#include "unit_sim.h"

namespace {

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
        std::string bytes;
        FileResult::Status status;
        std::string message;
        bool car;
    };
    testenv::WriteFile(dir + "/empty", "");
    testenv::WriteFile(dir + "/cut", DocumentBytes(car).substr(0, 20));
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

    FileResult s = files->Save(dir + "/no/doc", car);
    EXPECT_EQ(s.status, FileResult::WriteFailed);
    EXPECT_EQ(s.message, dir + "/no/doc was not found.");
}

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
    const Step steps[] = {
        {IDocHost::Answer::No, false, "THEIRS"}, // their journeys stay, the document stays modified
        {IDocHost::Answer::Yes, true, "MINE 2"},
    };
    for (const Step& s : steps) {
        host.overwriteAnswer = s.answer;
        host.overwriteAsked.clear();
        EXPECT_EQ(doc.FileSave(), s.saved);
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
    host.answer = IDocHost::Answer::Yes;
    host.overwriteAnswer = IDocHost::Answer::No;
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(LoadDocument(path).car->m_plate, "THEIRS");

    // A file removed meanwhile is simply made again.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    host.overwriteAsked.clear();
    EXPECT_TRUE(doc.FileSave());
    EXPECT_TRUE(host.overwriteAsked.empty());
    EXPECT_EQ(LoadDocument(path).car->m_plate, "MINE 2");
}

} // namespace

namespace {

TEST(DocFile, DamagedBlockIsToldAtOpenAndRescuedAtTheFirstSave)
{
    const std::string dir = testenv::MakeTempSubdir("damaged-block");
    const std::string path = dir + "/kniha";
    CCar car;
    car.m_plate = "1AB 2345";
    car.InsertSorted(std::make_unique<CJourney>(100));
    // The start of a block cut off in its header.
    const std::string cut("\x89JZP\r\n\x1A\n\x01", 9);
    testenv::WriteFile(path, DocumentBytes(car) + cut);

    auto files = CreateDocumentFile();
    CScriptedHost host;
    CJizdopisDoc doc(*files);
    doc.SetHost(&host);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.OpenDocumentFile(path), CJizdopisDoc::OpenResult::Opened);
    EXPECT_EQ(doc.m_car->m_journeys.GetCount(), 1);
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string rescue = doc.m_car->m_block.damage.plannedRescue;
    EXPECT_NE(host.messages[0].find("nešlo přečíst"), std::string::npos) << host.messages[0];
    EXPECT_NE(host.messages[0].find(rescue), std::string::npos) << host.messages[0];

    host.messages.clear();
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.FileSave());
    EXPECT_EQ(testenv::ReadFile(rescue), cut);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find(rescue), std::string::npos) << host.messages[0];
    EXPECT_EQ(testenv::ReadFile(path), DocumentBytes(car));
}

} // namespace

// The lock is flock on POSIX: these tests hold it from the test itself.
#ifndef _WIN32
namespace {

// What a unit sends for these journeys: the greeting, the count and the dump.
std::string CaptureOf(const std::vector<CJourney>& journeys)
{
    std::string bytes = {char(proto::kStart), char(proto::kReady)};
    const int n = static_cast<int>(journeys.size());
    bytes += {char(proto::kStart), char(proto::kCount), char(n / 250), char(n % 250), char(proto::kEnd)};
    bytes += char(proto::kStart);
    for (const UnitRecord& r : MakeRecords(journeys)) {
        bytes += char(proto::kRecord);
        bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    bytes += char(proto::kEnd);
    return bytes;
}

int Count(const CCar& car) { return car.m_journeys.GetCount(); }

TEST(DocFile, TheProgramSavesUnderTheDocumentLock)
{
    // Another writer holds the document's lock (held here with flock) and
    // writes the file while the program saves: the program waits, then
    // sees the change and asks, as it asks about any change on disk.
    const std::string dir = testenv::MakeTempSubdir("program-lock");
    const std::string path = dir + "/kniha";
    CCar theirs;
    for (int i = 0; i < 4; ++i)
        theirs.InsertSorted(std::make_unique<CJourney>(9000 + i));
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

        const int held = ::open((dir + "/.kniha.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        bool saved = false;
        std::thread save([&] { saved = doc.FileSave(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(SaveDocument(path, theirs).Ok());
        ::close(held);
        save.join();

        EXPECT_EQ(host.overwriteAsked, std::vector<std::string>{"kniha"});
        EXPECT_EQ(saved, answer == IDocHost::Answer::Yes);
        EXPECT_EQ(doc.IsModified(), !saved);
        EXPECT_EQ(Count(*doc.m_car), 3);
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

        const int held = ::open((dir + "/.kniha.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const std::string err = dir + "/tool.err";
        const pid_t tool = ::fork();
        if (tool == 0) {
            const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(JIZDOPIS_CLI_PATH, JIZDOPIS_CLI_PATH, "replay", capture.c_str(), "--into", path.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 400 && testenv::ReadFile(err).find("čekám") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        bool saved = false;
        std::thread save([&] { saved = doc.FileSave(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(held);
        save.join();
        int status = 0;
        ASSERT_EQ(::waitpid(tool, &status, 0), tool);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testenv::ReadFile(err);

        // The tool's 4 and the program's 3 are on disk, or the program was
        // asked before writing over the tool's and kept its own unsaved.
        const LoadResult onDisk = LoadDocument(path);
        ASSERT_TRUE(onDisk.car);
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

TEST(DocFile, TheProgramOffersTheCopyASaveCutShortLeft)
{
    // The document's folder takes no new file, so the program writes it in
    // place; the program is killed midway (a file size limit stops it).
    // The next open offers the copy of the old content, and its save puts
    // it back and removes the copy.
    const std::string dir = testenv::MakeTempSubdir("program-inplace-cut");
    const std::string folder = dir + "/folder", elsewhere = dir + "/elsewhere", state = dir + "/state";
    const std::string path = folder + "/kniha", other = elsewhere + "/kniha";
    for (const std::string& d : {folder, elsewhere, state})
        ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
    CCar old;
    old.m_plate = "OLD 1";
    for (int i = 0; i < 3; ++i)
        old.InsertSorted(std::make_unique<CJourney>(100 + i));
    const std::string oldBytes = DocumentBytes(old);
    testenv::WriteFile(path, oldBytes);
    testenv::WriteFile(other, oldBytes.substr(0, 40));
    ASSERT_TRUE(testenv::HandToNobody(dir, {folder, elsewhere, state, path, other}));
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    testenv::SetEnv("XDG_STATE_HOME", state);
    const std::string copy = InPlaceCopyPlaces(path)[0];
    const std::string question = "Ukládání dokumentu " + path +
                                 " bylo zřejmě přerušeno uprostřed zápisu. Kopie jeho předchozího obsahu je v "
                                 "souboru " +
                                 copy +
                                 ".\n\nChcete dokument otevřít z této kopie? Uložením ji pak vrátíte do souboru.";

    for (const IDocHost::Answer answer : {IDocHost::Answer::No, IDocHost::Answer::Yes}) {
        SCOPED_TRACE(answer == IDocHost::Answer::Yes ? "restore: yes" : "restore: no");
        testenv::WriteFile(path, oldBytes);
        const int killed = testenv::RunAsOwnerOf(folder, [&] {
            const struct rlimit size {
                3000, 3000
            };
            if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
                return 80;
            auto files = CreateDocumentFile();
            CScriptedHost host;
            CJizdopisDoc doc(*files);
            doc.SetHost(&host);
            doc.OnNewDocument();
            if (doc.OpenDocumentFile(path) != CJizdopisDoc::OpenResult::Opened)
                return 81;
            for (int i = 0; i < 300; ++i)
                doc.m_car->InsertSorted(std::make_unique<CJourney>(5000 + i));
            doc.SetModifiedFlag();
            doc.FileSave();
            return 82; // not killed
        });
        ASSERT_EQ(killed, 99);
        ASSERT_EQ(testenv::ReadFile(copy), oldBytes);

        const int opened = testenv::RunAsOwnerOf(folder, [&] {
            auto files = CreateDocumentFile();
            CScriptedHost host;
            host.restoreAnswer = answer;
            CJizdopisDoc doc(*files);
            doc.SetHost(&host);
            doc.OnNewDocument();
            const CJizdopisDoc::OpenResult r = doc.OpenDocumentFile(path);
            // The Part's message first, as always, then the offer.
            EXPECT_EQ(host.messages, std::vector<std::string>{"Unexpected file format."});
            EXPECT_EQ(host.restoreAsked, std::vector<std::string>{question});
            if (answer == IDocHost::Answer::No) {
                EXPECT_EQ(r, CJizdopisDoc::OpenResult::Failed);
                EXPECT_EQ(doc.GetPathName(), "");
                EXPECT_EQ(Count(*doc.m_car), 0);
                EXPECT_EQ(testenv::ReadFile(copy), oldBytes);
                return ::testing::Test::HasFailure() ? 1 : 0;
            }
            EXPECT_EQ(r, CJizdopisDoc::OpenResult::Opened);
            EXPECT_EQ(doc.GetPathName(), path);
            EXPECT_EQ(doc.m_car->m_plate, "OLD 1");
            EXPECT_EQ(Count(*doc.m_car), 3);
            EXPECT_TRUE(doc.IsModified());
            // Saved over what the cut save left without the question for a
            // changed file; the status bar names the copy before writing.
            EXPECT_TRUE(doc.FileSave());
            EXPECT_TRUE(host.overwriteAsked.empty());
            EXPECT_EQ(host.statuses,
                      std::vector<std::string>{"Složka dokumentu " + path +
                                               " nedovoluje vytvořit nový soubor, proto se dokument přepisuje "
                                               "přímo. Jeho dosavadní obsah je do dokončení zápisu uložen v souboru " +
                                               copy + "."});
            EXPECT_FALSE(doc.IsModified());
            EXPECT_EQ(::access(copy.c_str(), F_OK), -1);
            EXPECT_EQ(testenv::ReadFile(path), oldBytes);
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        EXPECT_EQ(opened, 0);
    }

    // Another document of the same name, cut off, has no copy to offer.
    auto files = CreateDocumentFile();
    CScriptedHost host;
    host.restoreAnswer = IDocHost::Answer::Yes;
    CJizdopisDoc doc(*files);
    doc.SetHost(&host);
    doc.OnNewDocument();
    EXPECT_EQ(doc.OpenDocumentFile(other), CJizdopisDoc::OpenResult::Failed);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Unexpected file format."});
    EXPECT_TRUE(host.restoreAsked.empty());

    testenv::UnsetEnv("XDG_STATE_HOME");
    ::chmod(folder.c_str(), 0755);
    ::chmod(testenv::TempDir().c_str(), 0700);
}

TEST(DocFile, TheCopyIsOfferedAlsoWhenTheCutLeftTheJourneysReadable)
{
    // The cut fell into the data after the journeys: the file opens, the
    // block is damaged, and the copy of the content before is offered all
    // the same; it stays until a save completes.
    const std::string dir = testenv::MakeTempSubdir("copy-readable");
    const std::string path = dir + "/kniha";
    CCar old;
    old.m_plate = "OLD 2";
    old.m_make = "Škoda";
    const std::string oldBytes = DocumentBytes(old);
    const std::string copy = InPlaceCopyPlaces(path)[0];
    ASSERT_EQ(std::system(("mkdir -p '" + copy.substr(0, copy.rfind('/')) + "'").c_str()), 0);
    testenv::WriteFile(copy, oldBytes);
    std::string cut = oldBytes;
    cut[cut.size() - 2] ^= 0x40;
    for (const IDocHost::Answer answer : {IDocHost::Answer::No, IDocHost::Answer::Yes}) {
        SCOPED_TRACE(answer == IDocHost::Answer::Yes ? "restore: yes" : "restore: no");
        testenv::WriteFile(path, cut);
        auto files = CreateDocumentFile();
        CScriptedHost host;
        host.restoreAnswer = answer;
        CJizdopisDoc doc(*files);
        doc.SetHost(&host);
        doc.OnNewDocument();
        EXPECT_EQ(doc.OpenDocumentFile(path), CJizdopisDoc::OpenResult::Opened);
        ASSERT_EQ(host.restoreAsked.size(), 1u);
        EXPECT_NE(host.restoreAsked[0].find(copy), std::string::npos) << host.restoreAsked[0];
        EXPECT_EQ(testenv::ReadFile(copy), oldBytes) << "offered, not removed";
        if (answer == IDocHost::Answer::Yes) {
            EXPECT_EQ(doc.m_car->m_make, "Škoda");
            EXPECT_TRUE(doc.IsModified());
            EXPECT_TRUE(doc.FileSave());
            EXPECT_EQ(::access(copy.c_str(), F_OK), -1) << "a completed save removes it";
            EXPECT_EQ(testenv::ReadFile(path), oldBytes);
        }
    }
}

} // namespace
#endif
