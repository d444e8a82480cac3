/*
 * Handles the --pdf command line from the raw arguments to the exit status. Parsing, the same-file
 * check and loading follow in that order, and a failure in one of them ends the run before
 * RunPdfSwitch is reached.
 */
#include "view/pdf_command.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "model/car.h"
#include "model/document_file.h"
#include "view/pdf_switch.h"
#include "view/print_commands.h"

bool WantsPdfCommand(int argc, char** argv)
{
    // argv[0] is the program name, so the search starts behind it.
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
    // The printout must not take the place of the document it prints.
    if (SameFile(sw.output, sw.file)) {
        std::fprintf(stderr, "jizdopis: %s je tentýž soubor jako dokument %s; PDF by jej přepsalo, nic nebylo zapsáno\n",
                     sw.output.c_str(), sw.file.c_str());
        return 1;
    }
    LoadResult read = LoadDocument(sw.file);
    if (read.Failed()) {
        std::fprintf(stderr, "jizdopis: %s: %s\n", sw.file.c_str(), read.message.c_str());
        return 1;
    }
    // Ownership moves out of the load result; the car must live until RunPdfSwitch returns, which
    // works on a reference to it.
    std::unique_ptr<CCar> car = std::move(read.car);
    if (!car)
        car = std::make_unique<CCar>(); // an empty file holds no journeys
    return RunPdfSwitch(sw, *car);
}
