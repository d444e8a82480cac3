#pragma once
#include <string>

#include "model/summary.h"

// --report-pdf OUT.pdf FILE [--by month|driver|type|day|kind] [--from YYYY-MM-DD]
// [--to YYYY-MM-DD]: the printout of the period's totals without a window
// (and without a display), as --pdf writes the journeys'.

// Reads the document and writes the summary's printout into the PDF file
// output (the command line read by doc/command_line.h).  Needs a
// QGuiApplication.  Returns the exit status: 0 written, 1 the file could not
// be read or written.  A period without journeys still prints its totals
// row of zeros.  Messages go to standard error.
int RunReportPdfCommand(const std::string& output, const std::string& file, SummaryGrouping by,
                        const SummaryPeriod& period);
