#include "exchange/journey_fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

#include "exchange/journey_json.h"
#include "model/amount.h"
#include "model/logbook.h"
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

// The name of a field for a message, made only when a message is: a
// journey's dozen fields are checked a million times and named in none.
class FieldName {
public:
    FieldName(const std::string& text) : m_text(&text) {}
    FieldName(const Place& at, const char* key) : m_journey(at.journey), m_key(key) {}
    std::string Text() const { return m_text ? *m_text : Place{m_journey}.Field(m_key); }

private:
    const std::string* m_text = nullptr; // the whole name, or
    int m_journey = 0;                   // the place and key it is made of
    const char* m_key = nullptr;
};

std::int64_t Whole(const json& v, const FieldName& field, std::int64_t lo, std::int64_t hi)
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
        throw ShapeError(field.Text() + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    return value;
}

std::int64_t Integer(const json& v, const Place& at, const char* key, std::int64_t lo, std::int64_t hi)
{
    return Whole(v, FieldName(at, key), lo, hi);
}

std::string Text1250(const json* v, const FieldName& field, bool required)
{
    if (!v) {
        if (required)
            throw ShapeError(field.Text() + " is missing");
        return {};
    }
    if (!v->is_string())
        throw ShapeError(field.Text() + " must be a text");
    const std::string& utf8 = v->get_ref<const std::string&>();
    std::string out, error;
    if (!TryUtf8ToCp1250(utf8, out, &error))
        throw ShapeError(field.Text() + ": " + error);
    return out;
}

std::string Text(const json* v, const Place& at, const char* key, bool required)
{
    return Text1250(v, FieldName(at, key), required);
}

// "YYYY-MM-DD HH:MM", strictly: a date that exists and a time of day.
bool ParseDateTime(std::string_view s, int& y, int& mo, int& d, int& h, int& mi)
{
    CDate date;
    if (!ParseLocalDateTime(s, date, h, mi))
        return false;
    y = date.year;
    mo = date.month;
    d = date.day;
    return true;
}

