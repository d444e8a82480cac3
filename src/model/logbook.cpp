/*
 * Works out from a car's journeys, odometer readings and refuels what a logbook shows: text
 * digests, odometer values, readings that do not fit, consumption between full tanks, origins and
 * purposes. The odometer and fuel parts read vectors kept in time order, which AddOdometerReading
 * and AddRefuel preserve by where they insert. An odometer value is the latest reading plus the
 * distances of the journeys started since, and ReadingMisfit holds a reading against the same kind
 * of sum. The odometer table and the consumption figures are computed once when constructed, so
 * they do not follow later changes to the car.
 */
#include "model/logbook.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>

#include "model/car.h"
#include "model/czech_collate.h"
#include "model/large_memory.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace {

// Marks a journey that has no reading before it. Zero would not do, as it would be taken for an
// odometer standing at 0 km.
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// List indices in start order (equal starts in list order): the list itself
// when it is sorted.
std::vector<int> StartOrder(const CCar& car)
{
    const CJourneyList& list = car.m_journeys;
    std::vector<int> order(static_cast<std::size_t>(list.GetCount()));
    std::iota(order.begin(), order.end(), 0);
    // Only the indices are sorted and the list stays as it is, so callers can go through journeys
    // by start and still store results under the list index.
    if (!list.IsSorted()) {
        std::stable_sort(order.begin(), order.end(),
                         [&list](int a, int b) { return list.GetAt(a)->m_start < list.GetAt(b)->m_start; });
    }
    return order;
}

} // namespace

// FNV-1a over the destination, a zero byte and the driver. TextKeysOfFour must give the same value
// for the same texts, because JourneyTextKeys and JourneyIdents mix results of both.
std::uint64_t JourneyTextKey(const CJourney& journey)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](unsigned char c) {
        h ^= c;
        h *= 0x100000001b3ull;
    };
    for (char c : journey.m_destination)
        add(static_cast<unsigned char>(c));
    // The zero keeps the two texts apart: without it "ab" with "c" and "a" with "bc" would feed
    // the same bytes and get the same key.
    add(0);
    for (char c : journey.m_driver)
        add(static_cast<unsigned char>(c));
    return h;
}

namespace {

// The same two numbers as in JourneyTextKey; changing them in one place only would make a
// journey's key depend on whether it fell into a group of four.
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// Four digests side by side: each step of one waits for its multiplication,
// so the four share the wait.  Each goes on to the longest of the four
// texts; past its own end a step leaves it as it was (a conditional move,
// not a branch that guesses wrong on every other text).
void TextKeysOfFour(const CJourney* const* j, std::uint64_t* out)
{
    constexpr std::size_t kMax = 96;
    std::size_t size[4];
    for (int k = 0; k < 4; ++k) {
        size[k] = j[k]->m_destination.size() + 1 + j[k]->m_driver.size();
        // The buffers on the stack hold 96 bytes per text, the zero between included. One longer
        // text sends the whole group through JourneyTextKey, which has no limit.
        if (size[k] > kMax) {
            for (int m = 0; m < 4; ++m)
                out[m] = JourneyTextKey(*j[m]);
            return;
        }
    }
    const std::size_t longest = std::max({size[0], size[1], size[2], size[3]});
    // Each text with its zero between, and zeros after it as far as the
    // longest (what a step past its end reads and leaves unused).
    unsigned char text[4][kMax];
    for (int k = 0; k < 4; ++k) {
        const std::string& d = j[k]->m_destination;
        const std::string& r = j[k]->m_driver;
        char* t = reinterpret_cast<char*>(text[k]);
        CopyShort(t, d.data(), d.size());
        t[d.size()] = 0;
        CopyShort(t + d.size() + 1, r.data(), r.size());
        // The loop below reads each row up to longest, so the rest of a shorter row has to be set;
        // the text with the greatest size clears 0 bytes.
        std::memset(t + size[k], 0, longest - size[k]);
    }
    std::uint64_t h0 = kFnvBasis, h1 = kFnvBasis, h2 = kFnvBasis, h3 = kFnvBasis;
    for (std::size_t i = 0; i < longest; ++i) {
        const std::uint64_t n0 = (h0 ^ text[0][i]) * kFnvPrime, n1 = (h1 ^ text[1][i]) * kFnvPrime,
                            n2 = (h2 ^ text[2][i]) * kFnvPrime, n3 = (h3 ^ text[3][i]) * kFnvPrime;
        // With sizes 5 and 9, h0 stops changing after i = 4 while h1 goes on to i = 8, so each
        // digest ends as JourneyTextKey would leave it for that text alone.
        h0 = i < size[0] ? n0 : h0;
        h1 = i < size[1] ? n1 : h1;
        h2 = i < size[2] ? n2 : h2;
        h3 = i < size[3] ? n3 : h3;
    }
    out[0] = h0;
    out[1] = h1;
    out[2] = h2;
    out[3] = h3;
}

} // namespace

