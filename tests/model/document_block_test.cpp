// The block after the last journey: a file without new data stays as it
// was, a reader of the old layout still sees the same car and journeys, and
// no damage to the block keeps the journeys from opening.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "model/archive.h"
#include "model/car.h"
#include "model/crc32.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/logbook.h"
#include "model/sha256.h"
#include "model/text.h"
#include "model/timeutil.h"
#include "support/test_env.h"
#include "support/journeys.h"

namespace {

std::string U16(std::uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string U32(std::uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// A section and a block put together by hand, from the layout alone.
std::string Section(const char (&tag)[5], const std::string& payload)
{
    return std::string(tag, 4) + U32(static_cast<std::uint32_t>(payload.size())) + U32(Crc32(payload)) + payload;
}
// The same in the layout this version writes: each section's header has
// a CRC of its own.
std::string SectionV2(const char (&tag)[5], const std::string& payload)
{
    std::string h = std::string(tag, 4) + U32(static_cast<std::uint32_t>(payload.size())) + U32(Crc32(payload));
    return h + U32(Crc32(h)) + payload;
}
std::string BlockV2(const std::vector<std::string>& sections)
{
    std::string head = std::string("\x89JZP\r\n\x1A\n", 8) + U16(2) + U32(static_cast<std::uint32_t>(sections.size()));
    head += U32(Crc32(head));
    for (const std::string& s : sections)
        head += s;
    return head;
}
// Blocks of version 1 are still read.
std::string Block(const std::vector<std::string>& sections)
{
    std::string head = std::string("\x89JZP\r\n\x1A\n", 8) + U16(1) + U32(static_cast<std::uint32_t>(sections.size()));
    head += U32(Crc32(head));
    for (const std::string& s : sections)
        head += s;
    return head;
}

std::unique_ptr<CJourney> Journey(std::string dest, std::string driver, std::uint32_t km, std::uint32_t minutes,
                                  std::int32_t start)
{
    return testdata::MakeJourney(
        {.start = start, .destination = std::move(dest), .driver = std::move(driver), .km = km, .minutes = minutes});
}

// The worked example of the file format: the default car and two journeys.
std::unique_ptr<CCar> ExampleCar()
{
    auto car = std::make_unique<CCar>();
    std::int32_t a = 0, b = 0;
    EXPECT_TRUE(StartFromLocal(2003, 5, 14, 7, 30, a));
    EXPECT_TRUE(StartFromLocal(2003, 5, 15, 13, 5, b));
    car->InsertSorted(Journey("Plze\xF2", "\xD8idi\xE8 1", 92, 75, a));
    car->InsertSorted(Journey("Brno", "\xD8idi\xE8 2", 205, 150, b));
    return car;
}

// --- an independent reader of the old layout, which stops after the last journey

struct OldJourney {
    int type;
    std::string destination, driver;
    std::uint32_t distance, duration;
    std::int32_t start;
    bool operator==(const OldJourney&) const = default;
};
struct OldCar {
    std::uint32_t workFrom = 0, workTo = 0, saturday = 0, sunday = 0;
    std::string plate;
    std::vector<OldJourney> journeys;
    std::size_t end = 0; // offset just after the last journey
};

struct OldReader {
    const std::string& s;
    std::size_t at = 0;
    std::uint8_t B() { return static_cast<std::uint8_t>(s.at(at++)); }
    std::uint16_t W()
    {
        const std::uint16_t lo = B();
        return static_cast<std::uint16_t>(lo | B() << 8);
    }
    std::uint32_t D()
    {
        const std::uint32_t lo = W();
        return lo | static_cast<std::uint32_t>(W()) << 16;
    }
    std::string T()
    {
        std::size_t n = B();
        if (n == 0xFF)
            n = W();
        std::string t = s.substr(at, n);
        at += n;
        return t;
    }
    void ClassRecord(const std::string& name)
    {
        EXPECT_EQ(W(), 0xFFFF);
        EXPECT_EQ(W(), 0);
        const std::uint16_t n = W();
        EXPECT_EQ(s.substr(at, n), name);
        at += n;
    }
};

OldCar ReadOldLayout(const std::string& bytes)
{
    OldReader r{bytes};
    OldCar car;
    r.ClassRecord("CCar");
    car.workFrom = r.D();
    car.workTo = r.D();
    car.saturday = r.D();
    car.sunday = r.D();
    car.plate = r.T();
    const std::int32_t count = static_cast<std::int32_t>(r.D());
    for (std::int32_t i = 0; i < count; ++i) {
        if (i == 0)
            r.ClassRecord("CJourney");
        else
            EXPECT_EQ(r.W(), 0x8003);
        OldJourney j;
        j.type = r.B();
        j.destination = r.T();
        j.driver = r.T();
        j.distance = r.D();
        j.duration = r.D();
        j.start = static_cast<std::int32_t>(r.D());
        car.journeys.push_back(j);
    }
    car.end = r.at;
    return car;
}

OldCar AsOld(const CCar& car)
{
    OldCar o;
    o.workFrom = static_cast<std::uint32_t>(car.m_workFrom.GetTime());
    o.workTo = static_cast<std::uint32_t>(car.m_workTo.GetTime());
    o.saturday = static_cast<std::uint32_t>(car.m_saturday);
    o.sunday = static_cast<std::uint32_t>(car.m_sunday);
    o.plate = car.m_plate;
    for (const auto& j : car.m_journeys)
        o.journeys.push_back({j->m_type, j->m_destination, j->m_driver, j->m_distance, j->m_duration, j->m_start});
    return o;
}

void ExpectSameCar(const OldCar& a, const OldCar& b)
{
    EXPECT_EQ(a.workFrom, b.workFrom);
    EXPECT_EQ(a.workTo, b.workTo);
    EXPECT_EQ(a.saturday, b.saturday);
    EXPECT_EQ(a.sunday, b.sunday);
    EXPECT_EQ(a.plate, b.plate);
    EXPECT_EQ(a.journeys, b.journeys);
}

// A section type of the tests' own: the car's plate, written when it says so.
constexpr std::uint32_t kTestTag = SectionTag("TEST");
std::string g_testRead;
void RegisterTestSection()
{
    static bool once = [] {
        CSectionType t;
        t.type = kTestTag;
        t.name = "zkušební údaje";
        t.present = [](const CCar& car) { return car.m_plate.rfind("TEST", 0) == 0; };
        t.write = [](const CCar& car, CSectionWriter& out) {
            out.Text(car.m_plate);
            out.VarUInt(300);
        };
        t.read = [](CCar&, CSectionReader& in) {
            std::string text = in.Text();
            if (in.VarUInt() != 300)
                throw CSectionError("nesedí číslo");
            in.ExpectEnd();
            g_testRead = text;
        };
        RegisterSectionType(t);
        return true;
    }();
    (void)once;
}

LoadResult Load(const std::string& bytes) { return LoadDocumentFromBytes(bytes); }

const std::string kUnknown = Section("ZZZZ", std::string("later data \x00\x01\xFF", 14));

// A car with something of every kind the block holds: the make, odometer
// readings, refuelling, journey details of every shape (no texts, one text,
// all of them, texts whose length takes two bytes, a pause text whose
// letters take three bytes in UTF-8), details no journey claims, a history
// and a section of a later version.  With many journeys the details take
// more than a megabyte, with indices and numbers of every length, the
// odometer readings some hundred kilobytes, and the history a long entry.
std::unique_ptr<CCar> EveryKindOfData(int journeys)
{
    auto car = std::make_unique<CCar>();
    car->m_plate = "1AB 2345";
    car->m_make = "\xC5\xA0koda Octavia";
    AddOdometerReading(*car, {100, 12000});
    AddOdometerReading(*car, {5000, 3'000'000'000ull});
    for (int i = 0; journeys > 1000 && i < 30000; ++i) // a payload that outgrows its first memory
        car->m_odometer.push_back({10000 + i, static_cast<std::uint64_t>(i) * 977});
    AddRefuel(*car, {200, 45500, 123450, "Benzina \xC4\x8C\x65sk\xC3\xA9 Bud\xC4\x9Bjovice", true});
    AddRefuel(*car, {7000, 0, 0, "", false});
    std::uint32_t seed = 7;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    // UTF-8 letters of one, two and three bytes.
    const char* const letters[] = {"a", "\xC4\x8D", "\xC5\x99", "\xC5\xBE", "\xE2\x80\x9E", " ", "\xC3\xBD", "e"};
    auto text = [&](std::uint32_t longest) {
        std::string t;
        for (std::uint32_t n = next(longest + 1); t.size() < n;)
            t += letters[next(8)];
        return t;
    };
    std::int32_t start = 1000;
    for (int i = 0; i < journeys; ++i) {
        start += 1 + static_cast<std::int32_t>(next(3000));
        auto j = Journey("C\xEDl " + std::to_string(i), i % 3 ? "Nov\xE1k" : "", next(5000), next(700), start);
        switch (i % 7) {
        case 0: // nothing
            break;
        case 1: // the kind alone
            j->m_details.Edit().SetKind(JourneyKind::Private);
            break;
        case 2: // a pause text alone, with the letters of Windows-1250 that take three bytes in UTF-8
            j->m_pause = "pauza \x80 \x84\x93\x96";
            break;
        default: {
            CJourneyDetails d;
            d.Set(text(i % 7 == 3 ? 200 : 20), text(40), i % 7 == 4 ? "" : text(i % 7 == 5 ? 400 : 10));
            d.SetKind(i % 2 ? JourneyKind::Business : JourneyKind::Unclassified);
            j->m_details.Set(std::move(d));
            if (i % 7 == 6)
                j->m_pause = "ob\xEC" "d";
        }
        }
        car->m_journeys.AddTail(std::move(j));
    }
    CUnmatchedDetails u;
    u.m_position = 3;
    u.m_start = 77;
    u.m_distance = 12;
    u.m_duration = 200;
    u.m_textKey = 0x0123456789ABCDEFull;
    u.m_details.Set("Odkud", "Pro\xC4\x8D", "Pozn\xC3\xA1mka");
    u.m_details.SetKind(JourneyKind::Business);
    u.m_pause = "p";
    car->m_unmatched.push_back(u);
    for (int i = 0; i < 2; ++i) {
        CHistoryEntry e;
        e.time = 1'780'000'000 + i;
        e.user = "jan";
        e.host = i ? "notebook" : "pc";
        e.action = i ? "edit" : "add";
        e.journey = i + 1;
        e.after = "Brno";
        if (i && journeys > 1000)
            e.before = std::string(100000, 'h'); // an entry longer than a step of the writers
        if (i)
            e.reason = "oprava";
        e.prev.fill(static_cast<std::uint8_t>(i));
        e.state.fill(0xA5);
        car->m_history.entries.push_back(e);
    }
    car->m_history.fingerprints = {1, 0xFFFFFFFFu};
    car->m_block.kept.push_back({SectionTag("ZZZZ"), std::string("later data \x00\x01\xFF", 14)});
    return car;
}

std::string Digest(const std::string& bytes) { return DigestHex(Sha256(bytes)); }

} // namespace

TEST(Crc32, CheckValues)
{
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // Pieces give the same as the whole.
    const std::string text(1000, 'x');
    EXPECT_EQ(Crc32Update(Crc32Update(0, text.data(), 3), text.data() + 3, 997), Crc32(text));

    // Two CRCs combined without the bytes: the CRC of the whole, wherever it is cut.
    std::string mixed;
    for (int i = 0; i < 5000; ++i)
        mixed += static_cast<char>((i * 131 + i / 7) & 0xFF);
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(4096),
                            mixed.size() - 1, mixed.size()}) {
        const std::string_view a = std::string_view(mixed).substr(0, cut), b = std::string_view(mixed).substr(cut);
        EXPECT_EQ(Crc32Combine(Crc32(a), Crc32(b), b.size()), Crc32(mixed)) << "cut at " << cut;
    }
}

// Long runs go through a faster path where the processor has one: every
// length and alignment around its steps, and pieces of any size, give what
// the bit-by-bit definition gives.
TEST(Crc32, EveryLengthAgainstTheDefinition)
{
    auto bitwise = [](const unsigned char* p, std::size_t n) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        return ~c;
    };
    std::string data(4200, '\0');
    std::uint32_t x = 12345;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 23);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t offset : {0u, 1u, 7u, 13u}) {
        for (std::size_t n = 0; n <= 600; ++n)
            ASSERT_EQ(Crc32Update(0, bytes + offset, n), bitwise(bytes + offset, n)) << "length " << n << " at " << offset;
    }
    ASSERT_EQ(Crc32Update(0, bytes, 4096), bitwise(bytes, 4096));
    for (std::size_t cut : {1u, 63u, 64u, 65u, 100u, 2049u, 4000u}) {
        const std::uint32_t first = Crc32Update(0, bytes, cut);
        EXPECT_EQ(Crc32Update(first, bytes + cut, 4200 - cut), bitwise(bytes, 4200)) << "cut at " << cut;
    }
}

