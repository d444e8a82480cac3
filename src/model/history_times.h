#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/summary.h"
#include "model/timeutil.h"

struct CHistory;

// The times of the history's entries as people see them.  The file keeps
// each entry's time in UTC (seconds since 1970); the window, the printouts
// and the tool's table show it in local time, and the days people type are
// local days, as everywhere else in the program.

// The local date of an entry's time.
CDate EntryLocalDay(std::int64_t time);
// "1. 3. 2026 14:05" (local time, the Czech date as the program shows it).
std::string EntryLocalTime(std::int64_t time);
// "2026-03-01 14:05" (local time, the export's form of a journey's start).
std::string EntryLocalIso(std::int64_t time);

// The entries a history window shows: those of the journey with that number
// (0: all; an entry about several journeys counts for each it lists) made on
// the local days from .. to (open where not given), newest first, as
// indices into entries.
std::vector<std::size_t> FilterHistoryByLocalDays(const CHistory& history, std::int64_t journey,
                                                  const std::optional<CDate>& from, const std::optional<CDate>& to);
