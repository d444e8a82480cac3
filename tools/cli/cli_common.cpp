/*
 * Prints the messages and output of commands and parses their arguments with CLI11. Each
 * declaration registers an option with the CLI11 app and appends an item, and the usage line and
 * help are built from these items in declaration order. Parse stores values through the references
 * given at declaration, so those variables must still exist then. Declare everything first, then
 * call Parse, and ask Given only after it.
 */
#include "cli_common.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>

void Error(const std::string& message)
{
    std::fprintf(stderr, "jizdopis-cli: %s\n", message.c_str());
}

bool WriteStdout(std::string_view text)
{
    // fwrite may only fill the buffer, so a full disk can show up as late as the flush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        Error(std::string("cannot write the output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

struct CCommandLine::Impl {
    // One declared argument, for the usage line and --help.
    struct Item {
        std::string shown;       // "FILE", "--format json|csv", "[-o OUT]"
        std::string names;       // as declared ("-o,--output OUT")
        std::string description;
        // Owned by app, so it stays valid as long as this Impl does.
        CLI::Option* option = nullptr;
    };
    std::string command;
    std::string help;
    std::string program;
    // Must stay below command and program: members are initialized in declaration order, and the
    // app's name is put together from those two.
    CLI::App app;
    std::vector<Item> items;

    Impl(std::string c, std::string h, std::string p)
        : command(std::move(c)), help(std::move(h)), program(std::move(p)), app("", program + " " + command)
    {
        app.set_help_flag("-h,--help");
        // Keeps an argument such as /dev/ttyS0 a value on Windows too, where CLI11 would otherwise
        // read a leading slash as an option.
        app.allow_windows_style_options(false);
        app.positionals_at_end(false);
    }
};

CCommandLine::CCommandLine(std::string command, std::string help, std::string program)
    : m(std::make_unique<Impl>(std::move(command), std::move(help), std::move(program)))
{
}

// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
CCommandLine::~CCommandLine() = default;

void CCommandLine::Positional(const char* name, std::string& value, const char* description, bool required)
{
    CLI::Option* o = m->app.add_option(name, value, description);
    if (required)
        o->required();
    m->items.push_back({required ? std::string(name) : "[" + std::string(name) + "]", name, description, o});
}

namespace {

// The first of names such as "-o,--output".
std::string FirstName(const char* names)
{
    const std::string s = names;
    // Without a comma find gives npos, and substr then returns the whole string.
    return s.substr(0, s.find(','));
}

// Names such as "-o,--output" as "-o, --output".
std::string ListedNames(const char* names)
{
    std::string s = names;
    // Stepping by 2 passes the comma and the new space; otherwise the same comma would be found
    // for ever.
    for (std::size_t at = 0; (at = s.find(',', at)) != std::string::npos; at += 2)
        s.replace(at, 1, ", ");
    return s;
}

} // namespace

void CCommandLine::Option(const char* names, const char* valueName, std::string& value, const char* description,
                          bool required)
{
    CLI::Option* o = m->app.add_option(names, value, description);
    // An option given twice is no error: the last value counts.
    o->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    o->type_name(valueName);
    if (required)
        o->required();
    // "-o,--output" with "OUT" is shown as "[-o OUT]" in the usage line when optional, and as "-o,
    // --output OUT" in the help.
    const std::string shown = FirstName(names) + " " + valueName;
    m->items.push_back(
        {required ? shown : "[" + shown + "]", ListedNames(names) + " " + valueName, description, o});
}

void CCommandLine::Flag(const char* names, bool& value, const char* description)
{
    CLI::Option* o = m->app.add_flag(names, value, description);
    m->items.push_back({"[" + FirstName(names) + "]", ListedNames(names), description, o});
}

// An option given with an empty value counts as given, which lets a command tell it from one left
// out. A name that was never declared yields false, so a misspelt one goes unnoticed.
bool CCommandLine::Given(const char* name) const
{
    for (const Impl::Item& i : m->items)
        if (i.option->check_name(name))
            return i.option->count() > 0;
    return false;
}

std::string CCommandLine::Usage() const
{
    std::string line = "usage: " + m->program + (m->command.empty() ? "" : " " + m->command);
    for (const Impl::Item& i : m->items)
        line += " " + i.shown;
    return line;
}

std::string CCommandLine::Help() const
{
    std::string text = Usage() + "\n";
    if (!m->help.empty())
        text += "\n" + m->help;
    std::size_t width = 0;
    for (const Impl::Item& i : m->items)
        width = std::max(width, i.names.size());
    if (!m->items.empty())
        text += "\n";
    // Each description wrapped at 79 columns beside the names.
    const std::size_t indent = width + 4;
    for (const Impl::Item& i : m->items) {
        std::string line = "  " + i.names + std::string(width - i.names.size() + 2, ' ');
        std::size_t used = indent;
        for (std::size_t at = 0; at < i.description.size();) {
            std::size_t end = i.description.find(' ', at);
            if (end == std::string::npos)
                end = i.description.size();
            const std::string word = i.description.substr(at, end - at);
            // With indent 20 and used 70, a word of 8 letters still fits (70 + 1 + 8 = 79) and one
            // of 9 starts a new line. The first word of a line is placed whatever its length, so a
            // very long one runs over instead of looping.
            if (used > indent && used + 1 + word.size() > 79) {
                text += line + "\n";
                line = std::string(indent, ' ');
                used = indent;
            } else if (used > indent) {
                line += ' ';
                ++used;
            }
            line += word;
            used += word.size();
            at = end + 1;
        }
        text += line + "\n";
    }
    return text;
}

int CCommandLine::Fail(const std::string& problem) const
{
    if (!problem.empty())
        std::fprintf(stderr, "%s: %s\n", m->program.c_str(), problem.c_str());
    std::fprintf(stderr, "%s\n", Usage().c_str());
    return 2;
}

int CCommandLine::Parse(const Args& args)
{
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // Throws CallForHelp for -h or --help, which has to be caught before ParseError, its base
        // class.
        m->app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        std::fputs(Help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        return Fail(m->command.empty() ? std::string(e.what()) : m->command + ": " + e.what());
    }
    // Not 0, which already means that help was printed and the command should end.
    return -1;
}