TEST(DocumentBlock, NoNewDataNoBlock)
{
    auto car = ExampleCar();
    EXPECT_FALSE(HasBlockData(*car));
    const std::string bytes = DocumentBytes(*car);
    EXPECT_EQ(bytes.size(), 107u);
    LoadResult r = Load(bytes);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    EXPECT_FALSE(r.car->m_block.damage.Any());
    EXPECT_EQ(DocumentBytes(*r.car), bytes);
    EXPECT_EQ(DocumentBytes(CCar()).size(), 38u);
}

TEST(DocumentBlock, OldLayoutReaderSeesTheSameCarAndJourneys)
{
    RegisterTestSection();
    auto car = ExampleCar();
    car->m_plate = "TEST-1";
    car->m_saturday = 1;
    car->m_block.kept.push_back({SectionTag("ZZZZ"), "kept"});
    const std::string bytes = DocumentBytes(*car);

    const OldCar old = ReadOldLayout(bytes);
    ExpectSameCar(old, AsOld(*car));
    // The block begins where the old reader stops, and only there.
    ASSERT_LT(old.end, bytes.size());
    EXPECT_EQ(bytes.substr(old.end, 8), std::string("\x89JZP\r\n\x1A\n", 8));
    EXPECT_EQ(bytes.substr(old.end + 18 + 16).find("TEST-1"), 1u) << "the test section's text";

    g_testRead.clear();
    LoadResult r = Load(bytes);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    EXPECT_FALSE(r.car->m_block.damage.Any()) << r.car->m_block.damage.problems.front();
    EXPECT_EQ(g_testRead, "TEST-1");
    ExpectSameCar(AsOld(*r.car), old);
    EXPECT_EQ(DocumentBytes(*r.car), bytes);

    // A car without journeys: the block follows the count.
    CCar empty;
    empty.m_plate = "TEST-0";
    const std::string none = DocumentBytes(empty);
    EXPECT_EQ(ReadOldLayout(none).end, 31u + 6);
    g_testRead.clear();
    EXPECT_EQ(Load(none).status, LoadResult::Status::Loaded);
    EXPECT_EQ(g_testRead, "TEST-0");
}

