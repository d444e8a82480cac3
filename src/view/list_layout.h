#pragma once
#include <algorithm>
#include <array>
#include <cstddef>

#include "view/surface.h"

// Geometry and colours of the journey table, in device pixels.
namespace listlayout {

struct Column {
    const char* header; // Windows-1250
    int textX;          // x of the header and cell texts
    int lineX;          // x of the grid line at the column's left
};

inline constexpr std::array<Column, 6> kColumns{{
    {"\xC8\xEDslo", 5, 1},        // number
    {"C\xEDl cesty", 55, 45},     // destination
    {"\xD8idi\xE8", 285, 270},    // driver
    {"Km", 450, 435},             // distance
    {"\xC8" "as vyjet\xED", 515, 500}, // start
    {"Doba", 655, 640},           // duration
}};

inline constexpr int kHeaderY = 5;
inline constexpr int kFirstRowY = 30;
inline constexpr int kRowHeight = 16;
inline constexpr int kRightBorder = 695;
inline constexpr int kBandLeft = 5;
inline constexpr int kTableWidth = 700;
// The longest duration text the "Doba" column holds in the list font.
inline constexpr std::size_t kDurationFits = 6; // "999:59"

// The top of journey row `index` (0 for the first journey).
inline constexpr int RowTop(int index) { return kFirstRowY + kRowHeight * index; }
// The vertical scroll position that brings journey row `index` into sight
// of a window `height` pixels high now scrolled to `scrollY`: scrollY itself
// when the whole row is in sight, else one that puts the row in the middle.
inline constexpr int ScrollYToShowRow(int index, int scrollY, int height)
{
    const int y = RowTop(index);
    if (y >= scrollY && y + kRowHeight <= scrollY + height)
        return scrollY;
    return std::max(0, y - height / 2);
}

inline constexpr Rgb kHeaderText{0, 0, 0};
inline constexpr Rgb kRowBackground{255, 255, 255};
inline constexpr Rgb kOutsideWorkText{100, 100, 255};
inline constexpr Rgb kSaturdayText{255, 0, 150};
inline constexpr Rgb kSundayText{255, 0, 0};
inline constexpr Rgb kBandInterrupted{250, 150, 250};
inline constexpr Rgb kBandPause{200, 200, 250};
inline constexpr Rgb kBandBlocked{150, 255, 150};
inline constexpr Rgb kBandSelected{100, 100, 200};

} // namespace listlayout
