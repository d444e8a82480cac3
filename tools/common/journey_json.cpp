/*
 * Writes a car with its journeys as JSON and reads such JSON back. On the way in, Parse makes the
 * tree, JourneyArray finds the list and JourneyFromJson builds one journey at a time; a broken
 * rule is thrown as ShapeError from wherever it is found. CarFromJson and JourneysFromJson catch
 * it, put its text in error and return false, with the caller's object replaced only after
 * everything was read. Texts are UTF-8 in the JSON and code page 1250 in the car. Some values are
 * written twice, readable and raw, and the two must agree when read.
 */
#include "journey_json.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "model/text.h"
#include "model/timeutil.h"

using nlohmann::json;

namespace {

// A rule of the shape is broken; the message names the place.
class ShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Written with the keys in the order of the shape, for people reading it.
using ordered = nlohmann::ordered_json;

// Type and start are written both for people and as raw values. The raw ones carry what the
// readable ones cannot: a type code without a letter shows as null in "type" but is whole in
// "typeCode". The number is for the reader's eye; JourneyFromJson does not read it.
ordered JourneyJson(const CJourney& j, int number)
{
    ordered o = ordered::object();
    o["number"] = number;
    const char letter = TypeLetter(j.m_type);
    if (letter)
        o["type"] = std::string(1, letter);
    else
        o["type"] = nullptr;
    o["typeCode"] = j.m_type;
    o["destination"] = Cp1250ToUtf8(j.m_destination);
    o["driver"] = Cp1250ToUtf8(j.m_driver);
    o["distance"] = j.m_distance;
    o["duration"] = j.m_duration;
    o["start"] = FormatStart(j.m_start);
    o["startMinutes"] = j.m_start;
    o["pause"] = Cp1250ToUtf8(j.m_pause);
    return o;
}

std::string Quote(const std::string& key) { return "\"" + key + "\""; }

// Where a field sits, for messages: "" for the car, "journey 3: " below it.
struct Place {
    std::string prefix;
    std::string Field(const std::string& key) const { return prefix + Quote(key); }
};

// Gives nullptr only for a key that is absent. A key present with the value null gives a pointer
// to that null, a difference the checks of "type" and "journeys" depend on.
const json* Find(const json& obj, const char* key)
{
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Reads a whole number within lo and hi, both included, or throws. A number with a fraction or
// exponent, such as 5.0, is refused because the parser keeps it as floating point. hi must not be
// negative, since it is compared as unsigned too.
std::int64_t Integer(const json& v, const Place& at, const char* key, std::int64_t lo, std::int64_t hi)
{
    bool ok = false;
    std::int64_t value = 0;
    // The parser keeps non-negative numbers as unsigned, up to 64 bits. They are compared with hi
    // before the signed value is trusted: 18446744073709551615 would turn into -1 and pass for a
    // range that takes negative numbers.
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

// An absent optional text is empty, but one given as null or a number is refused, whether required
// or not. A text that cannot be converted to code page 1250 ends the reading with the converter's
// reason.
std::string Text(const json& obj, const Place& at, const char* key, bool required)
{
    const json* v = Find(obj, key);
    if (!v) {
        if (required)
            throw ShapeError(at.Field(key) + " is missing");
        return {};
    }
    if (!v->is_string())
        throw ShapeError(at.Field(key) + " must be a text");
    std::string out, error;
    if (!TryUtf8ToCp1250(v->get_ref<const std::string&>(), out, &error))
        throw ShapeError(at.Field(key) + ": " + error);
    return out;
}

// Reads exactly n digits and takes no sign or space, unlike the library's number readers. The
// caller must have checked that from + n lies within s.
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
    // The length comes first, as it makes every index used below valid.
    if (s.size() != 16 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':')
        return false;
    if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, mo) || !Digits(s, 8, 2, d) || !Digits(s, 11, 2, h) ||
        !Digits(s, 14, 2, mi))
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it serves as an index into days.
    if (y < 1900 || mo < 1 || mo > 12 || h > 23 || mi > 59 || d < 1)
        return false;
    // February gets its extra day here: 2024-02-29 passes as 29 <= 28 + 1, while 1900-02-29 fails,
    // 1900 being divisible by 100 but not by 400.
    return d <= days[mo - 1] + (mo == 2 && LeapYear(y) ? 1 : 0);
}