// Whether text is what the export writes for t (kStartFormat): compared by
// its fields where it reads as a date and time, without formatting t.
bool WrittenAs(const CTime& t, const std::string& text)
{
    int y, mo, d, h, mi;
    std::tm tm{};
    if (ParseDateTime(text, y, mo, d, h, mi) && ToLocalTm(t.GetTime(), tm))
        return tm.tm_year + 1900 == y && tm.tm_mon + 1 == mo && tm.tm_mday == d && tm.tm_hour == h && tm.tm_min == mi;
    return t.Format(kStartFormat) == text;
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

// A text of the logbook (UTF-8): valid, without control characters (a
// note may hold line breaks), at most max characters; "" when absent or null.
std::string DetailText(const json* v, const FieldName& field, std::size_t max, bool lineBreaks)
{
    if (!v || v->is_null())
        return {};
    if (!v->is_string())
        throw ShapeError(field.Text() + " must be a text");
    const std::string& s = v->get_ref<const std::string&>();
    if (!CheckDetailText(s, max, "", lineBreaks).empty())
        throw ShapeError(field.Text() + " must be a text of at most " + std::to_string(max) +
                         " characters without control characters");
    return s;
}

// A local time as minutes since local 2000-01-01 00:00.  A time in the hour
// the clocks skip in spring does not exist: the conversion would move it an
// hour on without a word, so it is refused.
std::int32_t ExistingLocalMinutes(int y, int mo, int d, int h, int mi, const FieldName& field)
{
    std::int32_t out = 0;
    if (!StartFromLocal(y, mo, d, h, mi, out))
        throw ShapeError(field.Text() + " is out of range");
    if (!StartFromExistingLocal(y, mo, d, h, mi, out))
        throw ShapeError(field.Text() + " does not exist in local time (the clocks skip that hour)");
    return out;
}

// A local time "YYYY-MM-DD HH:MM" as minutes since local 2000-01-01 00:00.
std::int32_t LocalMinutes(const json* v, const FieldName& field)
{
    if (!v)
        throw ShapeError(field.Text() + " is missing");
    int y, mo, d, h, mi;
    if (!v->is_string() || !ParseDateTime(v->get_ref<const std::string&>(), y, mo, d, h, mi))
        throw ShapeError(field.Text() + " must be a local time \"YYYY-MM-DD HH:MM\"");
    return ExistingLocalMinutes(y, mo, d, h, mi, field);
}

// A JSON number as an amount (model/amount.h): 45.5 litres is 45500.
std::int64_t Amount(const json* v, const FieldName& field, const AmountRule& rule)
{
    if (!v)
        throw ShapeError(field.Text() + " is missing");
    std::optional<std::int64_t> units;
    if (v->is_number())
        units = AmountFromNumber(v->get<double>(), rule);
    if (!units)
        throw ShapeError(field.Text() + " must be a number " + (rule.positive ? "more than 0 and up" : "from 0") +
                         " to " + std::to_string(rule.max / (rule.places == 3 ? 1000 : 100)) + " with at most " +
                         std::to_string(rule.places) + " decimal places");
    return *units;
}

JourneyKind Kind(const json* v, const FieldName& field)
{
    JourneyKind kind = JourneyKind::Unclassified;
    if (!v || v->is_null())
        return kind;
    if (!v->is_string() || !KindFromName(v->get_ref<const std::string&>(), kind))
        throw ShapeError(field.Text() + " must be \"business\", \"private\" or null");
    return kind;
}

bool Bool(const json* v, const FieldName& field)
{
    if (!v || v->is_null())
        return false;
    if (!v->is_boolean())
        throw ShapeError(field.Text() + " must be true or false");
    return v->get<bool>();
}

const json& Array(const json& obj, const char* key)
{
    static const json empty = json::array();
    const json* v = Find(obj, key);
    if (!v || v->is_null())
        return empty;
    if (!v->is_array())
        throw ShapeError(Quote(key) + " must be an array");
    return *v;
}

// "odometerReadings 2: \"km\"".
std::string Item(const char* array, std::size_t index, const char* key)
{
    return std::string(array) + " " + std::to_string(index + 1) + ": " + Quote(key);
}

// The index of a field of kJourneyFields (one that is there), found at
// compile time where the key is a literal.
consteval std::size_t JourneyField(std::string_view key)
{
    std::size_t i = 0;
    while (kJourneyFields[i] != key)
        ++i;
    return i;
}

} // namespace

