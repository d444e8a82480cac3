// Reading the JSON of journey_json.h: a stream of any length through the
// parser of json_stream_parser.h, or a small text through nlohmann::json's
// tree.
#include "exchange/journey_json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <nlohmann/json.hpp>

#include "exchange/journey_fields.h"
#include "exchange/json_stream_parser.h"
#include "model/car.h"
#include "model/logbook.h"
#include "model/timeutil.h"

using namespace jsonshape;

namespace {

// A parse error's text without its "[json.exception.parse_error.101] ".
std::string WithoutId(const std::string& what)
{
    const auto close = what.find("] ");
    return close == std::string::npos ? what : what.substr(close + 2);
}

json ParseTree(std::string_view text)
{
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        throw ShapeError("bad JSON: " + WithoutId(e.what()));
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

// Sorts the journeys by start, those of equal start staying in the order
// given.  A list in order (an export) is only looked through, and one in
// strictly falling order turned round where it stands; any other is sorted
// by the bytes of the start, the lowest first, each pass keeping the order
// of the one before: four passes at most, whatever the order.
void PutInStartOrder(std::vector<std::unique_ptr<CJourney>>& journeys)
{
    const auto byStart = [](const std::unique_ptr<CJourney>& a, const std::unique_ptr<CJourney>& b) {
        return a->m_start < b->m_start;
    };
    if (std::is_sorted(journeys.begin(), journeys.end(), byStart))
        return;
    const auto notFalling = [](const std::unique_ptr<CJourney>& a, const std::unique_ptr<CJourney>& b) {
        return a->m_start <= b->m_start;
    };
    if (std::adjacent_find(journeys.begin(), journeys.end(), notFalling) == journeys.end()) {
        std::reverse(journeys.begin(), journeys.end()); // no two start alike: no order of equals to keep
        return;
    }
    const std::size_t n = journeys.size();
    if (n < 256 || n > std::numeric_limits<std::uint32_t>::max()) {
        std::stable_sort(journeys.begin(), journeys.end(), byStart);
        return;
    }
    // An item is the start with its sign bit flipped (unsigned order is the
    // start's) above the journey's index in the list given.
    std::vector<std::uint64_t> items(n), moved(n);
    std::array<std::array<std::size_t, 256>, 4> counts{};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t key = static_cast<std::uint32_t>(journeys[i]->m_start) ^ 0x80000000u;
        items[i] = std::uint64_t{key} << 32 | i;
        for (int d = 0; d < 4; ++d)
            ++counts[static_cast<std::size_t>(d)][(key >> (8 * d)) & 0xFF];
    }
    for (int d = 0; d < 4; ++d) {
        auto& count = counts[static_cast<std::size_t>(d)];
        const int shift = 32 + 8 * d;
        if (count[(items[0] >> shift) & 0xFF] == n)
            continue; // the same byte in every start
        std::size_t at = 0;
        for (std::size_t& c : count)
            at += std::exchange(c, at);
        for (const std::uint64_t item : items)
            moved[count[(item >> shift) & 0xFF]++] = item;
        items.swap(moved);
    }
    // The journeys in their new places, through the room of the items
    // moved, which are done with.
    static_assert(sizeof(std::uintptr_t) <= sizeof(std::uint64_t));
    for (std::size_t i = 0; i < n; ++i)
        moved[i] = reinterpret_cast<std::uintptr_t>(journeys[i].release());
    for (std::size_t k = 0; k < n; ++k)
        journeys[k].reset(reinterpret_cast<CJourney*>(static_cast<std::uintptr_t>(moved[items[k] & 0xFFFFFFFFu])));
}

// Builds a car from the parser's events (named as in nlohmann::json's SAX
// interface) as they come, without a tree of the whole text: the car's fields are kept as values, each journey is checked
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
    // While an array of the car is kept whole (IsCarTreeField), every event
    // builds it.
    bool boolean(bool v) { return Value(json(v)); }
    bool number_integer(number_integer_t v) { return Value(json(v)); }
    bool number_unsigned(number_unsigned_t v)
    {
        // A journey's numbers go into the values kept from the journey
        // before, as its texts do.
        if (json* field = JourneyField(); field && field->is_number_unsigned()) {
            field->get_ref<number_unsigned_t&>() = v;
            return true;
        }
        return Value(json(v));
    }
    bool number_float(number_float_t v, const string_t&) { return Value(json(v)); }
    bool string(string_t& v)
    {
        if (!m_tree.empty())
            return Value(json(std::move(v)));
        return string_view(v);
    }
    // The same from a view of the text (the parser's own addition).
    bool string_view(std::string_view v)
    {
        // A journey's texts go into the strings kept from the journey before,
        // which saves allocating for every one of a million.
        if (json* field = JourneyField(); field && field->is_string()) {
            field->get_ref<std::string&>().assign(v);
            return true;
        }
        return Value(json(std::string(v)));
    }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(string_t& k) { return key_view(k); }
    bool key_view(std::string_view k)
    {
        if (!m_tree.empty())
            m_treeKey.assign(k);
        else if (m_skip == 0 && m_level == Level::Journey)
            m_field = JourneyFieldIndex(k); // a journey's key is only ever looked up
        else if (m_skip == 0)
            m_key.assign(k); // a copy into the key's own room: both keep theirs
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
            CarFieldsFromJson(m_car, *car);
            CarLogbookFromJson(m_car, *car);
            if (m_journeysNotArray)
                throw ShapeError("\"journeys\" must be an array");
            if (!m_journeyError.empty())
                throw ShapeError(m_journeyError);
            // In order of start; journeys that start at the same minute keep
            // the order of the text.  This is the list that putting them in
            // one by one after all of equal start would make.
            PutInStartOrder(m_journeys);
            car->m_journeys.Assign(std::exchange(m_journeys, {}));
            // An entry that matches no journey stays so: one with the key of
            // a journey of this car would be given to it when the document
            // is next opened.
            if (!car->m_unmatched.empty()) {
                std::set<std::tuple<std::int32_t, std::uint32_t, std::uint32_t, std::uint64_t>> keys;
                for (const auto& j : car->m_journeys)
                    keys.emplace(j->m_start, j->m_distance, j->m_duration, JourneyTextKey(*j));
                for (std::size_t i = 0; i < car->m_unmatched.size(); ++i) {
                    const CUnmatchedDetails& u = car->m_unmatched[i];
                    if (keys.count({u.m_start, u.m_distance, u.m_duration, u.m_textKey}))
                        throw ShapeError("unmatched " + std::to_string(i + 1) +
                                         " has the key of a journey of the file: opened, it would be given to "
                                         "that journey; put its details into the journey or remove it");
                }
            }
            // Move the result over only now, so a failure leaves `out` alone.
            out.m_plate = std::move(car->m_plate);
            out.m_workFrom = car->m_workFrom;
            out.m_workTo = car->m_workTo;
            out.m_saturday = car->m_saturday;
            out.m_sunday = car->m_sunday;
            out.m_journeys = std::move(car->m_journeys);
            out.m_make = std::move(car->m_make);
            out.m_odometer = std::move(car->m_odometer);
            out.m_refuels = std::move(car->m_refuels);
            out.m_unmatched = std::move(car->m_unmatched);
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

    // The kept value of the journey's field whose key came last, marked as
    // given, when a plain value goes straight into it; nullptr otherwise.
    json* JourneyField()
    {
        if (m_level != Level::Journey || m_skip != 0 || !m_tree.empty() || m_field < 0)
            return nullptr;
        const auto i = static_cast<std::size_t>(m_field);
        m_present[i] = true;
        return &m_fields[i];
    }

    // Puts a value into the array kept whole; the place of the value.
    json& Insert(json v)
    {
        json& top = *m_tree.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return top.back();
        }
        json& slot = top[m_treeKey];
        slot = std::move(v);
        return slot;
    }

