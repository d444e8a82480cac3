#pragma once
#include <string>
#include <vector>

#include "model/summary.h"
#include "view/pdf_switch.h"

// What the program was asked to do on its command line.
struct CCommandLineInfo {
    enum Action {
        FileNew,     // no file named
        FileOpen,    // open the named file
        FilePrint,   // -p FILE: print the file on the default printer and end
        FilePrintTo, // -pt FILE PRINTER [DRIVER PORT]: print on the named printer and end
        ShowHelp,    // --help, -h, /?: print how to call the program and end, no window
        ShowVersion, // --version: print the version and end, no window
        Pdf,         // --pdf OUT.pdf FILE [--first N] [--last M] [--all]
        ReportPdf,   // --report-pdf OUT.pdf FILE [--by ...] [--from ...] [--to ...]
        LogbookPdf,  // --logbook-pdf OUT.pdf FILE [--from ...] [--to ...]
        Wrong,       // wrong arguments: error and usage say what
    };
    Action action = FileNew;
    std::string file;
    std::string printer;
    std::string driver;
    std::string port;
    // The PDF switches: the output and the range of --pdf (pdf.file is file),
    // the grouping and the period of --report-pdf and --logbook-pdf.
    PdfSwitch pdf;
    SummaryGrouping by = SummaryGrouping::Month;
    SummaryPeriod period;
    // Wrong: the problem (English) and the usage lines that fit it.
    std::string error;
    std::string usage;

    bool WithoutWindow() const { return action == Pdf || action == ReportPdf || action == LogbookPdf; }
};

// Reads the arguments after the program name.  The print switches of old
// ("-p", "/p", "-pt", "/pt", in any case) and "/?" are read first, as they
// always were: switches start with "-" or "/", the first other argument is
// the file.  Switches of the desktop shell ("dde", "Embedding",
// "Automation", "Unregister", "Unregserver") are accepted and have no
// effect.  Everything else is read with CLI11, as the tool reads its
// arguments: "--opt value" and "--opt=value" alike.  --help (also -h, /?)
// wins over everything else, then --version.
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args);

// What --help prints (UTF-8, ends with a newline).
const char* CommandLineHelp();

// The --pdf part of the command line: false with an English message when
// --pdf is given with a malformed rest; out.present is false without --pdf.
bool ParsePdfSwitch(const std::vector<std::string>& args, PdfSwitch& out, std::string& error);
