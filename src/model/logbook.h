#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/journey_details.h"

class CCar;
class CJourney;
class CJourneyList;

// The logbook for the tax office: the car's odometer readings and refuelling
// records, the journey details no journey of the car claims, and what is
// derived from them (the odometer before and after each journey, the
// consumption between full tanks, the suggested origin).  Times are minutes
// since local 2000-01-01 00:00, as a journey's start (model/timeutil.h).

// A reading of the odometer entered by the user.
struct COdometerReading {
    std::int32_t m_at = 0; // minutes since local 2000-01-01 00:00
    std::uint64_t m_km = 0;

    friend bool operator==(const COdometerReading&, const COdometerReading&) = default;
};

// One refuelling.  Litres in millilitres and the price in hundredths of a
// crown, so that what is typed comes back exactly.
struct CRefuel {
    std::int32_t m_at = 0;           // minutes since local 2000-01-01 00:00
    std::int64_t m_millilitres = 0;  // 45.5 l is 45500
    std::int64_t m_price = 0;        // CZK with VAT, in hundredths (1234.50 Kč is 123450)
    std::string m_place;             // UTF-8, at most kMaxPlace characters
    bool m_fullTank = false;

    friend bool operator==(const CRefuel&, const CRefuel&) = default;
};
inline constexpr std::size_t kMaxPlace = 100;
inline constexpr std::size_t kMaxMake = 100;
// The largest reading and refuelling that every part of the program takes,
// so that what one part accepts the others read back (the export's JSON
// carries them to import): 999 999 999 999 km, 1 000 000 000 l and
// 1 000 000 000 000 Kč.
inline constexpr std::uint64_t kMaxOdometerKm = 999999999999ull;
inline constexpr std::int64_t kMaxMillilitres = 1000000000000ll;
inline constexpr std::int64_t kMaxPrice = 100000000000000ll; // hundredths of a crown

// A journey's details that match no journey of the car: the journeys were
// changed by a program that kept the block but not the details.  They keep
// the key of the journey they belonged to and are written back as read,
// never given to another journey.
struct CUnmatchedDetails {
    std::uint32_t m_position = 0; // the journey's list index when they were written
    std::int32_t m_start = 0;
    std::uint32_t m_distance = 0;
    std::uint32_t m_duration = 0;
    std::uint64_t m_textKey = 0; // JourneyTextKey of destination and driver
    CJourneyDetails m_details;
    std::string m_pause; // Windows-1250, as CJourney::m_pause

    friend bool operator==(const CUnmatchedDetails&, const CUnmatchedDetails&) = default;
};

// The part of a journey's key (model/journey_key.h) held in its texts,
// destination and driver, as a 64-bit digest (FNV-1a of destination, a zero
// byte, driver).
std::uint64_t JourneyTextKey(const CJourney& journey);
// The same for many journeys at once (several digests computed side by
// side), in their order.
std::vector<std::uint64_t> JourneyTextKeys(const CJourney* const* journeys, std::size_t count);
void JourneyTextKeys(const CJourney* const* journeys, std::size_t count, std::uint64_t* keys);
std::vector<std::uint64_t> JourneyTextKeys(const CJourneyList& list);

// What ties data kept after the journeys to a journey: its start, distance,
// duration and text key.
struct CJourneyIdent {
    std::int32_t start = 0;
    std::uint32_t distance = 0;
    std::uint32_t duration = 0;
    std::uint64_t textKey = 0;
};
// The idents of the list's journeys from index from to index to (not
// included), in list order, computed side by side.
std::vector<CJourneyIdent> JourneyIdents(const CJourneyList& list, std::size_t from, std::size_t to);

// --- odometer ------------------------------------------------------------------

// The odometer before and after every journey of a car, by list index.  A
// journey's odometer at start is the latest reading at or before its start
// plus the distances of the journeys between (every journey counts with its
// stored distance, as in the totals); at its end, plus its own distance.  A
// journey before the first reading has none.  Journeys count in start order
// (for equal starts, list order).
class COdometerTable {
public:
    explicit COdometerTable(const CCar& car);
    std::optional<std::uint64_t> AtStart(int index) const;
    std::optional<std::uint64_t> AtEnd(int index) const;

private:
    std::vector<std::uint64_t> m_start; // kNone where there is no reading before
    std::vector<std::uint32_t> m_distance;
};

// The odometer at a moment (minutes as a journey's start) by the same rule:
// the latest reading at or before it plus the distances of the journeys that
// started from that reading's minute up to before the moment.  Nothing when
// no reading lies at or before the moment.
std::optional<std::uint64_t> OdometerAt(const CCar& car, std::int32_t at);

