/*
 * Feeds a downloader from a capture by hooking the writes on an in-memory line. The hook pairs up
 * the bytes of a command and, on the second one, takes the timed path, which schedules recorded
 * events, or the byte path, which cuts the next answer out of a flat stream. Both paths keep a
 * position that only moves forward, so an instance plays its capture once.
 */
#include "device/replay.h"

#include <algorithm>
#include <chrono>

#include "device/extract.h"
#include "device/protocol.h"

CCaptureReplay::CCaptureReplay(CCapture capture)
    : m_capture(std::move(capture)), m_line(std::make_shared<CMemoryLine>())
{
    m_line->UseVirtualTime();
    if (m_capture.Timed()) {
        const auto& events = m_capture.Events();
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].sent)
                m_commands.push_back(i);
    } else {
        m_received = m_capture.Received();
    }
    // The hook keeps a bare this, so this object must outlive all writing to the shared line.
    m_line->onWrite = [this](unsigned char b) { OnWrite(b); };
}

void CCaptureReplay::Attach(CExtract& extract) const
{
    extract.SetClock(m_line->Clock());
    if (m_capture.Timed()) {
        extract.SetGreetingPause(std::chrono::milliseconds(m_capture.greetingPauseMs));
        extract.SetIdleLimit(std::chrono::milliseconds(m_capture.idleLimitMs));
        extract.SetAnswerMargin(std::chrono::milliseconds(m_capture.answerMarginMs));
    }
}

void CCaptureReplay::OnWrite(unsigned char byte)
{
    // Bytes ahead of a kCommand are ignored; the byte after it is the command code, whatever its
    // value.
    if (!m_afterCommandByte) {
        m_afterCommandByte = byte == proto::kCommand;
        return;
    }
    m_afterCommandByte = false;
    if (m_capture.Timed())
        AnswerTimed();
    else
        Answer(byte);
}

void CCaptureReplay::AnswerTimed()
{
    // What the unit still had on its way after the command before never
    // reached the downloader's answer: it emptied its queue.
    m_line->CancelScheduled();
    const std::size_t k = m_nextCommand++;
    if (k >= m_commands.size())
        return; // the capture is used up: silence
    const auto& events = m_capture.Events();
    // With commands at events 0 and 4, the first is answered by events 1 to 3; the last command's
    // answer runs to the end.
    const std::size_t end = k + 1 < m_commands.size() ? m_commands[k + 1] : events.size();
    const std::int64_t sentAt = events[m_commands[k]].micros;
    for (std::size_t i = m_commands[k] + 1; i < end; ++i) {
        const CCapture::SEvent& e = events[i];
        // A command at 5000 and an event at 12000 give a delay of 7000 microseconds; an earlier
        // stamp gives 0.
        const auto after = std::chrono::microseconds(std::max<std::int64_t>(0, e.micros - sentAt));
        m_line->SendAt(after, std::vector<unsigned char>(m_capture.Bytes(e), m_capture.Bytes(e) + e.length));
    }
}

void CCaptureReplay::Answer(unsigned char command)
{
    const auto begin = m_received.begin() + static_cast<std::ptrdiff_t>(m_pos);
    auto end = begin;
    switch (command) {
    case proto::kGreeting:
        end = std::find(begin, m_received.end(), proto::kStart);
        // Without a start byte all that is left is sent; a start byte in last place goes alone.
        if (end != m_received.end())
            end += std::min<std::ptrdiff_t>(2, m_received.end() - end);
        break;
    case proto::kCount:
        end = std::find(begin, m_received.end(), proto::kEnd);
        if (end != m_received.end())
            ++end;
        break;
    case proto::kDump:
        end = m_received.end();
        break;
    default:
        return; // the finish command has no answer
    }
    if (end == begin)
        return;
    std::vector<unsigned char> answer(begin, end);
    m_pos += answer.size();
    m_line->Send(answer);
}
