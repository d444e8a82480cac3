#pragma once
#include <string>

#include "model/summary.h"

// The name an export of journeys is offered under: the car's plate and the
// period, "2B4 5678 2026-03.xlsx" for a month, "2B4 5678 2026.csv" for a
// year, "2B4 5678 2026-03-05 až 2026-03-20.json" for other dates,
// "2B4 5678 od 2026-03-05.csv" or "... do ..." for one open side, and
// "2B4 5678.csv" for all journeys.  plate is UTF-8; characters no file name
// may hold become "-", and a car without a plate is "cesty".  extension
// comes without its dot.
std::string DefaultExportName(const std::string& plate, const SummaryPeriod& period, const std::string& extension);