// The caller provides room for count keys. Seven journeys go as one group of four and three single
// ones; keys[i] belongs to journeys[i] either way.
void JourneyTextKeys(const CJourney* const* journeys, std::size_t count, std::uint64_t* keys)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        TextKeysOfFour(journeys + i, keys + i);
    for (; i < count; ++i)
        keys[i] = JourneyTextKey(*journeys[i]);
}

std::vector<std::uint64_t> JourneyTextKeys(const CJourney* const* journeys, std::size_t count)
{
    std::vector<std::uint64_t> keys(count);
    JourneyTextKeys(journeys, count, keys.data());
    return keys;
}

std::vector<std::uint64_t> JourneyTextKeys(const CJourneyList& list)
{
    std::vector<const CJourney*> journeys;
    journeys.reserve(static_cast<std::size_t>(list.GetCount()));
    for (const auto& j : list)
        journeys.push_back(j.get());
    return JourneyTextKeys(journeys.data(), journeys.size());
}

std::vector<CJourneyIdent> JourneyIdents(const CJourneyList& list, std::size_t from, std::size_t to)
{
    // The range is from up to before to, cut at the count; a from at or past the end gives an
    // empty vector. From 10 to 17, the first loop takes 10 to 13 and the second 14 to 16.
    const std::size_t n = std::min(to, static_cast<std::size_t>(list.GetCount()));
    std::vector<CJourneyIdent> idents(n > from ? n - from : 0);
    std::size_t i = from;
    for (; i + 4 <= n; i += 4) {
        const CJourney* j[4];
        for (std::size_t k = 0; k < 4; ++k) {
            // Near the end of the list GetAt gives nullptr for an index past the last journey, and
            // nothing is asked for ahead.
            if (const CJourney* ahead = list.GetAt(static_cast<int>(i + k) + kPrefetchJourneys))
                PrefetchObject(ahead, sizeof(CJourney));
            j[k] = list.GetAt(static_cast<int>(i + k));
        }
        std::uint64_t h[4];
        TextKeysOfFour(j, h);
        for (std::size_t k = 0; k < 4; ++k)
            idents[i - from + k] = {j[k]->m_start, j[k]->m_distance, j[k]->m_duration, h[k]};
    }
    for (; i < n; ++i) {
        const CJourney& j = *list.GetAt(static_cast<int>(i));
        idents[i - from] = {j.m_start, j.m_distance, j.m_duration, JourneyTextKey(j)};
    }
    return idents;
}

// --- odometer --------------------------------------------------------------------

COdometerTable::COdometerTable(const CCar& car)
{
    const CJourneyList& list = car.m_journeys;
    const std::size_t n = static_cast<std::size_t>(list.GetCount());
    // Filled with kNone first, so that a car without readings can return early and still answer
    // with no value for its journeys.
    m_start.assign(n, kNone);
    m_distance.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_distance[i] = list.GetAt(static_cast<int>(i))->m_distance;
    const std::vector<COdometerReading>& readings = car.m_odometer; // in time order
    if (readings.empty())
        return;
    std::size_t next = 0;      // the first reading not yet reached
    std::uint64_t at = kNone;  // the odometer before the journey in hand
    // With a reading of 1000 km at time 100, journeys at 90 (50 km), 100 (30 km) and 200 (20 km)
    // get no value, 1000 and 1030. A further reading of 1100 km at 150 would make the last one
    // 1100.
    for (int index : StartOrder(car)) {
        const std::int32_t start = list.GetAt(index)->m_start;
        // The latest reading at or before this start replaces what was
        // counted: the journeys before it all started before it.
        while (next < readings.size() && readings[next].m_at <= start)
            at = readings[next++].m_km;
        m_start[static_cast<std::size_t>(index)] = at;
        // Adding a distance to kNone would wrap around to a small number that looks like a real
        // odometer value.
        if (at != kNone)
            at += m_distance[static_cast<std::size_t>(index)];
    }
}

