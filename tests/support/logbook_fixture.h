#pragma once
// A small logbook of January 2024 for the logbook's table and printout: the
// same destination three times (one of them already classified), an origin
// of its own, an odometer reading before the first journey, two full tanks
// and one between.  Local times of Europe/Prague.
#include <memory>

#include "model/car.h"
#include "model/logbook.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace logbookfixture {

struct Row {
    int day, hour, minute;
    const char* destination; // UTF-8
    const char* driver;      // UTF-8
    unsigned distance, duration;
    const char* origin;
    const char* purpose;
    JourneyKind kind;
};

//  #  list index + 1
inline constexpr Row kRows[] = {
    {3, 7, 30, "Brno", "Šimek", 120, 95, "Praha", "", JourneyKind::Unclassified},                     // 1
    {3, 16, 0, "Praha", "Šimek", 121, 100, "", "", JourneyKind::Unclassified},                        // 2
    {10, 8, 0, "Brno", "Čermák", 118, 90, "", "Jednání u zákazníka", JourneyKind::Business},          // 3
    {12, 9, 15, "Kolín", "Čermák", 64, 50, "", "", JourneyKind::Unclassified},                        // 4
    {20, 10, 0, "Brno", "Šimek", 119, 92, "", "", JourneyKind::Unclassified},                         // 5
    {27, 18, 0, "Chata", "Šimek", 40, 35, "", "", JourneyKind::Private},                              // 6
};

inline std::int32_t At(int year, int month, int day, int hour, int minute)
{
    std::int32_t m = 0;
    StartFromLocal(year, month, day, hour, minute, m);
    return m;
}

// A journey of type "J" put in its place; destination and driver in UTF-8.
inline CJourney& AddJourney(CCar& car, std::int32_t start, const char* destination, const char* driver,
                            unsigned distance, unsigned duration)
{
    auto j = std::make_unique<CJourney>(start);
    j->m_type = 'J';
    j->m_destination = Utf8ToCp1250(destination);
    j->m_driver = Utf8ToCp1250(driver);
    j->m_distance = distance;
    j->m_duration = duration;
    CJourney& added = *j;
    car.InsertSorted(std::move(j));
    return added;
}

inline std::unique_ptr<CCar> MakeCar()
{
    auto car = std::make_unique<CCar>();
    car->m_plate = "3B7 1234";
    car->m_make = "Škoda Octavia";
    for (const Row& r : kRows) {
        CJourney& j = AddJourney(*car, At(2024, 1, r.day, r.hour, r.minute), r.destination, r.driver, r.distance,
                                 r.duration);
        CJourneyDetails d;
        d.Set(r.origin, r.purpose, "");
        d.SetKind(r.kind);
        j.m_details.Set(d);
    }
    car->m_odometer.push_back({At(2024, 1, 1, 0, 0), 50000});
    car->m_refuels.push_back({At(2024, 1, 2, 17, 0), 40000, 148000, "Benzina Praha", true});
    car->m_refuels.push_back({At(2024, 1, 11, 12, 0), 20000, 74050, "", false});
    car->m_refuels.push_back({At(2024, 1, 25, 12, 0), 15000, 55500, "OMV Brno", true});
    return car;
}

} // namespace logbookfixture
