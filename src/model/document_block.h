#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/large_memory.h"

class CArchive;
class CCar;

// The block after the last journey
// ================================
//
// The document file ends after its last journey; a reader of the file as it
// always was stops there and never looks further.  Everything the car holds
// beyond the plate, the working time and the journeys is kept behind that
// point, in one block, so that such a reader still opens our files and sees
// the same car and journeys.  A car with nothing of that kind writes no block
// at all: its file is byte for byte what it always was.
//
// Layout (all numbers little-endian):
//
//   header, 18 bytes
//     0   8  signature 89 4A 5A 50 0D 0A 1A 0A ("\x89JZP\r\n\x1A\n")
//     8   2  format version of the block, 2 (kBlockVersion)
//     10  4  number of sections that follow
//     14  4  CRC-32 of header bytes 0 to 13
//   then each section
//     0   4  type: four ASCII characters, e.g. "JRNY" (SectionTag)
//     4   4  length n of the payload
//     8   4  CRC-32 of the payload
//     12  4  CRC-32 of section header bytes 0 to 11
//     16  n  payload
//
// Nothing follows the last section.  Texts inside payloads are UTF-8, not
// Windows-1250 like the journeys' own texts.
//
// Version 1 (still read, no longer written) had section headers of 12
// bytes, without their own CRC: a flipped bit in a type went unseen there.
// Under either version a section whose type is not known but lies near a
// known one (one character or at most two bits apart, NearSectionType) is
// damage, never a section of a later version: a new type must differ from
// every other in at least two characters and three bits.
//
// Each kind of data is a section type (CSectionType): a tag, a name for the
// user, and three functions that tell whether a car holds such data, write it
// and read it back.  The types this program knows are listed in
// document_sections.cpp; RegisterSectionType adds one more.  A section of a
// type this version does not know is kept byte for byte (CCar::m_block.kept)
// and written again on save, so a later version's data survives us.
//
// Reading never stops the journeys from opening.  A block that is cut off,
// a section whose CRC or length does not hold, a payload its type cannot
// read: what could be read is taken, the rest is described in
// m_block.damage (Czech, for the user) and the whole block as it was read is
// kept there too.  Before the first save over the file it came from,
// SaveDocument puts those bytes in a rescue file beside it
// (RescueUnreadBlock), so that nothing is lost without a trace.

// A four-character section type as its number ("JRNY" -> 'J' | 'R' << 8 ...),
// so that it reads as its letters in the file.
constexpr std::uint32_t SectionTag(const char (&tag)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3])) << 24;
}
// The type's letters, with unprintable bytes as \xNN.
std::string SectionTagText(std::uint32_t type);

inline constexpr char kBlockSignature[] = "\x89JZP\r\n\x1A\n";
inline constexpr std::size_t kBlockSignatureSize = 8;
inline constexpr std::uint16_t kBlockVersion = 2;
inline constexpr std::uint16_t kBlockVersionWithoutHeaderCrcs = 1;
inline constexpr std::size_t kBlockHeaderSize = 18;
inline constexpr std::size_t kSectionHeaderSize = 16;
inline constexpr std::size_t kSectionHeaderSizeV1 = 12;
// At most this many problems are listed one by one; the rest are counted.
inline constexpr std::size_t kListedBlockProblems = 10;

// A section kept as it was read: its type and payload.  Written again, it
// gives the same bytes (its CRC is that of the payload).
struct CBlockSection {
    std::uint32_t type = 0;
    std::string payload;

    friend bool operator==(const CBlockSection&, const CBlockSection&) = default;
};

// What could not be read of a block.
struct CBlockDamage {
    std::vector<std::string> problems; // one Czech line each, e.g. "oddíl „JRNY“: kontrolní součet nesouhlasí"
    // Problems beyond the first kListedBlockProblems: only counted (a crafted
    // block of 100,000 broken sections makes ten lines and a count).
    std::size_t moreProblems = 0;
    // The known section types whose data could not be read, and whether
    // data of a type that cannot be told (a cut block, a broken header)
    // was lost: either may have been any type's.
    std::vector<std::uint32_t> lostTypes;
    bool lostUnknown = false;
    // The known types whose section was read whole (their data is not lost
    // even where lostUnknown is set).
    std::vector<std::uint32_t> readTypes;
    std::string unread;                // the whole block as read, when anything of it could not be read
    std::string source;                // the file it was read from (empty when read from memory)
    std::string plannedRescue;         // the rescue file the message names (see RescueUnreadBlock)
    // Where the unread bytes were put before the first save over the file;
    // set by that save, which otherwise leaves the car as it is.
    mutable std::string rescuedTo;

    bool Any() const { return !problems.empty(); }
    // Whether the data of that type may have been lost.
    bool MayHaveLost(std::uint32_t type) const;
    void Add(std::string problem);
};