TEST(DocumentBlock, UnknownSectionIsKeptByteForByte)
{
    const std::string base = DocumentBytes(*ExampleCar());
    const std::string file = base + BlockV2({SectionV2("ZZZZ", std::string("later data \x00\x01\xFF", 14)),
                                             SectionV2("ZZZY", "")});
    LoadResult r = Load(file);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    EXPECT_FALSE(r.car->m_block.damage.Any());
    ASSERT_EQ(r.car->m_block.kept.size(), 2u);
    EXPECT_EQ(DocumentBytes(*r.car), file);
    ExpectSameCar(AsOld(*r.car), ReadOldLayout(base));

    // The same sections in a block of version 1 read the same, and are
    // written in the layout of this version.
    LoadResult v1 = Load(base + Block({kUnknown, Section("ZZZY", "")}));
    ASSERT_EQ(v1.status, LoadResult::Status::Loaded);
    EXPECT_FALSE(v1.car->m_block.damage.Any());
    EXPECT_EQ(DocumentBytes(*v1.car), file);
}

TEST(DocumentBlock, EveryCutOfTheBlockOpensTheJourneys)
{
    RegisterTestSection();
    auto car = ExampleCar();
    car->m_plate = "TEST-cut";
    car->m_block.kept.push_back({SectionTag("ZZZZ"), "later"});
    const std::string file = DocumentBytes(*car);
    const std::size_t end = ReadOldLayout(file).end;
    for (std::size_t n = end + 1; n < file.size(); ++n) {
        LoadResult r = Load(file.substr(0, n));
        ASSERT_EQ(r.status, LoadResult::Status::Loaded) << n;
        EXPECT_EQ(r.car->m_journeys.GetCount(), 2) << n;
        EXPECT_EQ(r.car->m_plate, "TEST-cut") << n;
        const CBlockDamage& d = r.car->m_block.damage;
        ASSERT_TRUE(d.Any()) << n;
        EXPECT_EQ(d.unread, file.substr(end, n - end)) << n;
        // Only whole sections are taken.
        EXPECT_TRUE(r.car->m_block.kept.empty()) << n;
        // Saved again, the file has no damaged block, only what was read.
        const OldCar old = ReadOldLayout(DocumentBytes(*r.car));
        ExpectSameCar(old, AsOld(*car));
    }
}

