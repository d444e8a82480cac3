// The logbook on paper: where its parts fall on the pages.
#include <gtest/gtest.h>

#include <set>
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
    for (int i = 0; i < more; ++i) {
        auto j = std::make_unique<CJourney>(logbookfixture::At(2024, 1, 28, 0, 0) + 20 * i);
        j->m_type = 'J';
        j->m_destination = "Kolin";
        j->m_driver = "Simek";
        j->m_distance = 10;
        j->m_duration = 15;
        car->InsertSorted(std::move(j));
    }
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

} // namespace
