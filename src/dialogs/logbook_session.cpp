/*
 * Keeps what one editing session needs around the logbook table: a stack of undo steps, the
 * purposes offered and the last result for the status line. A change is reported through Done
 * after it was made, and TakeUndo later hands back the changes that reverse it; carrying them out
 * is left to the caller. The car is reached through the table, so Start has to switch the table
 * first and drop everything tied to the old car. Rows and counts in the texts are those of the
 * table's last Rebuild.
 */
#include "dialogs/logbook_session.h"

#include <algorithm>

#include "model/car.h"
#include "model/history.h"
#include "model/journey_key.h"
#include "model/logbook.h"
#include "model/timeutil.h"

namespace {

// Lower case of what a user types into the kind cell: ASCII and the Czech
// capitals of the kinds' names (UTF-8).
std::string LowerTyped(std::string_view s)
{
    // These three are the only letters outside ASCII in služební and soukromá. Each takes two
    // bytes in UTF-8, so the loop matches whole pairs before it treats a byte as a single
    // character; other bytes pass through unchanged.
    static const std::pair<std::string_view, std::string_view> kCzech[] = {
        {"\xC5\xBD", "\xC5\xBE"}, // Ž ž
        {"\xC3\x81", "\xC3\xA1"}, // Á á
        {"\xC3\x8D", "\xC3\xAD"}, // Í í
    };
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool done = false;
        for (const auto& [upper, lower] : kCzech) {
            if (s.substr(i, upper.size()) == upper) {
                out += lower;
                i += upper.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        const char c = s[i++];
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// substr stops at the end of text, so a prefix longer than text simply compares unequal. An empty
// prefix matches everything.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

CLogbookSession::CLogbookSession(const CCar& car) : m_table(car) { m_purposes = KnownPurposes(car); }

void CLogbookSession::Start(const CCar& car)
{
    // Rebuild must follow SetCar: until then the rows are list indices into the previous car. The
    // table's period and filter are kept.
    m_table.SetCar(car);
    m_table.Rebuild();
    m_undo.clear();
    m_result.clear();
    m_purposes = KnownPurposes(car);
}

// --- undo ---------------------------------------------------------------------------

void CLogbookSession::Done(const std::vector<CDetailsChange>& before)
{
    Step step;
    for (const CDetailsChange& c : before)
        if (const CJourney* j = Car().m_journeys.GetAt(c.index))
            step.items.push_back({c.index, DownloadedKey(*j), c.details});
    if (!step.items.empty())
        m_undo.push_back(std::move(step));
}

std::vector<CDetailsChange> CLogbookSession::TakeUndo()
{
    std::vector<CDetailsChange> changes;
    if (m_undo.empty())
        return changes;
    // The step leaves the stack before its journeys are looked for, so a step whose journeys are
    // all gone is used up too and the next call goes on to the one before.
    const Step step = std::move(m_undo.back());
    m_undo.pop_back();
    const CJourneyList& list = Car().m_journeys;
    const int count = static_cast<int>(list.GetCount());
    for (const Step::Item& item : step.items) {
        int at = -1;
        // The old place is tried first and counts only if the key still fits. With a journey saved
        // at 5 and another deleted at 2, place 5 now holds a different key and the search finds it
        // at 4.
        if (const CJourney* j = list.GetAt(item.index); j && DownloadedKey(*j) == item.key)
            at = item.index;
        // Journeys added or deleted in the main window moved it: look for it.
        for (int i = 0; at < 0 && i < count; ++i)
            if (DownloadedKey(*list.GetAt(i)) == item.key)
                at = i;
        if (at >= 0)
            changes.push_back({at, item.details});
    }
    // Moved journeys may come out in another order than they were saved in; callers get them by
    // ascending list index.
    std::sort(changes.begin(), changes.end(),
              [](const CDetailsChange& a, const CDetailsChange& b) { return a.index < b.index; });
    return changes;
}

// --- purposes -----------------------------------------------------------------------

bool CLogbookSession::RememberPurpose(std::string_view purpose)
{
    // The comparison is exact, so spellings that differ in case or spaces are offered as separate
    // purposes.
    if (purpose.empty() || std::find(m_purposes.begin(), m_purposes.end(), purpose) != m_purposes.end())
        return false;
    m_purposes.emplace_back(purpose);
    return true;
}

// --- status line --------------------------------------------------------------------

std::string CLogbookSession::StatusText(int currentRow) const
{
    std::string text = "Cest v období: " + std::to_string(m_table.PeriodCount()) +
                       ", nezařazených: " + std::to_string(m_table.UnclassifiedCount());
    if (m_table.OnlyUnclassified())
        text += " (zobrazeny jen nezařazené)";
    if (m_table.Period().HasNoDays())
        text += std::string(" — ") + kNoDaysNote;
    // Journeys of a closed period are not edited here; say up to when.
    const std::string closed = Car().m_history.ClosedDay();
    if (!closed.empty()) {
        text += ", období do " + CzechDay(closed) + " je uzavřené";
        // The default row -1 gives index -1, which leaves out the note on the current journey. The
        // number shown is the list index plus one, the same as in the Number column.
        const int index = m_table.IndexOf(currentRow);
        if (index >= 0 && m_table.IsClosed(currentRow))
            text += " — jízda č. " + std::to_string(index + 1) + " je uzavřená, měnit ji nelze";
    }
    if (!m_result.empty())
        text += " — " + m_result;
    return text;
}

// Meant for a row from which SameForDestination gave no changes; it only picks the reason and does
// not check for that itself.
std::string CLogbookSession::NothingForDestination(int row) const
{
    if (m_table.IndexOf(row) < 0)
        return "není vybraná žádná cesta";
    const bool nothingToGive =
        m_table.Text(row, CLogbookTable::Purpose).empty() && m_table.Text(row, CLogbookTable::Kind).empty();
    return nothingToGive ? "vybraná cesta nemá účel ani druh jízdy" : "žádná další nezařazená cesta se stejným cílem";
}

// --- typing the kind ----------------------------------------------------------------

std::optional<JourneyKind> CLogbookSession::KindFromTyped(std::string_view typed)
{
    const std::string t = LowerTyped(typed);
    // Has to come before the prefix tests, since an empty text is a prefix of služební and would
    // come out as Business.
    if (t.empty())
        return std::nullopt;
    if (t == "p")
        return JourneyKind::Private;
    // "s" alone is služební (its letter); one more letter tells them apart.
    if (StartsWith("služební", t))
        return JourneyKind::Business;
    if (StartsWith("soukromá", t))
        return JourneyKind::Private;
    return std::nullopt;
}

// --- the period to open on ------------------------------------------------------------

SummaryPeriod CLogbookSession::StartPeriod(const CCar& car, const std::optional<SummaryPeriod>& remembered,
                                           const CDate& today)
{
    if (remembered)
        return *remembered;
    const SummaryPeriod thisMonth = QuickChoice(QuickPeriod::ThisMonth, today);
    const CJourneyList& list = car.m_journeys;
    // The empty list is dealt with here, so GetAt(0) below has a journey to return.
    if (list.GetCount() == 0 || !JourneysInPeriod(car, thisMonth).empty())
        return thisMonth;
    // The latest start (the list is in start order; a file may hold one
    // that is not, so all are looked at).
    std::int32_t latest = list.GetAt(0)->m_start;
    for (int i = 1; i < static_cast<int>(list.GetCount()); ++i)
        latest = std::max(latest, list.GetAt(i)->m_start);
    const CTime t = StartInstant(latest);
    const CDate month{t.GetYear(), t.GetMonth(), 1};
    // Covers the whole month: a latest start on 17 February 2024 gives 1 to 29 February.
    return SummaryPeriod{month, CDate{month.year, month.month, DaysInMonth(month.year, month.month)}};
}
