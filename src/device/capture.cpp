/*
 * Records one download as a list of timed events over a single byte buffer, and turns that record
 * into a file and back. Each event points into the buffer by offset and length, so the buffer
 * holds the bytes in event order. Recording comes in through AddSent and AddReceived, which keep
 * the event and byte limits that Parse later enforces. Nothing here locks: CExtract holds its own
 * mutex while the reader and the download both add events.
 */
#include "device/capture.h"

#include <algorithm>
#include <cstring>

namespace {

// Low byte first, whatever the machine's byte order: 1000 (0x3E8) goes out as E8 03 00 00.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutU64(std::vector<unsigned char>& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::uint64_t Get(const unsigned char* p, int n)
{
    std::uint64_t v = 0;
    // Widened before the shift, since an int can't be shifted by the 32 or more bits that the
    // upper bytes of a u64 need.
    for (int i = 0; i < n; ++i)
        v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

} // namespace

// The three waits keep their values; Download sets them anew after this call.
void CCapture::Clear()
{
    m_timed = true;
    m_events.clear();
    m_bytes.clear();
    m_received = 0;
    m_lastReceivedMicros = 0;
}

void CCapture::Add(bool sent, std::int64_t micros, const unsigned char* bytes, std::size_t count)
{
    SEvent e;
    e.sent = sent;
    e.micros = micros;
    // An offset, not a pointer: the insert below may move the whole buffer.
    e.offset = m_bytes.size();
    e.length = count;
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    m_events.push_back(e);
}

void CCapture::AddSent(std::int64_t micros, const unsigned char* bytes, std::size_t count)
{
    // One event is always left for what the unit sends.
    if (m_events.size() + 1 >= kMaxEvents)
        return;
    Add(true, micros, bytes, count);
}

void CCapture::AddReceived(std::int64_t micros, const unsigned char* bytes, std::size_t count)
{
    // No more than a download can bring, so that every capture plays back.
    count = std::min(count, proto::kMaxCapture - m_received);
    // Nothing is left to keep once the byte limit is reached, or the piece was empty.
    if (count == 0)
        return;
    m_received += count;
    const bool full = m_events.size() + 1 >= kMaxEvents;
    // The gap runs from the last piece, the span from the event's first. Pieces at 0, 1500 and
    // 3000 µs become one event timed 0; one at 5000 starts another, its gap of 2000 no longer
    // being below the limit.
    const bool close = micros - m_lastReceivedMicros < kJoinGapMicros &&
                       !m_events.empty() && micros - m_events.back().micros < kJoinSpanMicros;
    m_lastReceivedMicros = micros;
    // A sent event in between always starts a new one, which keeps the order of the turns. When
    // the list is full, the times no longer matter.
    if (!m_events.empty() && !m_events.back().sent && (close || full)) {
        // The last event's bytes are the last of all.
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        m_events.back().length += count;
        return;
    }
    Add(false, micros, bytes, count);
}

std::vector<unsigned char> CCapture::Received() const
{
    std::vector<unsigned char> out;
    out.reserve(m_received);
    for (const SEvent& e : m_events)
        if (!e.sent)
            out.insert(out.end(), Bytes(e), Bytes(e) + e.length);
    return out;
}

int CCapture::Greetings() const
{
    int n = 0;
    // Matches only because CExtract::Send records both command bytes as one event.
    for (const SEvent& e : m_events)
        if (e.sent && e.length == 2 && Bytes(e)[0] == proto::kCommand && Bytes(e)[1] == proto::kGreeting)
            ++n;
    return n;
}

std::vector<unsigned char> CCapture::Serialize() const
{
    std::vector<unsigned char> out(std::begin(kSignature), std::end(kSignature));
    out.reserve(kFileHead + m_bytes.size() + m_events.size() * kEventHead);
    out.push_back(kVersion);
    PutU32(out, greetingPauseMs);
    PutU32(out, idleLimitMs);
    PutU32(out, answerMarginMs);
    for (const SEvent& e : m_events) {
        out.push_back(e.sent ? 'S' : 'R');
        // A negative time would turn into a huge unsigned one, which Parse refuses.
        PutU64(out, static_cast<std::uint64_t>(std::max<std::int64_t>(e.micros, 0)));
        PutU32(out, static_cast<std::uint32_t>(e.length));
        out.insert(out.end(), Bytes(e), Bytes(e) + e.length);
    }
    return out;
}

bool CCapture::Parse(const std::vector<unsigned char>& file, CCapture& out, std::string* error)
{
    out.Clear();
    // Drops the events read so far, so a failed Parse leaves none behind; waits already read stay
    // in out.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        out.Clear();
        return false;
    };
    if (file.size() < sizeof kSignature || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0) {
        // An earlier capture: the unit's bytes alone.
        if (file.size() > proto::kMaxCapture)
            return fail("je větší, než jedno nahrávání může přinést (víc než " + std::to_string(proto::kMaxCapture) +
                        " B)");
        out.m_timed = false;
        // An empty file is accepted as a capture without events.
        if (!file.empty()) {
            out.Add(false, 0, file.data(), file.size());
            out.m_received = file.size();
        }
        return true;
    }
    if (file.size() < kFileHead)
        return fail("záznam je zkrácený");
    if (file[sizeof kSignature] != kVersion)
        return fail("záznam je ve verzi " + std::to_string(file[sizeof kSignature]) + ", kterou tento program nezná");
    const unsigned char* p = file.data() + sizeof kSignature + 1;
    out.greetingPauseMs = static_cast<std::uint32_t>(Get(p, 4));
    out.idleLimitMs = static_cast<std::uint32_t>(Get(p + 4, 4));
    out.answerMarginMs = static_cast<std::uint32_t>(Get(p + 8, 4));
    // An idle limit of 0 is refused, while the other two waits may be 0.
    if (out.idleLimitMs == 0 || out.idleLimitMs > 1000000 || out.greetingPauseMs > 1000000 ||
        out.answerMarginMs > 1000000)
        return fail("záznam má nesmyslné časy čekání");
    std::size_t at = kFileHead;
    std::int64_t last = 0;
    while (at < file.size()) {
        if (file.size() - at < kEventHead)
            return fail("záznam je zkrácený");
        const unsigned char kind = file[at];
        const std::uint64_t micros = Get(file.data() + at + 1, 8);
        const std::uint64_t length = Get(file.data() + at + 9, 4);
        at += kEventHead;
        // Compared with what remains, as at never passes the file's end and the subtraction can't
        // wrap.
        if (length > file.size() - at)
            return fail("záznam je zkrácený");
        // Equal times are allowed, only a step back is refused. The upper bound is tested first,
        // so the cast to signed keeps the value.
        if ((kind != 'S' && kind != 'R') || micros > (std::uint64_t(1) << 50) ||
            static_cast<std::int64_t>(micros) < last || out.m_events.size() >= kMaxEvents)
            return fail("záznam je poškozený");
        last = static_cast<std::int64_t>(micros);
        if (kind == 'R') {
            if (out.m_received + length > proto::kMaxCapture)
                return fail("záznam je poškozený");
            // Counted here because Add leaves the received total alone.
            out.m_received += length;
        }
        out.Add(kind == 'S', last, file.data() + at, static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
    }
    return true;
}
