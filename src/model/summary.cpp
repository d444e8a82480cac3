/*
 * Sums a car's journeys over a period into groups by month, day, driver, type or kind, and words
 * the results for people. A journey belongs to the local day on which it starts, and dates are
 * compared as numbers of the form YYYYMMDD, both ends of a period included. ComputeSummary
 * collects groups in the order they are met, then names, sorts and totals them. The group keys
 * stay in a plain form that GroupDisplayKey later turns into Czech text. Shares are kept as whole
 * tenths of a percent until they are formatted.
 */
#include "model/summary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <unordered_map>

#include "model/car.h"
#include "model/czech_collate.h"
#include "model/text.h"
#include "model/timeutil.h"
#include "model/working_time.h"

namespace {

// The local date, minute of the day and weekday of instants, with the
// C library's rules.  Journeys come mostly in time order, so the last local
// day is kept: an instant within it needs no conversion.  A day is kept only
// when it is 24 hours long on one offset; the days of a summer-time change
// are converted instant by instant.
class LocalDays {
public:
    struct Parts {
        int dateKey;     // YYYYMMDD
        int minuteOfDay; // hour * 60 + minute
        int weekday;     // 1 = Sunday ... 7 = Saturday
    };

    // Gives the local parts of an instant, from the kept day when it can. An instant that cannot
    // be converted gets dateKey 0, which lies before every real date: a period with a start leaves
    // it out, one without a start lets it in.
    Parts Get(std::int64_t t)
    {
        if (t >= m_lo && t < m_hi)
            return Parts{m_dateKey, static_cast<int>((t - m_lo) / 60), m_weekday};
        std::tm tm{};
        if (!Local(t, tm))
            return Parts{0, 0, 1};
        const Parts parts{DateKey(tm), tm.tm_hour * 60 + tm.tm_min, tm.tm_wday + 1};
        // Midnight found by plain subtraction, which is right only if the offset has not changed
        // since then. The test below finds that out: on the day clocks go forward, noon less 12
        // hours is 23:00 of the day before, and on the day they go back it is 01:00.
        const std::int64_t lo = t - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
        const std::int64_t hi = lo + 86400;
        std::tm a{}, b{};
        // Both ends are converted, the last second included, because a change later in the day
        // would show at that end alone.
        if (Local(lo, a) && Local(hi - 1, b) && DateKey(a) == parts.dateKey && DateKey(b) == parts.dateKey &&
            a.tm_hour == 0 && a.tm_min == 0 && a.tm_sec == 0 && b.tm_hour == 23 && b.tm_min == 59 &&
            b.tm_sec == 59) {
            m_lo = lo;
            m_hi = hi;
            m_dateKey = parts.dateKey;
            m_weekday = parts.weekday;
        }
        return parts;
    }

private:
    static bool Local(std::int64_t t, std::tm& out)
    {
        return ToLocalTm(t, out);
    }
    static int DateKey(const std::tm& tm) { return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday; }

