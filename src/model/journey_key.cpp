#include "model/journey_key.h"

#include <cstdint>
#include <string_view>

#include "model/car.h"

namespace {

inline std::uint64_t Mix(std::uint64_t h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

} // namespace

bool SameJourney(const CJourney& a, const CJourney& b)
{
    return a.m_start == b.m_start && a.m_distance == b.m_distance && a.m_duration == b.m_duration &&
           a.m_destination == b.m_destination && a.m_driver == b.m_driver;
}

std::size_t JourneyKeyHash(const CJourney& j)
{
    std::hash<std::string_view> text;
    std::uint64_t h = static_cast<std::uint32_t>(j.m_start);
    h = Mix(h, (static_cast<std::uint64_t>(j.m_distance) << 32) | j.m_duration);
    h = Mix(h, text(j.m_destination));
    h = Mix(h, text(j.m_driver));
    return static_cast<std::size_t>(h);
}

CKnownJourneys::CKnownJourneys(const CCar& car) : m_car(car), m_unindexed(car.m_journeys.GetCount())
{
    // A file may hold its journeys out of start order: then no stretch of
    // the tail is sure to hold every journey from a start on, and the whole
    // list is indexed at once.  Filing into an unsorted list may also shift
    // earlier indices, which this leaves nothing to depend on.
    const CJourneyList& list = car.m_journeys;
    if (!list.IsSorted()) {
        m_index.reserve(static_cast<std::size_t>(m_unindexed));
        for (int i = 0; i < m_unindexed; ++i)
            m_index.insert(list.GetAt(i));
        m_unindexed = 0;
    }
}

bool CKnownJourneys::Contains(const CJourney& journey)
{
    const CJourneyList& list = m_car.m_journeys;
    while (m_unindexed > 0) {
        const CJourney* j = list.GetAt(m_unindexed - 1);
        if (j->m_start < journey.m_start)
            break;
        m_index.insert(j);
        --m_unindexed;
    }
    return m_index.find(&journey) != m_index.end();
}
