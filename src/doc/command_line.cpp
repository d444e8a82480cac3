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
    bool print = false, printTo = false, help = false, version = false;
    std::vector<std::string> params;
    for (const std::string& a : args) {
        const std::string low = Lower(a);
        if (low == "--help" || low == "-h" || low == "/?") {
            help = true;
        } else if (low == "--version") {
            version = true;
        } else if (low == "-p" || low == "/p") {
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
    if (help)
        info.action = CCommandLineInfo::ShowHelp;
    else if (version)
        info.action = CCommandLineInfo::ShowVersion;
    return info;
}

const char* CommandLineHelp()
{
    return "Použití: jizdopis [SOUBOR]\n"
           "Kniha jízd jednoho vozidla: cesty nahrané ze Stopovníku 2 nebo zapsané ručně.\n"
           "\n"
           "  jizdopis                 otevře nový dokument\n"
           "  jizdopis SOUBOR          otevře SOUBOR\n"
           "  jizdopis -p SOUBOR       vytiskne cesty SOUBORU na výchozí tiskárně a skončí\n"
           "  jizdopis -pt SOUBOR TISKÁRNA\n"
           "                           vytiskne cesty SOUBORU na uvedené tiskárně a skončí\n"
           "  jizdopis --pdf VÝSTUP.pdf SOUBOR [--first N] [--last M] [--all]\n"
           "                           zapíše seznam cest do PDF bez okna\n"
           "  jizdopis --report-pdf VÝSTUP.pdf SOUBOR [--by month|driver|type|day]\n"
           "                           [--from RRRR-MM-DD] [--to RRRR-MM-DD]\n"
           "                           zapíše přehled období do PDF bez okna\n"
           "  jizdopis --logbook-pdf VÝSTUP.pdf SOUBOR [--from RRRR-MM-DD] [--to RRRR-MM-DD]\n"
           "                           zapíše knihu jízd období do PDF bez okna\n"
           "  jizdopis --help          vypíše tuto nápovědu a skončí\n"
           "  jizdopis --version       vypíše verzi a skončí\n"
           "\n"
           "Nástroj pro příkazovou řádku: jizdopis-cli --help.\n";
}
