/*
 * Builds the suggested file name for an export by joining a cleaned plate, the shortest fitting
 * text for the period, if there is one, and the extension.
 */
#include "dialogs/export_name.h"

#include <cstdio>
#include <string_view>

namespace {

std::string SafePlate(const std::string& plate)
{
    std::string out;
    for (const char c : plate) {
        // The cast keeps UTF-8 bytes from 0x80 up from counting as control characters where char
        // is signed.
        const bool bad =
            static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        out += bad ? '-' : c;
    }
    // Blanks and dots are trimmed at both ends; a plate of nothing else becomes "cesty".
    const std::size_t first = out.find_first_not_of(" .");
    const std::size_t last = out.find_last_not_of(" .");
    return first == std::string::npos ? std::string("cesty") : out.substr(first, last - first + 1);
}

std::string PeriodPart(const SummaryPeriod& p)
{
    if (p.IsAll())
        return {};
    if (p.from && p.to) {
        const CDate& f = *p.from;
        const CDate& t = *p.to;
        char buf[16];
        if (f.year == t.year && f.month == 1 && f.day == 1 && t.month == 12 && t.day == 31) {
            std::snprintf(buf, sizeof buf, "%04d", f.year);
            return buf;
        }
        // 2024-02-01 to 2024-02-29 gives "2024-02"; ending on the 28th it is written as two dates.
        if (f.year == t.year && f.month == t.month && f.day == 1 && t.day == DaysInMonth(t.year, t.month)) {
            std::snprintf(buf, sizeof buf, "%04d-%02d", f.year, f.month);
            return buf;
        }
        if (f == t)
            return FormatDate(f);
        return FormatDate(f) + " až " + FormatDate(t);
    }
    // Relies on IsAll having taken the case without either date, since p.to is read unchecked.
    return p.from ? "od " + FormatDate(*p.from) : "do " + FormatDate(*p.to);
}

} // namespace

std::string DefaultExportName(const std::string& plate, const SummaryPeriod& period, const std::string& extension)
{
    const std::string when = PeriodPart(period);
    return SafePlate(plate) + (when.empty() ? "" : " " + when) + "." + extension;
}
