#pragma once
#include <string>

#include "dialogs/qt_export_dlg.h"
#include "model/summary.h"

class CCar;
class CMainFrame;
class CJizdopisDoc;
class QMenu;

// The period commands of the "Auto" menu: "Přehled..." (the summary window)
// and "Exportovat..." (the journeys, all or of a period, as CSV or JSON).
void InstallSummaryCommands(CMainFrame& frame, CJizdopisDoc& doc, QMenu* menu);

// The bytes of the export: exactly what `jizdopis-cli export` writes for the
// car, or for a car with the same settings that holds the journeys of the
// period alone.
std::string ExportJourneys(const CCar& car, ExportFormat format, const SummaryPeriod& period);