    // A plain value where the current level expects one.
    bool Value(json v)
    {
        if (!m_tree.empty()) {
            Insert(std::move(v));
            return true;
        }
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
            if (m_field >= 0) {
                m_fields[static_cast<std::size_t>(m_field)] = std::move(v);
                m_present[static_cast<std::size_t>(m_field)] = true;
            }
            break;
        default:
            break;
        }
        return true;
    }

    bool Open(bool object)
    {
        if (!m_tree.empty()) {
            m_tree.push_back(&Insert(object ? json::object() : json::array()));
            return true;
        }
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
            } else if (IsCarTreeField(m_key)) {
                json& tree = m_car[m_key];
                tree = object ? json::object() : json::array();
                m_tree.push_back(&tree);
                return true;
            } else if (IsCarField(m_key)) {
                m_car[m_key] = json::array();
            }
            break;
        case Level::Journeys:
            ++m_number;
            if (object) {
                m_present.fill(false);
                m_field = -1;
                m_level = Level::Journey;
                return true;
            }
            JourneyFailed("journey " + std::to_string(m_number) + " must be an object");
            break;
        case Level::Journey:
            if (m_field >= 0) {
                m_fields[static_cast<std::size_t>(m_field)] = json::array();
                m_present[static_cast<std::size_t>(m_field)] = true;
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
        if (!m_tree.empty()) {
            m_tree.pop_back();
            return true;
        }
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
            JourneyFieldValues given;
            for (std::size_t i = 0; i < kJourneyFieldCount; ++i)
                given[i] = m_present[i] ? &m_fields[i] : nullptr;
            m_journeys.push_back(JourneyFromFields(given, m_number, m_base));
        } catch (const ShapeError& e) {
            JourneyFailed(e.what());
        }
    }

    const CTime m_base = BaseInstant();
    Level m_level = Level::Start;
    int m_skip = 0;       // depth inside a value that is skipped, 0 when none
    std::string m_key;    // the last key at the level of the car
    int m_field = -1;     // the journey's field (kJourneyFields) of its last key, or -1
    json m_car = json::object();
    std::vector<json*> m_tree; // the open values of an array kept whole, outermost first
    std::string m_treeKey;     // the last key inside it
    std::array<json, kJourneyFieldCount> m_fields;  // the values of the journey being read
    std::array<bool, kJourneyFieldCount> m_present{}; // which of them it gave
    std::vector<std::unique_ptr<CJourney>> m_journeys;
    int m_number = 0;     // journeys begun, numbered from 1
    bool m_journeysNotArray = false;
    std::string m_journeyError;
    std::string m_parseError;
};

// Reads the whole text of chunks into reader.
void Parse(Chunks& chunks, CarReader& reader)
{
    StreamParser<CarReader>(chunks, reader).Run();
}

} // namespace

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
    Parse(chunks, reader);
    return reader.Finish(out, error);
}

bool CarFromJsonReader(const JsonReader& read, CCar& out, std::string& error)
{
    Chunks chunks(read);
    CarReader reader;
    Parse(chunks, reader);
    if (chunks.Failed()) {
        error = chunks.Error();
        return false;
    }
    return reader.Finish(out, error);
}

bool JourneysFromJson(std::string_view text, std::vector<std::unique_ptr<CJourney>>& journeys, std::string& error)
{
    try {
        const json root = ParseTree(text);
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
