#pragma once
#include <cstdint>

class CCar;
class CTime;

// When a journey started, measured against the car's working time: the rule
// that colours the rows of the list and that the period totals count by.
enum class StartTime {
    Working,      // within the working hours of a working day
    OutsideHours, // before or after the working hours
    Saturday,     // on a Saturday that is not a working day
    Sunday,       // on a Sunday that is not a working day
};

// The car's working time as the rule reads it: the hour and minute of the
// two bounds (both included) and the two weekend flags.
struct WorkingTime {
    int from = 0;  // minutes of the day
    int to = 0;    // minutes of the day
    bool saturday = false;
    bool sunday = false;

    static WorkingTime Of(const CCar& car);

    // minuteOfDay: local hour * 60 + minute of the start; weekday: 1 = Sunday
    // ... 7 = Saturday.  A weekend day that is not a working day wins over
    // the hour.
    StartTime Classify(int minuteOfDay, int weekday) const
    {
        if (SundayOff(weekday))
            return StartTime::Sunday;
        if (SaturdayOff(weekday))
            return StartTime::Saturday;
        return WithinHours(minuteOfDay) ? StartTime::Working : StartTime::OutsideHours;
    }
    // The three tests the rule is made of.
    bool WithinHours(int minuteOfDay) const { return from <= minuteOfDay && minuteOfDay <= to; }
    bool SaturdayOff(int weekday) const { return !saturday && weekday == 7; }
    bool SundayOff(int weekday) const { return !sunday && weekday == 1; }
    StartTime Classify(const CTime& start) const;
};

inline bool IsOutsideWorkingTime(StartTime t) { return t != StartTime::Working; }
