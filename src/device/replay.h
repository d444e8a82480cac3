#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "device/capture.h"
#include "device/memory_transport.h"

class CExtract;

// Plays back what passed on the line during one download (a capture, see
// CExtract::TakeCapture) as if the unit were on the line, on the line's
// virtual time: a replay needs no pauses and takes the same turns however
// busy the machine is.
//
// A capture with its boundaries: the k-th command the downloader writes is
// answered with what the unit sent after the k-th command of the capture,
// each piece as long after the command as it came then; what was still due
// from the command before is dropped (the downloader emptied its queue).
// So a greeting answered late is late again, and a retry finds the bytes
// that followed it.
//
// A capture of earlier versions (the unit's bytes alone) is cut at the
// commands by its bytes, and each answer is sent at once:
//   greeting: up to the byte after the next 0xFE (the greeting answer has no end byte)
//   count:    up to and including the next 0xFD
//   dump:     everything left (records may hold any byte, 0xFD too)
// Once the capture is used up the line stays quiet, as a unit that fell
// silent does.
class CCaptureReplay {
public:
    explicit CCaptureReplay(CCapture capture);

    // The line to hand to a CMemoryTransport.
    std::shared_ptr<CMemoryLine> Line() const { return m_line; }
    // Puts the downloader on the line's time and, for a capture with its
    // boundaries, gives it the waits of the download captured.
    void Attach(CExtract& extract) const;
    const CCapture& Capture() const { return m_capture; }

private:
    void OnWrite(unsigned char byte);
    void Answer(unsigned char command);
    void AnswerTimed();

    CCapture m_capture;
    std::vector<unsigned char> m_received; // earlier captures: the unit's bytes
    std::size_t m_pos = 0;
    std::vector<std::size_t> m_commands;   // the events of the commands sent
    std::size_t m_nextCommand = 0;
    std::shared_ptr<CMemoryLine> m_line;
    bool m_afterCommandByte = false;
};
