// The document file: the archive stream, its breaches, and opening and
// saving files.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

#include "model/archive.h"
#include "model/car.h"
#include "model/document_file.h"
#include "model/timeutil.h"
#include "support/test_env.h"
#include "support/journeys.h"

namespace {

// Appending byte by byte keeps zero bytes, which would end a text built from a plain C string.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Low byte first, as the file stores its numbers: 1770150 is 0x001B02A6 and becomes A6 02 1B 00.
std::string U32(std::uint32_t v)
{
    return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// Holds only for texts of up to 254 bytes. A first byte of 0xFF announces a longer length form, so
// longer texts need their prefix spelled out.
std::string Text(const std::string& s) { return Bytes({int(s.size())}) + s; }

std::unique_ptr<CJourney> Journey(unsigned char type, std::string dest, std::string driver, std::uint32_t km,
                                  std::uint32_t minutes, std::int32_t start)
{
    return testdata::MakeJourney({.start = start,
                                  .destination = std::move(dest),
                                  .driver = std::move(driver),
                                  .km = km,
                                  .minutes = minutes,
                                  .type = type});
}

// "Plzeň", "Řidič 1", "Řidič 2" in Windows-1250.
const std::string kPlzen = Bytes({0x50, 0x6C, 0x7A, 0x65, 0xF2});
const std::string kDriver1 = Bytes({0xD8, 0x69, 0x64, 0x69, 0xE8, 0x20, 0x31});
const std::string kDriver2 = Bytes({0xD8, 0x69, 0x64, 0x69, 0xE8, 0x20, 0x32});

// Starts count minutes: the example's two journeys are 1 day, 5 hours and 35 minutes apart, and
// their values 1770150 and 1771925 differ by 1775. A failed conversion is reported by EXPECT_TRUE,
// as ASSERT_TRUE cannot be used in a function that returns a value.
std::int32_t Start(int y, int mo, int d, int h, int mi)
{
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(y, mo, d, h, mi, s));
    return s;
}

// The default car with two journeys typed in by hand.
std::unique_ptr<CCar> ExampleCar()
{
    auto car = std::make_unique<CCar>();
    car->InsertSorted(Journey('J', kPlzen, kDriver1, 92, 75, Start(2003, 5, 14, 7, 30)));
    car->InsertSorted(Journey('J', "Brno", kDriver2, 205, 150, Start(2003, 5, 15, 13, 5)));
    return car;
}

// Classes and objects share one numbering in the order they appear: the CCar class is 1, the car
// 2, the CJourney class 3, the first journey 4. The second journey therefore names its class by
// 0x8000 | 3, stored as 03 80. The sizes add up to 38 for the car and the count, 41 for the first
// journey and 28 for the second, 107 in all.
const std::string kExample = Bytes({
    0xFF, 0xFF, 0x00, 0x00, 0x04, 0x00, 0x43, 0x43, 0x61, 0x72,             // CCar class record
    0xF0, 0xA5, 0x6D, 0x38, 0x68, 0x0F, 0x6E, 0x38,                         // working time
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         // weekend flags
    0x07, 0x41, 0x42, 0x43, 0x31, 0x32, 0x33, 0x34,                         // plate
    0x02, 0x00, 0x00, 0x00,                                                 // journey count
    0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00,                                     // CJourney class record
    0x43, 0x4A, 0x6F, 0x75, 0x72, 0x6E, 0x65, 0x79,
    0x4A, 0x05, 0x50, 0x6C, 0x7A, 0x65, 0xF2,                               // J, Plzeň
    0x07, 0xD8, 0x69, 0x64, 0x69, 0xE8, 0x20, 0x31,                         // Řidič 1
    0x5C, 0x00, 0x00, 0x00, 0x4B, 0x00, 0x00, 0x00, 0xA6, 0x02, 0x1B, 0x00, // 92, 75, 1770150
    0x03, 0x80,                                                             // class tag 3
    0x4A, 0x04, 0x42, 0x72, 0x6E, 0x6F,                                     // J, Brno
    0x07, 0xD8, 0x69, 0x64, 0x69, 0xE8, 0x20, 0x32,                         // Řidič 2
    0xCD, 0x00, 0x00, 0x00, 0x96, 0x00, 0x00, 0x00, 0x95, 0x09, 0x1B, 0x00, // 205, 150, 1771925
});

// The head of a file: car class record, default settings, the plate.
std::string CarHead(const std::string& plate = "ABC1234")
{
    return Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "CCar" + U32(946710000) + U32(946737000) + U32(0) + U32(0) +
           Text(plate);
}
// The 0xFFFF tag says that a class description follows: a 16-bit schema number, here 0, the 16-bit
// length of the name, here 8, and the name without a terminator.
const std::string kJourneyClass = Bytes({0xFF, 0xFF, 0, 0, 8, 0}) + "CJourney";
std::string JourneyFields(char type, const std::string& dest, std::int32_t start = 100)
{
    // The fields follow the file's order: type, destination, driver, km, minutes, start. The class
    // record or tag is left out, so that each test can put its own in front.
    return std::string(1, type) + Text(dest) + Text("drv") + U32(1) + U32(2) + U32(static_cast<std::uint32_t>(start));
}

LoadResult Load(const std::string& bytes) { return LoadDocumentFromBytes(bytes); }

// Keeps the order of the list, so tests can tell file order from start order by comparing the
// result.
std::vector<std::string> Destinations(const CCar& car)
{
    std::vector<std::string> out;
    for (const auto& j : car.m_journeys)
        out.push_back(j->m_destination);
    return out;
}

TEST(Archive, WorkedExampleComesOutByteForByte)
{
    auto car = ExampleCar();
    const std::string bytes = DocumentBytes(*car);
    ASSERT_EQ(bytes.size(), 107u);
    EXPECT_EQ(bytes, kExample);
    // A string that had to grow while being written would usually end with spare capacity, so
    // equality shows that the exact size was reserved beforehand.
    EXPECT_EQ(bytes.capacity(), bytes.size()) << "the size is known before writing";
}

TEST(Archive, WorkedExampleReadsBack)
{
    LoadResult r = Load(kExample);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded) << r.message;
    const CCar& car = *r.car;
    EXPECT_EQ(car.m_plate, "ABC1234");
    EXPECT_EQ(car.m_workFrom.GetTime(), 946710000);
    EXPECT_EQ(car.m_workTo.GetTime(), 946737000);
    EXPECT_EQ(car.m_saturday, 0);
    EXPECT_EQ(car.m_sunday, 0);
    EXPECT_EQ(car.m_count, 0) << "counted only when drawn";
    EXPECT_EQ(car.m_first, 0);
    EXPECT_EQ(car.m_selected, -1);
    ASSERT_EQ(car.m_journeys.GetCount(), 2);
    auto expected = ExampleCar();
    EXPECT_EQ(*car.m_journeys.GetAt(0), *expected->m_journeys.GetAt(0));
    EXPECT_EQ(*car.m_journeys.GetAt(1), *expected->m_journeys.GetAt(1));
    EXPECT_EQ(car.m_journeys.GetAt(0)->m_start, 1770150);
    EXPECT_EQ(car.m_journeys.GetAt(1)->m_start, 1771925);
    // Writing the loaded car again must give the same bytes, which also catches a field that is
    // read into the wrong place but not compared above.
    EXPECT_EQ(DocumentBytes(car), kExample);
}

