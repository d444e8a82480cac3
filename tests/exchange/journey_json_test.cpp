// The car <-> JSON conversion shared by the command-line tool and the
// simulated unit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

#include "exchange/journey_json.h"
#include "exchange/json_text.h"
#include "model/document_file.h"
#include "model/text.h"
#include "support/journeys.h"

namespace {

using nlohmann::json;

// Builds a journey from UTF-8 literals, converting its texts to Windows-1250, the form in which
// the model stores them. The kilometres become the distance and the minutes the duration; start is
// a count of minutes, not a clock time.
std::unique_ptr<CJourney> J(unsigned char type, const char* destUtf8, const char* driverUtf8, std::uint32_t km,
                            std::uint32_t min, std::int32_t start)
{
    return testdata::MakeJourney({.start = start,
                                  .destination = Utf8ToCp1250(destUtf8),
                                  .driver = Utf8ToCp1250(driverUtf8),
                                  .km = km,
                                  .minutes = min,
                                  .type = type});
}

TEST(JourneyJson, ExportShape)
{
    CCar car;
    car.InsertSorted(J('J', "Plzeň", "Řidič 1", 92, 75, 1770150));
    // The code 0xC8 (200) belongs to no type letter, so the export gives null as its type and
    // keeps the number in typeCode.
    car.InsertSorted(J(0xC8, "Brno", "Řidič 2", 205, 150, 1771925));
    // The pause is set after insertion, on index 1, because the journey to Brno has the later
    // start.
    car.m_journeys.GetAt(1)->m_pause = Utf8ToCp1250("Oběd_0:45");
    const json o = json::parse(CarToJson(car));
    EXPECT_EQ(o["plate"], "ABC1234");
    EXPECT_EQ(o["workFrom"], "08:00");
    EXPECT_EQ(o["workTo"], "15:30");
    // The work times are stored as moments on 1 January 2000. 946710000 is 07:00 UTC of that day,
    // shown as 08:00, so these expectations hold only where local time is Central European.
    EXPECT_EQ(o["workFromTime"], 946710000);
    EXPECT_EQ(o["workToTime"], 946737000);
    EXPECT_EQ(o["saturday"], false);
    EXPECT_EQ(o["sunday"], false);
    // Stops the test on a wrong size, since the elements are indexed below.
    ASSERT_EQ(o["journeys"].size(), 2u);
    const json& a = o["journeys"][0];
    EXPECT_EQ(a["number"], 1);
    EXPECT_EQ(a["type"], "J");
    EXPECT_EQ(a["typeCode"], 74);
    EXPECT_EQ(a["destination"], "Plzeň");
    EXPECT_EQ(a["driver"], "Řidič 1");
    EXPECT_EQ(a["distance"], 92);
    EXPECT_EQ(a["duration"], 75);
    EXPECT_EQ(a["start"], "2003-05-14 07:30");
    // Starts count elapsed minutes from local midnight at the beginning of 2000. 1229 days of 1440
    // minutes plus 390 give 1770150; the 390 minutes are 6:30, which summer time shows as 07:30.
    EXPECT_EQ(a["startMinutes"], 1770150);
    EXPECT_EQ(a["pause"], "");
    const json& b = o["journeys"][1];
    EXPECT_EQ(b["number"], 2);
    EXPECT_TRUE(b["type"].is_null());
    EXPECT_EQ(b["typeCode"], 200);
    EXPECT_EQ(b["start"], "2003-05-15 13:05");
    EXPECT_EQ(b["pause"], "Oběd_0:45");
}

TEST(JourneyJson, RoundTrip)
{
    CCar car;
    car.m_plate = Utf8ToCp1250("3Č0 4567");
    car.m_workFrom = CTime(2000, 1, 1, 6, 45, 0);
    car.m_workTo = CTime(2000, 1, 1, 22, 5, 0);
    // A weekend value of 1 is exported as true, while 5 fits neither true nor false and goes out
    // as a number. Both must come back as the same integers.
    car.m_saturday = 1;
    car.m_sunday = 5;
    // A negative start lies before 2000. It sorts first, and its text and its minutes must still
    // agree when read back.
    car.InsertSorted(J('S', "Ústí nad Labem", "Žofie Šťastná", 0, 0, -1));
    // The edges of a journey: type code 0, empty texts and a distance above the largest signed
    // 32-bit number, which a signed conversion on the way would spoil.
    car.InsertSorted(J(0, "", "", 4000000000u, 1, 262020));
    CCar back;
    std::string error;
    ASSERT_TRUE(CarFromJson(CarToJson(car), back, error)) << error;
    EXPECT_EQ(back.m_plate, car.m_plate);
    EXPECT_EQ(back.m_workFrom, car.m_workFrom);
    EXPECT_EQ(back.m_workTo, car.m_workTo);
    EXPECT_EQ(back.m_saturday, 1);
    EXPECT_EQ(back.m_sunday, 5);
    ASSERT_EQ(back.m_journeys.GetCount(), 2);
    EXPECT_EQ(*back.m_journeys.GetAt(0), *car.m_journeys.GetAt(0));
    EXPECT_EQ(*back.m_journeys.GetAt(1), *car.m_journeys.GetAt(1));
}

// Fields left out get defaults: work from 08:00 to 15:30, type J and distance 0. The journeys come
// in the order Brno, Plzeň, Praha and must end up sorted by start as 262020, 1770150, 1771925,
// whether the text gave a local time or minutes.
TEST(JourneyJson, MinimalImportUsesDefaultsAndSorts)
{
    const char* text = R"({"plate": "1A2 3456", "journeys": [
        {"destination": "Brno", "driver": "Jan", "start": "2003-05-15 13:05"},
        {"destination": "Plzeň", "driver": "Eva", "startMinutes": 1770150},
        {"destination": "Praha", "driver": "Eva", "start": "2000-07-01 00:00", "type": "P"}
    ]})";
    CCar car;
    std::string error;
    ASSERT_TRUE(CarFromJson(text, car, error)) << error;
    EXPECT_EQ(car.m_workFrom.GetTime(), 946710000);
    EXPECT_EQ(car.m_workTo.GetTime(), 946737000);
    ASSERT_EQ(car.m_journeys.GetCount(), 3);
    // 1 July 2000 is 182 days after the beginning of the year, or 262080 minutes; summer time has
    // taken one hour out of the elapsed time, which leaves 262020.
    EXPECT_EQ(car.m_journeys.GetAt(0)->m_start, 262020);
    EXPECT_EQ(car.m_journeys.GetAt(0)->m_type, 'P');
    EXPECT_EQ(car.m_journeys.GetAt(1)->m_start, 1770150);
    EXPECT_EQ(car.m_journeys.GetAt(1)->m_type, 'J');
    EXPECT_EQ(car.m_journeys.GetAt(1)->m_destination, Utf8ToCp1250("Plzeň"));
    EXPECT_EQ(car.m_journeys.GetAt(2)->m_start, 1771925);
    EXPECT_EQ(car.m_journeys.GetAt(2)->m_distance, 0u);
}

