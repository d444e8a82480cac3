/*
 * Prints a range of a car's journeys through a surface wrapped around the printer, and reads the
 * outcome from that surface afterwards. The PDF path sets up its own printer, then goes through
 * the same job.
 */
#include "view/print_job.h"

#include <QPageSize>
#include <QPrinter>

#include "model/car.h"
#include "view/qt_print_surface.h"

PrintResult PrintCar(CCar& car, QPrinter& printer, PrintRange range)
{
    PrintResult result;
    CQtPrintSurface surface(printer);
    car.Print(surface, range.first, range.last);
    // Asked before Failed, so a surface that never started counts as nothing to print.
    if (!surface.Started()) {
        result.status = PrintResult::NothingToPrint;
        result.error = QStringLiteral("There are no journeys in the range to print.");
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

PrintResult PrintCarToPdf(CCar& car, PrintRange range, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    CQtPrintSurface::PreparePrinter(printer);
    PrintResult result = PrintCar(car, printer, range);
    // Only a refusal gets the text naming the path; an empty range keeps PrintCar's message.
    if (result.status == PrintResult::Refused)
        result.error = QStringLiteral("Cannot write the PDF file %1.").arg(path);
    return result;
}
