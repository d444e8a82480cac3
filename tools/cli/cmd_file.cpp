// show, export and import: document files for people and other programs.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "journey_json.h"
#include "model/document_file.h"
#include "model/text.h"
#ifdef _WIN32
#include "model/win32_util.h"
#endif

namespace {

void Error(const std::string& message)
{
    std::fprintf(stderr, "jizdopis-cli: %s\n", message.c_str());
}

int Usage(const char* command, const char* synopsis)
{
    std::fprintf(stderr, "usage: jizdopis-cli %s %s\n", command, synopsis);
    return 2;
}

bool WantsHelp(const Args& args)
{
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// Opens a document as the program does.  A zero-length file holds no record;
// the program then shows a new car, and so does the tool.
bool Open(const std::string& path, std::unique_ptr<CCar>& car)
{
    LoadResult r = LoadDocument(path);
    if (r.Failed()) {
        Error(r.message);
        return false;
    }
    car = r.car ? std::move(r.car) : std::make_unique<CCar>();
    return true;
}

// Writes text to standard output; false (with a message) when it fails.
bool WriteStdout(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        Error(std::string("cannot write the output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

// Text from the file made safe for a terminal: control characters and the
// bytes the code page leaves undefined show as '?'.
std::string Printable(std::string cp1250)
{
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
    std::string s = Printable(cp1250);
    if (s.size() < width)
        s = right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
    return Cp1250ToUtf8(s);
}

std::string TypeText(unsigned char code)
{
    const char letter = TypeLetter(code);
    return letter ? std::string(1, letter) : "(" + std::to_string(code) + ")";
}

std::string Duration(std::uint32_t minutes)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u:%02u", minutes / 60, minutes % 60);
    return buf;
}

std::string CsvText(const std::string& cp1250)
{
    std::string s = Cp1250ToUtf8(cp1250);
    // A spreadsheet would take a cell that begins like a formula for one.
    if (!s.empty() && std::strchr("=+-@\t\r", s[0]) != nullptr)
        s.insert(0, "'");
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CarToCsv(const CCar& car)
{
    std::string out = "\xEF\xBB\xBF"; // UTF-8 byte order mark: spreadsheets then read UTF-8
    out += "number;type;typeCode;destination;driver;distance;duration;start;startMinutes;pause\r\n";
    int number = 0;
    for (const auto& j : car.m_journeys) {
        const char letter = TypeLetter(j->m_type);
        out += std::to_string(++number);
        out += ';';
        out += letter ? std::string(1, letter) : std::string();
        out += ';' + std::to_string(j->m_type);
        out += ';' + CsvText(j->m_destination);
        out += ';' + CsvText(j->m_driver);
        out += ';' + std::to_string(j->m_distance);
        out += ';' + std::to_string(j->m_duration);
        out += ';' + FormatStart(j->m_start);
        out += ';' + std::to_string(j->m_start);
        out += ';' + CsvText(j->m_pause);
        out += "\r\n";
    }
    return out;
}

const char kExportSynopsis[] = "FILE --format json|csv [-o OUT]";

const char kExportHelp[] =
    "usage: jizdopis-cli export FILE --format json|csv [-o OUT]\n"
    "\n"
    "Writes the car and its journeys, in list order, to standard output or to\n"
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
    "      the spreadsheet does not take it for a formula.\n";

} // namespace

int CmdShow(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs("usage: jizdopis-cli show FILE\n\nThe car and its journeys as a table, numbered from 1 in list order.\n",
                   stdout);
        return 0;
    }
    if (args.size() != 1)
        return Usage("show", "FILE");
    std::unique_ptr<CCar> car;
    if (!Open(args[0], car))
        return 1;

    std::size_t destWidth = 11, driverWidth = 6;
    for (const auto& j : car->m_journeys) {
        destWidth = std::max(destWidth, j->m_destination.size());
        driverWidth = std::max(driverWidth, j->m_driver.size());
    }
    const int count = car->m_journeys.GetCount();
    const std::size_t numWidth = std::max<std::size_t>(3, std::to_string(count).size());

    std::string out;
    auto yesNo = [](std::int32_t v) { return v ? "working day" : "not a working day"; };
    out += "Plate:        " + Cp1250ToUtf8(Printable(car->m_plate)) + "\n";
    out += "Working time: " + FormatClock(car->m_workFrom) + " - " + FormatClock(car->m_workTo) + "\n";
    out += std::string("Saturday:     ") + yesNo(car->m_saturday) + "\n";
    out += std::string("Sunday:       ") + yesNo(car->m_sunday) + "\n";
    out += "Journeys:     " + std::to_string(count) + "\n";
    if (count > 0) {
        out += "\n" + Column("#", numWidth, true) + "  " + Column("Type", 5) + "  " + Column("Start", 16) + "  " +
               Column("Destination", destWidth) + "  " + Column("Driver", driverWidth) + "  " +
               Column("Distance", 11, true) + "  " + Column("Duration", 8, true) + "\n";
    }
    int number = 0;
    for (const auto& j : car->m_journeys) {
        out += Column(std::to_string(++number), numWidth, true) + "  " + Column(TypeText(j->m_type), 5) + "  " +
               Column(FormatStart(j->m_start), 16) + "  " + Column(j->m_destination, destWidth) + "  " +
               Column(j->m_driver, driverWidth) + "  " + Column(std::to_string(j->m_distance) + " km", 11, true) +
               "  " + Column(Duration(j->m_duration), 8, true) + "\n";
        if (out.size() > (1 << 20)) {
            if (!WriteStdout(out))
                return 1;
            out.clear();
        }
    }
    return WriteStdout(out) ? 0 : 1;
}

int CmdExport(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs(kExportHelp, stdout);
        return 0;
    }
    std::string file, format, output;
    bool haveOutput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--format" || a == "-f") {
            if (++i == args.size())
                return Usage("export", kExportSynopsis);
            format = args[i];
        } else if (a.rfind("--format=", 0) == 0) {
            format = a.substr(9);
        } else if (a == "-o" || a == "--output") {
            if (++i == args.size())
                return Usage("export", kExportSynopsis);
            output = args[i];
            haveOutput = true;
        } else if (a.rfind("--output=", 0) == 0) {
            output = a.substr(9);
            haveOutput = true;
        } else if (file.empty() && (a.empty() || a[0] != '-' || a == "-")) {
            file = a;
        } else {
            return Usage("export", kExportSynopsis);
        }
    }
    if (file.empty() || (format != "json" && format != "csv") || (haveOutput && output.empty()))
        return Usage("export", kExportSynopsis);