namespace {

// Whether the n bytes at a and b are the same, for the few bytes of a name:
// two loads of a fixed size from each, overlapping in the middle, instead
// of a call of memcmp.
bool SameBytes(const char* a, const char* b, std::size_t n)
{
    const auto same = [&]<class Word>(Word) {
        Word x1, x2, y1, y2;
        std::memcpy(&x1, a, sizeof(Word));
        std::memcpy(&y1, b, sizeof(Word));
        std::memcpy(&x2, a + n - sizeof(Word), sizeof(Word));
        std::memcpy(&y2, b + n - sizeof(Word), sizeof(Word));
        return ((x1 ^ y1) | (x2 ^ y2)) == 0;
    };
    if (n >= 8)
        return n <= 16 ? same(std::uint64_t{}) : std::memcmp(a, b, n) == 0;
    if (n >= 4)
        return same(std::uint32_t{});
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

int JourneyFieldIndex(std::string_view key)
{
    // The fields by the length of their names (at most three share one), so
    // that a key of a million journeys is compared with one or two names.
    constexpr std::size_t kLongest = 16, kSameLength = 4;
    static constexpr auto byLength = [] {
        std::array<std::array<signed char, kSameLength>, kLongest> table{};
        for (auto& row : table)
            row.fill(-1);
        for (std::size_t i = 0; i < kJourneyFieldCount; ++i) {
            auto& row = table[kJourneyFields[i].size()];
            std::size_t k = 0;
            while (row[k] >= 0)
                ++k;
            row[k] = static_cast<signed char>(i);
        }
        return table;
    }();
    if (key.size() >= kLongest)
        return -1;
    for (const signed char i : byLength[key.size()]) {
        if (i < 0)
            break;
        if (SameBytes(kJourneyFields[static_cast<std::size_t>(i)].data(), key.data(), key.size()))
            return i;
    }
    return -1;
}

bool IsCarField(std::string_view key)
{
    // The car's own fields that the shape knows ("journeys" apart).
    static constexpr std::string_view kCarFields[] = {
        "plate",  "workFrom", "workTo",           "workFromTime", "workToTime", "saturday",
        "sunday", "make",     "odometerReadings", "refuels",      "unmatched"};
    return std::any_of(std::begin(kCarFields), std::end(kCarFields), [key](std::string_view k) { return key == k; });
}

bool IsCarTreeField(std::string_view key)
{
    return key == "odometerReadings" || key == "refuels" || key == "unmatched";
}

const json* Find(const json& obj, std::string_view key)
{
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::unique_ptr<CJourney> JourneyFromFields(const JourneyFieldValues& fields, int number, const CTime& base)
{
    const Place at{number};
    auto j = std::make_unique<CJourney>(0);

    // Type: the letter, the code, or both agreeing; 'J' when neither.
    const json* type = fields[JourneyField("type")];
    const json* code = fields[JourneyField("typeCode")];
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

    j->m_destination = Text(fields[JourneyField("destination")], at, "destination", true);
    j->m_driver = Text(fields[JourneyField("driver")], at, "driver", true);
    // The pause text under its name among the logbook's fields, or under
    // the name the journeys always had; both given, they must agree.
    const json* pause = fields[JourneyField("pause")];
    const json* pauseText = fields[JourneyField("pauseText")];
    j->m_pause = pauseText ? Text(pauseText, at, "pauseText", false) : Text(pause, at, "pause", false);
    if (pause && pauseText && Text(pause, at, "pause", false) != j->m_pause)
        throw ShapeError(at.Field("pauseText") + " and \"pause\" disagree");
    if (const json* v = fields[JourneyField("distance")])
        j->m_distance = static_cast<std::uint32_t>(Integer(*v, at, "distance", 0, 0xFFFFFFFFll));
    if (const json* v = fields[JourneyField("duration")])
        j->m_duration = static_cast<std::uint32_t>(Integer(*v, at, "duration", 0, 0xFFFFFFFFll));

    const json* start = fields[JourneyField("start")];
    const json* minutes = fields[JourneyField("startMinutes")];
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
        if (minutes && text && WrittenAs(base.AddMinutes(j->m_start), *text)) {
            // agree
        } else if (!text || !ParseDateTime(*text, y, mo, d, h, mi)) {
            throw ShapeError(at.Field("start") + " must be a local time \"YYYY-MM-DD HH:MM\"");
        } else if (minutes) {
            throw ShapeError(at.Field("start") + " and \"startMinutes\" disagree");
        } else {
            j->m_start = ExistingLocalMinutes(y, mo, d, h, mi, FieldName(at, "start"));
        }
    }

    // The logbook's details.  The origin given as suggested (the destination
    // before) is not the journey's own.  The odometer is derived: not read.
    // A suggestion is the destination before, which has no limit of an
    // origin's own: it is neither checked nor kept.
    std::string origin;
    if (!Bool(fields[JourneyField("originSuggested")], FieldName(at, "originSuggested")))
        origin = DetailText(fields[JourneyField("origin")], FieldName(at, "origin"), kMaxOrigin, false);
    const std::string purpose =
        DetailText(fields[JourneyField("purpose")], FieldName(at, "purpose"), kMaxPurpose, false);
    const std::string note = DetailText(fields[JourneyField("note")], FieldName(at, "note"), kMaxNote, true);
    CJourneyDetails details;
    details.Set(origin, purpose, note);
    details.SetKind(Kind(fields[JourneyField("kind")], FieldName(at, "kind")));
    j->m_details.Set(std::move(details));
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

void CarLogbookFromJson(const json& obj, CCar& car)
{
    car.m_make = DetailText(Find(obj, "make"), Quote("make"), kMaxMake, false);
    car.m_odometer.clear();
    const json& readings = Array(obj, "odometerReadings");
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const json& r = readings[i];
        if (!r.is_object())
            throw ShapeError("odometerReadings " + std::to_string(i + 1) + " must be an object");
        COdometerReading reading;
        reading.m_at = LocalMinutes(Find(r, "at"), Item("odometerReadings", i, "at"));
        const json* km = Find(r, "km");
        if (!km)
            throw ShapeError(Item("odometerReadings", i, "km") + " is missing");
        reading.m_km = static_cast<std::uint64_t>(Whole(*km, Item("odometerReadings", i, "km"), 0, static_cast<std::int64_t>(kMaxOdometerKm)));
        AddOdometerReading(car, reading);
    }
    car.m_refuels.clear();
    const json& refuels = Array(obj, "refuels");
    for (std::size_t i = 0; i < refuels.size(); ++i) {
        const json& r = refuels[i];
        if (!r.is_object())
            throw ShapeError("refuels " + std::to_string(i + 1) + " must be an object");
        CRefuel refuel;
        refuel.m_at = LocalMinutes(Find(r, "at"), Item("refuels", i, "at"));
        refuel.m_millilitres = Amount(Find(r, "litres"), Item("refuels", i, "litres"), kLitresAmount);
        refuel.m_price = Amount(Find(r, "price"), Item("refuels", i, "price"), kPriceAmount);
        refuel.m_place = DetailText(Find(r, "place"), Item("refuels", i, "place"), kMaxPlace, false);
        refuel.m_fullTank = Bool(Find(r, "fullTank"), Item("refuels", i, "fullTank"));
        AddRefuel(car, std::move(refuel));
    }
    car.m_unmatched.clear();
    const json& unmatched = Array(obj, "unmatched");
    for (std::size_t i = 0; i < unmatched.size(); ++i) {
        const json& u = unmatched[i];
        if (!u.is_object())
            throw ShapeError("unmatched " + std::to_string(i + 1) + " must be an object");
        auto number = [&](const char* key, std::int64_t lo, std::int64_t hi) {
            const json* v = Find(u, key);
            if (!v)
                throw ShapeError(Item("unmatched", i, key) + " is missing");
            return Whole(*v, Item("unmatched", i, key), lo, hi);
        };
        CUnmatchedDetails d;
        d.m_position = static_cast<std::uint32_t>(number("position", 0, 0xFFFFFFFFll));
        d.m_start = static_cast<std::int32_t>(
            number("startMinutes", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        d.m_distance = static_cast<std::uint32_t>(number("distance", 0, 0xFFFFFFFFll));
        d.m_duration = static_cast<std::uint32_t>(number("duration", 0, 0xFFFFFFFFll));
        const json* key = Find(u, "textKey");
        const std::string* hex = key && key->is_string() ? &key->get_ref<const std::string&>() : nullptr;
        if (!hex || hex->size() != 16 || hex->find_first_not_of("0123456789abcdef") != std::string::npos)
            throw ShapeError(Item("unmatched", i, "textKey") + " must be 16 hexadecimal digits");
        d.m_textKey = std::stoull(*hex, nullptr, 16);
        d.m_details.Set(DetailText(Find(u, "origin"), Item("unmatched", i, "origin"), kMaxOrigin, false),
                        DetailText(Find(u, "purpose"), Item("unmatched", i, "purpose"), kMaxPurpose, false),
                        DetailText(Find(u, "note"), Item("unmatched", i, "note"), kMaxNote, true));
        d.m_details.SetKind(Kind(Find(u, "kind"), Item("unmatched", i, "kind")));
        // "pause" is the name an earlier version wrote.
        const json* pause = Find(u, "pause");
        const json* pauseText = Find(u, "pauseText");
        d.m_pause = pauseText ? Text1250(pauseText, Item("unmatched", i, "pauseText"), false)
                              : Text1250(pause, Item("unmatched", i, "pause"), false);
        if (pause && pauseText && Text1250(pause, Item("unmatched", i, "pause"), false) != d.m_pause)
            throw ShapeError(Item("unmatched", i, "pauseText") + " and \"pause\" disagree");
        car.m_unmatched.push_back(std::move(d));
    }
}

} // namespace jsonshape
