/*
 * Runs the period printouts as jobs on a Qt printer, passing the drawing to RunPrintJob as a
 * callback together with the message for an empty period. For a file it sets up an A4 PDF printer
 * first and then prints the summary on it like on any other printer.
 */
#include "view/summary_print_job.h"

#include <QPageSize>
#include <QPrinter>
#include <functional>

#include "view/qt_print_surface.h"
#include "view/summary_print.h"

namespace {

QString NothingInPeriod() { return QStringLiteral("V období nejsou žádné cesty."); }

} // namespace

PrintResult PrintSummaryOn(QPrinter& printer, const CSummary& summary, const std::string& plate,
                           const std::string& footer)
{
    return RunPrintJob(printer, [&](IPrintSurface& dc) { PrintSummary(dc, summary, plate, footer); },
                       NothingInPeriod());
}

PrintResult PrintPeriodOn(QPrinter& printer, const CCar& car, const CSummary& summary)
{
    return RunPrintJob(printer, [&](IPrintSurface& dc) { PrintPeriodJourneys(car, dc, summary); }, NothingInPeriod());
}

PrintResult PrintSummaryToPdf(const CSummary& summary, const std::string& plate, const QString& path,
                              const std::string& footer)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Comes after the page size, so that the margins are asked for on an A4 page.
    CQtPrintSurface::PreparePrinter(printer);
    PrintResult result = PrintSummaryOn(printer, summary, plate, footer);
    // Only a refused job has its message replaced by one naming the path; other results go back as
    // the job gave them.
    if (result.status == PrintResult::Refused)
        result.error = QStringLiteral("Cannot write the PDF file %1.").arg(path);
    return result;
}
