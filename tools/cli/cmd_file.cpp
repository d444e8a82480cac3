// show, export and import: document files for people and other programs.
#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli_common.h"
#include "cli_history.h"
#include "document_command.h"
#include "document_messages.h"
#include "commands.h"
#include "exchange/journey_csv.h"
#include "exchange/journey_json.h"
#include "exchange/journey_xlsx.h"
#include "fileio/output_check.h"
#include "model/amount.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/logbook.h"
#include "model/summary.h"
#include "model/text.h"

namespace {

// Text from the file made safe for a terminal: control characters and the
// bytes the code page leaves undefined show as '?'.
std::string Printable(std::string cp1250)
{
    // Each bad byte is swapped for one '?', so the length stays the same and widths measured on
    // the raw text still hold. The parameter is a copy, so the document's own text is not changed.
    for (char& c : cp1250) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            c = '?';
    }
    return cp1250;
}

// Pads a Windows-1250 text (one byte per character) before it becomes UTF-8,
// so that columns line up whatever the letters.
std::string Column(const std::string& cp1250, std::size_t width, bool right = false)
{
    // The order matters: clean, pad, then convert. A letter such as ž is one byte in Windows-1250
    // but two in UTF-8, so padding after the conversion would leave its column one blank short. A
    // text already as wide as the column or wider is left whole, never cut. Column("7", 3, true)
    // gives two blanks and then 7.
    std::string s = Printable(cp1250);
    if (s.size() < width)
        s = right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
    return Cp1250ToUtf8(s);
}

// A code that TypeLetter has no letter for (it returns 0) is shown as its number in parentheses,
// so an unusual type stays visible in the table instead of leaving a blank.
std::string TypeText(unsigned char code)
{
    const char letter = TypeLetter(code);
    return letter ? std::string(1, letter) : "(" + std::to_string(code) + ")";
}

// A UTF-8 text made safe for a terminal: control characters show as '?'.
std::string Utf8Printable(std::string utf8)
{
    // The cast is needed because char may be signed: the bytes of a multi-byte UTF-8 letter would
    // then be negative, count as less than 0x20 and turn into '?'. Bytes from 0x80 up pass through
    // unchanged.
    for (char& c : utf8)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return utf8;
}

// A journey's details in one line, the fields that are set.
std::string DetailsLine(const CJourneyDetails& d)
{
    std::string out;
    // The separator goes in front of a field when something is already in the line, so there is
    // none at either end. An empty value adds nothing, not even its name: with only origin and
    // note set the line reads "origin: Brno; note: x".
    auto add = [&out](const char* name, std::string_view value) {
        if (value.empty())
            return;
        if (!out.empty())
            out += "; ";
        out += name;
        out += ": ";
        out += Utf8Printable(std::string(value));
    };
    add("origin", d.Origin());
    add("purpose", d.Purpose());
    add("kind", KindName(d.Kind()));
    add("note", d.Note());
    return out;
}

// Hours are not wrapped into days and minutes always take two digits: 5 gives 0:05, 135 gives 2:15
// and 1500 gives 25:00. The largest 32-bit value has eight digits of hours, well within the
// buffer.
std::string Duration(std::uint32_t minutes)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u:%02u", minutes / 60, minutes % 60);
    return buf;
}

// More JSON than this is no export of a logbook (a million journeys take
// about 150 MB); reading stops there rather than running on without end.
constexpr std::uint64_t kMaxJsonBytes = std::uint64_t(512) << 20;

