#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The unit's byte protocol.  The PC sends 0xFF and a command byte; answers
// start with 0xFE and end with 0xFD; bytes before the 0xFE are skipped;
// two-byte numbers are high * 250 + low.
namespace proto {
inline constexpr unsigned char kCommand = 0xFF;
inline constexpr unsigned char kStart = 0xFE;
inline constexpr unsigned char kEnd = 0xFD;
inline constexpr unsigned char kGreeting = 0xFF;
inline constexpr unsigned char kCount = 0x01;
inline constexpr unsigned char kDump = 0x02;
inline constexpr unsigned char kFinish = 0x03;
inline constexpr unsigned char kReady = 0x04;   // greeting answer after 0xFE
inline constexpr unsigned char kRecord = 0x02;  // marker before every record
} // namespace proto

// The greeting answer: true when, after the skipped bytes, 0xFE 0x04 stands.
bool ParseGreetingAnswer(const unsigned char* bytes, std::size_t count);

// The count answer 0xFE 0x01 hi lo (0xFD).  Fewer than 5 bytes, no 0xFE,
// another byte after it, or an answer that ends before the low byte: false,
// and count is left alone.
bool ParseCountAnswer(const unsigned char* bytes, std::size_t count, int& itemCount);

// The dump answer 0xFE (0x02 + 81 bytes)* 0xFD, taken as it arrives.  The
// framing is decided here, byte by byte, so that the same bytes give the same
// journeys however the line cuts them into pieces:
// - before the 0xFE, bytes are skipped, and a 0xFD ends an answer that never
//   began (broken);
// - where a record must begin, 0xFD ends the answer, 0x02 begins a record,
//   and any other byte breaks the dump off;
// - a record is always its 81 bytes, whatever they hold (a pause byte may be
//   0xFD);
// - after a break the rest of the answer is skipped up to its 0xFD, so that
//   the downloader does not talk into a unit that is still sending.
class CDumpParser {
public:
    enum class EState {
        SeekStart, // skipping bytes before the 0xFE
        Records,   // between records, or inside one
        Done,      // the 0xFD after the last record
        Broken,    // a byte other than 0x02 or 0xFD where a record must begin,
                   // an answer without its start, or one cut short
    };
    using RecordFn = std::function<void(const unsigned char* record)>;

    // Takes the next bytes of the answer and calls onRecord for every
    // complete record, in order.  Returns how many of the bytes belong to the
    // answer: all of them, or up to and including the byte that ended it;
    // the bytes after the end are not looked at.
    std::size_t Feed(const unsigned char* bytes, std::size_t count, const RecordFn& onRecord);
    // No more bytes will come (the line went quiet, or the answer broke a
    // bound): a record cut short, or an answer without its start, counts as
    // broken.
    void Finish();

    EState State() const { return m_state; }
    // Decoding has stopped: Done or Broken.
    bool Ended() const { return m_state == EState::Done || m_state == EState::Broken; }
    // The answer's last byte has been fed (or Finish was called).
    bool AnswerEnded() const { return m_answerEnded; }
    std::uint64_t Records() const { return m_records; }

private:
    EState m_state = EState::SeekStart;
    bool m_answerEnded = false;
    std::vector<unsigned char> m_partial; // marker and record bytes so far
    std::uint64_t m_records = 0;
};

// The most journeys a count answer can announce: 252 * 250 + 249 (a high
// byte of 253 or more would be a framing byte).
inline constexpr int kMaxItemCount = 252 * 250 + 249;

// The longest dump answer a unit that announced `announced` journeys may
// send, counted from its 0xFE: its records, one record more to spare, the
// start and the end byte.
inline constexpr std::size_t MaxDumpAnswer(int announced)
{
    const std::size_t n = announced > 0 ? static_cast<std::size_t>(announced) : 0;
    return (n + 1) * 82 + 2;
}

namespace proto {
// The most bytes of noise skipped before an answer's first byte, on top of
// the answer's own bound.
inline constexpr std::size_t kMaxNoise = 4096;
// The most bytes one download can bring: the greeting, count and dump
// answers with noise before each, and a few greetings more for retries.  A
// capture is never larger.
inline constexpr std::size_t kMaxCapture = MaxDumpAnswer(kMaxItemCount) + 4 * (kMaxNoise + 256);
} // namespace proto
