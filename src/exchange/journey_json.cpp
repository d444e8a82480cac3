// Writing the JSON of journey_json.h a piece at a time.
#include "exchange/journey_json.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "exchange/journey_fields.h"
#include "exchange/json_text.h"
#include "model/amount.h"
#include "model/logbook.h"
#include "model/text.h"
#include "model/timeutil.h"

using jsonshape::kStartFormat;

namespace {

// The writer hands on its text in pieces of about this size.
constexpr std::size_t kWriteChunk = 64 * 1024;

// Works for signed and unsigned counts alike. The 24 bytes hold any 64-bit value, whose longest
// decimal form has 20 characters, sign included. to_chars writes no terminating zero, so the text
// ends at r.ptr.
template <class Int>
void AppendNumber(std::string& out, Int v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// For texts that are already UTF-8, such as the make, purpose, note or place of refuelling.
// Sending one of these through AppendText would convert it twice and garble its accented letters.
void AppendString(std::string& out, std::string_view utf8) { AppendJsonString(out, utf8); }

// For texts held in Windows-1250: the plate, destination, driver and pause.
void AppendText(std::string& out, const std::string& cp1250) { AppendString(out, Cp1250ToUtf8(cp1250)); }

// A count of a small unit as a decimal number: 45500 with 3 places is 45.5.
void AppendOptional(std::string& out, const std::optional<std::uint64_t>& v)
{
    // A missing value becomes null, so that it stays distinct from a real 0.
    if (v)
        AppendNumber(out, *v);
    else
        out += "null";
}

// An unclassified journey gives null and not a name, so a reader can tell that no kind was chosen.
void AppendKind(std::string& out, JourneyKind kind)
{
    if (kind == JourneyKind::Unclassified)
        out += "null";
    else
        AppendString(out, KindName(kind));
}

// The logbook's fields of a journey, after its other fields.
void AppendJourneyLogbook(std::string& out, const CCar& car, int index, const COdometerTable& odometer)
{
    // index is the place in the car's whole list, also when only a part is exported. Each piece of
    // text here begins with a comma, because AppendJourney has left the journey's object open
    // after its last field.
    const CJourneyDetails& d = car.m_journeys.GetAt(index)->m_details.Get();
    const COrigin origin = EffectiveOrigin(car, index);
    out += ",\n      \"origin\": ";
    AppendString(out, origin.m_text);
    out += ",\n      \"originSuggested\": ";
    out += origin.m_suggested ? "true" : "false";
    out += ",\n      \"purpose\": ";
    AppendString(out, d.Purpose());
    out += ",\n      \"kind\": ";
    AppendKind(out, d.Kind());
    out += ",\n      \"note\": ";
    AppendString(out, d.Note());
    out += ",\n      \"pauseText\": ";
    AppendText(out, car.m_journeys.GetAt(index)->m_pause);
    out += ",\n      \"odometerStart\": ";
    AppendOptional(out, odometer.AtStart(index));
    out += ",\n      \"odometerEnd\": ";
    AppendOptional(out, odometer.AtEnd(index));
}

// The logbook's fields of the car, before its journeys.
void AppendCarLogbook(std::string& out, const CCar& car, const CExportPart* part)
{
    // Without a part there is no period to test, and every entry counts as dated in it.
    auto dated = [part](std::int32_t at) { return !part || InPeriod(part->period, at); };
    out += ",\n  \"make\": ";
    AppendString(out, car.m_make);
    out += ",\n  \"odometerReadings\": [";
    bool first = true;
    for (const COdometerReading& r : car.m_odometer) {
        if (!dated(r.m_at))
            continue;
        out += first ? "\n    {\"at\": " : ",\n    {\"at\": ";
        first = false;
        AppendString(out, FormatStart(r.m_at));
        out += ", \"km\": ";
        AppendNumber(out, r.m_km);
        out += "}";
    }
    // If first is still true, nothing was written and the array closes on the same line as "[]".
    out += first ? "]" : "\n  ]";
    out += ",\n  \"refuels\": [";
    // The flag is shared with the readings above; without this reset the first refuelling would
    // start with a stray comma.
    first = true;
    for (const CRefuel& r : car.m_refuels) {
        if (!dated(r.m_at))
            continue;
        out += first ? "\n    {\"at\": " : ",\n    {\"at\": ";
        first = false;
        AppendString(out, FormatStart(r.m_at));
        out += ", \"litres\": ";
        // Amounts are whole numbers of the small unit, and the second argument is the number of
        // decimal places: 45500 millilitres are 45.5 litres, and a price of 12345 is 123.45.
        out += AmountJson(r.m_millilitres, 3);
        out += ", \"price\": ";
        out += AmountJson(r.m_price, 2);
        out += ", \"place\": ";
        AppendString(out, r.m_place);
        out += ", \"fullTank\": ";
        out += r.m_fullTank ? "true" : "false";
        out += "}";
    }
    out += first ? "]" : "\n  ]";
}

// The journey details that belong to no journey, after the journeys.
void AppendUnmatched(std::string& out, const CCar& car, const CExportPart* part)
{
    out += ",\n  \"unmatched\": [";
    bool first = true;
    for (const CUnmatchedDetails& u : car.m_unmatched) {
        // A part leaves on the first pass, so the field is still present but as an empty array.
        if (part)
            break;
        out += first ? "\n    {" : ",\n    {";
        first = false;
        out += "\"position\": ";
        AppendNumber(out, u.m_position);
        out += ", \"start\": ";
        AppendString(out, FormatStart(u.m_start));
        out += ", \"startMinutes\": ";
        AppendNumber(out, u.m_start);
        out += ", \"distance\": ";
        AppendNumber(out, u.m_distance);
        out += ", \"duration\": ";
        AppendNumber(out, u.m_duration);
        // Sixteen hex digits and the terminating zero. The key goes out as a padded string, 0x1a
        // as "000000000000001a", since many JSON readers keep numbers as doubles, which are exact
        // only up to 2^53.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(u.m_textKey));
        out += ", \"textKey\": ";
        AppendString(out, hex);
        out += ", \"origin\": ";
        // The origin as stored: with no journey in the list there is no index to give
        // EffectiveOrigin.
        AppendString(out, u.m_details.Origin());
        out += ", \"purpose\": ";
        AppendString(out, u.m_details.Purpose());
        out += ", \"kind\": ";
        AppendKind(out, u.m_details.Kind());
        out += ", \"note\": ";
        AppendString(out, u.m_details.Note());
        out += ", \"pauseText\": ";
        AppendText(out, u.m_pause);
        out += "}";
    }
    out += first ? "]" : "\n  ]";
}

// One journey as an element of the "journeys" array, without the comma and
// the closing brace.
void AppendJourney(std::string& out, const CJourney& j, int number, const CTime& base)
{
    out += "    {\n      \"number\": ";
    AppendNumber(out, number);
    out += ",\n      \"type\": ";
    // A code without a letter gives null here, and the typeCode below still keeps the byte: 88 is
    // written as null and 88.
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
    // In the header's example 1770150 minutes are 1229 days and 390 minutes, yet the start reads
    // 07:30 and not 06:30. The count is of elapsed minutes from a winter base, so a summer start
    // shows one hour later on the local clock.
    AppendString(out, base.AddMinutes(j.m_start).Format(kStartFormat));
    out += ",\n      \"startMinutes\": ";
    AppendNumber(out, j.m_start);
    out += ",\n      \"pause\": ";
    AppendText(out, j.m_pause);
}

} // namespace

char TypeLetter(unsigned char code)
{
    // 0 is free to mean "no letter", and AppendJourney tests it as false.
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

CExportPart ExportPartOf(const CCar& car, const SummaryPeriod& period)
{
    // The rows choose the journeys; the period is kept beside them to choose the odometer readings
    // and refuelling.
    return CExportPart{JourneysInPeriod(car, period), period};
}

// The text is built in out and handed on between journeys. A piece views that buffer, which is
// then cleared and reused, so write must use or copy it before returning.
void WriteCarJson(const CCar& car, const JsonWriter& write, const CExportPart* part)
{
    std::string out;
    // The size is checked only after a whole journey, so a piece can run past kWriteChunk; the
    // extra room usually spares a reallocation.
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
    // The logbook's fields only for a car that has any of its data: a car
    // without gives the JSON it always gave.
    const bool logbook = HasLogbookData(car);
    if (logbook)
        AppendCarLogbook(out, car, part);
    // A part with no rows gives an empty array even if the car has journeys.
    const int count = part ? static_cast<int>(part->rows.size()) : car.m_journeys.GetCount();
    if (count == 0) {
        out += ",\n  \"journeys\": []";
    } else {
        out += ",\n  \"journeys\": [\n";
        const CTime base = BaseInstant();
        // Built from the whole car, and only if there are journeys to write. The dereference below
        // depends on the same logbook flag.
        std::optional<COdometerTable> odometer;
        if (logbook)
            odometer.emplace(car);
        for (int k = 0; k < count; ++k) {
            // Each journey with its number in the document, also in a part.
            const int index = part ? part->rows[static_cast<std::size_t>(k)] : k;
            if (k > 0)
                out += ",\n";
            // Rows 4 and 7 of a part are written as numbers 5 and 8.
            AppendJourney(out, *car.m_journeys.GetAt(index), index + 1, base);
            if (logbook)
                AppendJourneyLogbook(out, car, index, *odometer);
            out += "\n    }";
            if (out.size() >= kWriteChunk) {
                write(out);
                out.clear();
            }
        }
        out += "\n  ]";
    }
    if (logbook)
        AppendUnmatched(out, car, part);
    out += "\n}\n";
    // The rest always goes out here, and for a car with no journeys it is the only piece.
    write(out);
}

std::string CarToJson(const CCar& car, const CExportPart* part)
{
    std::string text;
    WriteCarJson(
        car, [&text](std::string_view piece) { text += piece; }, part);
    return text;
}