#ifdef _WIN32
// Reads a car from a JSON file: a file on a disk of at most kMaxJsonBytes,
// read whole (Windows has no pipes at a path to stream from).  The error
// names the file.
bool ReadJsonCar(const std::string& path, CCar& car, std::string& error)
{
    std::string text;
    if (!ReadRegularFile(path, kMaxJsonBytes, text, error))
        return false;
    std::size_t at = 0;
    // Hands out the text in consecutive slices. The position never passes the end of the text, so
    // the subtraction cannot wrap, and once all is handed out the result is 0, the same end of
    // input that a read from a descriptor gives.
    auto read = [&](char* buf, std::size_t size, std::string&) -> long {
        const std::size_t n = std::min(size, text.size() - at);
        std::memcpy(buf, text.data() + at, n);
        at += n;
        return static_cast<long>(n);
    };
    const bool ok = CarFromJsonReader(read, car, error);
    if (!ok)
        error = path + ": " + error;
    return ok;
}
#else
// Closes a descriptor when it goes out of scope.
struct FdCloser {
    // Owned from the moment the struct is made. Keep one FdCloser for a descriptor: a copy would
    // close the same number a second time, perhaps after it had been given to another file.
    int fd;
    ~FdCloser() { ::close(fd); }
};

// Reads a car from a JSON file a piece at a time.  A regular file or a pipe
// is read; a folder or a device is refused, and so is anything larger than
// kMaxJsonBytes.  The error names the file.
bool ReadJsonCar(const std::string& path, CCar& car, std::string& error)
{
    // Opened without waiting, so that a pipe nobody writes to cannot hang
    // the open; reads then wait as usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = FileErrorMessageFromErrno(errno, path);
        return false;
    }
    // From here each return closes the descriptor, the error returns below as well, so none of
    // them needs a close of its own.
    FdCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = FileErrorMessageFromErrno(errno, path);
        return false;
    }
    // Built before the checks because two places need it: the size check on a regular file and the
    // running count in the read callback. The shift turns bytes back into megabytes, so the text
    // says 512.
    const std::string tooLarge = path + ": larger than " + std::to_string(kMaxJsonBytes >> 20) +
                                 " MB, more than an export of a logbook can be";
    // Opening a folder for reading succeeds on POSIX systems, so it has to be recognised here. The
    // error code is supplied by hand because no call has failed.
    if (S_ISDIR(st.st_mode)) {
        error = FileErrorMessageFromErrno(EISDIR, path); // as show and export say it
        return false;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    // Only a regular file has a meaningful size in advance. A pipe passes this point and is held
    // to the limit by the count kept while reading.
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxJsonBytes) {
        error = tooLarge;
        return false;
    }
    // O_NONBLOCK was wanted for the open alone. Left on, a read from a pipe whose writer is slower
    // than this program would fail with EAGAIN and be reported as an error. The flags are read
    // first so that the others stay as they are.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = FileErrorMessageFromErrno(errno, path);
        return false;
    }
    // Counts the bytes over all calls of the callback. This is what limits a pipe, and also a
    // regular file that grows after its size was checked.
    std::uint64_t total = 0;
    // Tells an error of the reading, whose message already names the file, from an error in the
    // JSON, which gets the path put in front after CarFromJsonReader returns. Without it the path
    // would appear twice.
    bool readFailed = false;
    auto read = [&](char* buf, std::size_t size, std::string& why) -> long {
        ssize_t n;
        // A signal that arrives during a read is not a failure: the read is simply tried again.
        do
            n = ::read(fd, buf, size);
        while (n < 0 && errno == EINTR);
        if (n >= 0)
            total += static_cast<std::uint64_t>(n);
        // Exactly kMaxJsonBytes is still accepted; the first byte beyond it makes the read fail.
        // The callback then returns -1 with the reason in why, and otherwise the number of bytes,
        // 0 at the end of the input.
        readFailed = n < 0 || total > kMaxJsonBytes;
        if (readFailed)
            why = n < 0 ? FileErrorMessageFromErrno(errno, path) : tooLarge;
        return readFailed ? -1 : static_cast<long>(n);
    };
    const bool ok = CarFromJsonReader(read, car, error);
    if (!ok && !readFailed)
        error = path + ": " + error;
    return ok;
}
#endif

