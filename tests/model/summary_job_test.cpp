// The summary job: counts on a thread of its own, reports through its
// callback, and keeps only the latest choice.  The tests wait for the
// reports themselves, never for a time.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "model/summary_job.h"
#include "support/summary_fixture.h"

namespace {

// What the callback reported, handed to the test's thread as a window
// hands it to its own.
class CReports {
public:
    CSummaryJob::Finished Callback()
    {
        return [this](std::shared_ptr<const CSummary> summary, unsigned generation) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back({std::move(summary), generation});
            m_arrived.notify_all();
        };
    }
    std::pair<std::shared_ptr<const CSummary>, unsigned> Next()
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [this] { return !m_reports.empty(); });
        auto r = m_reports.front();
        m_reports.pop_front();
        return r;
    }
    std::size_t Waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_reports.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::pair<std::shared_ptr<const CSummary>, unsigned>> m_reports;
};

SummaryPeriod February()
{
    SummaryPeriod p;
    p.from = CDate{2024, 2, 1};
    p.to = CDate{2024, 2, 29};
    return p;
}

TEST(SummaryJob, ReportsTheCountThroughItsCallback)
{
    const auto car = summaryfixture::MakeCar();
    CReports reports;
    CSummaryJob job(reports.Callback());
    ASSERT_TRUE(job.Start(*car, SummaryGrouping::Driver, February()));
    EXPECT_TRUE(job.Counting());
    auto [summary, generation] = reports.Next();
    ASSERT_TRUE(job.Accept(generation));
    EXPECT_FALSE(job.Counting());
    const CSummary expected = ComputeSummary(*car, SummaryGrouping::Driver, February());
    EXPECT_EQ(summary->total.journeys, expected.total.journeys);
    EXPECT_EQ(summary->total.distance, expected.total.distance);
    EXPECT_EQ(summary->groups.size(), expected.groups.size());
    EXPECT_EQ(summary->by, SummaryGrouping::Driver);
    // Accepted once: the same report again is no longer news.
    EXPECT_FALSE(job.Accept(generation));
}

TEST(SummaryJob, OnlyTheLatestChoiceIsAccepted)
{
    const auto car = summaryfixture::MakeCar();
    CReports reports;
    CSummaryJob job(reports.Callback());
    ASSERT_TRUE(job.Start(*car, SummaryGrouping::Month, SummaryPeriod()));
    // The first count may have reported already; a new choice makes it obsolete.
    ASSERT_TRUE(job.Start(*car, SummaryGrouping::Type, February()));
    for (;;) {
        auto [summary, generation] = reports.Next();
        if (job.Accept(generation)) {
            EXPECT_EQ(summary->by, SummaryGrouping::Type);
            EXPECT_EQ(summary->period, February());
            break;
        }
        EXPECT_EQ(summary->by, SummaryGrouping::Month); // the obsolete one, dropped
    }
    EXPECT_FALSE(job.Counting());
}

TEST(SummaryJob, ACommandPausesTheCountAndAsksForANewOne)
{
    const auto car = summaryfixture::MakeCar();
    CReports reports;
    CSummaryJob job(reports.Callback());
    ASSERT_TRUE(job.Start(*car, SummaryGrouping::Month, SummaryPeriod()));
    job.Pause(); // the count stops before the command changes the journeys
    EXPECT_FALSE(job.Counting());
    EXPECT_TRUE(job.Stale());
    // A report that was on its way when the command began is dropped.
    while (reports.Waiting() > 0)
        EXPECT_FALSE(job.Accept(reports.Next().second));
    // Nothing is counted while the command runs.
    EXPECT_FALSE(job.Start(*car, SummaryGrouping::Day, SummaryPeriod()));
    EXPECT_FALSE(job.Counting());
    EXPECT_TRUE(job.Resume()); // stale: the window counts again
    ASSERT_TRUE(job.Start(*car, SummaryGrouping::Day, SummaryPeriod()));
    EXPECT_FALSE(job.Stale());
    auto [summary, generation] = reports.Next();
    EXPECT_TRUE(job.Accept(generation));
    EXPECT_EQ(summary->by, SummaryGrouping::Day);
    EXPECT_EQ(summary->total.journeys, 12);
}

TEST(SummaryJob, AStoppedCountIsNeverAccepted)
{
    const auto car = summaryfixture::MakeCar();
    CReports reports;
    CSummaryJob job(reports.Callback());
    ASSERT_TRUE(job.Start(*car, SummaryGrouping::Month, SummaryPeriod()));
    job.Stop();
    EXPECT_FALSE(job.Counting());
    while (reports.Waiting() > 0)
        EXPECT_FALSE(job.Accept(reports.Next().second));
    // A pause always leaves the totals to be counted again.
    CSummaryJob idle(reports.Callback());
    idle.Pause();
    EXPECT_TRUE(idle.Resume());
}

} // namespace