    std::int64_t m_lo = 0, m_hi = 0; // the kept day, [m_lo, m_hi)
    int m_dateKey = 0;
    int m_weekday = 1;
};

// Business, private, unclassified: the order of kKindKeys.
int KindSlot(JourneyKind kind)
{
    switch (kind) {
    case JourneyKind::Business: return 0;
    case JourneyKind::Private: return 1;
    case JourneyKind::Unclassified: break;
    }
    return 2;
}

// The position in kTypeKeys; types other than the four letters share the last slot.
int TypeSlot(unsigned char type)
{
    switch (type) {
    case 'B': return 0;
    case 'J': return 1;
    case 'P': return 2;
    case 'S': return 3;
    default: return 4;
    }
}

// A format with two conversions ignores c, since printf evaluates surplus arguments and does
// nothing with them.
std::string Printf2(const char* format, int a, int b, int c = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

// 20240229 comes apart as 2024, 2 and 29.
CDate FromKey(int key) { return CDate{key / 10000, key / 100 % 100, key % 100}; }

} // namespace

// Applies one option and its value. An option that is neither --by nor --from is taken as --to, so
// the caller has to pass no other. When the value is wrong, problem says why, and by and period
// keep what they had.
bool ApplyPeriodOption(std::string_view option, const std::string& value, SummaryGrouping& by,
                       SummaryPeriod& period, std::string& problem)
{
    if (option == "--by") {
        if (ParseGrouping(value, by))
            return true;
        problem = "--by " + value + ": not month, driver, type, day or kind";
        return false;
    }
    CDate d;
    if (!ParseDay(value, d)) {
        problem = std::string(option) + " " + value + ": not a date YYYY-MM-DD that exists";
        return false;
    }
    (option == "--from" ? period.from : period.to) = d;
    return true;
}

std::string FormatDate(const CDate& d) { return Printf2("%04d-%02d-%02d", d.year, d.month, d.day); }

std::string FormatDateCz(const CDate& d) { return Printf2("%02d.%02d.%04d", d.day, d.month, d.year); }

int DaysInMonth(int year, int month)
{
    // The month is checked first because it may come from outside the calendar; 0 then says there
    // is no such month.
    if (month < 1 || month > 12)
        return 0;
    const std::chrono::year_month_day_last last(std::chrono::year(year) / static_cast<unsigned>(month) /
                                                std::chrono::last);
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

CDate Today()
{
    const CTime now = CTime::GetCurrentTime();
    return CDate{now.GetYear(), now.GetMonth(), now.GetDay()};
}

const char* GroupingName(SummaryGrouping by)
{
    switch (by) {
    case SummaryGrouping::Month: return "month";
    case SummaryGrouping::Driver: return "driver";
    case SummaryGrouping::Type: return "type";
    case SummaryGrouping::Day: return "day";
    case SummaryGrouping::Kind: return "kind";
    }
    return "month";
}

bool ParseGrouping(std::string_view name, SummaryGrouping& out)
{
    // Compares with GroupingName, so the names are written down once; a new grouping has to be
    // added to this list as well to be recognised.
    for (SummaryGrouping by :
         {SummaryGrouping::Month, SummaryGrouping::Driver, SummaryGrouping::Type, SummaryGrouping::Day,
          SummaryGrouping::Kind}) {
        if (name == GroupingName(by)) {
            out = by;
            return true;
        }
    }
    return false;
}

SummaryPeriod QuickChoice(QuickPeriod choice, const CDate& today)
{
    SummaryPeriod p;
    int y = today.year, m = today.month;
    switch (choice) {
    case QuickPeriod::LastMonth:
        // January steps back into December of the year before: on 15 January 2024 the last month
        // is 1 to 31 December 2023. The case below then works with the changed y and m.
        if (--m == 0) {
            m = 12;
            --y;
        }
        [[fallthrough]];
    case QuickPeriod::ThisMonth:
        p.from = CDate{y, m, 1};
        p.to = CDate{y, m, DaysInMonth(y, m)};
        break;
    case QuickPeriod::LastYear:
        --y;
        [[fallthrough]];
    case QuickPeriod::ThisYear:
        p.from = CDate{y, 1, 1};
        p.to = CDate{y, 12, 31};
        break;
    // Neither end is set, which the functions here take as no limit.
    case QuickPeriod::All:
        break;
    }
    return p;
}

// A field added to SummaryTotals has to be added here too, or the grand total would lack it.
void SummaryTotals::Add(const SummaryTotals& o)
{
    journeys += o.journeys;
    distance += o.distance;
    duration += o.duration;
    outsideJourneys += o.outsideJourneys;
    outsideDistance += o.outsideDistance;
    businessDistance += o.businessDistance;
    privateDistance += o.privateDistance;
    unclassifiedDistance += o.unclassifiedDistance;
}

// Works in a local result and moves it to out at the very end, so a cancelled run returns false
// and leaves out as it was.
bool ComputeSummary(const CCar& car, SummaryGrouping by, const SummaryPeriod& period, CSummary& out,
                    const std::function<bool()>& cancelled)
{
    CSummary result;
    result.by = by;
    result.period = period;

    const std::int64_t base = BaseInstant().GetTime();
    const WorkingTime work = WorkingTime::Of(car);
    // A missing end becomes a bound that no four-digit year passes, which spares a separate test
    // for every journey.
    const int fromKey = period.from ? period.from->Key() : 0;
    const int toKey = period.to ? period.to->Key() : 99999999;
    LocalDays days;

    // Groups as they are first met, found again by their numeric key (date
    // groupings and types) or by the driver's name.
    std::vector<SummaryGroup> groups;
    // Runs parallel to groups, one entry for each; driver groups get a 0 that is not used.
    std::vector<int> numericKeys;
    std::unordered_map<int, std::size_t> byNumber;
    std::unordered_map<std::string, std::size_t> byDriver;
    // The group of the journey counted last. Neighbouring journeys often share a group, and then
    // no map is searched; -1 equals no real key, as those start at 0.
    std::size_t last = static_cast<std::size_t>(-1);
    int lastNumber = -1;
    const std::string* lastDriver = nullptr;

    int index = 0;
    for (const auto& jp : car.m_journeys) {
        // Asked once in 65536 journeys, and not before the first, to keep the call out of the
        // ordinary step.
        if ((index & 0xFFFF) == 0 && index > 0 && cancelled && cancelled())
            return false;
        const CJourney& j = *jp;
        // m_start counts minutes from the base instant; it is widened first so that the seconds do
        // not overflow 32 bits.
        const LocalDays::Parts parts = days.Get(base + 60 * static_cast<std::int64_t>(j.m_start));
        if (parts.dateKey < fromKey || parts.dateKey > toKey) {
            // Skipped journeys are counted too, because index is the position in m_journeys.
            ++index;
            continue;
        }
        std::size_t g;
        if (by == SummaryGrouping::Driver) {
            if (lastDriver && *lastDriver == j.m_driver) {
                g = last;
            } else {
                // One search both finds and adds: groups.size() is the place a new group is about
                // to take, and an existing entry keeps its own. Positions are stored rather than
                // pointers, since groups moves as it grows.
                auto [it, added] = byDriver.try_emplace(j.m_driver, groups.size());
                if (added) {
                    groups.push_back(SummaryGroup{j.m_driver, {}, index});
                    numericKeys.push_back(0);
                }
                g = it->second;
                // Points into the journey itself, so the car's journeys must not change while this
                // runs, not even from cancelled.
                lastDriver = &j.m_driver;
            }
        } else {
            // A month is the date without its last two digits: 20240229 becomes 202402. Kinds and
            // types use their slot numbers, which also decide their order in the result.
            const int number = by == SummaryGrouping::Month ? parts.dateKey / 100
                               : by == SummaryGrouping::Day ? parts.dateKey
                               : by == SummaryGrouping::Kind ? KindSlot(j.m_details.Get().Kind())
                                                             : TypeSlot(j.m_type);
            if (number == lastNumber) {
                g = last;
            } else {
                auto [it, added] = byNumber.try_emplace(number, groups.size());
                if (added) {
                    groups.push_back(SummaryGroup{std::string(), {}, index});
                    numericKeys.push_back(number);
                }
                g = it->second;
                lastNumber = number;
            }
        }
        last = g;
        // This reference is good for the current step only; the next group added may move them
        // all.
        SummaryTotals& t = groups[g].totals;
        ++t.journeys;
        t.distance += j.m_distance;
        t.duration += j.m_duration;
        // The start alone decides: a journey that begins outside working time counts there with
        // its whole distance, even if it ends within it.
        if (IsOutsideWorkingTime(work.Classify(parts.minuteOfDay, parts.weekday))) {
            ++t.outsideJourneys;
            t.outsideDistance += j.m_distance;
        }
        switch (j.m_details.Get().Kind()) {
        case JourneyKind::Business: t.businessDistance += j.m_distance; break;
        case JourneyKind::Private: t.privateDistance += j.m_distance; break;
        case JourneyKind::Unclassified: t.unclassifiedDistance += j.m_distance; break;
        }
        // The first and last counted positions; journeys between them can still be outside the
        // period when the list is not in order of time.
        if (result.firstIndex < 0)
            result.firstIndex = index;
        result.lastIndex = index;
        ++index;
    }

    // The keys of the numbered groups, then the order.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const int n = numericKeys[i];
        switch (by) {
        case SummaryGrouping::Month: groups[i].key = Printf2("%04d-%02d", n / 100, n % 100); break;
        case SummaryGrouping::Day: groups[i].key = FormatDate(FromKey(n)); break;
        case SummaryGrouping::Type: groups[i].key = kTypeKeys[n]; break;
        case SummaryGrouping::Kind: groups[i].key = kKindKeys[n]; break;
        case SummaryGrouping::Driver: break;
        }
    }
    // Positions are sorted instead of the groups, so that groups and numericKeys still match while
    // they are compared.
    std::vector<std::size_t> order(groups.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (by == SummaryGrouping::Driver) {
        // Driver names go by Czech collation, the other groupings by number, which puts dates in
        // order of time and types and kinds in the order of their key tables.
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return CzechLess(groups[a].key, groups[b].key); });
    } else {
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return numericKeys[a] < numericKeys[b]; });
    }
    result.groups.reserve(groups.size());
    for (std::size_t i : order) {
        // Summed from the groups, so the total agrees with the rows shown under it.
        result.total.Add(groups[i].totals);
        result.groups.push_back(std::move(groups[i]));
    }
    out = std::move(result);
    return true;
}

