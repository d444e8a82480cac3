#pragma once
#include <string>

#include "model/summary.h"

class CCar;

enum class ExportFormat { Csv, Json, Xlsx };

// The bytes of the export: exactly what `jizdopis-cli export` writes for the
// car, or for a car with the same settings that holds the journeys of the
// period alone.
// The spreadsheet is a file of its own: ExportJourneysXlsx.
std::string ExportJourneys(const CCar& car, ExportFormat format, const SummaryPeriod& period);

// The spreadsheet (exchange/journey_xlsx.h) of the car, or of the journeys
// of the period: the period's journeys with their details, odometer as in
// the whole car, the period's refuelling.  False with a Czech message.
bool ExportJourneysXlsx(const CCar& car, const SummaryPeriod& period, const std::string& path, std::string& error);
