// The information dialog of one journey, opened by a right click on its row.
#include "view/car_info.h"

#include "model/car.h"
#include "model/pause_text.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace {

// Rows of the list: a header of 30 pixels, then 16 pixels a row.
constexpr int kHeaderHeight = 30;
// Both heights equal kFirstRowY and kRowHeight in listlayout, by which the table is drawn; a
// change there must be made here too, or a click names the wrong journey.
constexpr int kRowHeight = 16;

// Null means the type has no text; JourneyInfo then puts its own wording and turns the icon off.
const char* TypeText(unsigned char type)
{
    switch (type) {
    case 'J': return "Uskutečněná cesta.";
    case 'B': return "Násilně přerušená cesta!";
    case 'S': return "Zablokovaný systém!";
    case 'P': return "Cesta s pauzou!";
    default: return nullptr;
    }
}

} // namespace

// Works from the table's y: with y 50 and sy 0, row (50 - 30) / 16 = 1, and with m_first 60 the
// result is index 61, shown to the user as number 62.
int InfoJourneyIndex(const CCar& car, int y, int sy)
{
    // Summed in 64 bits, so that y and sy cannot overflow an int.
    const long long d = static_cast<long long>(y) + sy;
    if (d < kHeaderHeight)
        return -1;
    const long long row = (d - kHeaderHeight) / kRowHeight;
    // Zero or negative when m_first lies at or past the end of the list, which refuses every row
    // below.
    const long long onPage = static_cast<long long>(car.m_journeys.GetCount()) - car.m_first;
    if (!(row < CCar::kPageSize && row < onPage))
        return -1;
    return car.m_first + static_cast<int>(row);
}

CInfoJourneyData JourneyInfo(const CJourney& journey, int number)
{
    CInfoJourneyData data;
    data.m_destinationText = "Cesta: " + Cp1250ToUtf8(journey.m_destination);
    data.m_driverText = "Řidič: " + Cp1250ToUtf8(journey.m_driver);
    // The two pause lines stay a single blank unless the type is 'P'.
    data.m_pauseText = " ";
    data.m_pauseTimeText = " ";
    data.m_distanceText = "Vzdalenost " + std::to_string(journey.m_distance) + " km";
    // The duration is in minutes: 135 gives "2 hodin 15 minut".
    data.m_durationText = "Doba: " + std::to_string(journey.m_duration / 60) + " hodin " +
                          std::to_string(journey.m_duration % 60) + " minut";
    data.m_numberText = "Číslo cesty: " + std::to_string(number);
    const CTime start = StartInstant(journey.m_start);
    data.m_startText = "Začátek: " + start.Format("%H:%M %d.%m.%Y");
    const CTime end = start.AddMinutes(journey.m_duration);
    data.m_endText = "Konec: " + end.Format("%H:%M %d.%m.%Y");

    if (const char* type = TypeText(journey.m_type)) {
        data.m_typeText = type;
        data.m_showIcon = true;
    } else {
        data.m_typeText = "Nedefinovaný typ cesty!";
        data.m_showIcon = false;
    }
    if (journey.m_type == 'P') {
        std::string place, length;
        SplitPause(journey.m_pause, place, length);
        data.m_pauseText = "Pauza: " + Cp1250ToUtf8(place);
        data.m_pauseTimeText = "Doba pauzy: " + Cp1250ToUtf8(length);
    }
    return data;
}

bool BuildJourneyInfo(const CCar& car, int y, int sy, CInfoJourneyData& data)
{
    const int index = InfoJourneyIndex(car, y, sy);
    const CJourney* journey = index < 0 ? nullptr : car.m_journeys.GetAt(index);
    if (!journey)
        return false;
    data = JourneyInfo(*journey, index + 1);
    return true;
}

void CCar::ShowInfo(int /*x*/, int y, int /*sx*/, int sy, IDialogRunner& dialogs)
{
    CInfoJourneyData data;
    if (BuildJourneyInfo(*this, y, sy, data))
        dialogs.RunInfo(data);
}
