// report: the totals of a period, by month, driver, journey type, day or kind.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "commands.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/summary.h"
#include "exchange/summary_format.h"

namespace {

const char kSynopsis[] =
    "FILE [--by month|driver|type|day|kind] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--format table|csv|json] [-o OUT]";

const char kHelp[] =
    "usage: jizdopis-cli report FILE [--by month|driver|type|day|kind] [--from YYYY-MM-DD]\n"
    "                           [--to YYYY-MM-DD] [--format table|csv|json] [-o OUT]\n"
    "\n"
    "The totals of the journeys that start (local date) from --from to --to, both\n"
    "days included; all journeys when no period is given.  For each group and for\n"
    "the whole period: the number of journeys, the distance (km), the driving time\n"
    "(minutes; hours:minutes in the table) and how many journeys, and how many km,\n"
    "started outside the car's working time (the rule that colours the program's\n"
    "list: a weekend day that is not a working day, or a time outside the working\n"
    "hours), and the km of business, private and unclassified journeys.  Only\n"
    "groups that hold a journey are listed.\n"
    "\n"
    "--by     month (YYYY-MM, the default), day (YYYY-MM-DD), driver (Czech\n"
    "         alphabetical order), type (B, J, P, S, then other for any other code)\n"
    "         or kind (business, private, unclassified)\n"
    "--format table (the default), csv (the dialect of export --format csv; the last\n"
    "         row holds the totals with the key \"total\") or json: one object\n"
    "         {plate, from, to, by, groups: [{key, journeys, distance, duration,\n"
    "         outsideJourneys, outsideDistance, businessDistance, privateDistance,\n"
    "         unclassifiedDistance}], total: {...}}, from and to null\n"
    "         when not given\n"
    "-o OUT   write to OUT (replaced only when written whole) instead of standard\n"
    "         output\n"
    "\n"
    "A date that is malformed or does not exist is an error (exit status 2).  A\n"
    "period in which no journey starts, also one whose --from lies after its --to,\n"
    "gives an empty result: no groups, zero totals, exit status 0.\n";

void Error(const std::string& message)
{
    std::fprintf(stderr, "jizdopis-cli: %s\n", message.c_str());
}

int Usage(const std::string& problem = std::string())
{
    if (!problem.empty())
        Error(problem);
    std::fprintf(stderr, "usage: jizdopis-cli report %s\n", kSynopsis);
    return 2;
}

bool WriteStdout(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        Error(std::string("cannot write the output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int CmdReport(const Args& args)
{
    if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    std::string file, format = "table", output;
    bool haveOutput = false;
    SummaryGrouping by = SummaryGrouping::Month;
    SummaryPeriod period;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --name value or --name=value
        auto value = [&](const char* name, std::string& out) {
            const std::string n = name;
            if (a == n) {
                if (i + 1 == args.size())
                    return -1;
                out = args[++i];
                return 1;
            }
            if (a.rfind(n + "=", 0) == 0) {
                out = a.substr(n.size() + 1);
                return 1;
            }
            return 0;
        };
        std::string v;
        int r;
        if ((r = value("--by", v)) != 0) {
            if (r < 0 || !ParseGrouping(v, by))
                return Usage(r < 0 ? "--by needs month, driver, type, day or kind"
                                   : "--by " + v + ": not month, driver, type, day or kind");
        } else if ((r = value("--from", v)) != 0 || (r = value("--to", v)) != 0) {
            const bool from = a.rfind("--from", 0) == 0;
            CDate d;
            if (r < 0 || !ParseDate(v, d))
                return Usage(std::string(from ? "--from" : "--to") + (r < 0 ? " needs a date" : " " + v) +
                             ": not a date YYYY-MM-DD that exists");
            (from ? period.from : period.to) = d;
        } else if ((r = value("--format", v)) != 0 || (r = value("-f", v)) != 0) {
            if (r < 0)
                return Usage("--format needs table, csv or json");
            format = v;
        } else if ((r = value("--output", v)) != 0 || (r = value("-o", v)) != 0) {
            if (r < 0)
                return Usage("-o needs a file name");
            output = v;
            haveOutput = true;
        } else if (file.empty() && (a.empty() || a[0] != '-' || a == "-")) {
            file = a;
        } else {
            return Usage("unknown argument " + a);
        }
    }
    if (file.empty())
        return Usage();
    if (format != "table" && format != "csv" && format != "json")
        return Usage("--format " + format + ": not table, csv or json");
    if (haveOutput && output.empty())
        return Usage("-o needs a file name");

    LoadResult read = LoadDocument(file);
    if (read.Failed()) {
        Error(read.message);
        return 1;
    }
    std::unique_ptr<CCar> car = read.car ? std::move(read.car) : std::make_unique<CCar>();
    if (car->m_block.damage.Any())
        Error(BlockDamageMessage(car->m_block.damage, file, false));
    const CSummary summary = ComputeSummary(*car, by, period);
    const std::string text = format == "json"  ? SummaryToJson(summary, car->m_plate)
                             : format == "csv" ? SummaryToCsv(summary)
                                               : SummaryToTable(summary, car->m_plate);
    if (!haveOutput)
        return WriteStdout(text) ? 0 : 1;
    SaveResult s = WriteFileAtomically(output, [&text](IArchiveSink& sink) { sink.Write(text.data(), text.size()); });
    if (!s.Ok()) {
        Error(s.status == SaveResult::Status::FileError ? s.message : "cannot write " + output + ": " + s.message);
        return 1;
    }
    return 0;
}