TEST(JourneyJson, ErrorsNameTheFieldAndJourney)
{
    // The fields of a valid journey without their braces, so that a row can append one more field
    // and make only that one wrong.
    const std::string ok = R"("destination": "A", "driver": "B", "start": "2003-05-15 13:05")";
    const std::string good = "{" + ok + "}";
    // Puts the tested journey second, after a good one. The messages must therefore say journey 2,
    // which shows that they count from 1 and name the journey at fault rather than the first.
    auto car = [&](const std::string& journey) {
        return R"({"plate": "X", "journeys": [)" + good + "," + journey + "]}";
    };
    // Pairs of a text and its expected message; an empty message means that the text must be read.
    // Several rows stand just past a limit: 4294967296 is one more than a distance can hold, 256
    // one more than a type code, and 2003 had no 29 February. A local time in the hour skipped in
    // spring is refused, but one in the hour that autumn repeats is accepted.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{", "bad JSON: "},
        {"[]", "the document must be a JSON object"},
        {R"({"journeys": []})", "\"plate\" is missing"},
        {R"({"plate": 5})", "\"plate\" must be a text"},
        {R"({"plate": "€"})", ""}, // € exists in Windows-1250: no error
        {R"({"plate": "☃"})", "\"plate\": the character '☃' (U+2603) has no Windows-1250 form"},
        {R"({"plate": "X", "workFrom": "25:00"})", "\"workFrom\" must be a time \"HH:MM\""},
        {R"({"plate": "X", "workFrom": "09:00", "workFromTime": 946710000})",
         "\"workFrom\" and \"workFromTime\" disagree"},
        {R"({"plate": "X", "workToTime": 4294967296})",
         "\"workToTime\" must be a whole number from -2147483648 to 2147483647"},
        {R"({"plate": "X", "saturday": "yes"})", "\"saturday\" must be true or false"},
        {R"({"plate": "X", "journeys": 3})", "\"journeys\" must be an array"},
        {car("5"), "journey 2 must be an object"},
        {car(R"({"driver": "B", "start": "2003-05-15 13:05"})"), "journey 2: \"destination\" is missing"},
        {car(R"({"destination": "A", "start": "2003-05-15 13:05"})"), "journey 2: \"driver\" is missing"},
        {car(R"({"destination": "A", "driver": "B"})"), "journey 2: \"start\" or \"startMinutes\" is missing"},
        {car(R"({"destination": "A", "driver": "☃", "start": "2003-05-15 13:05"})"),
         "journey 2: \"driver\": the character '☃' (U+2603) has no Windows-1250 form"},
        {car("{" + ok + R"(, "distance": -1})"), "journey 2: \"distance\" must be a whole number from 0 to 4294967295"},
        {car("{" + ok + R"(, "distance": 4294967296})"),
         "journey 2: \"distance\" must be a whole number from 0 to 4294967295"},
        {car("{" + ok + R"(, "duration": 1.5})"),
         "journey 2: \"duration\" must be a whole number from 0 to 4294967295"},
        {car("{" + ok + R"(, "typeCode": 256})"), "journey 2: \"typeCode\" must be a whole number from 0 to 255"},
        {car("{" + ok + R"(, "type": "X"})"), "journey 2: \"type\" must be \"B\", \"J\", \"P\", \"S\" or null"},
        {car("{" + ok + R"(, "type": "J", "typeCode": 66})"), "journey 2: \"type\" and \"typeCode\" disagree"},
        {car("{" + ok + R"(, "type": null})"), "journey 2: \"type\" is null: give the code in \"typeCode\""},
        {car(R"({"destination": "A", "driver": "B", "start": "2003-02-29 10:00"})"),
         "journey 2: \"start\" must be a local time \"YYYY-MM-DD HH:MM\""},
        {car(R"({"destination": "A", "driver": "B", "start": "2003-5-1 10:00"})"),
         "journey 2: \"start\" must be a local time \"YYYY-MM-DD HH:MM\""},
        {car(R"({"destination": "A", "driver": "B", "start": "2003-05-15 13:05", "startMinutes": 1})"),
         "journey 2: \"start\" and \"startMinutes\" disagree"},
        {car(R"({"destination": "A", "driver": "B", "startMinutes": 2147483648})"),
         "journey 2: \"startMinutes\" must be a whole number from -2147483648 to 2147483647"},
        {car(R"({"destination": "A", "driver": "B", "start": "9999-12-31 23:59"})"),
         "journey 2: \"start\" is out of range"},
        {car(R"({"destination": "A", "driver": "B", "start": "2026-03-29 02:30"})"),
         "journey 2: \"start\" does not exist in local time (the clocks skip that hour)"},
        {car(R"({"destination": "A", "driver": "B", "start": "2026-10-25 02:30"})"), ""}, // the repeated hour exists
    };
    for (const auto& [text, expected] : cases) {
        CCar out;
        // A marker that no row uses as its plate: if it is still there after a failure, the car
        // was not touched.
        out.m_plate = "keep";
        std::string error;
        const bool ok = CarFromJson(text, out, error);
        if (expected.empty()) {
            EXPECT_TRUE(ok) << text << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << text;
        EXPECT_EQ(error.substr(0, expected.size()), expected) << text;
        // For malformed JSON only the beginning of the message is compared here, since the rest
        // describes the place of the fault. Every other message must match to the last character.
        if (expected.rfind("bad JSON", 0) != 0) {
            EXPECT_EQ(error, expected) << text;
        }
        EXPECT_EQ(out.m_plate, "keep") << "a failure leaves the car alone";
    }
}

