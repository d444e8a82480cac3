#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

class CCar;
class CJourney;

// Two journeys are the same journey when start, destination, driver,
// distance and duration agree.  The type is left out (editing a downloaded
// journey changes it), and so are the pause text (files written before it
// was kept lack it) and the journey's details.
bool SameJourney(const CJourney& a, const CJourney& b);
std::size_t JourneyKeyHash(const CJourney& j);

// A journey's key as a download brought it, in 64 bits: the same values as
// SameJourney, hashed (FNV-1a) in a fixed form, so that the value is the
// same on every system and in every version.
std::uint64_t DownloadedKey(const CJourney& journey);

// The keys of the journeys downloads brought into a car (CCar::m_downloaded),
// kept in the block after the last journey: a journey whose key is here is
// never filed again by a download, whatever the user did with it since
// (corrected or deleted it).  Empty for a car that never had a download
// since the keys were kept (an older file): it then writes no section.
class CDownloadedKeys {
public:
    bool Empty() const { return m_keys.empty(); }
    std::size_t Size() const { return m_keys.size(); }
    bool Contains(std::uint64_t key) const;
    // Adds keys (in any order, repeats allowed).
    void Add(std::vector<std::uint64_t> keys);
    // Ascending, each once.
    const std::vector<std::uint64_t>& Keys() const { return m_keys; }
    // Takes keys read from a file; false when they are not ascending and
    // each once (then nothing is taken).
    bool Assign(std::vector<std::uint64_t> keys);

private:
    std::vector<std::uint64_t> m_keys; // ascending, unique
};

// The section of the block after the last journey that keeps them ("DKEY",
// model/document_sections.cpp).  It is no part of the document's state in
// the history (StateDigest): it only steers later downloads, and a download
// that files nothing may still add to it.
extern const std::uint32_t kDownloadedKeysTag;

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
//
// A journey the car does not hold may still be known: an earlier download
// brought it, and the user has since corrected or deleted it (its key is in
// CCar::m_downloaded as it was when this was made).  Find tells the two
// apart.  Every journey asked about is noted; Remember then adds their keys
// to the car's downloaded keys, once the download has filed its journeys.
class CKnownJourneys {
public:
    enum class EKnown {
        No,         // new
        InLogbook,  // the car holds the same journey
        Downloaded, // an earlier download brought it; the car no longer holds it as it came
    };

    explicit CKnownJourneys(const CCar& car);

    EKnown Find(const CJourney& journey);
    bool Contains(const CJourney& journey) { return Find(journey) != EKnown::No; }
    // Adds the keys of the journeys asked about to car.m_downloaded.
    void Remember(CCar& car);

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
    std::vector<std::uint64_t> m_asked; // keys of the journeys asked about
    int m_unindexed; // list indices below this are not indexed yet
    std::unordered_multiset<const CJourney*, Hash, Equal> m_index;
};
