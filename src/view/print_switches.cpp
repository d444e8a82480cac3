/*
 * Turns the command line into a PrintSwitches. The first argument alone decides which switch
 * applies; -p and -pt then take a fixed number of arguments, while --pdf walks the rest, sorting
 * options from plain names. kind is set only after a form's checks pass, so a malformed switch
 * returns false with kind still None.
 */
#include "view/print_switches.h"

#include "view/print_fields.h"

namespace {

bool Is(const std::string& a, const char* dash, const char* slash)
{
    return a == dash || a == slash;
}

// Puts the option and its text before the parser's message, as in "--first 0: Please enter an
// integer between 1 and 10000."
bool Number(const std::string& option, const std::string& text, unsigned& out, std::string& error)
{
    std::string message;
    if (ParsePrintNumber(text, CPrintDlgData::kMinJourney, CPrintDlgData::kMaxJourney, out,
                         &message))
        return true;
    error = option + " " + text + ": " + message;
    return false;
}

} // namespace

bool ParsePrintSwitches(const std::vector<std::string>& args, PrintSwitches& out,
                        std::string& error)
{
    out = PrintSwitches();
    if (args.empty())
        return true;
    const std::string& sw = args[0];
    if (Is(sw, "-p", "/p")) {
        if (args.size() != 2) {
            error = "-p takes one document: -p FILE";
            return false;
        }
        out.kind = PrintSwitches::Print;
        out.file = args[1];
        return true;
    }
    if (Is(sw, "-pt", "/pt")) {
        if (args.size() != 3) {
            error = "-pt takes a document and a printer: -pt FILE PRINTER";
            return false;
        }
        out.kind = PrintSwitches::PrintTo;
        out.file = args[1];
        out.printer = args[2];
        return true;
    }
    // Not an error: true with kind None tells the caller that there is no print switch.
    if (sw != "--pdf")
        return true;
    std::vector<std::string> plain;
    // Record that an option was given, which the values cannot show: --first 1 equals the default.
    bool first = false, last = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--all") {
            out.range.m_allJourneys = true;
        } else if (a == "--first" || a == "--last") {
            if (i + 1 >= args.size()) {
                error = a + " needs a journey number";
                return false;
            }
            unsigned& field = a == "--first" ? out.range.m_firstJourney : out.range.m_lastJourney;
            // ++i steps over the number, so the loop does not take it for a file name.
            if (!Number(a, args[++i], field, error))
                return false;
            (a == "--first" ? first : last) = true;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            // A lone "-" lands here too, as a name rather than an option.
            plain.push_back(a);
        }
    }
    if (plain.size() != 2) {
        error = "--pdf takes the output and the document: --pdf OUT.pdf FILE";
        return false;
    }
    // Checked after the loop, so the order of the options does not matter.
    if (out.range.m_allJourneys && (first || last)) {
        error = "--all cannot go with --first or --last";
        return false;
    }
    out.kind = PrintSwitches::Pdf;
    out.output = plain[0];
    out.file = plain[1];
    return true;
}

const char* PrintSwitchesUsage()
{
    return "  -p FILE             print FILE on the default printer\n"
           "  -pt FILE PRINTER    print FILE on the named printer\n"
           "  --pdf OUT.pdf FILE [--first N] [--last M] [--all]\n"
           "                      write the printout of FILE (journeys N to M, by default\n"
           "                      1 to 65, or all of them) to OUT.pdf without a window\n";
}
