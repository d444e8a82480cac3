#pragma once
#include <memory>
#include <string>
#include <vector>

class CCar;

struct PdfSwitch;

// Carries out --pdf OUT.pdf FILE [--first N] [--last M] [--all] (the
// command line read by doc/command_line.h): reads the document, writes its
// printout to the PDF file.  Needs a QGuiApplication.  Returns the
// program's exit status (0 written, 1 failed); messages go to standard error.
int RunPdfCommand(const PdfSwitch& sw);

// Reads the document file for a printout into output, the one way both PDF
// commands take: an output that would take the place of the document (or
// of its lock or rescue file) is refused before anything is read.  The car
// (a new one for an empty file), or null after the message on standard error.
std::unique_ptr<CCar> LoadForPrintout(const std::string& output, const std::string& file);
