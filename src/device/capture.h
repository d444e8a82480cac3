#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device/protocol.h"

// What passed on the line during one download, with the boundaries of what
// the program sent and when: every command the program wrote and every
// piece the unit sent, each with its time since the download began, and the
// downloader's waits (greeting pause, idle limit, answer margin).  Played
// back (CCaptureReplay) the download takes the same turns: a late greeting
// answer is late again, a retry finds the bytes that came after it.
//
// The file (little-endian):
//   89 4A 5A 43 0D 0A 1A 0A   signature ("\x89JZC\r\n\x1A\n")
//   u8  format version (1)
//   u32 greeting pause, u32 idle limit, u32 answer margin (ms)
//   events to the end of the file, each:
//     u8  'S' sent by the program, 'R' received from the unit
//     u64 microseconds since the download began
//     u32 length, then that many bytes
// A file that does not begin with the signature is a capture of earlier
// versions: the unit's bytes alone, in order (Timed() is false).
class CCapture {
public:
    struct SEvent {
        bool sent = false;         // written by the program
        std::int64_t micros = 0;   // since the download began
        std::size_t offset = 0;    // into the bytes of all events
        std::size_t length = 0;
    };

    static constexpr unsigned char kSignature[8] = {0x89, 'J', 'Z', 'C', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr unsigned char kVersion = 1;
    // The most events a capture keeps; beyond it what the unit sends is added
    // to its last piece (a download of a full unit at line speed has some
    // 60,000).
    static constexpr std::size_t kMaxEvents = 400000;
    static constexpr std::size_t kEventHead = 1 + 8 + 4;
    static constexpr std::size_t kFileHead = sizeof kSignature + 1 + 3 * 4;
    // The largest capture file: what one download can bring, and its events.
    static constexpr std::size_t kMaxFile = kFileHead + proto::kMaxCapture + kMaxEvents * kEventHead;
    // Pieces of the unit that follow one another this closely, within this
    // span, are kept as one.
    static constexpr std::int64_t kJoinGapMicros = 2000;
    static constexpr std::int64_t kJoinSpanMicros = 100000;

    void Clear();
    // Recording.  Sent: a command, before its bytes go out.  Received: what
    // the reader got; the unit's bytes are kept up to proto::kMaxCapture.
    void AddSent(std::int64_t micros, const unsigned char* bytes, std::size_t count);
    void AddReceived(std::int64_t micros, const unsigned char* bytes, std::size_t count);

    bool Timed() const { return m_timed; }
    const std::vector<SEvent>& Events() const { return m_events; }
    const unsigned char* Bytes(const SEvent& e) const { return m_bytes.data() + e.offset; }
    // Everything the unit sent, in order.
    std::vector<unsigned char> Received() const;
    std::size_t ReceivedSize() const { return m_received; }
    // How many greetings the program sent.
    int Greetings() const;

    // The downloader's waits when it was made (ms).
    std::uint32_t greetingPauseMs = 1000;
    std::uint32_t idleLimitMs = 5000;
    std::uint32_t answerMarginMs = 2000;

    // The file's bytes.
    std::vector<unsigned char> Serialize() const;
    // Reads a capture file of either format; false and a message (Czech,
    // UTF-8) for a file that begins with the signature but is damaged, or an
    // earlier capture larger than any download can bring.
    static bool Parse(const std::vector<unsigned char>& file, CCapture& out, std::string* error = nullptr);

private:
    void Add(bool sent, std::int64_t micros, const unsigned char* bytes, std::size_t count);

    bool m_timed = true;
    std::vector<SEvent> m_events;
    std::vector<unsigned char> m_bytes;
    std::size_t m_received = 0;
    std::int64_t m_lastReceivedMicros = 0;
};
