#include "view/qt_logbook_command.h"

#include <cstdio>
#include <memory>

#include "model/car.h"
#include "model/summary.h"
#include "view/qt_logbook_print_job.h"
#include "view/qt_pdf_command.h"

int RunLogbookPdfCommand(const std::string& output, const std::string& file, const SummaryPeriod& period)
{
    // Refuses an output that would take the place of the document.
    std::unique_ptr<CCar> car = LoadForPrintout(output, file);
    if (!car)
        return 1;
    const PrintResult r = PrintLogbookToPdf(*car, period, QString::fromStdString(output));
    if (!r.ok()) {
        std::fprintf(stderr, "jizdopis: %s\n", r.error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
