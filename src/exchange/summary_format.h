#pragma once
#include <string>

#include "model/summary.h"

// The totals of a period for other programs and for the terminal, as
// `jizdopis-cli report` writes them.  plate is the car's (Windows-1250).

// One object, indented, ending in a newline:
//   { "plate", "from", "to" (YYYY-MM-DD or null), "by",
//     "groups": [ { "key", "journeys", "distance", "duration",
//                   "outsideJourneys", "outsideDistance", "businessDistance",
//                   "privateDistance", "unclassifiedDistance",
//                   "businessShare", "businessShareOfClassified" } ],
//     "total": { the same without "key" } }
// The shares are per cent with one decimal (model/summary.h BusinessShare),
// null where there is no share.
std::string SummaryToJson(const CSummary& summary, const std::string& plate);

// The dialect of the journeys' CSV: a header row with the JSON names, one
// row per group, then the totals with the key "total".
std::string SummaryToCsv(const CSummary& summary);

// The summary for a person's spreadsheet, as the summary window shows it:
// the same dialect (BOM, semicolons, CRLF), Czech headings, the groups'
// keys as the window names them, durations as hours:minutes, the totals
// row "Celkem".
std::string SummaryToCsvForPeople(const CSummary& summary);

// A table for the terminal, durations as hours:minutes.
std::string SummaryToTable(const CSummary& summary, const std::string& plate);
