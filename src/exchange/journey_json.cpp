#include "exchange/journey_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "model/text.h"
#include "model/timeutil.h"

using nlohmann::json;

namespace {

// How a start is written: local time to the minute.
constexpr char kStartFormat[] = "%Y-%m-%d %H:%M";

// A rule of the shape is broken; the message names the place.
class ShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Quote(const std::string& key) { return "\"" + key + "\""; }

// Where a field sits, for messages: "" for the car, "journey 3: " below it.
struct Place {
    int journey = 0; // numbered from 1; 0 for the car
    std::string Field(const std::string& key) const
    {
        return (journey > 0 ? "journey " + std::to_string(journey) + ": " : std::string()) + Quote(key);
    }
};

const json* Find(const json& obj, const char* key)
{
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::int64_t Integer(const json& v, const Place& at, const char* key, std::int64_t lo, std::int64_t hi)
{
    bool ok = false;
    std::int64_t value = 0;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        ok = u <= static_cast<std::uint64_t>(hi);
        value = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
        value = v.get<std::int64_t>();
        ok = value >= lo && value <= hi;
    }
    if (!ok || value < lo)
        throw ShapeError(at.Field(key) + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    return value;
}

// The Windows-1250 byte of each code point below U+2200 that has one, or -1:
// the reverse of Cp1250ToUtf8, kept only where TryUtf8ToCp1250 agrees.
const std::array<std::int16_t, 0x2200>& Cp1250Bytes()
{
    static const auto table = [] {
        std::array<std::int16_t, 0x2200> t;
        t.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::string utf8 = Cp1250ToUtf8(byte);
            std::string back;
            if (!TryUtf8ToCp1250(utf8, back) || back != byte)
                continue;
            std::uint32_t cp = 0;
            const auto lead = static_cast<unsigned char>(utf8[0]);
            if (utf8.size() == 1)
                cp = lead;
            else if (utf8.size() == 2)
                cp = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[1]) & 0x3Fu);
            else if (utf8.size() == 3)
                cp = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[1]) & 0x3Fu) << 6) |
                     (static_cast<unsigned char>(utf8[2]) & 0x3Fu);
            else
                continue;
            if (cp < t.size())
                t[cp] = static_cast<std::int16_t>(b);
        }
        return t;
    }();
    return table;
}

// UTF-8 to Windows-1250 for the common case, a table look-up a character;
// false for anything else (an error, a character the table lacks), which
// TryUtf8ToCp1250 then answers with its message.
bool QuickUtf8ToCp1250(const std::string& utf8, std::string& out)
{
    const auto& table = Cp1250Bytes();
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size() && (utf8[i + 1] & 0xC0) == 0x80) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            if (cp < 0x80)
                return false;
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size() && (utf8[i + 1] & 0xC0) == 0x80 &&
                   (utf8[i + 2] & 0xC0) == 0x80) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            if (cp < 0x800)
                return false;
            i += 3;
        } else {
            return false;
        }
        if (cp >= table.size() || table[cp] < 0)
            return false;
        out += static_cast<char>(table[cp]);
    }
    return true;
}

std::string Text(const json* v, const Place& at, const char* key, bool required)
{
    if (!v) {
        if (required)
            throw ShapeError(at.Field(key) + " is missing");
        return {};
    }
    if (!v->is_string())
        throw ShapeError(at.Field(key) + " must be a text");
    const std::string& utf8 = v->get_ref<const std::string&>();
    std::string out, error;
    if (QuickUtf8ToCp1250(utf8, out))
        return out;
    if (!TryUtf8ToCp1250(utf8, out, &error))
        throw ShapeError(at.Field(key) + ": " + error);
    return out;
}

bool Digits(std::string_view s, std::size_t from, std::size_t n, int& out)
{
    out = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-MM-DD HH:MM", strictly.
bool ParseDateTime(std::string_view s, int& y, int& mo, int& d, int& h, int& mi)
{
    if (s.size() != 16 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':')
        return false;
    if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, mo) || !Digits(s, 8, 2, d) || !Digits(s, 11, 2, h) ||
        !Digits(s, 14, 2, mi))
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || mo < 1 || mo > 12 || h > 23 || mi > 59 || d < 1)
        return false;
    return d <= days[mo - 1] + (mo == 2 && LeapYear(y) ? 1 : 0);
}

