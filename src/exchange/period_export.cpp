#include "exchange/period_export.h"

#include <memory>

#include "exchange/journey_csv.h"
#include "exchange/journey_json.h"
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
