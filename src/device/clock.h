#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// The time a download runs on.  The downloader asks it for the time and
// waits through it, so that a line in memory can run on virtual time: there
// a wait ends when the far end's next scheduled action is due, at once and
// at the same point every run, whatever the machine's load (see
// CMemoryLine::UseVirtualTime).
class IClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    virtual ~IClock() = default;
    virtual time_point Now() const = 0;
    // Waits on cv with lock held until ready() is true or the time reaches
    // until; ready is checked with lock held, first before any waiting.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point until,
                           const std::function<bool()>& ready) = 0;
};

// The machine's steady clock.
class CSystemClock final : public IClock {
public:
    time_point Now() const override { return std::chrono::steady_clock::now(); }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point until,
                   const std::function<bool()>& ready) override
    {
        cv.wait_until(lock, until, ready);
    }
};

IClock& SystemClock();