// The class record is written only with the first journey, so the file ends after the count: 10
// bytes of class record, 16 of settings, 8 of plate and 4 of count make 38.
TEST(Archive, CarWithoutJourneysHasNoJourneyClass)
{
    CCar car;
    const std::string bytes = DocumentBytes(car);
    EXPECT_EQ(bytes, CarHead() + U32(0));
    EXPECT_EQ(bytes.size(), 38u);
    LoadResult r = Load(bytes);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    EXPECT_TRUE(r.car->m_journeys.IsEmpty());
}

TEST(Archive, OneJourneyHasItsClassRecordAndNoClassTag)
{
    CCar car;
    car.InsertSorted(Journey('J', "A", "drv", 1, 2, 100));
    const std::string bytes = DocumentBytes(car);
    EXPECT_EQ(bytes, CarHead() + U32(1) + kJourneyClass + JourneyFields('J', "A"));
    // The tag 03 80 refers back to a class already described. A single journey brings the
    // description itself, so the tag must not appear anywhere.
    EXPECT_EQ(bytes.find(Bytes({0x03, 0x80})), std::string::npos);
}

TEST(Archive, ManyJourneysAllCarryClassTagThree)
{
    CCar car;
    // Every journey takes an object number too, so the last one is number 4 + 39999 = 40003,
    // beyond what 15 bits hold. The class keeps number 3, which is why the short tag is enough to
    // the end. AddTail appends directly, and the starts already rise.
    for (int i = 0; i < 40000; ++i)
        car.m_journeys.AddTail(Journey('J', "", "", 0, 0, i));
    const std::string bytes = DocumentBytes(car);
    // car head and count, the first journey (class record + 15), the rest (17 each)
    const std::size_t first = 38 + 14 + 1 + 1 + 1 + 12;
    // The first journey ends at byte 67, so the whole file has 67 + 39999 * 17 = 680050 bytes.
    ASSERT_EQ(bytes.size(), first + 39999u * 17u);
    // The last journey begins after 39998 of the 17-byte records, and its first two bytes are its
    // class tag.
    EXPECT_EQ(bytes.substr(first + 17 * 39998, 2), Bytes({0x03, 0x80})) << "never the big tag";
    LoadResult r = Load(bytes);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    EXPECT_EQ(r.car->m_journeys.GetCount(), 40000);
    EXPECT_EQ(r.car->m_journeys.GetAt(39999)->m_start, 39999);
}

