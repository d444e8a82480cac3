#pragma once
#include <string>
#include <vector>

#include "view/print_range.h"

// The command line's PDF switch:
//   --pdf OUT.pdf FILE [--first N] [--last M] [--all]
// writes the printout of FILE to OUT.pdf without a window or a dialog.  The
// range is taken as the print range dialog would take it: 1 to 65 unless
// told otherwise, numbers from 1 to 10000, --all for every journey.
struct PdfSwitch {
    bool present = false;  // --pdf was given
    std::string output;
    std::string file;
    CPrintDlgData range = DefaultPrintDlgData();
};

// Reads the arguments after the program name.  Returns false with an
// English message when --pdf is given with a malformed rest; present is
// false when there is no --pdf.
bool ParsePdfSwitch(const std::vector<std::string>& args, PdfSwitch& out, std::string& error);

// The usage text of the switch.
const char* PdfSwitchUsage();
