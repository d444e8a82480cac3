// The logbook's data in JSON, CSV and the spreadsheet: every field there and
// back, Czech texts and texts that look like numbers or formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <nlohmann/json.hpp>
#include <string>

#include "exchange/journey_csv.h"
#include "exchange/journey_json.h"
#include "exchange/journey_xlsx.h"
#include "exchange/period_export.h"
#include "model/car.h"
#include "model/logbook.h"
#include "model/text.h"
#include "model/timeutil.h"
#include "support/test_env.h"
#include "support/journeys.h"

namespace {

std::int32_t Start(int y, int mo, int d, int h, int mi)
{
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(y, mo, d, h, mi, s));
    return s;
}

std::unique_ptr<CJourney> Journey(std::string dest, std::uint32_t km, std::int32_t start)
{
    return testdata::MakeJourney({.start = start,
                                  .destination = std::move(dest),
                                  .driver = "\xD8idi\xE8 1", // Řidič 1
                                  .km = km,
                                  .minutes = 75});
}

// A car with every kind of the logbook's data.
std::unique_ptr<CCar> LogbookCar()
{
    auto car = std::make_unique<CCar>();
    car->m_make = "Škoda Octavia";
    car->InsertSorted(Journey("Plze\xF2", 92, Start(2024, 5, 14, 7, 30)));
    car->InsertSorted(Journey("007", 5, Start(2024, 5, 14, 12, 0)));
    car->InsertSorted(Journey("602 00", 205, Start(2024, 5, 15, 13, 5)));
    CJourneyDetails a;
    a.Set("Praha, sídlo", "Jednání „Ž“ s dodavatelem", "řádek 1\nřádek 2");
    a.SetKind(JourneyKind::Business);
    car->m_journeys.GetAt(0)->m_details.Set(a);
    CJourneyDetails b;
    b.Set("", "=1+1", "-5");
    b.SetKind(JourneyKind::Private);
    car->m_journeys.GetAt(1)->m_details.Set(b);
    car->m_journeys.GetAt(2)->m_pause = "Ob\xEC"
                                        "d_0:45";
    AddOdometerReading(*car, {Start(2024, 5, 1, 8, 0), 123400});
    AddRefuel(*car, {Start(2024, 5, 13, 18, 0), 45500, 171230, "Benzina Plzeň", true});
    AddRefuel(*car, {Start(2024, 5, 16, 9, 15), 20125, 79950, "@OMV", true});
    CUnmatchedDetails u;
    u.m_position = 7;
    u.m_start = 1234;
    u.m_distance = 3;
    u.m_duration = 4;
    u.m_textKey = 0x0123456789abcdefull;
    u.m_details.Set("", "ztracený účel", "");
    car->m_unmatched.push_back(u);
    return car;
}

std::string Output(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// A whole zip file: its first local header and, at its end, the end of the
// central directory (the library writes no comment).
bool WholeZip(const std::string& path)
{
    const std::string bytes = testenv::ReadFile(path);
    return bytes.size() > 22 && bytes.compare(0, 4, "PK\x03\x04") == 0 &&
           bytes.compare(bytes.size() - 22, 4, "PK\x05\x06") == 0;
}

// The cells of a worksheet's XML: "I7" -> the number or text it holds.
std::map<std::string, std::string> Cells(const std::string& sheet)
{
    std::map<std::string, std::string> cells;
    static const std::regex cell(R"re(<c r="([A-Z]+[0-9]+)"[^>]*?(/>|>([\s\S]*?)</c>))re");
    static const std::regex value(R"re(<(v|t)[^>]*>([\s\S]*?)</(v|t)>)re");
    for (std::sregex_iterator it(sheet.begin(), sheet.end(), cell), end; it != end; ++it) {
        std::smatch v;
        const std::string inner = (*it)[3].str();
        if (std::regex_search(inner, v, value))
            cells[(*it)[1].str()] = v[2].str();
    }
    return cells;
}

// The number in a cell; NAN when it holds none.
double NumberIn(const std::map<std::string, std::string>& cells, const std::string& ref)
{
    const auto it = cells.find(ref);
    if (it == cells.end() || it->second.empty())
        return NAN;
    char* end = nullptr;
    const double d = std::strtod(it->second.c_str(), &end);
    return *end ? NAN : d;
}

// The row (1-based) whose column A holds text; 0 when none does.
int RowLabelled(const std::map<std::string, std::string>& cells, const std::string& text)
{
    for (const auto& [ref, value] : cells)
        if (ref[0] == 'A' && ref[1] >= '0' && ref[1] <= '9' && value == text)
            return std::stoi(ref.substr(1));
    return 0;
}

} // namespace

