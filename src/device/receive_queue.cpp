/*
 * Buffers bytes between two threads in a vector with a head index, so that removing a front byte
 * moves no others. The live bytes run from m_head to the end of m_bytes, and the removed ones
 * before them are freed for reuse when the queue runs empty.
 */
#include "device/receive_queue.h"

void CReceiveQueue::Append(const unsigned char* bytes, std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::size_t held = m_bytes.size() - m_head;
    const std::size_t room = held < m_limit ? m_limit - held : 0;
    // With a limit of 10 and 8 bytes held, 5 new ones leave 2 taken and 3 dropped.
    const std::size_t take = count < room ? count : room;
    m_dropped += count - take;
    m_bytes.insert(m_bytes.end(), bytes, bytes + take);
}

void CReceiveQueue::SetLimit(std::size_t limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_limit = limit;
    // What is held past a lower limit goes as if it had come after it.
    const std::size_t held = m_bytes.size() - m_head;
    if (held > limit) {
        m_dropped += held - limit;
        m_bytes.resize(m_head + limit);
    }
}

std::size_t CReceiveQueue::GetDropped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

bool CReceiveQueue::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_head == m_bytes.size();
}

std::size_t CReceiveQueue::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes.size() - m_head;
}

unsigned char CReceiveQueue::GetHead() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A received byte can be 0 too, so IsEmpty has to tell the two apart.
    return m_head < m_bytes.size() ? m_bytes[m_head] : 0;
}

void CReceiveQueue::RemoveHead()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_head < m_bytes.size() && ++m_head == m_bytes.size()) {
        m_bytes.clear();
        m_head = 0;
    }
}

void CReceiveQueue::RemoveAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bytes.clear();
    m_head = 0;
    m_dropped = 0;
}

std::size_t CReceiveQueue::TakeAll(std::vector<unsigned char>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = m_bytes.size() - m_head;
    // The swap copies nothing, but it is right only when no removed bytes stand in front and out
    // has nothing to lose.
    if (m_head == 0 && out.empty()) {
        out.swap(m_bytes);
    } else {
        out.insert(out.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_head), m_bytes.end());
        m_bytes.clear();
    }
    m_head = 0;
    return n;
}