std::optional<std::uint64_t> COdometerTable::AtStart(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_start.size() ||
        m_start[static_cast<std::size_t>(index)] == kNone)
        return std::nullopt;
    return m_start[static_cast<std::size_t>(index)];
}

std::optional<std::uint64_t> COdometerTable::AtEnd(int index) const
{
    // AtStart has checked the index against m_start, and m_distance has the same length, so the
    // access below needs no check of its own.
    auto s = AtStart(index);
    if (!s)
        return std::nullopt;
    return *s + m_distance[static_cast<std::size_t>(index)];
}

std::optional<std::uint64_t> OdometerAt(const CCar& car, std::int32_t at)
{
    const std::vector<COdometerReading>& readings = car.m_odometer; // in time order
    // Finds the first reading later than at, so a reading taken exactly at that time counts as the
    // latest one.
    const auto after = std::upper_bound(readings.begin(), readings.end(), at,
                                        [](std::int32_t t, const COdometerReading& r) { return t < r.m_at; });
    if (after == readings.begin())
        return std::nullopt;
    const COdometerReading& latest = *(after - 1);
    std::uint64_t km = latest.m_km;
    const CJourneyList& list = car.m_journeys;
    // Looks at the whole list, so the sum does not depend on its order. COdometerTable goes
    // through the journeys once for all of them and suits many lookups better.
    for (int i = 0, n = list.GetCount(); i < n; ++i) {
        const CJourney* j = list.GetAt(i);
        // A journey starting at the very time of the reading is counted on top of it, and one
        // starting at the time asked about is not, which matches what COdometerTable gives at a
        // journey's start.
        if (j->m_start >= latest.m_at && j->m_start < at)
            km += j->m_distance;
    }
    return km;
}

namespace {

// The km of the journeys that started from one minute up to before another.
std::uint64_t KmBetween(const CCar& car, std::int32_t from, std::int32_t to)
{
    // Both the halving that finds the first journey and the break at the first one past the range
    // rest on the start order.
    const CJourneyList& list = car.m_journeys; // in start order
    int lo = 0, hi = list.GetCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (list.GetAt(mid)->m_start < from)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::uint64_t km = 0;
    for (int i = lo, n = list.GetCount(); i < n; ++i) {
        const CJourney* j = list.GetAt(i);
        if (j->m_start >= to)
            break;
        km += j->m_distance;
    }
    return km;
}

std::string ReadingWhen(std::int32_t at) { return StartInstant(at).Format("%d.%m.%Y %H:%M"); }

} // namespace

std::string ReadingMisfit(const CCar& car, const std::vector<COdometerReading>& readings, std::size_t i)
{
    // The first reading has nothing before it to be held against. An index past the end is
    // accepted too, which ReadingMisfitIfAdded relies on.
    if (i == 0 || i >= readings.size())
        return {};
    const COdometerReading& before = readings[i - 1];
    const COdometerReading& r = readings[i];
    const std::string what = "Odečet tachometru " + ReadingWhen(r.m_at) + " (" + std::to_string(r.m_km) + " km)";
    // A reading below the one before it is reported at once, whatever was driven, so the tolerance
    // below applies only to readings that did not go down.
    if (r.m_km < before.m_km)
        return what + " je nižší než předchozí odečet " + ReadingWhen(before.m_at) + " (" +
               std::to_string(before.m_km) + " km).";
    const std::uint64_t driven = KmBetween(car, before.m_at, r.m_at);
    const std::uint64_t expected = before.m_km + driven;
    // The values are unsigned, so the smaller is taken from the larger; a plain difference would
    // wrap when the reading is below the expected value.
    const std::uint64_t off = r.m_km > expected ? r.m_km - expected : expected - r.m_km;
    // One twentieth of the distance driven, but at least kReadingToleranceKm: after 2000 km the
    // share is 100 km, while over a short distance the constant decides.
    const std::uint64_t tolerance = std::max<std::uint64_t>(kReadingToleranceKm, driven / 20);
    if (off <= tolerance)
        return {};
    return what + " neodpovídá ujetým km: podle odečtu " + ReadingWhen(before.m_at) + " a jízd od něj (" +
           std::to_string(driven) + " km) by měl tachometr ukazovat " + std::to_string(expected) + " km, rozdíl " +
           std::to_string(off) + " km.";
}