const char kExportHelp[] = "Writes the car and its journeys, in list order, to standard output or to\n"
                           "OUT (replaced only when the whole export has been written).\n"
                           "\n"
                           "json  one object: plate, workFrom, workTo (local HH:MM), workFromTime,\n"
                           "      workToTime (stored seconds), saturday, sunday, and journeys: number,\n"
                           "      type (B, J, P, S or null), typeCode, destination, driver, distance\n"
                           "      (km), duration (minutes), start (local YYYY-MM-DD HH:MM),\n"
                           "      startMinutes, pause.\n"
                           "csv   the journeys only, for a spreadsheet set to Czech: UTF-8 with a byte\n"
                           "      order mark, ';' between fields, CRLF line ends, a header row with the\n"
                           "      JSON names; texts in double quotes (a quote doubled), numbers and the\n"
                           "      start bare.  A text that begins with = + - @ gets a leading ' so that\n"
                           "      the spreadsheet does not take it for a formula.\n"
                           "xlsx  a spreadsheet file (needs -o OUT): the journeys with typed cells\n"
                           "      (texts as text, km as numbers, starts and ends as date-times, driving\n"
                           "      time as [h]:mm), a bold frozen header row and the totals; a second\n"
                           "      sheet with the refuelling and the consumption between full tanks.\n"
                           "\n"
                           "A car that holds the logbook's data (make, odometer readings, refuelling,\n"
                           "a journey's origin, purpose, kind or note) adds to the JSON make,\n"
                           "odometerReadings, refuels and unmatched, and to every journey origin,\n"
                           "originSuggested, purpose, kind (business, private or null), note,\n"
                           "pauseText (the pause text, also in pause), odometerStart and odometerEnd;\n"
                           "to the CSV the columns origin, purpose, kind, note, odometerStart and\n"
                           "odometerEnd after the others.  A car without any of it gives the JSON and\n"
                           "CSV it always gave.\n"
                           "\n"
                           "--from and --to export the journeys that start (local date) in that period,\n"
                           "both days included, each with its number in the document and its origin and\n"
                           "odometer as in the whole car, and the readings and refuelling dated in the\n"
                           "period (the consumption still counted over the whole car); the bytes of the\n"
                           "program's export of that period.  A malformed or impossible date is an\n"
                           "error (exit status 2).\n";

} // namespace

