#pragma once
#include <cstddef>
#include <mutex>
#include <vector>

// The downloader's receive queue: every byte from the unit, first in first
// out.  The link's reader thread appends at the back; the downloader looks
// at and removes the front.  One mutex guards every operation, so a byte
// that arrives late never meets the downloader halfway through a change.
class CReceiveQueue {
public:
    // Reader side.  Bytes past the limit are dropped (and counted): a unit
    // that keeps sending cannot fill the memory.
    void Append(const unsigned char* bytes, std::size_t count);

    // The most bytes the queue holds; unlimited at first.  Bytes held past a
    // lower limit are dropped (the newest), as they would have been at
    // arrival.
    void SetLimit(std::size_t limit);
    // Bytes dropped at the limit since the last RemoveAll.
    std::size_t GetDropped() const;

    // Downloader side.
    bool IsEmpty() const;
    std::size_t GetCount() const;
    // The front byte; 0 when the queue is empty.
    unsigned char GetHead() const;
    void RemoveHead();
    void RemoveAll();
    // Moves every byte to the back of out, in order, and empties the queue.
    std::size_t TakeAll(std::vector<unsigned char>& out);

private:
    mutable std::mutex m_mutex;
    std::vector<unsigned char> m_bytes;
    std::size_t m_head = 0; // bytes before it are removed
    std::size_t m_limit = static_cast<std::size_t>(-1);
    std::size_t m_dropped = 0;
};
