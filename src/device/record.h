#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "model/journey.h"

// One journey record of the logbook unit's dump: 81 bytes behind the marker
// 0x02.  Texts travel in the unit's own character set, which puts the Czech
// letters at other codes than Windows-1250.
inline constexpr std::size_t kRecordSize = 81;

// Record layout: offsets from the first byte after the marker.
namespace rec {
inline constexpr std::size_t kType = 0;
inline constexpr std::size_t kDestination = 1;   // 25 bytes
inline constexpr std::size_t kPause = 26;        // 25 bytes, 23 used
inline constexpr std::size_t kDriver = 51;       // 20 bytes
inline constexpr std::size_t kDistance = 71;     // high, low
inline constexpr std::size_t kDuration = 73;     // high, low
inline constexpr std::size_t kYear = 75;         // year - 1900
inline constexpr std::size_t kMonth = 76;
inline constexpr std::size_t kDay = 77;
inline constexpr std::size_t kHour = 78;
inline constexpr std::size_t kMinute = 79;
inline constexpr std::size_t kPauseLength = 80;  // units of 2 minutes
inline constexpr std::size_t kDestinationLen = 25;
inline constexpr std::size_t kPauseFieldLen = 25;
inline constexpr std::size_t kPauseLen = 23;
inline constexpr std::size_t kDriverLen = 20;
} // namespace rec

// One unit character code as Windows-1250.
unsigned char UnitToCp1250(unsigned char code);

// A Windows-1250 byte as the unit's code (used by the simulated unit).
// Characters the unit cannot show become '?'; the result is never 0xFD,
// which ends an answer on the line.
unsigned char Cp1250ToUnit(unsigned char c);

struct SDecoded {
    std::unique_ptr<CJourney> journey; // always set, owned by the caller
    bool good = false;                 // the start passed its checks and is set
};

// Turns the 81 bytes of one record into a new journey.  A record whose start
// (year 2000..2030, month 1..12, day 1..31, hour 0..24, minute 0..59) fails
// its checks comes back with good == false and the journey's default start.
SDecoded DecodeRecord(const unsigned char* record);

// The same into an existing journey (its start is left alone when the record
// is faulty); returns good.  Reuses the journey's text buffers.
bool DecodeRecordInto(const unsigned char* record, CJourney& journey);

// Caches the calendar conversion of record starts: the local-time rules are
// asked once per calendar day (and again only across summer-time changes).
// Decoding with a cache gives exactly the starts that decoding without one
// gives.  Not shared between threads.
class CStartCache {
public:
    // The start of the local moment year-month-day hour:minute (calendar
    // overflow runs on); false when the C library cannot make the moment.
    bool Start(int year, int month, int day, int hour, int minute, std::int32_t& out);

private:
    struct Entry {
        int year = -1, month = -1, day = -1;
        bool regular = false;       // the day is 24 hours long, no change inside
        std::int64_t dayStart = 0;  // minutes from the base instant to 00:00
    };
    Entry m_entries[8];
    unsigned m_next = 0;
};

bool DecodeRecordInto(const unsigned char* record, CJourney& journey, CStartCache* cache);

// The other way, as the unit writes a record (for the simulated unit and
// tests): type, texts in the unit's character set padded with 0, numbers as
// high * 250 + low, the start's local date and time, and the pause length
// from the "_h:m" at the end of m_pause.  Values the record cannot carry are
// clamped so that no byte is 0xFD.
void EncodeRecord(const CJourney& journey, unsigned char* record);
