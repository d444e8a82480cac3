/*
 * Joins the drawing of the period printouts to a Qt printer: each one goes to RunPrintJob as a
 * callback that draws on the surface it is given, with the message for a period without journeys.
 * The PDF variant runs the summary job inside PrintToPdf.
 */
#include "view/qt_summary_print_job.h"

#include <QPrinter>

#include "view/summary_print.h"

namespace {

QString NothingInPeriod() { return QStringLiteral("V období nejsou žádné cesty."); }

} // namespace

PrintResult PrintSummaryOn(QPrinter& printer, const CSummary& summary, const std::string& plate,
                           const std::string& footer)
{
    return RunPrintJob(
        printer, [&](IPrintSurface& dc) { PrintSummary(dc, summary, plate, footer); }, NothingInPeriod());
}

PrintResult PrintPeriodOn(QPrinter& printer, const CCar& car, const CSummary& summary)
{
    // For an empty period the callback starts no job, unlike the summary's, which still prints its
    // totals row.
    return RunPrintJob(
        printer, [&](IPrintSurface& dc) { PrintPeriodJourneys(car, dc, summary); }, NothingInPeriod());
}

PrintResult PrintSummaryToPdf(const CSummary& summary, const std::string& plate, const QString& path,
                              const std::string& footer)
{
    return PrintToPdf(path, [&](QPrinter& printer) { return PrintSummaryOn(printer, summary, plate, footer); });
}