TEST(JourneyJson, TypeForms)
{
    struct Case {
        const char* fields;
        unsigned char code;
    };
    // A letter alone gives its code, and a code alone may be anything from 0 to 255, with or
    // without a letter. Given together they must agree, and a null type needs the code beside it.
    // With neither, the journey gets J.
    const Case cases[] = {
        {"", 'J'},
        {R"(, "type": "B")", 'B'},
        {R"(, "typeCode": 83)", 'S'},
        {R"(, "type": "P", "typeCode": 80)", 'P'},
        {R"(, "type": null, "typeCode": 0)", 0},
        {R"(, "type": null, "typeCode": 255)", 255},
        {R"(, "typeCode": 7)", 7},
    };
    for (const Case& c : cases) {
        // A bare array is enough for JourneysFromJson, while CarFromJson insists on an object.
        std::string text = std::string(R"([{"destination": "A", "driver": "B", "startMinutes": 5)") + c.fields + "}]";
        std::vector<std::unique_ptr<CJourney>> list;
        std::string error;
        ASSERT_TRUE(JourneysFromJson(text, list, error)) << text << ": " << error;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->m_type, c.code) << text;
    }
}

TEST(JourneyJson, JourneysOnlyKeepTheGivenOrderAndPause)
{
    // The list may also come inside a car's object, whose other fields are then ignored. The start
    // of 200 stays before 100: unlike the import of a car, this one does not sort.
    const char* text = R"({"plate": "ignored", "journeys": [
        {"destination": "B", "driver": "x", "startMinutes": 200, "pause": "Oběd_1:05"},
        {"destination": "A", "driver": "y", "startMinutes": 100}]})";
    std::vector<std::unique_ptr<CJourney>> list;
    std::string error;
    ASSERT_TRUE(JourneysFromJson(text, list, error)) << error;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->m_destination, "B");
    EXPECT_EQ(list[0]->m_pause, Utf8ToCp1250("Oběd_1:05"));
    EXPECT_EQ(list[1]->m_start, 100);
    // The list already holds two journeys from the successful call, so a reader that cleared or
    // filled it before finding the error would be noticed.
    EXPECT_FALSE(JourneysFromJson(R"([{"destination": "A"}])", list, error));
    EXPECT_EQ(error, "journey 1: \"driver\" is missing");
    EXPECT_EQ(list.size(), 2u) << "a failure leaves the list alone";
}

} // namespace