// The sheets are read back with the build machine's unzip.  Windows has none:
// there a test checks that a whole zip file was written and ends, and
// scripts/test-windows compares the Windows tool's sheets with the Linux
// tool's.
#ifdef _WIN32
#define SHEETS_READ_ON_LINUX_ONLY(path)                                                                                \
    do {                                                                                                               \
        EXPECT_TRUE(WholeZip(path));                                                                                   \
        GTEST_SKIP() << "no unzip on Windows: scripts/test-windows compares the sheets instead";                       \
    } while (0)
#else
#define SHEETS_READ_ON_LINUX_ONLY(path) EXPECT_TRUE(WholeZip(path))
#endif

TEST(LogbookJson, EveryFieldThereAndBackToTheSameBytes)
{
    auto car = LogbookCar();
    const std::string once = CarToJson(*car);
    const nlohmann::json j = nlohmann::json::parse(once);
    EXPECT_EQ(j["make"], "Škoda Octavia");
    EXPECT_EQ(j["odometerReadings"][0]["at"], "2024-05-01 08:00");
    EXPECT_EQ(j["odometerReadings"][0]["km"], 123400);
    EXPECT_EQ(j["refuels"][0]["litres"], 45.5);
    EXPECT_EQ(j["refuels"][0]["price"], 1712.3);
    EXPECT_EQ(j["refuels"][1]["litres"], 20.125);
    EXPECT_EQ(j["refuels"][1]["fullTank"], true);
    const auto& first = j["journeys"][0];
    EXPECT_EQ(first["origin"], "Praha, sídlo");
    EXPECT_EQ(first["originSuggested"], false);
    EXPECT_EQ(first["purpose"], "Jednání „Ž“ s dodavatelem");
    EXPECT_EQ(first["kind"], "business");
    EXPECT_EQ(first["note"], "řádek 1\nřádek 2");
    EXPECT_EQ(first["odometerStart"], 123400);
    EXPECT_EQ(first["odometerEnd"], 123492);
    const auto& second = j["journeys"][1];
    EXPECT_EQ(second["origin"], "Plzeň") << "the destination before, as suggested";
    EXPECT_EQ(second["originSuggested"], true);
    EXPECT_EQ(second["kind"], "private");
    EXPECT_EQ(j["journeys"][2]["kind"], nullptr);
    EXPECT_EQ(j["journeys"][2]["pause"], "Oběd_0:45");
    EXPECT_EQ(j["journeys"][2]["pauseText"], "Oběd_0:45") << "the pause text among the logbook's fields too";
    EXPECT_EQ(j["journeys"][0]["pauseText"], "");
    EXPECT_EQ(j["unmatched"][0]["textKey"], "0123456789abcdef");
    EXPECT_EQ(j["unmatched"][0]["pauseText"], "");
    EXPECT_FALSE(j["unmatched"][0].contains("pause"));

    CCar back;
    std::string error;
    ASSERT_TRUE(CarFromJson(once, back, error)) << error;
    EXPECT_EQ(CarToJson(back), once);
    EXPECT_EQ(back.m_make, car->m_make);
    EXPECT_EQ(back.m_odometer, car->m_odometer);
    EXPECT_EQ(back.m_refuels, car->m_refuels);
    EXPECT_EQ(back.m_unmatched, car->m_unmatched);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*back.m_journeys.GetAt(i), *car->m_journeys.GetAt(i)) << i;
    EXPECT_FALSE(back.m_journeys.GetAt(1)->m_details.Get().Origin().size()) << "a suggestion stays one";
}

// The largest reading and refuelling that the dialogs and the tool take
// come back from the export's JSON as they were; one unit more is refused.
TEST(LogbookJson, TheLargestValuesGoThereAndBack)
{
    CCar car;
    car.m_plate = "A";
    AddOdometerReading(car, {Start(2024, 5, 1, 8, 0), kMaxOdometerKm});
    AddRefuel(car, {Start(2024, 5, 2, 8, 0), kMaxMillilitres, kMaxPrice, "", true});
    AddRefuel(car, {Start(2024, 5, 3, 8, 0), 1, 0, "", false});
    const std::string once = CarToJson(car);
    CCar back;
    std::string error;
    ASSERT_TRUE(CarFromJson(once, back, error)) << error;
    EXPECT_EQ(back.m_odometer, car.m_odometer);
    EXPECT_EQ(back.m_refuels, car.m_refuels);
    EXPECT_EQ(CarToJson(back), once);

    const struct {
        COdometerReading reading;
        CRefuel refuel;
    } beyond[] = {
        {{0, kMaxOdometerKm + 1}, {0, 1, 0, "", false}},
        {{0, 0}, {0, kMaxMillilitres + 1, 0, "", false}},
        {{0, 0}, {0, 1, kMaxPrice + 1, "", false}},
    };
    for (const auto& b : beyond) {
        CCar over;
        over.m_plate = "A";
        AddOdometerReading(over, b.reading);
        AddRefuel(over, b.refuel);
        CCar refused;
        EXPECT_FALSE(CarFromJson(CarToJson(over), refused, error)) << CarToJson(over);
    }
}

