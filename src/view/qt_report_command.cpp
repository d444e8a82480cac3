#include "view/qt_report_command.h"

#include <cstdio>
#include <memory>

#include "view/qt_pdf_command.h"
#include "model/car.h"
#include "model/summary.h"
#include "view/qt_summary_print_job.h"

int RunReportPdfCommand(const std::string& output, const std::string& file, SummaryGrouping by,
                        const SummaryPeriod& period)
{
    std::unique_ptr<CCar> car = LoadForPrintout(output, file);
    if (!car)
        return 1;
    const CSummary summary = ComputeSummary(*car, by, period);
    const PrintResult r = PrintSummaryToPdf(summary, car->m_plate, QString::fromStdString(output), HistoryFooter(*car));
    if (!r.ok()) {
        std::fprintf(stderr, "jizdopis: %s\n", r.error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
