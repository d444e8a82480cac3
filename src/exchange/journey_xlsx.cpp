/*
 * Writes a car's journeys and refuellings as an xlsx workbook of two sheets, or, when built
 * without libxlsxwriter, only reports that it cannot. The workbook goes row by row into a
 * temporary file, which is copied to the output path only after it has been closed without error.
 * Both sheets note write errors in one shared variable, the first error staying, and it is looked
 * at again after closing. Cell texts pass through a filter that makes them fit for a cell, and
 * times become day numbers. Given a part, only its journeys and the refuellings of its period are
 * written, while odometer and consumption are still worked out from the whole car.
 */
#include "exchange/journey_xlsx.h"

#include "model/car.h"
#include "model/document_file.h"
#include "model/logbook.h"
#include "model/pause_text.h"
#include "model/summary.h"
#include "model/text.h"
#include "model/timeutil.h"

#include "fileio/paths.h"

#ifndef JIZDOPIS_HAVE_XLSX

// This branch defines the same two functions as the one with the library, so callers need no
// condition of their own: they can ask here first, or just get the error from the write.
bool XlsxAvailable() { return false; }

bool WriteCarXlsx(const CCar&, const std::string&, std::string& error, const CExportPart*)
{
    error = "Tato verze programu neumí zapisovat tabulky xlsx (chybí knihovna libxlsxwriter).";
    return false;
}

#else

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>
#include <xlsxwriter.h>
#ifdef _WIN32
#include <io.h> // _mktemp_s
#else
#include <unistd.h>
#endif

#include "exchange/journey_json.h"

bool XlsxAvailable() { return true; }

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of a year.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1, where plain division would give 0 and
    // make yoe negative.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day within the year from March, 1 March being 0; the 153 and 5 spread the 30 and 31 day
    // months. 1 January is month 10 here: (153 * 10 + 2) / 5 + 1 - 1 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives
    // era 4, yoe 369 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// A spreadsheet's date-time number (days since 1899-12-30) of a local time.
class CSerialDates {
public:
    // The serial number of a start (minutes since local 2000-01-01), or a
    // negative value where the calendar cannot show it.
    double OfStart(std::int32_t start)
    {
        // Widened before multiplying, as the seconds of a far start do not fit 32 bits.
        const std::int64_t t = m_base + 60 * static_cast<std::int64_t>(start);
        std::tm tm{};
        if (!ToLocalTm(t, tm))
            return -1;
        // Built from the local calendar fields, not from the seconds divided by 86400, so the
        // sheet shows the local clock time with summer time already in it.
        const std::int64_t days = DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                                                static_cast<unsigned>(tm.tm_mday)) -
                                  kDay0;
        // 2000-01-01 06:00 is day 10957 + 25569 = 36526 plus 360 / 1440, so 36526.25. A day before
        // 1899-12-30 stays below zero even with its time added, so callers test for >= 0 and leave
        // the cell blank in both cases.
        return static_cast<double>(days) + (tm.tm_hour * 60 + tm.tm_min) / 1440.0;
    }

private:
    static constexpr std::int64_t kDay0 = -25569; // 1899-12-30
    std::int64_t m_base = BaseInstant().GetTime();
};

// A temporary file for the spreadsheet, removed when done with.
struct CTempFile {
    // Stays empty until the file's name has been made, so an early return before that removes
    // nothing.
    std::string path;
    ~CTempFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

// Writes cells of one sheet and gathers errors, so that callers need not check each cell. The
// error variable belongs to the caller and must outlive the writer; the writers of both sheets
// share it.
class CSheetWriter {
public:
    CSheetWriter(lxw_worksheet* ws, lxw_error& failed) : m_ws(ws), m_failed(failed) {}