TEST(DocumentBlock, DamageCases)
{
    RegisterTestSection();
    const std::string base = DocumentBytes(*ExampleCar());
    std::string good = Section("TEST", std::string("\x04TEST\xAC\x02", 7));
    std::string badCrc = good;
    badCrc[12] ^= 0x01; // a payload byte
    std::string pastEnd = kUnknown;
    pastEnd[4] = char(0x7F);
    std::string header = Block({kUnknown});
    header[15] ^= 0x10; // the header's CRC
    std::string newer = std::string("\x89JZP\r\n\x1A\n", 8) + U16(3) + U32(0);
    newer += U32(Crc32(newer));
    std::string malformed = Section("TEST", std::string("\x04TEST\x01", 6));

    struct Case {
        const char* name;
        std::string block;
        std::string problem;   // a part of the one problem reported
        std::size_t kept;      // unknown sections still kept
        bool testSectionRead;  // the good test section was read
    };
    const Case cases[] = {
        {"wrong CRC of one section, the next still read", Block({badCrc, kUnknown}), "kontrolní součet nesouhlasí",
         1, false},
        {"length past the end", Block({good, pastEnd}), "sahá za konec souboru", 0, true},
        {"header CRC", header, "hlavička bloku", 0, false},
        {"a newer block format", newer, "verze 3", 0, false},
        {"a type one bit from a known one", Block({Section("TESU", std::string("\x04TEST\xAC\x02", 7))}),
         "nejspíš poškozený oddíl", 0, false},
        {"a type one letter from a known one", Block({Section("TXST", std::string("\x04TEST\xAC\x02", 7))}),
         "nejspíš poškozený oddíl", 0, false},
        {"a payload its type cannot read", Block({malformed, kUnknown}), "nemá platný obsah", 1, false},
        {"the same known section twice", Block({good, good}), "dvakrát", 0, true},
        {"bytes after the last section", Block({kUnknown}) + "xy", "2 bajtů navíc", 1, false},
        {"fewer sections than counted", Block({kUnknown}).substr(0, 18) + kUnknown.substr(0, 5),
         "z 1 oddílů je celých 0", 0, false},
        {"not a block at all", "xyz", "3 bajtů, které nejsou blokem", 0, false},
    };
    for (const Case& c : cases) {
        g_testRead.clear();
        LoadResult r = Load(base + c.block);
        ASSERT_EQ(r.status, LoadResult::Status::Loaded) << c.name;
        EXPECT_EQ(r.car->m_journeys.GetCount(), 2) << c.name;
        const CBlockDamage& d = r.car->m_block.damage;
        ASSERT_EQ(d.problems.size(), 1u) << c.name;
        EXPECT_NE(d.problems[0].find(c.problem), std::string::npos) << c.name << ": " << d.problems[0];
        EXPECT_EQ(d.unread, c.block) << c.name;
        EXPECT_EQ(r.car->m_block.kept.size(), c.kept) << c.name;
        EXPECT_EQ(g_testRead == "TEST", c.testSectionRead) << c.name;
        const std::string message = BlockDamageMessage(d, "kniha", false);
        EXPECT_NE(message.find(d.problems[0]), std::string::npos) << c.name;
        EXPECT_NE(message.find("Auto a jeho jízdy se přečetly celé."), std::string::npos) << c.name;
    }
}

