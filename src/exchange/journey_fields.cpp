#include "exchange/journey_fields.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "exchange/journey_json.h"
#include "model/summary.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace jsonshape {

namespace {

std::string Quote(const std::string& key) { return "\"" + key + "\""; }

// Where a field sits, for messages: "" for the car, "journey 3: " below it.
struct Place {
    int journey = 0; // numbered from 1; 0 for the car
    std::string Field(const std::string& key) const
    {
        return (journey > 0 ? "journey " + std::to_string(journey) + ": " : std::string()) + Quote(key);
    }
};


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
    if (!TryUtf8ToCp1250(utf8, out, &error))
        throw ShapeError(at.Field(key) + ": " + error);
    return out;
}

// "HH:MM", strictly.
bool ParseClock(std::string_view s, int& h, int& mi)
{
    const auto digit = [&s](std::size_t i) { return s[i] >= '0' && s[i] <= '9'; };
    if (s.size() != 5 || s[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
        return false;
    h = (s[0] - '0') * 10 + (s[1] - '0');
    mi = (s[3] - '0') * 10 + (s[4] - '0');
    return h <= 23 && mi <= 59;
}

// "YYYY-MM-DD HH:MM", strictly: a date that exists and a time of day.
bool ParseDateTime(std::string_view s, int& y, int& mo, int& d, int& h, int& mi)
{
    CDate date;
    if (s.size() != 16 || s[10] != ' ' || !ParseDate(s.substr(0, 10), date) || !ParseClock(s.substr(11), h, mi))
        return false;
    y = date.year;
    mo = date.month;
    d = date.day;
    return true;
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

} // namespace

int JourneyFieldIndex(std::string_view key)
{
    for (std::size_t i = 0; i < kJourneyFieldCount; ++i)
        if (key == kJourneyFields[i])
            return static_cast<int>(i);
    return -1;
}

bool IsCarField(std::string_view key)
{
    // The car's own fields that the shape knows ("journeys" apart).
    static constexpr std::string_view kCarFields[] = {"plate",      "workFrom", "workTo", "workFromTime",
                                                      "workToTime", "saturday", "sunday"};
    return std::any_of(std::begin(kCarFields), std::end(kCarFields), [key](std::string_view k) { return key == k; });
}

const json* Find(const json& obj, std::string_view key)
{
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::unique_ptr<CJourney> JourneyFromFields(const JourneyFieldValues& fields, int number, const CTime& base)
{
    const auto find = [&fields](std::string_view key) { return fields[static_cast<std::size_t>(JourneyFieldIndex(key))]; };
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
    JourneyFieldValues fields;
    for (std::size_t i = 0; i < kJourneyFieldCount; ++i)
        fields[i] = Find(o, kJourneyFields[i]);
    return JourneyFromFields(fields, number, base);
}

void CarFieldsFromJson(const json& obj, CCar& car)
{
    car.m_plate = Text(Find(obj, "plate"), Place{}, "plate", true);
    car.m_workFrom = WorkTime(obj, "workFrom", "workFromTime", car.m_workFrom);
    car.m_workTo = WorkTime(obj, "workTo", "workToTime", car.m_workTo);
    car.m_saturday = Flag(obj, "saturday");
    car.m_sunday = Flag(obj, "sunday");
}

} // namespace jsonshape
