/*
 * Checks the totals that a summary gives for a car's journeys against figures counted by hand,
 * then the dates, texts, Czech order and business shares that go with them. Most summary tests
 * build a car with MakeCar, run ComputeSummary for one grouping and period, and turn the result
 * through Groups into key and totals pairs that gtest can compare and print. The fixture's 12
 * journeys, 345 km and 2002 minutes are spread over these expectations, so a change to the fixture
 * moves figures in many tests at once. Cars are built inside the tests, so one test may change its
 * journeys without touching another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "model/car.h"
#include "model/czech_collate.h"
#include "model/summary.h"
#include "model/text.h"
#include "support/summary_fixture.h"

namespace {

using summaryfixture::MakeCar;

// One expected group. The totals are filled by position: journeys, km, minutes, journeys and km
// outside the working time, then the three distances by kind with the unclassified km last. A new
// or moved member of SummaryTotals shifts the figures in the tables below.
struct Expected {
    std::string key; // UTF-8
    SummaryTotals totals;
};

// Keeps the order of the groups, so comparing the result with a table also checks the sorting.
// Only driver keys are converted, because they are in code page 1250 while the tables here are
// written in UTF-8.
std::vector<Expected> Groups(const CSummary& s)
{
    std::vector<Expected> out;
    for (const SummaryGroup& g : s.groups)
        out.push_back({s.by == SummaryGrouping::Driver ? Cp1250ToUtf8(g.key) : g.key, g.totals});
    return out;
}

// Found through the type of its arguments when std::vector compares its elements, which is what
// EXPECT_EQ on two lists of groups needs.
bool operator==(const Expected& a, const Expected& b) { return a.key == b.key && a.totals == b.totals; }

// gtest calls this by its name and signature when a comparison fails. It prints the key and five
// totals, without the distances by kind, so two lines that look equal may still differ in one of
// those.
void PrintTo(const Expected& e, std::ostream* os)
{
    *os << e.key << " {" << e.totals.journeys << ", " << e.totals.distance << ", " << e.totals.duration << ", "
        << e.totals.outsideJourneys << ", " << e.totals.outsideDistance << "}";
}

// Builds a period from texts like "2024-02-01". A null pointer leaves that side open, and so does
// a text that ParseDay refuses, so a mistyped date here widens the period instead of failing the
// test.
SummaryPeriod Period(const char* from, const char* to)
{
    SummaryPeriod p;
    CDate d;
    if (from && ParseDay(from, d))
        p.from = d;
    if (to && ParseDay(to, d))
        p.to = d;
    return p;
}

// --- the hand-counted totals ---------------------------------------------------

TEST(Summary, ByMonthSplitsAtMidnightOfTheLastDay)
{
    auto car = MakeCar();
    const CSummary s = ComputeSummary(*car, SummaryGrouping::Month, SummaryPeriod());
    // The rows add up to the total checked below: 1 + 7 + 2 + 2 = 12 journeys and 10 + 220 + 95 +
    // 20 = 345 km.
    const std::vector<Expected> expected{
        {"2024-01", {1, 10, 30, 1, 10, 0, 0, 10}},
        {"2024-02", {7, 220, 395, 3, 40, 0, 0, 220}},
        {"2024-03", {2, 95, 1540, 1, 70, 0, 0, 95}},
        {"2024-10", {2, 20, 37, 1, 8, 0, 0, 20}},
    };
    EXPECT_EQ(Groups(s), expected);
    EXPECT_EQ(s.total, (SummaryTotals{12, 345, 2002, 6, 128, 0, 0, 345}));
    // 33 hours are 1980 minutes, and the 22 left over make 2002.
    EXPECT_EQ(FormatHours(s.total.duration), "33:22");
    // The indexes are positions in the car's list of journeys, counted from 0, so 12 journeys end
    // at 11.
    EXPECT_EQ(s.firstIndex, 0);
    EXPECT_EQ(s.lastIndex, 11);
    // The first journey of a group is where the list shows it.
    EXPECT_EQ(s.groups[1].firstIndex, 1);
    // One journey in January and seven in February come before it, at positions 0 to 7.
    EXPECT_EQ(s.groups[2].firstIndex, 8);
}

TEST(Summary, ByDriverInCzechOrder)
{
    auto car = MakeCar();
    const CSummary s = ComputeSummary(*car, SummaryGrouping::Driver, SummaryPeriod());
    // Č, Ř, Š and Ž follow C, R, S and Z as letters of their own, and Ch comes after H, so Chalupa
    // stands behind Hrubý. A plain comparison of bytes would give another order.
    const std::vector<Expected> expected{
        {"Cibulka", {2, 55, 95, 0, 0, 0, 0, 55}},  {"Čermák", {1, 20, 45, 1, 20, 0, 0, 20}}, {"Hrubý", {1, 5, 10, 1, 5, 0, 0, 5}},
        {"Chalupa", {2, 48, 102, 1, 8, 0, 0, 48}}, {"Rybář", {1, 15, 20, 1, 15, 0, 0, 15}},  {"Řezník", {1, 50, 100, 0, 0, 0, 0, 50}},
        {"Šimek", {2, 22, 55, 1, 10, 0, 0, 22}},   {"Zeman", {1, 60, 70, 0, 0, 0, 0, 60}},   {"Žák", {1, 70, 1505, 1, 70, 0, 0, 70}},
    };
    EXPECT_EQ(Groups(s), expected);
    EXPECT_EQ(s.total, (SummaryTotals{12, 345, 2002, 6, 128, 0, 0, 345}));
}

TEST(Summary, ByTypeWithOtherCodesLast)
{
    auto car = MakeCar();
    const CSummary s = ComputeSummary(*car, SummaryGrouping::Type, SummaryPeriod());
    // The known codes come in alphabetical order. "other" is a key of its own for the remaining
    // codes and is turned into Czech only for display.
    const std::vector<Expected> expected{
        {"B", {1, 30, 60, 0, 0, 0, 0, 30}},     {"J", {7, 202, 1760, 4, 115, 0, 0, 202}}, {"P", {2, 48, 102, 1, 8, 0, 0, 48}},
        {"S", {1, 5, 10, 1, 5, 0, 0, 5}},      {"other", {1, 60, 70, 0, 0, 0, 0, 60}},
    };
    EXPECT_EQ(Groups(s), expected);
}

TEST(Summary, ByDayWithinAPeriodBothDaysIncluded)
{
    auto car = MakeCar();
    const CSummary s = ComputeSummary(*car, SummaryGrouping::Day, Period("2024-02-01", "2024-02-04"));
    // A day without journeys gets no group: 2024-02-02 lies in the period but has no row.
    const std::vector<Expected> expected{
        {"2024-02-01", {4, 95, 205, 2, 25, 0, 0, 95}},
        {"2024-02-03", {2, 65, 120, 1, 15, 0, 0, 65}},
        {"2024-02-04", {1, 60, 70, 0, 0, 0, 0, 60}},
    };
    EXPECT_EQ(Groups(s), expected);
    EXPECT_EQ(s.total, (SummaryTotals{7, 220, 395, 3, 40, 0, 0, 220}));
    // January's single journey at position 0 is left out, so the seven journeys of the period take
    // positions 1 to 7. The indexes refer to the whole list, not to the period.
    EXPECT_EQ(s.firstIndex, 1);
    EXPECT_EQ(s.lastIndex, 7);
}

// The flags say whether Saturday and Sunday count as working days. They may change only the two
// totals outside the working time; journeys, km and minutes stay the same in each case.
struct WeekendCase {
    const char* name;
    bool saturday, sunday;
    SummaryTotals total;
};

class SummaryWeekend : public ::testing::TestWithParam<WeekendCase> {};

TEST_P(SummaryWeekend, OutsideTheWorkingTimeFollowsTheWeekendFlags)
{
    const WeekendCase& c = GetParam();
    auto car = MakeCar(c.saturday, c.sunday);
    EXPECT_EQ(ComputeSummary(*car, SummaryGrouping::Month, SummaryPeriod()).total, c.total);
}

// With Saturday off, the 50 km journey of 2024-02-03 joins those outside: 6 + 1 = 7 journeys and
// 128 + 50 = 178 km. With Sunday off as well, three more of 60, 25 and 12 km join, which gives 10
// and 275. The names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Summary, SummaryWeekend,
                         ::testing::Values(WeekendCase{"BothWorking", true, true, {12, 345, 2002, 6, 128, 0, 0, 345}},
                                           WeekendCase{"SaturdayOff", false, true, {12, 345, 2002, 7, 178, 0, 0, 345}},
                                           WeekendCase{"WeekendOff", false, false, {12, 345, 2002, 10, 275, 0, 0, 345}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A null from or to means that the period has no bound on that side.
struct PeriodCase {
    const char* name;
    const char* from;
    const char* to;
    SummaryTotals total;
};

class SummaryPeriods : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(SummaryPeriods, PeriodBoundsAreLocalStartDates)
{
    const PeriodCase& c = GetParam();
    auto car = MakeCar();
    EXPECT_EQ(ComputeSummary(*car, SummaryGrouping::Month, Period(c.from, c.to)).total, c.total);
}

// The first two cases meet at midnight between January and February and must share the journeys
// without a gap or an overlap: 1 + 11 = 12 journeys, 10 + 335 = 345 km. A period whose first day
// is after its last gives empty totals, not an error.
INSTANTIATE_TEST_SUITE_P(
    Summary, SummaryPeriods,
    ::testing::Values(PeriodCase{"UpToTheLastDayOfJanuary", nullptr, "2024-01-31", {1, 10, 30, 1, 10, 0, 0, 10}},
                      PeriodCase{"FromTheFirstDayOfFebruary", "2024-02-01", nullptr, {11, 335, 1972, 5, 118, 0, 0, 335}},
                      PeriodCase{"SpringChangeDay", "2024-03-31", "2024-03-31", {2, 95, 1540, 1, 70, 0, 0, 95}},
                      PeriodCase{"AutumnChangeDay", "2024-10-27", "2024-10-27", {2, 20, 37, 1, 8, 0, 0, 20}},
                      PeriodCase{"NoJourneys", "2024-05-01", "2024-05-31", {}},
                      PeriodCase{"FromAfterTo", "2024-03-01", "2024-02-01", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The day of the spring change has 23 hours: a journey at 0:30 the next
// day belongs to the next day, also right after journeys of the change day
// (the first of them before the clocks moved, at 1:30).
TEST(Summary, ByDayAfterTheSpringChange)
{
    CCar car;
    const int times[][5] = {{2024, 3, 31, 1, 30}, {2024, 3, 31, 23, 30}, {2024, 4, 1, 0, 30}, {2024, 4, 1, 23, 59},
                            {2024, 4, 2, 0, 0}};
    // Distances of 1, 10, 100, 1000 and 10000 km let the digits of a sum show which journeys went
    // into a group.
    std::uint32_t km = 1;
    for (const auto& t : times) {
        std::int32_t start = 0;
        // Goes through the local clock, so the start takes the clock change into account. The
        // assertion stops the test if a local time can't be converted.
        ASSERT_TRUE(StartFromLocal(t[0], t[1], t[2], t[3], t[4], start));
        auto j = std::make_unique<CJourney>(start);
        j->m_type = 'J';
        j->m_destination = "Brno";
        j->m_driver = "Jan";
        j->m_distance = km;
        j->m_duration = 10;
        km *= 10;
        car.InsertSorted(std::move(j));
    }
    const CSummary s = ComputeSummary(car, SummaryGrouping::Day, SummaryPeriod());
    ASSERT_EQ(s.groups.size(), 3u);
    EXPECT_EQ(s.groups[0].key, "2024-03-31");
    // 1 + 10, the journeys at 1:30 and 23:30. A day taken as 24 hours from midnight would also
    // take in the one at 0:30, which starts 23 and a half hours after it, and give 111.
    EXPECT_EQ(s.groups[0].totals.distance, 11);
    EXPECT_EQ(s.groups[1].key, "2024-04-01");
    // 100 + 1000: the last minute of the day still belongs here, while 0:00 opens the next group.
    EXPECT_EQ(s.groups[1].totals.distance, 1100);
    EXPECT_EQ(s.groups[2].key, "2024-04-02");
    EXPECT_EQ(s.groups[2].totals.distance, 10000);
}

TEST(Summary, EmptyPeriodHasNoGroups)
{
    auto car = MakeCar();
    const CSummary s = ComputeSummary(*car, SummaryGrouping::Day, Period("2024-05-01", "2024-05-31"));
    EXPECT_TRUE(s.groups.empty());
    // With no journey in the period there is no position to point at, and -1 stands for that.
    EXPECT_EQ(s.firstIndex, -1);
}

TEST(Summary, CancelledComputationGivesNoResult)
{
    CCar car;
    // The starts rise with i, so adding at the tail already leaves the list sorted. The long list
    // gives the computation plenty of work during which it can ask whether to stop.
    for (int i = 0; i < 200000; ++i)
        car.m_journeys.AddTail(std::make_unique<CJourney>(i));
    CSummary s;
    EXPECT_FALSE(ComputeSummary(car, SummaryGrouping::Month, SummaryPeriod(), s, [] { return true; }));
    // Uses the same summary object again after the cancelled run. The exact count below shows that
    // nothing from that run is added to the new one.
    EXPECT_TRUE(ComputeSummary(car, SummaryGrouping::Month, SummaryPeriod(), s, [] { return false; }));
    EXPECT_EQ(s.total.journeys, 200000);
}

// --- dates, periods, texts -------------------------------------------------------

TEST(Summary, DatesAreStrictAndMustExist)
{
    CDate d;
    EXPECT_TRUE(ParseDay("2024-02-29", d));
    EXPECT_EQ(d, (CDate{2024, 2, 29}));
    // Covers days and months that don't exist, such as 29 February in a year that isn't a leap
    // year, then missing leading zeros, a short year, wrong separators, empty text and text after
    // the date.
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-1-01", "24-01-01", "2024-01-32",
                            "2024/01/01", "", "2024-01-01x"})
        EXPECT_FALSE(ParseDay(bad, d)) << bad;
}

TEST(Summary, QuickChoicesAroundTheTurnOfTheYear)
{
    const CDate today{2024, 1, 15};
    EXPECT_EQ(QuickChoice(QuickPeriod::ThisMonth, today), Period("2024-01-01", "2024-01-31"));
    // Last month seen from January lies in the year before.
    EXPECT_EQ(QuickChoice(QuickPeriod::LastMonth, today), Period("2023-12-01", "2023-12-31"));
    EXPECT_EQ(QuickChoice(QuickPeriod::ThisYear, today), Period("2024-01-01", "2024-12-31"));
    EXPECT_EQ(QuickChoice(QuickPeriod::LastYear, today), Period("2023-01-01", "2023-12-31"));
    EXPECT_TRUE(QuickChoice(QuickPeriod::All, today).IsAll());
    // From the 31st, last month must end on 29 February, the real end of the shorter month, and
    // not run over into March.
    EXPECT_EQ(QuickChoice(QuickPeriod::LastMonth, CDate{2024, 3, 31}), Period("2024-02-01", "2024-02-29"));
}

TEST(Summary, TextsForPeople)
{
    // 125 * 60 + 30 = 7530. The hours run on past 24 and are not turned into days.
    EXPECT_EQ(FormatHours(7530), "125:30");
    EXPECT_EQ(FormatHours(5), "0:05");
    EXPECT_EQ(PeriodText(Period("2024-01-01", "2024-01-31")), "01.01.2024 – 31.01.2024");
    EXPECT_EQ(PeriodText(SummaryPeriod()), "všechny cesty");
    EXPECT_EQ(GroupDisplayKey(SummaryGrouping::Month, "2024-03"), "březen 2024");
    EXPECT_EQ(GroupDisplayKey(SummaryGrouping::Day, "2024-03-05"), "05.03.2024");
    EXPECT_EQ(GroupDisplayKey(SummaryGrouping::Type, "other"), "jiný typ");
    EXPECT_EQ(TotalsLine(SummaryTotals{12, 345, 2002, 6, 128, 0, 0, 345}),
              "Celkem: 12 cest, 345 km, doba 33:22; mimo pracovní dobu: 6 cest, 128 km");
    // These totals don't describe real journeys, as more lie outside the working time than there
    // are in total. They only bring the forms for 1 and for 2 into one line.
    EXPECT_EQ(TotalsLine(SummaryTotals{1, 5, 60, 2, 3, 0, 0, 5}),
              "Celkem: 1 cesta, 5 km, doba 1:00; mimo pracovní dobu: 2 cesty, 3 km");
    // Czech uses one form for 1, another for 2 to 4 and a third for 0 and from 5 up; 22 takes the
    // third form although it ends in 2.
    const struct {
        int n;
        const char* text;
    } counts[] = {{0, "0 cest"}, {1, "1 cesta"}, {2, "2 cesty"}, {4, "4 cesty"}, {5, "5 cest"}, {22, "22 cest"}};
    for (const auto& c : counts)
        EXPECT_EQ(JourneyCount(c.n), c.text);
}

TEST(Summary, ShowJourneyInListSetsPageAndRow)
{
    CCar car;
    for (int i = 0; i < 250; ++i)
        car.InsertSorted(std::make_unique<CJourney>(i));
    ASSERT_TRUE(ShowJourneyInList(car, 234));
    // Position 234 is split into the start of its page, 200, and the row within that page, 34.
    EXPECT_EQ(car.m_first, 200);
    EXPECT_EQ(car.m_selected, 34);
    EXPECT_EQ(car.GetSelected(), car.m_journeys.GetAt(234));
    // 250 is one past the last position, 249. The call is refused and the page stays where it was.
    EXPECT_FALSE(ShowJourneyInList(car, 250));
    EXPECT_EQ(car.m_first, 200);
}

// --- Czech order -------------------------------------------------------------------

TEST(CzechCollation, LettersOfTheirOwnAndTies)
{
    // Each text sorts before the next one.
    const char* ordered[] = {"",      "Adam",  "Ádam",  "Bedřich", "Cyril",   "Čapek",  "Ďáblík",  "Dušan",
                             "Hugo",  "Chrudoš", "Igor", "Radek",   "Rudolf",  "Řehoř",  "Sedlák",  "Stanislav",
                             "Šárka", "Tomáš",  "Zbyněk", "Zuzana", "Žaneta"};
    // Compares neighbours in both directions, so a comparison that gave the same sign whichever
    // text came first would fail.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        // CompareCzech works on code page 1250, hence the conversion. Below, \xE1 is á in that
        // code page.
        const std::string a = Utf8ToCp1250(ordered[i]), b = Utf8ToCp1250(ordered[i + 1]);
        EXPECT_LT(CompareCzech(a, b), 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(CompareCzech(b, a), 0) << ordered[i + 1] << " > " << ordered[i];
    }
    EXPECT_LT(CompareCzech("novak", "Novak"), 0);       // lower case first when all else ties
    EXPECT_LT(CompareCzech("Novak", "Nov\xE1k"), 0);    // the accent breaks the tie after the letters
    EXPECT_LT(CompareCzech("Nov\xE1k", "Novakova"), 0); // the letters count first
    EXPECT_LT(CompareCzech("Jan 2", "Jana"), 0);
    EXPECT_EQ(CompareCzech("Chalupa", "Chalupa"), 0);
}

} // namespace

namespace {

// Business, private and unclassified km in every grouping, and the kind as a
// grouping of its own.
TEST(Summary, KindsOfJourneys)
{
    auto car = MakeCar();
    // Journeys 0 to 2 get a kind and the other nine stay unclassified, which is what the group
    // counts further down rely on.
    car->m_journeys.GetAt(0)->m_details.Edit().SetKind(JourneyKind::Business);
    car->m_journeys.GetAt(1)->m_details.Edit().SetKind(JourneyKind::Private);
    car->m_journeys.GetAt(2)->m_details.Edit().SetKind(JourneyKind::Business);
    const std::int64_t business = car->m_journeys.GetAt(0)->m_distance + car->m_journeys.GetAt(2)->m_distance;
    const std::int64_t privateKm = car->m_journeys.GetAt(1)->m_distance;
    for (SummaryGrouping by : {SummaryGrouping::Month, SummaryGrouping::Driver, SummaryGrouping::Type,
                               SummaryGrouping::Day, SummaryGrouping::Kind}) {
        const CSummary s = ComputeSummary(*car, by, SummaryPeriod());
        EXPECT_EQ(s.total.businessDistance, business) << GroupingName(by);
        EXPECT_EQ(s.total.privateDistance, privateKm) << GroupingName(by);
        EXPECT_EQ(s.total.unclassifiedDistance, 345 - business - privateKm) << GroupingName(by);
        std::int64_t sum = 0;
        // Each journey must land in exactly one group and one kind, so the three distances over
        // the groups add up to 345 whatever the grouping.
        for (const SummaryGroup& g : s.groups)
            sum += g.totals.businessDistance + g.totals.privateDistance + g.totals.unclassifiedDistance;
        EXPECT_EQ(sum, 345) << GroupingName(by);
    }
    const CSummary s = ComputeSummary(*car, SummaryGrouping::Kind, SummaryPeriod());
    ASSERT_EQ(s.groups.size(), 3u);
    EXPECT_EQ(s.groups[0].key, "business");
    EXPECT_EQ(s.groups[0].totals.journeys, 2);
    EXPECT_EQ(s.groups[0].totals.distance, business);
    EXPECT_EQ(s.groups[1].key, "private");
    EXPECT_EQ(s.groups[2].key, "unclassified");
    EXPECT_EQ(s.groups[2].totals.journeys, 9);
    EXPECT_EQ(GroupDisplayKey(SummaryGrouping::Kind, "business"), "služební");
    SummaryGrouping parsed;
    ASSERT_TRUE(ParseGrouping("kind", parsed));
    EXPECT_EQ(parsed, SummaryGrouping::Kind);
}

// The business share of all km and of the classified km, in tenths of a per
// cent rounded half up: the one figure the window, the printouts, the
// report and the spreadsheet show.
TEST(SummaryShares, OfAllKmAndOfTheClassifiedKm)
{
    // A dash means that there is nothing to divide by. With only unclassified km the share of all
    // km is a real 0, while the share of the classified km doesn't exist.
    const struct {
        const char* name;
        std::int64_t business, privateKm, unclassified;
        const char* ofAll;
        const char* ofClassified;
    } cases[] = {
        {"no km", 0, 0, 0, "–", "–"},
        {"only unclassified km", 0, 0, 150, "0,0 %", "–"},
        {"business and unclassified", 30, 0, 70, "30,0 %", "100,0 %"},
        {"all three", 30, 40, 150, "13,6 %", "42,9 %"},
        {"only private", 0, 25, 0, "0,0 %", "0,0 %"},
        {"half up: 1 of 8 is 12,5 %", 1, 7, 0, "12,5 %", "12,5 %"},
        {"half up: 1 of 16 is 6,25 %", 1, 15, 0, "6,3 %", "6,3 %"},
        {"118 of 622", 118, 40, 464, "19,0 %", "74,7 %"},
    };
    for (const auto& c : cases) {
        SummaryTotals t;
        t.businessDistance = c.business;
        t.privateDistance = c.privateKm;
        t.unclassifiedDistance = c.unclassified;
        t.distance = c.business + c.privateKm + c.unclassified;
        EXPECT_EQ(FormatShare(BusinessShare(t)), c.ofAll) << c.name;
        EXPECT_EQ(FormatShare(BusinessShareOfClassified(t)), c.ofClassified) << c.name;
    }
    SummaryTotals t;
    t.distance = 220;
    t.businessDistance = 30;
    t.privateDistance = 40;
    t.unclassifiedDistance = 150;
    // The share is held as a whole number of tenths: 30 of 220 is 13.636 per cent, so 136. Of the
    // 70 classified km, 30 make 42.857 per cent, shown as 42,9.
    EXPECT_EQ(BusinessShare(t), 136);
    EXPECT_EQ(FormatShareNumber(BusinessShareOfClassified(t)), "42,9");
    // The bare number has no per cent sign, and a missing share gives empty text here, where
    // FormatShare gives a dash.
    EXPECT_EQ(FormatShareNumber(std::nullopt), "");
    EXPECT_EQ(ShareLine(t), "Podíl služebních jízd: 13,6 % ze všech km, 42,9 % ze zařazených km");
}

} // namespace
