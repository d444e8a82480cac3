#pragma once
#include <memory>
#include <optional>
#include <string>

#include "dialogs/journey_dialogs.h"
#include "model/journey.h"

// The rules of the journey and configuration dialogs that the car and the
// Qt dialogs share.

// Limits of dialog 130 "Nová cesta".
inline constexpr int kMaxDestination = 25; // characters
inline constexpr int kMaxDriver = 20;      // characters
inline constexpr int kMaxHours = 23;
inline constexpr int kMaxMinutes = 59;
inline constexpr int kMaxDistance = 10000; // km
// Limit of dialog 131 "Konfigurace programu".
inline constexpr int kMaxPlate = 7;        // characters

// A journey typed in by hand from the dialog's values: type 'J', no pause,
// the start made of the date of m_date and the hour and minute of m_time
// (seconds dropped) as a local time.  nullptr when a value breaks the
// dialog's rules or the start cannot be made.
std::unique_ptr<CJourney> JourneyFromDialog(const CNewJrnDlgData& data);

// The dialog's values for editing a journey.
CNewJrnDlgData DialogFromJourney(const CJourney& journey);

// --- the exchange of the dialogs with their controls ------------------------
// What the controls of dialog 130 hold: the edits as typed (UTF-8), the
// pickers as the date and clock time they show.
struct CNewJrnDlgControls {
    std::string destination;
    std::string driver;
    std::string hours;
    std::string minutes;
    std::string distance;
    int hour = 0, minute = 0, second = 0; // time picker 1005
    int year = 2000, month = 1, day = 1;  // date picker 1006
};

// The controls of dialog 131.  A check box state is 0 (not ticked),
// 1 (ticked) or 2 (indeterminate).
struct CConfigDlgControls {
    int saturday = 0;
    int sunday = 0;
    int fromHour = 0, fromMinute = 0, fromSecond = 0; // picker 1007
    int toHour = 0, toMinute = 0, toSecond = 0;       // picker 1008
    std::string plate;
};

// The controls of the dialogs in their exchange order.
enum class NewJrnField { Destination, Driver, Hours, Minutes, Distance, Time, Date };
enum class ConfigField { Saturday, Sunday, WorkFrom, WorkTo, Plate };

template <class Field>
struct DdxFailure {
    Field field;         // the control to focus
    std::string message; // the warning to show
};

// Opening: the members shown in the controls.
CNewJrnDlgControls ShowNewJourney(const CNewJrnDlgData& data);
CConfigDlgControls ShowConfig(const CConfigDlgData& data);
// OK: the members taken back, validated in their exchange order.  On the
// first failure data is left as it was and the failing control is named.
std::optional<DdxFailure<NewJrnField>> TakeNewJourney(const CNewJrnDlgControls& controls, CNewJrnDlgData& data);
std::optional<DdxFailure<ConfigField>> TakeConfig(const CConfigDlgControls& controls, CConfigDlgData& data);

// The check box state for a stored flag: 0 not ticked, 1 ticked, 2 as the
// indeterminate state, anything else not ticked.
int CheckStateFromFlag(int flag);
