#pragma once
#include <memory>
#include <string>
#include <vector>

class CCar;

// Whether the arguments (after the program name) ask for --pdf: the program
// then runs without a window (and without a display).
bool WantsPdfCommand(int argc, char** argv);

// Carries out --pdf OUT.pdf FILE [--first N] [--last M] [--all]: reads the
// document, writes its printout to the PDF file.  Needs a QGuiApplication.
// Returns the program's exit status (0 written, 1 failed, 2 bad arguments);
// messages go to standard error.
int RunPdfCommand(const std::vector<std::string>& args);

// Reads the document file for a printout into output, the one way both PDF
// commands take: an output that would take the place of the document (or
// of its lock or rescue file) is refused before anything is read.  The car
// (a new one for an empty file), or null after the message on standard error.
std::unique_ptr<CCar> LoadForPrintout(const std::string& output, const std::string& file);
