#pragma once
#include <string>
#include <vector>

// Whether the arguments (after the program name) ask for --pdf: the program
// then runs without a window (and without a display).
bool WantsPdfCommand(int argc, char** argv);

// Carries out --pdf OUT.pdf FILE [--first N] [--last M] [--all]: reads the
// document, writes its printout to the PDF file.  Needs a QGuiApplication.
// Returns the program's exit status (0 written, 1 failed, 2 bad arguments);
// messages go to standard error.
int RunPdfCommand(const std::vector<std::string>& args);
