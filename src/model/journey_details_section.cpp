// The section "JRNY" of the block after the last journey: the details of
// the journeys (origin, purpose, kind, note, pause text), an entry for each
// journey that has any.  Its payload is described with the other sections'
// in document_sections.cpp.
//
// A journey's entry is tied to it by the key (start, destination, driver,
// distance, duration) together with the list index, never by the index
// alone (see ReadJourneyDetails); an entry whose key no journey has is kept
// as unmatched, never given to another journey.
#include "model/journey_details.h"

#include <algorithm>
#include <any>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "model/archive.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/large_memory.h"
#include "model/logbook.h"
#include "model/text.h"

namespace {


enum : std::uint8_t { kOrigin = 1, kPurpose = 2, kNote = 4, kPause = 8 };

bool HasEntry(const CJourney& j) { return j.m_details.Has() || !j.m_pause.empty(); }

// An entry is written by hand into the room the writer gives, checked once
// for the whole entry; its numbers as CSectionWriter writes them.
constexpr std::size_t kMaxVarUInt = 10; // a 64-bit VarUInt at its longest

char* PutVarUInt(char* p, std::uint64_t v)
{
    while (v >= 0x80) {
        *p++ = static_cast<char>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
}

char* PutUInt32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        *p++ = static_cast<char>(v >> (8 * i));
    return p;
}

char* PutText(char* p, std::string_view utf8)
{
    p = PutVarUInt(p, utf8.size());
    CopyShort(p, utf8.data(), utf8.size());
    return p + utf8.size();
}

// The most bytes an entry takes besides its texts: index, start, distance,
// duration, text key, kind, fields, and the lengths of four texts.
constexpr std::size_t kMaxEntryNumbers = 5 + 4 + 5 + 5 + 8 + 1 + 1 + 4 * kMaxVarUInt;

// The most bytes an entry takes (a pause text's Windows-1250 letters take
// up to three bytes each in UTF-8).
std::uint64_t EntryBound(const CJourneyDetails& d, const std::string& pause)
{
    return kMaxEntryNumbers + d.Origin().size() + d.Purpose().size() + d.Note().size() + 3 * pause.size();
}

// How far ahead a walk over the journeys asks for them (PrefetchObject):
// the journey itself, and then its details, which can be asked for only
// once the journey (which points to them) has come.
constexpr std::size_t kAheadJourney = kPrefetchJourneys;
constexpr std::size_t kAheadDetails = kPrefetchJourneys / 2;

// The list indices of the journeys with an entry, and the most the payload
// takes.
struct CEntries {
    std::vector<std::uint32_t> positions;
    std::uint64_t size = 0;
};

CEntries FindEntries(const CCar& car)
{
    CEntries e;
    e.size = kMaxVarUInt;
    const CJourneyList& list = car.m_journeys;
    const int count = list.GetCount();
    e.positions.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (i + static_cast<int>(kAheadJourney) < count) {
            const CJourney* ahead = list.GetAt(i + static_cast<int>(kAheadJourney));
            PrefetchObject(&ahead->m_pause, sizeof ahead->m_pause);
            PrefetchObject(&ahead->m_details, sizeof ahead->m_details);
        }
        if (i + static_cast<int>(kAheadDetails) < count)
            PrefetchObject(&list.GetAt(i + static_cast<int>(kAheadDetails))->m_details.Get(), 1);
        const CJourney* j = list.GetAt(i);
        if (HasEntry(*j)) {
            e.positions.push_back(static_cast<std::uint32_t>(i));
            e.size += EntryBound(j->m_details.Get(), j->m_pause);
        }
    }
    for (const CUnmatchedDetails& u : car.m_unmatched)
        e.size += EntryBound(u.m_details, u.m_pause);
    return e;
}

