#include "exchange/journey_csv.h"

#include <cstring>

#include "exchange/journey_json.h"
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