TEST(Archive, TextLengthPrefixes)
{
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // Up to 254 the length is a single byte. From 255 on, 0xFF is followed by a 16-bit length, and
    // from 65534 on by 0xFFFF and a 32-bit length. The 16-bit form stops at 65533 because 0xFFFE
    // in that place marks a 16-bit text and 0xFFFF leads to the 32-bit form. So 70000, which is
    // 0x11170, becomes FF FF FF 70 11 01 00.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {1, Bytes({0x01})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {256, Bytes({0xFF, 0x00, 0x01})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        std::string out;
        CStringSink sink(out);
        CArchive ar(sink);
        ar.WriteString(text);
        // The archive may still hold bytes of its own, so the output is compared only after the
        // flush.
        ar.Flush();
        EXPECT_EQ(out, c.prefix + text) << c.length;
        CArchive in(out.data(), out.size());
        EXPECT_EQ(in.ReadString(), text) << c.length;
        // Nothing left over shows that the reader took exactly the prefix and the text, so a
        // following field would start at the right byte.
        EXPECT_EQ(in.Remaining(), 0u);

        // The same as the plate of a whole document.
        CCar car;
        car.m_plate = text;
        // Using the text as destination and driver as well means that the size worked out
        // beforehand must include the longer prefix in three places.
        car.InsertSorted(Journey('J', text, text, 1, 2, 3));
        const std::string file = DocumentBytes(car);
        EXPECT_EQ(file.capacity(), file.size()) << "the size is known before writing";
        LoadResult r = Load(file);
        ASSERT_EQ(r.status, LoadResult::Status::Loaded) << c.length;
        EXPECT_EQ(r.car->m_plate, text);
        EXPECT_EQ(r.car->m_journeys.GetAt(0)->m_destination, text);
        EXPECT_EQ(r.car->m_journeys.GetAt(0)->m_driver, text);
    }
}

