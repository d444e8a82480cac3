#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "device/memory_transport.h"

// Plays back what a unit sent during one download (a capture, see
// CExtract::TakeCapture) as if the unit were on the line: every command the
// downloader writes is answered with the next part of the capture.
//   greeting: up to the byte after the next 0xFE (the greeting answer has no end byte)
//   count:    up to and including the next 0xFD
//   dump:     everything left (records may hold any byte, 0xFD too)
// An answer is handed over in full before the command's write returns, so a
// replay needs no pauses; once the capture is used up the line stays quiet,
// as a unit that fell silent does.
class CCaptureReplay {
public:
    // delivered: bytes the downloader has received so far (BytesReceived of
    // a downloader that has had no other line), so that an answer is known
    // to be in its queue before the command returns.
    CCaptureReplay(std::vector<unsigned char> capture, std::function<std::uint64_t()> delivered);

    // The line to hand to a CMemoryTransport.
    std::shared_ptr<CMemoryLine> Line() const { return m_line; }

private:
    void OnWrite(unsigned char byte);
    void Answer(unsigned char command);

    std::vector<unsigned char> m_capture;
    std::size_t m_pos = 0;
    std::function<std::uint64_t()> m_delivered;
    std::uint64_t m_sent = 0;
    std::shared_ptr<CMemoryLine> m_line;
    bool m_afterCommandByte = false;
};
