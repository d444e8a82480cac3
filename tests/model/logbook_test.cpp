// The logbook's data in the model: journey details tied to their journeys,
// odometer readings, refuelling, and what is derived from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/logbook.h"
#include "model/pause_text.h"
#include "model/summary.h"
#include "model/text.h"
#include "model/timeutil.h"
#include "support/journeys.h"

namespace {

std::unique_ptr<CJourney> Journey(std::string dest, std::uint32_t km, std::int32_t start, std::string driver = "Jan")
{
    return testdata::MakeJourney(
        {.start = start, .destination = std::move(dest), .driver = std::move(driver), .km = km, .minutes = km});
}

CJourneyDetails Details(std::string origin, std::string purpose, JourneyKind kind, std::string note = "")
{
    CJourneyDetails d;
    d.Set(origin, purpose, note);
    d.SetKind(kind);
    return d;
}

std::size_t EndOfJourneys(const std::string& bytes)
{
    // The block begins with its signature right after the last journey.
    return bytes.find(std::string("\x89JZP\r\n\x1A\n", 8));
}

std::string Purpose(const CCar& car, int i) { return std::string(car.m_journeys.GetAt(i)->m_details.Get().Purpose()); }

LoadResult Reload(const CCar& car) { return LoadDocumentFromBytes(DocumentBytes(car)); }

} // namespace

TEST(JourneyDetails, EveryFieldSurvivesSaveAndOpen)
{
    CCar car;
    car.m_make = "Škoda Octavia";
    car.InsertSorted(Journey("Plze\xF2", 92, 100));
    car.InsertSorted(Journey("Brno", 205, 200));
    car.InsertSorted(Journey("007", 5, 300));
    car.m_journeys.GetAt(0)->m_details.Set(
        Details("Praha, Václavské nám.", "Jednání s dodavatelem „Ž“", JourneyKind::Business, "řádek 1\nřádek 2"));
    car.m_journeys.GetAt(1)->m_details.Edit().SetKind(JourneyKind::Private);
    car.m_journeys.GetAt(1)->m_pause = "Ob\xEC" "d_1:10"; // Oběd, from the unit
    AddOdometerReading(car, {50, 123456});
    AddRefuel(car, {150, 45500, 171230, "Benzina Plzeň", true});
    AddRefuel(car, {120, 10000, 3999, "", false});

    LoadResult r = Reload(car);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    const CCar& back = *r.car;
    EXPECT_FALSE(back.m_block.damage.Any());
    EXPECT_EQ(back.m_make, "Škoda Octavia");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*back.m_journeys.GetAt(i), *car.m_journeys.GetAt(i)) << i;
    EXPECT_EQ(back.m_journeys.GetAt(0)->m_details.Get().Note(), "řádek 1\nřádek 2");
    EXPECT_EQ(back.m_journeys.GetAt(1)->m_pause, "Ob\xEC" "d_1:10") << "the pause text is kept";
    EXPECT_FALSE(back.m_journeys.GetAt(2)->m_details.Has());
    EXPECT_EQ(back.m_odometer, car.m_odometer);
    ASSERT_EQ(back.m_refuels.size(), 2u);
    EXPECT_EQ(back.m_refuels[0].m_at, 120) << "in time order";
    EXPECT_EQ(back.m_refuels, car.m_refuels);
    EXPECT_EQ(DocumentBytes(back), DocumentBytes(car));

    // Take every new piece away again: the file is the old one.
    CCar plain;
    plain.InsertSorted(Journey("Plze\xF2", 92, 100));
    plain.InsertSorted(Journey("Brno", 205, 200));
    plain.InsertSorted(Journey("007", 5, 300));
    car.m_make.clear();
    car.m_odometer.clear();
    car.m_refuels.clear();
    car.m_journeys.GetAt(1)->m_pause.clear();
    for (int i = 0; i < 3; ++i)
        car.m_journeys.GetAt(i)->m_details.Reset();
    EXPECT_EQ(DocumentBytes(car), DocumentBytes(plain));
    EXPECT_EQ(EndOfJourneys(DocumentBytes(car)), std::string::npos);
}