void WriteEntry(CSectionWriter& out, std::uint32_t position, std::int32_t start, std::uint32_t distance,
                std::uint32_t duration, std::uint64_t textKey, const CJourneyDetails& d, const std::string& pause)
{
    const std::string_view origin = d.Origin(), purpose = d.Purpose(), note = d.Note();
    const std::string pauseUtf8 = pause.empty() ? std::string() : Cp1250ToUtf8(pause);
    const std::uint8_t fields = (origin.empty() ? 0 : kOrigin) | (purpose.empty() ? 0 : kPurpose) |
                                (note.empty() ? 0 : kNote) | (pause.empty() ? 0 : kPause);
    char* const begin =
        out.Room(kMaxEntryNumbers + origin.size() + purpose.size() + note.size() + pauseUtf8.size());
    char* p = PutVarUInt(begin, position);
    p = PutUInt32(p, static_cast<std::uint32_t>(start));
    p = PutVarUInt(p, distance);
    p = PutVarUInt(p, duration);
    p = PutUInt32(p, static_cast<std::uint32_t>(textKey));
    p = PutUInt32(p, static_cast<std::uint32_t>(textKey >> 32));
    *p++ = static_cast<char>(d.Kind());
    *p++ = static_cast<char>(fields);
    if (fields & kOrigin)
        p = PutText(p, origin);
    if (fields & kPurpose)
        p = PutText(p, purpose);
    if (fields & kNote)
        p = PutText(p, note);
    if (fields & kPause)
        p = PutText(p, pauseUtf8);
    out.Advance(static_cast<std::size_t>(p - begin));
}

// An entry as read: its key, and which of the details read it has.
struct Entry {
    std::uint32_t position;
    std::int32_t start;
    std::uint32_t distance;
    std::uint32_t duration;
    std::uint64_t textKey;
    std::uint32_t details; // index into the store of details read, or kNone
    std::uint32_t pause;   // index into the pause texts read, or kNone
};
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The entries' numbers and texts read straight from the payload: the same
// values, and the same complaints, as CSectionReader's, without a call for
// every byte (a million entries are read in one go).
class CEntryCursor {
public:
    CEntryCursor(std::string_view payload, std::size_t at)
        : m_begin(reinterpret_cast<const unsigned char*>(payload.data())), m_p(m_begin + at),
          m_end(m_begin + payload.size())
    {
    }

    std::uint8_t Byte()
    {
        Need(1);
        return *m_p++;
    }
    std::uint32_t UInt32()
    {
        Need(4);
        const std::uint32_t v = static_cast<std::uint32_t>(m_p[0]) | static_cast<std::uint32_t>(m_p[1]) << 8 |
                                static_cast<std::uint32_t>(m_p[2]) << 16 | static_cast<std::uint32_t>(m_p[3]) << 24;
        m_p += 4;
        return v;
    }
    std::uint64_t UInt64()
    {
        const std::uint64_t lo = UInt32();
        return lo | static_cast<std::uint64_t>(UInt32()) << 32;
    }
    __attribute__((always_inline)) std::uint64_t VarUInt()
    {
        // Most numbers take a byte or three, and a number's ten bytes at the
        // most are mostly there: read without a check for the end.
        if (m_end - m_p >= 10) {
            std::uint64_t v = 0;
            for (int shift = 0; shift < 63; shift += 7) {
                const std::uint8_t b = *m_p++;
                v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
                if (!(b & 0x80))
                    return v;
            }
            const std::uint8_t b = *m_p++;
            if (b & 0xFE)
                throw CSectionError("číslo je příliš velké");
            return v | static_cast<std::uint64_t>(b) << 63;
        }
        return VarUIntNearEnd();
    }
    // A text's bytes, not yet checked as UTF-8.
    std::string_view RawText()
    {
        const std::uint64_t n = VarUInt();
        if (n > static_cast<std::uint64_t>(m_end - m_p))
            throw CSectionError("text sahá za konec oddílu");
        const std::string_view text(reinterpret_cast<const char*>(m_p), static_cast<std::size_t>(n));
        m_p += n;
        return text;
    }
    const char* Here() const { return reinterpret_cast<const char*>(m_p); }
    std::size_t Position() const { return static_cast<std::size_t>(m_p - m_begin); }
    bool AtEnd() const { return m_p == m_end; }

private:
    // The last numbers of a payload, read with every check.
    std::uint64_t VarUIntNearEnd()
    {
        CSectionReader rest(std::string_view(Here(), static_cast<std::size_t>(m_end - m_p)));
        const std::uint64_t v = rest.VarUInt();
        m_p += rest.Position();
        return v;
    }
    void Need(std::size_t n) const
    {
        if (static_cast<std::size_t>(m_end - m_p) < n)
            throw CSectionError("obsah končí předčasně");
    }

