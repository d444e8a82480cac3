/*
 * Carries out a PDF printout asked for on the command line. The arguments are parsed first, then
 * the document is checked against the output path and loaded, and the car goes on to RunPdfSwitch.
 * Each step that fails has its message written to standard error and ends the run before the next
 * begins.
 */
#include "view/qt_pdf_command.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "model/car.h"
#include "fileio/output_check.h"
#include "model/document_file.h"
#include "view/pdf_switch.h"
#include "view/qt_print_commands.h"

bool WantsPdfCommand(int argc, char** argv)
{
    // Starts at 1 to pass over the program name. The match is exact, so "--pdf=out.pdf" does not
    // count.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--pdf") == 0)
            return true;
    return false;
}

int RunPdfCommand(const std::vector<std::string>& args)
{
    PdfSwitch sw;
    std::string error;
    if (!ParsePdfSwitch(args, sw, error)) {
        std::fprintf(stderr, "jizdopis: %s\n\n%s", error.c_str(), PdfSwitchUsage());
        return 2;
    }
    std::unique_ptr<CCar> car = LoadForPrintout(sw.output, sw.file);
    // LoadForPrintout has already written the message, so only the status is left to give.
    if (!car)
        return 1;
    return RunPdfSwitch(sw, *car);
}

std::unique_ptr<CCar> LoadForPrintout(const std::string& output, const std::string& file)
{
    // The printout must not take the place of the document it prints.
    const SOutputClash clash = CheckOutput(output, {file});
    if (clash.kind == EOutputClash::Input) {
        std::fprintf(stderr,
                     "jizdopis: %s je tentýž soubor jako dokument %s; PDF by jej přepsalo, nic nebylo zapsáno\n",
                     output.c_str(), file.c_str());
        return nullptr;
    }
    // The clashes left over get the general message; the one with the document itself was worded
    // above, since it names both files.
    if (clash) {
        std::fprintf(stderr, "jizdopis: %s\n", OutputClashMessage(clash, "PDF", output).c_str());
        return nullptr;
    }
    LoadResult read = LoadDocument(file);
    if (read.Failed()) {
        std::fprintf(stderr, "jizdopis: %s: %s\n", file.c_str(), read.message.c_str());
        if (!read.savedCopy.empty())
            std::fprintf(stderr, "jizdopis: %s\n", SavedCopyMessage(file, read.savedCopy).c_str());
        return nullptr;
    }
    // An empty file holds no journeys.
    return read.car ? std::move(read.car) : std::make_unique<CCar>();
}
