/*
 * Turns a finished summary into text in four shapes: JSON, a CSV with fixed English column names,
 * a CSV with Czech headings and an aligned table. Each one writes the groups in the order they
 * have in the summary and then the total, which is taken from s.total and not added up here.
 * Driver keys and the plate are converted from Windows-1250, while the keys of the other groupings
 * are used as UTF-8 already.
 */
#include "exchange/summary_format.h"

#include <algorithm>
#include <optional>
#include <nlohmann/json.hpp>

#include "exchange/journey_csv.h"
#include "model/text.h"

namespace {

using ordered = nlohmann::ordered_json;

// Serves the groups and the total alike, so both carry the same fields. The ordered JSON type
// keeps them in the order of these assignments.
void PutTotals(ordered& o, const SummaryTotals& t)
{
    o["journeys"] = t.journeys;
    o["distance"] = t.distance;
    o["duration"] = t.duration;
    o["outsideJourneys"] = t.outsideJourneys;
    o["outsideDistance"] = t.outsideDistance;
    o["businessDistance"] = t.businessDistance;
    o["privateDistance"] = t.privateDistance;
    o["unclassifiedDistance"] = t.unclassifiedDistance;
    // Per cent with one decimal, the figure the windows and printouts show.
    const auto share = [](std::optional<std::int64_t> tenths) {
        // The share comes in tenths of a per cent, so 333 becomes 33.3. A share that has no value
        // becomes null, which keeps it apart from a real 0.
        return tenths ? ordered(static_cast<double>(*tenths) / 10.0) : ordered(nullptr);
    };
    o["businessShare"] = share(BusinessShare(t));
    o["businessShareOfClassified"] = share(BusinessShareOfClassified(t));
}

// The order of these ten figures must match the header in SummaryToCsv, where the key stands
// before them. The duration is the plain number, as in the JSON.
std::string Numbers(const SummaryTotals& t)
{
    return std::to_string(t.journeys) + ';' + std::to_string(t.distance) + ';' + std::to_string(t.duration) + ';' +
           std::to_string(t.outsideJourneys) + ';' + std::to_string(t.outsideDistance) + ';' +
           std::to_string(t.businessDistance) + ';' + std::to_string(t.privateDistance) + ';' +
           std::to_string(t.unclassifiedDistance) + ';' + FormatShareNumber(BusinessShare(t)) + ';' +
           FormatShareNumber(BusinessShareOfClassified(t));
}

// The number of characters of UTF-8 text (for lining up columns).
std::size_t Width(const std::string& utf8)
{
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx): "Měsíc" has 7 bytes but a
    // width of 5.
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string Pad(const std::string& utf8, std::size_t width, bool right)
{
    const std::size_t w = Width(utf8);
    // A text that is too long is kept whole and pushes its row to the right. The early return also
    // keeps width - w from wrapping round, as both are unsigned.
    if (w >= width)
        return utf8;
    const std::string fill(width - w, ' ');
    return right ? fill + utf8 : utf8 + fill;
}

// Control characters of a driver's name would upset the terminal.
std::string Printable(std::string utf8)
{
    // Going byte by byte is fine in UTF-8, because the bytes of longer characters are all 0x80 or
    // more. One byte is replaced by one, so the width stays the same.
    for (char& c : utf8)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return utf8;
}

} // namespace

std::string SummaryToJson(const CSummary& s, const std::string& plate)
{
    ordered o = ordered::object();
    o["plate"] = Cp1250ToUtf8(plate);
    // An open end of the period is written as null, so the field is there in either case.
    o["from"] = s.period.from ? ordered(FormatDate(*s.period.from)) : ordered(nullptr);
    o["to"] = s.period.to ? ordered(FormatDate(*s.period.to)) : ordered(nullptr);
    o["by"] = GroupingName(s.by);
    ordered groups = ordered::array();
    for (const SummaryGroup& g : s.groups) {
        ordered e = ordered::object();
        e["key"] = s.by == SummaryGrouping::Driver ? Cp1250ToUtf8(g.key) : g.key;
        PutTotals(e, g.totals);
        groups.push_back(std::move(e));
    }
    o["groups"] = std::move(groups);
    ordered total = ordered::object();
    PutTotals(total, s.total);
    o["total"] = std::move(total);
    // dump throws on a string that is not valid UTF-8, which is why the plate and driver names are
    // converted before they are stored.
    return o.dump(2) + "\n";
}

std::string SummaryToCsv(const CSummary& s)
{
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    std::string out = "\xEF\xBB\xBF";
    out += "key;journeys;distance;duration;outsideJourneys;outsideDistance;businessDistance;privateDistance;"
           "unclassifiedDistance;businessShare;businessShareOfClassified\r\n";
    for (const SummaryGroup& g : s.groups) {
        out += s.by == SummaryGrouping::Driver ? CsvText(g.key) : CsvTextUtf8(g.key);
        out += ';' + Numbers(g.totals) + "\r\n";
    }
    out += CsvTextUtf8("total") + ';' + Numbers(s.total) + "\r\n";
    return out;
}