namespace {

using ordered = nlohmann::ordered_json;

// The export as a tree dumped by the library: what the writer must match.
std::string TreeJson(const CCar& car)
{
    // An ordered object keeps its keys as they were added, where the plain json type sorts them by
    // name. The order of the assignments here is therefore the order of fields that the writer
    // must follow.
    ordered o = ordered::object();
    o["plate"] = Cp1250ToUtf8(car.m_plate);
    o["workFrom"] = FormatClock(car.m_workFrom);
    o["workTo"] = FormatClock(car.m_workTo);
    o["workFromTime"] = car.m_workFrom.GetTime();
    o["workToTime"] = car.m_workTo.GetTime();
    // Only 0 and 1 become false and true. Any other value, such as 2 or -7, is written as a number
    // so that it is not lost.
    auto flag = [](std::int32_t v) { return v == 0 || v == 1 ? ordered(v == 1) : ordered(v); };
    o["saturday"] = flag(car.m_saturday);
    o["sunday"] = flag(car.m_sunday);
    ordered list = ordered::array();
    int number = 0;
    for (const auto& j : car.m_journeys) {
        ordered e = ordered::object();
        e["number"] = ++number;
        // TypeLetter gives 0 for a code without a letter, and the type is then null.
        const char letter = TypeLetter(j->m_type);
        e["type"] = letter ? ordered(std::string(1, letter)) : ordered(nullptr);
        e["typeCode"] = j->m_type;
        e["destination"] = Cp1250ToUtf8(j->m_destination);
        e["driver"] = Cp1250ToUtf8(j->m_driver);
        e["distance"] = j->m_distance;
        e["duration"] = j->m_duration;
        e["start"] = FormatStart(j->m_start);
        e["startMinutes"] = j->m_start;
        e["pause"] = Cp1250ToUtf8(j->m_pause);
        list.push_back(std::move(e));
    }
    o["journeys"] = std::move(list);
    // The library's dump ends at the closing brace, while the export ends with a line break, so
    // one is added.
    return o.dump(2) + "\n";
}

// A car of random journeys with every byte in its texts, in list order as
// given (not sorted), odd weekend values and every type code.
std::unique_ptr<CCar> RandomCar(unsigned seed, int journeys)
{
    // The standard fixes the sequence of mt19937 for a given seed, and taking remainders keeps the
    // values the same with every library. A seed named in a failure message thus rebuilds the same
    // car.
    std::mt19937 rng(seed);
    auto car = std::make_unique<CCar>();
    // A length from 0 to max, both included, and bytes from the whole range, so that zero bytes,
    // control characters, quotes and backslashes all can occur.
    auto text = [&rng](std::size_t max) {
        std::string s(rng() % (max + 1), ' ');
        for (char& c : s)
            c = static_cast<char>(rng() % 256);
        return s;
    };
    car->m_plate = text(12);
    // Odd seeds give 0 to 2 and even seeds -7 to -5, so over several seeds Saturday takes the form
    // of a truth value as well as that of a number. Sunday stays 0 or 1.
    car->m_saturday = static_cast<std::int32_t>(rng() % 3) - (seed % 2 ? 0 : 7);
    car->m_sunday = static_cast<std::int32_t>(rng() % 2);
    for (int i = 0; i < journeys; ++i) {
        // Starts from -1000000 to 18999999, so some of them lie before 2000.
        auto j = std::make_unique<CJourney>(static_cast<std::int32_t>(rng() % 20000000) - 1000000);
        j->m_type = static_cast<unsigned char>(rng() % 256);
        j->m_destination = text(30);
        j->m_driver = text(30);
        j->m_pause = text(10);
        // The full 32 bits, including values too large for a signed number.
        j->m_distance = rng();
        j->m_duration = rng();
        car->m_journeys.AddTail(std::move(j));
    }
    return car;
}

// The expected text owes nothing to the library or to the helpers that TreeJson calls. If
// FormatStart or the conversion to UTF-8 changed, both sides of the tree comparison would move
// together, but this test would fail.
TEST(JourneyJsonStream, WriterGivesTheHandWrittenText)
{
    CCar car;
    car.m_plate = Utf8ToCp1250("3B7 ŽĎ1");
    car.m_workFrom = CTime(2000, 1, 1, 7, 0, 0);
    car.m_workTo = CTime(2000, 1, 1, 15, 30, 0);
    car.m_saturday = 1;
    car.m_sunday = 0;
    auto a = J('B', "Plzeň \"centrum\"", "Řidič 1", 92, 75, 1770150);
    a->m_pause = Utf8ToCp1250("Oběd_1:05");
    car.m_journeys.AddTail(std::move(a));
    // Code 88 is the letter X, which is no journey type, so the type is null. The duration of 1505
    // minutes is over a day and still goes out as a plain number.
    car.m_journeys.AddTail(J(88, "Brno", "Řidič 2", 205, 1505, 1771925));
    EXPECT_EQ(CarToJson(car), R"({
  "plate": "3B7 ŽĎ1",
  "workFrom": "07:00",
  "workTo": "15:30",
  "workFromTime": 946706400,
  "workToTime": 946737000,
  "saturday": true,
  "sunday": false,
  "journeys": [
    {
      "number": 1,
      "type": "B",
      "typeCode": 66,
      "destination": "Plzeň \"centrum\"",
      "driver": "Řidič 1",
      "distance": 92,
      "duration": 75,
      "start": "2003-05-14 07:30",
      "startMinutes": 1770150,
      "pause": "Oběd_1:05"
    },
    {
      "number": 2,
      "type": null,
      "typeCode": 88,
      "destination": "Brno",
      "driver": "Řidič 2",
      "distance": 205,
      "duration": 1505,
      "start": "2003-05-15 13:05",
      "startMinutes": 1771925,
      "pause": ""
    }
  ]
}
)");
}