    void Text(lxw_row_t r, lxw_col_t c, const std::string& utf8, lxw_format* f = nullptr)
    {
        // An empty text leaves the cell out altogether, its format included.
        if (utf8.empty())
            return;
        Check(worksheet_write_string(m_ws, r, c, utf8.c_str(), f));
    }
    void Number(lxw_row_t r, lxw_col_t c, double v, lxw_format* f = nullptr)
    {
        Check(worksheet_write_number(m_ws, r, c, v, f));
    }

private:
    void Check(lxw_error e)
    {
        // Only the first error is kept, as later ones may merely follow from it.
        if (e != LXW_NO_ERROR && m_failed == LXW_NO_ERROR)
            m_failed = e;
    }
    lxw_worksheet* m_ws;
    lxw_error& m_failed;
};

// A spreadsheet reads "_x0041_" in a cell's text as the character it
// codes ("A"): such a run is written with its "_" coded itself ("_x005F_"),
// so that the cell shows it as typed.
std::string EscapeCodedRuns(const std::string& utf8)
{
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // Stays empty until the first coded run is met, so a text without one is returned as it came.
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // The bound on i + 6 covers all the reads after it: a run is seven characters long, from
        // "_" to "_".
        if (utf8[i] == '_' && i + 6 < utf8.size() && (utf8[i + 1] == 'x' || utf8[i + 1] == 'X') && hex(utf8[i + 2]) &&
            hex(utf8[i + 3]) && hex(utf8[i + 4]) && hex(utf8[i + 5]) && utf8[i + 6] == '_') {
            if (out.empty())
                out.assign(utf8, 0, i);
            // The run's own "_" is added just below and completes the code: "_x0041_" becomes
            // "_x005F_x0041_". Only that one character is used up, so a closing "_" that also
            // opens the next run, as in "_x0041_x0042_", is coded in its turn.
            out += "_x005F";
        }
        if (!out.empty())
            out += utf8[i];
    }
    return out.empty() ? utf8 : out;
}

// A cell text: no control characters but line breaks and tabs (the file's
// XML cannot hold them), at most the 32767 characters a cell takes, and
// shown as typed.
std::string CellText(std::string utf8)
{
    for (char& c : utf8) {
        // Compared as unsigned: where char is signed, the bytes of a multi-byte letter would be
        // negative and be taken for control characters.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\n' && b != '\t')
            c = '?';
    }
    // The limit is applied to bytes, which are never fewer than the characters, so accented text
    // may be cut earlier than a cell requires.
    if (utf8.size() > 32767) {
        std::size_t cut = 32767;
        // Steps back from the middle of a character to its first byte, so the whole character
        // goes. If a two-byte letter lies at 32766 and 32767, the cut moves to 32766.
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    return EscapeCodedRuns(utf8);
}

// For the texts the car holds in code page 1250. The conversion comes first because CellText cuts
// and escapes UTF-8.
std::string Cell1250(const std::string& cp1250) { return CellText(Cp1250ToUtf8(cp1250)); }

std::string TypeText(unsigned char type)
{
    // A type with no letter is shown as its number instead of an empty cell.
    const char letter = TypeLetter(type);
    return letter ? std::string(1, letter) : std::to_string(type);
}

// The number of rows an xlsx sheet can have.
constexpr lxw_row_t kMaxRows = 1048576;

} // namespace

