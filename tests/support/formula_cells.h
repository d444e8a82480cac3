#pragma once
// Texts that a spreadsheet would take for a formula, and the CSV cell each
// must become: quoted, with a leading ' so that it stays text.  One table for
// every place that writes CSV; the last row needs no guard.
#include <memory>

#include "model/car.h"

namespace formulacells {

struct Cell {
    const char* text; // a destination or a driver (ASCII)
    const char* csv;  // its CSV cell
};

inline constexpr Cell kCells[] = {
    {"=1+1", "\"'=1+1\""},
    {"+420 777 123 456", "\"'+420 777 123 456\""},
    {"-2+3", "\"'-2+3\""},
    {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
    {"\t=1", "\"'\t=1\""},
    {"\r=1", "\"'\r=1\""},
    {"Praha=1", "\"Praha=1\""},
};

// A car of one journey (2003-05-14 07:30, 12 km, 30 min, type B) with text
// as its destination and its driver.
inline std::unique_ptr<CCar> CarWith(const char* text)
{
    auto car = std::make_unique<CCar>();
    auto j = std::make_unique<CJourney>(1770150);
    j->m_type = 'B';
    j->m_destination = text;
    j->m_driver = text;
    j->m_distance = 12;
    j->m_duration = 30;
    car->InsertSorted(std::move(j));
    return car;
}

} // namespace formulacells
