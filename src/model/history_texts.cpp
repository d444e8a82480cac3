/*
 * Puts the history's entries into text and picks those to be shown, changing nothing in the
 * history. FilterHistory goes through the entries from the last to the first, asks ListsJourney
 * about entries that cover several journeys, and takes the first ten characters of IsoUtc as the
 * entry's UTC day. HistoryFooter joins the closed day with the beginning of the head's digest into
 * one line.
 */
#include "model/history.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "model/car.h"

// --- the section -------------------------------------------------------------------------

std::string IsoUtc(std::int64_t time)
{
    using namespace std::chrono;
    const sys_seconds t{seconds(time)};
    // floor rounds to the earlier day, also before 1970, so the time of day is not negative: time
    // -1 gives 1969-12-31T23:59:59Z.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

// Reads the journeys back from the text in before: numbers and ranges parted by ", ". For "3, 5–8"
// journey 6 falls in the second item, journey 4 in none.
bool ListsJourney(const CHistoryEntry& entry, std::int64_t journey)
{
    const std::string_view prefix = kSeveralJourneys;
    std::string_view list = entry.before;
    if (entry.journey != 0 || list.substr(0, prefix.size()) != prefix)
        return false;
    list.remove_prefix(prefix.size());
    // When there is no " (celkem", find gives npos and the whole list stays.
    list = list.substr(0, list.find(" (celkem"));
    const std::string_view dash = "–", more = "… a další";
    std::int64_t last = 0;
    while (!list.empty()) {
        const std::size_t comma = list.find(", ");
        const std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
        // The list was cut short here, so each number above the last one listed counts as listed:
        // after "3, 5–8" journey 9 does, journey 4 does not.
        if (item == more)
            return journey > last;
        const std::size_t d = item.find(dash);
        const std::string_view a = item.substr(0, d);
        // A single number is a range from itself to itself.
        const std::string_view b = d == std::string_view::npos ? a : item.substr(d + dash.size());
        std::int64_t from = 0, to = 0;
        if (std::from_chars(a.data(), a.data() + a.size(), from).ec != std::errc() ||
            std::from_chars(b.data(), b.data() + b.size(), to).ec != std::errc())
            return false;
        if (journey >= from && journey <= to)
            return true;
        last = to;
    }
    return false;
}

std::vector<std::size_t> FilterHistory(const CHistory& history, std::int64_t journey, const std::string& from,
                                       const std::string& to)
{
    std::vector<std::size_t> out;
    // The test comes before the decrement, so the unsigned index ends at 0 and an empty history
    // gives no pass.
    for (std::size_t i = history.entries.size(); i-- > 0;) {
        const CHistoryEntry& e = history.entries[i];
        if (journey > 0 && e.journey != journey && !ListsJourney(e, journey))
            continue;
        if (!from.empty() || !to.empty()) {
            // Days written YYYY-MM-DD sort as text in calendar order, so from and to must have
            // that form; both limits are included, and an empty one is open.
            const std::string day = IsoUtc(e.time).substr(0, 10);
            if ((!from.empty() && day < from) || (!to.empty() && day > to))
                continue;
        }
        out.push_back(i);
    }
    return out;
}

const char kHistoryHonestLimit[] =
    "Historie odhalí změnu provedenou mimo ni. Kdo má soubor v rukou, může ale napsat novou historii, "
    "která bude sama v sobě souvislá: důkazem je proto jen otisk uložený jinde (na výtisku knihy jízd "
    "nebo zaslaný účetní), kterým musí historie dál procházet; otisk hlavy ukazuje okno Historie změn "
    "v nabídce Auto.";

std::string HistoryFooter(const CCar& car)
{
    const CHistory& h = car.m_history;
    if (h.Empty())
        return {};
    const std::string day = h.ClosedDay();
    const std::string digest = DigestHex(h.Head()).substr(0, 16);
    return (day.empty() ? std::string("Období neuzavřeno") : "Uzavřeno do " + CzechDay(day)) + ", historie " + digest;
}