int CmdShow(const Args& args)
{
    std::string file;
    CCommandLine cl("show", "The car and its journeys as a table, numbered from 1 in list order.\n");
    cl.Positional("FILE", file, "the document");
    // Parse returns an exit status of 0 or more when the command is to end here, and a negative
    // value when it should go on. The other commands use it the same way.
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    std::unique_ptr<CCar> car = OpenDocument(file, SOpenNotes{true, true});
    if (!car)
        return 1;

    // The starting widths are the lengths of the headings "Destination" (11) and "Driver" (6), so
    // a heading is never wider than its column. Lengths are taken on the Windows-1250 text, one
    // byte per letter, which is also what Column pads.
    std::size_t destWidth = 11, driverWidth = 6;
    for (const auto& j : car->m_journeys) {
        destWidth = std::max(destWidth, j->m_destination.size());
        driverWidth = std::max(driverWidth, j->m_driver.size());
    }
    const int count = car->m_journeys.GetCount();
    // At least three characters, more when the highest number needs them: 12345 journeys make the
    // column 5 wide.
    const std::size_t numWidth = std::max<std::size_t>(3, std::to_string(count).size());

    std::string out;
    auto yesNo = [](std::int32_t v) { return v ? "working day" : "not a working day"; };
    out += "Plate:        " + Cp1250ToUtf8(Printable(car->m_plate)) + "\n";
    out += "Working time: " + FormatClock(car->m_workFrom) + " - " + FormatClock(car->m_workTo) + "\n";
    out += std::string("Saturday:     ") + yesNo(car->m_saturday) + "\n";
    out += std::string("Sunday:       ") + yesNo(car->m_sunday) + "\n";
    if (!car->m_make.empty())
        out += "Make:         " + Utf8Printable(car->m_make) + "\n";
    out += "Journeys:     " + std::to_string(count) + "\n";
    // The odometer as a column when there are readings; a journey's details
    // on a line of their own below it, where it has any.
    const bool odometer = !car->m_odometer.empty();
    // Built only when there are readings. The rows below use the table under the same odometer
    // condition, so it is never reached while empty.
    std::optional<COdometerTable> table;
    if (odometer)
        table.emplace(*car);
    if (count > 0) {
        // The widths here must match those of the rows in the loop below; a change to one needs
        // the same change in the other.
        out += "\n" + Column("#", numWidth, true) + "  " + Column("Type", 5) + "  " + Column("Start", 16) + "  " +
               Column("Destination", destWidth) + "  " + Column("Driver", driverWidth) + "  " +
               Column("Distance", 11, true) + "  " + Column("Duration", 8, true) +
               (odometer ? "  " + Column("Odometer", 21, true) : std::string()) + "\n";
    }
    int number = 0;
    for (const auto& j : car->m_journeys) {
        // The number is raised first, so it counts from 1 as people see it, while the odometer
        // table counts from 0 and is asked for number - 1.
        out += Column(std::to_string(++number), numWidth, true) + "  " + Column(TypeText(j->m_type), 5) + "  " +
               Column(FormatStart(j->m_start), 16) + "  " + Column(j->m_destination, destWidth) + "  " +
               Column(j->m_driver, driverWidth) + "  " + Column(std::to_string(j->m_distance) + " km", 11, true) +
               "  " + Column(Duration(j->m_duration), 8, true);
        if (odometer) {
            const auto from = table->AtStart(number - 1), to = table->AtEnd(number - 1);
            // A journey without a known state at its start gets a blank field of the same width,
            // so the lines stay aligned.
            out += "  " + Column(from ? std::to_string(*from) + " - " + std::to_string(*to) : std::string(), 21, true);
        }
        out += "\n";
        // The indent is the number column plus its two blanks, which puts the details under the
        // Type column: 5 blanks in a list of up to 999 journeys.
        if (j->m_details.Has())
            out += std::string(numWidth + 2, ' ') + DetailsLine(j->m_details.Get()) + "\n";
        // Output goes out in pieces of about 1 MiB, so a long list is not held whole in memory. A
        // failed write ends the command at once with status 1. What remains after the loop is
        // written by the last line of the function.
        if (out.size() > (1 << 20)) {
            if (!WriteStdout(out))
                return 1;
            out.clear();
        }
    }
    if (odometer) {
        out += "\nOdometer readings:\n";
        for (const COdometerReading& r : car->m_odometer)
            out += "  " + FormatStart(r.m_at) + "  " + std::to_string(r.m_km) + " km\n";
    }
    if (!car->m_refuels.empty()) {
        const CConsumptionFigures figures(*car);
        out += "\nRefuelling:\n";
        // Goes by index because the consumption figures are asked for by the position of the
        // refuelling in the car's list.
        for (std::size_t i = 0; i < car->m_refuels.size(); ++i) {
            const CRefuel& r = car->m_refuels[i];
            // Amounts are kept as whole numbers to avoid rounding: 45500 millilitres stand for
            // 45.5 litres, hence the 3 decimal places, and the price has 2.
            out += "  " + FormatStart(r.m_at) + "  " + FormatAmount(r.m_millilitres, 3, '.') + " l  " +
                   FormatAmount(r.m_price, 2, '.') + " CZK" + (r.m_fullTank ? "  full" : "") +
                   (r.m_place.empty() ? "" : "  " + Utf8Printable(r.m_place));
            // Not each refuelling has a consumption figure; one without it ends its line after the
            // place.
            if (auto l = figures.At(i)) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "  %.2f l/100 km over %llu km", *l,
                              static_cast<unsigned long long>(figures.KmAt(i)));
                out += buf;
            }
            out += "\n";
        }
        // The condition accepts each index, so the average is taken over all the refuelling. When
        // there is no average to give, the line is left out.
        if (auto average = figures.Average([](std::size_t) { return true; })) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "  average %.2f l/100 km\n", *average);
            out += buf;
        }
    }
    if (!car->m_unmatched.empty()) {
        out += "\nJourney details that match no journey: " + std::to_string(car->m_unmatched.size()) + "\n";
        // The position is stored counting from 0 and shown from 1, like the numbers in the table.
        // Start, distance and duration are printed so that a person can recognise the journey the
        // details belonged to.
        for (const CUnmatchedDetails& u : car->m_unmatched) {
            out += "  journey " + std::to_string(u.m_position + 1) + " when saved, " + FormatStart(u.m_start) + ", " +
                   std::to_string(u.m_distance) + " km, " + Duration(u.m_duration) + ": " + DetailsLine(u.m_details) +
                   "\n";
        }
    }
    return WriteStdout(out) ? 0 : 1;
}

