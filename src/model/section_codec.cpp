/*
 * Reads and writes section payloads made of little-endian integers, base-128 numbers, raw bytes
 * and UTF-8 text. The reader checks what is left before it moves on and throws CSectionError when
 * the content does not fit. The writer fills a room that is either its own growing buffer or
 * borrowed from an archive, with m_from <= m_crcFrom <= m_put <= m_roomEnd inside it. The CRC
 * follows behind the writing, and Finish has to come last so that the remaining bytes are counted
 * and handed over.
 */
#include "model/document_block.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "model/archive.h"
#include "model/crc32.h"
#include "model/text.h"

// --- reading a payload -------------------------------------------------------

void CSectionReader::Need(std::size_t n) const
{
    if (Remaining() < n)
        throw CSectionError("obsah končí předčasně");
}

std::uint8_t CSectionReader::Byte()
{
    Need(1);
    return static_cast<std::uint8_t>(m_data[m_pos++]);
}

std::uint32_t CSectionReader::UInt32()
{
    Need(4);
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
    m_pos += 4;
    // Joined byte by byte, lowest first, so neither alignment nor the machine's byte order
    // matters: 78 56 34 12 gives 0x12345678.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t CSectionReader::UInt64()
{
    // Two statements, because the operands of a single | have no fixed order of evaluation and the
    // low half must be read first.
    const std::uint64_t lo = UInt32();
    const std::uint64_t hi = UInt32();
    return lo | hi << 32;
}

std::uint64_t CSectionReader::VarUInt()
{
    std::uint64_t v = 0;
    // Seven bits a byte, lowest group first, the top bit meaning that more follow: AC 02 is 0x2C +
    // (2 << 7) = 300.
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = Byte();
        // The tenth byte has room for bit 63 alone; its bits 1 to 6 would be shifted out
        // unnoticed.
        if (shift == 63 && (b & 0x7E) != 0)
            throw CSectionError("číslo je příliš velké");
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
        if (shift == 63)
            throw CSectionError("číslo je příliš velké");
    }
}

std::size_t CSectionReader::Count(std::size_t minBytes)
{
    const std::uint64_t n = VarUInt();
    if (minBytes == 0)
        minBytes = 1;
    // Divided rather than multiplied, so a huge count cannot overflow: with 100 bytes left and 8
    // to an item, at most 12 pass.
    if (n > Remaining() / minBytes)
        throw CSectionError("počet položek neodpovídá délce oddílu");
    return static_cast<std::size_t>(n);
}

std::string_view CSectionReader::Bytes(std::size_t n)
{
    Need(n);
    const std::string_view out = m_data.substr(m_pos, n);
    m_pos += n;
    return out;
}

std::string CSectionReader::Text()
{
    const std::uint64_t n = VarUInt();
    // Compared as 64 bits before the cast, which could cut the length short where size_t is
    // narrower.
    if (n > Remaining())
        throw CSectionError("text sahá za konec oddílu");
    const std::string_view bytes = Bytes(static_cast<std::size_t>(n));
    if (!IsValidUtf8(bytes))
        throw CSectionError("text není platné UTF-8");
    return std::string(bytes);
}

void CSectionReader::ExpectEnd() const
{
    if (!AtEnd())
        throw CSectionError("za obsahem zbývají bajty");
}

// --- writing a payload -------------------------------------------------------

namespace {
// The CRC is taken over this many bytes at a time, while they are still in
// the cache.
constexpr std::size_t kCrcStep = 128 * 1024;
// Bytes this many and more go to an archive as they are, not through the
// room in hand.
constexpr std::size_t kStraightBytes = 64 * 1024;
} // namespace

CSectionWriter::CSectionWriter(CArchive& out, bool takeCrc) : m_out(&out), m_takeCrc(takeCrc) {}

void CSectionWriter::Grow(std::size_t more)
{
    // Kept as offsets, since the old buffer goes away when m_data is replaced.
    const std::size_t used = static_cast<std::size_t>(m_put - m_from);
    const std::size_t unchecked = static_cast<std::size_t>(m_crcFrom - m_from);
    const std::size_t old = static_cast<std::size_t>(m_roomEnd - m_from);
    if (more > SIZE_MAX / 2 - used)
        throw std::length_error("a section of the document block is too large");
    // A large payload in large pages: a million journeys' details would
    // otherwise take some twenty thousand page faults on every save.
    const std::size_t capacity = LargeCapacity(std::max<std::size_t>({old * 2, used + more, 4096}));
    LargeBuffer owned = AllocateLarge(capacity);
    if (used)
        std::memcpy(owned.get(), m_from, used);
    m_data = std::move(owned);
    m_from = m_data.get();
    m_put = m_from + used;
    m_crcFrom = m_from + unchecked;
    m_roomEnd = m_from + capacity;
}

