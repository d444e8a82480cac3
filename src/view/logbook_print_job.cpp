/*
 * Prints the logbook through a QPrinter, either the caller's or one set up here for an A4 PDF.
 * Both ways meet in PrintLogbookOn, which turns the page to landscape for the length of the job
 * and hands the drawing to RunPrintJob as a callback.
 */
#include "view/logbook_print_job.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "view/logbook_print.h"
#include "view/qt_print_surface.h"

CLandscapeForLogbook::CLandscapeForLogbook(QPrinter& printer)
    : m_printer(printer), m_orientation(static_cast<int>(printer.pageLayout().orientation()))
{
    m_printer.setPageOrientation(QPageLayout::Landscape);
}

CLandscapeForLogbook::~CLandscapeForLogbook()
{
    m_printer.setPageOrientation(static_cast<QPageLayout::Orientation>(m_orientation));
}

PrintResult PrintLogbookOn(QPrinter& printer, const CCar& car, const SummaryPeriod& period)
{
    // Has to stay alive across the RunPrintJob call: its destructor gives the printer its former
    // orientation back on leaving the function.
    CLandscapeForLogbook landscape(printer);
    return RunPrintJob(printer, [&](IPrintSurface& dc) { PrintLogbook(dc, car, period); },
                       QStringLiteral("V období nejsou žádné cesty."));
}

PrintResult PrintLogbookToPdf(const CCar& car, const SummaryPeriod& period, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    CQtPrintSurface::PreparePrinter(printer);
    PrintResult result = PrintLogbookOn(printer, car, period);
    // A refused job gets a message naming the path; other outcomes keep the error they came with.
    if (result.status == PrintResult::Refused)
        result.error = QStringLiteral("Cannot write the PDF file %1.").arg(path);
    return result;
}
