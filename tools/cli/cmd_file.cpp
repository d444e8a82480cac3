#include <cstdio>

#include "commands.h"

namespace {
int NotYet(const char* what)
{
    std::fprintf(stderr, "jizdopis-cli: %s is not available in this build\n", what);
    return 1;
}
} // namespace

int CmdShow(const Args&) { return NotYet("show"); }
int CmdExport(const Args&) { return NotYet("export"); }
int CmdImport(const Args&) { return NotYet("import"); }
