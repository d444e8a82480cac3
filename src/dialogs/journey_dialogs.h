#pragma once
#include <cstdint>
#include <limits>
#include <string>

#include "model/timeutil.h"

// The values that the dialogs of the journey commands exchange with the car.
// The car fills them before a dialog opens and reads them back only on OK;
// the dialog validates them before it reports OK.

// Dialog 130 "Nová cesta": a journey typed in or edited.
struct CNewJrnDlgData {
    std::string m_destination; // Windows-1250, at most 25 characters on OK
    std::string m_driver;      // Windows-1250, at most 20 characters on OK
    int m_hours = 0;           // 0 .. 23 on OK
    int m_minutes = 0;         // 0 .. 59 on OK
    int m_distance = 0;        // 0 .. 10000 on OK
    CTime m_time;              // its hour and minute are the start's clock time
    CTime m_date;              // its date is the start's date
    // Journeys starting before this minute lie in the closed period: OK on
    // such a start is refused with m_closedRefusal while the dialog stays
    // open with what was typed.  The smallest minute: nothing is closed.
    std::int32_t m_closedBefore = std::numeric_limits<std::int32_t>::min();
    std::string m_closedRefusal; // UTF-8
};

// Dialog 131 "Konfigurace programu": the car's settings.
struct CConfigDlgData {
    int m_saturday = 0;
    int m_sunday = 0;
    CTime m_workFrom;
    CTime m_workTo;
    std::string m_plate;       // Windows-1250, at most 7 characters on OK
};

// Dialog 133 "Informace o ceste...": the texts shown for one journey, as
// UTF-8 ready for the screen (see view/car_info.h).
struct CInfoJourneyData {
    std::string m_distanceText;
    std::string m_driverText;
    std::string m_durationText;
    bool m_showIcon = true;    // the blue car icon; none for an undefined type
    std::string m_destinationText;
    std::string m_numberText;
    std::string m_pauseText;
    std::string m_pauseTimeText;
    std::string m_startText;
    std::string m_endText;
    std::string m_typeText;
};

// Runs the modal dialogs for the car: Qt dialogs in the program, scripted
// answers in the tests.
class IDialogRunner {
public:
    virtual ~IDialogRunner() = default;
    // true when the user pressed OK; data then holds the validated values.
    virtual bool RunNewJourney(CNewJrnDlgData& data) = 0;
    virtual bool RunConfig(CConfigDlgData& data) = 0;
    virtual void RunInfo(const CInfoJourneyData& data) = 0;
};
