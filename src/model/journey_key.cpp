#include "model/journey_key.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "model/car.h"
#include "model/fnv1a.h"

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

std::uint64_t DownloadedKey(const CJourney& j)
{
    CFnv1a hash;
    auto bytes = [&hash](const void* data, std::size_t n) { hash.Add(data, n); };
    auto u32 = [&bytes](std::uint32_t v) {
        const unsigned char le[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                     static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        bytes(le, 4);
    };
    u32(static_cast<std::uint32_t>(j.m_start));
    u32(j.m_distance);
    u32(j.m_duration);
    u32(static_cast<std::uint32_t>(j.m_destination.size()));
    bytes(j.m_destination.data(), j.m_destination.size());
    u32(static_cast<std::uint32_t>(j.m_driver.size()));
    bytes(j.m_driver.data(), j.m_driver.size());
    return hash.h;
}

bool CDownloadedKeys::Contains(std::uint64_t key) const
{
    return std::binary_search(m_keys.begin(), m_keys.end(), key);
}

void CDownloadedKeys::Add(std::vector<std::uint64_t> keys)
{
    if (keys.empty())
        return;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const std::size_t old = m_keys.size();
    m_keys.insert(m_keys.end(), keys.begin(), keys.end());
    std::inplace_merge(m_keys.begin(), m_keys.begin() + static_cast<std::ptrdiff_t>(old), m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
}

bool CDownloadedKeys::Assign(std::vector<std::uint64_t> keys)
{
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i - 1] >= keys[i])
            return false;
    m_keys = std::move(keys);
    return true;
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

CKnownJourneys::EKnown CKnownJourneys::Find(const CJourney& journey)
{
    const std::uint64_t key = DownloadedKey(journey);
    m_asked.push_back(key);
    const CJourneyList& list = m_car.m_journeys;
    while (m_unindexed > 0) {
        const CJourney* j = list.GetAt(m_unindexed - 1);
        if (j->m_start < journey.m_start)
            break;
        m_index.insert(j);
        --m_unindexed;
    }
    if (m_index.find(&journey) != m_index.end())
        return EKnown::InLogbook;
    // Keys remembered before this download only: journeys it files are
    // remembered once it is over (Remember), so that two equal journeys of
    // one dump are both filed.
    if (m_car.m_downloaded.Contains(key))
        return EKnown::Downloaded;
    return EKnown::No;
}

void CKnownJourneys::Remember(CCar& car)
{
    car.m_downloaded.Add(std::move(m_asked));
    m_asked.clear();
}