    const unsigned char* m_begin;
    const unsigned char* m_p;
    const unsigned char* m_end;
};

std::uint32_t Small(std::uint64_t v)
{
    if (v > 0xFFFFFFFFu)
        throw CSectionError("číslo je mimo rozsah");
    return static_cast<std::uint32_t>(v);
}

std::size_t KeyHash(std::int32_t start, std::uint32_t distance, std::uint32_t duration, std::uint64_t textKey)
{
    std::uint64_t h = textKey ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(start)) * 0x9e3779b97f4a7c15ull);
    h ^= (static_cast<std::uint64_t>(distance) << 32 | duration) + 0x632be59bd9b4e019ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

// Every entry takes at least this many bytes: a one-byte index, the start,
// one-byte distance and duration, the text key, the kind and the fields.
constexpr std::size_t kLeastEntry = 17;

void ReadJourneyDetails(CCar& car, CSectionReader& in)
{
    const std::string_view payload = in.Whole();
    // (Left unfilled until read: a million entries' room is otherwise
    // written twice.)
    const std::size_t count = in.Count(kLeastEntry);
    const std::unique_ptr<Entry[]> entries(new Entry[count]);
    // The details' texts all go into one store, which the journeys then
    // share; they cannot take more than the rest of the payload (a bound
    // that holds however the payload is damaged: the memory of the store
    // is only taken as it is filled).
    const auto store = std::make_shared<CJourneyDetailsStore>(count, in.Remaining());
    std::vector<std::string> pauses; // Windows-1250
    CEntryCursor at(payload, in.Position());
    bool inOrder = true; // the entries' indices rise (as they are written)
    for (std::size_t k = 0; k < count; ++k) {
        Entry& e = entries[k];
        e.position = Small(at.VarUInt());
        inOrder = inOrder && (k == 0 || e.position >= entries[k - 1].position);
        e.start = static_cast<std::int32_t>(at.UInt32());
        e.distance = Small(at.VarUInt());
        e.duration = Small(at.VarUInt());
        e.textKey = at.UInt64();
        const std::uint8_t kind = at.Byte();
        if (kind > 2)
            throw CSectionError("neznámý druh jízdy " + std::to_string(kind));
        const std::uint8_t fields = at.Byte();
        if (fields & ~(kOrigin | kPurpose | kNote | kPause))
            throw CSectionError("neznámé pole údajů jízdy");
        // The texts are checked as UTF-8 all at once in the store below.
        // That the texts one after another are valid UTF-8 says that each
        // of them is, as long as none begins with a continuation byte: then
        // every text begins where a character does, so none can have lent
        // a character's end to the one before it.
        std::string_view text[3];
        for (int f = 0; f < 3; ++f) {
            if (!(fields & (1 << f)))
                continue;
            text[f] = at.RawText();
            if (!text[f].empty() && (static_cast<unsigned char>(text[f][0]) & 0xC0) == 0x80)
                throw CSectionError("text není platné UTF-8");
        }
        e.details = kNone;
        if (kind != 0 || !text[0].empty() || !text[1].empty() || !text[2].empty())
            e.details = static_cast<std::uint32_t>(
                store->Add(text[0], text[1], text[2], static_cast<JourneyKind>(kind)));
        e.pause = kNone;
        if (fields & kPause) {
            const std::string_view utf8 = at.RawText();
            std::string pause;
            if (!IsValidUtf8(utf8))
                throw CSectionError("text není platné UTF-8");
            if (!TryUtf8ToCp1250(utf8, pause))
                throw CSectionError("text pauzy nelze zapsat v kódování Windows-1250");
            e.pause = static_cast<std::uint32_t>(pauses.size());
            pauses.push_back(std::move(pause));
        }
    }
    if (!at.AtEnd())
        throw CSectionError("za obsahem zbývají bajty");
    if (!IsValidUtf8(store->Texts()))
        throw CSectionError("text není platné UTF-8");

    // Each entry to its journey, in the order of the indices they were
    // written at (the order they are written in).  An entry takes the
    // journey at its index (shifted as far as the entry before it was, for
    // journeys added or removed before) when the key matches; otherwise the
    // first journey with its key after the one the entry before it took, or
    // failing that the one nearest to its index.
    CJourneyList& list = car.m_journeys;
    const std::size_t n = static_cast<std::size_t>(list.GetCount());
    std::vector<Entry*> order; // only when they are not in that order already
    if (!inOrder) {
        order.reserve(count);
        for (std::size_t k = 0; k < count; ++k)
            order.push_back(&entries[k]);
        std::stable_sort(order.begin(), order.end(),
                         [](const Entry* a, const Entry* b) { return a->position < b->position; });
    }

    // What ties an entry to a journey, for a run of journeys at a time when
    // most of them have an entry; otherwise asked for journey by journey.
    // The run is small enough that its journeys are still at hand in the
    // processor's cache when their details are set below: a million
    // journeys are otherwise fetched from memory twice.
    constexpr std::size_t kRun = 2048;
    const bool inRuns = count >= n / 4;
    std::vector<CJourneyIdent> run;
    std::size_t runFrom = 0;
    auto identOf = [&](std::size_t i) {
        if (!inRuns) {
            const CJourney& j = *list.GetAt(static_cast<int>(i));
            return CJourneyIdent{j.m_start, j.m_distance, j.m_duration, JourneyTextKey(j)};
        }
        if (i < runFrom || i >= runFrom + run.size()) {
            runFrom = i / kRun * kRun;
            run = JourneyIdents(list, runFrom, runFrom + kRun);
        }
        return run[i - runFrom];
    };
    auto matches = [&](std::size_t i, const Entry& e) {
        const CJourneyIdent id = identOf(i);
        return id.start == e.start && id.distance == e.distance && id.duration == e.duration &&
               id.textKey == e.textKey;
    };

    std::vector<bool> claimed(n);
    // The journeys by key, made at the first entry that needs it: their
    // indices sorted by (key hash, index), so that the journeys of one key
    // are a range; and over those places, the next and the previous one not
    // yet claimed (sets of disjoint intervals with path halving), so that
    // even a million entries of one key are matched in O(n log n), never by
    // walking the claimed ones again and again.
    struct Keyed {
        std::size_t hash;
        int index;
    };
    std::vector<Keyed> sorted;
    std::vector<int> placeOf, nextFree, prevFree; // prevFree[k + 1] stands for place k; 0 is "none"
    bool indexed = false;
    auto findNext = [&](int k) {
        while (nextFree[static_cast<std::size_t>(k)] != k) {
            int& up = nextFree[static_cast<std::size_t>(k)];
            up = nextFree[static_cast<std::size_t>(up)];
            k = up;
        }
        return k;
    };
    auto findPrev = [&](int k) { // k: a place + 1
        while (prevFree[static_cast<std::size_t>(k)] != k) {
            int& down = prevFree[static_cast<std::size_t>(k)];
            down = prevFree[static_cast<std::size_t>(down)];
            k = down;
        }
        return k;
    };
    auto claim = [&](std::int64_t i) {
        claimed[static_cast<std::size_t>(i)] = true;
        if (!indexed)
            return;
        const int place = placeOf[static_cast<std::size_t>(i)];
        nextFree[static_cast<std::size_t>(place)] = place + 1;
        prevFree[static_cast<std::size_t>(place) + 1] = place;
    };
    auto index = [&] {
        sorted.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const CJourneyIdent id = identOf(i);
            sorted[i] = {KeyHash(id.start, id.distance, id.duration, id.textKey), static_cast<int>(i)};
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const Keyed& a, const Keyed& b) { return a.hash != b.hash ? a.hash < b.hash : a.index < b.index; });
        placeOf.assign(n, 0);
        nextFree.resize(n + 1);
        prevFree.resize(n + 1);
        for (std::size_t k = 0; k <= n; ++k) {
            nextFree[k] = static_cast<int>(k);
            prevFree[k] = static_cast<int>(k);
        }
        indexed = true;
        for (std::size_t k = 0; k < n; ++k) {
            placeOf[static_cast<std::size_t>(sorted[k].index)] = static_cast<int>(k);
        }
        for (std::size_t i = 0; i < n; ++i)
            if (claimed[i])
                claim(static_cast<std::int64_t>(i));
    };
    // The first place of the range [from, to) whose index is at least i.
    auto placeAtLeast = [&](int from, int to, std::int64_t i) {
        return static_cast<int>(std::lower_bound(sorted.begin() + from, sorted.begin() + to, i,
                                                 [](const Keyed& k, std::int64_t v) { return k.index < v; }) -
                                sorted.begin());
    };

    std::int64_t shift = 0; // where the entry before was found, against where it was written
    std::int64_t next = 0;  // the journey after the one the entry before took
    std::vector<CUnmatchedDetails> unmatched;
    for (std::size_t k = 0; k < count; ++k) {
        const Entry* e = inOrder ? &entries[k] : order[k];
        const std::int64_t expected = static_cast<std::int64_t>(e->position) + shift;
        std::int64_t found = -1;
        // The journey where the entry is expected, unless a journey with the
        // same key comes first (the same journey twice, one of them gone).
        // As next only grows, a journey is mostly looked at here once.
        bool atExpected = expected >= next && expected < static_cast<std::int64_t>(n) &&
                          !claimed[static_cast<std::size_t>(expected)] &&
                          matches(static_cast<std::size_t>(expected), *e);
        for (std::int64_t i = next; atExpected && i < expected; ++i)
            atExpected = claimed[static_cast<std::size_t>(i)] || !matches(static_cast<std::size_t>(i), *e);
        if (atExpected) {
            found = expected;
        } else {
            if (!indexed)
                index();
            const std::size_t hash = KeyHash(e->start, e->distance, e->duration, e->textKey);
            const auto range = std::equal_range(sorted.begin(), sorted.end(), Keyed{hash, 0},
                                                [](const Keyed& a, const Keyed& b) { return a.hash < b.hash; });
            const int from = static_cast<int>(range.first - sorted.begin());
            const int to = static_cast<int>(range.second - sorted.begin());
            // The first journey of the key at or after next; journeys of
            // another key with the same hash are stepped over.
            const int atNext = placeAtLeast(from, to, next);
            for (int p = findNext(atNext); p < to; p = findNext(p + 1)) {
                if (matches(static_cast<std::size_t>(sorted[static_cast<std::size_t>(p)].index), *e)) {
                    found = sorted[static_cast<std::size_t>(p)].index;
                    break;
                }
            }
            // Else the one before next nearest to where it is expected (the
            // lower index when two are as near).
            if (found < 0 && atNext > from) {
                const int at = placeAtLeast(from, atNext, expected);
                std::int64_t below = -1, above = -1;
                for (int q = findPrev(at); q > from; q = findPrev(q - 1)) {
                    const int idx = sorted[static_cast<std::size_t>(q - 1)].index;
                    if (matches(static_cast<std::size_t>(idx), *e)) {
                        below = idx;
                        break;
                    }
                }
                for (int p = findNext(at); p < atNext; p = findNext(p + 1)) {
                    const int idx = sorted[static_cast<std::size_t>(p)].index;
                    if (matches(static_cast<std::size_t>(idx), *e)) {
                        above = idx;
                        break;
                    }
                }
                if (below >= 0 && (above < 0 || std::llabs(below - expected) <= std::llabs(above - expected)))
                    found = below;
                else
                    found = above;
            }
        }
        std::string* pause = e->pause == kNone ? nullptr : &pauses[e->pause];
        if (found >= 0) {
            claim(found);
            CJourney& j = *list.GetAt(static_cast<int>(found));
            if (e->details == kNone)
                j.m_details.Reset();
            else
                j.m_details.Borrow(store, e->details);
            if (pause)
                j.m_pause = std::move(*pause);
            shift = found - static_cast<std::int64_t>(e->position);
            next = std::max(next, found + 1);
        } else {
            CUnmatchedDetails u;
            u.m_position = e->position;
            u.m_start = e->start;
            u.m_distance = e->distance;
            u.m_duration = e->duration;
            u.m_textKey = e->textKey;
            if (e->details != kNone)
                u.m_details = store->At(e->details); // a copy of its own
            if (pause)
                u.m_pause = std::move(*pause);
            unmatched.push_back(std::move(u));
        }
    }
    car.m_unmatched = std::move(unmatched);
}

} // namespace