TEST(JourneyJsonStream, WriterMatchesTheLibrarysDumpPieceForPiece)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Seeds 5, 10, 15 and 20 give a car without journeys, whose empty array has a layout of
        // its own. The others give 50 journeys for each unit of the seed, from 50 up to 950.
        const auto car = RandomCar(seed, static_cast<int>(seed % 5 == 0 ? 0 : 50 * seed));
        std::vector<std::string> pieces;
        // Each piece is copied into a string of its own, so joining them later does not depend on
        // how long the writer keeps its buffer.
        WriteCarJson(*car, [&pieces](std::string_view p) { pieces.emplace_back(p); });
        std::string whole;
        for (const auto& p : pieces)
            whole += p;
        ASSERT_EQ(whole, TreeJson(*car)) << "seed " << seed;
        EXPECT_EQ(CarToJson(*car), whole);
    }
    // A large car comes in pieces, none of them the whole text.
    const auto big = RandomCar(99, 3000);
    std::size_t count = 0, largest = 0;
    // Only the number of pieces and the largest size are kept. The upper limit of 100 KiB shows
    // that the writer hands on its text as it goes, and does not collect a large car in memory
    // first.
    WriteCarJson(*big, [&](std::string_view p) { ++count, largest = std::max(largest, p.size()); });
    EXPECT_GT(count, 3u);
    EXPECT_LT(largest, 100u * 1024);
}

TEST(JourneyJsonStream, ReadingInPiecesOfAnySizeGivesTheSameCar)
{
    const auto car = RandomCar(5, 400);
    // Texts that fit in Windows-1250 only, so that the car reads back.
    for (const auto& j : car->m_journeys) {
        for (std::string* t : {&j->m_destination, &j->m_driver, &j->m_pause})
            *t = Utf8ToCp1250(Cp1250ToUtf8(*t));
    }
    const std::string text = CarToJson(*car);
    // The car read in one go is the reference, not the generated one: that has its journeys in
    // random order, and the import sorts them.
    CCar whole;
    std::string error;
    ASSERT_TRUE(CarFromJson(text, whole, error)) << error;
    // Pieces of one byte split every number, word, escape and multi-byte character, while 4096
    // leaves most of them whole.
    for (std::size_t piece : {1u, 2u, 7u, 4096u}) {
        std::size_t at = 0;
        CCar back;
        ASSERT_TRUE(CarFromJsonReader(
            [&](char* buf, std::size_t size, std::string&) -> long {
                // Takes the least of the reader's buffer, the piece size and what remains. At the
                // end this is 0, which tells the reader that the text is finished.
                const std::size_t n = std::min({size, piece, text.size() - at});
                std::memcpy(buf, text.data() + at, n);
                at += n;
                return static_cast<long>(n);
            },
            back, error))
            << error;
        // Comparing the bytes of the stored document covers the car's fields, the journeys and
        // their order in one check.
        EXPECT_EQ(DocumentBytes(back), DocumentBytes(whole)) << "pieces of " << piece;
    }
    // A failing source: its reason is the error, as it stands.
    CCar failed;
    failed.m_plate = "keep";
    EXPECT_FALSE(CarFromJsonReader(
        [](char* buf, std::size_t, std::string& why) -> long {
            static int calls = 0;
            // The first call delivers the opening brace, so the source fails in the middle of a
            // document and not before its beginning. The -1 reports the failure and why carries
            // the reason.
            if (calls++ == 0) {
                buf[0] = '{';
                return 1;
            }
            why = "the disk went away";
            return -1;
        },
        failed, error));
    // No "bad JSON" stands in front, since the fault lies in the source and not in the text.
    EXPECT_EQ(error, "the disk went away");
    EXPECT_EQ(failed.m_plate, "keep");
}

TEST(JourneyJsonStream, ImportSortsStablyAsInsertingOneByOneWould)
{
    std::mt19937 rng(3);
    std::string text = R"({"plate": "X", "journeys": [)";
    CCar byInsertion;
    for (int i = 0; i < 500; ++i) {
        // 500 journeys share the 40 starts from -20 to 19, so many are equal. Their order among
        // themselves is then decided by the order of the text, and the numbered destinations make
        // any swap visible.
        const int start = static_cast<int>(rng() % 40) - 20;
        const std::string name = "j" + std::to_string(i);
        text += std::string(i ? "," : "") + R"({"destination": ")" + name + R"(", "driver": "d", "startMinutes": )" +
                std::to_string(start) + "}";
        // Inserting one by one defines the expected order, so the import may sort in any way that
        // gives the same list.
        byInsertion.InsertSorted(J('J', name.c_str(), "d", 0, 0, start));
    }
    text += "]}";
    byInsertion.m_plate = "X";
    CCar read;
    std::string error;
    ASSERT_TRUE(CarFromJson(text, read, error)) << error;
    EXPECT_EQ(DocumentBytes(read), DocumentBytes(byInsertion));
    EXPECT_TRUE(read.m_journeys.IsSorted());
}

