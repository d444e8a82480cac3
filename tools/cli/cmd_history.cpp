// history, verify, close and reopen: the history of changes of a document.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli_history.h"
#include "commands.h"
#include "exchange/journey_json.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "settings/history_settings.h"

namespace {

const char kHistoryUsage[] =
    "usage: jizdopis-cli history FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--format table|json]\n"
    "  the history of changes of the document, oldest first (days in UTC)\n";
const char kVerifyUsage[] =
    "usage: jizdopis-cli verify FILE [--head DIGEST]\n"
    "  checks the chain of the history and that the journeys were not changed outside it;\n"
    "  with --head, also that the history still reaches DIGEST (at least its first 16\n"
    "  hexadecimal digits, as printed).  Exit status 0 whole, 1 the file cannot be read,\n"
    "  8 the history is broken or the document was changed outside it.\n";
const char kCloseUsage[] =
    "usage: jizdopis-cli close FILE --to YYYY-MM-DD\n"
    "  closes the journeys up to that day (inclusive): they can no longer be changed\n";
const char kReopenUsage[] =
    "usage: jizdopis-cli reopen FILE --reason TEXT\n"
    "  reopens the closed period; the reason goes into the history\n";

constexpr int kBroken = 8;

int Usage(const char* usage, const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "jizdopis-cli: %s\n", problem.c_str());
    std::fputs(usage, stderr);
    return 2;
}

bool WantsHelp(const Args& args)
{
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// FILE and --name VALUE options; false (with problem) for anything else.
bool Parse(const Args& args, const std::vector<std::string>& names, std::string& file,
           std::vector<std::string>& values, std::string& problem)
{
    values.assign(names.size(), std::string());
    std::vector<bool> seen(names.size(), false);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto it = std::find(names.begin(), names.end(), a);
        if (it != names.end()) {
            const std::size_t k = static_cast<std::size_t>(it - names.begin());
            if (i + 1 >= args.size()) {
                problem = a + " needs a value";
                return false;
            }
            if (seen[k]) {
                problem = a + " given twice";
                return false;
            }
            seen[k] = true;
            values[k] = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            problem = "unknown option '" + a + "'";
            return false;
        } else if (file.empty()) {
            file = a;
        } else {
            problem = "unexpected argument '" + a + "'";
            return false;
        }
    }
    if (file.empty()) {
        problem = "FILE is required";
        return false;
    }
    return true;
}

bool IsDay(const std::string& s)
{
    return s.size() == 10 && s[4] == '-' && s[7] == '-' && CzechDay(s) != s;
}

bool Load(const std::string& path, std::unique_ptr<CCar>& car)
{
    LoadResult r = LoadDocument(path);
    if (r.Failed()) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", r.message.c_str());
        return false;
    }
    car = r.car ? std::move(r.car) : std::make_unique<CCar>();
    return true;
}

std::string JsonText(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonOrNull(const std::string& s) { return s.empty() ? "null" : JsonText(s); }

// A value for the table: one line, "-" when empty.
std::string Cell(std::string s)
{
    if (s.empty())
        return "-";
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '\t', ' ');
    return s;
}

} // namespace

void NoteLostHistory(const std::string& path, const CCar& car)
{
    if (!car.m_history.Empty())
        return;
    if (const auto remembered = RememberedHead(path)) {
        const_cast<CCar&>(car).m_history.lostHead = remembered;
        std::fprintf(stderr, "jizdopis-cli: %s\n", LostHistoryMessage(path).c_str());
    }
}

void RememberSavedHead(const std::string& path, const CCar& car)
{
    if (!car.m_history.Empty())
        RememberHead(path, car.m_history.Head());
}