// "HH:MM", strictly.
bool ParseClock(std::string_view s, int& h, int& mi)
{
    if (s.size() != 5 || s[2] != ':' || !Digits(s, 0, 2, h) || !Digits(s, 3, 2, mi))
        return false;
    return h <= 23 && mi <= 59;
}

CTime WorkTime(const json& obj, const char* clockKey, const char* rawKey, const CTime& fallback)
{
    const Place car;
    const json* clock = Find(obj, clockKey);
    const json* raw = Find(obj, rawKey);
    std::optional<CTime> fromRaw;
    if (raw)
        fromRaw = CTime(Integer(*raw, car, rawKey, std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max()));
    if (!clock)
        return fromRaw ? *fromRaw : fallback;
    int h = 0, mi = 0;
    if (!clock->is_string() || !ParseClock(clock->get_ref<const std::string&>(), h, mi))
        throw ShapeError(car.Field(clockKey) + " must be a time \"HH:MM\"");
    if (fromRaw) {
        if (FormatClock(*fromRaw) != clock->get_ref<const std::string&>())
            throw ShapeError(car.Field(clockKey) + " and " + Quote(rawKey) + " disagree");
        return *fromRaw;
    }
    CTime t(2000, 1, 1, h, mi, 0);
    if (!t.IsValid())
        throw ShapeError(car.Field(clockKey) + " cannot be represented");
    return t;
}