CSummary ComputeSummary(const CCar& car, SummaryGrouping by, const SummaryPeriod& period)
{
    CSummary s;
    // No cancelling function is given, so this cannot stop early and the returned value says
    // nothing new.
    ComputeSummary(car, by, period, s);
    return s;
}

namespace {

// The share in tenths of a percent, or nothing when there is no whole to divide by. For 2 of 3 it
// is (2000 + 1) / 3 = 667, that is 66,7 %.
std::optional<std::int64_t> Tenths(std::int64_t part, std::int64_t whole)
{
    if (whole <= 0)
        return std::nullopt;
    // Rounded half up; km sums stay far below where the product could overflow.
    return (part * 1000 + whole / 2) / whole;
}

} // namespace

std::optional<std::int64_t> BusinessShare(const SummaryTotals& t) { return Tenths(t.businessDistance, t.distance); }

// Leaves unclassified distance out of the whole. With 60 km business, 20 private and 20
// unclassified, this gives 75,0 % where BusinessShare gives 60,0 %.
std::optional<std::int64_t> BusinessShareOfClassified(const SummaryTotals& t)
{
    return Tenths(t.businessDistance, t.businessDistance + t.privateDistance);
}

std::string FormatShareNumber(std::optional<std::int64_t> tenths)
{
    if (!tenths)
        return {};
    // Written with a decimal comma: 667 becomes "66,7" and 5 becomes "0,5".
    return std::to_string(*tenths / 10) + ',' + std::to_string(*tenths % 10);
}

