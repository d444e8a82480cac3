/*
 * Chooses the writer for an export: a period that covers everything goes to it without a part, any
 * other is first cut to a CExportPart.
 */
#include "exchange/period_export.h"

#include "exchange/journey_csv.h"
#include "exchange/journey_json.h"
#include "exchange/journey_xlsx.h"
#include "model/car.h"

std::string ExportJourneys(const CCar& car, ExportFormat format, const SummaryPeriod& period)
{
    if (period.IsAll())
        return format == ExportFormat::Json ? CarToJson(car) : CarToCsv(car);
    const CExportPart part = ExportPartOf(car, period);
    return format == ExportFormat::Json ? CarToJson(car, &part) : CarToCsv(car, &part);
}

bool ExportJourneysXlsx(const CCar& car, const SummaryPeriod& period, const std::string& path, std::string& error)
{
    if (period.IsAll())
        return WriteCarXlsx(car, path, error);
    const CExportPart part = ExportPartOf(car, period);
    // The part is a local passed by pointer, so it has to outlive the call.
    return WriteCarXlsx(car, path, error, &part);
}