// The suggested origin is the destination before, which may be longer than
// an origin may be or hold a tab: the export must still import again.
TEST(LogbookJson, ASuggestionFromAnyDestinationGoesThereAndBack)
{
    for (const std::string& destination : {std::string(150, 'L'), std::string("Brno\tsklad")}) {
        CCar car;
        car.InsertSorted(Journey(destination, 5, Start(2024, 5, 14, 7, 30)));
        car.InsertSorted(Journey("Brno", 7, Start(2024, 5, 14, 9, 0)));
        car.m_journeys.GetAt(1)->m_details.Edit().SetPurpose("Jednání");
        const std::string once = CarToJson(car);
        CCar back;
        std::string error;
        ASSERT_TRUE(CarFromJson(once, back, error)) << error;
        EXPECT_EQ(CarToJson(back), once);
        EXPECT_TRUE(back.m_journeys.GetAt(1)->m_details.Get().Origin().empty());
    }
}

TEST(LogbookJson, ACarWithoutTheLogbooksDataGivesTheJsonItAlwaysGave)
{
    CCar car;
    car.InsertSorted(Journey("Brno", 5, 100));
    car.m_journeys.GetAt(0)->m_pause = "x_0:2"; // part of every journey before
    const std::string text = CarToJson(car);
    for (const char* key :
         {"make", "origin", "purpose", "kind", "note", "pauseText", "odometerStart", "refuels", "unmatched"})
        EXPECT_EQ(text.find(std::string("\"") + key + "\""), std::string::npos) << key;
    EXPECT_EQ(CarToCsv(car).find("origin"), std::string::npos);
}