TEST(Archive, LongerPrefixFormsAreReadForShortTexts)
{
    // Another writer may use a longer form than needed.
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The reader goes by the marker bytes and does not insist on the shortest form, so even an
    // empty text may come with a length of three or seven bytes.
    const Case cases[] = {
        {Bytes({0xFF, 0x03, 0x00}) + "abc", "abc"},
        {Bytes({0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00}) + "abc", "abc"},
        {Bytes({0xFF, 0x00, 0x00}), ""},
        {Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}), ""},
    };
    for (const Case& c : cases) {
        CArchive in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(in.ReadString(), c.text);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

// FF FE FF marks a 16-bit text; after it the length starts afresh in the same one-byte, word or
// long form. It counts 16-bit units and not bytes, so a length of 5 takes 10 bytes of the file.
// The text is turned into Windows-1250, and a character without a place there becomes a question
// mark.
TEST(Archive, SixteenBitTexts)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text; // Windows-1250
    };
    // "Řidič" as UTF-16LE: U+0158 i d i U+010D
    const std::string ridic16 = Bytes({0x58, 0x01, 0x69, 0x00, 0x64, 0x00, 0x69, 0x00, 0x0D, 0x01});
    const Case cases[] = {
        {"short", Bytes({0xFF, 0xFE, 0xFF, 0x05}) + ridic16, Bytes({0xD8, 0x69, 0x64, 0x69, 0xE8})},
        {"word length", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x05, 0x00}) + ridic16, Bytes({0xD8, 0x69, 0x64, 0x69, 0xE8})},
        {"long length", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0, 0, 0}) + ridic16,
         Bytes({0xD8, 0x69, 0x64, 0x69, 0xE8})},
        {"empty", Bytes({0xFF, 0xFE, 0xFF, 0x00}), ""},
        {"no Windows-1250 form", Bytes({0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x3A, 0x26}), "A?"},
    };
    for (const Case& c : cases) {
        CArchive in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(in.ReadString(), c.text) << c.name;
        EXPECT_EQ(in.Remaining(), 0u) << c.name;
    }
    // As the destination of a journey in a whole document.
    const std::string file = CarHead() + U32(1) + kJourneyClass + "J" + Bytes({0xFF, 0xFE, 0xFF, 0x05}) + ridic16 +
                             Text("drv") + U32(1) + U32(2) + U32(3);
    // Here the 16-bit text has fields behind it, so a wrong count of its bytes would shift the
    // driver and the numbers and fail the load or the comparison below.
    LoadResult r = Load(file);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    EXPECT_EQ(r.car->m_journeys.GetAt(0)->m_destination, Bytes({0xD8, 0x69, 0x64, 0x69, 0xE8}));
    // and it is written back as an 8-bit text
    EXPECT_EQ(DocumentBytes(*r.car), CarHead() + U32(1) + kJourneyClass + "J" + Text(Bytes({0xD8, 0x69, 0x64, 0x69, 0xE8})) +
                                         Text("drv") + U32(1) + U32(2) + U32(3));
}

