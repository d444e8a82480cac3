/*
 * Runs the command-line export of the logbook: one function looks for the switch in the raw
 * arguments, the other parses them, loads the document and prints it to a PDF. The arguments are
 * checked in full before the document is read, and it is loaded before printing begins. Bad
 * arguments give status 2 with the usage text, later failures status 1.
 */
#include "view/logbook_command.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "model/car.h"
#include "model/document_file.h"
#include "model/summary.h"
#include "view/logbook_print_job.h"

namespace {

const char kUsage[] =
    "usage: jizdopis --logbook-pdf OUT.pdf FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "    write the logbook of the period (all journeys when none is given) to OUT.pdf\n";

int Bad(const std::string& message)
{
    std::fprintf(stderr, "jizdopis: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

bool WantsLogbookPdfCommand(int argc, char** argv)
{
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
            // The index moves on to the value, so the loop does not take it for a path, while a
            // still refers to the option. For --from 2024-01-31, v is the date and the next pass
            // starts behind it. A repeated option overwrites the earlier date.
            const std::string& v = args[++i];
            CDate d;
            if (!ParseDate(v, d))
                return Bad(a + " " + v + ": not a date YYYY-MM-DD that exists");
            (a == "--from" ? period.from : period.to) = d;
        } else if (a.size() > 1 && a[0] == '-') {
            return Bad("unknown option " + a + " with --logbook-pdf");
        } else {
            // A lone "-" and an empty argument land here too and count as paths.
            plain.push_back(a);
        }
    }
    if (plain.size() != 2)
        return Bad("--logbook-pdf takes the output and the document: --logbook-pdf OUT.pdf FILE");

    // The printout must not take the place of the document it prints.
    if (SameFile(plain[0], plain[1])) {
        std::fprintf(stderr, "jizdopis: %s je tentýž soubor jako dokument %s; PDF by jej přepsalo, nic nebylo zapsáno\n",
                     plain[0].c_str(), plain[1].c_str());
        return 1;
    }
    LoadResult read = LoadDocument(plain[1]);
    if (read.Failed()) {
        std::fprintf(stderr, "jizdopis: %s: %s\n", plain[1].c_str(), read.message.c_str());
        return 1;
    }
    // A load can succeed without yielding a car; an empty one then takes its place, so the pointer
    // can be dereferenced below.
    std::unique_ptr<CCar> car = read.car ? std::move(read.car) : std::make_unique<CCar>();
    const PrintResult r = PrintLogbookToPdf(*car, period, QString::fromStdString(plain[0]));
    if (!r.ok()) {
        std::fprintf(stderr, "jizdopis: %s\n", r.error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
