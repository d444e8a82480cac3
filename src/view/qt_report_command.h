#pragma once
#include <string>
#include <vector>

// --report-pdf OUT.pdf FILE [--by month|driver|type|day|kind] [--from YYYY-MM-DD]
// [--to YYYY-MM-DD]: the printout of the period's totals without a window
// (and without a display), as --pdf writes the journeys'.

// Whether the arguments (after the program name) ask for it.
bool WantsReportPdfCommand(int argc, char** argv);

// Reads the document and writes the summary's printout into the PDF file.
// Needs a QGuiApplication.  Returns the exit status: 0 written, 1 the file
// could not be read or written, 2 wrong arguments (a malformed or
// impossible date among them).  A period without journeys still prints its
// totals row of zeros.  Messages go to standard error.
int RunReportPdfCommand(const std::vector<std::string>& args);
