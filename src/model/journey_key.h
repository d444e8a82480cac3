#pragma once
#include <cstddef>
#include <unordered_set>

class CCar;
class CJourney;

// Two journeys are the same journey when start, destination, driver,
// distance and duration agree.  The type is left out (editing a downloaded
// journey changes it), and so are the pause text (files written before it
// was kept lack it) and the journey's details.
bool SameJourney(const CJourney& a, const CJourney& b);
std::size_t JourneyKeyHash(const CJourney& j);

// The journeys a car held before a download, asked one downloaded journey
// at a time: "is this one already in the logbook?".
//
// The car's list is in start order, and the unit's journeys are mostly the
// latest, so the index grows lazily from the tail: a journey starting at s
// indexes every journey of the car that starts at s or later and is not
// indexed yet.  A whole download thus costs O(n + m) at worst (n journeys
// in the car, m downloaded) and O(k + m) in the usual case, k being the
// journeys from the earliest downloaded start on.  A list out of start
// order (a file may hold one) is indexed whole at once.
//
// Journeys filed into the car while it is in use are never counted as held
// before: ask Contains for a journey before it is filed with InsertSorted
// (which puts it behind everything already indexed).  Journeys must not be
// removed from the car meanwhile.
class CKnownJourneys {
public:
    explicit CKnownJourneys(const CCar& car);

    bool Contains(const CJourney& journey);

    // Journeys of the car looked at so far.
    std::size_t Indexed() const { return m_index.size(); }

private:
    struct Hash {
        std::size_t operator()(const CJourney* j) const { return JourneyKeyHash(*j); }
    };
    struct Equal {
        bool operator()(const CJourney* a, const CJourney* b) const { return SameJourney(*a, *b); }
    };

    const CCar& m_car;
    int m_unindexed; // list indices below this are not indexed yet
    std::unordered_multiset<const CJourney*, Hash, Equal> m_index;
};