TEST(JourneyDetails, TiedToTheirJourneyByKeyAndPositionNeverByPositionAlone)
{
    // The document as this program wrote it: details on three journeys, two
    // of which are the same journey downloaded twice.
    CCar ours;
    ours.InsertSorted(Journey("A", 10, 100));
    ours.InsertSorted(Journey("B", 20, 200));
    ours.InsertSorted(Journey("B", 20, 200));
    ours.InsertSorted(Journey("C", 30, 300));
    ours.m_journeys.GetAt(0)->m_details.Set(Details("", "a", JourneyKind::Business));
    ours.m_journeys.GetAt(1)->m_details.Set(Details("", "b1", JourneyKind::Business));
    ours.m_journeys.GetAt(2)->m_details.Set(Details("", "b2", JourneyKind::Private));
    ours.m_journeys.GetAt(3)->m_details.Set(Details("", "c", JourneyKind::Private));
    const std::string file = DocumentBytes(ours);
    const std::string block = file.substr(EndOfJourneys(file));

    // Another program changes the journeys and keeps the bytes after them.
    struct Case {
        const char* name;
        std::vector<std::tuple<std::string, std::uint32_t, std::int32_t>> journeys;
        std::vector<std::string> purposes;  // per journey after opening
        std::vector<std::string> unmatched; // purposes of the entries left over
    };
    const Case cases[] = {
        {"unchanged", {{"A", 10, 100}, {"B", 20, 200}, {"B", 20, 200}, {"C", 30, 300}}, {"a", "b1", "b2", "c"}, {}},
        {"a journey added before all",
         {{"Z", 1, 50}, {"A", 10, 100}, {"B", 20, 200}, {"B", 20, 200}, {"C", 30, 300}},
         {"", "a", "b1", "b2", "c"},
         {}},
        {"the first journey deleted", {{"B", 20, 200}, {"B", 20, 200}, {"C", 30, 300}}, {"b1", "b2", "c"}, {"a"}},
        {"one of the twins deleted", {{"A", 10, 100}, {"B", 20, 200}, {"C", 30, 300}}, {"a", "b1", "c"}, {"b2"}},
        {"a distance changed: not the same journey", {{"A", 11, 100}, {"B", 20, 200}, {"B", 20, 200}, {"C", 30, 300}},
         {"", "b1", "b2", "c"}, {"a"}},
        {"a destination changed in place",
         {{"A", 10, 100}, {"X", 20, 200}, {"B", 20, 200}, {"C", 30, 300}},
         {"a", "", "b1", "c"},
         {"b2"}},
        {"all replaced", {{"P", 1, 1}, {"Q", 2, 2}}, {"", ""}, {"a", "b1", "b2", "c"}},
    };
    for (const Case& c : cases) {
        CCar theirs;
        for (const auto& [dest, km, start] : c.journeys)
            theirs.InsertSorted(Journey(dest, km, start));
        LoadResult r = LoadDocumentFromBytes(DocumentBytes(theirs) + block);
        ASSERT_EQ(r.status, LoadResult::Status::Loaded) << c.name;
        EXPECT_FALSE(r.car->m_block.damage.Any()) << c.name;
        std::vector<std::string> purposes, unmatched;
        for (int i = 0; i < r.car->m_journeys.GetCount(); ++i)
            purposes.push_back(Purpose(*r.car, i));
        for (const CUnmatchedDetails& u : r.car->m_unmatched)
            unmatched.push_back(std::string(u.m_details.Purpose()));
        EXPECT_EQ(purposes, c.purposes) << c.name;
        EXPECT_EQ(unmatched, c.unmatched) << c.name;
        EXPECT_EQ(UnmatchedMessage(*r.car).empty(), c.unmatched.empty()) << c.name;

        // Saved and opened again, the unmatched entries stay unmatched and
        // nothing moves.
        LoadResult again = Reload(*r.car);
        ASSERT_EQ(again.status, LoadResult::Status::Loaded);
        EXPECT_EQ(again.car->m_unmatched, r.car->m_unmatched) << c.name;
        EXPECT_EQ(DocumentBytes(*again.car), DocumentBytes(*r.car)) << c.name;
    }
}

TEST(JourneyDetails, MessageCountsTheUnmatched)
{
    CCar car;
    for (int n : {1, 3, 7}) {
        car.m_unmatched.resize(static_cast<std::size_t>(n));
        const std::string m = UnmatchedMessage(car);
        const std::string expected = n == 1 ? "je 1 údaj k jízdám" : n == 3 ? "jsou 3 údaje k jízdám" : "je 7 údajů";
        EXPECT_NE(m.find(expected), std::string::npos) << m;
        // The program speaks of its menu, the tool of its command.
        EXPECT_EQ(m.find("jizdopis-cli"), std::string::npos) << m;
        EXPECT_NE(m.find("v nabídce Auto"), std::string::npos) << m;
        const std::string tool = UnmatchedMessage(car, EMessageFor::Tool);
        EXPECT_NE(tool.find("jizdopis-cli show"), std::string::npos) << tool;
    }
}