std::string FormatShare(std::optional<std::int64_t> tenths)
{
    return tenths ? FormatShareNumber(tenths) + " %" : std::string("–");
}

std::string ShareLine(const SummaryTotals& t)
{
    return "Podíl služebních jízd: " + FormatShare(BusinessShare(t)) + " ze všech km, " +
           FormatShare(BusinessShareOfClassified(t)) + " ze zařazených km";
}

std::string FormatHours(std::int64_t minutes)
{
    const bool negative = minutes < 0;
    // Adding 1 before the sign is turned keeps the lowest 64-bit value from overflowing: -90 goes
    // through 89 to 90 and prints as "-1:30".
    const std::uint64_t m = negative ? static_cast<std::uint64_t>(-(minutes + 1)) + 1 : static_cast<std::uint64_t>(minutes);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu:%02u", negative ? "-" : "", static_cast<unsigned long long>(m / 60),
                  static_cast<unsigned>(m % 60));
    return buf;
}

std::string PeriodText(const SummaryPeriod& p)
{
    if (p.from && p.to)
        return FormatDateCz(*p.from) + " \u2013 " + FormatDateCz(*p.to);
    if (p.from)
        return "od " + FormatDateCz(*p.from);
    if (p.to)
        return "do " + FormatDateCz(*p.to);
    return "všechny cesty";
}

