#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/car.h"
#include "model/journey.h"
#include "model/summary.h"

// The car and its journeys as JSON (UTF-8), the shape `jizdopis-cli export`
// writes and `import` reads:
//
//   { "plate": "ABC1234",
//     "workFrom": "08:00", "workTo": "15:30",            local hour and minute
//     "workFromTime": 946710000, "workToTime": 946737000, the stored seconds
//     "saturday": false, "sunday": false,
//     "journeys": [
//       { "number": 1, "type": "J", "typeCode": 74,
//         "destination": "Plzeň", "driver": "Řidič 1",
//         "distance": 92, "duration": 75,                 km, minutes
//         "start": "2003-05-14 07:30", "startMinutes": 1770150,
//         "pause": "" } ] }
//
// `type` is the letter B, J, P or S, or null for any other code; `typeCode`
// is the byte itself.  `start` is local time; `startMinutes` is the stored
// count of minutes since local 2000-01-01 00:00.
//
// Reading: plate, destination and driver are required; every other field is
// optional (defaults of a new car; a journey's type 'J', distance and
// duration 0, pause empty) except that a journey needs `start` or
// `startMinutes`.  Where both forms of a value are given (workFrom and
// workFromTime, start and startMinutes, type and typeCode) they must agree.
// `number` is ignored (the list order comes from the starts), and so are
// fields this shape does not know.  Texts must be representable in
// Windows-1250.  Errors name the field and the journey (numbered from 1 in
// the order of the array): "journey 3: \"distance\" must be ...".

// A part of the car for an export: the journeys at these list indices, in
// list order, each with its number in the document and its origin and
// odometer as the whole car gives them, and the odometer readings and
// refuelling dated in the period.  The journey details that match no
// journey belong to no period and go only with the whole car.
struct CExportPart {
    std::vector<int> rows;
    SummaryPeriod period;
};
// The part of a period: its journeys as model/summary.h JourneysInPeriod
// finds them.
CExportPart ExportPartOf(const CCar& car, const SummaryPeriod& period);

// The whole car (or the part given), indented, ending in a newline.
std::string CarToJson(const CCar& car, const CExportPart* part = nullptr);

// The same text handed to `write` a piece at a time (a few tens of kB each,
// in order), so that a car of any size is written without holding its text.
using JsonWriter = std::function<void(std::string_view piece)>;
void WriteCarJson(const CCar& car, const JsonWriter& write, const CExportPart* part = nullptr);

// Builds a car from JSON.  The journeys go into the list in order of their
// start, those with equal starts in the order given: the list that
// InsertSorted would make of them one by one.  On failure returns false,
// fills error and leaves car as it was.
bool CarFromJson(std::string_view json, CCar& car, std::string& error);

// The same, reading the text a piece at a time: no more than the car itself
// and one journey's fields are held.  `read` fills buf with up to size bytes
// and returns how many (0 at the end), or -1 after putting the reason into
// its error argument, which is then the error reported as it stands.
using JsonReader = std::function<long(char* buf, std::size_t size, std::string& error)>;
bool CarFromJsonReader(const JsonReader& read, CCar& car, std::string& error);

// The journeys alone, in the order given, with no sorting: from an object
// with a "journeys" array (other fields ignored) or from a bare array.
bool JourneysFromJson(std::string_view json, std::vector<std::unique_ptr<CJourney>>& journeys,
                      std::string& error);

// The letter of a known type code ('B', 'J', 'P', 'S'), or 0.
char TypeLetter(unsigned char code);
// Local "YYYY-MM-DD HH:MM" of a journey start.
std::string FormatStart(std::int32_t start);
// Local "HH:MM" of a time.
std::string FormatClock(const CTime& t);