TEST(JourneyDetails, TextLimits)
{
    struct Case {
        std::string text;
        std::size_t max;
        bool lineBreaks;
        std::string error;
    };
    const Case cases[] = {
        {std::string(100, 'x'), kMaxOrigin, false, ""},
        {std::string(101, 'x'), kMaxOrigin, false, "Odkud je delší než 100 znaků."},
        {[] {
             std::string s;
             for (int i = 0; i < 200; ++i)
                 s += "č";
             return s;
         }(),
         kMaxPurpose, false, ""}, // characters, not bytes
        {"a\nb", kMaxNote, true, ""},
        {"a\nb", kMaxOrigin, false, "Odkud obsahuje řídicí znak."},
        {"\xC3\x28", kMaxOrigin, false, "Odkud není platný text UTF-8."},
        // DEL is a control character too, also where line breaks are taken.
        {"a\x7F" "b", kMaxOrigin, false, "Odkud obsahuje řídicí znak."},
        {"a\x7F" "b", kMaxNote, true, "Odkud obsahuje řídicí znak."},
        {"a\x1F" "b", kMaxNote, true, "Odkud obsahuje řídicí znak."},
        {"a\tb\r\nc", kMaxNote, true, ""},
        {"a~b\xC2\x80", kMaxOrigin, false, ""}, // U+007E and U+0080 are not DEL
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckDetailText(c.text, c.max, "Odkud", c.lineBreaks), c.error) << c.text.size();
}

// Views without any data (a default string_view) set empty texts; under
// the sanitizers also that no null pointer reaches memcpy.
TEST(JourneyDetails, EmptyViewsWithoutData)
{
    CJourneyDetails d;
    d.Set("Praha", "", "pozn.");
    d.Set(std::string_view(), std::string_view(), std::string_view());
    EXPECT_TRUE(d.IsEmpty());
    d.SetPurpose("Servis");
    d.SetOrigin(std::string_view());
    EXPECT_EQ(d.Purpose(), "Servis");
    EXPECT_EQ(d.Origin(), "");
}

TEST(JourneyDetails, SuggestedOriginIsTheDestinationBefore)
{
    CCar car;
    car.InsertSorted(Journey("Plze\xF2", 1, 100));
    car.InsertSorted(Journey("Brno", 1, 200));
    car.InsertSorted(Journey("Ostrava", 1, 300));
    car.m_journeys.GetAt(2)->m_details.Edit().SetOrigin("Zlín");
    const COrigin first = EffectiveOrigin(car, 0), second = EffectiveOrigin(car, 1), third = EffectiveOrigin(car, 2);
    EXPECT_EQ(first.m_text, "");
    EXPECT_FALSE(first.m_suggested);
    EXPECT_EQ(second.m_text, "Plzeň");
    EXPECT_TRUE(second.m_suggested);
    EXPECT_EQ(third.m_text, "Zlín");
    EXPECT_FALSE(third.m_suggested);
}

// After a journey without a destination there is nothing to suggest: the
// origin is empty and not marked suggested (else an empty origin would be
// shown and exported as the program's suggestion).
TEST(JourneyDetails, NoSuggestionAfterAnEmptyDestination)
{
    CCar car;
    car.InsertSorted(Journey("", 1, 100));
    car.InsertSorted(Journey("Brno", 1, 200));
    car.InsertSorted(Journey("Ostrava", 1, 300));
    const COrigin second = EffectiveOrigin(car, 1), third = EffectiveOrigin(car, 2);
    EXPECT_EQ(second.m_text, "");
    EXPECT_FALSE(second.m_suggested);
    EXPECT_EQ(third.m_text, "Brno");
    EXPECT_TRUE(third.m_suggested);
}

TEST(JourneyDetails, PurposesMostUsedFirst)
{
    CCar car;
    const char* purposes[] = {"Servis", "Čerpání", "Jednání", "Čerpání", "Jednání", "Jednání", ""};
    int start = 0;
    for (const char* p : purposes) {
        car.InsertSorted(Journey("x", 1, ++start));
        car.m_journeys.GetAt(start - 1)->m_details.Edit().SetPurpose(p);
    }
    EXPECT_EQ(KnownPurposes(car), (std::vector<std::string>{"Jednání", "Čerpání", "Servis"}));
    EXPECT_EQ(CountUnclassified(car, 0, car.m_journeys.GetCount()), 7);
    car.m_journeys.GetAt(1)->m_details.Edit().SetKind(JourneyKind::Business);
    EXPECT_EQ(CountUnclassified(car, 0, car.m_journeys.GetCount()), 6);
    EXPECT_EQ(CountUnclassified(car, 2, 4), 2);
}

