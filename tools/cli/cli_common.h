#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

// What every command of the tool shares: its messages, its output and the
// declaration of its arguments (which the simulated unit uses too).

// "jizdopis-cli: MESSAGE" on standard error.
void Error(const std::string& message);

// Writes text to standard output; false (with a message) when it fails.
bool WriteStdout(std::string_view text);

// A command's arguments, declared once: parsed with CLI11 (--opt value and
// --opt=value alike) and described by --help and the usage line.
class CCommandLine {
public:
    // command: the word after jizdopis-cli; help: what --help says after
    // the usage line and before the list of options.  program names the
    // tool in the usage line and in messages.
    CCommandLine(std::string command, std::string help, std::string program = "jizdopis-cli");
    ~CCommandLine();
    CCommandLine(const CCommandLine&) = delete;
    CCommandLine& operator=(const CCommandLine&) = delete;

    // An argument without a name (FILE), in the order of the command line.
    void Positional(const char* name, std::string& value, const char* description, bool required = true);
    // An option with a value: names such as "-o,--output" (the first is the
    // one the usage line shows), value the name of its value ("OUT").
    void Option(const char* names, const char* valueName, std::string& value, const char* description,
                bool required = false);
    // An option without a value.
    void Flag(const char* names, bool& value, const char* description);

    // Whether the option (by any of its names) or positional was given.
    bool Given(const char* name) const;

    // Parses the arguments after the command word.  Returns -1 when the
    // command goes on; otherwise the exit status: 0 after --help (printed on
    // standard output), 2 after a wrong argument (the problem and the usage
    // line on standard error).
    int Parse(const Args& args);

    // A wrong argument found after parsing: the problem and the usage line
    // on standard error; returns 2.
    int Fail(const std::string& problem = std::string()) const;

    // "usage: jizdopis-cli COMMAND ..." (without a newline).
    std::string Usage() const;
    // The whole text of --help.
    std::string Help() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
