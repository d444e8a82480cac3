#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "device/clock.h"
#include "device/transport.h"

// A serial line in memory, for tests and for playing captures back: the far
// end is code.  What the program writes goes to onWrite (called in the
// writing thread); what the far end sends with Send is read by the link's
// reader.
//
// Virtual time (UseVirtualTime): the line keeps a clock of its own, which
// the downloader is given (Clock()).  The far end schedules what it does
// later with At/SendAt; a downloader that waits lets the clock jump to the
// next scheduled action (or to the end of its wait), but only once every
// byte sent so far has reached it through the reader.  So a wait decides on
// what has happened, never on how fast the machine is, and an hour of a
// slow unit passes in a moment.
class CMemoryLine {
public:
    using duration = std::chrono::steady_clock::duration;

    CMemoryLine();
    ~CMemoryLine();

    // Far end.
    void Send(const std::vector<unsigned char>& bytes);
    void HangUp();
    // How the reader's reads cut what is sent: the next reads take at most
    // these many bytes each (0 counts as 1); afterwards a read takes all
    // that waits.
    void SetReadSizes(std::vector<std::size_t> sizes);
    std::function<void(unsigned char)> onWrite;
    int openError = 0; // non-zero: Open fails with it

    // Everything the program wrote so far.
    std::vector<unsigned char> Written() const;

    // Virtual time: call before the line is used.
    void UseVirtualTime();
    bool Virtual() const { return m_virtual; }
    // The line's clock: virtual time, or the system's.
    IClock& Clock();
    // Runs action (from the waiting downloader's thread) after `after` of
    // the line's time; actions due at the same time run in the order given.
    // Virtual time only.
    void At(duration after, std::function<void()> action);
    void SendAt(duration after, std::vector<unsigned char> bytes);
    void HangUpAt(duration after);
    // Drops every action not yet run.
    void CancelScheduled();
    // Virtual time: waits (bounded) until every byte sent has been handed to
    // the reader's owner and the reader waits again; true when it got there.
    bool WaitDelivered();

private:
    friend class CMemoryTransport;
    class CLineClock;
    bool QuietLocked() const;
    // Takes the first action due at or before until, moving the time there.
    bool TakeDue(std::chrono::steady_clock::time_point until, std::function<void()>& action);

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<unsigned char> m_toProgram; // from m_toProgramHead on: not yet read
    std::size_t m_toProgramHead = 0;
    std::vector<unsigned char> m_written;
    std::deque<std::size_t> m_readSizes;
    bool m_hungUp = false;
    bool m_held = false;
    bool m_interrupt = false;
    bool m_readerWaiting = false;

    bool m_virtual = false;
    std::atomic<std::int64_t> m_now{0}; // virtual time, ns since the line's start
    std::multimap<std::int64_t, std::function<void()>> m_actions; // guarded by m_mutex
    std::unique_ptr<CLineClock> m_clock;
};

class CMemoryTransport final : public ITransport {
public:
    explicit CMemoryTransport(std::shared_ptr<CMemoryLine> line) : m_line(std::move(line)) {}
    ~CMemoryTransport() override { Close(); }

    int Open(const std::string& device) override;
    bool IsOpen() const override { return m_open; }
    int Write(unsigned char byte) override;
    EReadResult Read(unsigned char* buffer, std::size_t capacity, std::size_t& got) override;
    void Interrupt() override;
    int Close() override;
    int LastError() const override { return m_lastError; }

private:
    std::shared_ptr<CMemoryLine> m_line;
    bool m_open = false;
    int m_lastError = 0;
};
