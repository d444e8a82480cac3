#pragma once
#include <string>

#include "view/print_range.h"

// The command line's PDF switch:
//   --pdf OUT.pdf FILE [--first N] [--last M] [--all]
// writes the printout of FILE to OUT.pdf without a window or a dialog.  The
// range is taken as the print range dialog would take it: 1 to 65 unless
// told otherwise, numbers from 1 to 10000, --all for every journey.  The
// program's command line (doc/command_line.h) reads it.
struct PdfSwitch {
    bool present = false;  // --pdf was given
    std::string output;
    std::string file;
    CPrintDlgData range = DefaultPrintDlgData();
};
