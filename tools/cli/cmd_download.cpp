#include <cstdio>

#include "commands.h"

int CmdDownload(const Args&)
{
    std::fprintf(stderr, "jizdopis-cli: download is not available in this build\n");
    return 1;
}
