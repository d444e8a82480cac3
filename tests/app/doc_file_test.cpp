// The program's document files: open and save through the archive.
#include <gtest/gtest.h>

#include "app/doc_file.h"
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

} // namespace
