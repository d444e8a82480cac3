#pragma once
// Journeys and cars for tests: one builder with named fields, so that a test
// says only what matters to it (MakeJourney({.start = t, .km = 12})).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "model/car.h"
#include "model/journey.h"

namespace testdata {

struct SJourneySpec {
    std::int32_t start = 0;           // minutes since local 2000-01-01 00:00
    std::string destination = "Brno"; // Windows-1250, as the model keeps it
    std::string driver = "Jan";
    std::uint32_t km = 10;
    std::uint32_t minutes = 10;
    unsigned char type = 'J';
};

inline std::unique_ptr<CJourney> MakeJourney(const SJourneySpec& s)
{
    auto j = std::make_unique<CJourney>(s.start);
    j->m_type = s.type;
    j->m_destination = s.destination;
    j->m_driver = s.driver;
    j->m_distance = s.km;
    j->m_duration = s.minutes;
    return j;
}

// A car holding the journeys given (in start order, as InsertSorted files them).
inline std::unique_ptr<CCar> MakeCar(std::initializer_list<SJourneySpec> journeys)
{
    auto car = std::make_unique<CCar>();
    for (const SJourneySpec& s : journeys)
        car->InsertSorted(MakeJourney(s));
    car->Recount();
    return car;
}

} // namespace testdata