// The pause text comes as "pauseText" (with the logbook's fields), as
// "pause" (the journeys' own field, and the name an earlier version gave it
// in "unmatched"), or as both when they agree.
TEST(LogbookJson, PauseTextUnderEitherName)
{
    struct Case {
        const char* fields;
        const char* pause; // nullptr: refused
        const char* error;
    };
    const Case cases[] = {
        {R"("pauseText": "Oběd_0:45")", "Oběd_0:45", ""},
        {R"("pause": "Oběd_0:45")", "Oběd_0:45", ""},
        {R"("pause": "Oběd_0:45", "pauseText": "Oběd_0:45")", "Oběd_0:45", ""},
        {R"("pause": "Oběd_0:45", "pauseText": "Káva_0:10")", nullptr,
         R"(journey 1: "pauseText" and "pause" disagree)"},
        {R"("pauseText": 5)", nullptr, R"(journey 1: "pauseText" must be a text)"},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"plate": "A", "journeys": [{"destination": "x", "driver": "y", )") +
                                 R"("start": "2024-01-01 10:00", )" + c.fields + "}]}";
        CCar car;
        std::string error;
        const bool ok = CarFromJson(json, car, error);
        // A refusal wrongly accepted fails here, without reading a text
        // the case does not have.
        if (!c.pause) {
            EXPECT_FALSE(ok) << c.fields;
            EXPECT_EQ(error, c.error) << c.fields;
            continue;
        }
        ASSERT_TRUE(ok) << c.fields << ": " << error;
        ASSERT_EQ(car.m_journeys.GetCount(), 1) << c.fields;
        EXPECT_EQ(Cp1250ToUtf8(car.m_journeys.GetAt(0)->m_pause), std::string(c.pause)) << c.fields;
    }
    // An unmatched entry as an earlier version exported it.
    CCar car;
    std::string error;
    ASSERT_TRUE(CarFromJson(R"({"plate": "A", "unmatched": [{"position": 3, "startMinutes": 100, "distance": 1, )"
                            R"("duration": 2, "textKey": "0123456789abcdef", "origin": "", "purpose": "p", )"
                            R"("kind": null, "note": "", "pause": "Oběd_0:45"}]})",
                            car, error))
        << error;
    ASSERT_EQ(car.m_unmatched.size(), 1u);
    EXPECT_EQ(Cp1250ToUtf8(car.m_unmatched[0].m_pause), "Oběd_0:45");
    EXPECT_NE(CarToJson(car).find(R"("pauseText": "Oběd_0:45")"), std::string::npos);
}

TEST(LogbookJson, ImportRefusesWhatTheLogbookCannotHold)
{
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"plate": "A", "journeys": [{"destination": "x", "driver": "y", "start": "2024-01-01 10:00", "kind": "work"}]})",
         R"(journey 1: "kind" must be "business", "private" or null)"},
        {R"({"plate": "A", "journeys": [{"destination": "x", "driver": "y", "start": "2024-01-01 10:00", "origin": 5}]})",
         R"(journey 1: "origin" must be a text)"},
        {R"({"plate": "A", "journeys": [{"destination": "x", "driver": "y", "start": "2024-01-01 10:00", "originSuggested": 1}]})",
         R"(journey 1: "originSuggested" must be true or false)"},
        {R"({"plate": "A", "journeys": [{"destination": "x", "driver": "y", "start": "2024-01-01 10:00"},)"
         R"( {"destination": "x", "driver": "y", "start": "2024-01-01 11:00", "note": "a\u0007"}]})",
         R"(journey 2: "note" must be a text of at most 500 characters without control characters)"},
        {R"({"plate": "A", "journeys": [{"destination": "x", "driver": "y", "start": "2024-01-01 10:00", "purpose": []}]})",
         R"(journey 1: "purpose" must be a text)"},
        {R"({"plate": "A", "journeys": [{"destination": "x", "driver": "y", "start": "2024-01-01 10:00", "startMinutes": 12623041}]})",
         R"(journey 1: "start" and "startMinutes" disagree)"},
        {R"({"plate": "A", "odometerReadings": [{"at": "2024-02-30 10:00", "km": 5}]})",
         R"(odometerReadings 1: "at" must be a local time "YYYY-MM-DD HH:MM")"},
        {R"({"plate": "A", "odometerReadings": [{"at": "2026-03-29 02:30", "km": 5}]})",
         R"(odometerReadings 1: "at" does not exist in local time (the clocks skip that hour))"},
        {R"({"plate": "A", "refuels": [{"at": "2026-03-29 02:00", "litres": 1, "price": 10}]})",
         R"(refuels 1: "at" does not exist in local time (the clocks skip that hour))"},
        {R"({"plate": "A", "odometerReadings": [{"at": "2024-02-03 10:00", "km": -5}]})",
         R"(odometerReadings 1: "km" must be a whole number from 0 to 999999999999)"},
        {R"({"plate": "A", "refuels": [{"at": "2024-02-03 10:00", "litres": 1.2345, "price": 10}]})",
         R"(refuels 1: "litres" must be a number more than 0 and up to 1000000000 with at most 3 decimal places)"},
        {R"({"plate": "A", "refuels": [{"at": "2024-02-03 10:00", "litres": 1, "price": 10.001}]})",
         R"(refuels 1: "price" must be a number from 0 to 1000000000000 with at most 2 decimal places)"},
        {R"({"plate": "A", "refuels": {"at": "2024-02-03 10:00"}})", R"("refuels" must be an array)"},
    };
    for (const Case& c : cases) {
        CCar car;
        std::string error;
        EXPECT_FALSE(CarFromJson(c.json, car, error)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
    // A purpose of 201 characters is one too many.
    std::string purpose(201, 'x');
    CCar car;
    std::string error;
    EXPECT_FALSE(CarFromJson(R"({"plate": "A", "journeys": [{"destination": "x", "driver": "y",)"
                             R"( "start": "2024-01-01 10:00", "purpose": ")" +
                                 purpose + "\"}]}",
                             car, error));
    EXPECT_NE(error.find("at most 200 characters"), std::string::npos) << error;
}

