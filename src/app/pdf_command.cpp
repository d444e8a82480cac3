/*
 * Prints a document to PDF from the command line: the parsed arguments name the file, the loaded
 * car goes to RunPdfSwitch, and a bad command line returns 2, a failed load 1.
 */
#include "app/pdf_command.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/doc_file.h"
#include "model/car.h"
#include "view/pdf_switch.h"
#include "view/print_commands.h"

bool WantsPdfCommand(int argc, char** argv)
{
    // Starts at 1, because argv[0] holds the program's own name, not an argument.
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
    std::unique_ptr<CCar> car;
    const FileResult read = CreateDocumentFile()->Load(sw.file, car);
    if (!read.ok()) {
        std::fprintf(stderr, "jizdopis: %s: %s\n", sw.file.c_str(), read.message.c_str());
        return 1;
    }
    if (!car)
        car = std::make_unique<CCar>(); // an empty file holds no journeys
    return RunPdfSwitch(sw, *car);
}
