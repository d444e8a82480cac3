// The exchange of the journey and configuration dialogs with their controls.
#include "dialogs/journey_edit.h"

#include "dialogs/ddx.h"

CNewJrnDlgControls ShowNewJourney(const CNewJrnDlgData& data)
{
    // The numbers become text because the edits hold whatever is typed; TakeNewJourney parses them
    // back.
    CNewJrnDlgControls c;
    c.destination = ddx::TextFromModel(data.m_destination);
    c.driver = ddx::TextFromModel(data.m_driver);
    c.hours = ddx::NumberText(data.m_hours);
    c.minutes = ddx::NumberText(data.m_minutes);
    c.distance = ddx::NumberText(data.m_distance);
    c.hour = data.m_time.GetHour();
    c.minute = data.m_time.GetMinute();
    c.second = data.m_time.GetSecond();
    c.year = data.m_date.GetYear();
    c.month = data.m_date.GetMonth();
    c.day = data.m_date.GetDay();
    return c;
}

std::optional<DdxFailure<NewJrnField>> TakeNewJourney(const CNewJrnDlgControls& c, CNewJrnDlgData& data)
{
    using F = NewJrnField;
    // All changes go into a copy that replaces data only at the end, so a failure in a later field
    // does not leave earlier ones half taken over.
    CNewJrnDlgData v = data;
    if (auto msg = ddx::TextToModel(c.destination, kMaxDestination, v.m_destination))
        return DdxFailure<F>{F::Destination, *msg};
    if (auto msg = ddx::TextToModel(c.driver, kMaxDriver, v.m_driver))
        return DdxFailure<F>{F::Driver, *msg};
    // One variable serves the three numbers; each is copied into v before the next parse
    // overwrites it.
    std::int32_t n = 0;
    if (auto msg = ddx::ParseIntInRange(c.hours, 0, kMaxHours, n))
        return DdxFailure<F>{F::Hours, *msg};
    v.m_hours = n;
    if (auto msg = ddx::ParseIntInRange(c.minutes, 0, kMaxMinutes, n))
        return DdxFailure<F>{F::Minutes, *msg};
    v.m_minutes = n;
    if (auto msg = ddx::ParseIntInRange(c.distance, 0, kMaxDistance, n))
        return DdxFailure<F>{F::Distance, *msg};
    v.m_distance = n;
    // The pickers: the date the program can store, the clock time as shown.
    if (auto msg = ddx::CheckDate(c.year, c.month, c.day))
        return DdxFailure<F>{F::Date, *msg};
    const CTime shown(c.year, c.month, c.day, c.hour, c.minute, c.second);
    std::int32_t start = 0;
    // The start is made without the seconds, as JourneyFromDialog makes it, so both judge the same
    // minute. A start equal to the limit is allowed. If no start can be made, this test is passed
    // over and JourneyFromDialog returns nullptr later. The failure names the date even when the
    // clock time is what falls short.
    if (StartFromLocal(c.year, c.month, c.day, c.hour, c.minute, start) && start < data.m_closedBefore)
        return DdxFailure<F>{F::Date, data.m_closedRefusal};
    // Both members get the same moment, so the date and the time cannot disagree.
    v.m_time = shown;
    v.m_date = shown;
    data = std::move(v);
    return std::nullopt;
}

int CheckStateFromFlag(int flag)
{
    // A stored 7 is shown as 0. Taken back on OK it is 0, which Configure then sees as a change.
    return flag >= 0 && flag <= 2 ? flag : 0;
}

CConfigDlgControls ShowConfig(const CConfigDlgData& data)
{
    CConfigDlgControls c;
    c.saturday = CheckStateFromFlag(data.m_saturday);
    c.sunday = CheckStateFromFlag(data.m_sunday);
    c.fromHour = data.m_workFrom.GetHour();
    c.fromMinute = data.m_workFrom.GetMinute();
    c.fromSecond = data.m_workFrom.GetSecond();
    c.toHour = data.m_workTo.GetHour();
    c.toMinute = data.m_workTo.GetMinute();
    c.toSecond = data.m_workTo.GetSecond();
    c.plate = ddx::TextFromModel(data.m_plate);
    return c;
}

namespace {
// The value with the clock time changed and its local date kept.
CTime WithClockTime(const CTime& value, int hour, int minute, int second)
{
    CTime t(value.GetYear(), value.GetMonth(), value.GetDay(), hour, minute, second);
    // A clock time that makes no valid CTime on that date leaves the old value in place, without a
    // message.
    return t.IsValid() ? t : value;
}
} // namespace

std::optional<DdxFailure<ConfigField>> TakeConfig(const CConfigDlgControls& c, CConfigDlgData& data)
{
    using F = ConfigField;
    CConfigDlgData v = data;
    v.m_saturday = c.saturday;
    v.m_sunday = c.sunday;
    // The date part comes from the old value because Configure compares whole CTime values;
    // another date alone would count as a change of the settings.
    v.m_workFrom = WithClockTime(data.m_workFrom, c.fromHour, c.fromMinute, c.fromSecond);
    v.m_workTo = WithClockTime(data.m_workTo, c.toHour, c.toMinute, c.toSecond);
    // The plate is the one field here that can fail; the check states and times are taken without
    // a message.
    if (auto msg = ddx::TextToModel(c.plate, kMaxPlate, v.m_plate))
        return DdxFailure<F>{F::Plate, *msg};
    data = std::move(v);
    return std::nullopt;
}
