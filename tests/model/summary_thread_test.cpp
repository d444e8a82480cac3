// The summary window counts on a worker thread while its own thread goes on
// (drawing the list, converting start times) and may cancel and count again
// at any time.  The same steps without a window, so that ThreadSanitizer
// (scripts/test-tsan) sees every access the two threads make.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "model/car.h"
#include "model/summary.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace {

// 300,000 journeys, one every 37 minutes from 2000 on, five drivers.
std::unique_ptr<CCar> BigCar()
{
    static const char* const kDrivers[] = {"Šimek", "Čermák", "Chalupa", "Cibulka", "Žák"};
    auto car = std::make_unique<CCar>();
    for (int i = 0; i < 300000; ++i) {
        auto j = std::make_unique<CJourney>(i * 37);
        j->m_type = "BJPS"[i % 4];
        j->m_driver = Utf8ToCp1250(kDrivers[i % 5]);
        j->m_distance = static_cast<unsigned>(i % 100);
        j->m_duration = static_cast<unsigned>(i % 60);
        car->m_journeys.AddTail(std::move(j));
    }
    return car;
}

// One count on its own thread, as the window starts it: cancelled through a
// flag the window keeps, joined before the next one starts.
class CCount {
public:
    CCount(const CCar& car, SummaryGrouping by)
        : m_cancel(std::make_shared<std::atomic<bool>>(false)), m_result(std::make_shared<CSummary>())
    {
        auto cancel = m_cancel;
        auto result = m_result;
        m_thread = std::thread([&car, by, cancel, result, this] {
            m_finished.store(ComputeSummary(car, by, SummaryPeriod(), *result, [cancel] { return cancel->load(); }));
        });
    }
    ~CCount() { Join(); }
    void Cancel() { m_cancel->store(true); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Finished() const { return m_finished.load(); }
    const CSummary& Result() const { return *m_result; }

private:
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::shared_ptr<CSummary> m_result;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

TEST(SummaryThreads, CountingAndCancellingOnAWorker)
{
    const auto car = BigCar();
    const SummaryGrouping kinds[] = {SummaryGrouping::Month, SummaryGrouping::Driver, SummaryGrouping::Type,
                                     SummaryGrouping::Day};
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const SummaryGrouping by = kinds[round % 4];
        CCount count(*car, by);
        // Meanwhile the window's thread converts start times for the list
        // and counts a small period of its own.
        std::int64_t minutes = 0;
        for (int i = 0; i < 2000; ++i)
            minutes += StartInstant(car->m_journeys.GetAt(i)->m_start).GetMinute();
        EXPECT_GT(minutes, 0);
        SummaryPeriod day;
        day.from = day.to = CDate{2000, 1, 2};
        EXPECT_EQ(ComputeSummary(*car, SummaryGrouping::Driver, day).total.journeys, 39);
        if (round % 2 == 1) {
            // A new choice cancels the count in progress.
            count.Cancel();
            count.Join();
            continue;
        }
        count.Join();
        ASSERT_TRUE(count.Finished());
        EXPECT_EQ(count.Result().total.journeys, 300000);
        EXPECT_EQ(count.Result().total.distance, 14850000);
        EXPECT_EQ(count.Result().total.duration, 8850000);
    }
}

} // namespace