std::int32_t Flag(const json& obj, const char* key)
{
    const json* v = Find(obj, key);
    if (!v)
        return 0;
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    if (v->is_number_integer())
        return static_cast<std::int32_t>(Integer(*v, Place{}, key, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
    throw ShapeError(Quote(key) + " must be true or false");
}

// The fields of one journey; find(key) gives a field's value or nullptr.
// base is BaseInstant(), asked once for a whole list.
template <class FindField>
std::unique_ptr<CJourney> JourneyFromFields(const FindField& find, int number, const CTime& base)
{
    const Place at{number};
    auto j = std::make_unique<CJourney>(0);

    // Type: the letter, the code, or both agreeing; 'J' when neither.
    const json* type = find("type");
    const json* code = find("typeCode");
    int letterCode = -1;
    if (type && !type->is_null()) {
        const std::string* s = type->is_string() ? &type->get_ref<const std::string&>() : nullptr;
        if (!s || s->size() != 1 || !TypeLetter(static_cast<unsigned char>((*s)[0])))
            throw ShapeError(at.Field("type") + " must be \"B\", \"J\", \"P\", \"S\" or null");
        letterCode = static_cast<unsigned char>((*s)[0]);
    }
    if (code) {
        const auto c = static_cast<unsigned char>(Integer(*code, at, "typeCode", 0, 255));
        if (type && letterCode != (TypeLetter(c) ? c : -1))
            throw ShapeError(at.Field("type") + " and \"typeCode\" disagree");
        j->m_type = c;
    } else if (type && type->is_null()) {
        throw ShapeError(at.Field("type") + " is null: give the code in \"typeCode\"");
    } else {
        j->m_type = letterCode >= 0 ? static_cast<unsigned char>(letterCode) : 'J';
    }

    j->m_destination = Text(find("destination"), at, "destination", true);
    j->m_driver = Text(find("driver"), at, "driver", true);
    j->m_pause = Text(find("pause"), at, "pause", false);
    if (const json* v = find("distance"))
        j->m_distance = static_cast<std::uint32_t>(Integer(*v, at, "distance", 0, 0xFFFFFFFFll));
    if (const json* v = find("duration"))
        j->m_duration = static_cast<std::uint32_t>(Integer(*v, at, "duration", 0, 0xFFFFFFFFll));

    const json* start = find("start");
    const json* minutes = find("startMinutes");
    if (!start && !minutes)
        throw ShapeError(at.Field("start") + " or \"startMinutes\" is missing");
    if (minutes)
        j->m_start = static_cast<std::int32_t>(Integer(*minutes, at, "startMinutes",
                                                       std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()));
    if (start) {
        const std::string* text = start->is_string() ? &start->get_ref<const std::string&>() : nullptr;
        int y, mo, d, h, mi;
        // With the minutes given, the text only has to be what the export
        // writes for them: that also holds for starts whose year has fewer
        // or more than four digits.
        if (minutes && text && base.AddMinutes(j->m_start).Format(kStartFormat) == *text) {
            // agree
        } else if (!text || !ParseDateTime(*text, y, mo, d, h, mi)) {
            throw ShapeError(at.Field("start") + " must be a local time \"YYYY-MM-DD HH:MM\"");
        } else if (minutes) {
            throw ShapeError(at.Field("start") + " and \"startMinutes\" disagree");
        } else {
            std::int32_t s = 0;
            if (!StartFromLocal(y, mo, d, h, mi, s))
                throw ShapeError(at.Field("start") + " is out of range");
            j->m_start = s;
        }
    }
    return j;
}

std::unique_ptr<CJourney> JourneyFromJson(const json& o, int number, const CTime& base)
{
    if (!o.is_object())
        throw ShapeError("journey " + std::to_string(number) + " must be an object");
    return JourneyFromFields([&o](const char* key) { return Find(o, key); }, number, base);
}

json Parse(std::string_view text)
{
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..."
        auto close = what.find("] ");
        if (close != std::string::npos)
            what = what.substr(close + 2);
        throw ShapeError("bad JSON: " + what);
    }
}

const json& JourneyArray(const json& root)
{
    const json* arr = root.is_array() ? &root : root.is_object() ? Find(root, "journeys") : nullptr;
    if (root.is_object() && !arr) {
        static const json empty = json::array();
        return empty;
    }
    if (!arr || !arr->is_array())
        throw ShapeError("\"journeys\" must be an array");
    return *arr;
}


// --- writing ---------------------------------------------------------------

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

// --- reading ---------------------------------------------------------------

// The fields of a journey that the shape knows; the others are skipped.
constexpr std::string_view kJourneyFields[] = {"type",     "typeCode", "destination", "driver",      "pause",
                                          "distance", "duration", "start",       "startMinutes"};
// The car's own fields that the shape knows ("journeys" apart).
constexpr std::string_view kCarFields[] = {"plate",        "workFrom",   "workTo", "workFromTime",
                                      "workToTime",   "saturday",   "sunday"};

int JourneyFieldIndex(std::string_view key)
{
    for (std::size_t i = 0; i < std::size(kJourneyFields); ++i)
        if (key == kJourneyFields[i])
            return static_cast<int>(i);
    return -1;
}

bool IsCarField(const std::string& key)
{
    return std::any_of(std::begin(kCarFields), std::end(kCarFields), [&key](std::string_view k) { return key == k; });
}

// Builds a car from the parser's events (named as in nlohmann::json's SAX
// interface) as they come, without a tree of the
// whole text: the car's fields are kept as values, each journey is checked
// and made as soon as its object ends, and whatever the shape does not know
// is skipped.  A field that ought to be a plain value but holds an object or
// an array is kept as an empty array, which fails the same checks.  Errors
// are reported in the order a reader of the whole tree would find them:
// bad JSON first, then the car's fields, then the journeys.
class CarReader {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;

    bool null() { return Value(json(nullptr)); }
    bool boolean(bool v) { return Value(json(v)); }
    bool number_integer(number_integer_t v) { return Value(json(v)); }
    bool number_unsigned(number_unsigned_t v) { return Value(json(v)); }
    bool number_float(number_float_t v, const string_t&) { return Value(json(v)); }
    bool string(string_t& v)
    {
        // A journey's texts go into the strings kept from the journey before,
        // which saves allocating for every one of a million.
        if (m_skip == 0 && m_level == Level::Journey) {
            if (const int i = JourneyFieldIndex(m_key); i >= 0) {
                json& field = m_fields[static_cast<std::size_t>(i)];
                if (field.is_string())
                    field.get_ref<std::string&>().assign(v);
                else
                    field = std::move(v);
                m_present[static_cast<std::size_t>(i)] = true;
            }
            return true;
        }
        return Value(json(std::move(v)));
    }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(string_t& k)
    {
        if (m_skip == 0)
            m_key = std::move(k);
        return true;
    }
    void ParseError(const std::string& message) { m_parseError = "bad JSON: " + message; }

    // The car read, or false with the first error.
    bool Finish(CCar& out, std::string& error)
    {
        try {
            if (!m_parseError.empty())
                throw ShapeError(m_parseError);
            if (m_level != Level::Done)
                throw ShapeError("the document must be a JSON object");
            auto car = std::make_unique<CCar>();
            car->m_plate = Text(Find(m_car, "plate"), Place{}, "plate", true);
            car->m_workFrom = WorkTime(m_car, "workFrom", "workFromTime", car->m_workFrom);
            car->m_workTo = WorkTime(m_car, "workTo", "workToTime", car->m_workTo);
            car->m_saturday = Flag(m_car, "saturday");
            car->m_sunday = Flag(m_car, "sunday");
            if (m_journeysNotArray)
                throw ShapeError("\"journeys\" must be an array");
            if (!m_journeyError.empty())
                throw ShapeError(m_journeyError);
            // In order of start; journeys that start at the same minute keep
            // the order of the text.  This is the list that putting them in
            // one by one after all of equal start would make.
            std::vector<std::pair<std::int32_t, std::size_t>> order(m_journeys.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = {m_journeys[i]->m_start, i};
            std::sort(order.begin(), order.end()); // by start, then by place in the text
            car->m_journeys.Reserve(m_journeys.size());
            for (const auto& [start, i] : order)
                car->m_journeys.AddTail(std::move(m_journeys[i]));
            m_journeys.clear();
            m_journeys.shrink_to_fit();
            // Move the result over only now, so a failure leaves `out` alone.
            out.m_plate = std::move(car->m_plate);
            out.m_workFrom = car->m_workFrom;
            out.m_workTo = car->m_workTo;
            out.m_saturday = car->m_saturday;
            out.m_sunday = car->m_sunday;
            out.m_journeys = std::move(car->m_journeys);
            out.m_first = 0;
            out.m_selected = -1;
            out.Recount();
            return true;
        } catch (const ShapeError& e) {
            error = e.what();
        } catch (const json::exception& e) {
            error = std::string("bad JSON: ") + e.what();
        }
        return false;
    }

private:
    enum class Level { Start, NotCar, Car, Journeys, Journey, Done };

    // A plain value where the current level expects one.
    bool Value(json v)
    {
        if (m_skip > 0)
            return true;
        switch (m_level) {
        case Level::Start: // a document that is a bare value
            m_level = Level::NotCar;
            break;
        case Level::Car:
            if (m_key == "journeys")
                StartJourneys(false);
            else if (IsCarField(m_key))
                m_car[m_key] = std::move(v);
            break;
        case Level::Journeys:
            JourneyFailed("journey " + std::to_string(++m_number) + " must be an object");
            break;
        case Level::Journey:
            if (const int i = JourneyFieldIndex(m_key); i >= 0) {
                m_fields[static_cast<std::size_t>(i)] = std::move(v);
                m_present[static_cast<std::size_t>(i)] = true;
            }
            break;
        default:
            break;
        }
        return true;
    }

    bool Open(bool object)
    {
        if (m_skip > 0) {
            ++m_skip;
            return true;
        }
        switch (m_level) {
        case Level::Start:
            if (object) {
                m_level = Level::Car;
                return true;
            }
            m_level = Level::NotCar;
            break;
        case Level::Car:
            if (m_key == "journeys") {
                StartJourneys(!object);
                if (!object) {
                    m_level = Level::Journeys;
                    return true;
                }
            } else if (IsCarField(m_key)) {
                m_car[m_key] = json::array();
            }
            break;
        case Level::Journeys:
            ++m_number;
            if (object) {
                m_present.fill(false);
                m_key.clear();
                m_level = Level::Journey;
                return true;
            }
            JourneyFailed("journey " + std::to_string(m_number) + " must be an object");
            break;
        case Level::Journey:
            if (const int i = JourneyFieldIndex(m_key); i >= 0) {
                m_fields[static_cast<std::size_t>(i)] = json::array();
                m_present[static_cast<std::size_t>(i)] = true;
            }
            break;
        default:
            break;
        }
        m_skip = 1;
        return true;
    }

    bool Close()
    {
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        switch (m_level) {
        case Level::Journey:
            EndJourney();
            m_level = Level::Journeys;
            break;
        case Level::Journeys:
            m_key.clear();
            m_level = Level::Car;
            break;
        case Level::Car:
            m_level = Level::Done;
            break;
        default:
            break;
        }
        return true;
    }

    // A (new) value of "journeys": the last one given counts.
    void StartJourneys(bool isArray)
    {
        m_journeys.clear();
        m_journeyError.clear();
        m_number = 0;
        m_journeysNotArray = !isArray;
    }

    void JourneyFailed(std::string message)
    {
        if (m_journeyError.empty())
            m_journeyError = std::move(message);
        m_journeys.clear();
    }

    void EndJourney()
    {
        if (!m_journeyError.empty())
            return; // the list fails anyway: check no further
        try {
            m_journeys.push_back(JourneyFromFields(
                [this](const char* key) -> const json* {
                    const auto i = static_cast<std::size_t>(JourneyFieldIndex(key));
                    return m_present[i] ? &m_fields[i] : nullptr;
                },
                m_number, m_base));
        } catch (const ShapeError& e) {
            JourneyFailed(e.what());
        }
    }

    const CTime m_base = BaseInstant();
    Level m_level = Level::Start;
    int m_skip = 0;       // depth inside a value that is skipped, 0 when none
    std::string m_key;    // the last key at the current level
    json m_car = json::object();
    std::array<json, std::size(kJourneyFields)> m_fields;  // the values of the journey being read
    std::array<bool, std::size(kJourneyFields)> m_present{}; // which of them it gave
    std::vector<std::unique_ptr<CJourney>> m_journeys;
    int m_number = 0;     // journeys begun, numbered from 1
    bool m_journeysNotArray = false;
    std::string m_journeyError;
    std::string m_parseError;
};

// The text of a JsonReader a piece at a time, for the parser's iterators.
class Chunks {
public:
    explicit Chunks(JsonReader read) : m_read(std::move(read)), m_buffer(256 * 1024) {}
    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }

    // The next piece; false at the end or after a failure.
    bool Fill()
    {
        if (m_failed || m_ended)
            return false;
        const long n = m_read(m_buffer.data(), m_buffer.size(), m_error);
        if (n <= 0) {
            (n < 0 ? m_failed : m_ended) = true;
            return false;
        }
        m_pos = m_buffer.data();
        m_end = m_pos + n;
        return true;
    }

    const char* m_pos = nullptr;
    const char* m_end = nullptr;

private:
    JsonReader m_read;
    std::vector<char> m_buffer;
    bool m_failed = false;
    bool m_ended = false;
    std::string m_error;
};

// A JSON parser (RFC 8259) over Chunks that hands its events to a handler
// with the names of nlohmann::json's SAX interface.  It keeps no tree and no
// recursion: only the open objects and arrays and the current text or key.
// Faster than the library's own lexer on large inputs, which is what a
// million journeys need.
template <class Handler>
class StreamParser {
public:
    StreamParser(Chunks& in, Handler& handler) : m_in(in), m_handler(handler) {}

    // False when the text is no JSON (the handler has heard of it) or the
    // handler stopped the parse.
    bool Run()
    {
        m_in.m_pos = m_in.m_end = nullptr;
        m_more = m_in.Fill();
        if (m_more)
            m_chunkStart = m_in.m_pos;
        std::vector<char> open; // '{' or '[' for every open container
        for (;;) {
            SkipSpace();
            const int r = Value(open);
            if (r < 0)
                return false;
            if (r > 0)
                continue; // a container opened: its first value follows
            // After a value: close containers or go on to the next member.
            for (;;) {
                SkipSpace();
                if (open.empty()) {
                    if (Peek() >= 0)
                        return Fail("unexpected text after the end of the document");
                    return true;
                }
                const int c = Next();
                if (c == ',') {
                    SkipSpace();
                    if (open.back() == '{' && !Key())
                        return false;
                    break; // the next value
                }
                if (c != (open.back() == '{' ? '}' : ']'))
                    return Fail(open.back() == '{' ? "expected ',' or '}'" : "expected ',' or ']'");
                open.pop_back();
                if (!(c == '}' ? m_handler.end_object() : m_handler.end_array()))
                    return false;
            }
        }
    }

private:
    // One value: -1 when it fails, 0 when it is complete, 1 when it opened
    // an object or array whose first value (after the key) comes next.
    int Value(std::vector<char>& open)
    {
        const int c = Next();
        switch (c) {
        case '{':
            if (!m_handler.start_object(static_cast<std::size_t>(-1)))
                return -1;
            SkipSpace();
            if (Peek() == '}') {
                Next();
                return m_handler.end_object() ? 0 : -1;
            }
            open.push_back('{');
            return Key() ? 1 : -1;
        case '[':
            if (!m_handler.start_array(static_cast<std::size_t>(-1)))
                return -1;
            SkipSpace();
            if (Peek() == ']') {
                Next();
                return m_handler.end_array() ? 0 : -1;
            }
            open.push_back('[');
            return 1;
        case '"': return String() && m_handler.string(m_text) ? 0 : -1;
        case 't': return Word("rue") && m_handler.boolean(true) ? 0 : -1;
        case 'f': return Word("alse") && m_handler.boolean(false) ? 0 : -1;
        case 'n': return Word("ull") && m_handler.null() ? 0 : -1;
        case -1: Fail("unexpected end of the document"); return -1;
        default:
            if (c == '-' || (c >= '0' && c <= '9'))
                return Number(c) ? 0 : -1;
            Fail("unexpected character");
            return -1;
        }
    }

    // A member's key and its colon; the cursor is then before the value.
    bool Key()
    {
        if (Next() != '"')
            return Fail("expected a key in double quotes");
        if (!String())
            return false;
        SkipSpace();
        if (Next() != ':')
            return Fail("expected ':'");
        SkipSpace();
        return m_handler.key(m_text);
    }

    bool Word(const char* rest)
    {
        for (; *rest; ++rest)
            if (Next() != *rest)
                return Fail("unexpected character");
        return true;
    }

    bool Number(int first)
    {
        std::string& t = m_text;
        t.assign(1, static_cast<char>(first));
        auto digits = [&] {
            std::size_t n = 0;
            for (int d = Peek(); d >= '0' && d <= '9'; d = Peek(), ++n)
                t += static_cast<char>(Next());
            return n;
        };
        if (first == '-') {
            const int d = Peek();
            if (d < '0' || d > '9')
                return Fail("expected a digit after '-'");
            t += static_cast<char>(Next());
        }
        if (t.back() != '0')
            digits();
        else if (const int d = Peek(); d >= '0' && d <= '9')
            return Fail("a number must not begin with 0");
        bool whole = true;
        if (Peek() == '.') {
            whole = false;
            t += static_cast<char>(Next());
            if (digits() == 0)
                return Fail("expected a digit after '.'");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            whole = false;
            t += static_cast<char>(Next());
            if (Peek() == '+' || Peek() == '-')
                t += static_cast<char>(Next());
            if (digits() == 0)
                return Fail("expected a digit in the exponent");
        }
        const char* b = t.data();
        const char* e = b + t.size();
        if (whole) {
            if (t[0] == '-') {
                std::int64_t v = 0;
                if (std::from_chars(b, e, v).ec == std::errc())
                    return m_handler.number_integer(v);
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(b, e, v).ec == std::errc())
                    return m_handler.number_unsigned(v);
            }
        }
        // A fraction, an exponent or a whole number too large for 64 bits.
        const double v = std::strtod(t.c_str(), nullptr);
        if (!std::isfinite(v))
            return Fail("number out of range");
        return m_handler.number_float(v, t);
    }

    // The rest of a string after its opening quote, into m_text as UTF-8.
    bool String()
    {
        m_text.clear();
        for (;;) {
            // The bytes that need no attention, taken a run at a time.
            const char* p = m_in.m_pos;
            const char* end = m_in.m_end;
            const char* run = p;
            while (p != end) {
                const auto b = static_cast<unsigned char>(*p);
                if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80)
                    break;
                ++p;
            }
            m_text.append(run, p);
            m_in.m_pos = p;
            if (p == end) {
                if (!Refill())
                    return Fail("unexpected end of the document inside a text");
                continue;
            }
            const int c = Next();
            if (c == '"')
                return true;
            if (c < 0x20)
                return Fail("control character inside a text");
            if (c == '\\') {
                if (!Escape())
                    return false;
            } else if (!Utf8(c)) {
                return false;
            }
        }
    }

    bool Escape()
    {
        switch (Next()) {
        case '"': m_text += '"'; return true;
        case '\\': m_text += '\\'; return true;
        case '/': m_text += '/'; return true;
        case 'b': m_text += '\b'; return true;
        case 'f': m_text += '\f'; return true;
        case 'n': m_text += '\n'; return true;
        case 'r': m_text += '\r'; return true;
        case 't': m_text += '\t'; return true;
        case 'u': break;
        default: return Fail("invalid escape in a text");
        }
        std::uint32_t cp = 0;
        if (!Hex4(cp))
            return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return Fail("a low surrogate without a high one");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (Next() != '\\' || Next() != 'u' || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return Fail("a high surrogate without a low one");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        ::AppendUtf8(m_text, cp);
        return true;
    }

    bool Hex4(std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = Next();
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                return Fail("expected four hexadecimal digits after \\u");
            out = out * 16 + static_cast<std::uint32_t>(v);
        }
        return true;
    }

    // A character of two to four bytes whose first byte is lead: only the
    // shortest forms, no surrogates, nothing beyond U+10FFFF.
    bool Utf8(int lead)
    {
        int more;
        std::uint32_t cp, min;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, cp = lead & 0x1F, min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, cp = lead & 0x0F, min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, cp = lead & 0x07, min = 0x10000;
        } else {
            return Fail("invalid UTF-8");
        }
        for (int i = 0; i < more; ++i) {
            const int c = Next();
            if (c < 0x80 || c > 0xBF)
                return Fail("invalid UTF-8");
            cp = (cp << 6) | static_cast<std::uint32_t>(c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return Fail("invalid UTF-8");
        ::AppendUtf8(m_text, cp);
        return true;
    }

    void SkipSpace()
    {
        for (;;) {
            const char* p = m_in.m_pos;
            const char* end = m_in.m_end;
            while (p != end && (*p == ' ' || *p == '\t' || *p == '\r'))
                ++p;
            m_in.m_pos = p;
            if (p == end) {
                if (!Refill())
                    return;
                continue;
            }
            if (*p != '\n')
                return;
            ++m_in.m_pos;
            ++m_line;
            m_lineStart = Offset();
        }
    }

    bool Refill()
    {
        if (!m_more)
            return false;
        m_before += static_cast<std::uint64_t>(m_in.m_end - m_chunkStart);
        m_more = m_in.Fill();
        m_chunkStart = m_more ? m_in.m_pos : nullptr;
        return m_more;
    }
    int Peek()
    {
        if (m_in.m_pos == m_in.m_end && !Refill())
            return -1;
        return static_cast<unsigned char>(*m_in.m_pos);
    }
    int Next()
    {
        const int c = Peek();
        if (c >= 0)
            ++m_in.m_pos;
        return c;
    }
    std::uint64_t Offset() const
    {
        return m_before + static_cast<std::uint64_t>(m_chunkStart ? m_in.m_pos - m_chunkStart : 0);
    }

    bool Fail(const char* what)
    {
        const std::uint64_t at = Offset();
        m_handler.ParseError("parse error at line " + std::to_string(m_line) + ", column " +
                             std::to_string(at - m_lineStart + 1) + ": " + what);
        return false;
    }

    Chunks& m_in;
    Handler& m_handler;
    bool m_more = false;
    const char* m_chunkStart = nullptr;
    std::uint64_t m_before = 0; // bytes of the pieces before the current one
    std::uint64_t m_line = 1;
    std::uint64_t m_lineStart = 0;
    std::string m_text;
};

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