TEST(Odometer, Cases)
{
    struct J {
        std::int32_t start;
        std::uint32_t km;
    };
    using Km = std::optional<std::uint64_t>;
    struct Case {
        const char* name;
        std::vector<COdometerReading> readings;
        std::vector<J> journeys; // in list order
        std::vector<std::pair<Km, Km>> expected;
    };
    const Km none;
    const Case cases[] = {
        {"no reading", {}, {{10, 5}, {20, 5}}, {{none, none}, {none, none}}},
        {"one reading before all", {{0, 1000}}, {{10, 50}, {20, 30}}, {{1000, 1050}, {1050, 1080}}},
        {"a reading between: the journey before has none", {{15, 2000}}, {{10, 50}, {20, 30}},
         {{none, none}, {2000, 2030}}},
        {"a reading at the journey's start counts", {{20, 500}}, {{20, 10}, {30, 1}}, {{500, 510}, {510, 511}}},
        {"a reading after all", {{100, 999}}, {{10, 5}}, {{none, none}}},
        {"several readings: each starts the count anew",
         {{0, 100}, {25, 200}},
         {{10, 5}, {20, 5}, {30, 5}},
         {{100, 105}, {105, 110}, {200, 205}}},
        {"two readings before a journey: the latest", {{0, 100}, {5, 150}}, {{10, 5}}, {{150, 155}}},
        {"journeys of the same minute in list order", {{0, 0}}, {{10, 3}, {10, 4}}, {{0, 3}, {3, 7}}},
        {"a list out of start order counts in start order", {{0, 100}}, {{30, 5}, {10, 7}}, {{107, 112}, {100, 107}}},
        {"a type S journey counts with its distance as in the totals", {{0, 10}}, {{5, 0}, {6, 8}}, {{10, 10}, {10, 18}}},
    };
    for (const Case& c : cases) {
        CCar car;
        for (const J& j : c.journeys)
            car.m_journeys.AddTail(Journey("x", j.km, j.start)); // the list as given
        for (const COdometerReading& r : c.readings)
            AddOdometerReading(car, r);
        const COdometerTable table(car);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(table.AtStart(static_cast<int>(i)), c.expected[i].first) << c.name << " #" << i;
            EXPECT_EQ(table.AtEnd(static_cast<int>(i)), c.expected[i].second) << c.name << " #" << i;
        }
    }
}

// The odometer at a moment follows the journeys' rule: a journey starting at
// that moment would have it at its start.
TEST(Odometer, AtAMoment)
{
    using Km = std::optional<std::uint64_t>;
    struct Case {
        const char* name;
        std::vector<COdometerReading> readings;
        std::vector<std::pair<std::int32_t, std::uint32_t>> journeys; // start, km, in list order
        std::int32_t at;
        Km expected;
    };
    const Km none;
    const Case cases[] = {
        {"no reading", {}, {{10, 5}}, 100, none},
        {"before the first reading", {{50, 1000}}, {{10, 5}}, 40, none},
        {"a reading at the moment itself", {{50, 1000}}, {{10, 5}}, 50, 1000},
        {"journeys after the reading count", {{0, 1000}}, {{10, 50}, {20, 30}}, 100, 1080},
        {"a journey starting at the moment does not", {{0, 1000}}, {{10, 50}, {20, 30}}, 20, 1050},
        {"a journey at the reading's minute counts", {{10, 1000}}, {{10, 50}}, 11, 1050},
        {"journeys before the latest reading do not", {{0, 100}, {25, 200}}, {{10, 5}, {20, 5}, {30, 7}}, 40, 207},
        {"between journeys, from an earlier reading", {{0, 100}, {25, 200}}, {{10, 5}, {20, 5}, {30, 7}}, 22, 110},
        {"a list out of start order", {{0, 100}}, {{30, 5}, {10, 7}}, 20, 107},
    };
    for (const Case& c : cases) {
        CCar car;
        for (const auto& [start, km] : c.journeys)
            car.m_journeys.AddTail(Journey("x", km, start));
        for (const COdometerReading& r : c.readings)
            AddOdometerReading(car, r);
        EXPECT_EQ(OdometerAt(car, c.at), c.expected) << c.name;
        // The same value a journey starting then gets (where it would be the
        // first of its minute).
        if (std::any_of(c.journeys.begin(), c.journeys.end(), [&c](const auto& j) { return j.first == c.at; }))
            continue;
        car.m_journeys.AddTail(Journey("y", 1, c.at));
        EXPECT_EQ(COdometerTable(car).AtStart(car.m_journeys.GetCount() - 1), c.expected) << c.name;
    }
}