// Has to run before HandOver or a change of room, while m_crcFrom still points at readable bytes.
void CSectionWriter::TakeCrc()
{
    if (m_takeCrc && m_put != m_crcFrom)
        m_crc = Crc32Update(m_crc, m_crcFrom, static_cast<std::size_t>(m_put - m_crcFrom));
    m_crcFrom = m_put;
}

void CSectionWriter::HandOver()
{
    m_out->Advance(static_cast<std::size_t>(m_put - m_from));
    m_handed += static_cast<std::uint64_t>(m_put - m_from);
    // Moving m_from up keeps the same bytes from being counted again by the next HandOver.
    m_from = m_put;
}

void CSectionWriter::SetEnd(std::size_t n)
{
    const std::size_t room = static_cast<std::size_t>(m_roomEnd - m_put);
    // With a CRC, m_end may stop short of the room's end, so that the CRC is taken in steps; n is
    // still covered when the room has it.
    m_end = m_takeCrc ? m_put + std::min(room, std::max(n, kCrcStep)) : m_roomEnd;
}

// Takes the CRC of the bytes written since it was taken last, and makes room
// for n more when there is not.
void CSectionWriter::MakeRoom(std::size_t n)
{
    TakeCrc();
    // Room may well be left when just the CRC step has run out; then m_end alone moves on.
    if (n > static_cast<std::size_t>(m_roomEnd - m_put)) {
        if (m_out) {
            HandOver();
            m_put = m_from = m_crcFrom = m_out->Room(n);
            m_roomEnd = m_put + m_out->RoomLeft();
        } else {
            Grow(n);
        }
    }
    SetEnd(n);
}

void CSectionWriter::PutFurther(const void* p, std::size_t n)
{
    if (m_out && n >= kStraightBytes) {
        // Earlier bytes go first, both into the CRC and to the archive, or the order of the
        // payload would be lost.
        TakeCrc();
        HandOver();
        if (m_takeCrc)
            m_crc = Crc32Update(m_crc, p, n);
        m_out->WriteBytes(static_cast<const char*>(p), n);
        m_handed += n;
        m_from = m_crcFrom = m_put = m_end = m_roomEnd = nullptr; // the archive's room has moved on
        return;
    }
    MakeRoom(n);
    std::memcpy(m_put, p, n);
    m_put += n;
}

void CSectionWriter::Reserve(std::size_t n)
{
    if (n <= static_cast<std::size_t>(m_roomEnd - m_put))
        return;
    if (m_out) {
        TakeCrc();
        HandOver();
        m_out->Reserve(n);
        m_put = m_from = m_crcFrom = m_out->Room(0);
        m_roomEnd = m_put + m_out->RoomLeft();
    } else {
        Grow(n);
    }
    SetEnd(0);
}

void CSectionWriter::Finish()
{
    TakeCrc();
    if (m_out)
        HandOver();
}

std::uint32_t CSectionWriter::Crc() const
{
    // Without a running CRC the whole payload is gone over here; otherwise the bytes not yet taken
    // are added without changing the writer's state.
    if (!m_takeCrc)
        return Crc32(Payload());
    if (m_put == m_crcFrom)
        return m_crc;
    return Crc32Update(m_crc, m_crcFrom, static_cast<std::size_t>(m_put - m_crcFrom));
}

const std::any& CSectionWriter::NoPlan()
{
    static const std::any none;
    return none;
}

void CSectionWriter::UInt32(std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    Put(b, 4);
}

void CSectionWriter::UInt64(std::uint64_t v)
{
    UInt32(static_cast<std::uint32_t>(v));
    UInt32(static_cast<std::uint32_t>(v >> 32));
}

void CSectionWriter::LongVarUInt(std::uint64_t v)
{
    unsigned char b[10];
    std::size_t n = 0;
    // Runs at least once, so zero is written as one 00 byte; 64 bits in sevens need at most ten.
    do {
        b[n] = static_cast<unsigned char>(v & 0x7F);
        v >>= 7;
        if (v)
            b[n] |= 0x80;
        ++n;
    } while (v);
    Put(b, n);
}
