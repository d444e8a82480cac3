#include "device/memory_transport.h"

#include <algorithm>
#include <cerrno>

void CMemoryLine::Send(const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_toProgram.insert(m_toProgram.end(), bytes.begin(), bytes.end());
    m_cv.notify_all();
}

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

int CMemoryTransport::Open(const std::string&)
{
    std::lock_guard<std::mutex> lock(m_line->m_mutex);
    if (m_open || m_line->m_held)
        return EBUSY;
    if (m_line->openError != 0)
        return m_line->openError;
    if (m_line->m_hungUp)
        return EIO;
    m_line->m_held = true;
    m_line->m_interrupt = false;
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
    if (hook)
        hook(byte);
    return 0;
}

ITransport::EReadResult CMemoryTransport::Read(unsigned char* buffer, std::size_t capacity, std::size_t& got)
{
    got = 0;
    std::unique_lock<std::mutex> lock(m_line->m_mutex);
    m_line->m_cv.wait(lock, [&] { return !m_line->m_toProgram.empty() || m_line->m_hungUp || m_line->m_interrupt; });
    if (!m_line->m_toProgram.empty()) {
        got = std::min(capacity, m_line->m_toProgram.size());
        if (!m_line->m_readSizes.empty()) {
            got = std::min(got, std::max<std::size_t>(1, m_line->m_readSizes.front()));
            m_line->m_readSizes.pop_front();
        }
        std::copy_n(m_line->m_toProgram.begin(), got, buffer);
        m_line->m_toProgram.erase(m_line->m_toProgram.begin(),
                                  m_line->m_toProgram.begin() + static_cast<std::ptrdiff_t>(got));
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
    m_line->m_held = false;
    return 0;
}
