/*
 * Turns the program's arguments into one CCommandLineInfo holding the action to take and its data.
 * ParseCommandLine first scans the arguments to choose between two readers: old print switches go
 * to ParseOldStyle, the rest to CLI11. Afterwards the rules CLI11 does not know are checked: one
 * PDF switch at a time, the options that fit it, and the number of files. Errors leave through
 * Wrong(), which adds the usage lines that suit the switch.
 */
#include "doc/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <tuple>

#include "dialogs/ddx.h"

namespace {

// The cast to unsigned char matters: tolower is undefined for the negative values that bytes of
// accented letters can have. Callers compare the result but keep the original argument, since file
// names may depend on case.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The forms of the command line, each a line of the usage.
const char kUsageWindow[] = "jizdopis [FILE] | -p FILE | -pt FILE PRINTER\n";
const char kUsagePdf[] = "jizdopis --pdf OUT.pdf FILE [--first N] [--last M] [--all]\n";
const char kUsageReport[] =
    "jizdopis --report-pdf OUT.pdf FILE [--by month|driver|type|day|kind] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n";
const char kUsageLogbook[] = "jizdopis --logbook-pdf OUT.pdf FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n";
const char kUsageHelp[] = "jizdopis --help | --version\n";

// "usage: " before the first of the lines, its width of blanks before the others.
std::string Usage(const std::string& lines)
{
    std::string out;
    std::size_t at = 0;
    while (at < lines.size()) {
        const std::size_t end = lines.find('\n', at);
        // The first line gets "usage: " and the others seven blanks, so "a\nb\n" becomes "usage:
        // a\n       b\n". Every line must end in a newline: otherwise find gives npos, end + 1
        // wraps to 0 and the loop starts over.
        out += (at == 0 ? "usage: " : "       ") + lines.substr(at, end - at + 1);
        at = end + 1;
    }
    return out;
}

// Expects lower case. Only one leading character is cut, so "-dde" and "/dde" match while "--dde"
// does not.
bool IsShellSwitch(const std::string& low)
{
    if (low.size() < 2 || (low[0] != '-' && low[0] != '/'))
        return false;
    const std::string name = low.substr(1);
    return name == "dde" || name == "embedding" || name == "automation" || name == "unregister" ||
           name == "unregserver";
}

// One such argument is enough to send the whole line to ParseOldStyle, unless a PDF switch is
// there too.
bool IsOldStyle(const std::string& low)
{
    return low == "-p" || low == "/p" || low == "-pt" || low == "/pt" || low == "/?";
}

bool IsHelp(const std::string& low) { return low == "--help" || low == "-h" || low == "/?"; }

// The command line as it was always read: the print switches of old.
CCommandLineInfo ParseOldStyle(const std::vector<std::string>& args)
{
    CCommandLineInfo info;
    bool print = false, printTo = false, help = false, version = false;
    std::vector<std::string> params;
    for (const std::string& a : args) {
        const std::string low = Lower(a);
        if (IsHelp(low)) {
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
            // Plain words are told apart by position alone: file, printer, driver, port. The
            // switch may stand before or after them.
            params.push_back(a);
        }
    }
    if (!params.empty()) {
        info.file = params[0];
        info.action = CCommandLineInfo::FileOpen;
    }
    // -pt wins over -p when both are given. Without a file neither has an effect.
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
    // Help and version come last so that they override opening and printing; help wins over
    // version.
    if (help)
        info.action = CCommandLineInfo::ShowHelp;
    else if (version)
        info.action = CCommandLineInfo::ShowVersion;
    return info;
}

// Works on a copy of info, so whatever was filled in before the error, such as pdf.present, still
// reaches the caller.
CCommandLineInfo Wrong(CCommandLineInfo info, std::string error, std::string usage)
{
    info.action = CCommandLineInfo::Wrong;
    info.error = std::move(error);
    info.usage = Usage(usage);
    return info;
}

// A journey number of --first or --last, as the print range dialog takes it.
bool JourneyNumber(const std::string& option, const std::string& text, unsigned& out, std::string& error)
{
    std::uint32_t value = 0;
    if (auto message = ddx::ParseUIntInRange(text, CPrintDlgData::kMinJourney, CPrintDlgData::kMaxJourney, value)) {
        // Puts the option and its text before the reason, as in "--first abc: ...". On failure out
        // keeps its value.
        error = option + " " + text + ": " + *message;
        return false;
    }
    out = value;
    return true;
}

} // namespace

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args)
{
    std::vector<std::string> rest;
    bool oldStyle = false, pdfSwitch = false, help = false, pdfNamed = false;
    // The usage lines of the switch named, or all of them.
    std::string usageNamed;
    for (const std::string& a : args) {
        const std::string low = Lower(a);
        // Cuts off an attached value, so "--PDF=Out.pdf" is recognised as "--pdf". With no '=' the
        // whole argument is the name.
        const std::string name = low.substr(0, low.find('='));
        oldStyle = oldStyle || IsOldStyle(low);
        pdfNamed = pdfNamed || name == "--pdf";
        if (name == "--pdf" || name == "--report-pdf" || name == "--logbook-pdf") {
            pdfSwitch = true;
            usageNamed += name == "--pdf" ? kUsagePdf : name == "--report-pdf" ? kUsageReport : kUsageLogbook;
        }
        help = help || IsHelp(low);
        // CLI11 would reject these dash switches as unknown, so they are dropped before it sees
        // them.
        if (!IsShellSwitch(low))
            rest.push_back(a);
    }
    // ParseOldStyle gets the full args, not rest, as it does its own skipping.
    if (oldStyle && !pdfSwitch)
        return ParseOldStyle(args);
    if (usageNamed.empty())
        usageNamed = std::string(kUsageWindow) + kUsagePdf + kUsageReport + kUsageLogbook + kUsageHelp;

    CCommandLineInfo info;
    CLI::App app("", "jizdopis");
    // Removes CLI11's own help flag, which would throw during parsing and would clash with the
    // plain flag added below.
    app.set_help_flag();
    // Keeps an argument that starts with '/' a file name, such as an absolute path, and not an
    // option.
    app.allow_windows_style_options(false);
    app.positionals_at_end(false);
    bool helpFlag = false, version = false, all = false;
    std::vector<std::string> plain;
    std::string pdf, report, logbook, first, last, by, from, to;
    app.add_flag("-h,--help", helpFlag)->ignore_case();
    app.add_flag("--version", version)->ignore_case();
    app.add_option("FILE", plain);
    // A switch's output follows it ("--pdf OUT.pdf FILE", "--pdf=OUT.pdf"),
    // or comes first of the two names after it.
    CLI::Option* pdfOption = app.add_option("--pdf", pdf)->expected(0, 1)->ignore_case();
    CLI::Option* reportOption = app.add_option("--report-pdf", report)->expected(0, 1)->ignore_case();
    CLI::Option* logbookOption = app.add_option("--logbook-pdf", logbook)->expected(0, 1)->ignore_case();
    CLI::Option* firstOption = app.add_option("--first", first)->ignore_case();
    CLI::Option* lastOption = app.add_option("--last", last)->ignore_case();
    CLI::Option* allOption = app.add_flag("--all", all)->ignore_case();
    CLI::Option* byOption = app.add_option("--by", by)->ignore_case();
    CLI::Option* fromOption = app.add_option("--from", from)->ignore_case();
    CLI::Option* toOption = app.add_option("--to", to)->ignore_case();

    // CLI11 takes a vector of arguments from its back, so the order has to be reversed.
    std::vector<std::string> reversed(rest.rbegin(), rest.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Help asked for anywhere wins over an error elsewhere on the line.
        if (help) {
            info.action = CCommandLineInfo::ShowHelp;
            return info;
        }
        // After a failed parse the option counts cannot be relied on, so the result of the first
        // scan is used.
        info.pdf.present = pdfNamed;
        return Wrong(info, e.what(), usageNamed);
    }
    if (!plain.empty())
        info.file = plain[0];
    // The scan's flag is needed besides helpFlag: next to a PDF switch, "/?" reaches CLI11 as a
    // plain word.
    if (helpFlag || help) {
        info.action = CCommandLineInfo::ShowHelp;
        return info;
    }
    if (version) {
        info.action = CCommandLineInfo::ShowVersion;
        return info;
    }

    // Counts how many different PDF switches were used. Note that pdf.present below stands for
    // --pdf alone, not for the other two.
    const int switches =
        (pdfOption->count() ? 1 : 0) + (reportOption->count() ? 1 : 0) + (logbookOption->count() ? 1 : 0);
    info.pdf.present = pdfOption->count() > 0;
    if (switches > 1)
        return Wrong(info, "--pdf, --report-pdf and --logbook-pdf go one at a time",
                     std::string(kUsagePdf) + kUsageReport + kUsageLogbook);
    // Without a PDF switch the line may only open a document, so an option such as --first is an
    // error and not silently ignored.
    if (switches == 0) {
        for (CLI::Option* o : {firstOption, lastOption, allOption, byOption, fromOption, toOption}) {
            if (o->count())
                return Wrong(info, o->get_name() + " goes with a PDF switch",
                             std::string(kUsageWindow) + kUsagePdf + kUsageReport + kUsageLogbook + kUsageHelp);
        }
        if (plain.size() > 1)
            return Wrong(info, "the program opens one file: " + plain[1] + " is one too many",
                         std::string(kUsageWindow) + kUsageHelp);
        info.action = plain.empty() ? CCommandLineInfo::FileNew : CCommandLineInfo::FileOpen;
        return info;
    }

    const std::string name = pdfOption->count() ? "--pdf" : reportOption->count() ? "--report-pdf" : "--logbook-pdf";
    const std::string usage = pdfOption->count() ? kUsagePdf : reportOption->count() ? kUsageReport : kUsageLogbook;
    std::string output = pdfOption->count() ? pdf : reportOption->count() ? report : logbook;
    // A switch may come without its value, as in "--pdf --all out.pdf kniha". Then output is
    // empty, "out.pdf" is taken from the front of plain and "kniha" remains as the document.
    if (output.empty() && !plain.empty()) {
        output = plain.front();
        plain.erase(plain.begin());
    }
    // Exactly one name must be left. "--pdf out.pdf" alone fails here, because the only name went
    // to the output.
    if (output.empty() || plain.size() != 1)
        return Wrong(info, name + " takes the output and the document: " + name + " OUT.pdf FILE", usage);
    info.file = plain[0];
    info.pdf.output = output;
    info.pdf.file = info.file;

    // The options of the other switches.
    const std::vector<CLI::Option*> allowed =
        pdfOption->count()      ? std::vector<CLI::Option*>{firstOption, lastOption, allOption}
        : reportOption->count() ? std::vector<CLI::Option*>{byOption, fromOption, toOption}
                                : std::vector<CLI::Option*>{fromOption, toOption};
    // CLI11 accepts all these options together, so "--pdf" with "--from" is refused only here.
    for (CLI::Option* o : {firstOption, lastOption, allOption, byOption, fromOption, toOption}) {
        if (o->count() && std::find(allowed.begin(), allowed.end(), o) == allowed.end())
            return Wrong(info, "unknown option " + o->get_name() + " with " + name, usage);
    }

    std::string problem;
    if (pdfOption->count()) {
        info.action = CCommandLineInfo::Pdf;
        info.pdf.range.m_allJourneys = all;
        // The count is checked first so that an omitted option keeps the default of the range.
        if (firstOption->count() && !JourneyNumber("--first", first, info.pdf.range.m_firstJourney, problem))
            return Wrong(info, problem, usage);
        if (lastOption->count() && !JourneyNumber("--last", last, info.pdf.range.m_lastJourney, problem))
            return Wrong(info, problem, usage);
        // Comes after both numbers are read, so a malformed number is reported before this
        // conflict.
        if (all && (firstOption->count() || lastOption->count()))
            return Wrong(info, "--all cannot go with --first or --last", usage);
        return info;
    }
    info.action = reportOption->count() ? CCommandLineInfo::ReportPdf : CCommandLineInfo::LogbookPdf;
    // Options are applied in this fixed order, whatever their order on the line, and the first bad
    // value ends the parse. --by cannot be set here for --logbook-pdf, since the check above
    // refuses it.
    for (const auto& [option, o, value] :
         {std::tuple{"--by", byOption, &by}, {"--from", fromOption, &from}, {"--to", toOption, &to}}) {
        if (o->count() && !ApplyPeriodOption(option, *value, info.by, info.period, problem))
            return Wrong(info, problem, usage);
    }
    return info;
}

