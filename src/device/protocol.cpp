/*
 * Picks the unit's answers out of raw bytes. The greeting and count parsers want the answer in one
 * buffer and keep nothing between calls. CDumpParser takes the dump in pieces: Feed carries its
 * state and any half record over to the next call and hands out complete records, until the end
 * byte comes or the caller gives up with Finish.
 */
#include "device/protocol.h"

#include <cstring>

#include "device/record.h"

bool ParseGreetingAnswer(const unsigned char* b, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && b[i] != proto::kStart)
        ++i;
    if (i == n)
        return false;
    // The byte after the first 0xFE decides; no later 0xFE is tried. So 00 FE 04 is a greeting and
    // FE FE 04 is not.
    ++i;
    return i < n && b[i] == proto::kReady;
}

bool ParseCountAnswer(const unsigned char* b, std::size_t n, int& itemCount)
{
    if (n < 5)
        return false;
    std::size_t i = 0;
    while (i < n && b[i] != proto::kStart)
        ++i;
    if (i == n)
        return false;
    ++i;
    if (i >= n || b[i] != proto::kCount)
        return false;
    ++i;
    // Noise can use up the five bytes: 00 00 FE 01 02 passes the length test but has no low byte.
    if (i + 1 >= n)
        return false; // the answer ends before its low byte
    // High byte 2 and low byte 5 give 2 * 250 + 5 = 505.
    itemCount = b[i] * 250 + b[i + 1];
    return true;
}

// The pointer given to onRecord leads into b or m_partial and is good for the length of that call.
std::size_t CDumpParser::Feed(const unsigned char* b, std::size_t n, const RecordFn& onRecord)
{
    std::size_t i = 0;
    while (i < n && !m_answerEnded) {
        switch (m_state) {
        case EState::SeekStart: {
            for (; i < n; ++i) {
                if (b[i] == proto::kStart) {
                    m_state = EState::Records;
                    ++i;
                    break;
                }
                if (b[i] == proto::kEnd) { // an answer that never began
                    m_state = EState::Broken;
                    m_answerEnded = true;
                    return i + 1;
                }
            }
            break;
        }
        case EState::Records: {
            // Finish a record that an earlier call began.
            if (!m_partial.empty()) {
                // A record with its marker is 82 bytes: with 30 held, 52 are wanted, or as many as
                // this piece has.
                std::size_t want = kRecordSize + 1 - m_partial.size();
                std::size_t take = want < n - i ? want : n - i;
                m_partial.insert(m_partial.end(), b + i, b + i + take);
                i += take;
                if (m_partial.size() == kRecordSize + 1) {
                    ++m_records;
                    onRecord(m_partial.data() + 1);
                    // Cleared after the callback, which reads from it. Empty also means that the
                    // next byte must be a marker or the end.
                    m_partial.clear();
                }
                break;
            }
            // Whole records straight from the input.
            while (i < n) {
                const unsigned char marker = b[i];
                if (marker == proto::kEnd) {
                    m_state = EState::Done;
                    m_answerEnded = true;
                    return i + 1;
                }
                if (marker != proto::kRecord) {
                    // i stays on the offending byte, and the outer loop goes on from there in the
                    // Broken state.
                    m_state = EState::Broken; // the rest is skipped to the 0xFD
                    break;
                }
                if (n - i < kRecordSize + 1) {
                    m_partial.assign(b + i, b + n);
                    i = n;
                    break;
                }
                ++m_records;
                onRecord(b + i + 1);
                i += kRecordSize + 1;
            }
            break;
        }
        case EState::Broken: {
            const void* end = std::memchr(b + i, proto::kEnd, n - i);
            if (!end)
                return n;
            m_answerEnded = true;
            return static_cast<std::size_t>(static_cast<const unsigned char*>(end) - b) + 1;
        }
        case EState::Done:
            m_answerEnded = true;
            return i;
        }
    }
    return i;
}

void CDumpParser::Finish()
{
    // A dump that reached Done stays Done. A half record is thrown away without reaching onRecord,
    // and a later Feed takes nothing.
    if (!Ended())
        m_state = EState::Broken;
    m_partial.clear();
    m_answerEnded = true;
}
