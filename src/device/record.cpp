/*
 * Converts between the unit's 81-byte record and a CJourney. Texts pass through two tables
 * computed at compile time, one for each direction. Decoding fills in the texts and numbers before
 * it judges the start time, so a record with a bad date still yields the rest. The pause length
 * travels as a byte of its own but lives in the journey as a "_h:m" tail on the pause text, which
 * decoding appends and encoding takes off again. CStartCache spares the full time conversion for
 * records of the same day.
 */
#include "device/record.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "model/timeutil.h"

namespace {

// Unit codes 0..15: the capitals with a caron or ring, and 0 as the end.
constexpr unsigned char kLowTable[16] = {
    0x00, 0xCF, 0x02, 0xD2, 0xC8, 0xD8, 0x8A, 0x8D,
    0xD9, 0xDD, 0x8E, 0x0B, 0x0C, 0x0D, 0xCC, 0x0F,
};

struct HighEntry {
    unsigned char unit;
    unsigned char cp1250;
};
// Unit codes 127..255 that differ from Windows-1250; the rest stay.
constexpr HighEntry kHighEntries[] = {
    {0x7F, 0xFD}, {0x80, 0xC1}, {0x81, 0xC9}, {0x82, 0xCD}, {0x83, 0xD3},
    {0x84, 0xDA}, {0x90, 0xE1}, {0x91, 0xE9}, {0x92, 0xED}, {0x93, 0xF3},
    {0x94, 0xFA}, {0xD2, 0x9E}, {0xE9, 0xEF}, {0xEA, 0xEC}, {0xEB, 0xF2},
    {0xEC, 0xF8}, {0xED, 0x9A}, {0xEE, 0x9D}, {0xEF, 0xF9},
};

constexpr std::array<unsigned char, 256> MakeDecodeTable()
{
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char v = static_cast<unsigned char>(c);
        if (c >= 127) {
            for (const HighEntry& e : kHighEntries)
                if (e.unit == c)
                    v = e.cp1250;
        }
        // No replacement in kHighEntries is below 16, so v is still the unit's code here and can
        // serve as the index.
        if (v < 16)
            v = kLowTable[v];
        t[static_cast<std::size_t>(c)] = v;
    }
    return t;
}

constexpr std::array<unsigned char, 256> kDecode = MakeDecodeTable();

constexpr std::array<unsigned char, 256> MakeEncodeTable()
{
    std::array<unsigned char, 256> t{};
    // Stands for every character that no usable code produces.
    for (auto& v : t)
        v = '?';
    // Plain codes first, then the table codes, so that a letter with a code
    // of its own in the unit's set travels under that code.
    for (int c = 255; c >= 16; --c) {
        if (c == 0xFD)
            continue; // never on the line inside an answer
        unsigned char d = kDecode[static_cast<std::size_t>(c)];
        if (d == c)
            t[d] = static_cast<unsigned char>(c);
    }
    // This pass overwrites the plain codes. It runs upwards, so of two codes for one character the
    // higher would win. Results below 16 are passed over, and those characters go out as '?'.
    for (int c = 1; c < 256; ++c) {
        if (c == 0xFD)
            continue;
        unsigned char d = kDecode[static_cast<std::size_t>(c)];
        if (d != c && d >= 16)
            t[d] = static_cast<unsigned char>(c);
    }
    // A 0 on the line would end the text when it is read back.
    t[0] = '?';
    t[0xFD] = 0x7F; // ý travels as 127
    return t;
}

constexpr std::array<unsigned char, 256> kEncode = MakeEncodeTable();

// Translates a text field and keeps it up to its first 0 or the limit.
void DecodeText(const unsigned char* field, std::size_t limit, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < limit; ++i) {
        unsigned char c = kDecode[field[i]];
        if (c == 0)
            break;
        out.push_back(static_cast<char>(c));
    }
}

// The year byte counts from 1900, so 100 to 130 means 2000 to 2030. Hour 24 is let through, and
// whether the month really has that day is not checked here.
bool StartIsGood(int yearByte, int month, int day, int hour, int minute)
{
    return yearByte >= 100 && yearByte <= 130 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
           hour >= 0 && hour <= 24 && minute >= 0 && minute <= 59;
}

} // namespace

unsigned char UnitToCp1250(unsigned char code)
{
    return kDecode[code];
}

unsigned char Cp1250ToUnit(unsigned char c)
{
    return kEncode[c];
}

// Remembers where a day starts, in minutes, and adds the time of day: 13:05 is dayStart + 785.
// That sum holds for days of exactly 24 hours, so other days take the full conversion.
bool CStartCache::Start(int year, int month, int day, int hour, int minute, std::int32_t& out)
{
    // Hour 24 comes this way too, since it belongs to the next day.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return StartFromLocal(year, month, day, hour, minute, out);
    Entry* hit = nullptr;
    for (Entry& e : m_entries) {
        if (e.year == year && e.month == month && e.day == day) {
            hit = &e;
            break;
        }
    }
    if (!hit) {
        Entry e;
        std::int32_t from = 0, to = 0;
        // A day whose midnight cannot be converted is not cached; the wanted time may still
        // convert by itself.
        if (!StartFromLocal(year, month, day, 0, 0, from))
            return StartFromLocal(year, month, day, hour, minute, out);
        // On a day when the clocks change, the two midnights lie 1380 or 1500 minutes apart, and
        // the entry is stored as not regular.
        e.regular = StartFromLocal(year, month, day, 24, 0, to) && to - from == 1440;
        e.year = year;
        e.month = month;
        e.day = day;
        e.dayStart = from;
        // The slots are filled in turn, so the ninth new day replaces the oldest entry, however
        // often that was used.
        hit = &m_entries[m_next++ % 8];
        *hit = e;
    }
    if (!hit->regular)
        return StartFromLocal(year, month, day, hour, minute, out);
    out = static_cast<std::int32_t>(hit->dayStart + hour * 60 + minute);
    return true;
}

