// The history of changes in the document's block: the section's payload,
// written and read.  Between saves the entries' bytes are kept, so that a
// save writes afresh only the entries recorded since.
#include "model/history.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/car.h"
#include "model/crc32.h"
#include "model/document_block.h"

const std::uint32_t kHistoryTag = SectionTag("HIST");

namespace {

// The layout of the payload; a history of another layout is not read.
constexpr std::uint64_t kPayloadLayout = 1;

// The payload as WriteHistory lays it out, in pieces: the entries' bytes are
// kept between saves (CHistoryBytes), the few bytes before them (the names)
// and after them (the fingerprints) are made afresh.

void PutVar(std::string& out, std::uint64_t v)
{
    do {
        unsigned char b = static_cast<unsigned char>(v & 0x7F);
        v >>= 7;
        if (v)
            b |= 0x80;
        out += static_cast<char>(b);
    } while (v);
}

void PutText(std::string& out, std::string_view s)
{
    PutVar(out, s.size());
    out.append(s.data(), s.size());
}

std::string_view DigestBytes(const CDigest& d) { return {reinterpret_cast<const char*>(d.data()), d.size()}; }

std::uint64_t Clamp(std::int64_t v) { return static_cast<std::uint64_t>(std::max<std::int64_t>(v, 0)); }

void PutEntry(std::string& out, const CHistoryEntry& e, std::uint64_t user, std::uint64_t host)
{
    PutVar(out, Clamp(e.time));
    PutVar(out, user);
    PutVar(out, host);
    PutText(out, e.action);
    PutVar(out, Clamp(e.journey));
    PutText(out, e.before);
    PutText(out, e.after);
    out += static_cast<char>(e.reason ? 1 : 0);
    if (e.reason)
        PutText(out, *e.reason);
    out.append(DigestBytes(e.prev));
    out.append(DigestBytes(e.state));
}

// Whether bytes are exactly what PutEntry gives for an entry, the names
// looked up in the table: compared as they are read, nothing is built.
class CSameEntry {
public:
    CSameEntry(std::string_view bytes, const std::vector<std::string>& names) : m_b(bytes), m_names(names) {}

    bool Check(const CHistoryEntry& e)
    {
        Var(Clamp(e.time));
        Name(e.user);
        Name(e.host);
        Text(e.action);
        Var(Clamp(e.journey));
        Text(e.before);
        Text(e.after);
        const char flag = e.reason ? 1 : 0;
        Raw(&flag, 1);
        if (e.reason)
            Text(*e.reason);
        Raw(DigestBytes(e.prev).data(), e.prev.size());
        Raw(DigestBytes(e.state).data(), e.state.size());
        return m_ok && m_pos == m_b.size();
    }

private:
    // The next n bytes, passed over; null (and no longer the same) when
    // there are fewer.
    const char* Next(std::size_t n)
    {
        if (!m_ok || m_b.size() - m_pos < n) {
            m_ok = false;
            return nullptr;
        }
        const char* at = m_b.data() + m_pos;
        m_pos += n;
        return at;
    }
    // Whether the next n bytes are p's.
    void Raw(const char* p, std::size_t n)
    {
        if (n <= 16)
            Few(p, n);
        else if (const char* at = Next(n); at && std::memcmp(at, p, n) != 0)
            m_ok = false;
    }
    // The same for a few bytes, one by one (no call).
    void Few(const char* p, std::size_t n)
    {
        if (const char* at = Next(n)) {
            for (std::size_t i = 0; i < n; ++i)
                if (at[i] != p[i])
                    m_ok = false;
        }
    }
    void Var(std::uint64_t v)
    {
        char b[10];
        std::size_t n = 0;
        do {
            b[n] = static_cast<char>((v & 0x7F) | (v >> 7 ? 0x80 : 0));
            v >>= 7;
            ++n;
        } while (v);
        Few(b, n);
    }
    void Text(std::string_view s)
    {
        Var(s.size());
        Raw(s.data(), s.size());
    }
    // A name's index as written (shortest form), naming the same text.
    void Name(const std::string& name)
    {
        std::uint64_t v = 0;
        int shift = 0;
        std::size_t n = 0;
        while (m_ok && m_pos + n < m_b.size() && shift < 64) {
            const auto c = static_cast<unsigned char>(m_b[m_pos + n++]);
            v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
            shift += 7;
            if (!(c & 0x80)) {
                if (v < m_names.size() && m_names[static_cast<std::size_t>(v)] == name) {
                    Var(v); // also that it was the shortest form
                    return;
                }
                break;
            }
        }
        m_ok = false;
    }

