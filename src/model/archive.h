#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fileio/byte_sink.h"
#include "model/large_memory.h"
#include "model/timeutil.h"

class CCar;
class CJourney;
struct CBlockPlan;

// The object archive of the document file: little-endian numbers, texts with
// a length prefix, and object records (class record or class tag, then the
// object's own fields).  One archive either stores (into a sink, through a
// buffer) or loads (from bytes held in memory).

// The stream breaks the layout: a bad tag, an unknown or unexpected class, a
// bad schema, a class name of 64 bytes or more, or fewer bytes left than a
// field needs.  The user sees "Unexpected file format.".
class CArchiveException : public std::runtime_error {
public:
    CArchiveException() : std::runtime_error("Unexpected file format.") {}
};

// Where a storing archive's bytes go.  Write throws on failure.
using IArchiveSink = IByteSink;

// A sink that appends to a string in memory.
class CStringSink : public IArchiveSink {
public:
    explicit CStringSink(std::string& out) : m_out(out) {}
    void Write(const char* data, std::size_t size) override { m_out.append(data, size); }

private:
    std::string& m_out;
};

// The classes that a document file may hold.
enum class ArchiveClass : std::uint8_t { Car, Journey };

class CArchive {
public:
    // A storing archive; call Flush (or let the destructor do it) at the end.
    explicit CArchive(IArchiveSink& sink);
    // A storing archive that appends straight to out, without a buffer in
    // between; Flush at the end (until then out may hold spare bytes).
    // Bytes written can still be changed (Overwrite).
    explicit CArchive(std::string& out);
    // A loading archive over bytes that outlive it.
    CArchive(const char* data, std::size_t size);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_sink != nullptr || m_memory != nullptr; }
    bool IsLoading() const { return !IsStoring(); }

    // --- storing ---------------------------------------------------------
    void WriteByte(std::uint8_t v) { Put(&v, 1); }
    void WriteWord(std::uint16_t v)
    {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        Put(b, 2);
    }
    void WriteUInt32(std::uint32_t v)
    {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        Put(b, 4);
    }
    void WriteInt32(std::int32_t v) { WriteUInt32(static_cast<std::uint32_t>(v)); }
    // A time as its 32-bit count of seconds since 1970.
    void WriteTime(const CTime& t) { WriteUInt32(static_cast<std::uint32_t>(t.GetTime())); }
    // A text: length prefix (1, 3 or 7 bytes), then its Windows-1250 bytes.
    void WriteString(std::string_view s);
    // An object record: new-class tag and class record the first time the
    // class is written, its class tag afterwards; then the object's fields.
    void WriteObject(const CCar& car);
    void WriteObject(const CJourney& journey);
    // Raw bytes as they are (the block after the last journey).
    void WriteBytes(const char* data, std::size_t size) { PutLarge(data, size); }
    // Hands the buffered bytes to the sink; in memory, cuts the string
    // after the last byte written.
    void Flush();

    // Writing straight into the archive's memory, for an encoder that checks
    // the room once for many bytes: Room(n) gives where the next bytes go,
    // with room for at least n (RoomLeft tells how much); Advance(k) then
    // takes the k bytes written there.  The room is gone with the next other
    // write to the archive.
    char* Room(std::size_t n)
    {
        if (n > RoomLeft())
            MakeRoom(n);
        return m_put;
    }
    std::size_t RoomLeft() const { return static_cast<std::size_t>(m_end - m_put); }
    void Advance(std::size_t n) { m_put += n; }
    // About n more bytes are coming (a hint: an archive in memory takes
    // its memory for them at once).
    void Reserve(std::size_t n);
    // Whether the archive writes into memory (CArchive(std::string&)); then
    // Offset tells where the next byte goes in it, and a place already
    // written can be written again, as a header filled in once the length
    // and checksum of what follows it are known.
    bool InMemory() const { return m_memory != nullptr; }
    std::size_t Offset() const { return static_cast<std::size_t>(m_put - m_memory->data()); }
    void Overwrite(std::size_t at, const char* data, std::size_t size);
    // The look at the car taken before it is written (PlanDocumentBlock),
    // for the block after its journeys; it must outlive the writing.
    void SetBlockPlan(const CBlockPlan* plan) { m_blockPlan = plan; }
    const CBlockPlan* BlockPlan() const { return m_blockPlan; }

    // --- loading (every reader throws CArchiveException past the end) -------
    std::uint8_t ReadByte()
    {
        Need(1);
        return static_cast<std::uint8_t>(m_data[m_pos++]);
    }
    std::uint16_t ReadWord()
    {
        Need(2);
        const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_pos);
        m_pos += 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t ReadUInt32()
    {
        Need(4);
        const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_pos);
        m_pos += 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    CTime ReadTime() { return CTime(static_cast<std::int32_t>(ReadUInt32())); }
    // Reads a text in any of its prefix forms; 16-bit texts (the FFFE mark)
    // come back as Windows-1250.
    void ReadString(std::string& out);
    std::string ReadString()
    {
        std::string s;
        ReadString(s);
        return s;
    }
    // Reads one object record that must be of the expected class, creates the
    // object in its default state and lets it read its fields.
    std::unique_ptr<CCar> ReadCar();
    std::unique_ptr<CJourney> ReadJourney();

    // Bytes not yet read.
    std::size_t Remaining() const { return m_size - m_pos; }
    std::size_t Position() const { return m_pos; }
    // The bytes not yet read, which are then taken as read.
    std::string_view TakeRest()
    {
        const std::string_view rest(m_data + m_pos, m_size - m_pos);
        m_pos = m_size;
        return rest;
    }

private:
    void Put(const void* p, std::size_t n)
    {
        if (n > RoomLeft())
            MakeRoom(n);
        std::memcpy(m_put, p, n);
        m_put += n;
    }
    void PutLarge(const char* p, std::size_t n);
    void MakeRoom(std::size_t n);
    void FlushBuffer();
    void Need(std::size_t n) const
    {
        if (m_size - m_pos < n)
            throw CArchiveException();
    }
    std::size_t ReadLength(bool allowUnicodeMark, bool& unicode);
    void WriteObjectHeader(ArchiveClass cls);
    void ReadObjectHeader(ArchiveClass expected);

    // storing: the bytes go to [m_put, m_end), which lies in m_buffer
    // (handed to m_sink when full) or at the end of m_memory (which grows
    // as it fills; its bytes from m_put on are spare until Flush).
    IArchiveSink* m_sink = nullptr;
    std::string* m_memory = nullptr;
    std::vector<char> m_buffer;
    char* m_put = nullptr;
    char* m_end = nullptr;
    std::uint64_t m_storeClassNumber[2] = {0, 0}; // 0: class not written yet
    const CBlockPlan* m_blockPlan = nullptr;

    // loading
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    // The class record numbers read so far, in rising order, with their class.
    std::vector<std::pair<std::uint64_t, ArchiveClass>> m_loadClasses;

    // Numbers given to classes and objects; the first one is 1.
    std::uint64_t m_nextNumber = 1;
};
