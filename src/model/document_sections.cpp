// The section types of the block after the last journey that this program
// reads and writes (model/document_block.h), in the order they are written.
// A new kind of data adds its type here: a tag that no other type uses, a
// Czech name for messages, and its present/write/read functions.
//
// Payloads (numbers little-endian; VarUInt and Text as CSectionReader reads
// them):
//
//   "CARD" the car: Text make and model.
//   "ODOM" odometer readings: VarUInt count, then per reading Int32 time
//          (minutes since local 2000-01-01 00:00), VarUInt km.
//   "FUEL" refuelling: VarUInt count, then per record Int32 time, VarUInt
//          millilitres, VarUInt price in hundredths of a crown, Text place,
//          Byte flags (1: full tank).
//   "JRNY" journey details: VarUInt count, then per entry the journey it
//          belongs to (VarUInt list index, Int32 start, VarUInt distance,
//          VarUInt duration, UInt64 JourneyTextKey of destination and
//          driver), Byte kind (0 unclassified, 1 business, 2 private), Byte
//          fields (1 origin, 2 purpose, 4 note, 8 pause text), then the Text
//          of each field present in that order.
//
// A journey's entry is tied to it by the key (start, destination, driver,
// distance, duration) together with the list index, never by the index
// alone (see ReadJourneyDetails); an entry whose key no journey has is kept
// as unmatched, never given to another journey.
#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "model/car.h"
#include "model/document_block.h"
#include "model/logbook.h"
#include "model/text.h"

