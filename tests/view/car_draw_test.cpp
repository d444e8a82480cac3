/*
 * Checks how CCar draws its journey list and how a click finds a row in it. Draw runs against a
 * recording surface that keeps each call as a string, and the expected strings are built with the
 * static functions of the same class, so whole drawings can be compared as lists. Header and Grid
 * give the fixed parts around the rows, and RowCalls cuts one row out of a recording. Drawing and
 * clicking share one geometry: rows are 16 pixels high from y = 30, with up to 100 on a page. The
 * last test checks the scrolling rule built on the same rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/car.h"
#include "model/text.h"
#include "support/duration_texts.h"
#include "view/list_layout.h"
#include "view/recording_surface.h"
#include "support/journeys.h"

namespace {

using S = CRecordingSurface;

// The colours are written out here and not taken from the drawing code, so a changed colour there
// makes a test fail.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kOutside{100, 100, 255};
constexpr Rgb kSaturday{255, 0, 150};
constexpr Rgb kSunday{255, 0, 0};
// Background bands for journeys of type 'B', 'P' and 'S'; type 'J' is drawn without one.
constexpr Rgb kBandB{250, 150, 250};
constexpr Rgb kBandP{200, 200, 250};
constexpr Rgb kBandS{150, 255, 150};
constexpr Rgb kSelected{100, 100, 200};

// The check inside is not fatal: after a failed conversion the test goes on with a start of 0, and
// the failure is still reported.
std::int32_t Start(int y, int mo, int d, int h, int mi)
{
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(y, mo, d, h, mi, s));
    return s;
}

// Texts are given in UTF-8 and converted, because the journey is built with CP1250 strings; the
// expected calls spell them in UTF-8 again. The defaults make an ordinary journey, so a test names
// just what it depends on.
std::unique_ptr<CJourney> J(std::int32_t start, unsigned char type = 'J', const char* dest = "Brno",
                            const char* driver = "Novak", unsigned km = 12, unsigned minutes = 90)
{
    return testdata::MakeJourney({.start = start,
                                  .destination = Utf8ToCp1250(dest),
                                  .driver = Utf8ToCp1250(driver),
                                  .km = km,
                                  .minutes = minutes,
                                  .type = type});
}

// The x positions are also those of the cells below, so a moved column must be changed here and in
// the row tests together.
std::vector<std::string> Header()
{
    return {S::TextColour(kBlack),        S::Text(5, 5, "Číslo"),  S::Text(55, 5, "Cíl cesty"),
            S::Text(285, 5, "Řidič"),       S::Text(450, 5, "Km"),   S::Text(515, 5, "Čas vyjetí"),
            S::Text(655, 5, "Doba")};
}

// Takes the y of the bottom line, which is 35 + 16 * rows: 35 for an empty table, 51 for one row,
// 1635 for a full page. Draw returns 2 more than that. The result has 20 entries: 4 for the two
// upper lines, 14 for the seven verticals and 2 for the bottom.
std::vector<std::string> Grid(int h)
{
    std::vector<std::string> g{S::Move(1, 1), S::Line(696, 1), S::Move(1, 25), S::Line(695, 25)};
    for (int x : {1, 45, 270, 435, 500, 640, 695}) {
        g.push_back(S::Move(x, 1));
        g.push_back(S::Line(x, h));
    }
    g.push_back(S::Move(1, h));
    g.push_back(S::Line(696, h));
    return g;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The calls of one row, from its colours to its last cell.
std::vector<std::string> RowCalls(const std::vector<std::string>& calls, int row)
{
    // A row starts with its white background.
    auto begin = calls.begin();
    // Starts at -1 so that the first white background counts as row 0. The increment stands behind
    // the && and thus runs just for such calls.
    int seen = -1;
    for (auto it = calls.begin(); it != calls.end(); ++it) {
        if (*it == S::BkColour(kWhite) && ++seen == row) {
            begin = it;
            break;
        }
    }
    // For a missing row, seen stops short of the number asked for; the test is marked failed here
    // but goes on.
    EXPECT_EQ(seen, row) << "no row " << row;
    // The search for the end starts one call later, or the row's own white background would end it
    // at once. The last row has no successor and ends at the first MoveTo, where the grid begins.
    auto end = begin + 1;
    while (end != calls.end() && *end != S::BkColour(kWhite) && end->rfind("MoveTo", 0) != 0)
        ++end;
    return std::vector<std::string>(begin, end);
}

TEST(CarDraw, EmptyListDrawsHeaderAndFrame)
{
    CCar car;
    S dc;
    EXPECT_EQ(car.Draw(dc), 37);
    EXPECT_EQ(dc.calls, Concat(Header(), Grid(35)));
    EXPECT_EQ(car.m_count, 0);
}

// The count is set to 0 by hand to show that Draw works it out again, even when the page starts
// past the last journey and no row is drawn.
TEST(CarDraw, FirstBeyondTheEndDrawsTheEmptyTableAndRecounts)
{
    CCar car;
    for (int i = 0; i < 3; ++i)
        car.InsertSorted(J(Start(2024, 3, 6, 9, i)));
    car.m_first = 100;
    car.m_count = 0;
    S dc;
    EXPECT_EQ(car.Draw(dc), 37);
    EXPECT_EQ(dc.calls, Concat(Header(), Grid(35)));
    EXPECT_EQ(car.m_count, 3);
}

// Fixes the order inside a row: background, text colours, then the cells from left to right. The
// outside colour is set first and black replaces it, so the later one holds for the texts. The
// duration of 1505 minutes is 25 * 60 + 5, and the height returned is 37 + 16 = 53.
TEST(CarDraw, OneRowExactCalls)
{
    CCar car;
    car.InsertSorted(J(Start(2024, 3, 6, 9, 5), 'J', "Praha", "Dvořák", 205, 1505)); // a Wednesday
    S dc;
    EXPECT_EQ(car.Draw(dc), 53);
    std::vector<std::string> row{S::BkColour(kWhite),           S::TextColour(kOutside),
                                 S::TextColour(kBlack),         S::Text(5, 30, "    1"),
                                 S::Text(55, 30, "Praha"),      S::Text(285, 30, "Dvořák"),
                                 S::Text(450, 30, "205"),       S::Text(515, 30, "09:05  06.03.2024"),
                                 S::Text(655, 30, "25:05")};
    EXPECT_EQ(dc.calls, Concat(Concat(Header(), row), Grid(51)));
}

// The hundredth row has its text at 30 + 16 * 99 = 1614, and the height is 37 + 16 * 100 = 1637.
// m_count still tells the whole number of journeys, not the rows drawn.
TEST(CarDraw, FullPageStopsAtOneHundredRows)
{
    CCar car;
    for (int i = 0; i < 150; ++i)
        car.InsertSorted(J(Start(2024, 3, 6, 9, 0) + i));
    S dc;
    EXPECT_EQ(car.Draw(dc), 1637);
    EXPECT_EQ(car.m_count, 150);
    const auto last = std::find(dc.calls.begin(), dc.calls.end(), S::Text(5, 1614, "  100"));
    EXPECT_NE(last, dc.calls.end());
    // One more than the rows, since the header's first label also stands at x = 5.
    EXPECT_EQ(std::count_if(dc.calls.begin(), dc.calls.end(),
                            [](const std::string& c) { return c.rfind("Text 5,", 0) == 0; }),
              101);
    // Grid gives 20 calls and is drawn last, so the frame is the end of the recording.
    const std::vector<std::string> tail(dc.calls.end() - 20, dc.calls.end());
    EXPECT_EQ(tail, Grid(1635));
}

// Two steps of 100 lead to m_first 200, which leaves 50 rows. They are numbered from 201 to 250,
// but their positions start at y = 30 again.
TEST(CarDraw, NumberingContinuesOnLaterPages)
{
    CCar car;
    for (int i = 0; i < 250; ++i)
        car.InsertSorted(J(Start(2024, 3, 6, 9, 0) + i));
    car.Recount();
    car.NextPage();
    car.NextPage();
    ASSERT_EQ(car.m_first, 200);
    S dc;
    EXPECT_EQ(car.Draw(dc), 16 * 50 + 37);
    EXPECT_NE(std::find(dc.calls.begin(), dc.calls.end(), S::Text(5, 30, "  201")), dc.calls.end());
    EXPECT_NE(std::find(dc.calls.begin(), dc.calls.end(), S::Text(5, 30 + 16 * 49, "  250")), dc.calls.end());
}

// A start time, the working hours from and to, whether Saturday and Sunday are working days, and
// the text colour that must come out.
struct ColourCase {
    const char* name;
    int day; // March 2024: 6 is a Wednesday, 9 a Saturday, 10 a Sunday
    int hour, minute;
    int fromH, fromM, toH, toM;
    bool saturday, sunday;
    Rgb expected;
};

class RowColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(RowColour, TextColourOfTheRow)
{
    const ColourCase& c = GetParam();
    CCar car;
    // The date is a filler: the journeys are in 2024 and still count as inside these hours, so
    // just the time of day matters.
    car.m_workFrom = CTime(2000, 1, 1, c.fromH, c.fromM, 0);
    car.m_workTo = CTime(2000, 1, 1, c.toH, c.toM, 0);
    car.m_saturday = c.saturday;
    car.m_sunday = c.sunday;
    car.InsertSorted(J(Start(2024, 3, c.day, c.hour, c.minute)));
    S dc;
    car.Draw(dc);
    const auto row = RowCalls(dc.calls, 0);
    // The last text colour before the first cell is the one the texts get.
    std::string last;
    for (const auto& call : row)
        if (call.rfind("TextColor", 0) == 0)
            last = call;
    EXPECT_EQ(last, S::TextColour(c.expected));
    EXPECT_EQ(row.front(), S::BkColour(kWhite));
}

// Both ends belong to the working time: 08:00 and 15:30 are black, 07:59 and 15:31 are not. Hours
// that run past midnight are not wrapped, so with 22:00 to 06:00 both 23:00 and 03:00 are outside.
// On a day off the day's colour wins at any of the hours tried; on a working weekend day the hours
// decide, as in the Sunday evening case.
INSTANTIATE_TEST_SUITE_P(
    CarDraw, RowColour,
    ::testing::Values(ColourCase{"AtWorkStart", 6, 8, 0, 8, 0, 15, 30, false, false, kBlack},
                      ColourCase{"BeforeWorkStart", 6, 7, 59, 8, 0, 15, 30, false, false, kOutside},
                      ColourCase{"AtWorkEnd", 6, 15, 30, 8, 0, 15, 30, false, false, kBlack},
                      ColourCase{"AfterWorkEnd", 6, 15, 31, 8, 0, 15, 30, false, false, kOutside},
                      ColourCase{"AcrossMidnightLate", 6, 23, 0, 22, 0, 6, 0, false, false, kOutside},
                      ColourCase{"AcrossMidnightEarly", 6, 3, 0, 22, 0, 6, 0, false, false, kOutside},
                      ColourCase{"SaturdayOff", 9, 10, 0, 8, 0, 15, 30, false, false, kSaturday},
                      ColourCase{"SaturdayWorking", 9, 10, 0, 8, 0, 15, 30, true, false, kBlack},
                      ColourCase{"SaturdayOffEvening", 9, 20, 0, 8, 0, 15, 30, false, false, kSaturday},
                      ColourCase{"SundayOff", 10, 10, 0, 8, 0, 15, 30, false, false, kSunday},
                      ColourCase{"SundayWorking", 10, 10, 0, 8, 0, 15, 30, false, true, kBlack},
                      ColourCase{"SundayWorkingEvening", 10, 20, 0, 8, 0, 15, 30, false, true, kOutside}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarDraw, TypeBandsAndSelection)
{
    CCar car;
    // Rising starts keep the rows in the order of insertion, which the row numbers below rely on.
    const std::int32_t s = Start(2024, 3, 6, 9, 0);
    car.InsertSorted(J(s, 'B'));
    car.InsertSorted(J(s + 1, 'P'));
    car.InsertSorted(J(s + 2, 'S'));
    car.InsertSorted(J(s + 3, 'J'));
    car.InsertSorted(J(s + 4, 'B'));
    car.m_selected = 4;
    S dc;
    car.Draw(dc);

    // Compares just as many calls as are expected. Each list ends with the row number, which
    // proves that no further band comes between the last fill and the texts.
    auto expectBand = [&](int row, std::vector<std::string> expected) {
        auto calls = RowCalls(dc.calls, row);
        // After the white background and the text colours of the working time.
        std::vector<std::string> head(calls.begin() + 3, calls.begin() + 3 + expected.size());
        EXPECT_EQ(head, expected) << "row " << row;
    };
    expectBand(0, {S::BkColour(kBandB), S::Fill(5, 30, 695, 46, kBandB), S::Text(5, 30, "    1")});
    expectBand(1, {S::BkColour(kBandP), S::Fill(5, 46, 695, 62, kBandP), S::Text(5, 46, "    2")});
    expectBand(2, {S::BkColour(kBandS), S::Fill(5, 62, 695, 78, kBandS), S::Text(5, 62, "    3")});
    expectBand(3, {S::Text(5, 78, "    4")});
    // The selection band is drawn over the type band and the texts stand on it.
    expectBand(4, {S::BkColour(kBandB), S::Fill(5, 94, 695, 110, kBandB), S::BkColour(kSelected),
                   S::Fill(5, 94, 695, 110, kSelected), S::Text(5, 94, "    5")});
}

// The journey has 40 km and 30 minutes, so the missing cells come from its type and not from empty
// values.
TEST(CarDraw, SystemBlockedRowLeavesOutDistanceAndDuration)
{
    CCar car;
    car.InsertSorted(J(Start(2024, 3, 6, 9, 0), 'S', "Blok", "Jan", 40, 30));
    S dc;
    car.Draw(dc);
    auto row = RowCalls(dc.calls, 0);
    std::vector<std::string> texts;
    // The space in the prefix keeps the TextColor calls out of the list.
    for (const auto& c : row)
        if (c.rfind("Text ", 0) == 0)
            texts.push_back(c);
    EXPECT_EQ(texts, (std::vector<std::string>{S::Text(5, 30, "    1"), S::Text(55, 30, "Blok"),
                                               S::Text(285, 30, "Jan"),
                                               S::Text(515, 30, "09:00  06.03.2024")}));
}

// With one journey, 0 is the sole valid selection; 1 is the first index past the end. The journey
// is of type 'J' and has no band of its own, so a single Fill would already be a highlight.
TEST(CarDraw, SelectionOfAMissingRowHighlightsNothing)
{
    CCar car;
    car.InsertSorted(J(Start(2024, 3, 6, 9, 0)));
    for (int sel : {-1, 1, 99}) {
        car.m_selected = sel;
        S dc;
        car.Draw(dc);
        EXPECT_EQ(std::count_if(dc.calls.begin(), dc.calls.end(),
                                [](const std::string& c) { return c.rfind("Fill", 0) == 0; }),
                  0)
            << sel;
    }
}

TEST(CarDraw, DurationKeepsWholeHoursPastADay)
{
    using namespace durationtexts;
    CCar car;
    // The index is used as the minute of the start, so row i shows kMinutes[i]. This needs kCount
    // to stay within 60.
    for (std::size_t i = 0; i < kCount; ++i)
        car.InsertSorted(J(Start(2024, 3, 6, 9, static_cast<int>(i)), 'J', "A", "B", 1, kMinutes[i]));
    S dc;
    car.Draw(dc);
    // Up to "999:59" the column holds the time; a longer one is written to
    // end before the right border.
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::string text = kList.texts[i];
        const int y = 30 + 16 * static_cast<int>(i);
        // The limit of 694 is one pixel left of the border line at 695.
        const std::string call = text.size() <= 6 ? S::Text(655, y, text) : S::TextWithin(655, y, 694, text);
        EXPECT_NE(std::find(dc.calls.begin(), dc.calls.end(), call), dc.calls.end()) << kMinutes[i];
    }
}

// The two sides of the limit: 59999 minutes are 999 * 60 + 59 and fit, one minute more gives the
// seven characters of "1000:00".
TEST(CarDraw, TheLongestDurationTheColumnHoldsIsWrittenAsBefore)
{
    CCar car;
    car.InsertSorted(J(Start(2024, 3, 6, 9, 0), 'J', "A", "B", 1, 59999));
    car.InsertSorted(J(Start(2024, 3, 6, 9, 1), 'J', "A", "B", 1, 60000));
    S dc;
    car.Draw(dc);
    EXPECT_NE(std::find(dc.calls.begin(), dc.calls.end(), S::Text(655, 30, "999:59")), dc.calls.end());
    EXPECT_NE(std::find(dc.calls.begin(), dc.calls.end(), S::TextWithin(655, 46, 694, "1000:00")),
              dc.calls.end());
}

TEST(CarHitTest, RowsOfTheClick)
{
    CCar car;
    const std::int32_t s = Start(2024, 3, 6, 9, 0);
    for (int i = 0; i < 150; ++i)
        car.InsertSorted(J(s + i));
    car.Recount();
    // The row comes from y + sy, less 30, divided by 16: 10 + 200 gives 180 / 16, row 11. The
    // pixel at 30 itself belongs to no row, and 1630 is already below the hundredth.
    struct Case {
        int y, sy, expected;
    } cases[] = {{31, 0, 0},   {45, 0, 0},   {46, 0, 1},     {30, 0, -1},     {0, 0, -1},
                 {10, 200, 11}, {1613, 0, 98}, {1629, 0, 99}, {1630, 0, -1},   {1636, 0, -1},
                 {-5, 40, 0}};
    for (const Case& c : cases) {
        // No case expects 7, so a HitTest that left the old selection in place would be noticed.
        car.m_selected = 7;
        car.HitTest(123, c.y, 999, c.sy);
        EXPECT_EQ(car.m_selected, c.expected) << "y " << c.y << " sy " << c.sy;
    }
}

TEST(CarHitTest, ShortPageAndLaterPages)
{
    CCar car;
    const std::int32_t s = Start(2024, 3, 6, 9, 0);
    for (int i = 0; i < 3; ++i)
        car.InsertSorted(J(s + i));
    // Three rows end before y = 78: (77 - 30) / 16 is 2, while 78 gives 3, which no journey has.
    car.HitTest(0, 77, 0, 0);
    EXPECT_EQ(car.m_selected, 2);
    car.HitTest(0, 78, 0, 0);
    EXPECT_EQ(car.m_selected, -1);
    car.HitTest(0, 93, 0, 0);
    EXPECT_EQ(car.m_selected, -1);

    for (int i = 3; i < 103; ++i)
        car.InsertSorted(J(s + i));
    car.Recount();
    car.NextPage();
    ASSERT_EQ(car.m_first, 100);
    // The selection counts from the top of the page: it is 2 here, not 102.
    car.HitTest(0, 70, 0, 0); // row 2 of the second page
    EXPECT_EQ(car.m_selected, 2);
    car.HitTest(0, 94, 0, 0); // row 3: only 3 journeys on this page
    EXPECT_EQ(car.m_selected, -1);
}

} // namespace

// Where the list scrolls to show a journey, one rule for every window that
// asks (the list's rows are 16 pixels from y = 30).
TEST(ListLayout, ScrollToShowARow)
{
    // A row's top is 30 + 16 * index. A row not wholly in sight is scrolled so that its top lies
    // at half the height: for index 23 that is 398 - 200 = 198.
    const struct {
        int index, scrollY, height, expected;
    } cases[] = {
        {0, 0, 400, 0},         // in sight: stays
        {20, 0, 400, 0},        // row at 350..366, in sight
        {23, 0, 400, 198},      // row at 398..414 is cut: it goes to the middle
        {100, 0, 400, 1430},    // far below
        {100, 1700, 400, 1430}, // above the window
        {100, 1420, 400, 1420}, // whole in sight
        {1, 500, 400, 0},       // near the top: never above 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(listlayout::ScrollYToShowRow(c.index, c.scrollY, c.height), c.expected)
            << c.index << " " << c.scrollY;
    // Ties the constants to RowTop, so that neither can be changed alone.
    EXPECT_EQ(listlayout::RowTop(0), listlayout::kFirstRowY);
    EXPECT_EQ(listlayout::RowTop(3) - listlayout::RowTop(2), listlayout::kRowHeight);
}
