// The logbook on paper: where its parts fall on the pages.
#include <gtest/gtest.h>

#include <set>
#include <optional>
#include <string>

#include "model/car.h"
#include "support/logbook_fixture.h"
#include "view/logbook_print.h"
#include "view/print_recorder.h"

namespace {

// The small logbook of January with more journeys at its end, so that the
// refuelling after the totals falls at every place of a page in turn.
std::unique_ptr<CCar> CarWithMoreJourneys(int more)
{
    auto car = logbookfixture::MakeCar();
    for (int i = 0; i < more; ++i)
        logbookfixture::AddJourney(*car, logbookfixture::At(2024, 1, 28, 0, 0) + 20 * i, "Kolin", "Simek", 10, 15);
    return car;
}

TEST(LogbookPrint, RefuellingIsNeverCutFromItsHeadingOrColumnNames)
{
    const std::set<std::string> refuelRows = {"02.01.2024 17:00", "11.01.2024 12:00", "25.01.2024 12:00"};
    for (int more = 0; more <= 80; ++more) {
        auto car = CarWithMoreJourneys(more);
        CPrintRecorder dc;
        PrintLogbook(dc, *car, SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
        int rowsSeen = 0;
        for (std::size_t p = 0; p < dc.pages.size(); ++p) {
            const auto& page = dc.pages[p];
            int names = -1; // the y of the columns' names on this page
            for (const auto& t : page.texts) {
                if (t.text == "Tankování v období") {
                    // The columns' names and the first refuelling right under it.
                    EXPECT_EQ(page.TextAt(0, t.y + 50), "Datum a čas") << more << " journeys more, page " << p + 1;
                    EXPECT_TRUE(refuelRows.count(page.TextAt(0, t.y + 100)))
                        << more << " journeys more, page " << p + 1;
                }
                if (t.text == "Datum a čas")
                    names = t.y;
                if (t.x == 0 && refuelRows.count(t.text)) {
                    ++rowsSeen;
                    EXPECT_TRUE(names >= 0 && names < t.y) << more << " journeys more, page " << p + 1 << ": "
                                                           << t.text << " without the columns' names above";
                }
            }
        }
        EXPECT_EQ(rowsSeen, 3) << more << " journeys more";
    }
}

std::string OdometerLine(const CCar& car, const SummaryPeriod& period)
{
    CPrintRecorder dc;
    PrintLogbook(dc, car, period);
    for (const auto& page : dc.pages)
        for (const auto& t : page.texts)
            if (t.text.starts_with("Stav tachometru"))
                return t.text;
    return "<none>";
}

// The odometer at the period's start and end where the period has no journey
// (or none after the end's last reading): the readings and the journeys before.
TEST(LogbookPrint, TheOdometerOfAPeriodWithoutJourneys)
{
    auto car = logbookfixture::MakeCar(); // 50000 km on 1 January, 582 km driven in January
    car->m_odometer.push_back({logbookfixture::At(2024, 2, 10, 12, 0), 50600});
    struct Case {
        SummaryPeriod period;
        const char* expected;
    };
    const Case cases[] = {
        {{CDate{2024, 2, 1}, CDate{2024, 2, 5}}, "na začátku období: 50582 km, na konci období: 50582 km"},
        {{CDate{2024, 2, 1}, CDate{2024, 2, 29}}, "na začátku období: 50582 km, na konci období: 50600 km"},
        {{CDate{2024, 2, 10}, std::nullopt}, "na začátku období: 50582 km, na konci období: 50600 km"},
        {{CDate{2023, 11, 1}, CDate{2023, 11, 30}}, "na začátku období: neznámý, na konci období: neznámý"},
        // The first reading at midnight after the last day is the odometer at its end.
        {{std::nullopt, CDate{2023, 12, 31}}, "na začátku období: neznámý, na konci období: 50000 km"},
        // With journeys: their own odometer, as the rows show it.
        {{CDate{2024, 1, 1}, CDate{2024, 2, 29}}, "na začátku období: 50000 km, na konci období: 50582 km"},
        // A start after the end: a period without days.
        {{CDate{2024, 2, 20}, CDate{2024, 2, 1}}, "na začátku období: neznámý, na konci období: neznámý"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OdometerLine(*car, c.period), std::string("Stav tachometru ") + c.expected)
            << PeriodText(c.period);
    // The last journey's end where no reading follows it.
    EXPECT_EQ(OdometerLine(*logbookfixture::MakeCar(), SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}}),
              "Stav tachometru na začátku období: 50000 km, na konci období: 50582 km");
}

} // namespace

