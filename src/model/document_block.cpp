#include "model/document_block.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "model/archive.h"
#include "model/car.h"
#include "model/crc32.h"
#include "model/document_file.h"
#include "model/text.h"
#include "model/timeutil.h"
#include "fileio/paths.h"
#include "fileio/rescue_file.h"


// --- section types -----------------------------------------------------------

std::string SectionTagText(std::uint32_t type)
{
    std::string out;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(type >> (8 * i));
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The built-in types (document_sections.cpp).
std::vector<CSectionType> BuiltInSectionTypes();

namespace {

std::vector<CSectionType>& Registry()
{
    static std::vector<CSectionType> types = BuiltInSectionTypes();
    return types;
}

} // namespace

const std::vector<CSectionType>& SectionTypes() { return Registry(); }

void RegisterSectionType(CSectionType type)
{
    if (FindSectionType(type.type))
        throw std::logic_error("section type " + SectionTagText(type.type) + " registered twice");
    Registry().push_back(std::move(type));
}

const CSectionType* FindSectionType(std::uint32_t type)
{
    for (const CSectionType& t : Registry()) {
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

const CSectionType* NearSectionType(std::uint32_t type)
{
    if (FindSectionType(type))
        return nullptr;
    for (const CSectionType& t : Registry()) {
        const std::uint32_t diff = t.type ^ type;
        int chars = 0;
        for (int i = 0; i < 4; ++i)
            chars += (diff >> (8 * i)) & 0xFF ? 1 : 0;
        int bits = 0;
        for (std::uint32_t d = diff; d; d &= d - 1)
            ++bits;
        if (chars <= 1 || bits <= 2)
            return &t;
    }
    return nullptr;
}

bool CBlockDamage::MayHaveLost(std::uint32_t type) const
{
    if (std::find(lostTypes.begin(), lostTypes.end(), type) != lostTypes.end())
        return true;
    return lostUnknown && std::find(readTypes.begin(), readTypes.end(), type) == readTypes.end();
}

void CBlockDamage::Add(std::string problem)
{
    if (problems.size() < kListedBlockProblems)
        problems.push_back(std::move(problem));
    else
        ++moreProblems;
}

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
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t CSectionReader::UInt64()
{
    const std::uint64_t lo = UInt32();
    const std::uint64_t hi = UInt32();
    return lo | hi << 32;
}

std::uint64_t CSectionReader::VarUInt()
{
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = Byte();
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
}

CSectionWriter::CSectionWriter(CArchive& out, bool takeCrc) : m_out(&out), m_takeCrc(takeCrc) {}

void CSectionWriter::Grow(std::size_t more)
{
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
    m_from = m_put;
}

void CSectionWriter::SetEnd(std::size_t n)
{
    const std::size_t room = static_cast<std::size_t>(m_roomEnd - m_put);
    m_end = m_takeCrc ? m_put + std::min(room, std::max(n, kCrcStep)) : m_roomEnd;
}

// Takes the CRC of the bytes written since it was taken last, and makes room
// for n more when there is not.
void CSectionWriter::MakeRoom(std::size_t n)
{
    TakeCrc();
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
    do {
        b[n] = static_cast<unsigned char>(v & 0x7F);
        v >>= 7;
        if (v)
            b[n] |= 0x80;
        ++n;
    } while (v);
    Put(b, n);
}


// --- the block ---------------------------------------------------------------

namespace {

void PutU16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(std::string_view s, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string SectionHeader(std::uint32_t type, std::uint64_t size, std::uint32_t crc)
{
    if (size > 0xFFFFFFFFu)
        throw std::length_error("a section of the document block is larger than 4 GB");
    std::string h;
    PutU32(h, type);
    PutU32(h, static_cast<std::uint32_t>(size));
    PutU32(h, crc);
    PutU32(h, Crc32(h));
    return h;
}

// "„údaje k jízdám“" for a known type, "neznámý oddíl ABCD" for another.
std::string SectionName(std::uint32_t type)
{
    if (const CSectionType* t = FindSectionType(type))
        return "oddíl „" + t->name + "“";
    return "neznámý oddíl " + SectionTagText(type);
}

std::string Number(std::uint64_t n)
{
    return std::to_string(n);
}

} // namespace

bool HasBlockData(const CCar& car)
{
    if (!car.m_block.kept.empty())
        return true;
    for (const CSectionType& t : SectionTypes()) {
        if (t.present(car))
            return true;
    }
    return false;
}

CBlockPlan PlanDocumentBlock(const CCar& car)
{
    // What a section without a plan is taken to need at most.
    constexpr std::uint64_t kSmallSection = 4096;
    CBlockPlan plan;
    plan.car = &car;
    const std::vector<CSectionType>& types = SectionTypes();
    plan.present.resize(types.size());
    plan.found.resize(types.size());
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const CSectionType& t = types[i];
        plan.present[i] = t.present(car);
        if (!plan.present[i])
            continue;
        std::uint64_t payload = kSmallSection;
        std::uint32_t crc = 0;
        if (t.plan)
            plan.found[i] = t.plan(car, payload);
        else if (t.measure)
            t.measure(car, payload, crc);
        size += kSectionHeaderSize + payload;
    }
    for (const CBlockSection& s : car.m_block.kept)
        size += kSectionHeaderSize + s.payload.size();
    plan.size = size == 0 ? 0 : kBlockHeaderSize + size;
    return plan;
}

void WriteDocumentBlock(const CCar& car, CArchive& out)
{
    // Which types have data, as the plan found or asked now.
    const std::vector<CSectionType>& types = SectionTypes();
    const CBlockPlan* plan = out.BlockPlan();
    if (plan && (plan->car != &car || plan->present.size() != types.size()))
        plan = nullptr;
    std::vector<const CSectionType*> present;
    std::vector<const std::any*> found;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (plan ? plan->present[i] : types[i].present(car)) {
            present.push_back(&types[i]);
            found.push_back(plan ? &plan->found[i] : nullptr);
        }
    }
    const std::size_t count = present.size() + car.m_block.kept.size();
    if (count == 0)
        return;

    std::string header(kBlockSignature, kBlockSignatureSize);
    PutU16(header, kBlockVersion);
    PutU32(header, static_cast<std::uint32_t>(count));
    PutU32(header, Crc32(header));
    out.WriteBytes(header.data(), header.size());

    for (std::size_t i = 0; i < present.size(); ++i) {
        const CSectionType* t = present[i];
        if (out.InMemory()) {
            // The payload goes straight after its header, which is filled in
            // once the payload's length and CRC are known.
            const std::size_t at = out.Offset();
            const std::string blank = SectionHeader(t->type, 0, 0);
            out.WriteBytes(blank.data(), blank.size());
            CSectionWriter writer(out, true);
            writer.SetPlan(found[i]);
            t->write(car, writer);
            writer.Finish();
            const std::string h = SectionHeader(t->type, writer.Size(), writer.Crc());
            out.Overwrite(at, h.data(), h.size());
            continue;
        }
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        if (t->measure && t->measure(car, size, crc)) {
            const std::string h = SectionHeader(t->type, size, crc);
            out.WriteBytes(h.data(), h.size());
            CSectionWriter writer(out, false);
            t->write(car, writer);
            writer.Finish();
            if (writer.Size() != size)
                throw std::logic_error("section " + SectionTagText(t->type) + " wrote other bytes than it measured");
            continue;
        }
        CSectionWriter writer(true);
        t->write(car, writer);
        const std::string_view payload = writer.Payload();
        const std::string h = SectionHeader(t->type, payload.size(), writer.Crc());
        out.WriteBytes(h.data(), h.size());
        out.WriteBytes(payload.data(), payload.size());
    }
    for (const CBlockSection& s : car.m_block.kept) {
        const std::string h = SectionHeader(s.type, s.payload.size(), Crc32(s.payload));
        out.WriteBytes(h.data(), h.size());
        out.WriteBytes(s.payload.data(), s.payload.size());
    }
}

void ReadDocumentBlock(CCar& car, std::string_view rest)
{
    car.m_block = CBlockState{};
    if (rest.empty())
        return;
    CBlockDamage& damage = car.m_block.damage;
    auto finish = [&](std::string problem) {
        damage.Add(std::move(problem));
        damage.lostUnknown = true;
        damage.unread.assign(rest.data(), rest.size());
    };
    auto lost = [&](std::uint32_t type, std::string problem) {
        damage.Add(std::move(problem));
        damage.lostTypes.push_back(type);
    };

    const std::string_view signature(kBlockSignature, kBlockSignatureSize);
    const std::size_t head = std::min(rest.size(), kBlockSignatureSize);
    if (rest.substr(0, head) != signature.substr(0, head))
        return finish("za poslední jízdou je " + Number(rest.size()) +
                      " bajtů, které nejsou blokem dat tohoto programu");
    if (rest.size() < kBlockHeaderSize)
        return finish("blok dat za jízdami je useknutý v hlavičce");
    if (Crc32(rest.substr(0, 14)) != GetU32(rest, 14))
        return finish("hlavička bloku dat za jízdami je poškozená (kontrolní součet nesouhlasí)");
    const unsigned version = static_cast<unsigned char>(rest[8]) | static_cast<unsigned char>(rest[9]) << 8;
    if (version != kBlockVersion && version != kBlockVersionWithoutHeaderCrcs)
        return finish("blok dat za jízdami má formát verze " + Number(version) +
                      ", který tato verze programu nezná (zapsala ho asi novější verze)");
    const bool headerCrcs = version >= 2;
    const std::size_t headerSize = headerCrcs ? kSectionHeaderSize : kSectionHeaderSizeV1;
    const std::uint32_t count = GetU32(rest, 10);

    std::size_t pos = kBlockHeaderSize;
    std::vector<std::uint32_t> seen;
    bool cut = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (rest.size() - pos < headerSize) {
            damage.Add("blok dat za jízdami je useknutý: z " + Number(count) + " oddílů je celých " + Number(i));
            damage.lostUnknown = true;
            cut = true;
            break;
        }
        const std::uint32_t type = GetU32(rest, pos);
        const std::uint32_t length = GetU32(rest, pos + 4);
        const std::uint32_t crc = GetU32(rest, pos + 8);
        if (headerCrcs && Crc32(rest.substr(pos, 12)) != GetU32(rest, pos + 12)) {
            // Neither the type nor the length can be trusted: nothing after
            // this header can be found.
            damage.Add("hlavička " + Number(i + 1) + ". oddílu bloku dat za jízdami je poškozená (kontrolní "
                       "součet nesouhlasí); oddíl ani oddíly za ním se nepřečetly");
            damage.lostUnknown = true;
            cut = true;
            break;
        }
        pos += headerSize;
        const CSectionType* known = FindSectionType(type);
        const CSectionType* near = known ? nullptr : NearSectionType(type);
        if (length > rest.size() - pos) {
            damage.Add(SectionName(type) + " sahá za konec souboru (má " + Number(length) + " bajtů, v souboru zbývá " +
                       Number(rest.size() - pos) + ")");
            damage.lostUnknown = true;
            cut = true;
            break;
        }
        const std::string_view payload = rest.substr(pos, length);
        pos += length;
        if (near) {
            lost(near->type, "oddíl typu " + SectionTagText(type) + " je nejspíš poškozený oddíl „" + near->name +
                                 "“ (" + SectionTagText(near->type) + "); nepřečetl se");
            continue;
        }
        if (Crc32(payload) != crc) {
            if (known)
                lost(type, SectionName(type) + ": kontrolní součet nesouhlasí");
            else
                finish(SectionName(type) + ": kontrolní součet nesouhlasí");
            continue;
        }
        if (!known) {
            car.m_block.kept.push_back(CBlockSection{type, std::string(payload)});
            continue;
        }
        if (std::find(seen.begin(), seen.end(), type) != seen.end()) {
            lost(type, SectionName(type) + " je v bloku dvakrát; druhý se nepřečetl");
            continue;
        }
        seen.push_back(type);
        try {
            CSectionReader reader(payload);
            known->read(car, reader);
            damage.readTypes.push_back(type);
        } catch (const CSectionError& e) {
            lost(type, SectionName(type) + " nemá platný obsah: " + e.what());
        } catch (const std::bad_alloc&) {
            lost(type, SectionName(type) + ": na přečtení není dost paměti");
        }
    }
    if (!cut && pos < rest.size())
        damage.Add("za posledním oddílem bloku dat je ještě " + Number(rest.size() - pos) + " bajtů navíc");
    if (damage.Any())
        damage.unread.assign(rest.data(), rest.size());
}

// --- telling the user and keeping the unread bytes -----------------------------

std::string BlockDamageMessage(const CBlockDamage& damage, const std::string& path, bool mentionRescue)
{
    if (!damage.Any())
        return {};
    std::string out = "Část dat uložených za jízdami v souboru " + path + " nešlo přečíst:\n";
    for (const std::string& p : damage.problems)
        out += "  – " + p + "\n";
    if (damage.moreProblems > 0)
        out += "  – a další problémy: " + Number(damage.moreProblems) + "\n";
    out += "Auto a jeho jízdy se přečetly celé.";
    if (mentionRescue && !damage.plannedRescue.empty())
        out += " Než se do souboru poprvé uloží, nepřečtená data se odloží do souboru " + damage.plannedRescue + ".";
    return out;
}

namespace {

// Rescued blocks are "DOCUMENT.rescue-block-YYYYMMDD-HHMMSS".
const char kRescueBlockKind[] = ".rescue-block-";

} // namespace

std::string RescueFileName(const std::string& documentPath)
{
    return PlannedRescueFile(documentPath, kRescueBlockKind);
}

bool RescueUnreadBlock(const std::string& path, const CCar& car, std::string& message, std::string& notice)
{
    const CBlockDamage& d = car.m_block.damage;
    if (d.unread.empty() || !d.rescuedTo.empty() || d.source.empty())
        return true;
    if (path != d.source && !SameFile(path, d.source))
        return true; // the file with the block stays as it is
    // Each name is taken exclusively: a file or link planted at it is never
    // written through.  When the document's folder takes no new file, the
    // user's own rescue folder (not the shared temporary one).
    const std::string name = WriteRescueFile(
        path, [&d](IByteSink& sink) { sink.Write(d.unread.data(), d.unread.size()); }, kRescueBlockKind,
        d.plannedRescue);
    if (name.empty()) {
        message = "Dokument se neuložil: data za jízdami, která nešlo přečíst, se nepodařilo odložit do "
                  "záložního souboru ani do složky " +
                  RescueFolder() + ".";
        return false;
    }
    d.rescuedTo = name;
    notice = "Data za jízdami, která nešlo přečíst, jsou odložena v souboru " + name + ".";
    return true;
}
