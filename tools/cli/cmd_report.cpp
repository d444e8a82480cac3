// report: the totals of a period, by month, driver, journey type, day or kind.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli_common.h"
#include "document_command.h"
#include "document_messages.h"
#include "commands.h"
#include "fileio/output_check.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/summary.h"
#include "exchange/summary_format.h"

namespace {

const char kHelp[] = "The totals of the journeys that start (local date) from --from to --to, both\n"
                     "days included; all journeys when no period is given.  For each group and for\n"
                     "the whole period: the number of journeys, the distance (km), the driving time\n"
                     "(minutes; hours:minutes in the table) and how many journeys, and how many km,\n"
                     "started outside the car's working time (the rule that colours the program's\n"
                     "list: a weekend day that is not a working day, or a time outside the working\n"
                     "hours), the km of business, private and unclassified journeys, and the\n"
                     "business share of all km and of the classified (business and private) km,\n"
                     "per cent with one decimal (the figures of the program's summary).  Only\n"
                     "groups that hold a journey are listed.\n"
                     "\n"
                     "A date that is malformed or does not exist is an error (exit status 2).  A\n"
                     "period in which no journey starts, also one whose --from lies after its --to,\n"
                     "gives an empty result: no groups, zero totals, exit status 0.\n";

} // namespace

// What can be judged from the arguments is refused before the document is read, and so is an
// output that clashes with it. The summary is then computed in memory and formatted into one
// string, so nothing is written until the whole text exists. The document is opened with
// OpenDocument, not ChangeDocument, and this command does not save it.
int CmdReport(const Args& args)
{
    std::string file, byText, fromText, toText, format = "table", output;
    CCommandLine cl("report", kHelp);
    cl.Positional("FILE", file, "the document");
    cl.Option("--by", "month|driver|type|day|kind", byText,
              "month (YYYY-MM, the default), day (YYYY-MM-DD), driver (Czech alphabetical order), type (B, J, "
              "P, S, then other for any other code) or kind (business, private, unclassified)");
    cl.Option("--from", "YYYY-MM-DD", fromText, "the first day of the period");
    cl.Option("--to", "YYYY-MM-DD", toText, "the last day of the period");
    cl.Option("--format,-f", "table|csv|json", format,
              "table (the default), csv (the dialect of export --format csv; the last row holds the totals with "
              "the key \"total\") or json: one object {plate, from, to, by, groups: [{key, journeys, distance, "
              "duration, outsideJourneys, outsideDistance, businessDistance, privateDistance, unclassifiedDistance, "
              "businessShare, businessShareOfClassified}], total: {...}}, from and to null when not given, a share "
              "null where there is none");
    cl.Option("-o,--output", "OUT", output,
              "write to OUT (replaced only when written whole) instead of standard output");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    // These defaults stand when the options are not given: by month, and a period open at both
    // ends. Nothing here compares the two ends, so a --from after --to goes on to ComputeSummary
    // and gives an empty result, not an error.
    SummaryGrouping by = SummaryGrouping::Month;
    SummaryPeriod period;
    std::string problem;
    // ApplyPeriodOption serves the three options alike, writing to by or to period, or saying in
    // problem why the value was refused. They are tried in the order of this list, so of two wrong
    // values the one listed first is reported.
    for (const auto& [option, value] : {std::pair{"--by", &byText}, {"--from", &fromText}, {"--to", &toText}})
        if (cl.Given(option) && !ApplyPeriodOption(option, *value, by, period, problem))
            return cl.Fail(problem);
    // The choice of formatter below takes table for whatever is neither json nor csv, so a
    // misspelt format has to be stopped here.
    if (format != "table" && format != "csv" && format != "json")
        return cl.Fail("--format " + format + ": not table, csv or json");
    // Decided by Given, not by output.empty(), so that an empty name is an error instead of a
    // silent switch to standard output.
    const bool haveOutput = cl.Given("--output");
    if (haveOutput && output.empty())
        return cl.Fail("-o needs a file name");

    // The output replaces its file: never the document summed up.
    if (haveOutput) {
        if (const SOutputClash clash = CheckOutput(output, {file})) {
            Error(OutputClashMessage(clash, "Přehled", output));
            return 1;
        }
    }
    // OpenDocument has already reported the reason when it returns null, so only the status is
    // left to give.
    std::unique_ptr<CCar> car = OpenDocument(file);
    if (!car)
        return 1;
    const CSummary summary = ComputeSummary(*car, by, period);
    // The plate goes to the json and table formatters; the csv holds the figures without it.
    const std::string text = format == "json"  ? SummaryToJson(summary, car->m_plate)
                             : format == "csv" ? SummaryToCsv(summary)
                                               : SummaryToTable(summary, car->m_plate);
    return WriteCommandOutput(haveOutput, output, [&text](const OutputPiece& write) { write(text); });
}
