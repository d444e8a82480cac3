// The unit's journey records: layout, character set, limits, start checks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "device/record.h"
#include "model/timeutil.h"
#include "support/test_env.h"

namespace {

using Record = std::array<unsigned char, kRecordSize>;

// A good record: type 'J', texts "A", "", "B", 2000-01-01 00:00, pause 0.
Record BaseRecord()
{
    // Value initialisation clears the whole record, so hour, minute, pause, distance and duration
    // are zero, and a single letter put at the start of a text field is already followed by the
    // zero that ends it.
    Record r{};
    r[rec::kType] = 'J';
    r[rec::kDestination] = 'A';
    r[rec::kDriver] = 'B';
    // The year byte counts from 1900, so 100 stands for 2000. Month and day count from 1; left at
    // zero they would make the record faulty.
    r[rec::kYear] = 100;
    r[rec::kMonth] = 1;
    r[rec::kDay] = 1;
    return r;
}

void PutText(Record& r, std::size_t offset, std::size_t size, const std::string& unitCodes)
{
    // The field is cleared first so that no byte of an earlier text follows a shorter new one. The
    // length is cut to the field size, which keeps a long text out of the neighbouring field; a
    // text of exactly that size has no ending zero.
    std::memset(r.data() + offset, 0, size);
    std::memcpy(r.data() + offset, unitCodes.data(), std::min(size, unitCodes.size()));
}

TEST(UnitCharset, LowAndHighTables)
{
    struct Case {
        unsigned char unit, cp1250;
    };
    // The pairs include both sides of the borders between changed and unchanged codes, for example
    // 0x7E, which stays, next to 0x7F, which becomes 0xFD, and 0x84, which becomes 0xDA, next to
    // 0x85, which stays.
    const Case cases[] = {
        {0, 0x00},    {1, 0xCF},    {2, 0x02},    {3, 0xD2},    {4, 0xC8},    {5, 0xD8},
        {6, 0x8A},    {7, 0x8D},    {8, 0xD9},    {9, 0xDD},    {10, 0x8E},   {11, 0x0B},
        {12, 0x0C},   {13, 0x0D},   {14, 0xCC},   {15, 0x0F},   {0x7F, 0xFD}, {0x80, 0xC1},
        {0x81, 0xC9}, {0x82, 0xCD}, {0x83, 0xD3}, {0x84, 0xDA}, {0x90, 0xE1}, {0x91, 0xE9},
        {0x92, 0xED}, {0x93, 0xF3}, {0x94, 0xFA}, {0xD2, 0x9E}, {0xE9, 0xEF}, {0xEA, 0xEC},
        {0xEB, 0xF2}, {0xEC, 0xF8}, {0xED, 0x9A}, {0xEE, 0x9D}, {0xEF, 0xF9},
        // unchanged codes
        {0x10, 0x10}, {0x41, 0x41}, {0x7E, 0x7E}, {0x85, 0x85}, {0x8F, 0x8F}, {0x95, 0x95},
        {0xD1, 0xD1}, {0xD3, 0xD3}, {0xE8, 0xE8}, {0xF0, 0xF0}, {0xFD, 0xFD}, {0xFF, 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitToCp1250(c.unit), c.cp1250) << "unit code " << int(c.unit);
}

TEST(UnitCharset, EncodingRoundTripsEveryLetterItCanCarry)
{
    // Codes below 16 are left out of the round trip, because the unit uses several of those values
    // for letters. No result may be 0xFD, the end byte, or 0, which ends a text.
    for (int c = 16; c < 256; ++c) {
        unsigned char u = Cp1250ToUnit(static_cast<unsigned char>(c));
        EXPECT_NE(u, 0xFD) << c;
        EXPECT_NE(u, 0) << c;
        // A question mark stands for a character without a unit code, so there is nothing to turn
        // back. The question mark itself is skipped here too.
        if (u != '?') {
            EXPECT_EQ(UnitToCp1250(u), c) << c;
        }
    }
    EXPECT_EQ(Cp1250ToUnit(0xFD), 0x7F); // ý never travels as the end byte
    EXPECT_EQ(Cp1250ToUnit(0xC8), 4);    // Č
    EXPECT_EQ(Cp1250ToUnit(0xF8), 0xEC); // ř
    EXPECT_EQ(Cp1250ToUnit(0xE8), 0xE8); // č is its own code
    EXPECT_EQ(Cp1250ToUnit(0x80), '?');  // € has no unit code
}

struct TextCase {
    const char* name;
    std::size_t offset, size;
    std::string unitCodes;
    std::string destination, pause, driver; // expected, Windows-1250
};

class RecordTextTest : public ::testing::TestWithParam<TextCase> {};

// All three text fields get known values first and the case then overwrites one of them. Comparing
// all three afterwards also shows that a full field does not run on into another one.
TEST_P(RecordTextTest, Decodes)
{
    const TextCase& c = GetParam();
    Record r = BaseRecord();
    PutText(r, rec::kDestination, 25, "A");
    PutText(r, rec::kPause, 25, "");
    PutText(r, rec::kDriver, 20, "B");
    PutText(r, c.offset, c.size, c.unitCodes);
    SDecoded d = DecodeRecord(r.data());
    ASSERT_TRUE(d.journey);
    EXPECT_TRUE(d.good);
    EXPECT_EQ(d.journey->m_destination, c.destination);
    EXPECT_EQ(d.journey->m_pause, c.pause);
    EXPECT_EQ(d.journey->m_driver, c.driver);
}

// Full fields carry no ending zero, so their length alone must stop the reading. In the full pause
// field the first 23 bytes come back and the final "QR" does not. Literals are split after a hex
// escape where the next letter, such as A or d, would otherwise be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, RecordTextTest,
    ::testing::Values(
        TextCase{"EmptyDestination", rec::kDestination, 25, std::string(1, '\0') + "XYZ", "", "_0:0", "B"},
        TextCase{"SpacesUntrimmed", rec::kDestination, 25, std::string(25, ' '), std::string(25, ' '), "_0:0", "B"},
        TextCase{"DestinationFull", rec::kDestination, 25, std::string(25, 'D'), std::string(25, 'D'), "_0:0", "B"},
        TextCase{"PauseFieldFull", rec::kPause, 25, std::string(23, 'P') + "QR", "A", std::string(23, 'P') + "_0:0", "B"},
        TextCase{"DriverFull", rec::kDriver, 20, std::string(20, 'R'), "A", "_0:0", std::string(20, 'R')},
        TextCase{"CzechLetters", rec::kDestination, 25, "\x04\xEC" "A", "\xC8\xF8" "A", "_0:0", "B"},
        TextCase{"EndsAtFirstZero", rec::kDriver, 20, std::string("Jan\0Novak", 9), "A", "_0:0", "Jan"},
        TextCase{"PauseText", rec::kPause, 25, "Ob\x7F" "d", "A", "Ob\xFD" "d_0:0", "B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Record, PauseSuffix)
{
    struct Case {
        unsigned char pause;
        const char* suffix;
    };
    // The pause byte counts steps of two minutes, and the suffix is hours and minutes without
    // leading zeros: 35 gives 70 minutes, "_1:10", and 255 gives 510 minutes, "_8:30".
    for (const Case& c : {Case{0, "_0:0"}, Case{3, "_0:6"}, Case{35, "_1:10"}, Case{255, "_8:30"}, Case{30, "_1:0"}}) {
        Record r = BaseRecord();
        r[rec::kPauseLength] = c.pause;
        SDecoded d = DecodeRecord(r.data());
        EXPECT_EQ(d.journey->m_pause, c.suffix) << int(c.pause);
    }
    // Also on a faulty record, whatever its type.
    Record r = BaseRecord();
    r[rec::kType] = 'X';
    // Month 13 is what makes the record faulty; the journey is still handed out, with its type and
    // pause filled in.
    r[rec::kMonth] = 13;
    r[rec::kPauseLength] = 35;
    SDecoded d = DecodeRecord(r.data());
    EXPECT_FALSE(d.good);
    EXPECT_EQ(d.journey->m_pause, "_1:10");
    EXPECT_EQ(d.journey->m_type, 'X');
}

TEST(Record, NumbersAndType)
{
    Record r = BaseRecord();
    r[rec::kType] = 'S';
    // Two-byte numbers have the high byte first and count in steps of 250, not 256: 2 * 250 + 17 =
    // 517 for the distance and 1 * 250 + 0 = 250 for the duration.
    r[rec::kDistance] = 2;
    r[rec::kDistance + 1] = 17;
    r[rec::kDuration] = 1;
    r[rec::kDuration + 1] = 0;
    SDecoded d = DecodeRecord(r.data());
    EXPECT_EQ(d.journey->m_type, 'S');
    EXPECT_EQ(d.journey->m_distance, 517u);
    EXPECT_EQ(d.journey->m_duration, 250u);
}

struct StartCase {
    int year, month, day, hour, minute;
    bool good;
    // The defaults serve the refused cases, where these members are not looked at.
    int y2 = 0, m2 = 0, d2 = 0, h2 = 0, min2 = 0; // the moment the start stands for
};

class RecordStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(RecordStartTest, ChecksAndConverts)
{
    const StartCase& c = GetParam();
    Record r = BaseRecord();
    r[rec::kYear] = static_cast<unsigned char>(c.year);
    r[rec::kMonth] = static_cast<unsigned char>(c.month);
    r[rec::kDay] = static_cast<unsigned char>(c.day);
    r[rec::kHour] = static_cast<unsigned char>(c.hour);
    r[rec::kMinute] = static_cast<unsigned char>(c.minute);
    // The current minute may turn while the record is decoded, so the default start is checked
    // against a reading taken before and one taken after.
    const std::int32_t before = CurrentStart();
    SDecoded d = DecodeRecord(r.data());
    const std::int32_t after = CurrentStart();
    EXPECT_EQ(d.good, c.good);
    if (c.good) {
        // The start is turned back into local calendar fields, which shows a day or hour that
        // rolled over as the date it really stands for.
        CTime t = StartInstant(d.journey->m_start);
        EXPECT_EQ(t.GetYear(), c.y2);
        EXPECT_EQ(t.GetMonth(), c.m2);
        EXPECT_EQ(t.GetDay(), c.d2);
        EXPECT_EQ(t.GetHour(), c.h2);
        EXPECT_EQ(t.GetMinute(), c.min2);
        // The cached conversion gives the same start.
        CStartCache cache;
        // One cache serves two decodings of the same record: the first meets it empty, the second
        // after it has seen this day. Both must agree with the conversion made without a cache.
        CJourney j(0);
        EXPECT_TRUE(DecodeRecordInto(r.data(), j, &cache));
        EXPECT_TRUE(DecodeRecordInto(r.data(), j, &cache));
        EXPECT_EQ(j.m_start, d.journey->m_start);
    } else {
        // A faulty record keeps the default start: the current minute.
        EXPECT_GE(d.journey->m_start, before);
        EXPECT_LE(d.journey->m_start, after);
    }
}

// Accepted bytes are year 100 to 130, month 1 to 12, day 1 to 31, hour 0 to 24 and minute 0 to 59.
// The day is not checked against the month: 31 April becomes 1 May, and 30 February 2001 becomes 2
// March, as that February had 28 days.
INSTANTIATE_TEST_SUITE_P(
    Starts, RecordStartTest,
    ::testing::Values(
        StartCase{100, 1, 1, 0, 0, true, 2000, 1, 1, 0, 0},
        StartCase{130, 12, 31, 23, 59, true, 2030, 12, 31, 23, 59},
        StartCase{99, 1, 1, 0, 0, false},
        StartCase{131, 1, 1, 0, 0, false},
        StartCase{110, 0, 1, 0, 0, false},
        StartCase{110, 13, 1, 0, 0, false},
        StartCase{110, 5, 0, 0, 0, false},
        StartCase{110, 5, 32, 0, 0, false},
        StartCase{110, 5, 3, 25, 0, false},
        StartCase{110, 5, 3, 10, 60, false},
        StartCase{110, 5, 3, 24, 0, true, 2010, 5, 4, 0, 0},
        StartCase{110, 4, 31, 8, 15, true, 2010, 5, 1, 8, 15},
        StartCase{101, 2, 30, 10, 0, true, 2001, 3, 2, 10, 0},
        StartCase{124, 3, 31, 12, 0, true, 2024, 3, 31, 12, 0},   // summer time
        StartCase{124, 10, 27, 2, 30, true, 2024, 10, 27, 2, 30}, // the doubled hour
        StartCase{124, 3, 30, 24, 30, true, 2024, 3, 31, 0, 30},  // hour 24 with minutes
        StartCase{255, 255, 255, 255, 255, false}));

TEST(Record, StartMinutes)
{
    struct Case {
        int day, hour;
        std::int32_t start;
    };
    // Starts count minutes from 2000-01-01 00:00 local time. One day is 24 * 60 = 1440, and hour
    // 24 of the first day is the same start as hour 0 of the second.
    for (const Case& c : {Case{1, 0, 0}, Case{2, 0, 1440}, Case{1, 24, 1440}}) {
        Record r = BaseRecord();
        r[rec::kDay] = static_cast<unsigned char>(c.day);
        r[rec::kHour] = static_cast<unsigned char>(c.hour);
        SDecoded d = DecodeRecord(r.data());
        ASSERT_TRUE(d.good);
        EXPECT_EQ(d.journey->m_start, c.start);
    }
    // Across the spring change the count is of minutes elapsed: the hour
    // that the clocks skip is not counted.
    Record a = BaseRecord(), b = BaseRecord();
    a[rec::kYear] = b[rec::kYear] = 124;
    a[rec::kMonth] = b[rec::kMonth] = 3;
    a[rec::kDay] = b[rec::kDay] = 31;
    a[rec::kHour] = 1;
    b[rec::kHour] = 3;
    // The clock readings 01:00 and 03:00 are two hours apart, but 02:00 to 03:00 does not exist
    // that night in a zone such as Europe/Prague, hence 60 and not 120.
    EXPECT_EQ(DecodeRecord(b.data()).journey->m_start - DecodeRecord(a.data()).journey->m_start, 60);
}

TEST(Record, CacheAgreesOverWholeYearsAndZones)
{
    for (const char* tz : {"Europe/Prague", "UTC", "America/Sao_Paulo", "Australia/Lord_Howe"}) {
        if (!testenv::SetTimeZone(tz))
            continue; // a zone this system's C library cannot take
        // A fresh cache for each zone, since what was worked out under one zone's rules does not
        // hold under another's.
        CStartCache cache;
        for (int day = 0; day < 366 * 2; day += 1) {
            for (int hour : {0, 1, 2, 3, 12, 23, 24}) {
                // The walk gives each month 31 days, so dates such as 31 February are compared
                // too. From day 372 it starts again at 1 January, and the cache then meets months
                // it has already served.
                int month = 1 + (day / 31) % 12, dom = 1 + day % 31;
                std::int32_t a = 0, b = 0;
                ASSERT_TRUE(StartFromLocal(2024, month, dom, hour, 30, a));
                ASSERT_TRUE(cache.Start(2024, month, dom, hour, 30, b));
                ASSERT_EQ(a, b) << tz << " " << month << "-" << dom << " " << hour;
            }
        }
    }
    // The zone was changed for the whole process, so it is set back for tests whose local times
    // depend on it.
    testenv::SetTimeZone("Europe/Prague");
}

} // namespace