std::vector<CReadingMisfit> MisfitReadings(const CCar& car)
{
    std::vector<CReadingMisfit> out;
    for (std::size_t i = 1; i < car.m_odometer.size(); ++i) {
        std::string reason = ReadingMisfit(car, car.m_odometer, i);
        if (!reason.empty())
            out.push_back({i, std::move(reason)});
    }
    return out;
}

std::string ReadingMisfitIfAdded(const CCar& car, std::vector<COdometerReading> others, const COdometerReading& reading)
{
    // The new reading goes behind those with the same time, the same place AddOdometerReading
    // would give it, so the check sees the order the car would have.
    const auto at = std::upper_bound(others.begin(), others.end(), reading.m_at,
                                     [](std::int32_t t, const COdometerReading& r) { return t < r.m_at; });
    const std::size_t i = static_cast<std::size_t>(at - others.begin());
    others.insert(at, reading);
    std::string out = ReadingMisfit(car, others, i);
    // Inserting a reading also changes what the following one is compared with, so both are
    // checked. When the new one is last, i + 1 is past the end and gives an empty text.
    const std::string next = ReadingMisfit(car, others, i + 1);
    if (!next.empty())
        out += (out.empty() ? "" : "\n") + next;
    return out;
}

std::string NewReadingMisfits(const CCar& car, const std::vector<COdometerReading>& readings)
{
    // Misfits are told apart by their full text, which holds the times and km of the readings. One
    // the car already has is left out, but if its figures change it counts as new.
    std::vector<std::string> known;
    for (CReadingMisfit& m : MisfitReadings(car))
        known.push_back(std::move(m.reason));
    std::string out;
    for (std::size_t i = 1; i < readings.size(); ++i) {
        const std::string reason = ReadingMisfit(car, readings, i);
        if (!reason.empty() && std::find(known.begin(), known.end(), reason) == known.end())
            out += (out.empty() ? "" : "\n") + reason;
    }
    return out;
}

void AddOdometerReading(CCar& car, COdometerReading reading)
{
    auto& v = car.m_odometer;
    // Inserting behind equal times keeps the vector in the time order that COdometerTable and
    // OdometerAt search by, and keeps readings of one time in the order they were added.
    auto at = std::upper_bound(v.begin(), v.end(), reading.m_at,
                               [](std::int32_t t, const COdometerReading& r) { return t < r.m_at; });
    v.insert(at, reading);
}

void AddRefuel(CCar& car, CRefuel refuel)
{
    auto& v = car.m_refuels;
    // ConsumptionBetweenFullTanks walks the refuels as they stand, so the time order has to be
    // kept here.
    auto at = std::upper_bound(v.begin(), v.end(), refuel.m_at,
                               [](std::int32_t t, const CRefuel& r) { return t < r.m_at; });
    v.insert(at, std::move(refuel));
}

// --- consumption -------------------------------------------------------------------

std::optional<double> CConsumption::LitresPer100Km() const
{
    // Without distance there is no rate to give. Otherwise 45000 ml over 600 km comes to 7.5
    // litres.
    if (m_km == 0)
        return std::nullopt;
    return static_cast<double>(m_millilitres) / 1000.0 * 100.0 / static_cast<double>(m_km);
}

