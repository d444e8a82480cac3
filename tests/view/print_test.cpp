/*
 * Checks how a car's journeys are laid out on paper, using a recorder in place of a printer.
 * Answers of the range dialog go through ResolvePrintRange, which yields a range or nothing;
 * CCar::Print then draws the range on a CPrintRecorder, and the tests compare the calls and the
 * texts and lines kept for each page. Cars come from MakeCar, whose journey numbers reappear in
 * the printed columns, so a wrong row or page break shows up as a wrong number. Positions are
 * plain layout units: rows start at y = 130 and follow every 50 units, 60 to a page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/car.h"
#include "model/history.h"
#include "model/text.h"
#include "support/duration_texts.h"
#include "view/print_range.h"
#include "view/print_recorder.h"

namespace {

// Start of 2003-03-14 07:45 local time plus the given minutes.
std::int32_t Start(int plusMinutes = 0)
{
    // Start times count in minutes, so adding 60 moves the printed time from 07:45 to 08:45.
    std::int32_t s = 0;
    EXPECT_TRUE(StartFromLocal(2003, 3, 14, 7, 45, s));
    return s + plusMinutes;
}

// A car of n ordinary journeys, an hour apart, "Cil k" driven by "Ridic k".
std::unique_ptr<CCar> MakeCar(int n)
{
    auto car = std::make_unique<CCar>();
    for (int k = 1; k <= n; ++k) {
        // Rising start times make the sorted insert keep the order of creation: journey k gets the
        // printed number k.
        auto j = std::make_unique<CJourney>(Start(60 * (k - 1)));
        j->m_type = 'J';
        j->m_destination = "Cil " + std::to_string(k);
        j->m_driver = "Ridic " + std::to_string(k);
        j->m_distance = static_cast<std::uint32_t>(k);
        j->m_duration = 75;
        car->InsertSorted(std::move(j));
    }
    car->Recount();
    return car;
}

// Calls Print directly, without ResolvePrintRange, so a test can also hand it ranges that the
// dialog's rule would cut or refuse.
CPrintRecorder Record(CCar& car, int first, int last)
{
    CPrintRecorder rec;
    car.Print(rec, first, last);
    return rec;
}

// The y of a row's texts, with r counted from 0 on its page: the 30th row is RowY(29) = 1580, the
// 60th and last possible one RowY(59) = 3080.
int RowY(int r) { return 130 + 50 * r; }

// The numbers column of a page, top to bottom.
std::vector<std::string> NumberColumn(const CPrintRecorder::Page& p)
{
    std::vector<std::string> out;
    // The column is recognised by x = 1 alone. The heading "Číslo" stands at x = 5 and so stays
    // out, while the words that replace a number in special rows are included.
    for (const auto& t : p.texts)
        if (t.x == 1)
            out.push_back(t.text);
    return out;
}

// Numbers are right-aligned in five places, so 7 becomes "    7" with four blanks and 10000 fills
// the width.
std::string Number(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5d", n);
    return buf;
}

// The lines a page with n rows must carry, in any order.
void ExpectPageGrid(const CPrintRecorder::Page& p, int rows)
{
    // The bottom line lies 55 units below the y of the last row's texts: for 2 rows 235, for 30
    // rows 1635, for 60 rows 3135.
    const int e = 135 + 50 * rows;
    using S = CPrintRecorder::Segment;
    std::vector<S> want = {{1, 1, 2280, 1}, {1, 65, 2280, 65}, {1, 125, 2280, 125},
                           {1, 1, 1, e},    {2280, 1, 2280, e}, {1, e, 2280, e}};
    // The column lines begin at 65, under the band with the car's plate, while the outer frame
    // begins at 1.
    for (int x : {175, 910, 1510, 1670, 2100})
        want.push_back({x, 65, x, e});
    // The wanted lines are all different, so an equal count together with each of them being found
    // rules out extra and doubled lines as well.
    EXPECT_EQ(p.lines.size(), want.size());
    for (const S& s : want)
        EXPECT_TRUE(p.HasLine(s)) << s.x1 << "," << s.y1 << "-" << s.x2 << "," << s.y2;
}

// A job is well formed: one named document, every page started and ended
// once, nothing drawn outside a page.
void ExpectWellFormed(const CPrintRecorder& rec)
{
    // Meant for jobs that print something: front() and back() below need at least one recorded
    // call. Empty jobs are checked by calls.empty() instead.
    EXPECT_EQ(rec.docsStarted, 1);
    EXPECT_EQ(rec.docsEnded, 1);
    EXPECT_EQ(rec.docName, "Tisk cest");
    EXPECT_EQ(rec.calls.front(), "StartDoc Tisk cest");
    EXPECT_EQ(rec.calls.back(), "EndDoc");
    // The recorder writes this marker when something is drawn while no page is open, and then
    // opens a page itself. Such a page has no StartPage call, so the count below would be off too.
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "<outside a page>"), 0);
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "StartPage"),
              static_cast<long>(rec.pages.size()));
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "EndPage"),
              static_cast<long>(rec.pages.size()));
    for (const auto& p : rec.pages)
        EXPECT_TRUE(p.ended);
}

TEST(PrintRange, DialogOpensWithTheSameDefaultsEveryTime)
{
    for (int i = 0; i < 2; ++i) {
        CPrintDlgData d = DefaultPrintDlgData();
        EXPECT_FALSE(d.m_allJourneys);
        EXPECT_EQ(d.m_firstJourney, 1u);
        EXPECT_EQ(d.m_lastJourney, 65u);
    }
}

TEST(PrintRange, RulesOfTheAnswer)
{
    // Expected rule: "all" takes 1 to the count and ignores both fields; otherwise last is cut to
    // the count first and the range is refused if first then lies beyond it. For 50..65 of 30
    // journeys last becomes 30, and 50 > 30 gives nothing.
    struct Case {
        bool all;
        unsigned first, last;
        int count;
        std::optional<PrintRange> want;
    };
    const Case cases[] = {
        {false, 1, 65, 30, PrintRange{1, 30}},     // last cut to the count
        {false, 1, 65, 200, PrintRange{1, 65}},
        {false, 1, 65, 65, PrintRange{1, 65}},
        {true, 1, 65, 130, PrintRange{1, 130}},    // all ignores the fields
        {true, 70, 3, 130, PrintRange{1, 130}},
        {false, 50, 65, 30, std::nullopt},         // first beyond the cut last
        {false, 61, 120, 130, PrintRange{61, 120}},
        {false, 10, 5, 130, std::nullopt},         // first after last
        {false, 3, 3, 10, PrintRange{3, 3}},       // one journey is printed
        {true, 1, 65, 1, PrintRange{1, 1}},        // a car of one journey
        {false, 1, 65, 1, PrintRange{1, 1}},
        {true, 1, 65, 0, std::nullopt},            // an empty car
        {false, 1, 65, 0, std::nullopt},
        {false, 10000, 10000, 10000, PrintRange{10000, 10000}},
    };
    for (const Case& c : cases) {
        CPrintDlgData d;
        d.m_allJourneys = c.all;
        d.m_firstJourney = c.first;
        d.m_lastJourney = c.last;
        EXPECT_EQ(ResolvePrintRange(d, c.count), c.want)
            << c.all << " " << c.first << ".." << c.last << " of " << c.count;
    }
}

TEST(Print, ThirtyJourneysFromTheDefaultsMakeOnePage)
{
    // The default answer 1..65 is cut to 1..30 by the car's count.
    auto car = MakeCar(30);
    auto range = ResolvePrintRange(DefaultPrintDlgData(), car->m_count);
    ASSERT_TRUE(range);
    CPrintRecorder rec = Record(*car, range->first, range->last);
    ExpectWellFormed(rec);
    ASSERT_EQ(rec.pages.size(), 1u);
    const auto& p = rec.pages[0];
    ExpectPageGrid(p, 30);
    // Written as a number, 135 + 50 * 30, so that it also holds ExpectPageGrid's own formula to
    // account.
    EXPECT_TRUE(p.HasLine({1, 1635, 2280, 1635}));
    EXPECT_EQ(p.TextAt(1000, 3200), "Strana: 1");
    std::vector<std::string> numbers = NumberColumn(p);
    ASSERT_EQ(numbers.size(), 30u);
    for (int k = 1; k <= 30; ++k)
        EXPECT_EQ(numbers[k - 1], Number(k));
    EXPECT_EQ(p.TextAt(1, RowY(29)), "   30");
}

TEST(Print, EveryTextOfAPageStandsInItsPlace)
{
    auto car = MakeCar(2);
    // Stored in CP1250 and turned back by the recorder, so the expected calls below are in UTF-8.
    car->m_plate = Utf8ToCp1250("5A2 Ř34");
    CPrintRecorder rec = Record(*car, 1, 2);
    ExpectWellFormed(rec);
    ASSERT_EQ(rec.pages.size(), 1u);
    const auto& p = rec.pages[0];
    // The whole job in its exact order. The verticals and the bottom line come after the rows,
    // because their end depends on the number of rows: 135 + 50 * 2 = 235. The page number keeps
    // its fixed place at 3200 however short the page is.
    const std::vector<std::string> want = {
        // the page's head
        "StartDoc Tisk cest", "StartPage",
        "Text 5,69 Číslo", "Text 195,69 Cíl cesty", "Text 930,69 Řidič", "Text 1530,69 Km",
        "Text 1690,69 Čas vyjetí", "Text 2130,69 Doba", "Text 1000,5 Auto: 5A2 Ř34",
        "Line 1,1-2280,1", "Line 1,65-2280,65", "Line 1,125-2280,125",
        // two rows
        "Text 1,130     1", "Text 195,130 Cil 1", "Text 930,130 Ridic 1", "Text 1530,130 1",
        "Text 1690,130 07:45 14.03.03", "Text 2130,130 01:15",
        "Text 1,180     2", "Text 195,180 Cil 2", "Text 930,180 Ridic 2", "Text 1530,180 2",
        "Text 1690,180 08:45 14.03.03", "Text 2130,180 01:15",
        // the grid, the number, the end
        "Line 1,1-1,235", "Line 2280,1-2280,235", "Line 175,65-175,235", "Line 910,65-910,235",
        "Line 1510,65-1510,235", "Line 1670,65-1670,235", "Line 2100,65-2100,235",
        "Line 1,235-2280,235", "Text 1000,3200 Strana: 1", "EndPage", "EndDoc"};
    EXPECT_EQ(rec.calls, want);
    ExpectPageGrid(p, 2);

    // A car with a history and a closed period prints the very same page:
    // this printout carries nothing of the history.
    std::string message;
    // Both journeys start on 14 March 2003 and so fall into the period closed here. The check is
    // fatal because the comparison below would prove nothing if the closing had failed.
    ASSERT_TRUE(ClosePeriod(*car, "2003-03-31", message)) << message;
    EXPECT_EQ(Record(*car, 1, 2).calls, want);
}

TEST(Print, AllOf130JourneysMakePagesOf60And60And10)
{
    auto car = MakeCar(130);
    CPrintDlgData d = DefaultPrintDlgData();
    d.m_allJourneys = true;
    auto range = ResolvePrintRange(d, car->m_count);
    ASSERT_TRUE(range);
    CPrintRecorder rec = Record(*car, range->first, range->last);
    ExpectWellFormed(rec);
    ASSERT_EQ(rec.pages.size(), 3u);
    // 130 journeys fill two pages of 60 and leave 10 for the third, whose numbers run from 60 * 2
    // + 1 = 121 to 130.
    const int rows[] = {60, 60, 10};
    for (int i = 0; i < 3; ++i) {
        const auto& p = rec.pages[static_cast<std::size_t>(i)];
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(p.TextAt(1000, 3200), "Strana: " + std::to_string(i + 1));
        // MakeCar sets no plate, so this is the one a new CCar brings along.
        EXPECT_EQ(p.TextAt(1000, 5), "Auto: ABC1234");
        // The six column headings share y = 69 and must be repeated on each page.
        EXPECT_EQ(p.TextsAt(69).size(), 6u);
        std::vector<std::string> numbers = NumberColumn(p);
        ASSERT_EQ(static_cast<int>(numbers.size()), rows[i]);
        EXPECT_EQ(numbers.front(), Number(60 * i + 1));
        EXPECT_EQ(numbers.back(), Number(60 * i + rows[i]));
        ExpectPageGrid(p, rows[i]);
    }
}

TEST(Print, ExactlySixtyJourneysFillOnePage)
{
    // 11 to 70 is exactly 60 journeys, and the list goes on to 75. A break made as soon as a page
    // is full, without asking whether a row follows, would add an empty second page here.
    auto car = MakeCar(75);
    CPrintRecorder rec = Record(*car, 11, 70);
    ExpectWellFormed(rec);
    ASSERT_EQ(rec.pages.size(), 1u);
    const auto& p = rec.pages[0];
    // The last row a page can hold: 130 + 50 * 59 = 3080.
    EXPECT_EQ(p.TextAt(1, 3080), "   70");
    EXPECT_EQ(p.TextAt(1, 130), "   11");
    EXPECT_TRUE(p.HasLine({1, 3135, 2280, 3135}));
    ExpectPageGrid(p, 60);
    EXPECT_EQ(p.TextAt(1000, 3200), "Strana: 1");
}

TEST(Print, ARangeFrom61NumbersItsFirstPageOne)
{
    auto car = MakeCar(130);
    // 65 journeys make pages of 60 and 5. The page number counts from the start of the job:
    // journey 61 would open page 2 of a full printout but stands on page 1 here, and 121 opens
    // page 2.
    CPrintRecorder rec = Record(*car, 61, 125);
    ExpectWellFormed(rec);
    ASSERT_EQ(rec.pages.size(), 2u);
    EXPECT_EQ(rec.pages[0].TextAt(1, 130), "   61");
    EXPECT_EQ(rec.pages[0].TextAt(1000, 3200), "Strana: 1");
    EXPECT_EQ(rec.pages[1].TextAt(1, 130), "  121");
    EXPECT_EQ(NumberColumn(rec.pages[1]).size(), 5u);
    EXPECT_EQ(rec.pages[1].TextAt(1000, 3200), "Strana: 2");
}

TEST(Print, EmptyRangesPrintNothing)
{
    auto car = MakeCar(30);
    // First 50, last 65 of 30 journeys: the dialog's answer is refused ...
    CPrintDlgData d = DefaultPrintDlgData();
    d.m_firstJourney = 50;
    EXPECT_FALSE(ResolvePrintRange(d, car->m_count));
    // ... and the routine itself begins no job for a range without journeys.
    for (auto [first, last] : {std::pair{50, 30}, {50, 65}, {31, 40}, {5, 4}, {0, 0}}) {
        CPrintRecorder rec = Record(*car, first, last);
        EXPECT_TRUE(rec.calls.empty()) << first << ".." << last;
    }
    CCar empty;
    CPrintRecorder rec = Record(empty, 1, 65);
    EXPECT_TRUE(rec.calls.empty());
}

TEST(Print, OneJourneyIsPrinted)
{
    auto one = MakeCar(1);
    CPrintDlgData all = DefaultPrintDlgData();
    all.m_allJourneys = true;
    // Both ways to the same range: "all" gives 1..1 from the count, the default 1..65 is cut down
    // to it.
    for (const CPrintDlgData& d : {all, DefaultPrintDlgData()}) {
        auto range = ResolvePrintRange(d, one->m_count);
        ASSERT_TRUE(range);
        CPrintRecorder rec = Record(*one, range->first, range->last);
        ExpectWellFormed(rec);
        ASSERT_EQ(rec.pages.size(), 1u);
        EXPECT_EQ(NumberColumn(rec.pages[0]), std::vector<std::string>{"    1"});
        ExpectPageGrid(rec.pages[0], 1);
        // One row puts the bottom line at 135 + 50 = 185.
        EXPECT_TRUE(rec.pages[0].HasLine({1, 185, 2280, 185}));
    }
    // first = last in a longer list
    auto car = MakeCar(10);
    CPrintRecorder rec = Record(*car, 7, 7);
    ExpectWellFormed(rec);
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(NumberColumn(rec.pages[0]), std::vector<std::string>{"    7"});
    // Journey 7 is printed in the first row's place, since rows are counted from the start of the
    // page and not of the list.
    EXPECT_EQ(rec.pages[0].TextAt(195, 130), "Cil 7");
}

TEST(Print, SpecialRowsSpellOutTheirTypeWithoutShiftingNumbers)
{
    auto car = MakeCar(6);
    // GetAt counts from 0, so index 1 is the journey printed as number 2.
    car->m_journeys.GetAt(1)->m_type = 'B';
    car->m_journeys.GetAt(3)->m_type = 'P';
    car->m_journeys.GetAt(4)->m_type = 'S';
    car->m_journeys.GetAt(5)->m_type = 0; // undefined: a number like 'J'
    CPrintRecorder rec = Record(*car, 1, 6);
    ExpectWellFormed(rec);
    ASSERT_EQ(rec.pages.size(), 1u);
    const auto& p = rec.pages[0];
    // A special row still uses up its number: 3 follows BREAK and 6 follows BLOCK.
    EXPECT_EQ(NumberColumn(p),
              (std::vector<std::string>{"    1", "BREAK", "    3", "PAUSE", "BLOCK", "    6"}));
    // 'P' keeps its distance and duration; 'S' leaves both out.
    EXPECT_EQ(p.TextsAt(RowY(3)),
              (std::vector<std::string>{"PAUSE", "Cil 4", "Ridic 4", "4", "10:45 14.03.03", "01:15"}));
    EXPECT_EQ(p.TextsAt(RowY(4)),
              (std::vector<std::string>{"BLOCK", "Cil 5", "Ridic 5", "11:45 14.03.03"}));
    EXPECT_EQ(p.TextAt(1530, RowY(4)), "<none>");
    EXPECT_EQ(p.TextAt(2130, RowY(4)), "<none>");
}

TEST(Print, StartHasATwoDigitYearAndDurationKeepsWholeHours)
{
    CCar car;
    auto j = std::make_unique<CJourney>(Start());
    j->m_type = 'J';
    j->m_destination = Utf8ToCp1250("Plzeň");
    // The largest value of 32 bits: handled as a signed number anywhere on the way, it would print
    // as -1.
    j->m_distance = 4294967295u;
    j->m_duration = 1505; // a day, an hour and five minutes: 25 hours
    car.InsertSorted(std::move(j));
    car.Recount();
    CPrintRecorder rec = Record(car, 1, 1);
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(rec.pages[0].TextAt(1690, 130), "07:45 14.03.03");
    EXPECT_EQ(rec.pages[0].TextAt(2130, 130), "25:05");
    EXPECT_EQ(rec.pages[0].TextAt(1530, 130), "4294967295");
    EXPECT_EQ(rec.pages[0].TextAt(195, 130), "Plzeň");
}

TEST(Print, DurationsPastADay)
{
    using namespace durationtexts;
    CCar car;
    for (std::size_t i = 0; i < kCount; ++i) {
        // Starts one minute apart keep the table's order through the sorted insert, so entry i is
        // printed in row i.
        auto j = std::make_unique<CJourney>(Start() + static_cast<std::int32_t>(i));
        j->m_type = 'J';
        j->m_duration = kMinutes[i];
        car.InsertSorted(std::move(j));
    }
    car.Recount();
    CPrintRecorder rec = Record(car, 1, static_cast<int>(kCount));
    // The rows are looked up on the first page, so the table must fit on one, that is hold at most
    // 60 entries.
    ASSERT_EQ(rec.pages.size(), 1u);
    for (std::size_t i = 0; i < kCount; ++i)
        EXPECT_EQ(rec.pages[0].TextAt(2130, RowY(static_cast<int>(i))), kPrintout.texts[i]) << kMinutes[i];
    // Only the times longer than "999:59" are written to end before the
    // page's right line.
    using Seg = CPrintRecorder::Segment;
    std::vector<Seg> within;
    // "999:59" has 6 characters, so a longer text means 1000 hours or more. Such a time has to end
    // before x = 2270, which is 10 units short of the frame line at 2280.
    for (std::size_t i = 0; i < kCount; ++i)
        if (std::string(kPrintout.texts[i]).size() > 6)
            within.push_back({2130, RowY(static_cast<int>(i)), 2270, 0});
    EXPECT_EQ(rec.pages[0].rightEdges, within);
    // Makes sure the table really holds such long times; with none, the comparison above could
    // pass with two empty lists.
    EXPECT_EQ(within.size(), 2u);
}

TEST(Print, ARangeBeyondTheListStopsAtItsEnd)
{
    auto car = MakeCar(30);
    // Print must go by the journeys really in the list. Trusting this count, or the range made
    // from it, would run past the 30th journey and put the bottom line too low.
    car->m_count = 90; // a stale count from an earlier paint
    CPrintRecorder rec = Record(*car, 1, 90);
    ExpectWellFormed(rec);
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(NumberColumn(rec.pages[0]).size(), 30u);
    EXPECT_TRUE(rec.pages[0].HasLine({1, 1635, 2280, 1635}));
}

} // namespace
