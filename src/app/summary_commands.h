#pragma once
#include <string>

#include "exchange/period_export.h"

class CJizdopisDoc;
class CJizdopisView;
class CMainFrame;

// The period commands of the "Auto" menu: "Přehled..." (the summary window)
// and "Exportovat..." (the journeys, all or of a period, as CSV, JSON or a
// spreadsheet).  The summary window shows its journeys in view; frame is
// the windows' parent.
void InstallSummaryCommands(CMainFrame& frame, CJizdopisView* view, CJizdopisDoc& doc);
