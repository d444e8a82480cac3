#include "model/document_block.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "model/archive.h"
#include "model/car.h"
#include "model/crc32.h"
#include "model/text.h"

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