// Whether a reading fits the book: the reading at index i of readings (in
// time order; the car's own or those a dialog is changing) against the one
// before it.  It does not fit when it is lower than the one before, or when
// it differs from that one plus the km of the journeys that started between
// the two (as OdometerAt counts them) by more than the tolerance: 5 % of
// those km, at least kReadingToleranceKm.  Nothing is refused for it (an
// odometer can be replaced); the user is asked and the readings are marked.
// The reason in Czech, empty when the reading fits.
inline constexpr std::uint64_t kReadingToleranceKm = 50;
std::string ReadingMisfit(const CCar& car, const std::vector<COdometerReading>& readings, std::size_t i);
// The readings of the car that do not fit, by index, with their reasons.
struct CReadingMisfit {
    std::size_t index = 0;
    std::string reason;
};
std::vector<CReadingMisfit> MisfitReadings(const CCar& car);
// What adding or changing one reading would leave unfitting: the new reading
// itself, and the one after it (measured against the new one).  others are
// the readings without the one being changed; the reasons joined by lines.
std::string ReadingMisfitIfAdded(const CCar& car, std::vector<COdometerReading> others,
                                 const COdometerReading& reading);

// The reasons of the readings (in time order) that do not fit where the
// car's own readings gave no such reason: what a change of the readings
// would newly leave unfitting, for asking before it is saved.  Lines.
std::string NewReadingMisfits(const CCar& car, const std::vector<COdometerReading>& readings);

// Adds a reading in time order (after readings of the same minute).
void AddOdometerReading(CCar& car, COdometerReading reading);
// Adds a refuelling in time order (after those of the same minute).
void AddRefuel(CCar& car, CRefuel refuel);

// --- consumption ---------------------------------------------------------------

// The average consumption from one full tank to the next: the litres of
// every refuelling after the first full tank up to and including the next,
// over the km of the journeys that started between the two (from the first
// full tank, before the next).
// A sum of litres or prices that cannot overflow: past the largest 64-bit
// value it stays there and says so (100,000 refuels at the largest price
// accepted reach it), so that a total is never wrapped to a wrong number.
struct CSaturatingSum {
    std::int64_t value = 0;
    bool saturated = false;
    void Add(std::int64_t v)
    {
        if ((v > 0 && value > INT64_MAX - v) || (v < 0 && value < INT64_MIN - v)) {
            value = v < 0 ? INT64_MIN : INT64_MAX;
            saturated = true;
        } else {
            value += v;
        }
    }
};

struct CConsumption {
    int m_from = 0; // index of the full tank it starts at, in the car's refuels
    int m_to = 0;   // index of the next full tank
    std::int64_t m_millilitres = 0;
    std::uint64_t m_km = 0;
    // l/100 km, or nothing when no km were driven.
    std::optional<double> LitresPer100Km() const;
};
std::vector<CConsumption> ConsumptionBetweenFullTanks(const CCar& car);

// The consumption figures as every window, printout and file shows them,
// always counted over the whole car (a period's first full tank may lie
// before it): at each refuelling that closes a stretch its l/100 km, and
// for a set of refuellings the average of the stretches that close at them
// (their litres over their km; stretches without km left out).  Rounded to
// hundredths of a litre, as they are shown.
class CConsumptionFigures {
public:
    explicit CConsumptionFigures(const CCar& car);
    // l/100 km of the stretch that closes at the refuelling with that index.
    std::optional<double> At(std::size_t refuel) const;
    // The km of that stretch (0 where none closes there).
    std::uint64_t KmAt(std::size_t refuel) const;
    // The average of the stretches that close at the refuellings chosen.
    template <class Chosen> std::optional<double> Average(Chosen chosen) const
    {
        CSaturatingSum ml;
        std::uint64_t km = 0;
        for (const CConsumption& c : m_stretches) {
            if (c.m_km > 0 && chosen(static_cast<std::size_t>(c.m_to))) {
                ml.Add(c.m_millilitres);
                km += c.m_km;
            }
        }
        return Rounded(ml.value, km);
    }

    static std::optional<double> Rounded(std::int64_t millilitres, std::uint64_t km);

private:
    std::vector<CConsumption> m_stretches;
    std::vector<int> m_closing; // by refuelling: the stretch that closes there, -1 for none
};

// --- journey details in the car -----------------------------------------------

// The origin of the journey at index: its own, or, when it has none, the
// destination of the journey before it (as UTF-8), marked as suggested.
struct COrigin {
    std::string m_text;
    bool m_suggested = false;
};
COrigin EffectiveOrigin(const CCar& car, int index);

// Journeys without a kind, among indices [first, last).
int CountUnclassified(const CCar& car, int first, int last);

// The purposes the car's journeys have, most used first (equal counts in
// Czech alphabetical order), for offering while typing.
std::vector<std::string> KnownPurposes(const CCar& car);

// A journey replaced by an edited copy keeps its details: copies them from
// the old journey to the new one.
void KeepDetails(const CJourney& old, CJourney& edited);

// Whether the car holds any of the logbook's data (make, odometer readings,
// refuelling, journey details, unmatched details).  The pause texts of
// journeys from the unit do not count: they were always part of a journey.
bool HasLogbookData(const CCar& car);

// A message for the user about journey details that match no journey, Czech;
// empty when there are none.  Where to see them: in the program the export
// to JSON (its menu command), in the tool `show`.
enum class EMessageFor { Program, Tool };
std::string UnmatchedMessage(const CCar& car, EMessageFor reader = EMessageFor::Program);