// Each case breaks a valid file in one place. CarHead().substr(10) drops the car's class record
// and keeps settings and plate, so another opening can be put in front; CarHead().substr(0, 26)
// keeps class record and settings, so another plate can follow.
TEST(Archive, BreachesAreUnexpectedFormat)
{
    // Promises one journey and stops where its tag belongs, so the bytes added by a case are read
    // as that tag.
    const std::string one = CarHead() + U32(1);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The tags rest on the shared numbering: 1 is the CCar class, 2 the car, 3 the CJourney class,
    // 4 the first journey. Thus 04 00 names a journey that really was read, yet a journey may not
    // be given by reference. In the case with the odd byte, two 16-bit units need four bytes and
    // only three are left.
    const Case cases[] = {
        {"car class in lower case", Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "ccar" + CarHead().substr(10) + U32(0)},
        {"car class with a trailing blank", Bytes({0xFF, 0xFF, 0, 0, 5, 0}) + "CCar " + CarHead().substr(10) + U32(0)},
        {"car class of another name", Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "CBus" + CarHead().substr(10) + U32(0)},
        {"journey class where the car belongs", kJourneyClass + CarHead().substr(10) + U32(0)},
        {"car schema 1", Bytes({0xFF, 0xFF, 1, 0, 4, 0}) + "CCar" + CarHead().substr(10) + U32(0)},
        {"class name of 64 bytes", Bytes({0xFF, 0xFF, 0, 0, 64, 0}) + std::string(64, 'C') + U32(0)},
        {"class name of 65535 bytes", Bytes({0xFF, 0xFF, 0, 0, 0xFF, 0xFF}) + std::string(70000, 'C')},
        {"no-object tag for the car", Bytes({0, 0}) + CarHead().substr(10) + U32(0)},
        {"reference for the car", Bytes({1, 0}) + CarHead().substr(10) + U32(0)},
        {"class tag before any class", Bytes({0x01, 0x80}) + CarHead().substr(10) + U32(0)},
        {"journey class in other case", one + Bytes({0xFF, 0xFF, 0, 0, 8, 0}) + "Cjourney" + JourneyFields('J', "a")},
        {"journey class with a trailing blank", one + Bytes({0xFF, 0xFF, 0, 0, 9, 0}) + "CJourney " + JourneyFields('J', "a")},
        {"car class where a journey belongs", one + Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "CCar" + JourneyFields('J', "a")},
        {"journey schema 2", one + Bytes({0xFF, 0xFF, 2, 0, 8, 0}) + "CJourney" + JourneyFields('J', "a")},
        {"class tag of the car's class for a journey", one + Bytes({0x01, 0x80}) + JourneyFields('J', "a")},
        {"class tag of the car object", one + Bytes({0x02, 0x80}) + JourneyFields('J', "a")},
        {"class tag 8003 before the journey class", one + Bytes({0x03, 0x80}) + JourneyFields('J', "a")},
        {"class tag 8000", one + Bytes({0x00, 0x80}) + JourneyFields('J', "a")},
        {"no-object tag for a journey", one + Bytes({0x00, 0x00})},
        {"reference to the car for a journey", one + Bytes({0x02, 0x00}) + JourneyFields('J', "a")},
        {"reference to a journey read before",
         CarHead() + U32(2) + kJourneyClass + JourneyFields('J', "a") + Bytes({0x04, 0x00})},
        {"big tag naming an object", one + Bytes({0xFF, 0x7F}) + U32(2) + JourneyFields('J', "a")},
        {"big tag naming an unknown class", one + Bytes({0xFF, 0x7F}) + U32(0x80000003) + JourneyFields('J', "a")},
        {"big class tag of the car's class",
         CarHead() + U32(2) + kJourneyClass + JourneyFields('J', "a") + Bytes({0xFF, 0x7F}) + U32(0x80000001) +
             JourneyFields('J', "b")},
        {"count 2 with one journey", CarHead() + U32(2) + kJourneyClass + JourneyFields('J', "a")},
        {"second 16-bit mark", CarHead().substr(0, 26) + Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}) + U32(0)},
        {"text longer than the file", CarHead().substr(0, 26) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"16-bit text longer than the file",
         CarHead().substr(0, 26) + Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) + "ab"},
        {"16-bit text with an odd byte left", CarHead().substr(0, 26) + Bytes({0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b'})},
        {"huge count", CarHead() + U32(0x7FFFFFFF) + kJourneyClass + JourneyFields('J', "a")},
    };
    for (const Case& c : cases) {
        LoadResult r = Load(c.bytes);
        EXPECT_EQ(r.status, LoadResult::Status::ReadFailed) << c.name;
        EXPECT_EQ(r.message, "Unexpected file format.") << c.name;
        // A failed read hands out no half-filled car, even when the breach comes after the car's
        // own fields or after a good journey.
        EXPECT_EQ(r.car, nullptr) << c.name;
    }
}

TEST(Archive, AcceptedTagForms)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> destinations;
    };
    // Holds the first of two journeys; the cases add the second and vary only the way it names its
    // class.
    const std::string two = CarHead() + U32(2) + kJourneyClass + JourneyFields('J', "a");
    // The big tag is 0x7FFF followed by 32 bits, whose top bit marks a class, so 0x80000003 means
    // the same as the short 0x8003. A repeated class record takes a new number: after class 3 and
    // journey 4 it becomes class 5, hence the tag 05 80. A negative count is read like 0, and
    // bytes after the last journey do no harm.
    const Case cases[] = {
        {"class tag", two + Bytes({0x03, 0x80}) + JourneyFields('J', "b"), {"a", "b"}},
        {"big class tag", two + Bytes({0xFF, 0x7F}) + U32(0x80000003) + JourneyFields('J', "b"), {"a", "b"}},
        {"class record again: a new class number",
         CarHead() + U32(3) + kJourneyClass + JourneyFields('J', "a") + kJourneyClass + JourneyFields('J', "b") +
             Bytes({0x05, 0x80}) + JourneyFields('J', "c"),
         {"a", "b", "c"}},
        {"count 0, rest ignored", CarHead() + U32(0) + "garbage", {}},
        {"negative count, rest ignored", CarHead() + U32(0xFFFFFFFF) + kJourneyClass + JourneyFields('J', "a"), {}},
        {"most negative count", CarHead() + U32(0x80000000), {}},
        {"bytes after the last journey", CarHead() + U32(1) + kJourneyClass + JourneyFields('J', "a") + "xyz", {"a"}},
        {"out of start order, kept in file order",
         CarHead() + U32(3) + kJourneyClass + JourneyFields('J', "late", 500) + Bytes({0x03, 0x80}) +
             JourneyFields('J', "early", 100) + Bytes({0x03, 0x80}) + JourneyFields('J', "middle", 300),
         {"late", "early", "middle"}},
    };
    for (const Case& c : cases) {
        LoadResult r = Load(c.bytes);
        ASSERT_EQ(r.status, LoadResult::Status::Loaded) << c.name << ": " << r.message;
        EXPECT_EQ(Destinations(*r.car), c.destinations) << c.name;
    }
}