// "HH:MM", strictly.
bool ParseClock(std::string_view s, int& h, int& mi)
{
    if (s.size() != 5 || s[2] != ':' || !Digits(s, 0, 2, h) || !Digits(s, 3, 2, mi))
        return false;
    return h <= 23 && mi <= 59;
}

// Takes a working hour from the clock text, the raw time, or both. The raw time wins when both are
// given, since "HH:MM" has lost the date and seconds; the text must then match it, so an edit of
// only one is reported and not silently dropped. With neither, the fallback stays.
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
    // A clock text alone has no date, so it is put on a fixed day: "07:30" becomes 1 January 2000,
    // 7:30.
    CTime t(2000, 1, 1, h, mi, 0);
    if (!t.IsValid())
        throw ShapeError(car.Field(clockKey) + " cannot be represented");
    return t;
}

// Reads what CarToJson writes for a flag: true is 1, false or an absent key is 0, and a whole
// number such as 5 is kept as 5.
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

// Builds one journey or throws; number is its place in the input, counted from 1, and serves only
// to name it in messages.
std::unique_ptr<CJourney> JourneyFromJson(const json& o, int number)
{
    const Place at{"journey " + std::to_string(number) + ": "};
    if (!o.is_object())
        throw ShapeError("journey " + std::to_string(number) + " must be an object");
    auto j = std::make_unique<CJourney>(0);

    // Type: the letter, the code, or both agreeing; 'J' when neither.
    const json* type = Find(o, "type");
    const json* code = Find(o, "typeCode");
    // -1 stands for no letter, whether "type" is absent or null; no code from 0 to 255 can be
    // mistaken for it.
    int letterCode = -1;
    if (type && !type->is_null()) {
        const std::string* s = type->is_string() ? &type->get_ref<const std::string&>() : nullptr;
        if (!s || s->size() != 1 || !TypeLetter(static_cast<unsigned char>((*s)[0])))
            throw ShapeError(at.Field("type") + " must be \"B\", \"J\", \"P\", \"S\" or null");
        letterCode = static_cast<unsigned char>((*s)[0]);
    }
    if (code) {
        const auto c = static_cast<unsigned char>(Integer(*code, at, "typeCode", 0, 255));
        // A code without a letter counts as -1 here, so it agrees only with a null type. "B" with
        // 66 passes and null with 7 passes, but null with 66 or "J" with 7 is refused.
        if (type && letterCode != (TypeLetter(c) ? c : -1))
            throw ShapeError(at.Field("type") + " and \"typeCode\" disagree");
        j->m_type = c;
    } else if (type && type->is_null()) {
        throw ShapeError(at.Field("type") + " is null: give the code in \"typeCode\"");
    } else {
        j->m_type = letterCode >= 0 ? static_cast<unsigned char>(letterCode) : 'J';
    }

    j->m_destination = Text(o, at, "destination", true);
    j->m_driver = Text(o, at, "driver", true);
    j->m_pause = Text(o, at, "pause", false);
    if (const json* v = Find(o, "distance"))
        j->m_distance = static_cast<std::uint32_t>(Integer(*v, at, "distance", 0, 0xFFFFFFFFll));
    if (const json* v = Find(o, "duration"))
        j->m_duration = static_cast<std::uint32_t>(Integer(*v, at, "duration", 0, 0xFFFFFFFFll));

    const json* start = Find(o, "start");
    const json* minutes = Find(o, "startMinutes");
    if (!start && !minutes)
        throw ShapeError(at.Field("start") + " or \"startMinutes\" is missing");
    if (minutes)
        j->m_start = static_cast<std::int32_t>(Integer(*minutes, at, "startMinutes",
                                                       std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()));
    // With both given, startMinutes is kept and the text only compared, because a local time in
    // the hour repeated when clocks go back names two moments. The text alone goes through
    // StartFromLocal, which can refuse it.
    if (start) {
        int y, mo, d, h, mi;
        if (!start->is_string() || !ParseDateTime(start->get_ref<const std::string&>(), y, mo, d, h, mi))
            throw ShapeError(at.Field("start") + " must be a local time \"YYYY-MM-DD HH:MM\"");
        if (minutes) {
            if (FormatStart(j->m_start) != start->get_ref<const std::string&>())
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

// Takes a bare array or an object with "journeys". An object without that key has no journeys, but
// "journeys": null is an error. The result refers into root, so root must outlive it; the empty
// array is static for the same reason.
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

} // namespace

// Gives 0 for a code that has no letter. Writer and reader both ask here, so a letter added is
// written and accepted alike, though the message in JourneyFromJson lists the letters by hand.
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

// JourneyFromJson compares a given "start" with this text character by character, so the format
// must stay the one ParseDateTime accepts.
std::string FormatStart(std::int32_t start) { return StartInstant(start).Format("%Y-%m-%d %H:%M"); }

// WorkTime compares its clock text with this one, so it is bound to ParseClock in the same way.
std::string FormatClock(const CTime& t) { return t.Format("%H:%M"); }

std::string CarToJson(const CCar& car)
{
    ordered o = ordered::object();
    o["plate"] = Cp1250ToUtf8(car.m_plate);
    o["workFrom"] = FormatClock(car.m_workFrom);
    o["workTo"] = FormatClock(car.m_workTo);
    // The full times stand beside the clock texts so that WorkTime can restore the date and
    // seconds as well.
    o["workFromTime"] = car.m_workFrom.GetTime();
    o["workToTime"] = car.m_workTo.GetTime();
    // The file keeps any non-zero value as set; 0 and 1 show as false and
    // true, anything else as its number so that nothing is lost.
    auto flag = [](std::int32_t v) { return v == 0 || v == 1 ? ordered(v == 1) : ordered(v); };
    o["saturday"] = flag(car.m_saturday);
    o["sunday"] = flag(car.m_sunday);
    ordered list = ordered::array();
    int number = 0;
    for (const auto& j : car.m_journeys)
        list.push_back(JourneyJson(*j, ++number));
    o["journeys"] = std::move(list);
    return o.dump(2) + "\n";
}

bool CarFromJson(std::string_view text, CCar& out, std::string& error)
{
    try {
        const json root = Parse(text);
        // JourneyArray would take a bare array, but a car also needs its plate and hours, so only
        // an object will do here.
        if (!root.is_object())
            throw ShapeError("the document must be a JSON object");
        auto car = std::make_unique<CCar>();
        car->m_plate = Text(root, Place{}, "plate", true);
        car->m_workFrom = WorkTime(root, "workFrom", "workFromTime", car->m_workFrom);
        car->m_workTo = WorkTime(root, "workTo", "workToTime", car->m_workTo);
        car->m_saturday = Flag(root, "saturday");
        car->m_sunday = Flag(root, "sunday");
        const json& list = JourneyArray(root);
        int number = 0;
        // Numbers follow the order of the input, not the sorted place in the car, so "journey 3"
        // in a message is the third in the JSON.
        for (const json& o : list)
            car->InsertSorted(JourneyFromJson(o, ++number));
        car->m_selected = -1;
        car->Recount();
        // Move the result over only now, so a failure leaves `out` alone.
        out.m_plate = std::move(car->m_plate);
        out.m_workFrom = car->m_workFrom;
        out.m_workTo = car->m_workTo;
        out.m_saturday = car->m_saturday;
        out.m_sunday = car->m_sunday;
        out.m_journeys = std::move(car->m_journeys);
        out.m_first = 0;
        out.m_selected = -1;
        // Counted again on out itself, once the new journeys are in it.
        out.Recount();
        return true;
    } catch (const ShapeError& e) {
        error = e.what();
    } catch (const json::exception& e) {
        error = std::string("bad JSON: ") + e.what();
    }
    return false;
}

// Reads just the journeys, from an object or a bare array, in the order of the input and without
// sorting. On failure journeys keeps what it held, because the list is built aside and moved over
// at the end.
bool JourneysFromJson(std::string_view text, std::vector<std::unique_ptr<CJourney>>& journeys, std::string& error)
{
    try {
        const json root = Parse(text);
        if (!root.is_object() && !root.is_array())
            throw ShapeError("the document must be a JSON object or array");
        std::vector<std::unique_ptr<CJourney>> out;
        int number = 0;
        for (const json& o : JourneyArray(root))
            out.push_back(JourneyFromJson(o, ++number));
        journeys = std::move(out);
        return true;
    } catch (const ShapeError& e) {
        error = e.what();
    } catch (const json::exception& e) {
        error = std::string("bad JSON: ") + e.what();
    }
    return false;
}
