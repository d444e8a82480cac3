#include "doc/logbook_edit.h"

#include <algorithm>

#include "doc/jizdopis_doc.h"

namespace {

void Changed(CJizdopisDoc& doc, LogbookChange kind)
{
    doc.SetModifiedFlag(true);
    if (doc.logbookChanged)
        doc.logbookChanged(kind);
}

} // namespace

std::vector<CDetailsChange> SetJourneyDetails(CJizdopisDoc& doc, const std::vector<CDetailsChange>& changes)
{
    std::vector<CDetailsChange> before;
    if (!doc.m_car)
        return before;
    for (const CDetailsChange& c : changes) {
        CJourney* j = doc.m_car->m_journeys.GetAt(c.index);
        if (!j || j->m_details.Get() == c.details)
            continue;
        before.push_back({c.index, j->m_details.Get()});
        j->m_details.Set(c.details);
    }
    if (!before.empty())
        Changed(doc, LogbookChange::JourneyDetails);
    return before;
}

bool SetCarMake(CJizdopisDoc& doc, const std::string& make)
{
    if (!doc.m_car || doc.m_car->m_make == make)
        return false;
    doc.m_car->m_make = make;
    Changed(doc, LogbookChange::Make);
    return true;
}

bool SetOdometerReadings(CJizdopisDoc& doc, std::vector<COdometerReading> readings)
{
    std::stable_sort(readings.begin(), readings.end(),
                     [](const COdometerReading& a, const COdometerReading& b) { return a.m_at < b.m_at; });
    if (!doc.m_car || doc.m_car->m_odometer == readings)
        return false;
    doc.m_car->m_odometer = std::move(readings);
    Changed(doc, LogbookChange::OdometerReadings);
    return true;
}

bool SetRefuels(CJizdopisDoc& doc, std::vector<CRefuel> refuels)
{
    std::stable_sort(refuels.begin(), refuels.end(), [](const CRefuel& a, const CRefuel& b) { return a.m_at < b.m_at; });
    if (!doc.m_car || doc.m_car->m_refuels == refuels)
        return false;
    doc.m_car->m_refuels = std::move(refuels);
    Changed(doc, LogbookChange::Refuels);
    return true;
}
