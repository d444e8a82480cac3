#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/car.h"
#include "model/trace.h"

namespace {

std::unique_ptr<CJourney> J(std::int32_t start, const char* dest = "")
{
    auto j = std::make_unique<CJourney>(start);
    j->m_type = 'J';
    j->m_destination = dest;
    return j;
}

// Collects the trace lines written while it lives.
class TraceRecorder {
public:
    TraceRecorder() { m_old = SetTraceSink([this](std::string_view l) { lines.emplace_back(l); }); }
    ~TraceRecorder() { SetTraceSink(std::move(m_old)); }
    std::vector<std::string> lines;

private:
    TraceSink m_old;
};

std::vector<std::string> Destinations(const CCar& car)
{
    std::vector<std::string> out;
    for (const auto& j : car.m_journeys)
        out.push_back(j->m_destination);
    return out;
}

TEST(Car, NewCarHasTheDefaults)
{
    CCar car;
    EXPECT_EQ(car.m_count, 0);
    EXPECT_EQ(car.m_first, 0);
    EXPECT_EQ(car.m_selected, -1);
    EXPECT_EQ(car.m_plate, "ABC1234");
    EXPECT_EQ(car.m_workFrom.GetTime(), 946710000);
    EXPECT_EQ(car.m_workTo.GetTime(), 946737000);
    EXPECT_EQ(car.m_saturday, 0);
    EXPECT_EQ(car.m_sunday, 0);
    EXPECT_FALSE(car.CanEdit());
    EXPECT_FALSE(car.CanNextPage());
    EXPECT_FALSE(car.CanPrevPage());
}

TEST(Car, InsertSortedKeepsStartOrderAndTraces)
{
    struct Step {
        std::int32_t start;
        const char* name;
        std::vector<std::string> trace;
    };
    const std::string in = "VKLADAM DO SEZNAMU", head = "VLOZIL JSEM NA HLAVICKU SEZNAMU";
    const Step steps[] = {
        {100, "a", {in}},            // empty list: head, one line
        {200, "b", {in}},            // later: tail
        {200, "c", {in}},            // same start as the last: after it
        {50, "d", {in, head}},       // earlier than all: head, both lines
        {100, "e", {in}},            // same start as one in the middle: after it
        {-1, "f", {in, head}},       // before 2000: negative, first
    };
    CCar car;
    for (const auto& s : steps) {
        car.m_selected = 3;
        TraceRecorder rec;
        car.InsertSorted(J(s.start, s.name));
        EXPECT_EQ(rec.lines, s.trace) << s.name;
        EXPECT_EQ(car.m_selected, -1);
    }
    EXPECT_EQ(Destinations(car), (std::vector<std::string>{"f", "d", "a", "e", "b", "c"}));
    EXPECT_EQ(car.m_count, 0) << "insertion leaves the stored count alone";
}

TEST(Car, PagingFollowsTheStoredCount)
{
    CCar car;
    for (int i = 0; i < 101; ++i)
        car.InsertSorted(J(i));
    EXPECT_FALSE(car.CanNextPage()) << "not counted yet";
    car.m_count = 100;
    EXPECT_FALSE(car.CanNextPage());
    car.Recount();
    EXPECT_EQ(car.m_count, 101);
    EXPECT_TRUE(car.CanNextPage());
    EXPECT_FALSE(car.CanPrevPage());
    car.m_selected = 5;
    car.NextPage();
    EXPECT_EQ(car.m_first, 100);
    EXPECT_EQ(car.m_selected, 5) << "paging keeps the row";
    EXPECT_EQ(car.GetSelected(), nullptr) << "row 5 of a one-journey page names nothing";
    EXPECT_TRUE(car.CanPrevPage());
    EXPECT_FALSE(car.CanNextPage());
    car.NextPage(); // 200 > 101: nothing
    EXPECT_EQ(car.m_first, 100);
    car.PrevPage();
    EXPECT_EQ(car.m_first, 0);
    car.PrevPage();
    EXPECT_EQ(car.m_first, 0);
    EXPECT_EQ(car.GetSelected(), car.m_journeys.GetAt(5));
}

TEST(Car, NextPageAtExactlyAHundredMovesToAnEmptyPage)
{
    // NextPage allows m_first + 100 == m_count although CanNextPage does not.
    CCar car;
    for (int i = 0; i < 100; ++i)
        car.InsertSorted(J(i));
    car.Recount();
    EXPECT_FALSE(car.CanNextPage());
    car.NextPage();
    EXPECT_EQ(car.m_first, 100);
}

TEST(Car, RemovingAtAnIndexDestroysTheJourney)
{
    CCar car;
    for (int i = 0; i < 3; ++i)
        car.InsertSorted(J(i, std::to_string(i).c_str()));
    EXPECT_TRUE(car.m_journeys.RemoveAt(1));
    EXPECT_FALSE(car.m_journeys.RemoveAt(2));
    EXPECT_FALSE(car.m_journeys.RemoveAt(-1));
    EXPECT_EQ(Destinations(car), (std::vector<std::string>{"0", "2"}));
}

// The list's order flag against a full look at the list.
bool InStartOrder(const CJourneyList& list)
{
    return std::is_sorted(list.begin(), list.end(),
                          [](const auto& a, const auto& b) { return a->m_start < b->m_start; });
}

// The rule by the plain walk from the tail, on starts alone: the index the
// new start goes to and whether that is the head of a non-empty list.
std::pair<int, bool> WalkFromTail(const std::vector<std::int32_t>& starts, std::int32_t start)
{
    int pos = static_cast<int>(starts.size()) - 1;
    while (pos >= 0 && starts[static_cast<std::size_t>(pos)] > start)
        --pos;
    return {pos + 1, !starts.empty() && pos < 0};
}

TEST(Car, InsertSortedFindsThePlaceOfTheWalkOnSortedAndUnsortedLists)
{
    // Random lists, some in start order (the place is then found by halving)
    // and some not (a file may hold its journeys out of order), with few
    // distinct starts so that equal starts are common.
    const std::string in = "VKLADAM DO SEZNAMU", head = "VLOZIL JSEM NA HLAVICKU SEZNAMU";
    std::mt19937 rng(13);
    for (int round = 0; round < 200; ++round) {
        const bool sorted = round % 2 == 0;
        const int size = static_cast<int>(rng() % 40);
        const int spread = 1 + static_cast<int>(rng() % 30);
        std::vector<std::int32_t> starts;
        for (int i = 0; i < size; ++i)
            starts.push_back(static_cast<std::int32_t>(rng() % spread) - spread / 2);
        if (sorted)
            std::sort(starts.begin(), starts.end());
        CCar car;
        for (std::size_t i = 0; i < starts.size(); ++i) // as a file is read: in its order
            car.m_journeys.AddTail(J(starts[i], ("old" + std::to_string(i)).c_str()));
        ASSERT_EQ(car.m_journeys.IsSorted(), InStartOrder(car.m_journeys)) << "round " << round;

        std::vector<std::string> expected = Destinations(car);
        for (int k = 0; k < 20; ++k) {
            const std::int32_t start = static_cast<std::int32_t>(rng() % (spread + 4)) - spread / 2 - 2;
            const std::string name = "new" + std::to_string(k);
            const auto [index, atHead] = WalkFromTail(starts, start);
            starts.insert(starts.begin() + index, start);
            expected.insert(expected.begin() + index, name);

            TraceRecorder rec;
            car.InsertSorted(J(start, name.c_str()));
            const std::vector<std::string> trace = atHead ? std::vector<std::string>{in, head}
                                                          : std::vector<std::string>{in};
            ASSERT_EQ(rec.lines, trace) << "round " << round << " step " << k;
            ASSERT_EQ(Destinations(car), expected) << "round " << round << " step " << k;
            ASSERT_EQ(car.m_journeys.IsSorted(), InStartOrder(car.m_journeys));
        }
    }
}

TEST(Car, TheListKnowsItsOrderThroughEveryChange)
{
    // Every kind of change at random places; the flag must always agree with
    // a full look at the list, also when a removal puts a list back in order.
    std::mt19937 rng(7);
    CJourneyList list;
    for (int step = 0; step < 5000; ++step) {
        const int count = list.GetCount();
        const auto start = static_cast<std::int32_t>(rng() % 8);
        switch (rng() % 6) {
        case 0: list.AddHead(J(start)); break;
        case 1: list.AddTail(J(start)); break;
        case 2: list.InsertAt(static_cast<int>(rng() % static_cast<unsigned>(count + 1)), J(start)); break;
        case 3:
        case 4:
            if (count > 0)
                list.RemoveAt(static_cast<int>(rng() % static_cast<unsigned>(count)));
            break;
        default:
            if (count > 0)
                list.TakeAt(static_cast<int>(rng() % static_cast<unsigned>(count)));
            else
                list.RemoveAll();
            break;
        }
        ASSERT_EQ(list.IsSorted(), InStartOrder(list)) << "step " << step;
    }
    CJourneyList moved = std::move(list);
    EXPECT_EQ(moved.IsSorted(), InStartOrder(moved));
    EXPECT_TRUE(list.IsSorted()); // NOLINT(bugprone-use-after-move): emptied by the move
    EXPECT_TRUE(list.IsEmpty());   // NOLINT(bugprone-use-after-move)
}

// A vector taken over as the list keeps its order and knows whether it is in
// start order; a long list whose journeys lie in memory in another order than
// the list's (as after sorting journeys read in random order) is emptied and
// destroyed as any other.
TEST(Car, AListTakenOverKnowsItsOrderAndALongOneGoesWhateverItsMemory)
{
    std::mt19937 rng(5);
    for (const bool rising : {true, false}) {
        std::vector<std::unique_ptr<CJourney>> journeys;
        for (int i = 0; i < 10000; ++i)
            journeys.push_back(J(static_cast<std::int32_t>(rng() % 1000)));
        std::shuffle(journeys.begin(), journeys.end(), rng); // memory in no order
        if (rising)
            std::stable_sort(journeys.begin(), journeys.end(),
                             [](const auto& a, const auto& b) { return a->m_start < b->m_start; });
        const CJourney* first = journeys.front().get();
        CJourneyList list;
        list.Assign(std::move(journeys));
        ASSERT_EQ(list.GetCount(), 10000);
        EXPECT_EQ(list.GetAt(0), first);
        EXPECT_EQ(list.IsSorted(), rising);
        EXPECT_EQ(list.IsSorted(), InStartOrder(list));
        CJourneyList other = std::move(list);
        list.AddTail(J(1)); // NOLINT(bugprone-use-after-move): emptied by the move
        list = std::move(other);
        EXPECT_EQ(list.GetCount(), 10000);
        if (rising) {
            list.RemoveAll();
            EXPECT_TRUE(list.IsEmpty());
            EXPECT_TRUE(list.IsSorted());
            list.AddTail(J(2));
            EXPECT_EQ(list.GetCount(), 1);
        }
    }
}

} // namespace
