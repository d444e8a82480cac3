#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The local calendar time of t (seconds since 1970 UTC), thread-safe on
// every system.  False when the C library cannot represent it.
bool ToLocalTm(std::int64_t t, std::tm& out);

// A point in time as seconds since 1970-01-01 00:00:00 UTC.  Built from a
// local calendar date and time with summer time decided by the system, shown
// in local time.  The document file keeps such values as 32-bit numbers; in
// memory they are 64-bit so that arithmetic on them cannot overflow.
class CTime {
public:
    CTime() = default;
    explicit CTime(std::int64_t t) : m_time(t) {}
    // Local date and time through mktime with tm_isdst = -1.  Calendar
    // overflow runs on (hour 24 is 00:00 of the next day, 31 April is 1 May).
    // When the C library cannot represent the moment, IsValid() is false.
    CTime(int year, int month, int day, int hour, int minute, int second);

    static CTime GetCurrentTime();

    std::int64_t GetTime() const { return m_time; }
    bool IsValid() const { return m_valid; }

    int GetYear() const;
    int GetMonth() const;      // 1..12
    int GetDay() const;        // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday

    // strftime on the local time, e.g. "%H:%M  %d.%m.%Y".
    std::string Format(const char* format) const;

    CTime AddSeconds(std::int64_t seconds) const { return CTime(m_time + seconds); }
    CTime AddMinutes(std::int64_t minutes) const { return CTime(m_time + 60 * minutes); }

    friend bool operator==(const CTime& a, const CTime& b) { return a.m_time == b.m_time; }

private:
    std::int64_t m_time = 0;
    bool m_valid = true;
};

// Local 2000-01-01 00:00:00, computed afresh on every call.
CTime BaseInstant();

// Whole minutes from the base instant to t, truncated toward zero.
std::int32_t StartFromTime(const CTime& t);
// The start of a journey: local year, month, day, hour and minute, seconds 0.
// Returns false (and leaves out untouched) when the moment cannot be made.
bool StartFromLocal(int year, int month, int day, int hour, int minute, std::int32_t& out);
// The same for a time the user typed: false also when that local time does
// not exist (the hour the clocks skip in spring, a day past the month's
// end), which StartFromLocal would move on without a word.
bool StartFromExistingLocal(int year, int month, int day, int hour, int minute, std::int32_t& out);
// The instant of a journey start: the base instant plus m_start minutes.
CTime StartInstant(std::int32_t start);

// A count of minutes as hours and minutes "HH:MM": the whole hours, past 24
// too (at least two digits), and two-digit minutes.  1505 gives "25:05".
std::string FormatDuration(std::uint32_t minutes);

// A day of the calendar.
struct CDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int Key() const { return year * 10000 + month * 100 + day; }
    friend bool operator==(const CDate&, const CDate&) = default;
};

// The one reader of days and local times that people and files write.
// Strict "YYYY-MM-DD" of a day that exists (years 1900 to 9999).
bool ParseDay(std::string_view text, CDate& out);
// A day as people type it in a window: the Czech "1. 3. 2026" (spaces after
// the dots optional, "01.03.2026" too) or "2026-03-01"; a day that exists.
bool ParseTypedDay(std::string_view text, CDate& out);
// Strict "HH:MM" of a time of day (00:00 to 23:59).
bool ParseClock(std::string_view text, int& hour, int& minute);
// Strict "YYYY-MM-DD HH:MM": a day as ParseDay and a time as ParseClock.
bool ParseLocalDateTime(std::string_view text, CDate& day, int& hour, int& minute);
// The same as minutes since local 2000-01-01 00:00 (StartFromExistingLocal):
// false also for a time the clocks skip in spring.
bool ParseLocalMinutes(std::string_view text, std::int32_t& out);