TEST(Consumption, BetweenFullTanks)
{
    struct Case {
        const char* name;
        std::vector<CRefuel> refuels;
        std::vector<std::pair<std::int32_t, std::uint32_t>> journeys; // start, km
        std::vector<std::tuple<int, int, std::int64_t, std::uint64_t>> expected; // from, to, ml, km
    };
    auto R = [](std::int32_t at, std::int64_t ml, bool full) { return CRefuel{at, ml, 0, "", full}; };
    const Case cases[] = {
        {"no full tank", {R(0, 30000, false), R(50, 20000, false)}, {{10, 100}}, {}},
        {"one full tank only", {R(0, 30000, true)}, {{10, 100}}, {}},
        {"two full tanks", {R(0, 50000, true), R(30, 40000, true)}, {{10, 100}, {20, 200}, {40, 50}},
         {{0, 1, 40000, 300}}},
        {"a partial refuel in between counts", {R(0, 50000, true), R(15, 20000, false), R(30, 25000, true)},
         {{10, 100}, {20, 200}}, {{0, 2, 45000, 300}}},
        {"a partial refuel before the first full tank does not",
         {R(0, 9000, false), R(5, 50000, true), R(30, 10000, true)}, {{2, 7}, {10, 100}}, {{1, 2, 10000, 100}}},
        {"a journey starting at the refuel's minute is after it", {R(10, 1, true), R(20, 30000, true)},
         {{10, 100}, {20, 50}}, {{0, 1, 30000, 100}}},
        {"three full tanks give two stretches", {R(0, 1, true), R(10, 8000, true), R(20, 6000, true)},
         {{5, 100}, {15, 50}}, {{0, 1, 8000, 100}, {1, 2, 6000, 50}}},
        {"no km between", {R(0, 1, true), R(10, 5000, true)}, {}, {{0, 1, 5000, 0}}},
    };
    for (const Case& c : cases) {
        CCar car;
        for (const auto& [start, km] : c.journeys)
            car.InsertSorted(Journey("x", km, start));
        for (const CRefuel& r : c.refuels)
            AddRefuel(car, r);
        const std::vector<CConsumption> got = ConsumptionBetweenFullTanks(car);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const auto& [from, to, ml, km] = c.expected[i];
            EXPECT_EQ(got[i].m_from, from) << c.name;
            EXPECT_EQ(got[i].m_to, to) << c.name;
            EXPECT_EQ(got[i].m_millilitres, ml) << c.name;
            EXPECT_EQ(got[i].m_km, km) << c.name;
        }
    }
    CConsumption c{0, 1, 40000, 300};
    EXPECT_NEAR(*c.LitresPer100Km(), 13.333, 0.001);
    c.m_km = 0;
    EXPECT_FALSE(c.LitresPer100Km());
}

// The figures every window, printout and file shows: at each full tank that
// closes a stretch its l/100 km, for a period the average of the stretches
// that close in it, always counted over the whole car, rounded to
// hundredths as shown.
TEST(Consumption, FiguresOfAPeriodCountTheStretchFromBeforeIt)
{
    std::int32_t jan28 = 0, feb3 = 0, feb10 = 0, feb20 = 0, jan30 = 0, feb5 = 0, feb15 = 0;
    ASSERT_TRUE(StartFromLocal(2024, 1, 28, 8, 0, jan28));
    ASSERT_TRUE(StartFromLocal(2024, 1, 30, 8, 0, jan30));
    ASSERT_TRUE(StartFromLocal(2024, 2, 3, 8, 0, feb3));
    ASSERT_TRUE(StartFromLocal(2024, 2, 5, 8, 0, feb5));
    ASSERT_TRUE(StartFromLocal(2024, 2, 10, 8, 0, feb10));
    ASSERT_TRUE(StartFromLocal(2024, 2, 15, 8, 0, feb15));
    ASSERT_TRUE(StartFromLocal(2024, 2, 20, 8, 0, feb20));
    CCar car;
    car.InsertSorted(Journey("a", 619, jan30));
    car.InsertSorted(Journey("b", 300, feb5));
    car.InsertSorted(Journey("c", 0, feb15));
    AddRefuel(car, CRefuel{jan28, 50000, 0, "", true});  // the first full tank, in January
    AddRefuel(car, CRefuel{feb3, 40000, 0, "", true});   // 40 l over 619 km
    AddRefuel(car, CRefuel{feb10, 10000, 0, "", false}); // counts into the next stretch
    AddRefuel(car, CRefuel{feb20, 12000, 0, "", true});  // 22 l over 300 km
    const CConsumptionFigures f(car);
    EXPECT_FALSE(f.At(0)) << "the first full tank closes no stretch";
    EXPECT_EQ(f.At(1), 6.46);
    EXPECT_EQ(f.KmAt(1), 619u);
    EXPECT_FALSE(f.At(2)) << "a tank that is not full closes nothing";
    EXPECT_EQ(f.At(3), 7.33);
    SummaryPeriod february;
    february.from = CDate{2024, 2, 1};
    february.to = CDate{2024, 2, 29};
    // 62 l over 919 km, the February stretches with the one from January's tank.
    EXPECT_EQ(f.Average([&](std::size_t i) { return InPeriod(february, car.m_refuels[i].m_at); }), 6.75);
    EXPECT_FALSE(f.Average([](std::size_t i) { return i == 0; }));
    EXPECT_EQ(CConsumptionFigures::Rounded(1, 0), std::nullopt);
    EXPECT_EQ(CConsumptionFigures::Rounded(45, 2), 2.25) << "half up";
}