TEST(LogbookJson, AnUnmatchedEntryWithAJourneysKeyIsRefused)
{
    // Opened, the entry would be given to the journey with its key: what was
    // unmatched would become the journey's details without a word.
    const char journey[] = R"({"destination": "Brno", "driver": "Novák", "distance": 120, "duration": 60, )"
                           R"("startMinutes": 1000000})";
    CCar plain;
    std::string error;
    ASSERT_TRUE(CarFromJson(std::string(R"({"plate": "A", "journeys": [)") + journey + "]}", plain, error)) << error;
    char key[17];
    std::snprintf(key, sizeof key, "%016llx",
                  static_cast<unsigned long long>(JourneyTextKey(*plain.m_journeys.GetAt(0))));
    auto unmatched = [&](const char* textKey, int distance) {
        return std::string(R"({"plate": "A", "journeys": [)") + journey + R"(], "unmatched": [{"position": 5, )" +
               R"("startMinutes": 1000000, "distance": )" + std::to_string(distance) +
               R"(, "duration": 60, "textKey": ")" + textKey + R"(", "purpose": "Cizí"}]})";
    };
    CCar car;
    EXPECT_FALSE(CarFromJson(unmatched(key, 120), car, error));
    EXPECT_NE(error.find("unmatched 1 has the key of a journey"), std::string::npos) << error;
    // Another key stays unmatched, as before.
    EXPECT_TRUE(CarFromJson(unmatched(key, 121), car, error)) << error;
    EXPECT_EQ(car.m_unmatched.size(), 1u);
}

TEST(LogbookCsv, NewColumnsAfterTheOthersTextsStayText)
{
    const std::string csv = CarToCsv(*LogbookCar());
    EXPECT_NE(csv.find("number;type;typeCode;destination;driver;distance;duration;start;startMinutes;pause;"
                       "origin;purpose;kind;note;odometerStart;odometerEnd\r\n"),
              std::string::npos);
    EXPECT_NE(csv.find(
                  ";\"Praha, sídlo\";\"Jednání „Ž“ s dodavatelem\";business;\"řádek 1\nřádek 2\";123400;123492\r\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find(";\"Plzeň\";\"'=1+1\";private;\"'-5\";123492;123497\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"007\""), std::string::npos);
}

TEST(LogbookXlsx, TypedCellsReadBackFromTheFile)
{
    if (!XlsxAvailable())
        GTEST_SKIP() << "this build has no xlsx export";
    const std::string dir = testenv::MakeTempSubdir("xlsx");
    const std::string path = dir + "/kniha.xlsx";
    std::string error;
    ASSERT_TRUE(WriteCarXlsx(*LogbookCar(), path, error)) << error;
    SHEETS_READ_ON_LINUX_ONLY(path);
    const std::string sheet = Output("unzip -p '" + path + "' xl/worksheets/sheet1.xml");
    const std::string fuel = Output("unzip -p '" + path + "' xl/worksheets/sheet2.xml");
    const std::string book = Output("unzip -p '" + path + "' xl/workbook.xml");
    ASSERT_FALSE(sheet.empty());
    // Texts are text cells, whatever they look like; never formulas.
    for (const char* text : {"007", "602 00", "=1+1", "-5", "Jednání „Ž“ s dodavatelem", "Řidič 1", "Plzeň", "služební",
                             "soukromá", "Čas vyjetí", "Cíl cesty", "Tachometr před", "Poznámka"})
        EXPECT_NE(sheet.find(std::string("<t>") + text + "</t>"), std::string::npos) << text;
    EXPECT_NE(sheet.find(">řádek 1\nřádek 2</t>"), std::string::npos) << "a line break kept";
    EXPECT_EQ(sheet.find("<f>"), std::string::npos) << "no formula";
    // Numbers are numbers: km, the odometer, the date-time serial numbers.
    EXPECT_NE(sheet.find("<v>92</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>123492</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>45426.3125</v>"), std::string::npos) << "2024-05-14 07:30";
    EXPECT_NE(sheet.find("<v>302</v>"), std::string::npos) << "the total km";
    // The header row is frozen.
    EXPECT_NE(sheet.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"),
              std::string::npos);
    EXPECT_NE(book.find("name=\"Jízdy\""), std::string::npos);
    EXPECT_NE(book.find("name=\"Tankování\""), std::string::npos);
    EXPECT_NE(fuel.find("<t>@OMV</t>"), std::string::npos);
    EXPECT_NE(fuel.find("<v>45.5</v>"), std::string::npos);
    EXPECT_NE(fuel.find("<v>1712.3</v>"), std::string::npos);
    const std::string styles = Output("unzip -p '" + path + "' xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"[h]:mm\""), std::string::npos);
    EXPECT_NE(styles.find("formatCode=\"d.m.yyyy h:mm\""), std::string::npos);
    // A note of two lines is shown as two lines: its cell wraps.
    const std::size_t note = sheet.find(">řádek 1\nřádek 2</t>");
    ASSERT_NE(note, std::string::npos);
    const std::size_t cell = sheet.rfind("<c ", note);
    const std::string tag = sheet.substr(cell, sheet.find('>', cell) - cell);
    EXPECT_NE(tag.find(" s=\""), std::string::npos) << tag;
    EXPECT_NE(styles.find("wrapText=\"1\""), std::string::npos);

    // Values worked out from the fixture by hand.  Excel's serial day of
    // 2024-05-14 is 45426 (days since 1899-12-30); the first journey starts
    // at 7:30 and drives 75 minutes, so it ends at 8:45 = 525/1440 of a day.
    const auto cells = Cells(sheet);
    EXPECT_NEAR(NumberIn(cells, "C2"), 45426 + 450.0 / 1440, 1e-9) << "the start";
    EXPECT_NEAR(NumberIn(cells, "D2"), 45426 + 525.0 / 1440, 1e-9) << "the end: start + 75 minutes";
    EXPECT_NEAR(NumberIn(cells, "D3"), 45426 + 795.0 / 1440, 1e-9) << "12:00 + 75 minutes";
    EXPECT_NEAR(NumberIn(cells, "J2"), 75.0 / 1440, 1e-12) << "the driving time";
    // The kinds: Plzeň (92 km) business, "007" (5 km) private, "602 00"
    // (205 km) unclassified.
    const struct {
        const char* label;
        double km;
    } kinds[] = {{"Celkem", 302}, {"Km služební", 92}, {"Km soukromé", 5}, {"Km nezařazené", 205}};
    for (const auto& k : kinds) {
        const int row = RowLabelled(cells, k.label);
        ASSERT_GT(row, 0) << k.label;
        EXPECT_EQ(NumberIn(cells, "I" + std::to_string(row)), k.km) << k.label;
    }
    // The consumption stands at the full tank that closes a stretch, never at
    // the first: 20.125 l over the 92 + 5 + 205 km driven between the two
    // full tanks = 6.6639 l/100 km, 6.66 as shown.
    const auto fuelCells = Cells(fuel);
    EXPECT_EQ(fuelCells.count("F2"), 0u) << "no consumption at the first full tank";
    EXPECT_EQ(NumberIn(fuelCells, "F3"), 6.66) << "rounded to hundredths, as every printout shows it";
    const int total = RowLabelled(fuelCells, "Celkem");
    ASSERT_GT(total, 3);
    EXPECT_NEAR(NumberIn(fuelCells, "B" + std::to_string(total)), 45.5 + 20.125, 1e-9) << "the litres in total";
    EXPECT_NEAR(NumberIn(fuelCells, "C" + std::to_string(total)), 1712.30 + 799.50, 1e-9) << "the price in total";
}