bool CarFromJson(std::string_view text, CCar& out, std::string& error)
{
    std::size_t at = 0;
    Chunks chunks([&text, &at](char* buf, std::size_t size, std::string&) -> long {
        const std::size_t n = std::min(size, text.size() - at);
        std::memcpy(buf, text.data() + at, n);
        at += n;
        return static_cast<long>(n);
    });
    CarReader reader;
    StreamParser<CarReader>(chunks, reader).Run();
    return reader.Finish(out, error);
}

bool CarFromJsonReader(const JsonReader& read, CCar& out, std::string& error)
{
    Chunks chunks(read);
    CarReader reader;
    StreamParser<CarReader>(chunks, reader).Run();
    if (chunks.Failed()) {
        error = chunks.Error();
        return false;
    }
    return reader.Finish(out, error);
}

bool JourneysFromJson(std::string_view text, std::vector<std::unique_ptr<CJourney>>& journeys, std::string& error)
{
    try {
        const json root = Parse(text);
        if (!root.is_object() && !root.is_array())
            throw ShapeError("the document must be a JSON object or array");
        std::vector<std::unique_ptr<CJourney>> out;
        int number = 0;
        const CTime base = BaseInstant();
        for (const json& o : JourneyArray(root))
            out.push_back(JourneyFromJson(o, ++number, base));
        journeys = std::move(out);
        return true;
    } catch (const ShapeError& e) {
        error = e.what();
    } catch (const json::exception& e) {
        error = std::string("bad JSON: ") + e.what();
    }
    return false;
}
