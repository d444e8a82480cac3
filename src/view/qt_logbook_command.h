#pragma once
#include <string>

#include "model/summary.h"

// --logbook-pdf OUT.pdf FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD]: the
// logbook for the tax office of the period (all journeys when none is given)
// into a PDF file, without a window (and without a display).

// Reads the document and writes the logbook's printout into the PDF file
// output (the command line read by doc/command_line.h).  Needs a
// QGuiApplication.  Returns the exit status: 0 written, 1 the file could not
// be read or written (or the output is the document itself).  Messages go
// to standard error.
int RunLogbookPdfCommand(const std::string& output, const std::string& file, const SummaryPeriod& period);
