/*
 * Runs a drawing as one print job and turns the surface's state into a PrintResult. The car's
 * printout and the PDF output are layers over RunPrintJob: PrintToPdf supplies a printer that
 * writes a file, and PrintCar supplies the drawing.
 */
#include "view/qt_print_job.h"

#include <QPageSize>
#include <QPrinter>

#include "model/car.h"
#include "view/qt_print_surface.h"

PrintResult RunPrintJob(QPrinter& printer, const std::function<void(IPrintSurface&)>& draw, const QString& nothing)
{
    PrintResult result;
    CQtPrintSurface surface(printer);
    draw(surface);
    // StartDoc marks the job as started before it tries the printer, so a refused printer passes
    // this test and is caught by the next one. Swapping in a single test would lose the
    // difference.
    if (!surface.Started()) {
        result.status = PrintResult::NothingToPrint;
        result.error = nothing;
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

PrintResult PrintCar(CCar& car, QPrinter& printer, PrintRange range)
{
    return RunPrintJob(
        printer, [&](IPrintSurface& dc) { car.Print(dc, range.first, range.last); },
        QStringLiteral("There are no journeys in the range to print."));
}

PrintResult PrintToPdf(const QString& path, const std::function<PrintResult(QPrinter&)>& job)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    CQtPrintSurface::PreparePrinter(printer);
    // The file is opened only when the job begins its document, so a job that never starts one
    // leaves the path alone.
    PrintResult result = job(printer);
    if (result.status == PrintResult::Refused)
        result.error = QStringLiteral("Cannot write the PDF file %1.").arg(path);
    return result;
}

PrintResult PrintCarToPdf(CCar& car, PrintRange range, const QString& path)
{
    return PrintToPdf(path, [&](QPrinter& printer) { return PrintCar(car, printer, range); });
}
