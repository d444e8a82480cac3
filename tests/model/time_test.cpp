#include <gtest/gtest.h>

#include "model/journey.h"
#include "model/summary.h"
#include "model/timeutil.h"
#include "support/duration_texts.h"
#include "support/test_env.h"

namespace {

struct StartCase {
    int year, month, day, hour, minute;
    std::int32_t expected;
};

// Worked values for Central European time (winter UTC+1, summer UTC+2).
const StartCase kPragueStarts[] = {
    {2000, 1, 1, 0, 0, 0},
    {2000, 1, 2, 0, 0, 1440},
    {1999, 12, 31, 23, 59, -1},
    {2000, 7, 1, 0, 0, 262020},      // summer time: 60 less than clock minutes
    {2003, 5, 10, 14, 30, 1764810},
    {2003, 5, 14, 7, 30, 1770150},
    {2003, 5, 15, 13, 5, 1771925},
    {2000, 1, 1, 24, 0, 1440},       // calendar overflow runs on
};

TEST(StartTime, EncodesWorkedValuesInPrague)
{
    for (const auto& c : kPragueStarts) {
        std::int32_t start = 12345;
        ASSERT_TRUE(StartFromLocal(c.year, c.month, c.day, c.hour, c.minute, start));
        EXPECT_EQ(start, c.expected) << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    }
}

TEST(StartTime, DecodesBackToTheSameLocalTime)
{
    for (const auto& c : kPragueStarts) {
        if (c.hour == 24)
            continue;
        CTime t = StartInstant(c.expected);
        EXPECT_EQ(t.GetYear(), c.year);
        EXPECT_EQ(t.GetMonth(), c.month);
        EXPECT_EQ(t.GetDay(), c.day);
        EXPECT_EQ(t.GetHour(), c.hour);
        EXPECT_EQ(t.GetMinute(), c.minute);
    }
    EXPECT_EQ(StartInstant(1770150).Format("%H:%M  %d.%m.%Y"), "07:30  14.05.2003");
}

TEST(StartTime, ATypedTimeMustExistInLocalTime)
{
    const struct {
        int year, month, day, hour, minute;
        bool exists;
    } cases[] = {
        {2026, 3, 29, 1, 59, true},
        {2026, 3, 29, 2, 0, false},  // the clocks skip from 2:00 to 3:00
        {2026, 3, 29, 2, 30, false},
        {2026, 3, 29, 3, 0, true},
        {2026, 10, 25, 2, 30, true}, // the hour that comes twice exists
        {2024, 2, 29, 10, 0, true},
        {2026, 2, 29, 10, 0, false}, // no 29 February: no 1 March instead
        {2026, 4, 31, 10, 0, false},
        {2026, 1, 1, 24, 0, false},  // no 24:00: no next midnight instead
    };
    for (const auto& c : cases) {
        std::int32_t start = 12345;
        std::int32_t plain = 0;
        ASSERT_TRUE(StartFromLocal(c.year, c.month, c.day, c.hour, c.minute, plain));
        EXPECT_EQ(StartFromExistingLocal(c.year, c.month, c.day, c.hour, c.minute, start), c.exists)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
        EXPECT_EQ(start, c.exists ? plain : 12345) << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    }
}

TEST(StartTime, WorkingTimeDefaultsAreTheWorkedSeconds)
{
    EXPECT_EQ(CTime(2000, 1, 1, 8, 0, 0).GetTime(), 946710000);
    EXPECT_EQ(CTime(2000, 1, 1, 15, 30, 0).GetTime(), 946737000);
    EXPECT_EQ(BaseInstant().GetTime(), 946681200);
}

TEST(StartTime, RoundTripsInAnotherZoneAcrossSummerTime)
{
    testenv::ScopedTimeZone tz("America/New_York");
    ASSERT_TRUE(tz.Ok());
    // Every day of 2021 at 02:30 and 14:45, across both changes of summer time
    // (2:30 on the spring day does not exist and moves on by an hour).
    for (int day = 1; day <= 365; ++day) {
        for (int hm : {150, 885}) {
            std::int32_t start = 0;
            ASSERT_TRUE(StartFromLocal(2021, 1, day, hm / 60, hm % 60, start));
            CTime back = StartInstant(start);
            CTime direct(2021, 1, day, hm / 60, hm % 60, 0);
            EXPECT_EQ(back.GetTime(), direct.GetTime()) << "day " << day;
        }
    }
    std::int32_t s = 0;
    ASSERT_TRUE(StartFromLocal(2000, 1, 2, 0, 0, s));
    EXPECT_EQ(s, 1440);
}

TEST(StartTime, NewJourneyStartsAtTheCurrentMinute)
{
    std::int32_t before = StartFromTime(CTime::GetCurrentTime());
    CJourney j;
    std::int32_t after = StartFromTime(CTime::GetCurrentTime());
    EXPECT_GE(j.m_start, before);
    EXPECT_LE(j.m_start, after);
    EXPECT_EQ(j.m_type, 0);
    EXPECT_TRUE(j.m_destination.empty());
    EXPECT_EQ(j.m_distance, 0u);
}

TEST(Duration, KeepsWholeHoursPastADay)
{
    using namespace durationtexts;
    for (std::size_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(FormatDuration(kMinutes[i]), kFormatDuration.texts[i]) << kMinutes[i];
        EXPECT_EQ(FormatHours(kMinutes[i]), kTotals.texts[i]) << kMinutes[i];
    }
}

TEST(CTimeFields, DayOfWeekCountsFromSunday)
{
    EXPECT_EQ(CTime(2003, 5, 10, 10, 0, 0).GetDayOfWeek(), 7); // Saturday
    EXPECT_EQ(CTime(2003, 5, 11, 10, 0, 0).GetDayOfWeek(), 1); // Sunday
}

} // namespace