std::vector<CConsumption> ConsumptionBetweenFullTanks(const CCar& car)
{
    std::vector<CConsumption> out;
    const std::vector<CRefuel>& refuels = car.m_refuels; // in time order
    // Starts in order with the km driven before each, to count the km of a
    // stretch of time by halving.
    const std::vector<int> order = StartOrder(car);
    std::vector<std::int32_t> starts;
    // Has one entry more than starts, beginning with 0, so that the km of positions a up to before
    // b are before[b] - before[a] even when b is the count. Distances 10, 20 and 30 give 0, 10,
    // 30, 60, and the last two journeys 60 - 10 = 50.
    std::vector<std::uint64_t> before; // km of the journeys before order[i]
    starts.reserve(order.size());
    before.reserve(order.size() + 1);
    before.push_back(0);
    for (int index : order) {
        const CJourney* j = car.m_journeys.GetAt(index);
        starts.push_back(j->m_start);
        before.push_back(before.back() + j->m_distance);
    }
    auto kmFrom = [&](std::int32_t from, std::int32_t to) {
        // Journeys that start at or after from and before to.
        const auto a = std::lower_bound(starts.begin(), starts.end(), from) - starts.begin();
        // Using lower_bound for both ends puts a journey that starts exactly at a full tank into
        // the stretch that begins there, so neighbouring stretches do not count it twice.
        const auto b = std::lower_bound(starts.begin(), starts.end(), to) - starts.begin();
        return b > a ? before[static_cast<std::size_t>(b)] - before[static_cast<std::size_t>(a)] : 0;
    };

    int lastFull = -1;
    CSaturatingSum litres;
    for (std::size_t i = 0; i < refuels.size(); ++i) {
        // Fuel counts only once a full tank has opened a stretch. The opening fill is left out,
        // since it replaced fuel burnt earlier, and the closing one is included: full, then 20000
        // ml, then full with 30000 ml gives 50000 ml.
        if (lastFull >= 0)
            litres.Add(refuels[i].m_millilitres);
        if (!refuels[i].m_fullTank)
            continue;
        if (lastFull >= 0) {
            CConsumption c;
            c.m_from = lastFull;
            c.m_to = static_cast<int>(i);
            c.m_millilitres = litres.value;
            c.m_km = kmFrom(refuels[static_cast<std::size_t>(lastFull)].m_at, refuels[i].m_at);
            out.push_back(c);
        }
        // A full tank that closes one stretch opens the next, so the sum starts afresh here; for
        // the first full tank this is all that happens.
        lastFull = static_cast<int>(i);
        litres = CSaturatingSum();
    }
    return out;
}

CConsumptionFigures::CConsumptionFigures(const CCar& car) :
    m_stretches(ConsumptionBetweenFullTanks(car)), m_closing(car.m_refuels.size(), -1)
{
    // Maps a refuel to the stretch it closes. Partial fills and the first full tank keep -1, and
    // two stretches cannot end at the same refuel.
    for (std::size_t i = 0; i < m_stretches.size(); ++i)
        m_closing[static_cast<std::size_t>(m_stretches[i].m_to)] = static_cast<int>(i);
}

std::optional<double> CConsumptionFigures::Rounded(std::int64_t millilitres, std::uint64_t km)
{
    if (km == 0)
        return std::nullopt;
    // Hundredths of a litre per 100 km: ml * 10 / km, rounded half up.
    const double hundredths = std::floor(static_cast<double>(millilitres) * 10.0 / static_cast<double>(km) + 0.5);
    return hundredths / 100.0;
}

std::optional<double> CConsumptionFigures::At(std::size_t refuel) const
{
    if (refuel >= m_closing.size() || m_closing[refuel] < 0)
        return std::nullopt;
    const CConsumption& c = m_stretches[static_cast<std::size_t>(m_closing[refuel])];
    return Rounded(c.m_millilitres, c.m_km);
}

std::uint64_t CConsumptionFigures::KmAt(std::size_t refuel) const
{
    // A refuel that closes no stretch gives 0, as does a stretch without journeys; At has no value
    // in either case.
    if (refuel >= m_closing.size() || m_closing[refuel] < 0)
        return 0;
    return m_stretches[static_cast<std::size_t>(m_closing[refuel])].m_km;
}

