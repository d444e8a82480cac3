#pragma once
#include <string>
#include <vector>

#include "view/print_range.h"

// The print switches of the program's command line:
//   -p FILE                     print FILE on the default printer and end
//   -pt FILE PRINTER            print FILE on the named printer and end
//   --pdf OUT.pdf FILE [--first N] [--last M] [--all]
//                               write the printout of FILE to OUT.pdf, no window
// "/p" and "/pt" are taken as well.  Anything else is not a print switch.
struct PrintSwitches {
    enum Kind { None, Print, PrintTo, Pdf };
    Kind kind = None;
    std::string file;      // the document to print
    std::string printer;   // -pt
    std::string output;    // --pdf
    CPrintDlgData range = DefaultPrintDlgData(); // --pdf: the range as the dialog would take it
};

// Finds the print switches among the arguments (without the program name).
// Returns false with an English message when a print switch is malformed;
// kind is None when there is none.
bool ParsePrintSwitches(const std::vector<std::string>& args, PrintSwitches& out,
                        std::string& error);

// The usage lines of the print switches, for --help.
const char* PrintSwitchesUsage();