// The car's share of the block that belongs to no section type it knows.
struct CBlockState {
    std::vector<CBlockSection> kept; // sections of unknown types, in the order read
    CBlockDamage damage;
};

// A section's payload being read.  Every getter throws CSectionError past the
// end or on a malformed value; the section is then damaged as a whole.
class CSectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CSectionReader {
public:
    explicit CSectionReader(std::string_view payload) : m_data(payload) {}

    std::uint8_t Byte();
    std::uint32_t UInt32();
    std::int32_t Int32() { return static_cast<std::int32_t>(UInt32()); }
    std::uint64_t UInt64();
    std::int64_t Int64() { return static_cast<std::int64_t>(UInt64()); }
    // An unsigned number in 7-bit groups, lowest first (LEB128), at most 64 bits.
    std::uint64_t VarUInt();
    // A count of items that each take at least minBytes: refused when the
    // payload cannot hold that many (no huge reservation from a bad count).
    std::size_t Count(std::size_t minBytes);
    // A text: VarUInt length, then that many bytes of valid UTF-8.
    std::string Text();
    std::string_view Bytes(std::size_t n);

    std::size_t Remaining() const { return m_data.size() - m_pos; }
    // Where the reader stands in the payload, and the payload's bytes from
    // one position to another (for a type that keeps the bytes it read).
    std::size_t Position() const { return m_pos; }
    std::string_view Span(std::size_t from, std::size_t to) const { return m_data.substr(from, to - from); }
    // The whole payload, read or not.
    std::string_view Whole() const { return m_data; }
    bool AtEnd() const { return m_pos == m_data.size(); }
    // Throws when anything is left: a type reads its payload whole.
    void ExpectEnd() const;

private:
    void Need(std::size_t n) const;

    std::string_view m_data;
    std::size_t m_pos = 0;
};

// A section's payload being written: gathered in memory of its own, or
// straight into the archive it belongs to (CArchive::InMemory, whose header
// is filled in after the payload; or a payload whose length and CRC were
// known beforehand, CSectionType::measure).  Told so, the writer takes the
// CRC of the payload as it is written, a step at a time while the bytes are
// in the cache.
class CSectionWriter {
public:
    // Gathers the payload (Payload).
    explicit CSectionWriter(bool takeCrc = false) : m_takeCrc(takeCrc) {}
    CSectionWriter(CArchive& out, bool takeCrc);
    CSectionWriter(const CSectionWriter&) = delete;
    CSectionWriter& operator=(const CSectionWriter&) = delete;

    void Byte(std::uint8_t v) { Put(&v, 1); }
    void UInt32(std::uint32_t v);
    void Int32(std::int32_t v) { UInt32(static_cast<std::uint32_t>(v)); }
    void UInt64(std::uint64_t v);
    void Int64(std::int64_t v) { UInt64(static_cast<std::uint64_t>(v)); }
    void VarUInt(std::uint64_t v)
    {
        if (v < 0x80 && m_put != m_end)
            *m_put++ = static_cast<char>(v);
        else
            LongVarUInt(v);
    }
    // A text: its length as VarUInt, then its bytes (UTF-8).
    void Text(std::string_view utf8)
    {
        VarUInt(utf8.size());
        Put(utf8.data(), utf8.size());
    }
    void Bytes(std::string_view bytes) { Put(bytes.data(), bytes.size()); }
    // Room for n more bytes without growing (a hint).
    void Reserve(std::size_t n);
    // Writing by hand, for an encoder that checks the room once for a whole
    // entry: Room(n) gives where the next bytes go, with room for at least n;
    // Advance(k) then takes the k bytes written there (k <= n).
    char* Room(std::size_t n)
    {
        if (n > static_cast<std::size_t>(m_end - m_put))
            MakeRoom(n);
        return m_put;
    }
    void Advance(std::size_t n) { m_put += n; }

    // Hands the last bytes to the archive; call once the payload is written
    // (a gathering writer needs no call).
    void Finish();
    std::uint64_t Size() const { return m_handed + static_cast<std::uint64_t>(m_put - m_from); }
    // The CRC-32 of the payload: taken as it went, or of the payload
    // gathered (none of a payload handed to an archive without it).
    std::uint32_t Crc() const;
    // What the section type's plan found (CSectionType::plan), when the
    // document is written by a plan; empty otherwise.
    const std::any& Plan() const { return m_plan ? *m_plan : NoPlan(); }
    void SetPlan(const std::any* plan) { m_plan = plan; }
    // The payload gathered (nothing when it went to an archive).
    std::string_view Payload() const
    {
        return m_out ? std::string_view() : std::string_view(m_data.get(), static_cast<std::size_t>(m_put - m_from));
    }

private:
    void Put(const void* p, std::size_t n)
    {
        if (n > static_cast<std::size_t>(m_end - m_put)) {
            PutFurther(p, n);
            return;
        }
        if (n)
            std::memcpy(m_put, p, n);
        m_put += n;
    }
    void PutFurther(const void* p, std::size_t n);
    void MakeRoom(std::size_t n);
    void TakeCrc();
    void HandOver();
    void SetEnd(std::size_t n);
    void Grow(std::size_t more);
    void LongVarUInt(std::uint64_t v);
    static const std::any& NoPlan();

