// The logbook's changes through the history: what each records, and which
// ones the closed period refuses (model/logbook_changes.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/car.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/logbook_changes.h"
#include "model/timeutil.h"
#include "support/logbook_fixture.h"

namespace {

// Turns a local date and time into a start value. StartFromLocal reports success by its result and
// fills s by reference. EXPECT is used because ASSERT returns without a value and would not
// compile in a function returning one, so a failed conversion marks the test failed but still
// returns s.
std::int32_t At(int y, int m, int d, int h, int mi)
{
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(y, m, d, h, mi, s));
    return s;
}

// Readings and refuelling on both sides of a period closed to 31. 1. 2026.
std::unique_ptr<CCar> ClosedCar()
{
    auto car = std::make_unique<CCar>();
    // Both lists are filled directly, before the closing, so no change function gets to record or
    // refuse anything here. Index 0 is the closed January item and index 1 the open February one;
    // the cases below rely on these positions.
    car->m_odometer = {{At(2026, 1, 5, 8, 0), 1000}, {At(2026, 2, 5, 8, 0), 2000}};
    // Volumes are in millilitres and prices in hundredths of a koruna: 30000 and 110000 are later
    // described as 30,000 l and 1100,00 Kč.
    car->m_refuels = {{At(2026, 1, 6, 9, 0), 40000, 150000, "Brno", true},
                      {At(2026, 2, 6, 9, 0), 30000, 110000, "", false}};
    std::string message;
    EXPECT_TRUE(ClosePeriod(*car, "2026-01-31", message)) << message;
    return car;
}

} // namespace

