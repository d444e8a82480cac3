// The printouts of a period: the summary's pages and the period's journeys
// with their totals under the last row.
#include <algorithm>
#include <gtest/gtest.h>

#include "model/car.h"
#include "model/summary.h"
#include "model/text.h"
#include "model/timeutil.h"
#include "support/summary_fixture.h"
#include "view/print_recorder.h"
#include "view/summary_print.h"

namespace {

SummaryPeriod Year2024()
{
    SummaryPeriod p;
    p.from = CDate{2024, 1, 1};
    p.to = CDate{2024, 12, 31};
    return p;
}

TEST(SummaryPrint, TitleGroupsAndTotalsOnOnePage)
{
    auto car = summaryfixture::MakeCar();
    const CSummary s = ComputeSummary(*car, SummaryGrouping::Month, Year2024());
    CPrintRecorder dc;
    PrintSummary(dc, s, car->m_plate);
    EXPECT_EQ(dc.docName, "P\xF8" "ehled cest"); // Windows-1250
    ASSERT_EQ(dc.pages.size(), 1u);
    const auto& page = dc.pages[0];
    EXPECT_EQ(page.TextsAt(5), (std::vector<std::string>{"Přehled cest po měsících", "Auto: 3B7 1234",
                                                          "Období: 01.01.2024 – 31.12.2024"}));
    EXPECT_EQ(page.TextsAt(69),
              (std::vector<std::string>{"Měsíc", "Cest", "Km", "Doba jízdy", "Cest mimo", "Km mimo", "Služ. km",
                                        "Soukr. km", "Nezař. km", "Služ. %", "Ze zař. %"}));
    // Unclassified km in every group and the total; the share of all km and,
    // while nothing is classified, none of the classified km.
    EXPECT_EQ(page.TextsAt(130),
              (std::vector<std::string>{"leden 2024", "1", "10", "0:30", "1", "10", "0", "0", "10", "0,0 %", "–"}));
    EXPECT_EQ(page.TextsAt(130 + 4 * 50),
              (std::vector<std::string>{"Celkem", "12", "345", "33:22", "6", "128", "0", "0", "345", "0,0 %", "–"}));
    EXPECT_EQ(page.TextAt(1, 3150),
              "mimo = mimo pracovní dobu; Služ. % = služební km ze všech km; Ze zař. % = služební km ze zařazených km");
    EXPECT_TRUE(page.HasLine({1, 326, 2280, 326}));   // above the totals, clear of the texts' boxes
    EXPECT_TRUE(page.HasLine({1, 385, 2280, 385}));   // the bottom line under five rows
    EXPECT_EQ(page.TextAt(1000, 3200), "Strana: 1");
    EXPECT_TRUE(page.ended);
    EXPECT_EQ(dc.docsEnded, 1);
}

TEST(SummaryPrint, SixtyRowsAPageAndTheTotalsFollow)
{
    // 60 days of journeys: 60 group rows fill the first page, the totals
    // row stands alone on the second.
    CCar car;
    for (int d = 0; d < 60; ++d) {
        std::int32_t start = 0;
        ASSERT_TRUE(StartFromLocal(2024, 1, 1 + d, 9, 0, start)); // the day runs on into February
        auto j = std::make_unique<CJourney>(start);
        j->m_distance = 1;
        car.InsertSorted(std::move(j));
    }
    const CSummary s = ComputeSummary(car, SummaryGrouping::Day, SummaryPeriod());
    CPrintRecorder dc;
    PrintSummary(dc, s, car.m_plate);
    ASSERT_EQ(dc.pages.size(), 2u);
    EXPECT_EQ(dc.pages[0].TextAt(21, 130 + 59 * 50), "29.02.2024");
    EXPECT_EQ(dc.pages[1].TextsAt(130).front(), "Celkem");
    EXPECT_EQ(dc.pages[1].TextAt(1000, 3200), "Strana: 2");
}

TEST(SummaryPrint, EmptyPeriodPrintsTheTotalsRowOfZeros)
{
    CCar car;
    CPrintRecorder dc;
    PrintSummary(dc, ComputeSummary(car, SummaryGrouping::Driver, SummaryPeriod()), car.m_plate);
    ASSERT_EQ(dc.pages.size(), 1u);
    EXPECT_EQ(dc.pages[0].TextsAt(130),
              (std::vector<std::string>{"Celkem", "0", "0", "0:00", "0", "0", "0", "0", "0", "–", "–"}));
    EXPECT_EQ(dc.pages[0].TextsAt(5).back(), "Období: všechny cesty");
}

TEST(SummaryPrint, PeriodJourneysAsTheListPrintsThemWithTotalsUnder)
{
    auto car = summaryfixture::MakeCar();
    SummaryPeriod february;
    february.from = CDate{2024, 2, 1};
    february.to = CDate{2024, 2, 29};
    const CSummary s = ComputeSummary(*car, SummaryGrouping::Month, february);
    CPrintRecorder dc;
    PrintPeriodJourneys(*car, dc, s);
    EXPECT_EQ(dc.docName, "Tisk cest");
    ASSERT_EQ(dc.pages.size(), 1u);
    const auto& page = dc.pages[0];
    EXPECT_EQ(page.TextAt(1, 130), "    2");     // numbered as in the whole list
    EXPECT_EQ(page.TextAt(1, 180), "BREAK");
    EXPECT_EQ(page.TextAt(1, 430), "    8");     // the seventh and last row
    EXPECT_TRUE(page.HasLine({1, 485, 2280, 485})); // the bottom line under 7 rows
    EXPECT_EQ(page.TextAt(1, 500), "Celkem: 7 cest, 220 km, doba 6:35; mimo pracovní dobu: 3 cesty, 40 km");
    EXPECT_EQ(page.TextAt(1000, 3200), "Strana: 1");

    CPrintRecorder none;
    SummaryPeriod may;
    may.from = CDate{2024, 5, 1};
    may.to = CDate{2024, 5, 31};
    PrintPeriodJourneys(*car, none, ComputeSummary(*car, SummaryGrouping::Month, may));
    EXPECT_EQ(none.docsStarted, 0);
}

// The line above the totals is drawn after the row's texts and above their
// boxes: no text box covers it (in the print preview neither).
TEST(SummaryPrint, TheLineAboveTheTotalsComesAfterTheirTexts)
{
    auto car = summaryfixture::MakeCar();
    CPrintRecorder dc;
    PrintSummary(dc, ComputeSummary(*car, SummaryGrouping::Month, Year2024()), car->m_plate);
    const auto celkem = std::find(dc.calls.begin(), dc.calls.end(), "Text 21,330 Celkem");
    const auto line = std::find(dc.calls.begin(), dc.calls.end(), "Line 1,326-2280,326");
    ASSERT_NE(celkem, dc.calls.end());
    ASSERT_NE(line, dc.calls.end());
    EXPECT_LT(celkem, line);
}

// A file whose journeys are not stored in start order (another program
// wrote it, or it was mended by hand): the period's printout holds the
// period's journeys and no other, each with its number in the list.
TEST(SummaryPrint, PeriodJourneysOfAListOutOfStartOrder)
{
    CCar car;
    car.m_plate = "1A2 3456";
    const struct {
        int month, day;
        const char* destination;
    } stored[] = {{3, 5, "Brno"}, {1, 10, "Praha"}, {3, 20, "Olomouc"}, {2, 1, "Jihlava"}, {3, 2, "Zlín"}}; // Zlín: a Saturday
    for (const auto& r : stored) {
        std::int32_t start = 0;
        ASSERT_TRUE(StartFromLocal(2024, r.month, r.day, 9, 0, start));
        auto j = std::make_unique<CJourney>(start);
        j->m_type = 'J';
        j->m_destination = Utf8ToCp1250(r.destination);
        j->m_distance = 10;
        j->m_duration = 60;
        car.m_journeys.AddTail(std::move(j)); // as the file has them, no sorting
    }
    car.Recount();
    SummaryPeriod march;
    march.from = CDate{2024, 3, 1};
    march.to = CDate{2024, 3, 31};
    const CSummary s = ComputeSummary(car, SummaryGrouping::Month, march);
    EXPECT_EQ(JourneysInPeriod(car, march), (std::vector<int>{0, 2, 4}));
    CPrintRecorder dc;
    PrintPeriodJourneys(car, dc, s);
    ASSERT_EQ(dc.pages.size(), 1u);
    const auto& page = dc.pages[0];
    EXPECT_EQ(page.TextsAt(130), (std::vector<std::string>{"    1", "Brno", "", "10", "09:00 05.03.24", "01:00"}));
    EXPECT_EQ(page.TextAt(1, 180), "    3");
    EXPECT_EQ(page.TextAt(195, 180), "Olomouc");
    EXPECT_EQ(page.TextAt(1, 230), "    5");
    EXPECT_EQ(page.TextAt(195, 230), "Zlín");
    EXPECT_EQ(page.TextAt(1, 280), "<none>"); // Praha and Jihlava stay out
    EXPECT_EQ(page.TextAt(1, 300), "Celkem: 3 cesty, 30 km, doba 3:00; mimo pracovní dobu: 1 cesta, 10 km");
}

} // namespace
