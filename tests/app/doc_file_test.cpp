// The program's document files: open and save through the archive.
#include <gtest/gtest.h>

#include <unistd.h>

#include "doc/doc_file.h"
#include "doc/jizdopis_doc.h"
#include "doc_fakes.h"
#include "res/resource.h"
#include "model/car.h"
#include "model/document_file.h"
#include "support/test_env.h"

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
