// Writing the JSON of journey_json.h a piece at a time.
#include "exchange/journey_json.h"

#include <charconv>

#include "exchange/journey_fields.h"
#include "model/text.h"
#include "model/timeutil.h"

using jsonshape::kStartFormat;

namespace {

// The writer hands on its text in pieces of about this size.
constexpr std::size_t kWriteChunk = 64 * 1024;

template <class Int>
void AppendNumber(std::string& out, Int v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A JSON string of UTF-8 text, escaped as nlohmann::json's dump() does it.
void AppendString(std::string& out, std::string_view utf8)
{
    out += '"';
    std::size_t run = 0; // start of the bytes that need no escape
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char u[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(u, sizeof u);
            break;
        }
        }
    }
    out.append(utf8.data() + run, utf8.size() - run);
    out += '"';
}

void AppendText(std::string& out, const std::string& cp1250) { AppendString(out, Cp1250ToUtf8(cp1250)); }

// One journey as an element of the "journeys" array, without the comma.
void AppendJourney(std::string& out, const CJourney& j, int number, const CTime& base)
{
    out += "    {\n      \"number\": ";
    AppendNumber(out, number);
    out += ",\n      \"type\": ";
    if (const char letter = TypeLetter(j.m_type)) {
        const char quoted[] = {'"', letter, '"'};
        out.append(quoted, sizeof quoted);
    } else {
        out += "null";
    }
    out += ",\n      \"typeCode\": ";
    AppendNumber(out, static_cast<unsigned>(j.m_type));
    out += ",\n      \"destination\": ";
    AppendText(out, j.m_destination);
    out += ",\n      \"driver\": ";
    AppendText(out, j.m_driver);
    out += ",\n      \"distance\": ";
    AppendNumber(out, j.m_distance);
    out += ",\n      \"duration\": ";
    AppendNumber(out, j.m_duration);
    out += ",\n      \"start\": ";
    AppendString(out, base.AddMinutes(j.m_start).Format(kStartFormat));
    out += ",\n      \"startMinutes\": ";
    AppendNumber(out, j.m_start);
    out += ",\n      \"pause\": ";
    AppendText(out, j.m_pause);
    out += "\n    }";
}

} // namespace

char TypeLetter(unsigned char code)
{
    switch (code) {
    case 'B':
    case 'J':
    case 'P':
    case 'S':
        return static_cast<char>(code);
    default:
        return 0;
    }
}

std::string FormatStart(std::int32_t start) { return StartInstant(start).Format(kStartFormat); }

std::string FormatClock(const CTime& t) { return t.Format("%H:%M"); }

void WriteCarJson(const CCar& car, const JsonWriter& write)
{
    std::string out;
    out.reserve(kWriteChunk + 4096);
    out += "{\n  \"plate\": ";
    AppendText(out, car.m_plate);
    out += ",\n  \"workFrom\": \"" + FormatClock(car.m_workFrom);
    out += "\",\n  \"workTo\": \"" + FormatClock(car.m_workTo);
    out += "\",\n  \"workFromTime\": ";
    AppendNumber(out, car.m_workFrom.GetTime());
    out += ",\n  \"workToTime\": ";
    AppendNumber(out, car.m_workTo.GetTime());
    // The file keeps any non-zero value as set; 0 and 1 show as false and
    // true, anything else as its number so that nothing is lost.
    auto flag = [&out](std::int32_t v) {
        if (v == 0 || v == 1)
            out += v == 1 ? "true" : "false";
        else
            AppendNumber(out, v);
    };
    out += ",\n  \"saturday\": ";
    flag(car.m_saturday);
    out += ",\n  \"sunday\": ";
    flag(car.m_sunday);
    if (car.m_journeys.IsEmpty()) {
        out += ",\n  \"journeys\": []\n}\n";
        write(out);
        return;
    }
    out += ",\n  \"journeys\": [\n";
    const CTime base = BaseInstant();
    int number = 0;
    for (const auto& j : car.m_journeys) {
        if (number > 0)
            out += ",\n";
        AppendJourney(out, *j, ++number, base);
        if (out.size() >= kWriteChunk) {
            write(out);
            out.clear();
        }
    }
    out += "\n  ]\n}\n";
    write(out);
}

std::string CarToJson(const CCar& car)
{
    std::string text;
    WriteCarJson(car, [&text](std::string_view piece) { text += piece; });
    return text;
}