// Whatever the order of the text (rising, falling, falling with equal
// starts, shuffled; few journeys and many, starts of every sign and size),
// the import gives the list that inserting one by one gives.
TEST(JourneyJsonStream, ImportInAnyOrderGivesTheListOfInsertingOneByOne)
{
    struct Case {
        const char* name;
        int count;
        std::int32_t step; // between starts given rising
        bool equalPairs;   // every start given twice, to different journeys
        const char* order; // "rising", "falling" or "shuffled"
    };
    const Case cases[] = {
        {"few rising", 10, 7, false, "rising"},
        {"few falling", 10, 7, false, "falling"},
        {"few falling with equals", 10, 7, true, "falling"},
        {"few shuffled with equals", 50, 3, true, "shuffled"},
        {"many falling", 1000, 61, false, "falling"},
        {"many falling with equals", 1000, 61, true, "falling"},
        {"many shuffled", 1000, 61, false, "shuffled"},
        {"many shuffled with equals, every byte", 1000, 3000000, true, "shuffled"},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        std::vector<std::int32_t> starts;
        // With equalPairs the halved index gives both 0 and 1 the first start, 2 and 3 the next,
        // and so on. The starts rise from -1073741824; with a step of 3000000 and pairs the last
        // of 1000 is 499 steps higher, at 423258176, so that list crosses zero. The sum is formed
        // in 64 bits before it is narrowed.
        for (int i = 0; i < c.count; ++i) {
            // From near the lowest start up to near the highest.
            const auto start =
                static_cast<std::int32_t>(std::numeric_limits<std::int32_t>::min() / 2 +
                                          static_cast<std::int64_t>(c.step) * (i / (c.equalPairs ? 2 : 1)));
            starts.push_back(start);
        }
        // As a std::string the order is compared by its characters; two plain pointers would be
        // compared by address.
        const std::string order = c.order;
        if (order == "falling")
            std::reverse(starts.begin(), starts.end());
        else if (order == "shuffled")
            std::shuffle(starts.begin(), starts.end(), rng);
        std::string text = R"({"plate": "X", "journeys": [)";
        CCar byInsertion;
        byInsertion.m_plate = "X";
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // Names are given after the reordering, so they number the journeys as they stand in
            // the text. Two journeys with an equal start differ only in this name, which shows
            // whether the import kept their order.
            const std::string name = "j" + std::to_string(i);
            text += std::string(i ? "," : "") + R"({"destination": ")" + name +
                    R"(", "driver": "d", "startMinutes": )" + std::to_string(starts[i]) + "}";
            byInsertion.InsertSorted(J('J', name.c_str(), "d", 0, 0, starts[i]));
        }
        text += "]}";
        CCar read;
        std::string error;
        ASSERT_TRUE(CarFromJson(text, read, error)) << c.name << ": " << error;
        EXPECT_EQ(DocumentBytes(read), DocumentBytes(byInsertion)) << c.name;
        EXPECT_TRUE(read.m_journeys.IsSorted()) << c.name;
    }
}

TEST(JourneyJsonStream, EveryStartTheExportWritesReadsBack)
{
    // Starts at the ends of the stored range (years with other than four
    // digits), around 2000, and in the hour that autumn repeats.
    const std::int32_t starts[] = {
        std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::min() + 1,
        -1000000000,
        -52596000, // about 1900
        -1,
        0,
        1,
        1998270, // 2003-10-26 02:30 summer time
        1998330, // 2003-10-26 02:30 winter time: the same local text
        1000000000,
        std::numeric_limits<std::int32_t>::max() - 1,
        std::numeric_limits<std::int32_t>::max(),
    };
    // The export writes each start twice, as local text and as minutes, and the import refuses a
    // pair that disagrees. Reading back therefore also checks that the formatted text fits its
    // number, up to both ends of the 32-bit range.
    for (std::int32_t start : starts) {
        CCar car;
        car.InsertSorted(J('J', "A", "B", 1, 2, start));
        const std::string json = CarToJson(car);
        CCar back;
        std::string error;
        ASSERT_TRUE(CarFromJson(json, back, error)) << start << ": " << error;
        EXPECT_EQ(DocumentBytes(back), DocumentBytes(car)) << start;
        // Exporting once more must give the same text, so nothing drifts when a file goes back and
        // forth.
        EXPECT_EQ(CarToJson(back), json) << start;
    }
}