    std::string_view m_b;
    const std::vector<std::string>& m_names;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace

struct CHistoryBytes::Data {
    std::mutex mutex;
    std::vector<std::string> names; // in the order of their first use
    std::unordered_map<std::string, std::uint64_t> index;
    std::string entries;            // the entries' bytes, one after another
    std::vector<std::size_t> ends;  // where each entry's bytes end
    std::uint32_t crc = 0;          // CRC-32 of entries
    // Set by a save's measuring, which checked the bytes against these
    // entries; its writing, which follows at once, uses them unchecked.
    const CHistoryEntry* checkedAt = nullptr;
    std::size_t checkedCount = 0;

    void Clear()
    {
        names.clear();
        index.clear();
        entries.clear();
        ends.clear();
        crc = 0;
    }
    std::uint64_t Name(const std::string& name)
    {
        auto [it, added] = index.emplace(name, names.size());
        if (added)
            names.push_back(name);
        return it->second;
    }
    void Append(const std::vector<CHistoryEntry>& all, std::size_t from)
    {
        const std::size_t start = entries.size();
        for (std::size_t i = from; i < all.size(); ++i) {
            const CHistoryEntry& e = all[i];
            const std::uint64_t user = Name(e.user);
            const std::uint64_t host = Name(e.host);
            PutEntry(entries, e, user, host);
            ends.push_back(entries.size());
        }
        crc = Crc32Update(crc, entries.data() + start, entries.size() - start);
    }
    // The bytes brought up to the entries: those kept are checked, the new
    // ones added.  When a kept one differs (changed in place, removed), all
    // are made afresh.
    void Sync(const std::vector<CHistoryEntry>& all)
    {
        const std::size_t kept = ends.size();
        bool same = kept <= all.size();
        for (std::size_t i = 0; same && i < kept; ++i) {
            const std::size_t from = i == 0 ? 0 : ends[i - 1];
            same = CSameEntry(std::string_view(entries).substr(from, ends[i] - from), names).Check(all[i]);
        }
        if (!same) {
            Clear();
            Append(all, 0);
        } else {
            Append(all, kept);
        }
    }
};

namespace {

CHistoryBytes::Data& BytesOf(const CHistory& h)
{
    if (!h.bytes.m_data)
        h.bytes.m_data = std::make_shared<CHistoryBytes::Data>();
    return *h.bytes.m_data;
}

// The payload's bytes before the entries and after them.
std::string Head(const CHistoryBytes::Data& d, std::size_t count)
{
    std::string out;
    PutVar(out, kPayloadLayout);
    PutVar(out, d.names.size());
    for (const std::string& n : d.names)
        PutText(out, n);
    PutVar(out, count);
    return out;
}

std::string Tail(const CHistory& h)
{
    std::string out;
    out.reserve(10 + 4 * h.fingerprints.size());
    PutVar(out, h.fingerprints.size());
    for (std::uint32_t f : h.fingerprints) {
        const char b[4] = {static_cast<char>(f), static_cast<char>(f >> 8), static_cast<char>(f >> 16),
                           static_cast<char>(f >> 24)};
        out.append(b, 4);
    }
    return out;
}

bool MeasureHistory(const CCar& car, std::uint64_t& size, std::uint32_t& crc)
{
    const CHistory& h = car.m_history;
    CHistoryBytes::Data& d = BytesOf(h);
    std::lock_guard lock(d.mutex);
    d.Sync(h.entries);
    d.checkedAt = h.entries.data();
    d.checkedCount = h.entries.size();
    const std::string head = Head(d, h.entries.size());
    const std::string tail = Tail(h);
    size = head.size() + d.entries.size() + tail.size();
    crc = Crc32Combine(Crc32Combine(Crc32(head), d.crc, d.entries.size()), Crc32(tail), tail.size());
    return true;
}

void WriteHistory(const CCar& car, CSectionWriter& w)
{
    const CHistory& h = car.m_history;
    CHistoryBytes::Data& d = BytesOf(h);
    std::lock_guard lock(d.mutex);
    // A document is written right after it was measured (WriteDocumentBlock):
    // nothing can have changed the entries in between.
    if (d.checkedAt != h.entries.data() || d.checkedCount != h.entries.size() || d.ends.size() != h.entries.size())
        d.Sync(h.entries);
    d.checkedAt = nullptr;
    d.checkedCount = 0;
    w.Bytes(Head(d, h.entries.size()));
    w.Bytes(d.entries);
    w.Bytes(Tail(h));
}

void ReadDigest(CSectionReader& r, CDigest& d)
{
    const std::string_view b = r.Bytes(d.size());
    std::copy(b.begin(), b.end(), d.begin());
}

void ReadHistory(CCar& car, CSectionReader& r)
{
    if (r.VarUInt() != kPayloadLayout)
        throw CSectionError("neznámé uspořádání historie");
    CHistory h;
    const std::size_t nameCount = r.Count(1);
    std::vector<std::string> names;
    names.reserve(nameCount);
    for (std::size_t i = 0; i < nameCount; ++i)
        names.push_back(r.Text());
    auto name = [&](std::uint64_t i) -> const std::string& {
        if (i >= names.size())
            throw CSectionError("odkaz na neexistující jméno");
        return names[static_cast<std::size_t>(i)];
    };
    const std::size_t count = r.Count(6 + 1 + 64);
    h.entries.reserve(count);
    // The entries' bytes are kept for the next save when they are what this
    // program writes: every name used, in the order of first use.
    auto kept = std::make_shared<CHistoryBytes::Data>();
    kept->ends.reserve(count);
    const std::size_t first = r.Position();
    std::uint64_t used = 0; // names used so far, which are the first ones
    bool canonical = true;
    auto use = [&](std::uint64_t i) {
        if (i == used)
            ++used;
        else if (i > used)
            canonical = false;
    };
    for (std::size_t i = 0; i < count; ++i) {
        CHistoryEntry e;
        const std::uint64_t time = r.VarUInt();
        if (time > static_cast<std::uint64_t>(INT64_MAX / 2))
            throw CSectionError("čas záznamu je mimo rozsah");
        e.time = static_cast<std::int64_t>(time);
        const std::uint64_t user = r.VarUInt(), host = r.VarUInt();
        e.user = name(user);
        e.host = name(host);
        use(user);
        use(host);
        e.action = r.Text();
        const std::uint64_t journey = r.VarUInt();
        if (journey > static_cast<std::uint64_t>(INT32_MAX))
            throw CSectionError("číslo jízdy je mimo rozsah");
        e.journey = static_cast<std::int64_t>(journey);
        e.before = r.Text();
        e.after = r.Text();
        const std::uint8_t hasReason = r.Byte();
        if (hasReason > 1)
            throw CSectionError("neplatný příznak důvodu");
        if (hasReason)
            e.reason = r.Text();
        ReadDigest(r, e.prev);
        ReadDigest(r, e.state);
        h.entries.push_back(std::move(e));
        kept->ends.push_back(r.Position() - first);
    }
    const std::size_t last = r.Position();
    const std::size_t prints = r.Count(4);
    h.fingerprints.reserve(prints);
    for (std::size_t i = 0; i < prints; ++i)
        h.fingerprints.push_back(r.UInt32());
    r.ExpectEnd();
    if (canonical && used == names.size()) {
        for (std::size_t i = 0; i < names.size() && canonical; ++i)
            canonical = kept->index.emplace(names[i], i).second;
    }
    if (canonical && used == names.size()) {
        kept->names = std::move(names);
        kept->entries.assign(r.Span(first, last));
        kept->crc = Crc32(kept->entries);
        h.bytes.m_data = std::move(kept);
    }
    car.m_history = std::move(h);
}

} // namespace

CSectionType HistorySectionType()
{
    CSectionType t;
    t.type = kHistoryTag;
    t.name = kHistorySectionName;
    t.present = [](const CCar& car) { return !car.m_history.entries.empty(); };
    t.write = WriteHistory;
    t.measure = MeasureHistory;
    t.read = ReadHistory;
    return t;
}
