#pragma once
// A small logbook whose period totals were counted by hand: a month boundary
// at midnight on the last day, both summer-time changes of 2024, a Saturday
// and a Sunday, starts exactly on the working-time bounds, all four types
// and an undefined code, Czech driver names.  Local times of Europe/Prague.
#include <memory>
#include <string>

#include "model/car.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace summaryfixture {

struct Row {
    int year, month, day, hour, minute;
    unsigned char type;
    const char* driver; // UTF-8
    unsigned distance, duration;
};

//  #  start             weekday  outside the working time 07:00-15:30?
inline constexpr Row kRows[] = {
    {2024, 1, 31, 23, 59, 'J', "Šimek", 10, 30},    //  1 Wed  yes (the last minute of January)
    {2024, 2, 1, 0, 0, 'J', "Čermák", 20, 45},      //  2 Thu  yes (the first minute of February)
    {2024, 2, 1, 7, 0, 'B', "Cibulka", 30, 60},     //  3 Thu  no  (exactly the start of work)
    {2024, 2, 1, 15, 30, 'P', "Chalupa", 40, 90},   //  4 Thu  no  (exactly the end of work)
    {2024, 2, 1, 15, 31, 'S', "Hrubý", 5, 10},      //  5 Thu  yes
    {2024, 2, 3, 10, 0, 'J', "Řezník", 50, 100},    //  6 Sat  only when Saturday is not a working day
    {2024, 2, 3, 6, 59, 'J', "Rybář", 15, 20},      //  7 Sat  yes (before work)
    {2024, 2, 4, 10, 0, 'X', "Zeman", 60, 70},      //  8 Sun  only when Sunday is not a working day
    {2024, 3, 31, 15, 45, 'J', "Žák", 70, 1505},    //  9 Sun  yes (after work; spring change day)
    {2024, 3, 31, 15, 30, 'J', "Cibulka", 25, 35},  // 10 Sun  only when Sunday is not a working day
    {2024, 10, 27, 2, 30, 'P', "Chalupa", 8, 12},   // 11 Sun  yes (the hour that comes twice)
    {2024, 10, 27, 15, 30, 'J', "Šimek", 12, 25},   // 12 Sun  only when Sunday is not a working day
};

inline std::unique_ptr<CCar> MakeCar(bool saturday = true, bool sunday = true)
{
    auto car = std::make_unique<CCar>();
    car->m_plate = "3B7 1234";
    car->m_workFrom = CTime(2000, 1, 1, 7, 0, 0);
    car->m_workTo = CTime(2000, 1, 1, 15, 30, 0);
    car->m_saturday = saturday;
    car->m_sunday = sunday;
    for (const Row& r : kRows) {
        std::int32_t start = 0;
        StartFromLocal(r.year, r.month, r.day, r.hour, r.minute, start);
        auto j = std::make_unique<CJourney>(start);
        j->m_type = r.type;
        j->m_driver = Utf8ToCp1250(r.driver);
        j->m_destination = Utf8ToCp1250("Cíl");
        j->m_distance = r.distance;
        j->m_duration = r.duration;
        car->InsertSorted(std::move(j));
    }
    return car;
}

} // namespace summaryfixture