// The pause as the journey's information dialog shows it, in one line.
TEST(PauseText, AsTheInformationDialogShowsIt)
{
    const struct {
        unsigned char type;
        const char* pause; // UTF-8 here, Windows-1250 in the journey
        const char* shown;
    } cases[] = {
        {'P', "Oběd_0:44", "Oběd, 0:44"}, {'P', "_0:0", "0:0"}, {'P', "Sklad", "Sklad"},
        {'P', "Sklad_", "Sklad_"},        {'P', "", ""},        {'J', "_0:0", ""},
        {'J', "Oběd_0:44", ""},           {'B', "_1:10", ""},
    };
    for (const auto& c : cases) {
        CJourney j(0);
        j.m_type = c.type;
        j.m_pause = Utf8ToCp1250(c.pause);
        EXPECT_EQ(PauseForPeople(j), c.shown) << c.pause << " " << c.type;
    }
    std::string place, length;
    SplitPause(Utf8ToCp1250("Oběd_0:44"), place, length);
    EXPECT_EQ(Cp1250ToUtf8(place), "Oběd     ");
    EXPECT_EQ(length, "0:44");
}

TEST(JourneyDetails, DamagedDetailsSectionLeavesTheOtherSections)
{
    CCar car;
    car.InsertSorted(Journey("A", 10, 100));
    car.m_journeys.GetAt(0)->m_details.Set(Details("", "a", JourneyKind::Business));
    AddOdometerReading(car, {0, 5});
    std::string file = DocumentBytes(car);
    // The last byte of the file is the purpose's last letter, in the last
    // section (journey details).
    file.back() = 'b';
    LoadResult r = LoadDocumentFromBytes(file);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded);
    ASSERT_EQ(r.car->m_block.damage.problems.size(), 1u);
    EXPECT_NE(r.car->m_block.damage.problems[0].find("„údaje k jízdám“: kontrolní součet"), std::string::npos)
        << r.car->m_block.damage.problems[0];
    EXPECT_FALSE(r.car->m_journeys.GetAt(0)->m_details.Has());
    EXPECT_EQ(r.car->m_odometer, car.m_odometer);
}

// The texts of a journey's entry are checked for UTF-8 each on its own, also
// where the texts side by side would make a valid sequence; long texts
// (whose length takes more than one byte) the same.  A payload with one bad
// text is refused whole and leaves the car as it was.
TEST(JourneyDetails, EveryTextOfAnEntryIsCheckedOnItsOwn)
{
    auto entry = [](std::uint8_t fields, const std::vector<std::string>& texts, char kind = '\x01') {
        std::string p;
        p += '\x01';                           // one entry
        p += '\x00';                           // at list index 0
        p += std::string("\x64\x00\x00\x00", 4); // start 100
        p += '\x0A';                           // 10 km
        p += '\x0A';                           // 10 minutes
        p += std::string(8, '\x11');           // a text key no journey has
        p += kind;                             // 1 business
        p += static_cast<char>(fields);
        for (const std::string& t : texts) {
            std::size_t n = t.size();
            do {
                p += static_cast<char>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
                n >>= 7;
            } while (n);
            p += t;
        }
        return p;
    };
    const std::string longCzech = std::string(150, 'a') + "ěščřžýáíé";
    // Two entries one after another, each as entry gives it.
    auto two = [](const std::string& first, const std::string& second) {
        return "\x02" + first.substr(1) + second.substr(1);
    };
    struct Case {
        const char* name;
        std::string payload;
        bool valid;
        std::size_t entries = 1;
    };
    const Case cases[] = {
        {"three Czech texts", entry(7, {"Praha", "Jednání „Ž“", "řádek"}), true},
        {"a sequence split between origin and purpose", entry(3, {"Praha \xC5", "\xA1kola"}), false},
        {"a sequence split between purpose and note", entry(6, {"a \xE2\x80", "\x9E note"}), false},
        {"a purpose beginning with a continuation byte", entry(2, {"\xA1kola"}), false},
        {"a note cut in its last character", entry(4, {"konec \xC5"}), false},
        {"a long valid note", entry(5, {"x", longCzech}), true},
        {"a long note with a bad byte", entry(5, {"x", longCzech + "\xFF"}), false},
        {"a long origin split against the purpose", entry(3, {longCzech + "\xC5", "\xA1"}), false},
        {"empty texts side by side", entry(7, {"", "", ""}), true},
        {"two entries with Czech texts", two(entry(4, {"čára"}), entry(1, {"Žďár"})), true, 2},
        {"a sequence split between two entries", two(entry(4, {"konec \xC5"}), entry(1, {"\xA1kola"})), false},
        {"a note cut before the next entry's text", two(entry(4, {"konec \xC5"}), entry(1, {"Brno"})), false},
        // The kind: 0 unclassified, 1 business, 2 private, nothing else.
        {"kind 0", entry(2, {"Servis"}, '\x00'), true},
        {"kind 2", entry(2, {"Servis"}, '\x02'), true},
        {"kind 3", entry(2, {"Servis"}, '\x03'), false},
        {"kind 255", entry(2, {"Servis"}, '\xFF'), false},
    };
    const CSectionType* type = FindSectionType(SectionTag("JRNY"));
    ASSERT_NE(type, nullptr);
    for (const Case& c : cases) {
        CCar car;
        CSectionReader in(c.payload);
        if (c.valid) {
            EXPECT_NO_THROW(type->read(car, in)) << c.name;
            EXPECT_EQ(car.m_unmatched.size(), c.entries) << c.name;
            // The kind read is the kind written (byte 16 of the first entry).
            const JourneyKind written[] = {JourneyKind::Unclassified, JourneyKind::Business, JourneyKind::Private};
            if (!car.m_unmatched.empty()) {
                EXPECT_EQ(car.m_unmatched[0].m_details.Kind(), written[static_cast<unsigned char>(c.payload[16])])
                    << c.name;
            }
        } else {
            EXPECT_THROW(type->read(car, in), CSectionError) << c.name;
            EXPECT_TRUE(car.m_unmatched.empty()) << c.name;
        }
    }
}

