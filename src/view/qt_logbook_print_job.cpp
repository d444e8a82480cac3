/*
 * Prints the logbook with the printer in landscape, using an object whose lifetime bounds the
 * change. The PDF path goes through the same function as a given printer.
 */
#include "view/qt_logbook_print_job.h"

#include <QPageLayout>
#include <QPrinter>

#include "view/logbook_print.h"

CLandscapeForLogbook::CLandscapeForLogbook(QPrinter& printer) :
    m_printer(printer), m_orientation(static_cast<int>(printer.pageLayout().orientation()))
{
    // The old orientation was read in the initializer list, before this overwrites it.
    m_printer.setPageOrientation(QPageLayout::Landscape);
}

CLandscapeForLogbook::~CLandscapeForLogbook()
{
    m_printer.setPageOrientation(static_cast<QPageLayout::Orientation>(m_orientation));
}

PrintResult PrintLogbookOn(QPrinter& printer, const CCar& car, const SummaryPeriod& period)
{
    // Lives until RunPrintJob has returned; within an outer CLandscapeForLogbook it puts back
    // landscape, the orientation it found.
    CLandscapeForLogbook landscape(printer);
    return RunPrintJob(
        printer, [&](IPrintSurface& dc) { PrintLogbook(dc, car, period); },
        QStringLiteral("V období nejsou žádné cesty."));
}

PrintResult PrintLogbookToPdf(const CCar& car, const SummaryPeriod& period, const QString& path)
{
    return PrintToPdf(path, [&](QPrinter& printer) { return PrintLogbookOn(printer, car, period); });
}
