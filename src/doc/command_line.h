#pragma once
#include <string>
#include <vector>

// What the program was asked to do on its command line.
struct CCommandLineInfo {
    enum Action {
        FileNew,     // no file named
        FileOpen,    // open the named file
        FilePrint,   // -p FILE: print the file on the default printer and end
        FilePrintTo, // -pt FILE PRINTER [DRIVER PORT]: print on the named printer and end
        ShowHelp,    // --help, -h, /?: print how to call the program and end, no window
        ShowVersion, // --version: print the version and end, no window
    };
    Action action = FileNew;
    std::string file;
    std::string printer;
    std::string driver;
    std::string port;
};

// Reads the arguments after the program name.  Switches start with "-" (or
// "/" for the print switches "/p" and "/pt"); the first other argument is the
// file.  Switches of the desktop shell ("dde", "Embedding", "Automation",
// "Unregister", "Unregserver") are accepted and have no effect.  --help
// (also -h, /?) wins over everything else, then --version.
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args);

// What --help prints (UTF-8, ends with a newline).
const char* CommandLineHelp();