TEST(Archive, EveryCutOfTheWorkedExampleIsUnexpectedFormat)
{
    // Begins at 1 because a file of no bytes has the status Empty, and stops before the full size
    // because the whole example loads. That leaves the cuts from 1 to 106 bytes.
    for (std::size_t n = 1; n < kExample.size(); ++n) {
        LoadResult r = Load(kExample.substr(0, n));
        EXPECT_EQ(r.status, LoadResult::Status::ReadFailed) << n;
        EXPECT_EQ(r.message, "Unexpected file format.") << n;
    }
}

TEST(Archive, ZeroLengthFileIsNoRecord)
{
    // Empty is a third outcome beside loaded and failed: Failed() is false, yet there is no car.
    // Callers must not take the absence of failure as proof that r.car is set.
    LoadResult r = Load("");
    EXPECT_EQ(r.status, LoadResult::Status::Empty);
    EXPECT_EQ(r.car, nullptr);
    EXPECT_FALSE(r.Failed());
}

// The pause text of a journey from the unit is kept after the last journey
// (the journey records themselves never held it); the type codes as ever.
TEST(Archive, PauseTextAndTypeCodesAreKept)
{
    CCar car;
    // The codes lie on both sides of 127, so a sign lost or added on the way would show, and 0 and
    // 'X' show that the code is kept whatever its value.
    const unsigned char types[] = {'B', 'J', 'P', 'S', 0, 'X', 127, 128, 200, 255};
    int start = 0;
    for (unsigned char t : types) {
        // Each journey gets the next start, so sorting by start leaves them in the order of the
        // array and index i below matches types[i].
        auto j = Journey(t, "d", "r", 1, 1, start++);
        j->m_pause = "Obed_0:45";
        car.InsertSorted(std::move(j));
    }
    car.m_saturday = 1;
    car.m_sunday = 7; // any non-zero value stays as it was
    const std::string bytes = DocumentBytes(car);
    LoadResult r = Load(bytes);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    ASSERT_EQ(r.car->m_journeys.GetCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r.car->m_journeys.GetAt(i)->m_type, types[i]);
        EXPECT_EQ(r.car->m_journeys.GetAt(i)->m_pause, "Obed_0:45");
    }
    EXPECT_EQ(r.car->m_saturday, 1);
    EXPECT_EQ(r.car->m_sunday, 7);

    // The journeys' records are those of journeys without a pause text: a
    // reader that stops after the last journey sees them as ever.
    for (const auto& j : car.m_journeys)
        j->m_pause.clear();
    // The clearing above changes the original car, but bytes was made before it and still holds
    // the pause texts.
    const std::string plain = DocumentBytes(car);
    EXPECT_EQ(bytes.substr(0, plain.size()), plain);
    // The block with the pause texts opens with these eight bytes right behind the last journey. A
    // car without pause texts gets no such block, as the 107 bytes of the worked example show.
    EXPECT_EQ(bytes.substr(plain.size(), 8), std::string("\x89JZP\r\n\x1A\n", 8));
}

TEST(Archive, ExtremeValuesRoundTrip)
{
    CCar car;
    // -1 is stored as FF FF FF FF and must come back signed; read as unsigned it would be
    // 4294967295.
    car.m_workFrom = CTime(-1);
    car.m_workTo = CTime(0x7FFFFFFF);
    car.m_plate = "";
    car.m_journeys.AddTail(Journey('J', "", "", 0xFFFFFFFF, 0xFFFFFFFF, INT32_MIN));
    // 300 bytes need the 16-bit length form, FF 2C 01, and each of them is above 127, so a text
    // taken for signed characters would show here.
    car.m_journeys.AddTail(Journey('J', std::string(300, '\xE8'), "", 0, 0, INT32_MAX));
    LoadResult r = Load(DocumentBytes(car));
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    EXPECT_EQ(r.car->m_workFrom.GetTime(), -1);
    EXPECT_EQ(r.car->m_workTo.GetTime(), 0x7FFFFFFF);
    EXPECT_EQ(*r.car->m_journeys.GetAt(0), *car.m_journeys.GetAt(0));
    EXPECT_EQ(*r.car->m_journeys.GetAt(1), *car.m_journeys.GetAt(1));
}