TEST(DocumentBlock, ReaderRefusesWhatAPayloadCannotHold)
{
    // A count larger than the bytes left, a text past the end, bad UTF-8,
    // a number of more than 64 bits.
    const std::string cases[] = {std::string("\xFF\x01", 2), std::string("\x05" "abc", 4),
                                 std::string("\x02\xC3\x28", 3), std::string(10, '\xFF') + "\x01"};
    {
        CSectionReader r(cases[0]);
        EXPECT_THROW(r.Count(1), CSectionError);
    }
    for (int i = 1; i < 3; ++i) {
        CSectionReader r(cases[i]);
        EXPECT_THROW(r.Text(), CSectionError) << i;
    }
    CSectionReader big(cases[3]);
    EXPECT_THROW(big.VarUInt(), CSectionError);
    // The reader looks at the bytes where they are: they must outlive it.
    const std::string good("\x80\x01\x02" "\xC5\xA1", 5);
    CSectionReader ok(good);
    EXPECT_EQ(ok.VarUInt(), 128u);
    EXPECT_EQ(ok.Text(), "\xC5\xA1");
    EXPECT_NO_THROW(ok.ExpectEnd());
}

TEST(DocumentBlock, DamagedBlockIsRescuedBeforeTheFirstSaveOverItsFile)
{
    const std::string dir = testenv::MakeTempSubdir("block-rescue");
    const std::string path = dir + "/kniha";
    const std::string block = Block({kUnknown}).substr(0, 30);
    const std::string file = DocumentBytes(*ExampleCar()) + block;
    testenv::WriteFile(path, file);

    LoadResult r = LoadDocument(path);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    const CBlockDamage& d = r.car->m_block.damage;
    ASSERT_TRUE(d.Any());
    EXPECT_EQ(d.source, path);
    EXPECT_EQ(d.plannedRescue.rfind(path + ".rescue-block-", 0), 0u) << d.plannedRescue;
    const std::string message = BlockDamageMessage(d, path, true);
    EXPECT_NE(message.find(d.plannedRescue), std::string::npos) << message;

    // Saved elsewhere: the file with the block stays, nothing is rescued.
    SaveResult elsewhere = SaveDocument(dir + "/jina", *r.car);
    ASSERT_TRUE(elsewhere.Ok()) << elsewhere.message;
    EXPECT_TRUE(elsewhere.notice.empty());
    EXPECT_FALSE(std::filesystem::exists(d.plannedRescue));

    // Saved over it: the block's bytes first go to the file named.
    SaveResult s = SaveDocument(path, *r.car);
    ASSERT_TRUE(s.Ok()) << s.message;
    EXPECT_NE(s.notice.find(d.plannedRescue), std::string::npos) << s.notice;
    EXPECT_EQ(testenv::ReadFile(d.plannedRescue), block);
    EXPECT_EQ(testenv::ReadFile(path), DocumentBytes(*ExampleCar()));

    // Only the first save does.
    SaveResult again = SaveDocument(path, *r.car);
    ASSERT_TRUE(again.Ok());
    EXPECT_TRUE(again.notice.empty());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files += e.path().filename().string().find(".rescue-block-") != std::string::npos;
    EXPECT_EQ(files, 1);
}

