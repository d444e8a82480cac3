#include "exchange/period_export.h"

#include <memory>

#include "exchange/journey_csv.h"
#include "exchange/journey_json.h"
#include "exchange/journey_xlsx.h"
#include "model/logbook.h"
#include "model/timeutil.h"
#include "model/car.h"

std::string ExportJourneys(const CCar& car, ExportFormat format, const SummaryPeriod& period)
{
    if (period.IsAll())
        return format == ExportFormat::Json ? CarToJson(car) : CarToCsv(car);
    CCar part;
    part.m_plate = car.m_plate;
    part.m_workFrom = car.m_workFrom;
    part.m_workTo = car.m_workTo;
    part.m_saturday = car.m_saturday;
    part.m_sunday = car.m_sunday;
    // Exactly the period's journeys, also in a list not in start order.
    for (int i : JourneysInPeriod(car, period))
        part.m_journeys.AddTail(std::make_unique<CJourney>(*car.m_journeys.GetAt(i)));
    part.Recount();
    return format == ExportFormat::Json ? CarToJson(part) : CarToCsv(part);
}

bool ExportJourneysXlsx(const CCar& car, const SummaryPeriod& period, const std::string& path, std::string& error)
{
    if (period.IsAll())
        return WriteCarXlsx(car, path, error);
    CCar part;
    part.m_plate = car.m_plate;
    part.m_workFrom = car.m_workFrom;
    part.m_workTo = car.m_workTo;
    part.m_saturday = car.m_saturday;
    part.m_sunday = car.m_sunday;
    part.m_make = car.m_make;
    const std::vector<int> rows = JourneysInPeriod(car, period);
    const int firstIndex = rows.empty() ? -1 : rows.front();
    const COdometerTable odometer(car);
    for (int i : rows) {
        auto j = std::make_unique<CJourney>(*car.m_journeys.GetAt(i));
        // The first journey's origin may be the one suggested by the journey
        // before the period: it is written as it is shown.
        // A destination is not bound to an origin's rules: one that could
        // not be typed as an origin (too long, a control character) is left
        // out rather than written as a value that no import takes.
        if (i == firstIndex && j->m_details.Get().Origin().empty()) {
            const COrigin o = EffectiveOrigin(car, i);
            if (!o.m_text.empty() && CheckDetailText(o.m_text, kMaxOrigin, "", false).empty())
                j->m_details.Edit().SetOrigin(o.m_text);
        }
        part.m_journeys.AddTail(std::move(j));
    }
    part.Recount();
    // The odometer as the whole car has it: a reading at the first journey's
    // start, then the readings after it.
    if (firstIndex >= 0) {
        const std::int32_t first = car.m_journeys.GetAt(firstIndex)->m_start;
        if (const auto km = odometer.AtStart(firstIndex))
            part.m_odometer.push_back({first, *km});
        for (const COdometerReading& r : car.m_odometer)
            if (r.m_at > first)
                part.m_odometer.push_back(r);
    }
    const int fromKey = period.from ? period.from->Key() : 0;
    const int toKey = period.to ? period.to->Key() : 99999999;
    for (const CRefuel& f : car.m_refuels) {
        const CTime t = StartInstant(f.m_at);
        const int key = t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
        if (key >= fromKey && key <= toKey)
            part.m_refuels.push_back(f);
    }
    return WriteCarXlsx(part, path, error);
}
