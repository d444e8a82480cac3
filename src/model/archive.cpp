#include "model/archive.h"

#include <algorithm>

#include "model/car.h"
#include "model/document_block.h"
#include "model/journey.h"
#include "model/text.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// The step by which an archive in memory lengthens its string: well within
// the cache.
constexpr std::size_t kMemoryStep = 256 * 1024;

[[maybe_unused]] constexpr std::uint16_t kNullTag = 0x0000; // no object
constexpr std::uint16_t kNewClassTag = 0xFFFF; // a class record follows
constexpr std::uint16_t kClassTag = 0x8000;    // 8000 + class number
constexpr std::uint16_t kBigTag = 0x7FFF;      // a 32-bit tag follows
constexpr std::uint32_t kBigClassTag = 0x80000000u;
constexpr std::uint16_t kMaxShortNumber = 0x7FFE;
constexpr std::size_t kMaxClassName = 64;      // names this long or longer are malformed
constexpr std::uint16_t kSchema = 0;

struct ClassInfo {
    std::string_view name;
};
constexpr ClassInfo kClasses[] = {{"CCar"}, {"CJourney"}};

const ClassInfo& Info(ArchiveClass c) { return kClasses[static_cast<int>(c)]; }

} // namespace

CArchive::CArchive(IArchiveSink& sink) : m_sink(&sink), m_buffer(kBufferSize)
{
    m_put = m_buffer.data();
    m_end = m_put + m_buffer.size();
}

CArchive::CArchive(std::string& out) : m_memory(&out)
{
    m_put = m_end = out.data() + out.size();
}

CArchive::CArchive(const char* data, std::size_t size) : m_data(data), m_size(size) {}

CArchive::~CArchive()
{
    // A storing archive that was not flushed is being unwound by an error:
    // its remaining bytes are not wanted.
}

// --- storing ---------------------------------------------------------------

void CArchive::MakeRoom(std::size_t n)
{
    if (m_memory) {
        // A string has no room beyond its own bytes: it is lengthened a step
        // at a time, so that the bytes it sets are written over right after,
        // while they are in the cache.
        const std::size_t at = Offset();
        std::size_t size = at + std::max(n, kMemoryStep);
        if (at + n <= m_memory->capacity())
            size = std::min(size, m_memory->capacity()); // within the memory reserved
        m_memory->resize(size);
        m_put = m_memory->data() + at;
        m_end = m_memory->data() + m_memory->size();
        return;
    }
    FlushBuffer();
    if (n > m_buffer.size())
        m_buffer.resize(n);
    m_put = m_buffer.data();
    m_end = m_put + m_buffer.size();
}

void CArchive::FlushBuffer()
{
    const std::size_t n = static_cast<std::size_t>(m_put - m_buffer.data());
    if (n > 0) {
        m_put = m_buffer.data();
        m_sink->Write(m_buffer.data(), n);
    }
}

void CArchive::Flush()
{
    if (m_sink) {
        FlushBuffer();
    } else if (m_memory) {
        m_memory->resize(Offset());
        m_end = m_put;
    }
}

void CArchive::PutLarge(const char* p, std::size_t n)
{
    if (n <= RoomLeft()) {
        std::memcpy(m_put, p, n);
        m_put += n;
        return;
    }
    if (m_memory) {
        m_memory->resize(Offset());
        m_memory->append(p, n);
        m_put = m_end = m_memory->data() + m_memory->size();
        return;
    }
    FlushBuffer();
    if (n >= m_buffer.size()) {
        m_sink->Write(p, n);
        return;
    }
    std::memcpy(m_put, p, n);
    m_put += n;
}

void CArchive::Reserve(std::size_t n)
{
    if (!m_memory || m_memory->capacity() - Offset() >= n)
        return;
    // The bytes so far are moved into memory taken for them all, whose
    // pages are asked for large first.
    const std::size_t at = Offset();
    std::string bigger;
    bigger.reserve(at + n);
    AdviseLargePages(bigger.data(), bigger.capacity());
    bigger.append(m_memory->data(), at);
    m_memory->swap(bigger);
    m_put = m_end = m_memory->data() + at;
}