TEST(JourneyJsonStream, TextsThatAreNoJsonAndShapesTheReaderSkips)
{
    const std::string journey = R"({"destination": "A", "driver": "B", "startMinutes": 5})";
    struct Case {
        std::string text;
        std::string error; // empty: reads
    };
    // The rows separate broken JSON from valid JSON of the wrong shape. A number of 2 to the power
    // of 64 is well formed and gets the message about the range, while 1e999 exceeds even a double
    // and counts as bad JSON. The 100000 nested arrays are valid too, so the reader has to get
    // through that depth and then ask for an object. Unknown fields are skipped with all they
    // contain, so a plate inside one does not count; of a repeated journeys field the last one
    // does.
    const std::vector<Case> cases = {
        {"", "bad JSON: "},
        {"   \n  ", "bad JSON: "},
        {R"({"plate": "X"} x)", "bad JSON: "},
        {R"({"plate": "X",})", "bad JSON: "},
        {R"({"plate": "X" "sunday": true})", "bad JSON: "},
        {R"({"plate": 'X'})", "bad JSON: "},
        {R"({"plate": "X", "journeys": [)" + journey + ",]}", "bad JSON: "},
        {R"({"plate": "X", "workFromTime": 01})", "bad JSON: "},
        {R"({"plate": "X", "workFromTime": -})", "bad JSON: "},
        {R"({"plate": "X", "workFromTime": 1.})", "bad JSON: "},
        {R"({"plate": "X", "workFromTime": 1e999})", "bad JSON: "},
        {R"({"plate": "tr)"
         "\x01"
         R"(ue"})",
         "bad JSON: "},
        {R"({"plate": "\x"})", "bad JSON: "},
        {R"({"plate": "\ud800"})", "bad JSON: "},
        {R"({"plate": "\udc00"})", "bad JSON: "},
        {"{\"plate\": \"\xC3\"}", "bad JSON: "},             // cut short
        {"{\"plate\": \"\xC0\xAF\"}", "bad JSON: "},         // overlong
        {"{\"plate\": \"\xED\xA0\x80\"}", "bad JSON: "},     // a surrogate
        {"{\"plate\": \"\xF4\x90\x80\x80\"}", "bad JSON: "}, // past U+10FFFF
        {R"({"plate": tru})", "bad JSON: "},
        {std::string(100000, '[') + std::string(100000, ']'), "the document must be a JSON object"},
        {"5", "the document must be a JSON object"},
        {R"("x")", "the document must be a JSON object"},
        {R"({"plate": "\u010c\u0161 \/\"\\\t"})", ""},
        {R"({"plate": "\u20ac"})", ""}, // € exists in Windows-1250
        {R"({"plate": "\ud83d\ude00"})",
         "\"plate\": the character '\xF0\x9F\x98\x80' (U+1F600) has no Windows-1250 form"},
        {R"({"plate": ["X"]})", "\"plate\" must be a text"},
        {R"({"plate": "X", "workFromTime": 1.5})",
         "\"workFromTime\" must be a whole number from -2147483648 to 2147483647"},
        {R"({"plate": "X", "workFromTime": 18446744073709551616})",
         "\"workFromTime\" must be a whole number from -2147483648 to 2147483647"},
        {R"({"plate": "X", "saturday": {"a": [1, 2]}})", "\"saturday\" must be true or false"},
        {R"({"plate": "X", "other": {"journeys": 5, "plate": 1}, "more": [[[{}]]]})", ""},
        {R"({"plate": "X", "journeys": [)" + journey + R"(, [1]]})", "journey 2 must be an object"},
        {R"({"plate": "X", "journeys": [{"destination": {"a": 1}, "driver": "B", "startMinutes": 5}]})",
         "journey 1: \"destination\" must be a text"},
        {R"({"plate": "X", "journeys": [{"destination": "A", "x": [{"startMinutes": 1}], "driver": "B"}]})",
         "journey 1: \"start\" or \"startMinutes\" is missing"},
        // the car's fields are checked before the journeys, as they stand first
        {R"({"journeys": [5], "plate": 7})", "\"plate\" must be a text"},
        {R"({"journeys": [5], "plate": "X", "journeys": [)" + journey + "]}", ""}, // the last one counts
        {R"({"journeys": [)" + journey + R"(], "plate": "X", "journeys": null})", "\"journeys\" must be an array"},
    };
    for (const Case& c : cases) {
        CCar car;
        std::string error;
        const bool ok = CarFromJson(c.text, car, error);
        // One text is 200000 characters long, so a failure message shows only the first 80.
        const std::string shown = c.text.substr(0, 80);
        if (c.error.empty()) {
            EXPECT_TRUE(ok) << shown << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << shown;
        // Here the beginning is enough; the exact place of a fault is checked in the next test.
        if (c.error == "bad JSON: ")
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << shown << ": " << error;
        else
            EXPECT_EQ(error, c.error) << shown;
    }
    // The table only shows that the escapes are accepted. This reads the same text again to see
    // that they are decoded to the right characters: two letters, a space, a slash, a quote, a
    // backslash and a tab.
    CCar car;
    std::string error;
    ASSERT_TRUE(CarFromJson(R"({"plate": "\u010c\u0161 \/\"\\\t"})", car, error));
    EXPECT_EQ(car.m_plate, Utf8ToCp1250("Čš /\"\\\t"));
}