// --- journey details ------------------------------------------------------------------

COrigin EffectiveOrigin(const CCar& car, int index)
{
    COrigin o;
    const CJourney* j = car.m_journeys.GetAt(index);
    if (!j)
        return o;
    // An origin entered for the journey itself comes first and is not marked as suggested.
    const std::string_view own = j->m_details.Get().Origin();
    if (!own.empty()) {
        o.m_text = std::string(own);
        return o;
    }
    // The destination of the journey before in the list is offered instead. For index 0 GetAt(-1)
    // gives nullptr, and the result stays empty.
    if (const CJourney* before = car.m_journeys.GetAt(index - 1)) {
        o.m_text = Cp1250ToUtf8(before->m_destination);
        o.m_suggested = !o.m_text.empty();
    }
    return o;
}

int CountUnclassified(const CCar& car, int first, int last)
{
    // Bounds outside the list are cut to it, so the loop can use GetAt without a null check; a
    // range that is then empty counts 0.
    first = std::max(first, 0);
    last = std::min(last, car.m_journeys.GetCount());
    int n = 0;
    for (int i = first; i < last; ++i)
        n += car.m_journeys.GetAt(i)->m_details.Get().Kind() == JourneyKind::Unclassified;
    return n;
}

std::vector<std::string> KnownPurposes(const CCar& car)
{
    // The keys are views of texts held elsewhere, which spares a copy per journey; the texts are
    // copied only when the entries are made.
    std::unordered_map<std::string_view, int> counts;
    for (const auto& j : car.m_journeys) {
        const std::string_view p = j->m_details.Get().Purpose();
        if (!p.empty())
            ++counts[p];
    }
    struct Entry {
        std::string text;
        std::string cp1250; // for the Czech order; empty when it has no such form
        int count;
    };
    std::vector<Entry> entries;
    entries.reserve(counts.size());
    for (const auto& [text, count] : counts) {
        Entry e{std::string(text), {}, count};
        if (!TryUtf8ToCp1250(text, e.cp1250))
            e.cp1250.clear();
        entries.push_back(std::move(e));
    }
    // The most used purposes come first, then Czech order. The comparison of the UTF-8 texts
    // settles what is left, so the result does not depend on the unspecified order of the hash
    // map.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.count != b.count)
            return a.count > b.count;
        const int c = CompareCzech(a.cp1250, b.cp1250);
        return c != 0 ? c < 0 : a.text < b.text;
    });
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (Entry& e : entries)
        out.push_back(std::move(e.text));
    return out;
}

void KeepDetails(const CJourney& old, CJourney& edited)
{
    // Replaces whatever details the edited journey already had, so changes to them have to be made
    // after this call.
    edited.m_details = old.m_details;
}

bool HasLogbookData(const CCar& car)
{
    // The fields of the car are asked first, as they need no walk over the journeys.
    if (!car.m_make.empty() || !car.m_odometer.empty() || !car.m_refuels.empty() || !car.m_unmatched.empty())
        return true;
    for (const auto& j : car.m_journeys) {
        if (j->m_details.Has())
            return true;
    }
    return false;
}

std::string UnmatchedMessage(const CCar& car, EMessageFor reader)
{
    const std::size_t n = car.m_unmatched.size();
    if (n == 0)
        return {};
    // Czech has three forms here: 1 údaj, 2 to 4 údaje, and údajů from 5 on. Zero has already
    // returned, so n < 5 means 2 to 4.
    const std::string count = n == 1 ? "je 1 údaj" : n < 5 ? "jsou " + std::to_string(n) + " údaje"
                                                        : "je " + std::to_string(n) + " údajů";
    return "V dokumentu " + count +
           " k jízdám (odkud, účel, druh, poznámka), jež nepatří k žádné jeho jízdě: jízdy "
           "mezitím změnil jiný program. Údaje zůstávají v souboru a nepřiřadí se jiné jízdě; " +
           (reader == EMessageFor::Tool ? std::string("vypíše je jizdopis-cli show.")
                                        : std::string("najdete je v exportu do JSON (příkaz „Exportovat...“ "
                                                      "v nabídce Auto)."));
}