bool ParsePdfSwitch(const std::vector<std::string>& args, PdfSwitch& out, std::string& error)
{
    const CCommandLineInfo info = ParseCommandLine(args);
    // Both outputs are written on failure as well. A valid line without --pdf also returns true,
    // so callers need out.present to tell whether the switch was used.
    out = info.pdf;
    error = info.error;
    return info.action != CCommandLineInfo::Wrong;
}

// This text is separate from the kUsage lines shown with errors, so a changed switch has to be
// edited in both places.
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
           "  jizdopis --report-pdf VÝSTUP.pdf SOUBOR [--by month|driver|type|day|kind]\n"
           "                           [--from RRRR-MM-DD] [--to RRRR-MM-DD]\n"
           "                           zapíše přehled období do PDF bez okna\n"
           "  jizdopis --logbook-pdf VÝSTUP.pdf SOUBOR [--from RRRR-MM-DD] [--to RRRR-MM-DD]\n"
           "                           zapíše knihu jízd období do PDF bez okna\n"
           "  jizdopis --help          vypíše tuto nápovědu a skončí\n"
           "  jizdopis --version       vypíše verzi a skončí\n"
           "\n"
           "Přepínač s hodnotou se píše „--from 2024-01-01“ i „--from=2024-01-01“.\n"
           "Nástroj pro příkazovou řádku: jizdopis-cli --help.\n";
}
