#pragma once

// The grid of a printed page in printer device units, shared by the
// printout of the journeys and that of a period's totals: 60 rows a page
// under a header row, the page number at the foot.
namespace printlayout {

inline constexpr int kRowsPerPage = 60;
inline constexpr int kLeft = 1;
inline constexpr int kRight = 2280;
inline constexpr int kTop = 1;
inline constexpr int kHeaderTop = 65;
inline constexpr int kHeaderBottom = 125;
inline constexpr int kHeaderTextY = 69;
inline constexpr int kFirstRowY = 130;
inline constexpr int kRowHeight = 50;
inline constexpr int kPageNumberX = 1000, kPageNumberY = 3200;
// The history's closing date and head digest, under the page number.
inline constexpr int kFooterX = kLeft, kFooterY = 3260;

} // namespace printlayout