// Turns a group's key from ComputeSummary into Czech text. Month and day keys that are no real
// date come back unchanged.
std::string GroupDisplayKey(SummaryGrouping by, const std::string& key)
{
    static const char* const kMonths[] = {"leden",    "únor",  "březen", "duben", "květen",   "červen",
                                          "červenec", "srpen", "září",   "říjen", "listopad", "prosinec"};
    switch (by) {
    case SummaryGrouping::Month: {
        CDate d;
        // The first day is added so that ParseDay can check the month: "2024-02" is read as
        // 2024-02-01 and shown as "únor 2024".
        if (key.size() == 7 && ParseDay(key + "-01", d))
            return std::string(kMonths[d.month - 1]) + " " + std::to_string(d.year);
        return key;
    }
    case SummaryGrouping::Day: {
        CDate d;
        return ParseDay(key, d) ? FormatDateCz(d) : key;
    }
    case SummaryGrouping::Type:
        if (key == "B")
            return "B \u2013 násilně přerušená cesta";
        if (key == "J")
            return "J \u2013 uskutečněná cesta";
        if (key == "P")
            return "P \u2013 cesta s pauzou";
        if (key == "S")
            return "S \u2013 zablokovaný systém";
        return "jiný typ";
    case SummaryGrouping::Driver:
        // Driver keys are the journeys' own bytes in Windows-1250; the other texts here are
        // already UTF-8.
        return Cp1250ToUtf8(key);
    case SummaryGrouping::Kind:
        if (key == "business")
            return "služební";
        if (key == "private")
            return "soukromé";
        return "nezařazené";
    }
    return key;
}

// The positions of the journeys that ComputeSummary would count for the same period, in list
// order; both use the same date and the same bounds.
std::vector<int> JourneysInPeriod(const CCar& car, const SummaryPeriod& period)
{
    std::vector<int> out;
    const std::int64_t base = BaseInstant().GetTime();
    const int fromKey = period.from ? period.from->Key() : 0;
    const int toKey = period.to ? period.to->Key() : 99999999;
    LocalDays days;
    int index = 0;
    for (const auto& jp : car.m_journeys) {
        const int key = days.Get(base + 60 * static_cast<std::int64_t>(jp->m_start)).dateKey;
        if (key >= fromKey && key <= toKey)
            out.push_back(index);
        ++index;
    }
    return out;
}

// Tests a single start time without LocalDays, whose kept day pays off just over many journeys.
bool InPeriod(const SummaryPeriod& period, std::int32_t at)
{
    const CTime t = StartInstant(at);
    const int key = t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
    return (!period.from || key >= period.from->Key()) && (!period.to || key <= period.to->Key());
}

std::string JourneyCount(std::int64_t n)
{
    // Czech has three forms: 1 cesta, 2 to 4 cesty, and cest for the rest, so 0 and 22 both take
    // cest.
    const char* word = n == 1 ? "cesta" : (n >= 2 && n <= 4) ? "cesty" : "cest";
    return std::to_string(n) + " " + word;
}

std::string TotalsLine(const SummaryTotals& t)
{
    return "Celkem: " + JourneyCount(t.journeys) + ", " + std::to_string(t.distance) + " km, doba " +
           FormatHours(t.duration) + "; mimo pracovní dobu: " + JourneyCount(t.outsideJourneys) + ", " +
           std::to_string(t.outsideDistance) + " km";
}

bool ShowJourneyInList(CCar& car, int index)
{
    // Checked before anything is touched, so a wrong index leaves the car's page and selection
    // alone.
    if (index < 0 || index >= car.m_journeys.GetCount())
        return false;
    car.Recount();
    // The whole division rounds down to the start of a page, and the remainder is the row on it:
    // with pages of 20, index 47 would give 40 and 7.
    car.m_first = index / CCar::kPageSize * CCar::kPageSize;
    car.m_selected = index % CCar::kPageSize;
    return true;
}
