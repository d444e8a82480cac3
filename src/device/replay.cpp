#include "device/replay.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "device/protocol.h"

CCaptureReplay::CCaptureReplay(std::vector<unsigned char> capture, std::function<std::uint64_t()> delivered)
    : m_capture(std::move(capture)), m_delivered(std::move(delivered)), m_line(std::make_shared<CMemoryLine>())
{
    m_line->onWrite = [this](unsigned char b) { OnWrite(b); };
}

void CCaptureReplay::OnWrite(unsigned char byte)
{
    if (!m_afterCommandByte) {
        m_afterCommandByte = byte == proto::kCommand;
        return;
    }
    m_afterCommandByte = false;
    Answer(byte);
}

void CCaptureReplay::Answer(unsigned char command)
{
    const auto begin = m_capture.begin() + static_cast<std::ptrdiff_t>(m_pos);
    auto end = begin;
    switch (command) {
    case proto::kGreeting:
        end = std::find(begin, m_capture.end(), proto::kStart);
        if (end != m_capture.end())
            end += std::min<std::ptrdiff_t>(2, m_capture.end() - end);
        break;
    case proto::kCount:
        end = std::find(begin, m_capture.end(), proto::kEnd);
        if (end != m_capture.end())
            ++end;
        break;
    case proto::kDump:
        end = m_capture.end();
        break;
    default:
        return; // the finish command has no answer
    }
    if (end == begin)
        return;
    std::vector<unsigned char> answer(begin, end);
    m_pos += answer.size();
    m_sent += answer.size();
    m_line->Send(answer);
    // Wait until the downloader has it all (bounded, in case it stops
    // reading).
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(5);
    if (!m_delivered)
        return;
    for (int spins = 0; m_delivered() < m_sent && clock::now() < deadline; ++spins) {
        if (spins < 1000)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
