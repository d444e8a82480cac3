// The car <-> JSON conversion shared by the command-line tool and the
// simulated unit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "journey_json.h"
#include "model/text.h"

namespace {

using nlohmann::json;

// Builds one journey from UTF-8 literals. The strings are converted because CJourney holds its
// texts in Windows-1250, so tests can compare the model's bytes directly. The pause is left as the
// constructor made it. The start counts minutes elapsed since 2000-01-01 00:00 local time.
std::unique_ptr<CJourney> J(unsigned char type, const char* destUtf8, const char* driverUtf8, std::uint32_t km,
                            std::uint32_t min, std::int32_t start)
{
    auto j = std::make_unique<CJourney>(start);
    j->m_type = type;
    j->m_destination = Utf8ToCp1250(destUtf8);
    j->m_driver = Utf8ToCp1250(driverUtf8);
    j->m_distance = km;
    j->m_duration = min;
    return j;
}

TEST(JourneyJson, ExportShape)
{
    // A car with nothing set: the plate, the working hours and the two weekend flags expected
    // below are what the constructor gives.
    CCar car;
    car.InsertSorted(J('J', "Plzeň", "Řidič 1", 92, 75, 1770150));
    // 0xC8 is 200, which is none of the letters B, J, P and S, so the export must give a null type
    // and keep the number in typeCode. That way an unknown code is not lost.
    car.InsertSorted(J(0xC8, "Brno", "Řidič 2", 205, 150, 1771925));
    car.m_journeys.GetAt(1)->m_pause = Utf8ToCp1250("Oběd_0:45");
    const json o = json::parse(CarToJson(car));
    EXPECT_EQ(o["plate"], "ABC1234");
    EXPECT_EQ(o["workFrom"], "08:00");
    EXPECT_EQ(o["workTo"], "15:30");
    // 946710000 is 2000-01-01 07:00 UTC, which is 08:00 an hour ahead of UTC. The expected seconds
    // therefore hold only when the tests run in such a time zone.
    EXPECT_EQ(o["workFromTime"], 946710000);
    EXPECT_EQ(o["workToTime"], 946737000);
    EXPECT_EQ(o["saturday"], false);
    EXPECT_EQ(o["sunday"], false);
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
    // 14 May 2003 is 1229 days after 2000-01-01: 1229 × 1440 + 450 = 1770210 minutes by the wall
    // clock. Summer time has skipped an hour, so the elapsed count is 60 less, 1770150.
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
    // The times are compared below as whole CTime values, so the date counts too: the import must
    // put working hours on 1 January 2000 again.
    car.m_workFrom = CTime(2000, 1, 1, 6, 45, 0);
    car.m_workTo = CTime(2000, 1, 1, 22, 5, 0);
    car.m_saturday = 1;
    // The flag is a number, not just 0 or 1. A plain true in the JSON would bring 5 back as 1, so
    // the export has to carry the value itself.
    car.m_sunday = 5;
    // A start of -1 is the minute before the epoch, 1999-12-31 23:59. Negative starts must survive
    // and sort before the others.
    car.InsertSorted(J('S', "Ústí nad Labem", "Žofie Šťastná", 0, 0, -1));
    // 4000000000 does not fit a signed 32-bit integer, so the distance must stay unsigned both
    // ways. Type 0 has no letter and empty texts are still valid values.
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
    // The pointers are dereferenced so that the journeys' contents are compared, not their
    // addresses.
    EXPECT_EQ(*back.m_journeys.GetAt(0), *car.m_journeys.GetAt(0));
    EXPECT_EQ(*back.m_journeys.GetAt(1), *car.m_journeys.GetAt(1));
}

TEST(JourneyJson, MinimalImportUsesDefaultsAndSorts)
{
    // The journeys are given from latest to earliest, so the checks below pass only if the import
    // sorts by start. Only the third one names a type; the others must become J, and a missing
    // distance 0.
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
    // 1 July 2000 is 182 days after the epoch, 262080 minutes, less the 60 skipped by summer time.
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
    // Kept without braces so that a case can append one more field to an otherwise valid journey.
    const std::string ok = R"("destination": "A", "driver": "B", "start": "2003-05-15 13:05")";
    const std::string good = "{" + ok + "}";
    // Puts a valid journey before the one under test. The error must then say journey 2, which
    // shows that journeys are counted from 1 and that the number is not fixed.
    auto car = [&](const std::string& journey) { return R"({"plate": "X", "journeys": [)" + good + "," + journey + "]}"; };
    // Each pair is a text and its expected error; an empty error means the import succeeds. Limits
    // are tried one past the end, such as 256 for a one-byte type code. 2003 has no 29 February,
    // and the last minute of 9999 is about 4.2 billion minutes after 2000, beyond a signed 32-bit
    // start.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{", "bad JSON: "},
        {"[]", "the document must be a JSON object"},
        {R"({"journeys": []})", "\"plate\" is missing"},
        {R"({"plate": 5})", "\"plate\" must be a text"},
        {R"({"plate": "€"})", ""}, // € exists in Windows-1250: no error
        {R"({"plate": "☃"})", "\"plate\": the character '☃' (U+2603) has no Windows-1250 form"},
        {R"({"plate": "X", "workFrom": "25:00"})", "\"workFrom\" must be a time \"HH:MM\""},
        {R"({"plate": "X", "workFrom": "09:00", "workFromTime": 946710000})", "\"workFrom\" and \"workFromTime\" disagree"},
        {R"({"plate": "X", "workToTime": 4294967296})", "\"workToTime\" must be a whole number from -2147483648 to 2147483647"},
        {R"({"plate": "X", "saturday": "yes"})", "\"saturday\" must be true or false"},
        {R"({"plate": "X", "journeys": 3})", "\"journeys\" must be an array"},
        {car("5"), "journey 2 must be an object"},
        {car(R"({"driver": "B", "start": "2003-05-15 13:05"})"), "journey 2: \"destination\" is missing"},
        {car(R"({"destination": "A", "start": "2003-05-15 13:05"})"), "journey 2: \"driver\" is missing"},
        {car(R"({"destination": "A", "driver": "B"})"), "journey 2: \"start\" or \"startMinutes\" is missing"},
        {car(R"({"destination": "A", "driver": "☃", "start": "2003-05-15 13:05"})"),
         "journey 2: \"driver\": the character '☃' (U+2603) has no Windows-1250 form"},
        {car("{" + ok + R"(, "distance": -1})"), "journey 2: \"distance\" must be a whole number from 0 to 4294967295"},
        {car("{" + ok + R"(, "distance": 4294967296})"), "journey 2: \"distance\" must be a whole number from 0 to 4294967295"},
        {car("{" + ok + R"(, "duration": 1.5})"), "journey 2: \"duration\" must be a whole number from 0 to 4294967295"},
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
        {car(R"({"destination": "A", "driver": "B", "start": "9999-12-31 23:59"})"), "journey 2: \"start\" is out of range"},
    };
    for (const auto& [text, expected] : cases) {
        CCar out;
        // A marker to detect partial writes: many cases fail in a journey, after a valid plate "X"
        // has been read, so the result may reach the car only once everything is accepted.
        out.m_plate = "keep";
        std::string error;
        const bool ok = CarFromJson(text, out, error);
        if (expected.empty()) {
            EXPECT_TRUE(ok) << text << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << text;
        EXPECT_EQ(error.substr(0, expected.size()), expected) << text;
        // After "bad JSON: " comes the JSON parser's own wording, so only the prefix is compared
        // there. All other messages must match to the last character.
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
    // The fields follow startMinutes inside the object, hence the leading comma. A letter, its
    // code or both may be given if they agree: 80 is P. A code without a letter, such as 7, needs
    // no type, and null is accepted only together with a code.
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
        // A bare array is enough here, with no car object or plate around it.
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
    // The later start comes first on purpose: unlike CarFromJson, this import must not sort.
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
    // The list still holds the two journeys from the call above, so a failed import that cleared
    // or replaced it would show. The start is missing too, but only the driver, checked first, is
    // reported.
    EXPECT_FALSE(JourneysFromJson(R"([{"destination": "A"}])", list, error));
    EXPECT_EQ(error, "journey 1: \"driver\" is missing");
    EXPECT_EQ(list.size(), 2u) << "a failure leaves the list alone";
}

} // namespace
