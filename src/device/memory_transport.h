#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "device/transport.h"

// A serial line in memory, for tests: the far end is code of the test.
// What the program writes goes to onWrite (called in the writing thread);
// what the far end sends with Send is read by the link's reader.
class CMemoryLine {
public:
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

private:
    friend class CMemoryTransport;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<unsigned char> m_toProgram;
    std::vector<unsigned char> m_written;
    std::deque<std::size_t> m_readSizes;
    bool m_hungUp = false;
    bool m_held = false;
    bool m_interrupt = false;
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