CSectionType JourneyDetailsSectionType()
{
    CSectionType t;
    t.type = SectionTag("JRNY");
    t.name = "údaje k jízdám";
    t.present = [](const CCar& car) {
        if (!car.m_unmatched.empty())
            return true;
        for (const auto& j : car.m_journeys) {
            if (HasEntry(*j))
                return true;
        }
        return false;
    };
    // The journeys with an entry are found once, before the document is
    // written, when it is made in memory.
    t.plan = [](const CCar& car, std::uint64_t& size) {
        CEntries entries = FindEntries(car);
        size = entries.size;
        return std::any(std::move(entries));
    };
    t.write = [](const CCar& car, CSectionWriter& out) {
        const CEntries* entries = std::any_cast<CEntries>(&out.Plan());
        CEntries found;
        if (!entries) {
            found = FindEntries(car);
            entries = &found;
        }
        const std::vector<std::uint32_t>& positions = entries->positions;
        const CJourneyList& list = car.m_journeys;
        auto journey = [&](std::size_t i) { return list.GetAt(static_cast<int>(positions[i])); };
        out.Reserve(static_cast<std::size_t>(entries->size));
        out.VarUInt(positions.size() + car.m_unmatched.size());
        // Four journeys at a time: their text keys side by side, then their
        // entries.  The journeys further on are asked from memory meanwhile,
        // and their details once the journey that points to them is there.
        for (std::size_t first = 0; first < positions.size(); first += 4) {
            for (std::size_t i = first + kAheadJourney; i < first + kAheadJourney + 4 && i < positions.size(); ++i)
                PrefetchObject(journey(i), sizeof(CJourney));
            for (std::size_t i = first + kAheadDetails; i < first + kAheadDetails + 4 && i < positions.size(); ++i)
                PrefetchObject(&journey(i)->m_details.Get(), sizeof(CJourneyDetails));
            const std::size_t n = std::min<std::size_t>(4, positions.size() - first);
            const CJourney* four[4];
            for (std::size_t i = 0; i < n; ++i)
                four[i] = journey(first + i);
            std::uint64_t keys[4];
            JourneyTextKeys(four, n, keys);
            for (std::size_t i = 0; i < n; ++i) {
                const CJourney& j = *four[i];
                WriteEntry(out, positions[first + i], j.m_start, j.m_distance, j.m_duration, keys[i],
                           j.m_details.Get(), j.m_pause);
            }
        }
        for (const CUnmatchedDetails& u : car.m_unmatched)
            WriteEntry(out, u.m_position, u.m_start, u.m_distance, u.m_duration, u.m_textKey, u.m_details, u.m_pause);
    };
    t.read = ReadJourneyDetails;
    return t;
}
