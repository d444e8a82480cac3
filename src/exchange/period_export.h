#pragma once
#include <string>

#include "model/summary.h"

class CCar;

enum class ExportFormat { Csv, Json, Xlsx };

// The bytes of the export: exactly what `jizdopis-cli export` writes for the
// car, or with `--from`/`--to` for the journeys of the period (each with its
// number in the document, its origin and odometer as in the whole car) and
// the readings and refuelling of the period (exchange/journey_json.h
// CExportPart).
// The spreadsheet is a file of its own: ExportJourneysXlsx.
std::string ExportJourneys(const CCar& car, ExportFormat format, const SummaryPeriod& period);

// The spreadsheet (exchange/journey_xlsx.h) of the car, or of the period as
// above.  False with a Czech message.
bool ExportJourneysXlsx(const CCar& car, const SummaryPeriod& period, const std::string& path, std::string& error);
