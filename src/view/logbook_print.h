#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "model/summary.h"

class CCar;
class IPrintSurface;

// The logbook for the tax office on paper ("Kniha jízd"), A4 landscape in
// printer device units (1/300 inch; the printable area 3390 wide and 2360
// high): the plate, make and model and the period at the top of every page;
// the journeys of the period with origin, purpose, kind (S/P), km, odometer
// before and after, driver and note; at the foot of every page the km of
// that page by kind; after the last journey the period's business and
// private km, the business share, the odometer at the start and end of the
// period, the period's refuelling with the average consumption, and a line
// for the signature.  A car with a history of changes has its closing date
// and head digest at the foot of every page (HistoryFooter).  One job named
// "Kniha jízd", printed also for a period without journeys (then its totals
// of zero).
void PrintLogbook(IPrintSurface& dc, const CCar& car, const SummaryPeriod& period);

namespace logbooklayout {
inline constexpr int kWidth = 3390;
inline constexpr int kRowHeight = 50;
inline constexpr int kRowsPerPage = 36;
} // namespace logbooklayout