int CmdExport(const Args& args)
{
    std::string file, format, output, fromText, toText;
    CCommandLine cl("export", kExportHelp);
    cl.Positional("FILE", file, "the document");
    cl.Option("--format,-f", "json|csv|xlsx", format, "the format", true);
    cl.Option("--from", "YYYY-MM-DD", fromText,
              "only the journeys that start (local date) on this day or later, with the readings and refuelling "
              "of the period");
    cl.Option("--to", "YYYY-MM-DD", toText, "only the journeys that start on this day or earlier");
    cl.Option("-o,--output", "OUT", output, "write to OUT instead of standard output");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    SummaryGrouping by = SummaryGrouping::Month;
    SummaryPeriod period;
    std::string problem;
    // Given is asked, not whether the text is empty, so an option given with an empty value is
    // still judged by ApplyPeriodOption and not silently ignored. The grouping is there because
    // that call takes one; the export itself does not use it.
    for (const auto& [option, value] : {std::pair{"--from", &fromText}, {"--to", &toText}})
        if (cl.Given(option) && !ApplyPeriodOption(option, *value, by, period, problem))
            return cl.Fail(problem);
    const bool haveOutput = cl.Given("--output");
    // The checks of the options come before any file is opened, so a mistake on the command line
    // cannot touch the output.
    if (format != "json" && format != "csv" && format != "xlsx")
        return cl.Fail("--format " + format + ": not json, csv or xlsx");
    if (format == "xlsx" && !haveOutput)
        return cl.Fail("--format xlsx writes a file: give it with -o FILE.xlsx");
    if (haveOutput && output.empty())
        return cl.Fail("-o needs a file name");

    // The output replaces its file: never the document being exported.
    if (haveOutput) {
        // Done before the document is loaded. Writing over the exported document gets a message of
        // its own, which says that it stays as it was; other clashes get the general one.
        const SOutputClash clash = CheckOutput(output, {file});
        if (clash.kind == EOutputClash::Input) {
            Error("Export nelze zapsat do " + output + ": je to sám exportovaný dokument. Zůstává, jak byl.");
            return 1;
        }
        if (clash) {
            Error(OutputClashMessage(clash, "Export", output));
            return 1;
        }
    }
    std::unique_ptr<CCar> car = OpenDocument(file, SOpenNotes{true, true});
    if (!car)
        return 1;
    // A period's journeys keep their numbers in the document, as the
    // program's export of a period writes them.
    std::optional<CExportPart> part;
    // Without a period the part stays empty and chosen is null, which stands for the whole car.
    // The pointer refers into the optional, so part has to live as long as the writers use it.
    if (!period.IsAll())
        part = ExportPartOf(*car, period);
    const CExportPart* chosen = part ? &*part : nullptr;
    if (format == "xlsx") {
        std::string error;
        // This writer takes the output's name itself, so xlsx ends here and does not go through
        // WriteCommandOutput as the two text formats do.
        if (!WriteCarXlsx(*car, output, error, chosen)) {
            Error(error);
            return 1;
        }
        return 0;
    }
    // JSON is handed on a piece at a time as it is made, so that its text is
    // never held whole.
    auto produce = [&](const JsonWriter& write) {
        // Either way the text goes through write: JSON in many pieces, CSV made whole and handed
        // over in one call.
        if (format == "json")
            WriteCarJson(*car, write, chosen);
        else
            write(CarToCsv(*car, chosen));
    };
    return WriteCommandOutput(haveOutput, output, produce);
}