namespace {

// --- the car ------------------------------------------------------------------------

CSectionType CarSection()
{
    CSectionType t;
    t.type = SectionTag("CARD");
    t.name = "údaje o autě";
    t.present = [](const CCar& car) { return !car.m_make.empty(); };
    t.write = [](const CCar& car, CSectionWriter& out) { out.Text(car.m_make); };
    t.read = [](CCar& car, CSectionReader& in) {
        std::string make = in.Text();
        in.ExpectEnd();
        car.m_make = std::move(make);
    };
    return t;
}

// --- odometer readings -------------------------------------------------------------------

CSectionType OdometerSection()
{
    CSectionType t;
    t.type = SectionTag("ODOM");
    t.name = "stav tachometru";
    t.present = [](const CCar& car) { return !car.m_odometer.empty(); };
    t.write = [](const CCar& car, CSectionWriter& out) {
        out.VarUInt(car.m_odometer.size());
        for (const COdometerReading& r : car.m_odometer) {
            out.Int32(r.m_at);
            out.VarUInt(r.m_km);
        }
    };
    t.read = [](CCar& car, CSectionReader& in) {
        std::vector<COdometerReading> readings(in.Count(5));
        for (COdometerReading& r : readings) {
            r.m_at = in.Int32();
            r.m_km = in.VarUInt();
        }
        in.ExpectEnd();
        std::stable_sort(readings.begin(), readings.end(),
                         [](const COdometerReading& a, const COdometerReading& b) { return a.m_at < b.m_at; });
        car.m_odometer = std::move(readings);
    };
    return t;
}

// --- refuelling ---------------------------------------------------------------------

CSectionType RefuelSection()
{
    CSectionType t;
    t.type = SectionTag("FUEL");
    t.name = "tankování";
    t.present = [](const CCar& car) { return !car.m_refuels.empty(); };
    t.write = [](const CCar& car, CSectionWriter& out) {
        out.VarUInt(car.m_refuels.size());
        for (const CRefuel& r : car.m_refuels) {
            out.Int32(r.m_at);
            out.VarUInt(static_cast<std::uint64_t>(std::max<std::int64_t>(r.m_millilitres, 0)));
            out.VarUInt(static_cast<std::uint64_t>(std::max<std::int64_t>(r.m_price, 0)));
            out.Text(r.m_place);
            out.Byte(r.m_fullTank ? 1 : 0);
        }
    };
    t.read = [](CCar& car, CSectionReader& in) {
        std::vector<CRefuel> refuels(in.Count(8));
        for (CRefuel& r : refuels) {
            r.m_at = in.Int32();
            const std::uint64_t ml = in.VarUInt();
            const std::uint64_t price = in.VarUInt();
            if (ml > static_cast<std::uint64_t>(INT64_MAX) || price > static_cast<std::uint64_t>(INT64_MAX))
                throw CSectionError("množství nebo cena jsou mimo rozsah");
            r.m_millilitres = static_cast<std::int64_t>(ml);
            r.m_price = static_cast<std::int64_t>(price);
            r.m_place = in.Text();
            const std::uint8_t flags = in.Byte();
            if (flags > 1)
                throw CSectionError("neznámý příznak tankování");
            r.m_fullTank = flags & 1;
        }
        in.ExpectEnd();
        std::stable_sort(refuels.begin(), refuels.end(),
                         [](const CRefuel& a, const CRefuel& b) { return a.m_at < b.m_at; });
        car.m_refuels = std::move(refuels);
    };
    return t;
}

// --- journey details --------------------------------------------------------------------

enum : std::uint8_t { kOrigin = 1, kPurpose = 2, kNote = 4, kPause = 8 };

bool HasEntry(const CJourney& j) { return j.m_details.Has() || !j.m_pause.empty(); }

void WriteEntry(CSectionWriter& out, std::uint32_t position, std::int32_t start, std::uint32_t distance,
                std::uint32_t duration, std::uint64_t textKey, const CJourneyDetails& d, const std::string& pause)
{
    out.VarUInt(position);
    out.Int32(start);
    out.VarUInt(distance);
    out.VarUInt(duration);
    out.UInt64(textKey);
    out.Byte(static_cast<std::uint8_t>(d.Kind()));
    const std::uint8_t fields = (d.Origin().empty() ? 0 : kOrigin) | (d.Purpose().empty() ? 0 : kPurpose) |
                                (d.Note().empty() ? 0 : kNote) | (pause.empty() ? 0 : kPause);
    out.Byte(fields);
    if (fields & kOrigin)
        out.Text(d.Origin());
    if (fields & kPurpose)
        out.Text(d.Purpose());
    if (fields & kNote)
        out.Text(d.Note());
    if (fields & kPause)
        out.Text(Cp1250ToUtf8(pause));
}

struct Entry {
    std::uint32_t position;
    std::int32_t start;
    std::uint32_t distance;
    std::uint32_t duration;
    std::uint64_t textKey;
    CJourneyDetails details;
    std::string pause; // Windows-1250
};

// A text of the payload as CSectionReader::Text reads it, without a copy.
std::string_view TextView(CSectionReader& in)
{
    const std::uint64_t n = in.VarUInt();
    if (n > in.Remaining())
        throw CSectionError("text sahá za konec oddílu");
    const std::string_view bytes = in.Bytes(static_cast<std::size_t>(n));
    if (!IsValidUtf8(bytes))
        throw CSectionError("text není platné UTF-8");
    return bytes;
}

std::uint32_t Small(std::uint64_t v)
{
    if (v > 0xFFFFFFFFu)
        throw CSectionError("číslo je mimo rozsah");
    return static_cast<std::uint32_t>(v);
}

bool Matches(const CJourney& j, const Entry& e)
{
    return j.m_start == e.start && j.m_distance == e.distance && j.m_duration == e.duration &&
           JourneyTextKey(j) == e.textKey;
}

std::size_t KeyHash(std::int32_t start, std::uint32_t distance, std::uint32_t duration, std::uint64_t textKey)
{
    std::uint64_t h = textKey ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(start)) * 0x9e3779b97f4a7c15ull);
    h ^= (static_cast<std::uint64_t>(distance) << 32 | duration) + 0x632be59bd9b4e019ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

void Attach(CJourney& j, Entry& e)
{
    j.m_details.Set(std::move(e.details));
    if (!e.pause.empty())
        j.m_pause = std::move(e.pause);
}

