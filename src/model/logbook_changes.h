#pragma once
#include <string>
#include <vector>

#include "model/journey_details.h"
#include "model/logbook.h"

class CCar;

// Changes of the logbook's data (journey details, the car's make, odometer
// readings, refuelling), as the program's windows and the tool make them.
// Each goes into the history of changes as one entry (model/history.h), and
// each is refused whole, changing nothing, when it touches the closed
// period: a journey whose start lies in it, a reading or a refuelling dated
// in it.  A refusal gives ClosedRefusal's message, the one the journey
// commands give.

// New details for the journey at a list index.
struct CDetailsChange {
    int index = -1;
    CJourneyDetails details;
};

// Sets the journeys' details as given: one "classify" entry for all of them
// (a choice for 500 journeys is one entry that names them compactly).
// Indices outside the list and details as the journey has them are left
// out.  before gets the details the changed journeys had (for undo).  False
// when nothing changed; with refusal set when the closed period forbade it.
bool ChangeJourneyDetails(CCar& car, const std::vector<CDetailsChange>& changes,
                          std::vector<CDetailsChange>& before, std::string& refusal);

// The car's make and model (UTF-8): a "settings" entry.  False when it is
// the same.
// Refused (refusal set) while any period is closed: the make is printed
// in the closed book too.
bool ChangeMake(CCar& car, const std::string& make, std::string* refusal = nullptr);

// The odometer readings as a whole (put in time order): an "odometer" entry
// with the readings removed (before) and added (after).  A reading removed,
// added or changed in the closed period refuses the whole change.
bool ChangeOdometerReadings(CCar& car, std::vector<COdometerReading> readings, std::string& refusal);
// The refuelling records as a whole, the same way: a "refuel" entry.
bool ChangeRefuels(CCar& car, std::vector<CRefuel> refuels, std::string& refusal);

// One reading or refuelling as the history shows it, UTF-8:
// "2026-03-01 08:15: 12345 km", "2026-03-01 08:15, 45,500 l, 1234,50 Kč, Brno, plná nádrž".
std::string DescribeReading(const COdometerReading& reading);
std::string DescribeRefuel(const CRefuel& refuel);
// Journey numbers (from 1, ascending) as ranges: "3–7, 9, 12", every one of
// them (a history entry names each journey it changed).  After limit ranges,
// "… a další" (for a text shown in a line of its own).
inline constexpr std::size_t kAllRanges = static_cast<std::size_t>(-1);
std::string DescribeNumbers(const std::vector<int>& numbers, std::size_t limit = kAllRanges);
