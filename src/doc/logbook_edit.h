#pragma once
#include <string>
#include <vector>

#include "model/logbook.h"
#include "model/logbook_changes.h"

class CJizdopisDoc;

// Every change the logbook's windows make to the document, one function per
// kind of change.  Each goes into the history of changes and is refused in
// the closed period (model/logbook_changes.h), marks the document modified
// when something changed and tells whoever listens (logbookChanged below)
// what kind it was; none asks anything of the user: a refusal's reason
// (Czech) is given back for the window to show.

enum class LogbookChange { JourneyDetails, Make, OdometerReadings, Refuels };

// The journeys' details (origin, purpose, kind, note) as given, by list
// index, one entry of the history.  Returns the details they had before (for
// undo); indices outside the list are left out.
std::vector<CDetailsChange> SetJourneyDetails(CJizdopisDoc& doc, const std::vector<CDetailsChange>& changes,
                                              std::string* refusal = nullptr);
// The car's make and model (UTF-8).
bool SetCarMake(CJizdopisDoc& doc, const std::string& make, std::string* refusal = nullptr);
// The car's odometer readings as a whole (kept in time order).
bool SetOdometerReadings(CJizdopisDoc& doc, std::vector<COdometerReading> readings,
                         std::string* refusal = nullptr);
// The car's refuelling records as a whole (kept in time order).
bool SetRefuels(CJizdopisDoc& doc, std::vector<CRefuel> refuels, std::string* refusal = nullptr);
