#include "view/print_range.h"

CPrintDlgData DefaultPrintDlgData()
{
    CPrintDlgData d;
    d.m_allJourneys = false;
    d.m_firstJourney = 1;
    d.m_lastJourney = 65;
    return d;
}

std::optional<PrintRange> ResolvePrintRange(const CPrintDlgData& data, int count)
{
    if (count < 0)
        count = 0;
    long long first = data.m_firstJourney;
    long long last = data.m_lastJourney;
    if (data.m_allJourneys) {
        first = 1;
        last = count;
    } else if (count <= last) {
        last = count;
    }
    // A single journey is a range too: a car of one journey must be printable.
    if (first < 1 || first > last)
        return std::nullopt;
    return PrintRange{static_cast<int>(first), static_cast<int>(last)};
}