// Control characters other than line breaks and tabs cannot stand in the
// file's XML: each is written as "?".
TEST(LogbookXlsx, ControlCharactersBecomeQuestionMarks)
{
    if (!XlsxAvailable())
        GTEST_SKIP() << "this build has no xlsx export";
    CCar car;
    car.InsertSorted(Journey("Brno", 5, Start(2024, 5, 14, 7, 30)));
    CJourneyDetails d;
    d.Set("",
          "a\x01"
          "b\x1F"
          "c",
          "x\x07y\tz");
    car.m_journeys.GetAt(0)->m_details.Set(d);
    AddRefuel(car, {Start(2024, 5, 13, 18, 0), 1000, 100, "m\x02n", true});
    const std::string path = testenv::MakeTempSubdir("xlsx-control") + "/kniha.xlsx";
    std::string error;
    ASSERT_TRUE(WriteCarXlsx(car, path, error)) << error;
    SHEETS_READ_ON_LINUX_ONLY(path);
    const auto cells = Cells(Output("unzip -p '" + path + "' xl/worksheets/sheet1.xml"));
    const auto fuel = Cells(Output("unzip -p '" + path + "' xl/worksheets/sheet2.xml"));
    EXPECT_EQ(cells.at("G2"), "a?b?c");
    EXPECT_EQ(cells.at("O2"), "x?y\tz");
    EXPECT_EQ(fuel.at("D2"), "m?n");
}

