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

bool ParseTypedDay(std::string_view text, CDate& out)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.find('.') == std::string_view::npos)
        return ParseDate(text, out);
    // "d. m. yyyy": three numbers, the first two ended by a dot.
    int parts[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int p = 0; p < 3; ++p) {
        while (p > 0 && i < text.size() && text[i] == ' ')
            ++i;
        const std::size_t begin = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - begin < 4)
            parts[p] = parts[p] * 10 + (text[i++] - '0');
        const std::size_t digits = i - begin;
        if (digits == 0 || (p < 2 && digits > 2) || (p == 2 && digits != 4))
            return false;
        if (p < 2) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
    }
    if (i != text.size())
        return false;
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", parts[2], parts[1], parts[0]);
    return ParseDate(iso, out);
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
            const int day = EntryLocalDay(e.time).Key();
            if ((from && day < from->Key()) || (to && day > to->Key()))
                continue;
        }
        out.push_back(i);
    }
    return out;
}