void CArchive::Overwrite(std::size_t at, const char* data, std::size_t size)
{
    std::memcpy(m_memory->data() + at, data, size);
}

void CArchive::WriteString(std::string_view s)
{
    const std::size_t n = s.size();
    if (n < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        if (n > 0xFFFFFFFFu)
            throw std::length_error("text too long for the document file");
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteUInt32(static_cast<std::uint32_t>(n));
    }
    PutLarge(s.data(), n);
}

void CArchive::WriteObjectHeader(ArchiveClass cls)
{
    std::uint64_t& number = m_storeClassNumber[static_cast<int>(cls)];
    if (number == 0) {
        const std::string_view name = Info(cls).name;
        WriteWord(kNewClassTag);
        WriteWord(kSchema);
        WriteWord(static_cast<std::uint16_t>(name.size()));
        PutLarge(name.data(), name.size());
        number = m_nextNumber++;
    } else if (number <= kMaxShortNumber) {
        WriteWord(static_cast<std::uint16_t>(kClassTag | number));
    } else {
        WriteWord(kBigTag);
        WriteUInt32(kBigClassTag | static_cast<std::uint32_t>(number));
    }
    ++m_nextNumber; // the object's own number
}

void CArchive::WriteObject(const CCar& car)
{
    WriteObjectHeader(ArchiveClass::Car);
    // Serialize only reads the object when the archive stores.
    const_cast<CCar&>(car).Serialize(*this);
}

void CArchive::WriteObject(const CJourney& journey)
{
    WriteObjectHeader(ArchiveClass::Journey);
    const_cast<CJourney&>(journey).Serialize(*this);
}

// --- loading ---------------------------------------------------------------

// One length prefix.  After FF FE (a 16-bit text) the prefix is read again,
// and a second mark is malformed.
std::size_t CArchive::ReadLength(bool allowUnicodeMark, bool& unicode)
{
    std::uint8_t b = ReadByte();
    if (b != 0xFF)
        return b;
    std::uint16_t w = ReadWord();
    if (w == 0xFFFF)
        return ReadUInt32();
    if (w == 0xFFFE) {
        if (!allowUnicodeMark)
            throw CArchiveException();
        unicode = true;
        return ReadLength(false, unicode);
    }
    return w;
}

void CArchive::ReadString(std::string& out)
{
    bool unicode = false;
    const std::uint64_t n = ReadLength(true, unicode);
    const std::uint64_t bytes = unicode ? 2 * n : n;
    if (bytes > Remaining())
        throw CArchiveException();
    const char* p = m_data + m_pos;
    m_pos += static_cast<std::size_t>(bytes);
    if (unicode)
        out = Utf16LeToCp1250(std::string_view(p, static_cast<std::size_t>(bytes)));
    else if (out.capacity() >= bytes)
        out.assign(p, static_cast<std::size_t>(bytes));
    else
        out = std::string(p, static_cast<std::size_t>(bytes)); // exactly as long, not doubled
}