std::string SummaryToCsvForPeople(const CSummary& s)
{
    // Indexed by the value of SummaryGrouping: a new or moved grouping needs its heading at the
    // same place here and in SummaryToTable.
    static const char* const kKeyHeader[] = {"Měsíc", "Řidič", "Typ cesty", "Den", "Druh jízdy"};
    auto row = [](const std::string& key, const SummaryTotals& t) {
        // The same figures in the same order as Numbers, except that the duration goes through
        // FormatHours. The headings below follow this order.
        return CsvTextUtf8(key) + ';' + std::to_string(t.journeys) + ';' + std::to_string(t.distance) + ';' +
               FormatHours(t.duration) + ';' + std::to_string(t.outsideJourneys) + ';' +
               std::to_string(t.outsideDistance) + ';' + std::to_string(t.businessDistance) + ';' +
               std::to_string(t.privateDistance) + ';' + std::to_string(t.unclassifiedDistance) + ';' +
               FormatShareNumber(BusinessShare(t)) + ';' + FormatShareNumber(BusinessShareOfClassified(t)) + "\r\n";
    };
    std::string out = "\xEF\xBB\xBF";
    out += std::string(kKeyHeader[static_cast<int>(s.by)]) +
           ";Cest;Km;Doba jízdy;Cest mimo prac. dobu;Km mimo prac. dobu;Km služebně;Km soukromě;Km nezařazené;"
           "Podíl služebních (%);Podíl služebních ze zařazených (%)\r\n";
    for (const SummaryGroup& g : s.groups)
        out += row(GroupDisplayKey(s.by, g.key), g.totals);
    out += row("Celkem", s.total);
    return out;
}

std::string SummaryToTable(const CSummary& s, const std::string& plate)
{
    static const char* const kKeyHeader[] = {"Month", "Driver", "Type", "Day", "Kind"};
    const char* keyHeader = kKeyHeader[static_cast<int>(s.by)];
    std::vector<std::string> keys;
    // At least 5, the length of "Total", whose row is not among the keys measured below.
    std::size_t keyWidth = std::max<std::size_t>(Width(keyHeader), 5);
    for (const SummaryGroup& g : s.groups) {
        // The keys are prepared before any row is written, since the widest one sets the first
        // column. They are measured after conversion and clean-up, just as they will be printed.
        keys.push_back(Printable(s.by == SummaryGrouping::Driver ? Cp1250ToUtf8(g.key) : g.key));
        keyWidth = std::max(keyWidth, Width(keys.back()));
    }
    // The column widths are repeated in the heading line below, so a change to one must be made in
    // both.
    auto row = [&](const std::string& key, const SummaryTotals& t) {
        return Pad(key, keyWidth, false) + "  " + Pad(std::to_string(t.journeys), 8, true) + "  " +
               Pad(std::to_string(t.distance), 10, true) + "  " + Pad(FormatHours(t.duration), 10, true) + "  " +
               Pad(std::to_string(t.outsideJourneys), 16, true) + "  " +
               Pad(std::to_string(t.outsideDistance), 12, true) + "  " +
               Pad(std::to_string(t.businessDistance), 11, true) + "  " +
               Pad(std::to_string(t.privateDistance), 10, true) + "  " +
               Pad(std::to_string(t.unclassifiedDistance), 15, true) + "  " +
               Pad(FormatShare(BusinessShare(t)), 10, true) + "  " +
               Pad(FormatShare(BusinessShareOfClassified(t)), 21, true) + "\n";
    };
    std::string out;
    out += "Plate:  " + Printable(Cp1250ToUtf8(plate)) + "\n";
    // An open end of the period shows as three dots.
    out += "Period: " + (s.period.from ? FormatDate(*s.period.from) : std::string("...")) + " to " +
           (s.period.to ? FormatDate(*s.period.to) : std::string("...")) + "\n\n";
    out += Pad(keyHeader, keyWidth, false) + "  " + Pad("Journeys", 8, true) + "  " + Pad("Distance", 10, true) + "  " +
           Pad("Duration", 10, true) + "  " + Pad("Outside journeys", 16, true) + "  " + Pad("Outside km", 12, true) +
           "  " + Pad("Business km", 11, true) + "  " + Pad("Private km", 10, true) + "  " +
           Pad("Unclassified km", 15, true) + "  " + Pad("Business", 10, true) + "  " +
           Pad("Business of classified", 21, true) + "\n";
    // keys was filled in the order of s.groups, so one index serves both.
    for (std::size_t i = 0; i < s.groups.size(); ++i)
        out += row(keys[i], s.groups[i].totals);
    out += row("Total", s.total);
    return out;
}