TEST(Archive, ReadingDoesNotSort)
{
    CCar car;
    // AddTail leaves the starts falling from 200 to 100. A reader that inserted by start would
    // return a before b.
    car.m_journeys.AddTail(Journey('J', "b", "", 0, 0, 200));
    car.m_journeys.AddTail(Journey('J', "a", "", 0, 0, 100));
    LoadResult r = Load(DocumentBytes(car));
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    EXPECT_EQ(Destinations(*r.car), (std::vector<std::string>{"b", "a"}));
}

// --- files ------------------------------------------------------------------

TEST(DocumentFile, SaveAndOpen)
{
    const std::string dir = testenv::MakeTempSubdir("save");
    const std::string path = dir + "/kniha jizd";
    auto car = ExampleCar();
    SaveResult s = SaveDocument(path, *car);
    ASSERT_TRUE(s.Ok()) << s.message;
    EXPECT_EQ(testenv::ReadFile(path), kExample);
    // Counts every entry in the folder, so a leftover under any name would make it more than 1.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
        << "no temporary file left";
    LoadResult r = LoadDocument(path);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    EXPECT_EQ(DocumentBytes(*r.car), kExample);

    // Saving again replaces the content and keeps the file's permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    CCar empty;
    ASSERT_TRUE(SaveDocument(path, empty).Ok());
    // The second document is shorter, 38 bytes after 107, so a save that only wrote over the
    // beginning would leave the old tail and be noticed.
    EXPECT_EQ(testenv::ReadFile(path).size(), 38u);
#ifndef _WIN32 // no permission bits there
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also holds the file type, which the mask removes. A replacement file would have
    // permissions of its own unless the old ones were carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif
}

TEST(DocumentFile, SaveThroughASymbolicLinkReplacesTheFileItNames)
{
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need an administrator on Windows";
#endif
    const std::string dir = testenv::MakeTempSubdir("link");
    testenv::WriteFile(dir + "/real", "old");
    // The link's target is relative and counts from the link's folder, not from the working
    // directory, so the save has to resolve it that way.
    std::filesystem::create_symlink("real", dir + "/link");
    CCar car;
    ASSERT_TRUE(SaveDocument(dir + "/link", car).Ok());
    // Renaming a new file onto the given path would put an ordinary file in place of the link and
    // leave the real one with its old content.
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link"));
    EXPECT_EQ(testenv::ReadFile(dir + "/real").size(), 38u);
}

TEST(DocumentFile, OpenErrorsNameTheFile)
{
    const std::string dir = testenv::MakeTempSubdir("open");
    struct Case {
        std::string path;
        std::string message;
        LoadResult::Status status;
    };
    // Serves two cases: as a file standing where a path needs a folder, and as a document of one
    // byte that opens but cannot be read.
    testenv::WriteFile(dir + "/plain", "x");
    const Case cases[] = {
        {dir + "/missing", dir + "/missing was not found.", LoadResult::Status::OpenFailed},
#ifdef _WIN32
        // Windows does not tell a file on the way from a missing folder.
        {dir + "/plain/below", dir + "/plain/below was not found.", LoadResult::Status::OpenFailed},
#else
        {dir + "/plain/below", dir + "/plain/below contains an invalid path.", LoadResult::Status::OpenFailed},
#endif
        {dir, "Soubor " + dir + " nelze otevřít: není to soubor dokumentu, ale složka.", LoadResult::Status::OpenFailed},
        {dir + "/plain", "Unexpected file format.", LoadResult::Status::ReadFailed},
    };
    // Failures to open name the path, while a breach of the format gives the same fixed text as a
    // load from memory.
    for (const Case& c : cases) {
        LoadResult r = LoadDocument(c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.message, c.message);
    }
    testenv::WriteFile(dir + "/empty", "");
    EXPECT_EQ(LoadDocument(dir + "/empty").status, LoadResult::Status::Empty);
}