TEST(DocumentBlock, ValuesPastWhatTheImportTakesAreDamage)
{
    // So that every file that opens exports to JSON that imports: a reading
    // past the largest the import takes (2^64 - 1 was the "no reading"
    // mark, 2^64 - 100 wrapped when km were added), a refuelling past the
    // largest litres or price.
    auto varUInt = [](std::uint64_t v) {
        std::string out;
        do {
            out += char((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
            v >>= 7;
        } while (v);
        return out;
    };
    auto reading = [&](std::uint64_t km) { return Section("ODOM", varUInt(1) + U32(0) + varUInt(km)); };
    auto refuel = [&](std::uint64_t ml, std::uint64_t price) {
        return Section("FUEL", varUInt(1) + U32(0) + varUInt(ml) + varUInt(price) + varUInt(0) + std::string(1, '\0'));
    };
    const std::string base = DocumentBytes(*ExampleCar());
    struct Case {
        const char* name;
        std::string section;
        bool damaged;
    };
    const Case cases[] = {
        {"the largest reading", reading(kMaxOdometerKm), false},
        {"one km past it", reading(kMaxOdometerKm + 1), true},
        {"2^64 - 1 km", reading(~0ull), true},
        {"2^64 - 100 km", reading(~0ull - 99), true},
        {"the largest refuelling", refuel(kMaxMillilitres, kMaxPrice), false},
        {"a millilitre past it", refuel(kMaxMillilitres + 1, 100), true},
        {"a price past it", refuel(1000, kMaxPrice + 1), true},
    };
    for (const Case& c : cases) {
        LoadResult r = Load(base + Block({c.section}));
        ASSERT_EQ(r.status, LoadResult::Status::Loaded) << c.name;
        EXPECT_EQ(r.car->m_block.damage.Any(), c.damaged) << c.name;
        EXPECT_EQ(r.car->m_odometer.empty() && r.car->m_refuels.empty(), c.damaged) << c.name;
    }
}

TEST(DocumentBlock, DetailsOfOneKeyAllAtPositionZeroFindTheirJourneysInOrder)
{
    // A crafted file: journeys of one key and more details of that key than
    // journeys, all written at position 0 (quadratic once; the speed is in
    // bench_model).  Each journey takes one, in order; the rest stay
    // unmatched.
    for (const int n : {1, 7, 3000}) {
        CCar car;
        for (int i = 0; i < n; ++i)
            car.m_journeys.AddTail(Journey("Brno", "Novak", 10, 20, 1000));
        const std::uint64_t key = JourneyTextKey(*car.m_journeys.GetAt(0));
        for (int i = 0; i < n + 2; ++i) {
            CUnmatchedDetails u;
            u.m_start = 1000;
            u.m_distance = 10;
            u.m_duration = 20;
            u.m_textKey = key;
            u.m_details.Set("", "účel " + std::to_string(i), "");
            car.m_unmatched.push_back(std::move(u));
        }
        LoadResult r = Load(DocumentBytes(car));
        ASSERT_EQ(r.status, LoadResult::Status::Loaded) << n;
        ASSERT_FALSE(r.car->m_block.damage.Any()) << n;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(r.car->m_journeys.GetAt(i)->m_details.Get().Purpose(), "účel " + std::to_string(i)) << n;
        ASSERT_EQ(r.car->m_unmatched.size(), 2u) << n;
        EXPECT_EQ(r.car->m_unmatched[0].m_details.Purpose(), "účel " + std::to_string(n)) << n;
    }
}

#ifndef _WIN32 // links and permission bits are POSIX matters
TEST(DocumentBlock, TheRescueFileIsTakenExclusivelyAndForTheOwnerAlone)
{
    // Somebody planted a link at the rescue file's planned name, leading to
    // a file of theirs that does not exist yet: the block's bytes go to
    // another name, never through the link, readable by the owner alone.
    const std::string dir = testenv::MakeTempSubdir("block-rescue-link");
    const std::string path = dir + "/kniha";
    const std::string block = Block({kUnknown}).substr(0, 30);
    testenv::WriteFile(path, DocumentBytes(*ExampleCar()) + block);
    LoadResult r = LoadDocument(path);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    const CBlockDamage& d = r.car->m_block.damage;
    const std::string victim = dir + "/theirs";
    std::filesystem::create_symlink(victim, d.plannedRescue);
    SaveResult s = SaveDocument(path, *r.car);
    ASSERT_TRUE(s.Ok()) << s.message;
    EXPECT_FALSE(std::filesystem::exists(victim));
    ASSERT_FALSE(d.rescuedTo.empty());
    EXPECT_NE(d.rescuedTo, d.plannedRescue);
    EXPECT_EQ(testenv::ReadFile(d.rescuedTo), block);
    struct stat st {};
    ASSERT_EQ(::lstat(d.rescuedTo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
#endif

TEST(DocumentBlock, ManyBrokenSectionsMakeAShortMessage)
{
    RegisterTestSection();
    std::string good = Section("TEST", std::string("\x04TEST\xAC\x02", 7));
    good[12] ^= 0x01;
    std::vector<std::string> sections(100000, good);
    LoadResult r = Load(DocumentBytes(*ExampleCar()) + Block(sections));
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    const CBlockDamage& d = r.car->m_block.damage;
    EXPECT_EQ(d.problems.size(), kListedBlockProblems);
    EXPECT_EQ(d.moreProblems, 100000 - kListedBlockProblems);
    const std::string message = BlockDamageMessage(d, "kniha", false);
    EXPECT_LT(message.size(), 2000u);
    EXPECT_NE(message.find("a další problémy: 99990"), std::string::npos) << message;
}

// The bytes of a document with data of every kind are pinned: however the
// document is written (into memory, after other bytes in memory, into a
// file, through any sink) and after it was opened again, they stay exactly
// these.
// The block of a small car built here byte by byte from the layout in
// model/document_block.h and document_sections.cpp, with the CRC by its
// bit-by-bit definition: the file is the plain file of its journeys, then
// exactly these bytes.
TEST(DocumentBlock, SmallBlockByTheLayout)
{
    auto bitwiseCrc = [](const std::string& bytes) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        return ~c;
    };
    auto le32 = [](std::uint32_t v) {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // A section: type, length, the payload's CRC, then the CRC of those 12
    // header bytes (version 2), then the payload.
    auto section = [&](const char* tag, const std::string& payload) {
        const std::string head =
            std::string(tag, 4) + le32(static_cast<std::uint32_t>(payload.size())) + le32(bitwiseCrc(payload));
        return head + le32(bitwiseCrc(head)) + payload;
    };

    auto car = ExampleCar();
    const std::string plain = DocumentBytes(*car);
    car->m_make = "\xC5\xA0koda"; // Škoda
    car->m_odometer.push_back({100, 3'000'000'000ull});
    car->m_refuels.push_back({200, 45500, 123450, "Brno", true});

    // "CARD": Text make = length 6, then its UTF-8 bytes.
    const std::string card = std::string("\x06\xC5\xA0koda", 7);
    // "ODOM": count 1; Int32 100 = 64 00 00 00; km 3 000 000 000 as VarUInt,
    // 7 bits at a time from the lowest (0x00, 0x3C, 0x41, 0x16, 0x0B; all
    // but the last with the high bit) = 80 BC C1 96 0B.
    const std::string odom = std::string("\x01" "\x64\x00\x00\x00" "\x80\xBC\xC1\x96\x0B", 10);
    // "FUEL": count 1; Int32 200 = C8 00 00 00; 45 500 ml = 0xB1BC -> BC E3 02;
    // 123 450 hundredths = 0x1E23A -> BA C4 07; Text "Brno"; flags 1 (full).
    const std::string fuel =
        std::string("\x01" "\xC8\x00\x00\x00" "\xBC\xE3\x02" "\xBA\xC4\x07" "\x04" "Brno" "\x01", 17);
    // The header: signature, version 2 (02 00), 3 sections, CRC of the 14
    // bytes before it.
    std::string header = std::string("\x89JZP\r\n\x1A\n", 8) + std::string("\x02\x00", 2) + le32(3);
    header += le32(bitwiseCrc(header));
    const std::string expected = plain + header + section("CARD", card) + section("ODOM", odom) + section("FUEL", fuel);

    EXPECT_EQ(DocumentBytes(*car), expected);
    LoadResult back = LoadDocumentFromBytes(expected);
    ASSERT_EQ(back.status, LoadResult::Status::Loaded);
    EXPECT_FALSE(back.car->m_block.damage.Any());
    EXPECT_EQ(back.car->m_make, car->m_make);
    EXPECT_EQ(back.car->m_odometer, car->m_odometer);
    EXPECT_EQ(back.car->m_refuels, car->m_refuels);
}

TEST(DocumentBlock, EveryKindOfDataIsWrittenToTheByte)
{
    struct Case {
        int journeys;
        std::uint64_t size;
        const char* digest;
    };
    // The sizes and digests were taken from this writer's own output when
    // the layout was settled; they guard against any change of the bytes.
    // That the bytes are right is shown by SmallBlockByTheLayout (built by
    // hand) and by the round trip below, which every kind of data takes.
    const Case cases[] = {
        {7, 1367, "5ba261c1eb65edc98207a12ec4d7957b71ffbd70fc749a7c3026680f6952f1d2"},
        {20000, 2569960, "f123b17f61f96ecbb2981a179599c962ce8468f9cb4d3f3ecc4941dcfafc3562"},
    };
    const std::string dir = testenv::MakeTempSubdir("block-bytes");
    for (const Case& c : cases) {
        const std::unique_ptr<CCar> car = EveryKindOfData(c.journeys);
        const std::string bytes = DocumentBytes(*car);
        EXPECT_EQ(bytes.size(), c.size) << c.journeys;
        EXPECT_EQ(Digest(bytes), c.digest) << c.journeys;

        std::string streamed;
        {
            CStringSink sink(streamed);
            CArchive ar(sink);
            ar.WriteObject(*car);
            ar.Flush();
        }
        EXPECT_EQ(Digest(streamed), c.digest) << c.journeys;
        std::string appended = "before";
        {
            CArchive ar(appended);
            ar.WriteObject(*car);
            ar.Flush();
        }
        EXPECT_EQ(appended.substr(0, 6), "before");
        EXPECT_EQ(Digest(appended.substr(6)), c.digest) << c.journeys;
        const std::string path = dir + "/kniha-" + std::to_string(c.journeys);
        ASSERT_TRUE(SaveDocument(path, *car).Ok());
        EXPECT_EQ(Digest(testenv::ReadFile(path)), c.digest) << c.journeys;

        LoadResult back = LoadDocument(path);
        ASSERT_EQ(back.status, LoadResult::Status::Loaded);
        EXPECT_FALSE(back.car->m_block.damage.Any()) << c.journeys;
        // Every value read back as it was: a fault of the writer that the
        // reader mirrors would still change the bytes above, one that it
        // does not mirror changes these.
        EXPECT_EQ(back.car->m_make, car->m_make);
        EXPECT_EQ(back.car->m_odometer, car->m_odometer);
        EXPECT_EQ(back.car->m_refuels, car->m_refuels);
        ASSERT_EQ(back.car->m_journeys.GetCount(), car->m_journeys.GetCount());
        for (int i = 0; i < car->m_journeys.GetCount(); ++i) {
            const CJourney& a = *car->m_journeys.GetAt(i);
            const CJourney& b = *back.car->m_journeys.GetAt(i);
            const CJourneyDetails &da = a.m_details.Get(), &db = b.m_details.Get();
            ASSERT_TRUE(a.m_start == b.m_start && a.m_distance == b.m_distance && a.m_pause == b.m_pause &&
                        da.Origin() == db.Origin() && da.Purpose() == db.Purpose() && da.Note() == db.Note() &&
                        da.Kind() == db.Kind())
                << "journey " << i << " of " << c.journeys;
        }
        EXPECT_EQ(Digest(DocumentBytes(*back.car)), c.digest) << c.journeys;
        ASSERT_TRUE(SaveDocument(path, *back.car).Ok());
        EXPECT_EQ(Digest(testenv::ReadFile(path)), c.digest) << c.journeys;
    }
}