int CmdHistory(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs(kHistoryUsage, stdout);
        return 0;
    }
    std::string file, problem;
    std::vector<std::string> v;
    if (!Parse(args, {"--from", "--to", "--format"}, file, v, problem))
        return Usage(kHistoryUsage, problem);
    const std::string &from = v[0], &to = v[1];
    const std::string format = v[2].empty() ? "table" : v[2];
    if ((!from.empty() && !IsDay(from)) || (!to.empty() && !IsDay(to)))
        return Usage(kHistoryUsage, "--from and --to take a date YYYY-MM-DD");
    if (format != "table" && format != "json")
        return Usage(kHistoryUsage, "--format is table or json");
    std::unique_ptr<CCar> car;
    if (!Load(file, car))
        return 1;
    if (car->m_block.damage.Any())
        std::fprintf(stderr, "jizdopis-cli: %s\n", BlockDamageMessage(car->m_block.damage, file, false).c_str());

    std::string out = format == "json" ? "[" : "";
    bool first = true;
    for (const CHistoryEntry& e : car->m_history.entries) {
        const std::string time = IsoUtc(e.time);
        const std::string day = time.substr(0, 10);
        if ((!from.empty() && day < from) || (!to.empty() && day > to))
            continue;
        const std::string digest = DigestHex(EntryDigest(e));
        if (format == "json") {
            out += first ? "\n" : ",\n";
            out += "  {\"time\": " + JsonText(time) + ", \"user\": " + JsonText(e.user) +
                   ", \"host\": " + JsonText(e.host) + ", \"action\": " + JsonText(e.action) +
                   ", \"journey\": " + (e.journey > 0 ? std::to_string(e.journey) : "null") +
                   ", \"before\": " + JsonOrNull(e.before) + ", \"after\": " + JsonOrNull(e.after) +
                   ", \"reason\": " + (e.reason ? JsonText(*e.reason) : "null") + ", \"digest\": " +
                   JsonText(digest) + "}";
        } else {
            out += time + "  " + e.user + "@" + e.host + "  " + e.action +
                   (e.journey > 0 ? "  jízda " + std::to_string(e.journey) : "") + "  " + digest.substr(0, 16) +
                   "\n    před: " + Cell(e.before) + "\n    po:   " + Cell(e.after) + "\n";
            if (e.reason)
                out += "    důvod: " + Cell(*e.reason) + "\n";
        }
        first = false;
    }
    if (format == "json")
        out += first ? "]\n" : "\n]\n";
    else if (car->m_history.Empty())
        out += "Soubor nemá historii změn.\n";
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

int CmdVerify(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs(kVerifyUsage, stdout);
        return 0;
    }
    std::string file, problem;
    std::vector<std::string> v;
    if (!Parse(args, {"--head"}, file, v, problem))
        return Usage(kVerifyUsage, problem);
    const std::string& head = v[0];
    if (!head.empty() && (head.size() < 16 || head.size() > 64 ||
                          head.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos))
        return Usage(kVerifyUsage, "--head takes 16 to 64 hexadecimal digits");
    std::unique_ptr<CCar> car;
    if (!Load(file, car))
        return 1;
    const CVerifyResult r = VerifyHistory(*car, RememberedHead(file), head);
    std::printf("%s\n", r.summary.c_str());
    for (const std::string& f : r.findings)
        std::fprintf(stderr, "jizdopis-cli: %s: %s\n", file.c_str(), f.c_str());
    if (!r.Whole())
        return kBroken;
    std::printf("Historie je celá a jízdy odpovídají jejímu poslednímu záznamu.\n");
    return 0;
}

int CmdClose(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs(kCloseUsage, stdout);
        return 0;
    }
    std::string file, problem;
    std::vector<std::string> v;
    if (!Parse(args, {"--to"}, file, v, problem))
        return Usage(kCloseUsage, problem);
    if (!IsDay(v[0]))
        return Usage(kCloseUsage, "--to takes a date YYYY-MM-DD");
    return ChangeDocument(file, [&](CCar& car) {
        std::string message;
        if (!ClosePeriod(car, v[0], message)) {
            std::fprintf(stderr, "jizdopis-cli: %s\n", message.c_str());
            return 1;
        }
        std::fprintf(stderr, "jizdopis-cli: %s: období do %s je uzavřené, otisk historie %s\n", file.c_str(),
                     CzechDay(v[0]).c_str(), DigestHex(car.m_history.Head()).c_str());
        return 0;
    });
}

int CmdReopen(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs(kReopenUsage, stdout);
        return 0;
    }
    std::string file, problem;
    std::vector<std::string> v;
    if (!Parse(args, {"--reason"}, file, v, problem))
        return Usage(kReopenUsage, problem);
    if (v[0].find_first_not_of(" \t\r\n") == std::string::npos)
        return Usage(kReopenUsage, "--reason TEXT is required: it goes into the history");
    return ChangeDocument(file, [&](CCar& car) {
        std::string message;
        if (!ReopenPeriod(car, v[0], message)) {
            std::fprintf(stderr, "jizdopis-cli: %s\n", message.c_str());
            return 1;
        }
        return 0;
    });
}