void ReadJourneyDetails(CCar& car, CSectionReader& in)
{
    std::vector<Entry> entries(in.Count(17));
    for (Entry& e : entries) {
        e.position = Small(in.VarUInt());
        e.start = in.Int32();
        e.distance = Small(in.VarUInt());
        e.duration = Small(in.VarUInt());
        e.textKey = in.UInt64();
        const std::uint8_t kind = in.Byte();
        if (kind > 2)
            throw CSectionError("neznámý druh jízdy " + std::to_string(kind));
        const std::uint8_t fields = in.Byte();
        if (fields & ~(kOrigin | kPurpose | kNote | kPause))
            throw CSectionError("neznámé pole údajů jízdy");
        // The texts as views into the payload: the details take them in one
        // allocation.
        const std::string_view origin = fields & kOrigin ? TextView(in) : std::string_view();
        const std::string_view purpose = fields & kPurpose ? TextView(in) : std::string_view();
        const std::string_view note = fields & kNote ? TextView(in) : std::string_view();
        e.details.Set(origin, purpose, note);
        e.details.SetKind(static_cast<JourneyKind>(kind));
        if (fields & kPause) {
            if (!TryUtf8ToCp1250(in.Text(), e.pause))
                throw CSectionError("text pauzy nelze zapsat v kódování Windows-1250");
        }
    }
    in.ExpectEnd();

    // Each entry to its journey, in the order of the indices they were
    // written at.  An entry takes the journey at its index (shifted as far as
    // the entry before it was, for journeys added or removed before) when the
    // key matches; otherwise the first journey with its key after the one the
    // entry before it took, or failing that the one nearest to its index.
    CJourneyList& list = car.m_journeys;
    const std::size_t n = static_cast<std::size_t>(list.GetCount());
    std::vector<Entry*> order;
    order.reserve(entries.size());
    for (Entry& e : entries)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->position < b->position; });

    std::vector<bool> claimed(n);
    std::unordered_map<std::size_t, std::vector<int>> byKey; // made at the first entry that needs it
    bool indexed = false;
    std::int64_t shift = 0; // where the entry before was found, against where it was written
    std::int64_t next = 0;  // the journey after the one the entry before took
    std::vector<CUnmatchedDetails> unmatched;
    for (Entry* e : order) {
        const std::int64_t expected = static_cast<std::int64_t>(e->position) + shift;
        std::int64_t found = -1;
        // The journey where the entry is expected, unless a journey with the
        // same key comes first (the same journey twice, one of them gone).
        // As next only grows, a journey is mostly looked at here once.
        bool atExpected = expected >= next && expected < static_cast<std::int64_t>(n) &&
                          !claimed[static_cast<std::size_t>(expected)] &&
                          Matches(*list.GetAt(static_cast<int>(expected)), *e);
        for (std::int64_t i = next; atExpected && i < expected; ++i)
            atExpected = claimed[static_cast<std::size_t>(i)] || !Matches(*list.GetAt(static_cast<int>(i)), *e);
        if (atExpected) {
            found = expected;
        } else {
            if (!indexed) {
                for (std::size_t i = 0; i < n; ++i) {
                    const CJourney* j = list.GetAt(static_cast<int>(i));
                    byKey[KeyHash(j->m_start, j->m_distance, j->m_duration, JourneyTextKey(*j))].push_back(
                        static_cast<int>(i));
                }
                indexed = true;
            }
            auto it = byKey.find(KeyHash(e->start, e->distance, e->duration, e->textKey));
            if (it != byKey.end()) {
                std::int64_t nearest = -1;
                for (int i : it->second) {
                    if (claimed[static_cast<std::size_t>(i)] || !Matches(*list.GetAt(i), *e))
                        continue;
                    if (i >= next) {
                        found = i; // the indices are in rising order
                        break;
                    }
                    if (nearest < 0 || std::llabs(i - expected) < std::llabs(nearest - expected))
                        nearest = i;
                }
                if (found < 0)
                    found = nearest;
            }
        }
        if (found >= 0) {
            claimed[static_cast<std::size_t>(found)] = true;
            Attach(*list.GetAt(static_cast<int>(found)), *e);
            shift = found - static_cast<std::int64_t>(e->position);
            next = std::max(next, found + 1);
        } else {
            CUnmatchedDetails u;
            u.m_position = e->position;
            u.m_start = e->start;
            u.m_distance = e->distance;
            u.m_duration = e->duration;
            u.m_textKey = e->textKey;
            u.m_details = std::move(e->details);
            u.m_pause = std::move(e->pause);
            unmatched.push_back(std::move(u));
        }
    }
    car.m_unmatched = std::move(unmatched);
}

CSectionType JourneySection()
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
    t.write = [](const CCar& car, CSectionWriter& out) {
        std::uint64_t count = car.m_unmatched.size();
        for (const auto& j : car.m_journeys)
            count += HasEntry(*j);
        out.VarUInt(count);
        std::uint32_t position = 0;
        for (const auto& j : car.m_journeys) {
            if (HasEntry(*j))
                WriteEntry(out, position, j->m_start, j->m_distance, j->m_duration, JourneyTextKey(*j),
                           j->m_details.Get(), j->m_pause);
            ++position;
        }
        for (const CUnmatchedDetails& u : car.m_unmatched)
            WriteEntry(out, u.m_position, u.m_start, u.m_distance, u.m_duration, u.m_textKey, u.m_details, u.m_pause);
    };
    t.read = ReadJourneyDetails;
    return t;
}

} // namespace
#include "model/history.h"

std::vector<CSectionType> BuiltInSectionTypes()
{
    std::vector<CSectionType> types;
    types.push_back(CarSection());
    types.push_back(OdometerSection());
    types.push_back(RefuelSection());
    types.push_back(JourneySection());
    types.push_back(HistorySectionType());
    return types;
}
