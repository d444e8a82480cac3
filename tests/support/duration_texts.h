#pragma once
// How each place that shows a journey's duration writes the same minutes:
// one row per place.  Durations keep whole hours past a day.
#include <cstddef>
#include <cstdint>

namespace durationtexts {

inline constexpr std::size_t kCount = 8;
inline constexpr std::uint32_t kMinutes[kCount] = {0, 59, 90, 1439, 1440, 1505, 64005, 4294967295u};

struct Place {
    const char* name;
    const char* texts[kCount];
};

inline constexpr Place kFormatDuration = {
    "FormatDuration", {"00:00", "00:59", "01:30", "23:59", "24:00", "25:05", "1066:45", "71582788:15"}};
inline constexpr Place kList = {
    "the list", {"00:00", "00:59", "01:30", "23:59", "24:00", "25:05", "1066:45", "71582788:15"}};
inline constexpr Place kPrintout = {
    "the printout", {"00:00", "00:59", "01:30", "23:59", "24:00", "25:05", "1066:45", "71582788:15"}};
inline constexpr Place kShow = {
    "jizdopis-cli show", {"0:00", "0:59", "1:30", "23:59", "24:00", "25:05", "1066:45", "71582788:15"}};
inline constexpr Place kTotals = {
    "the totals", {"0:00", "0:59", "1:30", "23:59", "24:00", "25:05", "1066:45", "71582788:15"}};

} // namespace durationtexts