// One reader of days and local times serves the report's period, the closed
// period, the import and the tool: a table of what it takes.
TEST(LocalTimeText, DaysAndTimesAreStrictAndMustExist)
{
    testenv::ScopedTimeZone tz("Europe/Prague");
    const struct {
        const char* text;
        bool day, dateTime, minutes; // ParseDay, ParseLocalDateTime, ParseLocalMinutes
    } cases[] = {
        {"2024-02-29", true, false, false},
        {"2023-02-29", false, false, false},
        {"1900-01-01", true, false, false},
        {"1969-12-31", true, false, false}, // a closed period before 1970 is a day like any other
        {"1899-12-31", false, false, false},
        {"2024-1-01", false, false, false},
        {"2024/01/01", false, false, false},
        {"2024-05-14 07:30", false, true, true},
        {"2024-05-14 23:59", false, true, true},
        {"2024-05-14 24:00", false, false, false},
        {"2024-05-14 7:30", false, false, false},
        {"2024-05-14T07:30", false, false, false},
        {"2024-05-14 07:60", false, false, false},
        {"2024-03-31 02:30", false, true, false}, // the hour the clocks skip in spring
        {"2024-10-27 02:30", false, true, true},  // the hour that comes twice in autumn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CDate d;
        int h = 0, mi = 0;
        std::int32_t minutes = 0;
        EXPECT_EQ(ParseDay(c.text, d), c.day);
        EXPECT_EQ(ParseLocalDateTime(c.text, d, h, mi), c.dateTime);
        EXPECT_EQ(ParseLocalMinutes(c.text, minutes), c.minutes);
    }
    CDate d;
    int h = 0, mi = 0;
    ASSERT_TRUE(ParseLocalDateTime("2024-05-14 07:30", d, h, mi));
    EXPECT_EQ(d, (CDate{2024, 5, 14}));
    EXPECT_EQ(h * 60 + mi, 7 * 60 + 30);
    std::int32_t minutes = 0;
    ASSERT_TRUE(ParseLocalMinutes("2000-01-02 00:00", minutes));
    EXPECT_EQ(minutes, 24 * 60);
}
