#include "doc/command_line.h"

#include <algorithm>
#include <cctype>

namespace {
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
} // namespace

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args)
{
    CCommandLineInfo info;
    bool print = false, printTo = false;
    std::vector<std::string> params;
    for (const std::string& a : args) {
        const std::string low = Lower(a);
        if (low == "-p" || low == "/p") {
            print = true;
        } else if (low == "-pt" || low == "/pt") {
            printTo = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // a shell switch or one we do not know: no effect
        } else {
            params.push_back(a);
        }
    }
    if (!params.empty()) {
        info.file = params[0];
        info.action = CCommandLineInfo::FileOpen;
    }
    if (printTo && !params.empty()) {
        info.action = CCommandLineInfo::FilePrintTo;
        if (params.size() > 1)
            info.printer = params[1];
        if (params.size() > 2)
            info.driver = params[2];
        if (params.size() > 3)
            info.port = params[3];
    } else if (print && !params.empty()) {
        info.action = CCommandLineInfo::FilePrint;
    }
    return info;
}