int CmdImport(const Args& args)
{
    std::string in, out;
    CCommandLine cl("import", "Makes a document from JSON of the export shape and saves it as OUT.\n"
                              "plate, destination and driver are required; every other field is\n"
                              "optional, but each journey needs start or startMinutes.  Journeys go\n"
                              "into the list in order of their start.  On any error nothing is written.\n");
    cl.Positional("IN.json", in, "the JSON to read");
    cl.Positional("OUT", out, "the document to write");
    bool force = false;
    cl.Flag("--force", force,
            "replace OUT even when it has a history of changes (its history and closed period are lost)");
    if (const int status = cl.Parse(args); status >= 0)
        return status;

    // The new document never takes the place of the JSON it is made of.
    if (const SOutputClash clash = CheckOutput(out, {in})) {
        // A status of 1 here comes before the JSON is read and before OUT is looked into.
        Error(OutputClashMessage(clash, "Dokument", out));
        return 1;
    }
    // A document with a history is not replaced by one without it unasked.
    if (!force && FileExists(out)) {
        // The existing file is loaded only to learn what would be lost. This comes before the JSON
        // is read, so the refusal does not wait for a long import. With --force the file is not
        // loaded at all.
        const LoadResult old = LoadDocument(out);
        if (old.car && (!old.car->m_history.Empty() || HistoryUnreadable(*old.car))) {
            const CCar& c = *old.car;
            std::string what;
            // An unreadable history cannot be counted and has no head to quote, so the message
            // just says that it is damaged.
            if (HistoryUnreadable(c)) {
                what = "historii změn (teď poškozenou)";
            } else {
                // Shows the first 16 digits of the head digest, the shortest form that verify
                // accepts for --head, so it can be noted down and checked later.
                what = "historii změn (" + std::to_string(c.m_history.entries.size()) + " záznamů, otisk " +
                       DigestHex(c.m_history.Head()).substr(0, 16) + ")";
                // An empty day means that no period is closed, and the message then leaves that
                // part out.
                const std::string closed = c.m_history.ClosedDay();
                what += closed.empty() ? "" : " a uzavřené období do " + CzechDay(closed);
            }
            Error(out + " má " + what + "; import by ho nahradil novým dokumentem bez historie a to vše by se "
                  "ztratilo. Nic se nezapsalo. Chcete-li ho opravdu nahradit, zadejte --force.");
            // A status different from the 1 of other failures, so a script can tell this refusal
            // from an unreadable JSON or a failed save.
            return kClosedPeriodStatus;
        }
    }
    CCar car;
    std::string error;
    // The car is filled completely before OUT is written, so an error anywhere in the JSON leaves
    // an existing OUT as it was.
    if (!ReadJsonCar(in, car, error)) {
        Error(error);
        return 1;
    }
    // The callback receives the path of the copy when the save has to write OUT in place, and
    // passes both names to WritingInPlace.
    SaveResult s = SaveDocument(out, car, [&out](const std::string& copy) { WritingInPlace(out, copy); });
    if (!s.Ok()) {
        Error(s.message);
        return 1;
    }
    return 0;
}