    std::unique_ptr<CCar> car;
    if (!Open(file, car))
        return 1;
    const std::string text = format == "json" ? CarToJson(*car) : CarToCsv(*car);
    if (!haveOutput)
        return WriteStdout(text) ? 0 : 1;
    SaveResult s = WriteOutputFile(output, [&text](IArchiveSink& sink) { sink.Write(text.data(), text.size()); });
    if (!s.Ok()) {
        Error(s.status == SaveResult::Status::FileError ? s.message : "cannot write " + output + ": " + s.message);
        return 1;
    }
    return 0;
}

int CmdImport(const Args& args)
{
    if (WantsHelp(args)) {
        std::fputs("usage: jizdopis-cli import IN.json OUT\n"
                   "\n"
                   "Makes a document from JSON of the export shape and saves it as OUT.\n"
                   "plate, destination and driver are required; every other field is\n"
                   "optional, but each journey needs start or startMinutes.  Journeys go\n"
                   "into the list in order of their start.  On any error nothing is written.\n",
                   stdout);
        return 0;
    }
    if (args.size() != 2)
        return Usage("import", "IN.json OUT");
    const std::string& in = args[0];
    const std::string& out = args[1];

#ifdef _WIN32
    std::FILE* f = ::_wfopen(win32::Widen(in).c_str(), L"rb");
#else
    std::FILE* f = std::fopen(in.c_str(), "rb");
#endif
    if (!f) {
        Error(FileErrorMessageFromErrno(errno, in));
        return 1;
    }
    std::string text;
    char buf[64 * 1024];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    const bool readError = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (readError) {
        Error(FileErrorMessageFromErrno(err == 0 ? EIO : err, in));
        return 1;
    }

    CCar car;
    std::string error;
    if (!CarFromJson(text, car, error)) {
        Error(in + ": " + error);
        return 1;
    }
    SaveResult s = SaveDocument(out, car);
    if (!s.Ok()) {
        Error(s.message);
        return 1;
    }
    return 0;
}