// The parser's messages name the line and column of the fault the same way
// whatever pieces the text arrives in, a line break inside a text or a word
// counting as the fault rather than as a line.
TEST(JourneyJsonStream, BadJsonIsPlacedByLineAndColumnInPiecesOfAnySize)
{
    struct Case {
        std::string text;
        std::string error; // after "bad JSON: parse error at "
    };
    // Lines count from 1, and the column is one more than the number of bytes taken from the line.
    // In the row whose fourth line holds two spaces and an x, the x is the third byte and the
    // message says column 4. Bytes count, not characters: a letter of two bytes moves the column
    // by two. At the end of the text the column is the one where the next byte would have stood.
    const std::vector<Case> cases = {
        {"{\n  \"plate\": \"X\",\n  \"journeys\": [\n    {\"a\": tru\n}]}", "line 4, column 15: unexpected character"},
        {"{\n  \"plate\": \"X\n\"}", "line 2, column 15: control character inside a text"},
        {"{\n  \"plate\": \"\\\n\"}", "line 2, column 15: invalid escape in a text"},
        {"{\n  \"plate\": \"\\u12\n4\"}", "line 2, column 18: expected four hexadecimal digits after \\u"},
        {"{\n  \"plate\": \"\\ud800\n\"}", "line 2, column 20: a high surrogate without a low one"},
        {"{\n  \"plate\": \"\\ud800\\u12\n\"}", "line 2, column 24: a high surrogate without a low one"},
        {"{\n  \"plate\": \"\\ud800\\u0041\"}", "line 2, column 25: a high surrogate without a low one"},
        {"{\n  \"plate\": \"\xC3\n\"}", "line 2, column 15: invalid UTF-8"},
        {"{\n  \"plate\": \"\xC5\xBE\xE9\"}", "line 2, column 17: invalid UTF-8"},
        {"{\n  \"plate\": \"X\"\n\n  x}", "line 4, column 4: expected ',' or '}'"},
        {"{\n  \"plate\": \"X\"\n}\n\n x", "line 5, column 2: unexpected text after the end of the document"},
        {"{\n  \"plate\":\n", "line 3, column 1: unexpected end of the document"},
        {"{\n  \"plate\": \"abc", "line 2, column 16: unexpected end of the document inside a text"},
        {"{\r\n\t\"plate\": 01\n}", "line 2, column 12: a number must not begin with 0"},
        {"\n\n   {\"a\": -\n}", "line 3, column 11: expected a digit after '-'"},
        {"{\n\"a\" \n 1}", "line 3, column 3: expected ':'"},
        {"{\n  \"a\": 1,\n  5}", "line 3, column 4: expected a key in double quotes"},
        {"[\n  1\n  2]", "line 3, column 4: expected ',' or ']'"},
        {"{\"a\": 1e999\n}", "line 1, column 12: number out of range"},
        {"{\"a\": 1.e5}", "line 1, column 9: expected a digit after '.'"},
        {"{\"a\": 123456789012345678901234567890.5e\n}", "line 1, column 40: expected a digit in the exponent"},
        {"{\"a\":\n\n\n @}", "line 4, column 3: unexpected character"},
        {"\n\n\n", "line 4, column 1: unexpected end of the document"},
    };
    for (const Case& c : cases) {
        // Every fault is read in several piece sizes, so that the break falls before, inside and
        // after it. The position must come from the parser's own count and not from the offset in
        // the current buffer.
        for (std::size_t piece : {1u, 2u, 3u, 7u, 4096u}) {
            std::size_t at = 0;
            CCar car;
            std::string error;
            EXPECT_FALSE(CarFromJsonReader(
                [&](char* buf, std::size_t size, std::string&) -> long {
                    const std::size_t n = std::min({size, piece, c.text.size() - at});
                    std::memcpy(buf, c.text.data() + at, n);
                    at += n;
                    return static_cast<long>(n);
                },
                car, error));
            // Some rows hold invalid UTF-8 on purpose, so the text is cleaned before it is quoted,
            // and its line breaks are escaped to keep the failure message on one line.
            EXPECT_EQ(error, "bad JSON: parse error at " + c.error)
                << JsonString(CleanUtf8(c.text)) << " in pieces of " << piece;
        }
    }
}

} // namespace

// The one writer of JSON strings (the export's and history's) escapes as
// nlohmann's dump() does: every control character, \b and \f too.
TEST(JsonText, EscapesAsNlohmann)
{
    // The zero byte is built by count, because a literal would end at it and give an empty string.
    // The samples are valid UTF-8, as dump() throws on anything else. Byte 0x7f is in the row of
    // control characters because dump() leaves it as it is, and the writer has to do the same.
    for (const std::string& s :
         {std::string("plain"), std::string("a\"b\\c"), std::string("\b\f\n\r\t"), std::string("\x01\x1f\x7f"),
          std::string("\xC5\xBD"
                      "ofie"),
          std::string(1, '\0')})
        EXPECT_EQ(JsonString(s), nlohmann::json(s).dump()) << s;
}
