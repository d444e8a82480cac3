#pragma once
#include <string>
#include <vector>

#include "model/summary.h"

class CCar;
class IPrintSurface;

// The printouts of a period, in printer device units like the journeys'
// printout (1/300 inch, 2280 wide, 60 rows of 50 per page).

// The summary: a title with the grouping, the plate and the period, a table
// of the groups, the totals row "Celkem" at the end, pages numbered
// "Strana: %d".  One job named "Přehled cest", also for no groups (then the
// totals row alone).
// footer: a line at the foot of every page (the history's closing date and
// head digest, model/history.h HistoryFooter), UTF-8; none when empty.
void PrintSummary(IPrintSurface& dc, const CSummary& summary, const std::string& plate,
                  const std::string& footer = std::string());

// The journeys of the summary's period (exactly those its totals count,
// each with its number in the list) as the journeys' printout has them, and
// under the last row the period's totals.  Nothing (no job) when the period
// holds no journey.
void PrintPeriodJourneys(const CCar& car, IPrintSurface& dc, const CSummary& summary);

// The journeys' printout of the journeys at the given list indices, in that
// order, with a line of text (Windows-1250) under the last row
// (view/car_print.cpp).
void PrintJourneysWithTotals(const CCar& car, IPrintSurface& dc, const std::vector<int>& indices,
                             const std::string& totals);
