/*
 * Turns a command line into a PDF of a period's totals. The arguments are split into options and
 * two plain names, the document is loaded, ComputeSummary groups its journeys, and the result is
 * printed to the output. The arguments are checked in full before the document is loaded, so a
 * mistake in them ends with status 2 and the usage text, while a failed load or print ends with 1.
 */
#include "view/qt_report_command.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "view/qt_pdf_command.h"
#include "model/car.h"
#include "model/summary.h"
#include "view/qt_summary_print_job.h"

namespace {

const char kUsage[] = "usage: jizdopis --report-pdf OUT.pdf FILE [--by month|driver|type|day]\n"
                      "                [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
                      "    write the totals of the period (all journeys when none is given) by\n"
                      "    month (the default), driver, journey type or day to OUT.pdf\n";

int Bad(const std::string& message)
{
    std::fprintf(stderr, "jizdopis: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

bool WantsReportPdfCommand(int argc, char** argv)
{
    // Starts after the program name; the option counts wherever it stands among the arguments.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--report-pdf") == 0)
            return true;
    return false;
}

int RunReportPdfCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> plain;
    SummaryGrouping by = SummaryGrouping::Month;
    SummaryPeriod period;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--report-pdf")
            continue;
        if (a == "--by" || a == "--from" || a == "--to") {
            if (i + 1 >= args.size())
                return Bad(a + " needs a value");
            std::string problem;
            // ++i takes the value together with its option, so the loop does not meet it again as
            // a name: after "--by day" the next argument looked at is the one behind "day".
            if (!ApplyPeriodOption(a, args[++i], by, period, problem))
                return Bad(problem);
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is one character long, so it does not come here but counts as a plain
            // name.
            return Bad("unknown option " + a + " with --report-pdf");
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 2)
        return Bad("--report-pdf takes the output and the document: --report-pdf OUT.pdf FILE");

    std::unique_ptr<CCar> car = LoadForPrintout(plain[0], plain[1]);
    if (!car)
        return 1;
    const CSummary summary = ComputeSummary(*car, by, period);
    const PrintResult r =
        PrintSummaryToPdf(summary, car->m_plate, QString::fromStdString(plain[0]), HistoryFooter(*car));
    if (!r.ok()) {
        std::fprintf(stderr, "jizdopis: %s\n", r.error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
