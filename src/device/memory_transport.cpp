/*
 * Plays both ends of a serial link inside the process: bytes queued by the far end are picked up
 * by a transport's Read, and bytes written through the transport go to a log and a hook. One mutex
 * and one condition variable on the line guard the queue, the flags and the scheduled actions, and
 * connect the writing, reading and waiting threads. In virtual time a wait first lets the reader
 * drain the queue, then runs the next scheduled action or moves the clock to the end of the wait.
 * UseVirtualTime has to come before Clock is handed out, since Clock otherwise gives the system's
 * clock.
 */
#include "device/memory_transport.h"

#include <algorithm>
#include <cerrno>

namespace {

using clock_type = std::chrono::steady_clock;
// Virtual time begins here, so that nothing before it is negative.
const clock_type::time_point kOrigin = clock_type::time_point(std::chrono::hours(1));
// How long (really) a wait for the reader may take before the line gives up
// on it: only a reader that hangs gets there.
constexpr auto kReaderPatience = std::chrono::seconds(20);

} // namespace

IClock& SystemClock()
{
    static CSystemClock clock;
    return clock;
}

class CMemoryLine::CLineClock final : public IClock {
public:
    explicit CLineClock(CMemoryLine& line) : m_line(line) {}

    time_point Now() const override
    {
        return kOrigin + std::chrono::nanoseconds(m_line.m_now.load(std::memory_order_acquire));
    }

    // Called with the caller's lock held, and returns with it held. The lock is released around
    // WaitDelivered and around each action, because the reader needs to get its bytes to the owner
    // and an action may call back into the line.
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point until,
                   const std::function<bool()>& ready) override
    {
        for (;;) {
            if (ready())
                return;
            // Whatever has been sent reaches the waiting side first.
            lock.unlock();
            m_line.WaitDelivered();
            bool hungUp = false;
            {
                std::lock_guard<std::mutex> l(m_line.m_mutex);
                hungUp = m_line.m_hungUp;
            }
            lock.lock();
            // The delivery just awaited may have satisfied the wait. Checking before TakeDue keeps
            // the time from moving past an answer that has already come.
            if (ready())
                return;
            // After a hang-up no further action runs and virtual time stands still; the wait is a
            // real one, bounded by kReaderPatience.
            if (hungUp) {
                // The reader tells the owner that the line is gone.
                cv.wait_for(lock, kReaderPatience, ready);
                return;
            }
            std::function<void()> action;
            lock.unlock();
            const bool due = m_line.TakeDue(until, action);
            if (due)
                action();
            lock.lock();
            if (!due)
                return; // the time has come to until
        }
    }

private:
    CMemoryLine& m_line;
};

// Constructor and destructor are defined here because m_clock owns a CLineClock, which is an
// incomplete type in the header.
CMemoryLine::CMemoryLine() = default;
CMemoryLine::~CMemoryLine() = default;

void CMemoryLine::Send(const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_toProgram.insert(m_toProgram.end(), bytes.begin(), bytes.end());
    m_cv.notify_all();
}

// Bytes queued before the hang-up can still be read, as Read looks at the queue before this flag.
// The flag is never cleared, so a later Open on the same line gives EIO.
void CMemoryLine::HangUp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hungUp = true;
    m_cv.notify_all();
}

void CMemoryLine::SetReadSizes(std::vector<std::size_t> sizes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readSizes.assign(sizes.begin(), sizes.end());
}

std::vector<unsigned char> CMemoryLine::Written() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

void CMemoryLine::UseVirtualTime()
{
    // A second call keeps the existing clock, so references already given out by Clock stay valid.
    m_virtual = true;
    if (!m_clock)
        m_clock = std::make_unique<CLineClock>(*this);
}

IClock& CMemoryLine::Clock()
{
    if (!m_virtual)
        return SystemClock();
    return *m_clock;
}

void CMemoryLine::At(duration after, std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t at =
        m_now.load(std::memory_order_acquire) + std::chrono::duration_cast<std::chrono::nanoseconds>(after).count();
    // The key is absolute, in nanoseconds since kOrigin: at a time of 2 s, an `after` of 3 s is
    // stored as 5 s. A multimap keeps equal keys in insertion order, which gives the promised
    // order of simultaneous actions.
    m_actions.emplace(at, std::move(action));
}

void CMemoryLine::SendAt(duration after, std::vector<unsigned char> bytes)
{
    At(after, [this, bytes = std::move(bytes)] { Send(bytes); });
}

void CMemoryLine::HangUpAt(duration after)
{
    At(after, [this] { HangUp(); });
}

void CMemoryLine::CancelScheduled()
{
    // An action TakeDue has already moved out is no longer in the map and still runs.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.clear();
}

// The caller must hold m_mutex. An empty queue alone is not enough: the reader may still be
// passing on its last chunk, and only its return to a blocking Read shows that it is done.
bool CMemoryLine::QuietLocked() const
{
    // Without a reader nothing can be delivered: there is nothing to wait for.
    return !m_held || m_hungUp || (m_toProgram.empty() && m_readerWaiting);
}

