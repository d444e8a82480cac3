// The fuzz targets' seed documents are golden files too: each is read as the
// program reads it, and what the program makes of it is pinned here, so that
// a change in the reader that changes how a stored file reads shows.
#include <gtest/gtest.h>

#include <string>

#include "model/car.h"
#include "model/document_file.h"
#include "support/test_env.h"

namespace {

std::string Seed(const std::string& name)
{
    return testenv::ReadFile(std::string(JIZDOPIS_SOURCE_DIR) + "/fuzz/corpus/document_file/" + name);
}

} // namespace

TEST(GoldenDocuments, EachSeedReadsAsItAlwaysHas)
{
    using S = LoadResult::Status;
    struct Case {
        const char* name;
        S status;
        int journeys;
        std::string plate;
        std::string make;
        std::size_t readings, refuels, history;
        // Saved again, the same bytes: a file without anything after the
        // journeys, or one this version wrote.  Blocks of earlier versions,
        // a damaged block and UTF-16 texts are written anew on saving.
        bool sameBytes;
    } cases[] = {
        {"worked-example", S::Loaded, 2, "ABC1234", "", 0, 0, 0, true},
        {"empty-car", S::Loaded, 0, "ABC1234", "", 0, 0, 0, true},
        {"long-plate-odd-types", S::Loaded, 3, std::string(300, 'P'), "", 0, 0, 0, true},
        {"utf16-bigtag", S::Loaded, 2, "AB", "", 0, 0, 0, false},
        {"logbook", S::Loaded, 2, "1AB 2345", "\xC5\xA0koda Octavia", 1, 2, 0, false},
        {"block-history", S::Loaded, 2, "1AB2345", "", 0, 0, 1, false},
        {"block-unknown-sections", S::Loaded, 2, "ABC1234", "", 0, 0, 0, false},
        {"block-cut", S::Loaded, 2, "ABC1234", "", 0, 0, 0, false},
        {"head-cut", S::ReadFailed, 0, "", "", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Seed(c.name);
        const LoadResult r = LoadDocumentFromBytes(bytes);
        ASSERT_EQ(r.status, c.status) << r.message;
        if (c.status != S::Loaded) {
            EXPECT_EQ(r.message, kMsgUnexpectedFormat);
            EXPECT_FALSE(r.car);
            continue;
        }
        ASSERT_TRUE(r.car);
        const CCar& car = *r.car;
        EXPECT_EQ(car.m_journeys.GetCount(), c.journeys);
        EXPECT_EQ(car.m_plate, c.plate);
        EXPECT_EQ(car.m_make, c.make);
        EXPECT_EQ(car.m_odometer.size(), c.readings);
        EXPECT_EQ(car.m_refuels.size(), c.refuels);
        EXPECT_EQ(car.m_history.entries.size(), c.history);
        const std::string saved = DocumentBytes(car);
        EXPECT_EQ(saved == bytes, c.sameBytes);
        // What is saved reads back as the same document, and saves the same.
        const LoadResult again = LoadDocumentFromBytes(saved);
        ASSERT_EQ(again.status, S::Loaded) << again.message;
        EXPECT_EQ(DocumentBytes(*again.car), saved);
    }
}
