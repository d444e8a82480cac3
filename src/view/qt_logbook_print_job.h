#pragma once
#include <QString>

#include "model/summary.h"
#include "view/qt_print_job.h"

class CCar;
class QPrinter;

// The logbook's printout ("Kniha jízd") onto a printer, a PDF file or the
// print preview, A4 landscape.  The printer is turned to landscape for the
// job and given back as it was.
PrintResult PrintLogbookOn(QPrinter& printer, const CCar& car, const SummaryPeriod& period);
// Turns the printer to landscape until the object goes (for the printer
// dialog and the preview, which show the page before the job).
class CLandscapeForLogbook {
public:
    explicit CLandscapeForLogbook(QPrinter& printer);
    ~CLandscapeForLogbook();
    CLandscapeForLogbook(const CLandscapeForLogbook&) = delete;
    CLandscapeForLogbook& operator=(const CLandscapeForLogbook&) = delete;

private:
    QPrinter& m_printer;
    int m_orientation;
};
// The printout into a PDF file (A4 landscape) without a window; needs a
// QGuiApplication.
PrintResult PrintLogbookToPdf(const CCar& car, const SummaryPeriod& period, const QString& path);