bool CMemoryLine::WaitDelivered()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, kReaderPatience, [this] { return QuietLocked(); });
}

bool CMemoryLine::TakeDue(std::chrono::steady_clock::time_point until, std::function<void()>& action)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t limit = std::chrono::duration_cast<std::chrono::nanoseconds>(until - kOrigin).count();
    const std::int64_t now = m_now.load(std::memory_order_acquire);
    // An action due exactly at the limit still runs. With a wait until 5 s and an action at 3 s,
    // the first call sets the time to 3 s and returns true; the next finds nothing, sets 5 s and
    // returns false.
    if (m_actions.empty() || m_actions.begin()->first > limit) {
        // The max keeps the clock from running backwards when the wait's end already lies in the
        // past.
        m_now.store(std::max(now, limit), std::memory_order_release);
        return false;
    }
    auto first = m_actions.begin();
    m_now.store(std::max(now, first->first), std::memory_order_release);
    // The action is handed out rather than run here, because Send, HangUp and At take the mutex
    // held at this point.
    action = std::move(first->second);
    m_actions.erase(first);
    return true;
}

int CMemoryTransport::Open(const std::string&)
{
    std::lock_guard<std::mutex> lock(m_line->m_mutex);
    // A line serves one transport at a time; m_held stays set until that transport closes.
    if (m_open || m_line->m_held)
        return EBUSY;
    if (m_line->openError != 0)
        return m_line->openError;
    if (m_line->m_hungUp)
        return EIO;
    m_line->m_held = true;
    // An interrupt left over from an earlier link must not end the first Read of this one.
    m_line->m_interrupt = false;
    m_line->m_readerWaiting = false;
    m_open = true;
    return 0;
}

int CMemoryTransport::Write(unsigned char byte)
{
    std::function<void(unsigned char)> hook;
    {
        std::lock_guard<std::mutex> lock(m_line->m_mutex);
        if (!m_open)
            return EBADF;
        if (m_line->m_hungUp)
            return EIO;
        m_line->m_written.push_back(byte);
        hook = m_line->onWrite;
    }
    // Called after the mutex is released, on a copy taken under it, so the hook can answer at once
    // with Send without deadlocking.
    if (hook)
        hook(byte);
    return 0;
}

ITransport::EReadResult CMemoryTransport::Read(unsigned char* buffer, std::size_t capacity, std::size_t& got)
{
    got = 0;
    std::unique_lock<std::mutex> lock(m_line->m_mutex);
    auto ready = [&] { return !m_line->m_toProgram.empty() || m_line->m_hungUp || m_line->m_interrupt; };
    if (!ready()) {
        // Everything read before has reached the owner: the line is quiet.
        m_line->m_readerWaiting = true;
        // Wakes a WaitDelivered that is waiting for this very state.
        m_line->m_cv.notify_all();
        m_line->m_cv.wait(lock, ready);
    }
    m_line->m_readerWaiting = false;
    // Data goes before an interrupt, and an interrupt before a hang-up, so neither loses bytes
    // already queued.
    if (!m_line->m_toProgram.empty()) {
        std::vector<unsigned char>& waiting = m_line->m_toProgram;
        std::size_t& head = m_line->m_toProgramHead;
        got = std::min(capacity, waiting.size() - head);
        if (!m_line->m_readSizes.empty()) {
            // With 10 bytes waiting, sizes {3, 0} and a large enough buffer, the reads return 3, 1
            // and then the remaining 6 bytes.
            got = std::min(got, std::max<std::size_t>(1, m_line->m_readSizes.front()));
            m_line->m_readSizes.pop_front();
        }
        std::copy_n(waiting.begin() + static_cast<std::ptrdiff_t>(head), got, buffer);
        head += got;
        // The queue is emptied only once fully read, which saves shifting bytes on each partial
        // read. QuietLocked relies on it: a queue left non-empty would never count as delivered.
        if (head == waiting.size()) {
            waiting.clear();
            head = 0;
        }
        return EReadResult::Data;
    }
    if (m_line->m_interrupt) {
        m_line->m_interrupt = false;
        return EReadResult::Interrupted;
    }
    m_lastError = EIO;
    return EReadResult::Closed;
}

void CMemoryTransport::Interrupt()
{
    std::lock_guard<std::mutex> lock(m_line->m_mutex);
    m_line->m_interrupt = true;
    m_line->m_cv.notify_all();
}

int CMemoryTransport::Close()
{
    std::lock_guard<std::mutex> lock(m_line->m_mutex);
    if (!m_open)
        return EBADF;
    m_open = false;
    // Giving up the line also makes QuietLocked true, so the notify below releases a WaitDelivered
    // that would otherwise wait for a reader that is gone.
    m_line->m_held = false;
    m_line->m_readerWaiting = false;
    m_line->m_cv.notify_all();
    return 0;
}
