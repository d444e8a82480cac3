#include "view/summary_print_job.h"

#include <QPageSize>
#include <QPrinter>
#include <functional>

#include "view/qt_print_surface.h"
#include "view/summary_print.h"

namespace {

PrintResult Run(QPrinter& printer, const std::function<void(IPrintSurface&)>& draw)
{
    PrintResult result;
    CQtPrintSurface surface(printer);
    draw(surface);
    if (!surface.Started()) {
        result.status = PrintResult::NothingToPrint;
        result.error = QStringLiteral("V období nejsou žádné cesty.");
        return result;
    }
    if (surface.Failed()) {
        result.status = PrintResult::Refused;
        result.error = QStringLiteral("The printer could not begin the print job.");
        return result;
    }
    result.status = PrintResult::Printed;
    result.pages = surface.PageCount();
    return result;
}

} // namespace

PrintResult PrintSummaryOn(QPrinter& printer, const CSummary& summary, const std::string& plate)
{
    return Run(printer, [&](IPrintSurface& dc) { PrintSummary(dc, summary, plate); });
}

PrintResult PrintPeriodOn(QPrinter& printer, const CCar& car, const CSummary& summary)
{
    return Run(printer, [&](IPrintSurface& dc) { PrintPeriodJourneys(car, dc, summary); });
}

PrintResult PrintSummaryToPdf(const CSummary& summary, const std::string& plate, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    CQtPrintSurface::PreparePrinter(printer);
    PrintResult result = PrintSummaryOn(printer, summary, plate);
    if (result.status == PrintResult::Refused)
        result.error = QStringLiteral("Cannot write the PDF file %1.").arg(path);
    return result;
}