// A spreadsheet reads "_xHHHH_" in a text as the character it codes: such
// runs are written with their "_" coded, so that every text shows as typed.
TEST(LogbookXlsx, TextsThatLookLikeCodedCharactersShowAsTyped)
{
    if (!XlsxAvailable())
        GTEST_SKIP() << "this build has no xlsx export";
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"_x0041_", "_x005F_x0041_"},
        {"a_x00e9_b_X00E9_c", "a_x005F_x00e9_b_x005F_X00E9_c"},
        {"__x0041__", "__x005F_x0041__"},
        {"_x004_ _x00411_ x0041_ _x0041", "_x004_ _x00411_ x0041_ _x0041"}, // no coded run: as it is
        {"_x005F_", "_x005F_x005F_"},
    };
    const std::string dir = testenv::MakeTempSubdir("xlsx-coded");
    for (const auto& c : cases) {
        CCar car;
        car.InsertSorted(Journey("Brno", 5, Start(2024, 5, 14, 7, 30)));
        CJourneyDetails d;
        d.Set("", c.typed, "");
        car.m_journeys.GetAt(0)->m_details.Set(d);
        AddRefuel(car, {Start(2024, 5, 13, 18, 0), 1000, 100, c.typed, true});
        const std::string path = dir + "/kniha.xlsx";
        std::string error;
        ASSERT_TRUE(WriteCarXlsx(car, path, error)) << error;
        SHEETS_READ_ON_LINUX_ONLY(path);
        const std::string sheet = Output("unzip -p '" + path + "' xl/worksheets/sheet1.xml");
        const std::string fuel = Output("unzip -p '" + path + "' xl/worksheets/sheet2.xml");
        EXPECT_NE(sheet.find(std::string("<t>") + c.written + "</t>"), std::string::npos) << c.typed << "\n" << sheet;
        EXPECT_NE(fuel.find(std::string("<t>") + c.written + "</t>"), std::string::npos) << c.typed << "\n" << fuel;
    }
}

TEST(LogbookXlsx, TotalsAtTheLimitsNeverWrap)
{
    // 100,000 refuels at the largest litres and price the tool accepts: the
    // sum is past any 64-bit count of hundredths; it is given as the bound
    // and said so, never as a wrapped (negative) number.
    if (!XlsxAvailable())
        GTEST_SKIP() << "this build has no xlsx export";
    CCar car;
    car.m_refuels.resize(100000);
    for (std::size_t i = 0; i < car.m_refuels.size(); ++i) {
        car.m_refuels[i].m_at = static_cast<std::int32_t>(i);
        car.m_refuels[i].m_millilitres = kMaxMillilitres;
        car.m_refuels[i].m_price = kMaxPrice;
        car.m_refuels[i].m_fullTank = true;
    }
    const std::string dir = testenv::MakeTempSubdir("xlsx-limits");
    const std::string path = dir + "/kniha.xlsx";
    std::string error;
    ASSERT_TRUE(WriteCarXlsx(car, path, error)) << error;
    SHEETS_READ_ON_LINUX_ONLY(path);
    const std::string fuel = Output("unzip -p '" + path + "' xl/worksheets/sheet2.xml");
    ASSERT_FALSE(fuel.empty());
    EXPECT_EQ(fuel.find("<v>-"), std::string::npos) << "a negative total";
    EXPECT_NE(fuel.find("součet přesahuje"), std::string::npos);
}

