#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "model/summary.h"

// The count behind the summary window: the totals of a period are counted
// on a thread of their own, so that the window answers while a large
// logbook is being counted.  A new choice cancels the count in progress.
// A command that may change the journeys first pauses the job (the count in
// progress stops, its result is dropped) and resumes it once done; the
// window then counts again.
//
// Every member is called on the owner's thread.  The result of a count is
// reported through `finished` on the counting thread; the owner hands it
// back to its own thread and passes it to Accept, which says whether it is
// still the one wanted.
class CSummaryJob {
public:
    using Finished = std::function<void(std::shared_ptr<const CSummary> summary, unsigned generation)>;

    explicit CSummaryJob(Finished finished) : m_finished(std::move(finished)) {}
    ~CSummaryJob() { Stop(); }
    CSummaryJob(const CSummaryJob&) = delete;
    CSummaryJob& operator=(const CSummaryJob&) = delete;

    // Counts the car's journeys of the period, grouped by `by`; a count in
    // progress stops first.  While paused, nothing is counted: the job only
    // remembers that the totals are stale.  The car must not change until
    // the job is stopped, paused or the count has been accepted.  Returns
    // false when nothing was started.
    bool Start(const CCar& car, SummaryGrouping by, const SummaryPeriod& period);
    // The result reported through `finished`: true when it is the latest
    // count (the owner shows it), false when a later choice or a pause has
    // made it obsolete.
    bool Accept(unsigned generation);
    // Stops the count in progress and waits for its thread; its result is
    // never accepted.
    void Stop();

    // A command that may change the journeys begins: the count stops and
    // the totals are stale until counted again.
    void Pause();
    // The command is done.  True when the totals are stale and should be
    // counted again (by the owner, when it is shown).
    bool Resume();
    bool Paused() const { return m_paused; }
    // The totals shown may no longer be those of the journeys.
    bool Stale() const { return m_stale; }
    void MarkStale() { m_stale = true; }

    // A count is running, its result not yet accepted.
    bool Counting() const { return m_counting; }

private:
    Finished m_finished;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    unsigned m_generation = 0;
    bool m_counting = false;
    bool m_paused = false;
    bool m_stale = false;
};
