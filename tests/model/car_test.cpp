#include <gtest/gtest.h>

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

} // namespace
