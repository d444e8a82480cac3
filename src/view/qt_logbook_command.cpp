/*
 * Runs the logbook export from the command line: sorts the arguments into period options and plain
 * names, loads the car, then hands it to PrintLogbookToPdf. All arguments are checked before the
 * document is loaded, so a wrong one ends with status 2 without reading it. Load and print
 * failures end with 1.
 */
#include "view/qt_logbook_command.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "model/car.h"
#include "model/summary.h"
#include "view/qt_logbook_print_job.h"
#include "view/qt_pdf_command.h"

namespace {

const char kUsage[] = "usage: jizdopis --logbook-pdf OUT.pdf FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
                      "    write the logbook of the period (all journeys when none is given) to OUT.pdf\n";

int Bad(const std::string& message)
{
    std::fprintf(stderr, "jizdopis: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

bool WantsLogbookPdfCommand(int argc, char** argv)
{
    // Starts at 1 to skip the program name and goes on through the other arguments, so the switch
    // need not come first.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--logbook-pdf") == 0)
            return true;
    return false;
}

int RunLogbookPdfCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> plain;
    SummaryPeriod period;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--logbook-pdf")
            continue;
        if (a == "--from" || a == "--to") {
            if (i + 1 >= args.size())
                return Bad(a + " needs a value");
            // ApplyPeriodOption also takes a grouping, which this command has no use for.
            SummaryGrouping unused = SummaryGrouping::Month;
            std::string problem;
            if (!ApplyPeriodOption(a, args[++i], unused, period, problem))
                return Bad(problem);
        } else if (a.size() > 1 && a[0] == '-') {
            return Bad("unknown option " + a + " with --logbook-pdf");
        } else {
            plain.push_back(a);
        }
    }
    // Plain names count by position: the first is the output, the second the document.
    if (plain.size() != 2)
        return Bad("--logbook-pdf takes the output and the document: --logbook-pdf OUT.pdf FILE");

    // Refuses an output that would take the place of the document.
    std::unique_ptr<CCar> car = LoadForPrintout(plain[0], plain[1]);
    if (!car)
        return 1;
    const PrintResult r = PrintLogbookToPdf(*car, period, QString::fromStdString(plain[0]));
    if (!r.ok()) {
        std::fprintf(stderr, "jizdopis: %s\n", r.error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