// Returns false when the start is out of range or cannot be converted. j.m_start then keeps its
// old value, while the other fields have already been overwritten.
bool DecodeRecordInto(const unsigned char* r, CJourney& j, CStartCache* cache)
{
    j.m_type = r[rec::kType];
    DecodeText(r + rec::kDestination, rec::kDestinationLen, j.m_destination);
    DecodeText(r + rec::kPause, rec::kPauseLen, j.m_pause);
    DecodeText(r + rec::kDriver, rec::kDriverLen, j.m_driver);
    // Bytes 3 and 20 give 3 * 250 + 20 = 770.
    j.m_distance = r[rec::kDistance] * 250u + r[rec::kDistance + 1];
    j.m_duration = r[rec::kDuration] * 250u + r[rec::kDuration + 1];

    const int year = r[rec::kYear];
    const int month = r[rec::kMonth];
    const int day = r[rec::kDay];
    const int hour = r[rec::kHour];
    const int minute = r[rec::kMinute];
    // The byte counts pairs of minutes: 50 is 100 minutes and appends "_1:40". Minutes get no
    // leading zero, so 31 appends "_1:2". The largest, 255, gives "_8:30", well within suffix.
    const int pause = r[rec::kPauseLength] * 2;

    char suffix[16];
    int n = std::snprintf(suffix, sizeof suffix, "_%d:%d", pause / 60, pause % 60);
    j.m_pause.append(suffix, static_cast<std::size_t>(n));

    if (!StartIsGood(year, month, day, hour, minute))
        return false;
    std::int32_t start = 0;
    bool made = cache ? cache->Start(year + 1900, month, day, hour, minute, start)
                      : StartFromLocal(year + 1900, month, day, hour, minute, start);
    if (!made)
        return false;
    j.m_start = start;
    return true;
}

bool DecodeRecordInto(const unsigned char* record, CJourney& journey)
{
    return DecodeRecordInto(record, journey, nullptr);
}

// The journey is there even when good is false, holding whatever could be decoded.
SDecoded DecodeRecord(const unsigned char* record)
{
    SDecoded d;
    d.journey = std::make_unique<CJourney>();
    d.good = DecodeRecordInto(record, *d.journey, nullptr);
    return d;
}

namespace {

void EncodeText(const std::string& text, std::size_t size, std::size_t limit, unsigned char* out)
{
    // A shorter text is thus followed by zeros. One that fills its limit has none inside it, and
    // DecodeText stops at the limit.
    std::memset(out, 0, size);
    std::size_t n = text.size() < limit ? text.size() : limit;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Cp1250ToUnit(static_cast<unsigned char>(text[i]));
}

void EncodeNumber(std::uint32_t value, unsigned char* out)
{
    std::uint32_t high = value / 250, low = value % 250;
    // A high byte of 253 would be the end byte, so larger values are held at 252 * 250 + 249 =
    // 63249. The low byte never passes 249.
    if (high > 252) {
        high = 252;
        low = 249;
    }
    out[0] = static_cast<unsigned char>(high);
    out[1] = static_cast<unsigned char>(low);
}

} // namespace

void EncodeRecord(const CJourney& j, unsigned char* r)
{
    r[rec::kType] = j.m_type == 0xFD ? 0x7F : j.m_type;
    EncodeText(j.m_destination, rec::kDestinationLen, rec::kDestinationLen, r + rec::kDestination);
    std::string pauseText = j.m_pause;
    int minutes = 0;
    // The last underscore is the one to test, as the pause text may hold others.
    std::size_t us = pauseText.rfind('_');
    if (us != std::string::npos) {
        int h = 0, m = 0;
        char tail = 0;
        // The %c catches anything after the minutes: "_1:40" matches two items and is cut off,
        // while "_1:40x" matches three and stays part of the text.
        if (std::sscanf(pauseText.c_str() + us, "_%d:%d%c", &h, &m, &tail) == 2 && h >= 0 && m >= 0) {
            minutes = h * 60 + m;
            pauseText.erase(us);
        }
    }
    EncodeText(pauseText, rec::kPauseFieldLen, rec::kPauseLen, r + rec::kPause);
    EncodeText(j.m_driver, rec::kDriverLen, rec::kDriverLen, r + rec::kDriver);
    EncodeNumber(j.m_distance, r + rec::kDistance);
    EncodeNumber(j.m_duration, r + rec::kDuration);
    CTime t = StartInstant(j.m_start);
    // Counted from 1900, the same base that DecodeRecordInto adds back.
    r[rec::kYear] = static_cast<unsigned char>(t.GetYear() - 1900);
    r[rec::kMonth] = static_cast<unsigned char>(t.GetMonth());
    r[rec::kDay] = static_cast<unsigned char>(t.GetDay());
    r[rec::kHour] = static_cast<unsigned char>(t.GetHour());
    r[rec::kMinute] = static_cast<unsigned char>(t.GetMinute());
    // An odd minute is lost: 101 minutes become 50 units and read back as "_1:40". Pauses past 510
    // minutes are held at 255 units.
    int units = minutes / 2;
    if (units > 255)
        units = 255;
    // 253 units would put the end byte inside the record, so a pause of 506 minutes goes out as
    // 504.
    if (units == 0xFD)
        units = 0xFC;
    r[rec::kPauseLength] = static_cast<unsigned char>(units);
}
