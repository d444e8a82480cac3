#pragma once
#include <cstdint>
#include <string>

#include "model/journey_details.h"

class CArchive;

// One journey of the car.  Texts are Windows-1250 bytes (see model/text.h).
class CJourney {
public:
    // A new journey: type 0, empty texts, 0 km, 0 minutes, starting at the
    // current minute.
    CJourney();
    // The same defaults but the given start, for readers that overwrite it
    // anyway and must not pay for asking the clock.
    explicit CJourney(std::int32_t start);

    unsigned char m_type = 0;    // 'B', 'J', 'P', 'S'; any other value is undefined
    std::string m_destination;   // at most 25 characters from the dialog or the unit
    std::string m_pause;         // the unit's pause text with "_h:m" appended (kept in the block
                                 // after the last journey, model/document_sections.cpp)
    std::string m_driver;        // at most 20 characters from the dialog or the unit
    std::uint32_t m_distance = 0; // km
    std::uint32_t m_duration = 0; // minutes
    std::int32_t m_start = 0;     // minutes since local 2000-01-01 00:00
    // Origin, purpose, kind and note for the tax office's logbook (UTF-8),
    // none by default; kept in the block after the last journey.
    CJourneyDetailsPtr m_details;

    // Writes or reads type, destination, driver, distance, duration and start
    // (model/archive.cpp).  The pause text and the details are not part of
    // the journey's record; the car keeps them after its last journey.
    void Serialize(CArchive& ar);

    friend bool operator==(const CJourney&, const CJourney&) = default;
};

// The start of a journey made now: whole minutes since the base instant.
std::int32_t CurrentStart();
