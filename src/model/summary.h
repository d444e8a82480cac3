#pragma once
#include "model/timeutil.h"
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CCar;

// Totals of the journeys of a period, for the accountant and the driver's
// pay: how many journeys, how far, how long, and how much of it started
// outside the car's working time (the rule that colours the list).

// A local calendar date.
// "YYYY-MM-DD".
std::string FormatDate(const CDate& date);
// "DD.MM.YYYY", as the list shows dates.
std::string FormatDateCz(const CDate& date);
int DaysInMonth(int year, int month);
// Today's local date.
CDate Today();

enum class SummaryGrouping { Month, Driver, Type, Day, Kind };
// "month", "driver", "type", "day", "kind".
const char* GroupingName(SummaryGrouping by);
bool ParseGrouping(std::string_view name, SummaryGrouping& out);

// From and to (local dates of the journeys' starts, both included); a bound
// not given leaves that side open.  From after to is a period without days.
struct SummaryPeriod {
    std::optional<CDate> from;
    std::optional<CDate> to;
    bool IsAll() const { return !from && !to; }
    bool HasNoDays() const { return from && to && from->Key() > to->Key(); }
    friend bool operator==(const SummaryPeriod&, const SummaryPeriod&) = default;
};

// The value of --by, --from or --to (option), as the tool's report and the
// program's --report-pdf take them, into by or period.  false with the
// problem, such as "--by week: not month, driver, type, day or kind" or "--from
// 2024-02-30: not a date YYYY-MM-DD that exists".
bool ApplyPeriodOption(std::string_view option, const std::string& value, SummaryGrouping& by,
                       SummaryPeriod& period, std::string& problem);

// The quick choices of the summary window, relative to today.
enum class QuickPeriod { ThisMonth, LastMonth, ThisYear, LastYear, All };
SummaryPeriod QuickChoice(QuickPeriod choice, const CDate& today);

struct SummaryTotals {
    std::int64_t journeys = 0;
    std::int64_t distance = 0;        // km
    std::int64_t duration = 0;        // minutes
    std::int64_t outsideJourneys = 0; // started outside the working time
    std::int64_t outsideDistance = 0; // km of those
    std::int64_t businessDistance = 0;     // km of business journeys
    std::int64_t privateDistance = 0;      // km of private journeys
    std::int64_t unclassifiedDistance = 0; // km of journeys not yet classified
    void Add(const SummaryTotals& other);
    friend bool operator==(const SummaryTotals&, const SummaryTotals&) = default;
};

// The business share of the km, in tenths of a per cent rounded half up
// (136 is 13,6 %), so that every window, printout and file shows the same
// figure.  Of all km: business km over every km (unclassified ones
// included), nothing without km.  Of the classified km: business km over
// business and private km, nothing while no km is classified.
std::optional<std::int64_t> BusinessShare(const SummaryTotals& totals);
std::optional<std::int64_t> BusinessShareOfClassified(const SummaryTotals& totals);
// "62,5 %" (one decimal, decimal comma), or "–" for no share (UTF-8).
std::string FormatShare(std::optional<std::int64_t> tenths);
// "62,5", or "" for no share: the number alone, for a spreadsheet set to Czech.
std::string FormatShareNumber(std::optional<std::int64_t> tenths);

// "Podíl služebních jízd: 20,3 % ze všech km, 74,7 % ze zařazených km" (UTF-8),
// as the printouts say it.
std::string ShareLine(const SummaryTotals& totals);

// The type groups, in their order.
inline constexpr const char* kTypeKeys[] = {"B", "J", "P", "S", "other"};
// The kind groups, in their order.
inline constexpr const char* kKindKeys[] = {"business", "private", "unclassified"};

struct SummaryGroup {
    // "YYYY-MM" for a month, "YYYY-MM-DD" for a day, the driver's name
    // (Windows-1250), the type letter B, J, P, S or "other", or the kind
    // "business", "private" or "unclassified".
    std::string key;
    SummaryTotals totals;
    int firstIndex = -1; // list index of the group's first journey
};

struct CSummary {
    SummaryGrouping by = SummaryGrouping::Month;
    SummaryPeriod period;
    // Only groups that hold a journey: months and days in time order,
    // drivers in Czech alphabetical order, types B, J, P, S, other, kinds
    // business, private, unclassified.
    std::vector<SummaryGroup> groups;
    SummaryTotals total;
    int firstIndex = -1; // list index of the period's first journey, -1 for none
    int lastIndex = -1;  // and of its last one
};

// Goes through the car's journeys once.  cancelled is asked now and then
// (it may be empty); when it says true the work stops and the result is
// false.
bool ComputeSummary(const CCar& car, SummaryGrouping by, const SummaryPeriod& period, CSummary& out,
                    const std::function<bool()>& cancelled = {});
CSummary ComputeSummary(const CCar& car, SummaryGrouping by, const SummaryPeriod& period);

// The list indices of the journeys that start within the period, in list
// order: exactly the journeys the period's totals count, also where the
// list is not in start order.
std::vector<int> JourneysInPeriod(const CCar& car, const SummaryPeriod& period);

// Whether a moment (minutes as a journey's start: a reading, a refuelling)
// lies on a local day of the period.
bool InPeriod(const SummaryPeriod& period, std::int32_t at);

// "1 cesta", "3 cesty", "5 cest": a count of journeys in Czech.
std::string JourneyCount(std::int64_t journeys);

// Minutes as hours and minutes, the hours running past 24: "125:30".
std::string FormatHours(std::int64_t minutes);

// The period for people: "01.01.2024 – 31.01.2024", "od 01.01.2024",
// "do 31.01.2024" or "všechny cesty" (UTF-8).
std::string PeriodText(const SummaryPeriod& period);
// What the windows say of a period without days, after the period's line.
inline constexpr const char* kNoDaysNote = "datum „Od“ je po datu „Do“, období nemá žádný den";

// The key of a group for people (UTF-8): "leden 2024", "01.02.2024", the
// driver, "J – uskutečněná cesta", "jiný typ".
std::string GroupDisplayKey(SummaryGrouping by, const std::string& key);

// The totals in one line (UTF-8), as printed under a period's journeys.
std::string TotalsLine(const SummaryTotals& totals);

// Shows the journey at a list index in the list: its page and row become
// the shown page and the selection.  False (nothing changed) outside the
// list.
bool ShowJourneyInList(CCar& car, int index);
