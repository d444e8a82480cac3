#pragma once
#include <string>

#include "model/summary.h"

class CCar;

enum class ExportFormat { Csv, Json };

// The bytes of the export: exactly what `jizdopis-cli export` writes for the
// car, or for a car with the same settings that holds the journeys of the
// period alone.
std::string ExportJourneys(const CCar& car, ExportFormat format, const SummaryPeriod& period);
