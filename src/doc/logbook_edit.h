#pragma once
#include <string>
#include <vector>

#include "dialogs/logbook_table.h"
#include "model/logbook.h"

class CJizdopisDoc;

// Every change the logbook's windows make to the document, one function per
// kind of change.  Each marks the document modified when something changed
// and tells whoever listens (logbookChanged below) what kind it was, so that
// a change can be recorded; none asks anything of the user.

enum class LogbookChange { JourneyDetails, Make, OdometerReadings, Refuels };

// The journeys' details (origin, purpose, kind, note) as given, by list
// index.  Returns the details they had before (for undo); indices outside
// the list are left out.
std::vector<CDetailsChange> SetJourneyDetails(CJizdopisDoc& doc, const std::vector<CDetailsChange>& changes);
// The car's make and model (UTF-8).
bool SetCarMake(CJizdopisDoc& doc, const std::string& make);
// The car's odometer readings as a whole (kept in time order).
bool SetOdometerReadings(CJizdopisDoc& doc, std::vector<COdometerReading> readings);
// The car's refuelling records as a whole (kept in time order).
bool SetRefuels(CJizdopisDoc& doc, std::vector<CRefuel> refuels);