// An export of a period: each journey keeps its number in the document, its
// origin and odometer are those the whole car gives it, and the readings and
// refuelling of the period go along; the consumption is counted over the
// whole car, as the printout counts it.
TEST(LogbookExport, APeriodKeepsTheDocumentsNumbersAndTheWholeCarsFigures)
{
    const auto car = LogbookCar();
    SummaryPeriod period;
    period.from = CDate{2024, 5, 15};
    period.to = CDate{2024, 5, 16};

    const std::string csv = ExportJourneys(*car, ExportFormat::Csv, period);
    const std::string header =
        "number;type;typeCode;destination;driver;distance;duration;start;startMinutes;pause;origin;purpose;kind;note;"
        "odometerStart;odometerEnd\r\n";
    ASSERT_EQ(csv.substr(0, 3 + header.size()), "\xEF\xBB\xBF" + header);
    // The third journey of the document: its number 3, the origin suggested
    // by the journey before the period, the odometer from the reading of 1 May.
    EXPECT_EQ(csv.substr(3 + header.size()), "3;J;74;\"602 00\";\"Řidič 1\";205;75;2024-05-15 13:05;" +
                                                 std::to_string(Start(2024, 5, 15, 13, 5)) +
                                                 ";\"Oběd_0:45\";\"007\";\"\";;\"\";123497;123702\r\n");

    const auto json = nlohmann::json::parse(ExportJourneys(*car, ExportFormat::Json, period));
    ASSERT_EQ(json["journeys"].size(), 1u);
    EXPECT_EQ(json["journeys"][0]["number"], 3);
    EXPECT_EQ(json["journeys"][0]["origin"], "007");
    EXPECT_EQ(json["journeys"][0]["originSuggested"], true);
    EXPECT_EQ(json["journeys"][0]["odometerStart"], 123497);
    EXPECT_EQ(json["make"], "Škoda Octavia");
    EXPECT_TRUE(json["odometerReadings"].empty()) << "the reading of 1 May lies before the period";
    ASSERT_EQ(json["refuels"].size(), 1u);
    EXPECT_EQ(json["refuels"][0]["at"], "2024-05-16 09:15");
    EXPECT_TRUE(json["unmatched"].empty()) << "details that match no journey belong to no period";
    // All journeys: the whole car, numbered from 1 as ever.
    EXPECT_EQ(ExportJourneys(*car, ExportFormat::Json, SummaryPeriod()), CarToJson(*car));

    if (!XlsxAvailable())
        GTEST_SKIP() << "this build has no xlsx export";
    const std::string dir = testenv::MakeTempSubdir("xlsx-period");
    const std::string path = dir + "/obdobi.xlsx";
    std::string error;
    ASSERT_TRUE(ExportJourneysXlsx(*car, period, path, error)) << error;
    SHEETS_READ_ON_LINUX_ONLY(path);
    const auto cells = Cells(Output("unzip -p '" + path + "' xl/worksheets/sheet1.xml"));
    EXPECT_EQ(NumberIn(cells, "A2"), 3) << "the number in the document";
    EXPECT_EQ(NumberIn(cells, "K2"), 123497);
    EXPECT_EQ(cells.count("A3"), 0u) << "one journey only";
    const auto fuel = Cells(Output("unzip -p '" + path + "' xl/worksheets/sheet2.xml"));
    // The full tank of 16 May closes the stretch from the one of 13 May,
    // before the period: 20.125 l over 302 km, 6.66 l/100 km as printed.
    EXPECT_EQ(NumberIn(fuel, "B2"), 20.125);
    EXPECT_EQ(NumberIn(fuel, "F2"), 6.66);
    EXPECT_EQ(fuel.count("A3"), 0u) << "the refuelling of the period only";
    const int average = RowLabelled(fuel, "Průměrná spotřeba");
    ASSERT_GT(average, 0);
    EXPECT_EQ(NumberIn(fuel, "F" + std::to_string(average)), 6.66);
}

// The spreadsheet's totals carry the business shares as the summary shows
// them, and its pause column shows a pause as the journey's information
// dialog does, never the stored "place_h:m".
TEST(LogbookXlsx, SharesAndPausesAsTheProgramShowsThem)
{
    if (!XlsxAvailable())
        GTEST_SKIP() << "this build has no xlsx export";
    auto car = LogbookCar();
    car->m_journeys.GetAt(2)->m_type = 'P';     // "Oběd_0:45"
    car->m_journeys.GetAt(1)->m_pause = "_0:0"; // a journey without a pause
    const std::string dir = testenv::MakeTempSubdir("xlsx-shares");
    const std::string path = dir + "/kniha.xlsx";
    std::string error;
    ASSERT_TRUE(WriteCarXlsx(*car, path, error)) << error;
    SHEETS_READ_ON_LINUX_ONLY(path);
    const std::string sheet = Output("unzip -p '" + path + "' xl/worksheets/sheet1.xml");
    const auto cells = Cells(sheet);
    EXPECT_EQ(cells.at("N4"), "Oběd, 0:45");
    EXPECT_EQ(cells.count("N3"), 0u) << "no pause shown for a journey of another type";
    EXPECT_EQ(sheet.find("_0:"), std::string::npos) << "no stored pause value";
    // 92 business km of 302, and of the 97 classified km.
    const int ofAll = RowLabelled(cells, "Podíl služebních km ze všech km");
    const int ofClassified = RowLabelled(cells, "Podíl služebních km ze zařazených km");
    ASSERT_GT(ofAll, 0);
    ASSERT_GT(ofClassified, 0);
    EXPECT_EQ(NumberIn(cells, "I" + std::to_string(ofAll)), 30.5);
    EXPECT_EQ(NumberIn(cells, "I" + std::to_string(ofClassified)), 94.8);
    const auto fuel = Cells(Output("unzip -p '" + path + "' xl/worksheets/sheet2.xml"));
    const int average = RowLabelled(fuel, "Průměrná spotřeba");
    ASSERT_GT(average, 0);
    EXPECT_EQ(NumberIn(fuel, "F" + std::to_string(average)), 6.66);
}