// A journey's text key is FNV-1a (64 bits) of destination, a zero byte and
// driver; the keys of many journeys at once, several side by side, are the
// same as one at a time, for texts of every length, also where the four
// side by side differ in length and where one of them is long.
TEST(JourneyTextKey, ManyAtOnceAreTheKeysOneAtATime)
{
    EXPECT_EQ(JourneyTextKey(*Journey("", 0, 0, "")), 0xaf63bd4c8601b7dfull);
    EXPECT_EQ(JourneyTextKey(*Journey("Brno", 0, 0, "Nov\xE1k")), 0x94d210b3035b6fb1ull);

    std::vector<std::unique_ptr<CJourney>> journeys;
    for (int i = 0; i < 41; ++i) {
        const std::size_t destination = static_cast<std::size_t>(i * 5 % 43), driver = static_cast<std::size_t>(i * 7 % 31);
        journeys.push_back(Journey(std::string(destination, static_cast<char>('a' + i % 26)), 0, 0,
                                   std::string(driver, static_cast<char>(0x80 + i))));
    }
    journeys[9]->m_destination = std::string(120, 'x'); // longer than a side-by-side step takes
    std::vector<const CJourney*> list;
    for (const auto& j : journeys)
        list.push_back(j.get());
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(4), std::size_t(7), list.size()}) {
        const std::vector<std::uint64_t> keys = JourneyTextKeys(list.data(), count);
        ASSERT_EQ(keys.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(keys[i], JourneyTextKey(*list[i])) << "journey " << i << " of " << count;
    }
}

// Details read from a file are shared by the journeys that hold them: a
// copy of a journey keeps its details after the car it came from is gone,
// and a change to one journey's details changes no other journey's.
TEST(JourneyDetails, DetailsReadFromAFileAreEachJourneysOwnToChange)
{
    CCar car;
    for (int i = 0; i < 3; ++i) {
        car.InsertSorted(Journey("Cíl " + std::to_string(i), 10, 100 * (i + 1)));
        car.m_journeys.GetAt(i)->m_details.Set(
            Details("Odkud " + std::to_string(i), "Účel " + std::to_string(i), JourneyKind::Business));
    }
    std::unique_ptr<CCar> loaded = Reload(car).car;
    ASSERT_TRUE(loaded);
    CJourney copy = *loaded->m_journeys.GetAt(1);
    CCar again;
    again.InsertSorted(std::make_unique<CJourney>(*loaded->m_journeys.GetAt(2)));

    loaded->m_journeys.GetAt(0)->m_details.Edit().SetPurpose("Jiný účel");
    copy.m_details.Edit().SetKind(JourneyKind::Private);
    EXPECT_EQ(Purpose(*loaded, 0), "Jiný účel");
    EXPECT_EQ(Purpose(*loaded, 1), "Účel 1");
    EXPECT_EQ(loaded->m_journeys.GetAt(1)->m_details.Get().Kind(), JourneyKind::Business);
    loaded.reset();

    EXPECT_EQ(copy.m_details.Get().Origin(), "Odkud 1");
    EXPECT_EQ(copy.m_details.Get().Kind(), JourneyKind::Private);
    EXPECT_EQ(Purpose(again, 0), "Účel 2");
    EXPECT_EQ(again.m_journeys.GetAt(0)->m_details.Get(), car.m_journeys.GetAt(2)->m_details.Get());
    EXPECT_EQ(Purpose(*Reload(again).car, 0), "Účel 2");
}

