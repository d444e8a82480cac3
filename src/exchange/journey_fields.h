#pragma once
// The fields of the JSON shape of journey_json.h, checked one by one: what
// the readers of journey_json_read.cpp share.  Errors are ShapeError with a
// message that names the field and the journey.
#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/car.h"
#include "model/journey.h"

namespace jsonshape {

using json = nlohmann::json;

// How a start is written: local time to the minute.
inline constexpr char kStartFormat[] = "%Y-%m-%d %H:%M";

// A rule of the shape is broken; the message names the place.
class ShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fields of a journey that the shape knows; the others are skipped.
inline constexpr std::string_view kJourneyFields[] = {
    "type",   "typeCode",        "destination", "driver", "pause", "distance",      "duration",   "start",
    "startMinutes", "origin", "originSuggested", "purpose",    "kind",   "note",  "pauseText", "odometerStart",
    "odometerEnd"};
inline constexpr std::size_t kJourneyFieldCount = std::size(kJourneyFields);
// The index of a journey's field in kJourneyFields, or -1.
int JourneyFieldIndex(std::string_view key);
// Whether key is one of the car's own fields ("journeys" apart).
bool IsCarField(std::string_view key);
// Whether the car's field is an array kept whole while reading a stream
// (odometer readings, refuelling, unmatched journey details).
bool IsCarTreeField(std::string_view key);

const json* Find(const json& obj, std::string_view key);

// The values a journey gave, in the order of kJourneyFields; nullptr where
// it gave none.  number counts the journeys from 1, for messages; base is
// BaseInstant(), asked once for a whole list.
using JourneyFieldValues = std::array<const json*, kJourneyFieldCount>;
std::unique_ptr<CJourney> JourneyFromFields(const JourneyFieldValues& fields, int number, const CTime& base);
// The same from a journey's object in a tree.
std::unique_ptr<CJourney> JourneyFromJson(const json& o, int number, const CTime& base);

// The car's own fields (plate, working time, weekend days) from an object
// that holds them; the journeys are not touched.
void CarFieldsFromJson(const json& obj, CCar& car);
// The logbook's fields of the car (make, odometer readings, refuelling,
// unmatched journey details) from the same object.
void CarLogbookFromJson(const json& obj, CCar& car);

} // namespace jsonshape
