#include "model/summary_job.h"

bool CSummaryJob::Start(const CCar& car, SummaryGrouping by, const SummaryPeriod& period)
{
    Stop();
    if (m_paused) {
        m_stale = true; // counted once the command is done
        return false;
    }
    m_stale = false;
    const unsigned generation = ++m_generation;
    m_counting = true;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    // The thread only reads the journeys; nobody changes them before the
    // job has been stopped or paused.
    m_thread = std::thread([this, &car, by, period, cancel, generation] {
        auto summary = std::make_shared<CSummary>();
        if (!ComputeSummary(car, by, period, *summary, [&cancel] { return cancel->load(); }))
            return;
        if (m_finished)
            m_finished(std::move(summary), generation);
    });
    return true;
}

bool CSummaryJob::Accept(unsigned generation)
{
    if (!m_counting || generation != m_generation)
        return false; // a later choice is being counted, or the count was stopped
    m_counting = false;
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

void CSummaryJob::Stop()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_counting) {
        m_counting = false;
        ++m_generation; // its result, already on its way, is not accepted
    }
}

void CSummaryJob::Pause()
{
    m_paused = true;
    Stop();
    m_stale = true;
}

bool CSummaryJob::Resume()
{
    m_paused = false;
    return m_stale;
}
