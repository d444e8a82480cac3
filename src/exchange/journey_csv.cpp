#include "exchange/journey_csv.h"

#include <cstring>
#include <optional>

#include "exchange/journey_json.h"
#include "model/logbook.h"
#include "model/text.h"

std::string CsvTextUtf8(std::string s)
{
    std::string out = "\"";
    // A spreadsheet would take a cell that begins like a formula for one.
    if (!s.empty() && std::strchr("=+-@\t\r", s[0]) != nullptr)
        out += '\'';
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvText(const std::string& cp1250)
{
    return CsvTextUtf8(Cp1250ToUtf8(cp1250));
}

std::string CarToCsv(const CCar& car, const CExportPart* part)
{
    std::string out = "\xEF\xBB\xBF"; // UTF-8 byte order mark: spreadsheets then read UTF-8
    out += "number;type;typeCode;destination;driver;distance;duration;start;startMinutes;pause";
    // The logbook's columns after the others, for a car that has any of its
    // data; a car without gives the columns it always gave.
    const bool logbook = HasLogbookData(car);
    if (logbook)
        out += ";origin;purpose;kind;note;odometerStart;odometerEnd";
    out += "\r\n";
    std::optional<COdometerTable> odometer;
    if (logbook)
        odometer.emplace(car);
    const int count = part ? static_cast<int>(part->rows.size()) : car.m_journeys.GetCount();
    for (int k = 0; k < count; ++k) {
        // Each journey with its number in the document, also in a part.
        const int index = part ? part->rows[static_cast<std::size_t>(k)] : k;
        const CJourney* j = car.m_journeys.GetAt(index);
        const char letter = TypeLetter(j->m_type);
        out += std::to_string(index + 1);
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
        if (logbook) {
            const CJourneyDetails& d = j->m_details.Get();
            out += ';' + CsvTextUtf8(EffectiveOrigin(car, index).m_text);
            out += ';' + CsvTextUtf8(std::string(d.Purpose()));
            out += ';';
            out += KindName(d.Kind());
            out += ';' + CsvTextUtf8(std::string(d.Note()));
            out += ';';
            if (auto v = odometer->AtStart(index))
                out += std::to_string(*v);
            out += ';';
            if (auto v = odometer->AtEnd(index))
                out += std::to_string(*v);
        }
        out += "\r\n";
    }
    return out;
}
