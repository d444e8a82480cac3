/*
 * Shows entries' times in local time and filters entries by local days. The conversions go through
 * ToLocalTm, and each has its own answer when that fails: a default CDate for the day, the UTC
 * text of IsoUtc for the two texts.
 */
#include "model/history_times.h"

#include <cstdio>
#include <ctime>

#include "model/history.h"
#include "model/timeutil.h"

CDate EntryLocalDay(std::int64_t time)
{
    std::tm tm{};
    if (!ToLocalTm(time, tm))
        return {};
    // std::tm counts years from 1900 and months from 0: 126 and 2 stand for March 2026.
    return CDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string EntryLocalTime(std::int64_t time)
{
    std::tm tm{};
    if (!ToLocalTm(time, tm))
        return IsoUtc(time);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d. %d. %d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                  tm.tm_min);
    return buf;
}

std::string EntryLocalIso(std::int64_t time)
{
    std::tm tm{};
    if (!ToLocalTm(time, tm))
        return IsoUtc(time);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min);
    return buf;
}


std::vector<std::size_t> FilterHistoryByLocalDays(const CHistory& history, std::int64_t journey,
                                                  const std::optional<CDate>& from, const std::optional<CDate>& to)
{
    std::vector<std::size_t> out;
    for (std::size_t i = history.entries.size(); i-- > 0;) {
        const CHistoryEntry& e = history.entries[i];
        if (journey > 0 && e.journey != journey && !ListsJourney(e, journey))
            continue;
        if (from || to) {
            // Reached only when a limit is given. A time that can't be converted is compared by
            // the Key of a default CDate.
            const int day = EntryLocalDay(e.time).Key();
            if ((from && day < from->Key()) || (to && day > to->Key()))
                continue;
        }
        out.push_back(i);
    }
    return out;
}