// Returns false with a message for the user in error. A null part means the whole car; otherwise
// part->rows holds indexes into the car's journeys.
bool WriteCarXlsx(const CCar& car, const std::string& path, std::string& error, const CExportPart* part)
{
    const int count = part ? static_cast<int>(part->rows.size()) : car.m_journeys.GetCount();
    // Ten rows are kept for what surrounds the journeys, of which eight are used: the heading, a
    // free row, the totals, three rows of kilometres by kind and two of shares.
    if (static_cast<std::uint64_t>(count) + 10 > kMaxRows) {
        error = "Tabulka xlsx pojme nejvýš " + std::to_string(kMaxRows - 10) + " jízd; dokument jich má " +
                std::to_string(count) + ".";
        return false;
    }
    // The library writes a file of its own; it goes to the output as a whole
    // once it is complete.
    CTempFile temp;
    {
        std::string name = TempFolder() + "/jizdopis-xlsx-XXXXXX";
#ifdef _WIN32
        if (_mktemp_s(name.data(), name.size() + 1) != 0) {
            error = "Nelze vytvořit dočasný soubor pro tabulku.";
            return false;
        }
#else
        // mkstemp fills in the X's in place and creates the file. The descriptor is not needed,
        // since the library opens the file by its name.
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            error = "Nelze vytvořit dočasný soubor pro tabulku v " + TempFolder() + ".";
            return false;
        }
        ::close(fd);
#endif
        temp.path = name;
    }

    lxw_workbook_options options{};
    // With constant memory the library keeps only the current row and writes it out when a later
    // one begins. Cells must therefore be written in rising row order, as both sheets below do; a
    // cell of an earlier row can no longer be added.
    options.constant_memory = LXW_TRUE;
    // A named string, because the options hold only a pointer into it.
    std::string tmpdir = TempFolder();
    options.tmpdir = tmpdir.data();
    // Allows an archive beyond the 4 GB limits of the plain zip format.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(temp.path.c_str(), &options);
    if (!wb) {
        error = "Tabulku nelze začít zapisovat.";
        return false;
    }
    // From here to workbook_close a failure is only noted, not returned: closing also frees the
    // workbook with its formats and sheets.
    lxw_error failed = LXW_NO_ERROR;

    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "d.m.yyyy h:mm");
    lxw_format* hours = workbook_add_format(wb);
    // The brackets let hours run past 24: 1500 minutes are written as 1500 / 1440 days and shown
    // as 25:00.
    format_set_num_format(hours, "[h]:mm");
    lxw_format* boldHours = workbook_add_format(wb);
    format_set_num_format(boldHours, "[h]:mm");
    format_set_bold(boldHours);
    lxw_format* wrap = workbook_add_format(wb);
    format_set_text_wrap(wrap);
    lxw_format* litres = workbook_add_format(wb);
    format_set_num_format(litres, "0.000");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_format* consumption = workbook_add_format(wb);
    format_set_num_format(consumption, "0.00");
    lxw_format* boldNumber = workbook_add_format(wb);
    format_set_bold(boldNumber);
    lxw_format* share = workbook_add_format(wb);
    // The percent sign is quoted, so it is plain text and the value is not multiplied by 100: 62.5
    // is shown as 62.5 with the sign after it.
    format_set_num_format(share, "0.0\" %\"");
    lxw_format* boldConsumption = workbook_add_format(wb);
    format_set_num_format(boldConsumption, "0.00");
    format_set_bold(boldConsumption);

    CSerialDates dates;

    // --- the journeys -----------------------------------------------------------------
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Jízdy");
    {
        struct Column {
            const char* title;
            double width;
        };
        static const Column columns[] = {
            {"Číslo", 7},     {"Typ", 5},          {"Čas vyjetí", 16},     {"Čas příjezdu", 16},
            {"Odkud", 22},    {"Cíl cesty", 22},   {"Účel jízdy", 28},     {"Druh", 10},
            {"Km", 8},        {"Doba", 8},         {"Tachometr před", 15}, {"Tachometr po", 14},
            {"Řidič", 18},    {"Pauza", 18},       {"Poznámka", 30},
        };
        for (lxw_col_t c = 0; c < std::size(columns); ++c)
            worksheet_set_column(ws, c, c, columns[c].width, nullptr);
        worksheet_freeze_panes(ws, 1, 0);
        CSheetWriter w(ws, failed);
        for (lxw_col_t c = 0; c < std::size(columns); ++c)
            w.Text(0, c, columns[c].title, bold);

        // Built from the whole car and asked by the journey's index in the document, so a part
        // shows the same readings as a full export.
        const COdometerTable odometer(car);
        // Adds up only the rows written, so a part gets totals and shares of its own.
        SummaryTotals totals;
        lxw_row_t row = 1;
        for (int k = 0; k < count && failed == LXW_NO_ERROR; ++k, ++row) {
            // Each journey with its number in the document, also in a part.
            const int i = part ? part->rows[static_cast<std::size_t>(k)] : k;
            const CJourney& j = *car.m_journeys.GetAt(i);
            const CJourneyDetails& d = j.m_details.Get();
            w.Number(row, 0, i + 1);
            w.Text(row, 1, TypeText(j.m_type));
            const double start = dates.OfStart(j.m_start);
            if (start >= 0)
                w.Number(row, 2, start, dateTime);
            // Added in 64 bits and held at INT32_MAX, so a late start with a long duration cannot
            // wrap round to an early date.
            const double end = dates.OfStart(static_cast<std::int32_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(j.m_start) + j.m_duration, INT32_MAX)));
            if (end >= 0)
                w.Number(row, 3, end, dateTime);
            w.Text(row, 4, CellText(EffectiveOrigin(car, i).m_text));
            w.Text(row, 5, Cell1250(j.m_destination));
            w.Text(row, 6, CellText(std::string(d.Purpose())));
            w.Text(row, 7, KindCzech(d.Kind()));
            w.Number(row, 8, j.m_distance);
            w.Number(row, 9, j.m_duration / 1440.0, hours);
            // Without a known reading the cell stays blank, which differs from a reading of 0.
            if (auto before = odometer.AtStart(i))
                w.Number(row, 10, static_cast<double>(*before));
            if (auto after = odometer.AtEnd(i))
                w.Number(row, 11, static_cast<double>(*after));
            w.Text(row, 12, Cell1250(j.m_driver));
            w.Text(row, 13, CellText(PauseForPeople(j)));
            // A note of several lines shows them as lines.
            const std::string note = CellText(std::string(d.Note()));
            w.Text(row, 14, note, note.find('\n') != std::string::npos ? wrap : nullptr);
            totals.distance += j.m_distance;
            totals.duration += j.m_duration;
            (d.Kind() == JourneyKind::Business  ? totals.businessDistance
             : d.Kind() == JourneyKind::Private ? totals.privateDistance
                                                : totals.unclassifiedDistance) += j.m_distance;
        }
        ++row; // a free row before the totals
        w.Text(row, 0, "Celkem", bold);
        w.Number(row, 8, static_cast<double>(totals.distance), boldNumber);
        w.Number(row, 9, static_cast<double>(totals.duration) / 1440.0, boldHours);
        const std::pair<const char*, std::int64_t> kinds[] = {{"služební", totals.businessDistance},
                                                              {"soukromé", totals.privateDistance},
                                                              {"nezařazené", totals.unclassifiedDistance}};
        for (const auto& [name, value] : kinds) {
            ++row;
            w.Text(row, 0, std::string("Km ") + name);
            w.Number(row, 8, static_cast<double>(value));
        }
        // The shares as the summary shows them (a per cent with one decimal).
        const std::pair<const char*, std::optional<std::int64_t>> shares[] = {{"Podíl služebních km ze všech km",
                                                                               BusinessShare(totals)},
                                                                              {"Podíl služebních km ze zařazených km",
                                                                               BusinessShareOfClassified(totals)}};
        for (const auto& [name, tenths] : shares) {
            ++row;
            w.Text(row, 0, name);
            // The share comes in tenths of a per cent, 625 being 62.5. With no share to give, a
            // dash is written rather than a misleading zero.
            if (tenths)
                w.Number(row, 8, static_cast<double>(*tenths) / 10.0, share);
            else
                w.Text(row, 8, "–");
        }
    }

    // --- the refuelling ------------------------------------------------------------------
    lxw_worksheet* fuel = workbook_add_worksheet(wb, "Tankování");
    {
        struct Column {
            const char* title;
            double width;
        };
        static const Column columns[] = {{"Datum a čas", 16}, {"Litry", 9},       {"Cena s DPH (Kč)", 15},
                                         {"Místo", 26},       {"Plná nádrž", 10}, {"Spotřeba (l/100 km)", 18}};
        for (lxw_col_t c = 0; c < std::size(columns); ++c)
            worksheet_set_column(fuel, c, c, columns[c].width, nullptr);
        worksheet_freeze_panes(fuel, 1, 0);
        CSheetWriter w(fuel, failed);
        for (lxw_col_t c = 0; c < std::size(columns); ++c)
            w.Text(0, c, columns[c].title, bold);
        // Counted over the whole car: a period's first full tank may lie before it.
        const CConsumptionFigures figures(car);
        // Used both for choosing the rows and for the average below, so the two cover the same
        // refuellings.
        auto exported = [&car, part](std::size_t i) { return !part || InPeriod(part->period, car.m_refuels[i].m_at); };
        CSaturatingSum ml, price;
        lxw_row_t row = 1;
        for (std::size_t i = 0; i < car.m_refuels.size(); ++i) {
            if (!exported(i))
                continue;
            const CRefuel& r = car.m_refuels[i];
            const double at = dates.OfStart(r.m_at);
            if (at >= 0)
                w.Number(row, 0, at, dateTime);
            // Stored in thousandths of a litre, and the price in hundredths of a crown: 45500
            // becomes 45.5 and 129990 becomes 1299.90.
            w.Number(row, 1, static_cast<double>(r.m_millilitres) / 1000.0, litres);
            w.Number(row, 2, static_cast<double>(r.m_price) / 100.0, money);
            w.Text(row, 3, CellText(r.m_place));
            w.Text(row, 4, r.m_fullTank ? "ano" : "ne");
            if (auto l = figures.At(i))
                w.Number(row, 5, *l, consumption);
            ml.Add(r.m_millilitres);
            price.Add(r.m_price);
            ++row;
        }
        ++row;
        w.Text(row, 0, "Celkem", bold);
        w.Number(row, 1, static_cast<double>(ml.value) / 1000.0, litres);
        w.Number(row, 2, static_cast<double>(price.value) / 100.0, money);
        // Tells the reader that a total has stopped at its upper limit and is not the exact sum.
        if (ml.saturated || price.saturated)
            w.Text(row, 3, "součet přesahuje, co lze sečíst; uvedena je horní mez");
        if (auto average = figures.Average(exported)) {
            ++row;
            w.Text(row, 0, "Průměrná spotřeba", bold);
            w.Number(row, 5, *average, boldConsumption);
        }
    }

    // Closed even after a failed cell, as this is what completes the file and releases the
    // workbook. The earlier error is the one reported, being nearer to the cause.
    const lxw_error closed = workbook_close(wb);
    if (failed != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        error = std::string("Tabulku se nepodařilo zapsat: ") + lxw_strerror(failed != LXW_NO_ERROR ? failed : closed);
        return false;
    }

    // The finished file to the output.
    std::ifstream in(temp.path, std::ios::binary);
    if (!in) {
        error = "Zapsanou tabulku nelze přečíst z " + temp.path + ".";
        return false;
    }
    // The last read usually comes up short and ends the loop, but its bytes are still counted by
    // gcount and written.
    const SaveResult s = WriteOutputFile(path, [&in, &temp](IArchiveSink& sink) {
        std::vector<char> buf(256 * 1024);
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            const std::streamsize got = in.gcount();
            if (got > 0)
                sink.Write(buf.data(), static_cast<std::size_t>(got));
        }
        // Reaching the end does not set bad(), a real read error does. Without the exception such
        // an error would end the loop just as quietly and a shortened table would pass for a whole
        // one.
        if (in.bad())
            throw std::runtime_error("cannot read " + temp.path);
    });
    if (!s.Ok()) {
        error = s.message;
        return false;
    }
    return true;
}

#endif