TEST(LogbookChanges, OdometerAndRefuellingRecordedOrRefused)
{
    // A null action covers two outcomes, told apart by refused: a change that alters nothing, and
    // one the closed period forbids.
    struct Case {
        const char* name;
        std::function<bool(CCar&, std::string&)> change;
        const char* action; // nullptr: nothing recorded
        bool refused;
        const char* before;
        const char* after;
    };
    // Edits a copy of the list and hands over the whole of it, so the car is untouched until
    // ChangeOdometerReadings decides. The inner lambda captures edit by value because it outlives
    // this call.
    auto readings = [](std::function<void(std::vector<COdometerReading>&)> edit) {
        return [edit](CCar& car, std::string& refusal) {
            auto r = car.m_odometer;
            edit(r);
            return ChangeOdometerReadings(car, r, refusal);
        };
    };
    auto refuels = [](std::function<void(std::vector<CRefuel>&)> edit) {
        return [edit](CCar& car, std::string& refusal) {
            auto r = car.m_refuels;
            edit(r);
            return ChangeRefuels(car, r, refusal);
        };
    };
    // The two cases around the limit show that the closing day itself is closed: 31 January 23:59
    // is refused, 1 February 00:00 is accepted.
    const std::vector<Case> cases = {
        {"the same readings in another order", readings([](auto& r) { std::swap(r[0], r[1]); }), nullptr, false, "",
         ""},
        {"a reading added on the first open minute",
         readings([](auto& r) { r.push_back({At(2026, 2, 1, 0, 0), 1500}); }), "odometer", false, "",
         "2026-02-01 00:00: 1500 km"},
        {"a reading added on the closing day's last minute",
         readings([](auto& r) { r.push_back({At(2026, 1, 31, 23, 59), 1500}); }), nullptr, true, "", ""},
        {"an open reading changed", readings([](auto& r) { r[1].m_km = 2100; }), "odometer", false,
         "2026-02-05 08:00: 2000 km", "2026-02-05 08:00: 2100 km"},
        {"an open reading moved into the closed period", readings([](auto& r) { r[1].m_at = At(2026, 1, 20, 8, 0); }),
         nullptr, true, "", ""},
        {"a closed reading removed", readings([](auto& r) { r.erase(r.begin()); }), nullptr, true, "", ""},
        {"an open refuelling removed", refuels([](auto& r) { r.pop_back(); }), "refuel", false,
         "2026-02-06 09:00, 30,000 l, 1100,00 Kč", ""},
        {"a closed refuelling's place changed", refuels([](auto& r) { r[0].m_place = "Jihlava"; }), nullptr, true, "",
         ""},
        {"two refuellings added", refuels([](auto& r) {
             // Added latest first on purpose: the recorded text lists them in time order, February
             // before March. An empty place or a tank that is not full adds nothing to its line.
             r.push_back({At(2026, 3, 1, 10, 0), 10500, 40050, "OMV", true});
             r.push_back({At(2026, 2, 20, 10, 0), 5000, 20000, "", false});
         }),
         "refuel", false, "", "2026-02-20 10:00, 5,000 l, 200,00 Kč\n2026-03-01 10:00, 10,500 l, 400,50 Kč, OMV, plná nádrž"},
        {"the make, printed in the closed book too",
         [](CCar& car, std::string& refusal) { return ChangeMake(car, "Škoda Fabia", &refusal); }, nullptr, true, "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new car for each case, so the indexes and the entry count do not depend on the cases
        // before.
        auto car = ClosedCar();
        const auto odometer = car->m_odometer;
        const auto refuelling = car->m_refuels;
        const std::size_t entries = car->m_history.entries.size();
        std::string refusal;
        // The change returns true only when it recorded an entry. False with an empty refusal
        // means there was nothing to change.
        EXPECT_EQ(c.change(*car, refusal), c.action != nullptr);
        EXPECT_EQ(refusal.empty(), !c.refused) << refusal;
        // The vectors are compared in order, so the reordered readings must leave the car's own
        // order as it was.
        if (!c.action) {
            EXPECT_EQ(car->m_odometer, odometer);
            EXPECT_EQ(car->m_refuels, refuelling);
            EXPECT_EQ(car->m_history.entries.size(), entries);
            continue;
        }
        // Must hold before going on: the lines below read the last entry and the one before it,
        // which the closing left in the history.
        ASSERT_EQ(car->m_history.entries.size(), entries + 1);
        const CHistoryEntry& e = car->m_history.entries.back();
        EXPECT_EQ(e.action, c.action);
        // Zero: the entry belongs to no single journey.
        EXPECT_EQ(e.journey, 0);
        EXPECT_EQ(e.before, c.before);
        EXPECT_EQ(e.after, c.after);
        // The entry's state is the changed document's: not the state before
        // the change, and the saved file verifies whole.
        EXPECT_NE(e.state, car->m_history.entries[entries - 1].state);
        const LoadResult back = LoadDocumentFromBytes(DocumentBytes(*car));
        ASSERT_TRUE(back.car);
        EXPECT_TRUE(VerifyHistory(*back.car, std::nullopt, "").Whole());
    }
}

TEST(LogbookChanges, JourneyNumbersAsRanges)
{
    struct Case {
        std::vector<int> numbers;
        std::size_t limit;
        const char* text;
    };
    // The limit counts ranges, not numbers: six numbers in three ranges with limit 2 keep two
    // ranges and the closing words. Exactly as many ranges as the limit are given in full.
    const Case cases[] = {
        {{}, 20, ""},
        {{7}, 20, "7"},
        {{3, 4, 5, 6, 7, 9, 12}, 20, "3–7, 9, 12"},
        {{1, 2, 4, 5, 7, 8}, 2, "1–2, 4–5, … a další"},
        {{1, 3, 5}, 3, "1, 3, 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeNumbers(c.numbers, c.limit), c.text);
    // 500 journeys set at once: a short text where a limit is asked for, and
    // every journey named by default (the history's entries).
    std::vector<int> many;
    // Odd numbers only, so no two join into a range and 500 separate pieces remain.
    for (int i = 1; i <= 1000; i += 2)
        many.push_back(i);
    EXPECT_LT(DescribeNumbers(many, 20).size(), 120u);
    const std::string all = DescribeNumbers(many);
    EXPECT_EQ(all.find("další"), std::string::npos);
    EXPECT_TRUE(all.starts_with("1, 3, 5, ")) << all;
    EXPECT_TRUE(all.ends_with(", 997, 999")) << all;
}

// A change of 36 separate journeys: its entry names each of them, and the
// filter by journey finds it for exactly those.
TEST(LogbookChanges, AnEntryNamesEveryJourneyItChanged)
{
    auto car = std::make_unique<CCar>();
    // Starts rise by 60, so the journey at list index i has number i + 1.
    for (int i = 0; i < 80; ++i)
        logbookfixture::AddJourney(*car, logbookfixture::At(2024, 1, 1, 8, 0) + 60 * i, "Brno", "Šimek", 10, 20);
    std::vector<CDetailsChange> changes;
    // Even indexes 0 to 70 give the odd numbers 1 to 71, again without neighbours that could
    // merge.
    for (int i = 0; i < 72; i += 2) {
        CJourneyDetails d;
        d.SetKind(JourneyKind::Business);
        changes.push_back({i, d});
    }
    std::vector<CDetailsChange> before;
    std::string refusal;
    ASSERT_TRUE(ChangeJourneyDetails(*car, changes, before, refusal));
    const CHistoryEntry& e = car->m_history.entries.back();
    EXPECT_EQ(e.before.find("další"), std::string::npos) << e.before;
    for (int number = 1; number <= 80; ++number) {
        const bool changed = number % 2 == 1 && number <= 71;
        EXPECT_EQ(FilterHistory(car->m_history, number, "", "").size(), changed ? 1u : 0u) << number;
    }
}

// An entry about several journeys is found when the history is filtered by
// any journey it lists, and by no other.
TEST(LogbookChanges, AnEntryAboutSeveralJourneysIsFoundByEachOfThem)
{
    CHistory history;
    history.entries.resize(2);
    history.entries[0].action = "classify";
    history.entries[0].before = std::string(kSeveralJourneys) + "3–7, 9, 12 (celkem 7): účel: (prázdné)";
    history.entries[1].action = "classify";
    history.entries[1].before = std::string(kSeveralJourneys) + "1–2, 4–5, … a další (celkem 40): druh: nezařazená";
    struct Case {
        std::int64_t journey;
        std::vector<std::size_t> shown; // newest first
    };
    // A shortened list cannot rule out journeys past its last named one, so 7, 8, 9 and 12 also
    // find entry 1. Journey 3 does not, as it falls in the gap between 2 and 4. Number 0 filters
    // nothing out.
    const Case cases[] = {
        {3, {0}}, {5, {1, 0}}, {7, {1, 0}}, {8, {1}}, {9, {1, 0}}, {12, {1, 0}}, {2, {1}}, {0, {1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterHistory(history, c.journey, "", ""), c.shown) << c.journey;
    // A single journey's entry names it in its number, not in its text.
    CHistoryEntry single;
    // With its own number set, the entry's text is not searched, so the 9 in it does not count.
    single.journey = 4;
    single.before = std::string(kSeveralJourneys) + "9";
    EXPECT_FALSE(ListsJourney(single, 9));
}