    const std::any* m_plan = nullptr;
    CArchive* m_out = nullptr;
    bool m_takeCrc = false;
    std::uint32_t m_crc = 0;
    std::uint64_t m_handed = 0; // bytes handed to m_out
    // The room in hand: the own memory, or the archive's; m_from is where
    // its bytes not yet handed over begin, m_crcFrom those not yet in the
    // CRC.  m_end is where the next step of the CRC is due, at the latest
    // m_roomEnd.
    char* m_from = nullptr;
    char* m_crcFrom = nullptr;
    char* m_put = nullptr;
    char* m_end = nullptr;
    char* m_roomEnd = nullptr;
    LargeBuffer m_data; // the own memory
};

// A kind of data kept in a section of the block.
struct CSectionType {
    std::uint32_t type = 0; // SectionTag("....")
    std::string name;       // for the user, Czech: "údaje k jízdám"
    // Whether the car holds data of this type; no section is written when not.
    std::function<bool(const CCar&)> present;
    // Writes the payload, once per save.
    std::function<void(const CCar&, CSectionWriter&)> write;
    // Optional: a look at the car before a document is made in memory
    // (DocumentBytes), which gives the most bytes the payload takes (so that
    // the document takes its memory at once) and may return what it found
    // for write to use instead of looking again (CSectionWriter::Plan).
    std::function<std::any(const CCar&, std::uint64_t& size)> plan;
    // Optional, for a large payload that changes little: the payload's
    // length and CRC without writing it (true), so that a save sends the
    // payload straight to the file instead of gathering it in memory first.
    std::function<bool(const CCar&, std::uint64_t& size, std::uint32_t& crc)> measure;
    // Reads a payload into the car.  Throws CSectionError (or lets the
    // reader's throw) when the payload is malformed; it must then have left
    // the car as it was (read into a copy, then move it in).
    std::function<void(CCar&, CSectionReader&)> read;
};

// The section types this program reads and writes, in the order they are
// written.  RegisterSectionType appends one (its tag must be new); call it
// before documents are read or written, e.g. from the start of main.
const std::vector<CSectionType>& SectionTypes();
void RegisterSectionType(CSectionType type);
const CSectionType* FindSectionType(std::uint32_t type);
// The known type that an unknown one lies near (a flipped bit, a changed
// letter), or null: such a section is damage, not a later version's.
const CSectionType* NearSectionType(std::uint32_t type);

// Whether the car has anything to write in a block.
bool HasBlockData(const CCar& car);
// Writes the block for the car, or nothing when it has no such data.
void WriteDocumentBlock(const CCar& car, CArchive& out);
// A look at the car before its document is made in memory: the most bytes
// its block takes (0 for none; a section without a plan is guessed small),
// and what the section types found for their writes (CSectionType::plan).
// It holds only for the car as it is: the car is written right after
// (CArchive::SetBlockPlan), unchanged.
struct CBlockPlan {
    const CCar* car = nullptr;
    std::uint64_t size = 0;
    // By section type, in the order of SectionTypes(): whether the car has
    // such data, and what the type's plan found.
    std::vector<bool> present;
    std::vector<std::any> found;
};
CBlockPlan PlanDocumentBlock(const CCar& car);
// Reads the bytes after the last journey (possibly none) into the car.  Never
// throws for what the bytes hold; fills car.m_block.
void ReadDocumentBlock(CCar& car, std::string_view rest);

// --- telling the user ---------------------------------------------------------

// What a damaged block means for the user, Czech, several lines; empty when
// nothing is damaged.  With a planned rescue file it says that the unread data
// will be kept there before the first save over the file.
std::string BlockDamageMessage(const CBlockDamage& damage, const std::string& path, bool mentionRescue);

// A rescue file's name for the unread block of a document: beside it,
// "<document>.rescue-block-YYYYMMDD-HHMMSS" (local time now), with "-1", "-2"
// ... when that name is taken.
std::string RescueFileName(const std::string& documentPath);

// Before a save of the car to path: when the car holds a damaged block read
// from that same file and not yet rescued, its bytes go to a new file beside
// it (the planned name, or the next free one; in the temporary folder when
// the document's folder takes no new file).  False, with a message, when that
// could not be done: the save must not go on.  notice gets a line for the user
// naming the rescue file when one was written.
bool RescueUnreadBlock(const std::string& path, const CCar& car, std::string& message, std::string& notice);