// A number of an entry that runs past ten bytes, or past what an index can
// be, damages the section; the same near the end of the payload, where it is
// read with every check.
TEST(JourneyDetails, OversizedNumbersInAnEntryAreRefused)
{
    const std::string rest = std::string("\x64\x00\x00\x00", 4) + "\x0A\x0A" + std::string(8, '\x11') + std::string("\x01\x00", 2);
    struct Case {
        const char* name;
        std::string payload;
        const char* says;
    };
    const Case cases[] = {
        {"an index of eleven bytes", "\x01" + std::string(10, '\xFF') + "\x01" + rest, "příliš velké"},
        {"an index past 32 bits", "\x01" + std::string("\x80\x80\x80\x80\x10", 5) + rest, "mimo rozsah"},
        // A first entry with a long origin leaves the second one short.
        {"an index cut at the end", std::string("\x02\x00", 2) + rest.substr(0, rest.size() - 1) + "\x01\x28" +
                                        std::string(40, 'a') + std::string(5, '\xFF'), "končí předčasně"},
        {"a distance cut at the end", std::string("\x02\x00", 2) + rest.substr(0, rest.size() - 1) + "\x01\x28" +
                                          std::string(40, 'a') + "\x01" + rest.substr(0, 4) + "\x80", "končí předčasně"},
    };
    const CSectionType* type = FindSectionType(SectionTag("JRNY"));
    ASSERT_NE(type, nullptr);
    for (const Case& c : cases) {
        CCar car;
        car.InsertSorted(Journey("A", 10, 100));
        CSectionReader in(c.payload);
        try {
            type->read(car, in);
            ADD_FAILURE() << c.name << ": read";
        } catch (const CSectionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_FALSE(car.m_journeys.GetAt(0)->m_details.Has()) << c.name;
    }
}

static std::int32_t Minute(int y, int mo, int d, int h, int mi)
{
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(y, mo, d, h, mi, s));
    return s;
}

// A reading fits when it is not lower than the one before and lies within
// 5 % (at least 50 km) of that one plus the km driven between the two.
TEST(Odometer, AReadingThatDoesNotFitTheKmDriven)
{
    CCar car;
    for (int day = 1; day <= 10; ++day) {
        auto j = std::make_unique<CJourney>(Minute(2024, 3, day, 8, 0));
        j->m_distance = 200;
        car.InsertSorted(std::move(j));
    }
    car.m_odometer.push_back({Minute(2024, 3, 1, 7, 0), 60000});
    const struct {
        int day;
        std::uint64_t km;
        const char* reason; // part of it; "" when it fits
    } cases[] = {
        {11, 62000, ""},                                   // 2000 km driven, exactly
        {11, 62100, ""},                                   // within 5 % of 2000 km
        {11, 61899, "by měl tachometr ukazovat 62000 km, rozdíl 101 km"},
        {1, 59999, "je nižší než předchozí odečet"},       // lower, nothing driven
        {2, 60250, ""},                                    // 200 km driven: 50 km tolerance
        {2, 60251, "rozdíl 51 km"},
        {11, 50000, "je nižší než předchozí odečet 01.03.2024 07:00 (60000 km)"},
    };
    for (const auto& c : cases) {
        const COdometerReading r{Minute(2024, 3, c.day, 7, 30), c.km};
        const std::string reason = ReadingMisfitIfAdded(car, car.m_odometer, r);
        if (*c.reason)
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.day << " " << c.km << ": " << reason;
        else
            EXPECT_EQ(reason, "") << c.day << " " << c.km;
    }
    // A reading put before one that then no longer fits names that one.
    car.m_odometer.push_back({Minute(2024, 3, 11, 7, 0), 62000});
    EXPECT_TRUE(MisfitReadings(car).empty());
    const std::string before = ReadingMisfitIfAdded(car, car.m_odometer, {Minute(2024, 3, 6, 7, 0), 63000});
    EXPECT_NE(before.find("Odečet tachometru 11.03.2024 07:00 (62000 km) je nižší"), std::string::npos) << before;
    // The car's own readings: the misfit ones by index.
    car.m_odometer.push_back({Minute(2024, 3, 12, 7, 0), 100});
    const auto misfits = MisfitReadings(car);
    ASSERT_EQ(misfits.size(), 1u);
    EXPECT_EQ(misfits[0].index, 2u);
    EXPECT_EQ(NewReadingMisfits(car, car.m_odometer), "");
}