void CArchive::ReadObjectHeader(ArchiveClass expected)
{
    std::uint16_t tag = ReadWord();
    std::uint64_t classNumber = 0;
    if (tag == kNewClassTag) {
        const std::uint16_t schema = ReadWord();
        const std::uint16_t nameLength = ReadWord();
        if (nameLength >= kMaxClassName)
            throw CArchiveException();
        Need(nameLength);
        const std::string_view name(m_data + m_pos, nameLength);
        m_pos += nameLength;
        const ClassInfo* found = nullptr;
        for (const ClassInfo& c : kClasses) {
            if (c.name == name)
                found = &c;
        }
        if (!found || schema != kSchema)
            throw CArchiveException();
        const auto cls = static_cast<ArchiveClass>(found - kClasses);
        m_loadClasses.emplace_back(m_nextNumber++, cls);
        if (cls != expected)
            throw CArchiveException();
        ++m_nextNumber; // the object's own number
        return;
    }
    if (tag == kBigTag) {
        const std::uint32_t big = ReadUInt32();
        if (!(big & kBigClassTag))
            throw CArchiveException(); // a reference to an object already read
        classNumber = big & ~kBigClassTag;
    } else if (tag & kClassTag) {
        classNumber = tag & ~kClassTag;
    } else {
        // The no-object tag (kNullTag) and references to objects already
        // read: the program never writes them, and a missing car or a journey
        // standing twice in the list is not a document.
        throw CArchiveException();
    }
    auto it = std::lower_bound(m_loadClasses.begin(), m_loadClasses.end(), classNumber,
                               [](const auto& entry, std::uint64_t n) { return entry.first < n; });
    if (it == m_loadClasses.end() || it->first != classNumber || it->second != expected)
        throw CArchiveException();
    ++m_nextNumber;
}

std::unique_ptr<CCar> CArchive::ReadCar()
{
    ReadObjectHeader(ArchiveClass::Car);
    auto car = std::make_unique<CCar>();
    car->Serialize(*this);
    return car;
}

std::unique_ptr<CJourney> CArchive::ReadJourney()
{
    ReadObjectHeader(ArchiveClass::Journey);
    // Every field but the pause text is read over, so the new journey need
    // not ask the clock for its default start.
    auto journey = std::make_unique<CJourney>(0);
    journey->Serialize(*this);
    return journey;
}

// --- the two record classes ------------------------------------------------

void CJourney::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteByte(m_type);
        ar.WriteString(m_destination);
        ar.WriteString(m_driver);
        ar.WriteUInt32(m_distance);
        ar.WriteUInt32(m_duration);
        ar.WriteInt32(m_start);
    } else {
        m_type = ar.ReadByte();
        ar.ReadString(m_destination);
        ar.ReadString(m_driver);
        m_distance = ar.ReadUInt32();
        m_duration = ar.ReadUInt32();
        m_start = ar.ReadInt32();
    }
}

// The smallest journey record: class tag, type, two empty texts, 12 bytes.
constexpr std::size_t kMinJourneyRecord = 2 + 1 + 1 + 1 + 12;

void CCar::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteTime(m_workFrom);
        ar.WriteTime(m_workTo);
        ar.WriteInt32(m_saturday);
        ar.WriteInt32(m_sunday);
        ar.WriteString(m_plate);
        ar.WriteInt32(m_journeys.GetCount());
        for (int i = 0; i < m_journeys.GetCount(); ++i) {
            if (const CJourney* ahead = m_journeys.GetAt(i + kPrefetchJourneys))
                PrefetchObject(ahead, sizeof(CJourney));
            ar.WriteObject(*m_journeys.GetAt(i));
        }
        // Nothing else follows the last journey, unless the car holds more
        // than the plate, the working time and the journeys.
        WriteDocumentBlock(*this, ar);
    } else {
        m_workFrom = ar.ReadTime();
        m_workTo = ar.ReadTime();
        m_saturday = ar.ReadInt32();
        m_sunday = ar.ReadInt32();
        ar.ReadString(m_plate);
        m_journeys.RemoveAll();
        const std::int32_t count = ar.ReadInt32();
        if (count > 0) {
            // Reserve no more than the bytes left can hold.
            m_journeys.Reserve(std::min<std::size_t>(static_cast<std::size_t>(count),
                                                     ar.Remaining() / kMinJourneyRecord));
            for (std::int32_t i = 0; i < count; ++i)
                m_journeys.AddTail(ar.ReadJourney());
        }
        // What follows the last journey is the block of this program's own
        // data, if anything; it never makes the car unreadable.
        ReadDocumentBlock(*this, ar.TakeRest());
    }
}
