#pragma once
#include <string>
#include <vector>

// --logbook-pdf OUT.pdf FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD]: the
// logbook for the tax office of the period (all journeys when none is given)
// into a PDF file, without a window (and without a display).

// Whether the arguments (after the program name) ask for it.
bool WantsLogbookPdfCommand(int argc, char** argv);

// Reads the document and writes the logbook's printout into the PDF file.
// Needs a QGuiApplication.  Returns the exit status: 0 written, 1 the file
// could not be read or written (or the output is the document itself),
// 2 wrong arguments.  Messages go to standard error.
int RunLogbookPdfCommand(const std::vector<std::string>& args);
