#pragma once
#include <QString>
#include <string>

#include "model/summary.h"
#include "view/qt_print_job.h"

class CCar;
class QPrinter;

// The printouts of a period onto a printer (or a PDF file, or the print
// preview), set up by CQtPrintSurface::PreparePrinter like the journeys'.

// The summary's table as one job named "Přehled cest".
PrintResult PrintSummaryOn(QPrinter& printer, const CSummary& summary, const std::string& plate,
                           const std::string& footer = std::string());
// The period's journeys with the totals under the last row ("Tisk cest").
PrintResult PrintPeriodOn(QPrinter& printer, const CCar& car, const CSummary& summary);
// The summary into a PDF file (A4), without a window; needs a
// QGuiApplication.
PrintResult PrintSummaryToPdf(const CSummary& summary, const std::string& plate, const QString& path,
                              const std::string& footer = std::string());
