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

// The dump answer 0xFE (0x02 + 81 bytes)* 0xFD, taken as it arrives.
class CDumpParser {
public:
    enum class EState {
        SeekStart, // skipping bytes before the 0xFE
        Records,   // between records
        Done,      // the 0xFD after the last record
        Broken,    // a byte other than 0x02 or 0xFD where a record must begin
    };
    using RecordFn = std::function<void(const unsigned char* record)>;

    // Takes the next bytes of the answer and calls onRecord for every
    // complete record, in order.  Bytes after the end are ignored.
    void Feed(const unsigned char* bytes, std::size_t count, const RecordFn& onRecord);
    // The answer is complete (its 0xFD has been received) and every byte of
    // it has been fed: a record cut short, or an answer without its start,
    // counts as broken.
    void Finish();

    EState State() const { return m_state; }
    bool Ended() const { return m_state == EState::Done || m_state == EState::Broken; }
    std::uint64_t Records() const { return m_records; }

private:
    EState m_state = EState::SeekStart;
    std::vector<unsigned char> m_partial; // marker and record bytes so far
    std::uint64_t m_records = 0;
};
