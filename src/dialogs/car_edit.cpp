// Editing the car by hand: add, edit and delete a journey, and the car's
// settings.  The dialogs are run through an IDialogRunner, which gives back
// validated values on OK.
#include <limits>

#include "dialogs/ddx.h"
#include "dialogs/journey_dialogs.h"
#include "dialogs/journey_edit.h"
#include "model/car.h"
#include "model/logbook.h"
#include "model/history.h"
#include "model/text.h"
#include "model/trace.h"

namespace {

// A stored distance can exceed what an int holds: 3000000000 becomes 2147483647 here, where a
// plain cast could turn it negative.
int ClampToInt(std::uint64_t v)
{
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    return static_cast<int>(v > kMax ? kMax : v);
}

// Returns false so that a caller can refuse and leave in one statement. The text is filled in only
// for a closed period; a cancelled dialog also gives false but leaves refusal untouched, which is
// how the two can be told apart. refusal may be null.
bool Refuse(const CCar& car, std::string* refusal)
{
    if (refusal)
        *refusal = ClosedRefusal(car);
    return false;
}

// The values an edit changed, as they are after it ("cíl: Jinam; km: 120"):
// the entry's "before" holds the whole journey, so that the history of a
// decade of daily edits stays small.
std::string DescribeEdit(const CJourney& was, const CJourney& now)
{
    // Stays empty when none of the six fields below differs; a difference in any other field adds
    // nothing.
    std::string out;
    auto add = [&out](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
    if (now.m_start != was.m_start)
        add("začátek: " + StartInstant(now.m_start).Format("%Y-%m-%d %H:%M"));
    if (now.m_destination != was.m_destination)
        add("cíl: " + Cp1250ToUtf8(now.m_destination));
    if (now.m_driver != was.m_driver)
        add("řidič: " + Cp1250ToUtf8(now.m_driver));
    if (now.m_distance != was.m_distance)
        add("km: " + std::to_string(now.m_distance));
    // Minutes are padded to two digits: 65 gives "1:05".
    if (now.m_duration != was.m_duration)
        add("doba: " + std::to_string(now.m_duration / 60) + ":" + (now.m_duration % 60 < 10 ? "0" : "") +
            std::to_string(now.m_duration % 60));
    // A type outside A to Z is written as "?", so no stray byte gets into the history text.
    if (now.m_type != was.m_type)
        add(std::string("typ: ") + static_cast<char>(now.m_type >= 'A' && now.m_type <= 'Z' ? now.m_type : '?'));
    return out;
}

// Configure calls this before and after it assigns the members, to get both sides of the history
// entry. Any nonzero day flag reads as "pracovní", so the states 1 and 2 give the same text.
std::string DescribeSettings(const CCar& car)
{
    return "SPZ " + Cp1250ToUtf8(car.m_plate) + ", pracovní doba " + car.m_workFrom.Format("%H:%M") + "–" +
           car.m_workTo.Format("%H:%M") + ", sobota " + (car.m_saturday ? "pracovní" : "volná") + ", neděle " +
           (car.m_sunday ? "pracovní" : "volná");
}

} // namespace

std::unique_ptr<CJourney> JourneyFromDialog(const CNewJrnDlgData& data)
{
    // The runner validates on OK; a value outside the dialog's rules (only a
    // faulty runner could give one) is not let into the car.
    if (data.m_hours < 0 || data.m_hours > kMaxHours || data.m_minutes < 0 || data.m_minutes > kMaxMinutes ||
        data.m_distance < 0 || data.m_distance > kMaxDistance ||
        data.m_destination.size() > static_cast<std::size_t>(kMaxDestination) ||
        data.m_driver.size() > static_cast<std::size_t>(kMaxDriver))
        return nullptr;
    // The day comes from m_date and the clock time from m_time; the other half of each value is
    // ignored.
    const int year = data.m_date.GetYear();
    const int month = data.m_date.GetMonth();
    const int day = data.m_date.GetDay();
    // CheckDate returns a message for a bad date, so a filled result means failure. The text is
    // dropped, since no dialog is open to show it.
    if (ddx::CheckDate(year, month, day))
        return nullptr;
    std::int32_t start = 0;
    if (!StartFromLocal(year, month, day, data.m_time.GetHour(), data.m_time.GetMinute(), start))
        return nullptr;
    auto journey = std::make_unique<CJourney>(start);
    journey->m_type = 'J';
    journey->m_destination = data.m_destination;
    journey->m_driver = data.m_driver;
    journey->m_distance = static_cast<std::uint32_t>(data.m_distance);
    // 2 hours 5 minutes become 125. With the limits checked above the largest result is 23 * 60 +
    // 59 = 1439, always less than a day.
    journey->m_duration = static_cast<std::uint32_t>(data.m_hours * 60 + data.m_minutes);
    journey->m_pause.clear();
    return journey;
}

// The reverse of JourneyFromDialog for the fields the dialog shows. The closed-period members keep
// their defaults, so EditJourney has to set them itself.
CNewJrnDlgData DialogFromJourney(const CJourney& journey)
{
    CNewJrnDlgData data;
    data.m_destination = journey.m_destination;
    data.m_driver = journey.m_driver;
    data.m_distance = ClampToInt(journey.m_distance);
    // 125 minutes split into 2 and 5. The hours are not limited here: 1500 minutes show as 25,
    // which is over kMaxHours and fails the exchange on OK.
    data.m_hours = static_cast<int>(journey.m_duration / 60);
    data.m_minutes = static_cast<int>(journey.m_duration % 60);
    data.m_time = StartInstant(journey.m_start);
    data.m_date = data.m_time;
    return data;
}

bool CCar::AddJourney(IDialogRunner& dialogs, std::string* refusal)
{
    // The selection is dropped before the dialog runs, so it is gone even when the user cancels.
    m_selected = -1;
    CNewJrnDlgData data;
    data.m_destination = "Vzorova cesta";
    data.m_driver = "Ridic Vzorovy";
    data.m_distance = 0;
    data.m_hours = 0;
    data.m_minutes = 0;
    data.m_time = CTime::GetCurrentTime();
    data.m_date = data.m_time;
    // With the limit and its text the dialog can refuse a closed start while it is still open, and
    // what was typed is not lost.
    data.m_closedBefore = ClosedLimit(*this);
    data.m_closedRefusal = ClosedRefusal(*this);
    if (!dialogs.RunNewJourney(data))
        return false;
    std::unique_ptr<CJourney> journey = JourneyFromDialog(data);
    if (!journey) {
        Trace("Journey not added: the dialog gave values out of range");
        return false;
    }
    // Checked again on the finished journey, so that the closed period holds whatever the runner
    // let through.
    if (IsClosed(*this, journey->m_start))
        return Refuse(*this, refusal);
    // The move below empties the unique_ptr, so the plain pointer is taken first. It is used
    // afterwards to find the journey's number in the sorted list and to describe it.
    const CJourney* added = journey.get();
    InsertSorted(std::move(journey));
    m_count = m_journeys.GetCount();
    RecordChange(*this, CHistoryChange{"add", JourneyNumber(*this, added), "", DescribeJourney(*added), std::nullopt});
    return true;
}

// Replaces the selected journey by a new one built from the dialog. True means that the list
// changed and a history entry was written; no selection, cancel, refusal and unchanged values all
// give false.
bool CCar::EditJourney(IDialogRunner& dialogs, std::string* refusal)
{
    if (m_selected < 0)
        return false;
    // m_selected counts from m_first, not from the start of the list: with m_first 20 and
    // m_selected 3 the journey is at index 23.
    const int index = m_first + m_selected;
    const CJourney* old = m_journeys.GetAt(index);
    if (!old)
        return false;
    // The old start is tested before the dialog opens, so a journey in the closed period cannot be
    // edited at all, not even to move it out.
    if (IsClosed(*this, old->m_start))
        return Refuse(*this, refusal);
    CNewJrnDlgData data = DialogFromJourney(*old);
    data.m_closedBefore = ClosedLimit(*this);
    data.m_closedRefusal = ClosedRefusal(*this);
    if (!dialogs.RunNewJourney(data))
        return false;
    std::unique_ptr<CJourney> journey = JourneyFromDialog(data);
    if (!journey) {
        Trace("Journey not changed: the dialog gave values out of range");
        return false;
    }
    // Cleared only after usable values came back; a cancelled dialog keeps the selection.
    m_selected = -1;
    // It is the same journey: its origin, purpose, kind and note stay.
    KeepDetails(*old, *journey);
    // OK on the values as they were: the journey keeps its place in the list.
    if (*journey == *old)
        return false;
    // The first check covered the old start. The edit may have moved the journey into the closed
    // period, so the new start is tested too.
    if (IsClosed(*this, journey->m_start))
        return Refuse(*this, refusal);
    // Both texts read the old journey and must be made before RemoveAt takes it out of the list.
    const std::string before = DescribeJourney(*old);
    const std::string after = DescribeEdit(*old, *journey);
    const CJourney* edited = journey.get();
    // Removed and inserted again because a changed start can change its place. index is valid only
    // until then, so the history gets the number looked up after the insertion.
    m_journeys.RemoveAt(index);
    InsertSorted(std::move(journey));
    RecordChange(*this, CHistoryChange{"edit", JourneyNumber(*this, edited), before, after, std::nullopt});
    return true;
}

bool CCar::DeleteJourney(std::string* refusal)
{
    if (m_selected < 0)
        return false;
    // The same reckoning as in EditJourney, done before the selection is cleared.
    const int index = m_first + m_selected;
    const CJourney* old = m_journeys.GetAt(index);
    if (!old)
        return false;
    if (IsClosed(*this, old->m_start))
        return Refuse(*this, refusal);
    const std::string before = DescribeJourney(*old);
    if (!m_journeys.RemoveAt(index))
        return false;
    m_selected = -1;
    // The journey is no longer in the list to be looked up, so its number is made from the old
    // index: index 0 is journey 1.
    RecordChange(*this, CHistoryChange{"delete", index + 1, before, "", std::nullopt});
    return true;
}

bool CCar::Configure(IDialogRunner& dialogs, std::string* refusal)
{
    CConfigDlgData data;
    data.m_workFrom = m_workFrom;
    data.m_workTo = m_workTo;
    data.m_saturday = m_saturday;
    data.m_sunday = m_sunday;
    data.m_plate = m_plate;
    if (!dialogs.RunConfig(data))
        return false;
    // OK without a change ends here, before the closed-period test, so it brings no refusal and no
    // history entry.
    if (data.m_workFrom == m_workFrom && data.m_workTo == m_workTo && data.m_saturday == m_saturday &&
        data.m_sunday == m_sunday && data.m_plate == m_plate)
        return false;
    // INT32_MIN stands for nothing closed. As soon as any period is closed, every change of the
    // settings is refused, the plate included.
    if (ClosedLimit(*this) != INT32_MIN)
        return Refuse(*this, refusal);
    // Must be taken before the assignments below; the matching "after" text is read from the
    // members once they are set.
    const std::string before = DescribeSettings(*this);
    m_workFrom = data.m_workFrom;
    m_workTo = data.m_workTo;
    m_saturday = data.m_saturday;
    m_sunday = data.m_sunday;
    m_plate = data.m_plate;
    RecordChange(*this, CHistoryChange{"settings", 0, before, DescribeSettings(*this), std::nullopt});
    return true;
}