TEST(DocumentFile, UnreadableFileIsAccessDenied)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits";
#else
    const std::string dir = testenv::MakeTempSubdir("unreadable");
    const std::string path = dir + "/secret";
    testenv::WriteFile(path, kExample);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // As a user without privileges: the administrator reads every file.
    const int denied = testenv::RunUnprivileged([&] {
        // The outcome travels back as a number: 1 for a wrong status, 2 for a wrong message, 0
        // when both are right.
        LoadResult r = LoadDocument(path);
        if (r.status != LoadResult::Status::OpenFailed)
            return 1;
        return r.message == "Access to " + path + " was denied." ? 0 : 2;
    });
    EXPECT_EQ(denied, 0);
#endif
}

TEST(DocumentFile, FailedSaveLeavesTheOldFile)
{
    const std::string dir = testenv::MakeTempSubdir("fail");
    const std::string path = dir + "/doc";
    testenv::WriteFile(path, kExample);
    // A write that fails midway: the old content stays, no temporary file.
    SaveResult s = WriteFileAtomically(path, [&](IArchiveSink& sink) {
        // Some bytes are written before the error, so the test covers an unfinished file and not
        // just one that could not be opened.
        sink.Write("partial", 7);
        throw CFileException(ENOSPC, path);
    });
    // The exception does not reach the caller; it is turned into a status, and a CFileException
    // gets its message from its errno and path.
    EXPECT_EQ(s.status, SaveResult::Status::FileError);
    EXPECT_EQ(s.message, "Disk full while accessing " + path + ".");
    EXPECT_EQ(testenv::ReadFile(path), kExample);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    // An exception that is not a file error gives OtherError, but the old file and the folder must
    // be left in the same state.
    SaveResult other = WriteFileAtomically(path, [](IArchiveSink&) { throw std::runtime_error("boom"); });
    EXPECT_EQ(other.status, SaveResult::Status::OtherError);
    EXPECT_EQ(testenv::ReadFile(path), kExample);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST(DocumentFile, ReadOnlyFileIsNotReplaced)
{
    // Also not by the administrator, whom the system lets write anything.
    const std::string dir = testenv::MakeTempSubdir("rofile");
    const std::string path = dir + "/doc";
    testenv::WriteFile(path, kExample);
    // Replacing a file by renaming another onto it asks for write permission on the folder, not on
    // the file, so the file's own mode has to be looked at before the save.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    CCar car;
    SaveResult s = SaveDocument(path, car);
    EXPECT_EQ(s.status, SaveResult::Status::FileError);
    EXPECT_EQ(s.message, "Access to " + path + " was denied.");
    EXPECT_EQ(testenv::ReadFile(path), kExample);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST(DocumentFile, SaveIntoAMissingFolderNamesTheTarget)
{
    const std::string dir = testenv::MakeTempSubdir("nofolder");
    CCar car;
    SaveResult s = SaveDocument(dir + "/no/doc", car);
    EXPECT_EQ(s.status, SaveResult::Status::FileError);
    // The message names the path that the caller asked for, not that of any temporary file used on
    // the way.
    EXPECT_EQ(s.message, dir + "/no/doc was not found.");
}

TEST(DocumentFile, ErrnoMessages)
{
    struct Case {
        int err;
        const char* message;
    };
    // Several codes share one message, such as EACCES and EROFS for denied access. EXDEV shows the
    // general text for an unexpected error.
    const Case cases[] = {
        {ENOENT, "F was not found."},
        {ENOTDIR, "F contains an invalid path."},
        {ENAMETOOLONG, "F contains an invalid path."},
        {EACCES, "Access to F was denied."},
        {EROFS, "Access to F was denied."},
        {EMFILE, "F could not be opened because there are too many open files."},
        {ENOSPC, "Disk full while accessing F."},
#ifdef EDQUOT
        {EDQUOT, "Disk full while accessing F."},
#endif
        {EIO, "A hardware I/O error was reported while accessing F."},
        {EBUSY, "A sharing violation occurred while accessing F."},
        {EXDEV, "An unexpected error occurred while accessing F."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileErrorMessageFromErrno(c.err, "F"), c.message) << c.err;
}

} // namespace