namespace {

// The texts written in a column (from its left edge up to the next column),
// in the order of the pages and lines, joined by spaces.
std::string ColumnText(const CPrintRecorder& dc, int left, int right)
{
    std::string out;
    for (const auto& page : dc.pages)
        for (const auto& t : page.texts)
            if (t.x >= left && t.x < right && t.y >= 185 && t.y < 2000)
                out += (out.empty() ? "" : " ") + t.text;
    return out;
}

// Long texts wrap within their cells and the rows grow: nothing is cut, also
// where a row falls at the foot of a page.  The kind is "služ." or "soukr."
// with a legend, and every page says "Strana N z M".
TEST(LogbookPrint, LongTextsWrapAndNothingIsCut)
{
    const std::string purpose =
        "Předání projektové dokumentace k rekonstrukci mostu přes Svratku investorovi a projednání "
        "připomínek stavebního úřadu k druhé etapě stavby";
    const std::string note = "Parkovné 40 Kč, dálniční známka platná; řidič převzal klíče od zasedačky";
    for (int more : {0, 30, 34}) {
        auto car = CarWithMoreJourneys(more);
        // The journey to print last, with the long purpose and note.
        CJourney& j = logbookfixture::AddJourney(*car, logbookfixture::At(2024, 1, 31, 10, 0), "Brno", "Šimek", 5, 9);
        CJourneyDetails d;
        d.Set("", purpose, note);
        d.SetKind(JourneyKind::Business);
        j.m_details.Set(d);
        CPrintRecorder dc;
        PrintLogbook(dc, *car, SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
        const std::string purposes = ColumnText(dc, 1590, 2110);
        EXPECT_NE(purposes.find(purpose), std::string::npos) << more << ": " << purposes;
        const std::string notes = ColumnText(dc, 3130, 3390);
        EXPECT_NE(notes.find(note), std::string::npos) << more << ": " << notes;
        EXPECT_EQ(purposes.find(".."), std::string::npos) << purposes;
        const std::string kinds = ColumnText(dc, 2110, 2250);
        EXPECT_NE(kinds.find("služ."), std::string::npos) << kinds;
        EXPECT_NE(kinds.find("soukr."), std::string::npos) << kinds;
        const std::string total = std::to_string(dc.pages.size());
        for (std::size_t p = 0; p < dc.pages.size(); ++p) {
            bool numbered = false, legend = false;
            for (const auto& t : dc.pages[p].texts) {
                numbered |= t.text == "Strana " + std::to_string(p + 1) + " z " + total;
                legend |= t.text.starts_with("Druh: služ. = služební jízda, soukr. = soukromá");
            }
            EXPECT_TRUE(numbered) << more << ", page " << p + 1;
            EXPECT_TRUE(legend) << more << ", page " << p + 1;
        }
    }
}

// A reading of the period that does not fit the km driven is named after
// the odometer at the period's bounds.
TEST(LogbookPrint, AReadingThatDoesNotFitIsNamed)
{
    auto car = logbookfixture::MakeCar();
    car->m_odometer.push_back({logbookfixture::At(2024, 1, 15, 12, 0), 40000});
    CPrintRecorder dc;
    PrintLogbook(dc, *car, SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    std::string found;
    for (const auto& page : dc.pages)
        for (const auto& t : page.texts)
            if (t.text.starts_with("Pozor: "))
                found += t.text;
    EXPECT_NE(found.find("Odečet tachometru 15.01.2024 12:00 (40000 km) je nižší"), std::string::npos) << found;
}

// The shares beside each other, and the consumption as the spreadsheet has
// it: at a full tank whose stretch began before the period, and the
// period's average of such stretches.
TEST(LogbookPrint, SharesAndConsumptionAsEveryOtherOutputHasThem)
{
    auto car = logbookfixture::MakeCar();
    auto texts = [&car](const SummaryPeriod& period) {
        CPrintRecorder dc;
        PrintLogbook(dc, *car, period);
        std::set<std::string> all;
        for (const auto& page : dc.pages)
            for (const auto& t : page.texts)
                all.insert(t.text);
        return all;
    };
    const auto january = texts(SummaryPeriod{CDate{2024, 1, 1}, CDate{2024, 1, 31}});
    EXPECT_TRUE(january.count("Podíl služebních jízd: 20,3 % ze všech km, 74,7 % ze zařazených km"));
    // 20 to 31 January: 119 km unclassified and 40 km private.
    const auto end = texts(SummaryPeriod{CDate{2024, 1, 20}, CDate{2024, 1, 31}});
    EXPECT_TRUE(end.count("Podíl služebních jízd: 0,0 % ze všech km, 0,0 % ze zařazených km"));
    // The full tank of 25 January closes the stretch from that of 2 January:
    // 35 l over 542 km.
    const CConsumptionFigures figures(*car);
    ASSERT_EQ(figures.At(2), 6.46);
    EXPECT_TRUE(end.count("6,46"));
    EXPECT_TRUE(end.count("Celkem: 15,00 l za 555,00 Kč, průměrná spotřeba 6,46 l/100 km"));
    // Only the unclassified journeys of 20 January: no share of classified km.
    const auto day = texts(SummaryPeriod{CDate{2024, 1, 20}, CDate{2024, 1, 20}});
    EXPECT_TRUE(day.count("Podíl služebních jízd: 0,0 % ze všech km, – ze zařazených km"));
}

} // namespace
