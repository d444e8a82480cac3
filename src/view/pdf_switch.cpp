/*
 * Turns the --pdf arguments into a PdfSwitch, or into an error text when they do not form a valid
 * command. The loop accepts options in any order and collects the rest as paths; rules that span
 * several arguments are checked once it has seen them all. The two paths are stored last, so they
 * stay empty on failure.
 */
#include "view/pdf_switch.h"

#include <algorithm>
#include <cstdint>

#include "dialogs/ddx.h"

namespace {

// Parses one journey number within the limits of the range dialog's data. A returned message means
// failure, and out then keeps its earlier value.
bool Number(const std::string& option, const std::string& text, unsigned& out, std::string& error)
{
    std::uint32_t value = 0;
    if (auto message = ddx::ParseUIntInRange(text, CPrintDlgData::kMinJourney,
                                             CPrintDlgData::kMaxJourney, value)) {
        error = option + " " + text + ": " + *message;
        return false;
    }
    out = value;
    return true;
}

} // namespace

bool ParsePdfSwitch(const std::vector<std::string>& args, PdfSwitch& out, std::string& error)
{
    out = PdfSwitch();
    // Without the switch this still succeeds, with present left false, so a caller has to look at
    // present as well as the result.
    if (std::find(args.begin(), args.end(), "--pdf") == args.end())
        return true;
    out.present = true;
    std::vector<std::string> plain;
    // These record that a bound was typed, which its value cannot show: --first 1 leaves the same
    // number as the default, yet still conflicts with --all.
    bool first = false, last = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--pdf") {
            continue;
        } else if (a == "--all") {
            out.range.m_allJourneys = true;
        } else if (a == "--first" || a == "--last") {
            if (i + 1 >= args.size()) {
                error = a + " needs a journey number";
                return false;
            }
            unsigned& field = a == "--first" ? out.range.m_firstJourney : out.range.m_lastJourney;
            if (!Number(a, args[++i], field, error))
                return false;
            (a == "--first" ? first : last) = true;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a + " with --pdf";
            return false;
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 2) {
        error = "--pdf takes the output and the document: --pdf OUT.pdf FILE";
        return false;
    }
    if (out.range.m_allJourneys && (first || last)) {
        error = "--all cannot go with --first or --last";
        return false;
    }
    out.output = plain[0];
    out.file = plain[1];
    return true;
}

const char* PdfSwitchUsage()
{
    return "usage: jizdopis [FILE]\n"
           "       jizdopis -p FILE            print FILE on the default printer\n"
           "       jizdopis -pt FILE PRINTER   print FILE on the named printer\n"
           "       jizdopis --pdf OUT.pdf FILE [--first N] [--last M] [--all]\n"
           "           write the printout of FILE (journeys N to M, by default 1 to 65,\n"
           "           or all of them) to OUT.pdf without a window\n";
}
