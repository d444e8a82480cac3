#pragma once
#include <QString>
#include <functional>

#include "view/print_range.h"

class CCar;
class IPrintSurface;
class QPrinter;

// The outcome of a print job.
struct PrintResult {
    enum Status { Printed, NothingToPrint, Refused };
    Status status = NothingToPrint;
    int pages = 0;
    QString error; // English, for the user, unless Printed
    bool ok() const { return status == Printed; }
};

// Runs draw on a surface over the printer as one job.  A draw that starts
// no page gives NothingToPrint with the message nothing; a printer that
// will not begin gives Refused.
PrintResult RunPrintJob(QPrinter& printer, const std::function<void(IPrintSurface&)>& draw, const QString& nothing);

// Runs job on a printer that writes the PDF file path (A4), set up by
// CQtPrintSurface::PreparePrinter, without a window; needs a
// QGuiApplication.  A printer that will not begin gives Refused with "Cannot
// write the PDF file PATH.".
PrintResult PrintToPdf(const QString& path, const std::function<PrintResult(QPrinter&)>& job);

// Prints the journeys of the range onto the printer as one job named
// "Tisk cest".  The printer should have been set up by
// CQtPrintSurface::PreparePrinter.
PrintResult PrintCar(CCar& car, QPrinter& printer, PrintRange range);

// Prints the journeys of the range into a PDF file (A4), without a window.
// Needs a QGuiApplication.  A range without journeys writes no file.
PrintResult PrintCarToPdf(CCar& car, PrintRange range, const QString& path);
