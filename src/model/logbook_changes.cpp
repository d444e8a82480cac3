/*
 * Compares a car's logbook data with what the caller wants it to be, and on a real difference
 * stores the new state and records it with a text of before and after. The four change functions
 * follow one order: return false if nothing differs, test against ClosedLimit, build the old text
 * while the car still holds the old values, then store and call RecordChange. The helpers above
 * them find what differs and word it. Since a refusal comes before the first write, a refused car
 * is left as it was.
 */
#include "model/logbook_changes.h"

#include "model/amount.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <tuple>

#include "model/amount.h"
#include "model/car.h"
#include "model/history.h"
#include "model/timeutil.h"

namespace {

enum Field : unsigned { kOrigin = 1, kPurpose = 2, kKind = 4, kNote = 8 };

// The result is a mask of Field bits. ChangeJourneyDetails ors the masks of several journeys
// together, and DescribeDetails then prints just the fields whose bit is set.
unsigned Differences(const CJourneyDetails& a, const CJourneyDetails& b)
{
    return (a.Origin() != b.Origin() ? kOrigin : 0u) | (a.Purpose() != b.Purpose() ? kPurpose : 0u) |
           (a.Kind() != b.Kind() ? kKind : 0u) | (a.Note() != b.Note() ? kNote : 0u);
}

// An empty text gets a visible placeholder, so an entry for a cleared field doesn't end in a bare
// label.
std::string Value(std::string_view text) { return text.empty() ? "(prázdné)" : std::string(text); }

// The fields of details named by the mask: "účel: Schůzka; druh: služební".
std::string DescribeDetails(const CJourneyDetails& d, unsigned fields)
{
    std::string out;
    auto add = [&out](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
    if (fields & kOrigin)
        add("odkud: " + Value(d.Origin()));
    if (fields & kPurpose)
        add("účel: " + Value(d.Purpose()));
    if (fields & kKind)
        add(std::string("druh: ") + (d.Kind() == JourneyKind::Unclassified ? "nezařazená" : KindCzech(d.Kind())));
    if (fields & kNote)
        add("poznámka: " + Value(d.Note()));
    return out;
}

// The one description all of them share, or "různé hodnoty".
template <class Get>
std::string Common(std::size_t n, unsigned fields, Get get)
{
    // Reads item 0 unconditionally, so n must be at least 1; ChangeJourneyDetails returns early
    // when it has no items.
    std::string first = DescribeDetails(get(0), fields);
    for (std::size_t i = 1; i < n; ++i) {
        // Compares the worded fields, not the whole details: journeys that differ only in a field
        // outside the mask still count as having common values.
        if (DescribeDetails(get(i), fields) != first)
            return "různé hodnoty";
    }
    return first;
}

std::string Minutes(std::int32_t at) { return StartInstant(at).Format("%Y-%m-%d %H:%M"); }

// What is in one list and not in the other, either way (as multisets).
template <class T, class Less>
void Difference(std::vector<T> was, std::vector<T> now, Less less, std::vector<T>& removed, std::vector<T>& added)
{
    // set_difference needs both ranges sorted by the same less. The vectors are taken by value, so
    // sorting leaves the caller's order alone. less has to look at every field, or a change in an
    // ignored one would land in neither list. Duplicates are counted: two equal items before and
    // one now give one removed.
    std::sort(was.begin(), was.end(), less);
    std::sort(now.begin(), now.end(), less);
    std::set_difference(was.begin(), was.end(), now.begin(), now.end(), std::back_inserter(removed), less);
    std::set_difference(now.begin(), now.end(), was.begin(), was.end(), std::back_inserter(added), less);
}

template <class T, class Describe>
std::string List(const std::vector<T>& items, Describe describe)
{
    std::string out;
    for (const T& item : items)
        out += (out.empty() ? "" : "\n") + describe(item);
    return out;
}

template <class T>
bool AnyClosed(const CCar& car, const std::vector<T>& a, const std::vector<T>& b)
{
    const std::int32_t limit = ClosedLimit(car);
    // The limit itself is open: an item exactly at it passes. With a limit of INT32_MIN no item
    // can be below it, so nothing is closed.
    auto closed = [limit](const T& x) { return x.m_at < limit; };
    return std::any_of(a.begin(), a.end(), closed) || std::any_of(b.begin(), b.end(), closed);
}

} // namespace

std::string DescribeNumbers(const std::vector<int>& numbers, std::size_t limit)
{
    std::string out;
    std::size_t ranges = 0;
    for (std::size_t i = 0; i < numbers.size();) {
        // j runs to the last number of the consecutive run that starts at i. For 3, 4, 5, 9 the
        // first pass writes "3–5" and moves i to the 9, which is written alone.
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        // Tested only when another range is waiting, so a list with exactly limit ranges gets no
        // ending. With limit 1, the numbers 3, 4, 9 give "3–4, … a další".
        if (ranges == limit)
            return out + ", … a další";
        out += (out.empty() ? "" : ", ") + std::to_string(numbers[i]);
        if (j > i)
            out += "–" + std::to_string(numbers[j]);
        ++ranges;
        i = j + 1;
    }
    return out;
}

bool ChangeJourneyDetails(CCar& car, const std::vector<CDetailsChange>& changes, std::vector<CDetailsChange>& before,
                          std::string& refusal)
{
    // Emptied first, so that after a false return the caller has nothing to undo. refusal isn't
    // cleared here: pass it in empty to tell a refusal from no change.
    before.clear();
    struct Item {
        CJourney* journey;
        const CDetailsChange* change;
    };
    std::vector<Item> items;
    const std::int32_t limit = ClosedLimit(car);
    for (const CDetailsChange& c : changes) {
        CJourney* j = car.m_journeys.GetAt(c.index);
        // Comes before the closed test, so a closed journey whose details stay the same doesn't
        // refuse the rest of the selection.
        if (!j || j->m_details.Get() == c.details)
            continue;
        if (j->m_start < limit) {
            refusal = ClosedRefusal(car);
            return false;
        }
        items.push_back({j, &c});
    }
    if (items.empty())
        return false;
    // DescribeNumbers joins only ascending neighbours into ranges, and callers may give the
    // changes in any order.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.change->index < b.change->index; });
    // A field changed in at least one journey is described for all of them.
    unsigned fields = 0;
    for (const Item& it : items)
        fields |= Differences(it.journey->m_details.Get(), it.change->details);

    CHistoryChange entry;
    entry.action = "classify";
    if (items.size() == 1) {
        // List indices count from 0, journey numbers in the history from 1: index 4 is journey 5.
        entry.journey = items[0].change->index + 1;
        entry.before = DescribeDetails(items[0].journey->m_details.Get(), fields);
        entry.after = DescribeDetails(items[0].change->details, fields);
    } else {
        std::vector<int> numbers;
        numbers.reserve(items.size());
        for (const Item& it : items)
            numbers.push_back(it.change->index + 1);
        // Must be built before the loop that calls Set, because it reads the old details from the
        // journeys themselves. Journeys 3, 4 and 9 are named as "3–4, 9 (celkem 3)", followed by
        // their shared old values.
        entry.before = kSeveralJourneys + DescribeNumbers(numbers) + " (celkem " + std::to_string(items.size()) +
                       "): " + Common(items.size(), fields, [&](std::size_t i) -> const CJourneyDetails& {
                           return items[i].journey->m_details.Get();
                       });
        entry.after = Common(items.size(), fields,
                             [&](std::size_t i) -> const CJourneyDetails& { return items[i].change->details; });
    }
    before.reserve(items.size());
    for (const Item& it : items) {
        // The old details are saved before Set overwrites them. Passed back as changes, these
        // pairs restore the journeys, subject to the same closed test.
        before.push_back({it.change->index, it.journey->m_details.Get()});
        it.journey->m_details.Set(it.change->details);
    }
    RecordChange(car, entry);
    return true;
}

bool ChangeMake(CCar& car, const std::string& make, std::string* refusal)
{
    if (car.m_make == make)
        return false;
    // INT32_MIN stands for no closed period. The make has no date of its own to compare, so any
    // other limit refuses.
    if (ClosedLimit(car) != INT32_MIN) {
        if (refusal)
            *refusal = ClosedRefusal(car);
        return false;
    }
    // Quotes the old make, so it has to be built before the assignment below.
    CHistoryChange entry{"settings", 0, "značka a model: " + Value(car.m_make), "značka a model: " + Value(make),
                         std::nullopt};
    car.m_make = make;
    RecordChange(car, entry);
    return true;
}

std::string DescribeReading(const COdometerReading& r)
{
    return Minutes(r.m_at) + ": " + std::to_string(r.m_km) + " km";
}

std::string DescribeRefuel(const CRefuel& r)
{
    // The amounts are whole numbers with implied decimals, three for litres and two for the price:
    // 45500 becomes "45,500" and 123450 becomes "1234,50".
    std::string out = Minutes(r.m_at) + ", " + FormatAmount(r.m_millilitres, 3, ',') + " l, " +
                      FormatAmount(r.m_price, 2, ',') + " Kč";
    if (!r.m_place.empty())
        out += ", " + r.m_place;
    if (r.m_fullTank)
        out += ", plná nádrž";
    return out;
}

bool ChangeOdometerReadings(CCar& car, std::vector<COdometerReading> readings, std::string& refusal)
{
    // Sorted before the comparison, since vector equality depends on order and the same readings
    // in another order would look like a change. The stable sort keeps the given order within one
    // minute.
    std::stable_sort(readings.begin(), readings.end(),
                     [](const COdometerReading& a, const COdometerReading& b) { return a.m_at < b.m_at; });
    if (car.m_odometer == readings)
        return false;
    std::vector<COdometerReading> removed, added;
    // A corrected reading appears on both sides: 12345 km changed to 12354 km in the same minute
    // is one removed and one added.
    Difference(car.m_odometer, readings,
               [](const COdometerReading& a, const COdometerReading& b) {
                   return a.m_at != b.m_at ? a.m_at < b.m_at : a.m_km < b.m_km;
               },
               removed, added);
    // Both lists are needed: removed catches a reading moved out of the closed period, added one
    // moved into it.
    if (AnyClosed(car, removed, added)) {
        refusal = ClosedRefusal(car);
        return false;
    }
    car.m_odometer = std::move(readings);
    RecordChange(car, CHistoryChange{"odometer", 0, List(removed, DescribeReading), List(added, DescribeReading),
                                     std::nullopt});
    return true;
}

bool ChangeRefuels(CCar& car, std::vector<CRefuel> refuels, std::string& refusal)
{
    std::stable_sort(refuels.begin(), refuels.end(), [](const CRefuel& a, const CRefuel& b) { return a.m_at < b.m_at; });
    if (car.m_refuels == refuels)
        return false;
    std::vector<CRefuel> removed, added;
    Difference(car.m_refuels, refuels,
               [](const CRefuel& a, const CRefuel& b) {
                   // Ties all five fields, so a refuelling where only the full tank mark changed
                   // still shows up as removed and added.
                   return std::tie(a.m_at, a.m_millilitres, a.m_price, a.m_place, a.m_fullTank) <
                          std::tie(b.m_at, b.m_millilitres, b.m_price, b.m_place, b.m_fullTank);
               },
               removed, added);
    if (AnyClosed(car, removed, added)) {
        refusal = ClosedRefusal(car);
        return false;
    }
    // The move comes after Difference, which worked on its own copies; refuels must not be read
    // after this.
    car.m_refuels = std::move(refuels);
    RecordChange(car, CHistoryChange{"refuel", 0, List(removed, DescribeRefuel), List(added, DescribeRefuel),
                                     std::nullopt});
    return true;
}
