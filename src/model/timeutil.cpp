/*
 * Converts between local calendar time, seconds since 1970 and the 32-bit minutes that journey
 * starts are kept in, and reads and formats days, clock times and durations. CTime goes through
 * the C library in both directions, so the system's time zone rules decide summer time. Starts are
 * counted from the local midnight that BaseInstant gives. The parsers build on each other:
 * ParseLocalMinutes calls ParseLocalDateTime, which calls ParseDay and ParseClock, and then checks
 * the result against the local clock.
 */
#include "model/timeutil.h"

#include <chrono>

#include <cstdio>
#include <ctime>

bool ToLocalTm(std::int64_t t, std::tm& out)
{
    std::time_t tt = static_cast<std::time_t>(t);
#ifdef _WIN32
    // The Windows function takes the result first and returns 0 on success; the POSIX one below
    // takes the time first and returns null on failure.
    return localtime_s(&out, &tt) == 0;
#else
    return localtime_r(&tt, &out) != nullptr;
#endif
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    tm.tm_wday = -1; // mktime sets it on success only
    std::time_t t = std::mktime(&tm);
    // -1 is also a real time, the last second before 1970 UTC, so it counts as failure only when
    // the weekday was left at -1 too.
    m_valid = !(t == static_cast<std::time_t>(-1) && tm.tm_wday == -1);
    m_time = static_cast<std::int64_t>(t);
}

CTime CTime::GetCurrentTime()
{
    return CTime(static_cast<std::int64_t>(std::time(nullptr)));
}

// Each getter converts m_time anew and gives 0 when the conversion fails. The expression reads the
// local variable tm, so that name must stay.
#define JZ_TM_FIELD(name, expr)               \
    int CTime::name() const                   \
    {                                         \
        std::tm tm{};                         \
        if (!ToLocalTm(m_time, tm))           \
            return 0;                         \
        return expr;                          \
    }
JZ_TM_FIELD(GetYear, tm.tm_year + 1900)
JZ_TM_FIELD(GetMonth, tm.tm_mon + 1)
JZ_TM_FIELD(GetDay, tm.tm_mday)
JZ_TM_FIELD(GetHour, tm.tm_hour)
JZ_TM_FIELD(GetMinute, tm.tm_min)
JZ_TM_FIELD(GetSecond, tm.tm_sec)
JZ_TM_FIELD(GetDayOfWeek, tm.tm_wday + 1)
#undef JZ_TM_FIELD

std::string CTime::Format(const char* format) const
{
    std::tm tm{};
    if (!ToLocalTm(m_time, tm))
        return std::string();
    char buf[256];
    // strftime returns 0 when the result does not fit the buffer, which gives an empty string
    // here.
    std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

CTime BaseInstant()
{
    return CTime(2000, 1, 1, 0, 0, 0);
}

std::int32_t StartFromTime(const CTime& t)
{
    return static_cast<std::int32_t>((t.GetTime() - BaseInstant().GetTime()) / 60);
}

bool StartFromLocal(int year, int month, int day, int hour, int minute, std::int32_t& out)
{
    CTime t(year, month, day, hour, minute, 0);
    if (!t.IsValid())
        return false;
    std::int64_t minutes = (t.GetTime() - BaseInstant().GetTime()) / 60;
    // The 32-bit range reaches about 4083 years either side of 2000, so a day in the year 9999
    // passes ParseDay but is refused here.
    if (minutes < INT32_MIN || minutes > INT32_MAX)
        return false;
    out = static_cast<std::int32_t>(minutes);
    return true;
}

bool StartFromExistingLocal(int year, int month, int day, int hour, int minute, std::int32_t& out)
{
    std::int32_t start = 0;
    if (!StartFromLocal(year, month, day, hour, minute, start))
        return false;
    std::tm tm{};
    // Turns the start back into local time and compares every field. 31 April comes back as 1 May,
    // and a skipped spring hour comes back as another hour, so both are refused.
    if (!ToLocalTm(StartInstant(start).GetTime(), tm) || tm.tm_year + 1900 != year || tm.tm_mon + 1 != month ||
        tm.tm_mday != day || tm.tm_hour != hour || tm.tm_min != minute)
        return false;
    out = start;
    return true;
}

CTime StartInstant(std::int32_t start)
{
    return BaseInstant().AddMinutes(start);
}

std::string FormatDuration(std::uint32_t minutes)
{
    // Whole hours, past 24 too, at least two digits; then two-digit minutes.
    char buf[24];
    // The largest count, 4294967295, gives "71582788:15", so the buffer holds every result.
    std::snprintf(buf, sizeof buf, "%02u:%02u", static_cast<unsigned>(minutes / 60),
                  static_cast<unsigned>(minutes % 60));
    return buf;
}

namespace {

// Reads n decimal digits starting at from. It does not check the length of s, so callers must do
// that first.
bool Digits(std::string_view s, std::size_t from, std::size_t n, int& out)
{
    out = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

} // namespace

bool ParseDay(std::string_view s, CDate& out)
{
    // The length is tested first because the indexing here and in Digits relies on it.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    CDate d;
    if (!Digits(s, 0, 4, d.year) || !Digits(s, 5, 2, d.month) || !Digits(s, 8, 2, d.day))
        return false;
    using namespace std::chrono;
    // ok() refuses days that the month does not have, such as 30 February, and counts leap years.
    if (d.year < 1900 ||
        !year_month_day(year(d.year), month(static_cast<unsigned>(d.month)), day(static_cast<unsigned>(d.day))).ok())
        return false;
    out = d;
    return true;
}

bool ParseClock(std::string_view s, int& hour, int& minute)
{
    int h = 0, mi = 0;
    if (s.size() != 5 || s[2] != ':' || !Digits(s, 0, 2, h) || !Digits(s, 3, 2, mi) || h > 23 || mi > 59)
        return false;
    hour = h;
    minute = mi;
    return true;
}

bool ParseLocalDateTime(std::string_view s, CDate& day, int& hour, int& minute)
{
    CDate d;
    int h = 0, mi = 0;
    if (s.size() != 16 || s[10] != ' ' || !ParseDay(s.substr(0, 10), d) || !ParseClock(s.substr(11), h, mi))
        return false;
    day = d;
    hour = h;
    minute = mi;
    return true;
}

bool ParseLocalMinutes(std::string_view text, std::int32_t& out)
{
    CDate d;
    int h = 0, mi = 0;
    // For example, "2000-01-02 00:10" gives 1450: one day of 1440 minutes plus 10.
    return ParseLocalDateTime(text, d, h, mi) && StartFromExistingLocal(d.year, d.month, d.day, h, mi, out);
}

bool ParseTypedDay(std::string_view text, CDate& out)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.find('.') == std::string_view::npos)
        return ParseDay(text, out);
    // "d. m. yyyy": three numbers, the first two ended by a dot.
    int parts[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int p = 0; p < 3; ++p) {
        // Spaces may follow a dot but not precede it: "1. 3. 2026" is read, "1 . 3. 2026" is not.
        while (p > 0 && i < text.size() && text[i] == ' ')
            ++i;
        const std::size_t begin = i;
        // Stopping after four digits keeps the number small; a fifth digit in the year is then
        // left over and fails the end test below.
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
    // The digit limits above keep this at ten characters. "1. 3. 2026" becomes "2026-03-01", and
    // ParseDay then decides whether the day exists.
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", parts[2], parts[1], parts[0]);
    return ParseDay(iso, out);
}
