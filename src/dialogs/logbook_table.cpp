/*
 * Maps the journeys of a period to table rows and works out what an edit would change, without
 * touching the car itself. Rebuild fills the period's journeys, the rows left by the filter and
 * the odometer table; the setters for car, period, filter and kept journey only store their value,
 * so Rebuild must follow them. Cells are then read by turning a row into a list index and that
 * into a journey. The editing methods copy a journey's details, alter the copy and return it only
 * if it differs, for the caller to carry out.
 */
#include "dialogs/logbook_table.h"

#include <algorithm>
#include <cctype>

#include "model/car.h"
#include "model/history.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

void CLogbookTable::Rebuild()
{
    m_period_rows = JourneysInPeriod(*m_car, m_period);
    if (m_onlyUnclassified) {
        m_rows.clear();
        for (int i : m_period_rows)
            if (i == m_kept || m_car->m_journeys.GetAt(i)->m_details.Get().Kind() == JourneyKind::Unclassified)
                m_rows.push_back(i);
    } else {
        m_rows = m_period_rows;
    }
    // Built afresh each time, since the table holds figures counted from the car's journeys and
    // readings as they were.
    m_odometer.emplace(*m_car);
}

int CLogbookTable::IndexOf(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[static_cast<std::size_t>(row)] : -1;
}

int CLogbookTable::RowOf(int index) const
{
    // The binary search needs m_rows in ascending order, so rows given to SetShown must be
    // ascending too.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), index);
    return it != m_rows.end() && *it == index ? static_cast<int>(it - m_rows.begin()) : -1;
}

int CLogbookTable::UnclassifiedCount() const
{
    int n = 0;
    // Reads the kinds as they are now, so an edited kind counts at once, even before the next
    // Rebuild.
    for (int i : m_period_rows)
        n += m_car->m_journeys.GetAt(i)->m_details.Get().Kind() == JourneyKind::Unclassified;
    return n;
}

const char* CLogbookTable::Header(int column)
{
    switch (column) {
    case Number: return "Číslo";
    case Date: return "Datum";
    case Start: return "Začátek";
    case End: return "Konec";
    case Origin: return "Odkud";
    case Destination: return "Cíl cesty";
    case Purpose: return "Účel jízdy";
    case Kind: return "Druh";
    case Km: return "Km";
    case OdometerStart: return "Tachometr před";
    case OdometerEnd: return "Tachometr po";
    case Driver: return "Řidič";
    case Note: return "Poznámka";
    default: return "";
    }
}

bool CLogbookTable::IsEditable(int column)
{
    return column == Origin || column == Purpose || column == Kind || column == Note;
}

bool CLogbookTable::IsNumeric(int column)
{
    return column == Number || column == Km || column == OdometerStart || column == OdometerEnd;
}

std::string CLogbookTable::Text(int row, int column) const
{
    const int index = IndexOf(row);
    const CJourney* j = m_car->m_journeys.GetAt(index);
    if (!j)
        return {};
    const CJourneyDetails& d = j->m_details.Get();
    auto odometer = [](std::optional<std::uint64_t> km) { return km ? std::to_string(*km) : std::string(); };
    switch (column) {
    // The number is the journey's place in the car's whole list, not the row, so it stays the same
    // whatever the period or filter.
    case Number: return std::to_string(index + 1);
    case Date: return StartInstant(j->m_start).Format("%d.%m.%Y");
    case Start: return StartInstant(j->m_start).Format("%H:%M");
    // The duration is added in minutes and only the time is shown: a start at 23:50 with 20
    // minutes ends at 00:10, while Date stays that of the start.
    case End: return StartInstant(j->m_start).AddMinutes(j->m_duration).Format("%H:%M");
    // Shows the effective origin, which may be only a suggestion; IsSuggested tells the two apart.
    case Origin: return EffectiveOrigin(*m_car, index).m_text;
    case Destination: return Cp1250ToUtf8(j->m_destination);
    case Purpose: return std::string(d.Purpose());
    case Kind: return KindCzech(d.Kind());
    case Km: return std::to_string(j->m_distance);
    // Empty both before the first Rebuild and where no reading can be given for the journey.
    case OdometerStart: return odometer(m_odometer ? m_odometer->AtStart(index) : std::nullopt);
    case OdometerEnd: return odometer(m_odometer ? m_odometer->AtEnd(index) : std::nullopt);
    case Driver: return Cp1250ToUtf8(j->m_driver);
    case Note: return std::string(d.Note());
    default: return {};
    }
}

bool CLogbookTable::IsSuggested(int row, int column) const
{
    return column == Origin && EffectiveOrigin(*m_car, IndexOf(row)).m_suggested;
}

// Writes kind only when it returns true. Unlike CLogbookSession::KindFromTyped it wants a whole
// word or a single letter, and it takes an empty text as a valid choice that removes the kind.
bool CLogbookTable::ParseKind(std::string_view text, JourneyKind& kind)
{
    const std::string t = Lower(Trim(text));
    if (t.empty()) {
        kind = JourneyKind::Unclassified;
        return true;
    }
    if (t == "s" || t == "služební" || t == "SLUŽEBNÍ" || t == "business") {
        kind = JourneyKind::Business;
        return true;
    }
    if (t == "p" || t == "soukromá" || t == "private") {
        kind = JourneyKind::Private;
        return true;
    }
    // Czech capitals are not lowered by tolower: compare the usual spellings.
    if (text == "Služební" || text == "SLUŽEBNÍ") {
        kind = JourneyKind::Business;
        return true;
    }
    if (text == "Soukromá" || text == "SOUKROMÁ") {
        kind = JourneyKind::Private;
        return true;
    }
    return false;
}

std::optional<CDetailsChange> CLogbookTable::Edit(int row, int column, std::string_view text, std::string& error,
                                                  EditHow how) const
{
    // Cleared first so that the caller can tell the two empty results apart: with an error the
    // text was refused, without one there was nothing to change.
    error.clear();
    if (how == EditHow::PassedThrough)
        return std::nullopt;
    const int index = IndexOf(row);
    const CJourney* j = m_car->m_journeys.GetAt(index);
    if (!j || !IsEditable(column))
        return std::nullopt;
    // Works on a copy of the details, so a refused text leaves the journey as it was.
    CDetailsChange change{index, j->m_details.Get()};
    CJourneyDetails& d = change.details;
    switch (column) {
    case Origin: {
        const std::string t = Trim(text);
        error = CheckDetailText(t, kMaxOrigin, "Odkud");
        if (!error.empty())
            return std::nullopt;
        // Confirming the suggestion keeps it as the journey's own origin.
        d.SetOrigin(t);
        break;
    }
    case Purpose: {
        const std::string t = Trim(text);
        error = CheckDetailText(t, kMaxPurpose, "Účel jízdy");
        if (!error.empty())
            return std::nullopt;
        d.SetPurpose(t);
        break;
    }
    case Kind: {
        JourneyKind kind;
        if (!ParseKind(text, kind)) {
            error = "Druh jízdy je „služební“ (S), „soukromá“ (P) nebo prázdný.";
            return std::nullopt;
        }
        d.SetKind(kind);
        break;
    }
    case Note:
        // The note is stored as typed, while Origin and Purpose lose spaces and tabs at both ends.
        error = CheckDetailText(text, kMaxNote, "Poznámka", true);
        if (!error.empty())
            return std::nullopt;
        d.SetNote(text);
        break;
    default: return std::nullopt;
    }
    // Compares the stored details, not the text shown: confirming a suggested origin is therefore
    // a change, although the cell looks the same before and after.
    if (d == j->m_details.Get())
        return std::nullopt;
    return change;
}

std::optional<CDetailsChange> CLogbookTable::CopyFromAbove(int row, int column, std::string& error) const
{
    error.clear();
    // The first row has nothing above it. Above means the row shown above, which under the filter
    // need not be the journey just before.
    if (row <= 0 || row >= RowCount() || !IsEditable(column))
        return std::nullopt;
    // Goes through Edit with the text of the cell, so the value is checked as if typed, and
    // copying an empty cell empties this one.
    return Edit(row, column, Text(row - 1, column), error);
}

std::vector<CDetailsChange> CLogbookTable::SetForRows(const std::vector<int>& rows,
                                                      const std::optional<std::string>& purpose,
                                                      const std::optional<JourneyKind>& kind) const
{
    std::vector<CDetailsChange> changes;
    std::vector<int> sorted(rows);
    // Sorted and without repeats, so a row given twice yields one change: rows 4, 2, 4 become 2,
    // 4.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted) {
        const CJourney* j = m_car->m_journeys.GetAt(IndexOf(row));
        if (!j)
            continue;
        CDetailsChange c{IndexOf(row), j->m_details.Get()};
        // No value means leave the field alone; an empty purpose or an Unclassified kind is a
        // value and clears it.
        if (purpose)
            c.details.SetPurpose(*purpose);
        if (kind)
            c.details.SetKind(*kind);
        if (!(c.details == j->m_details.Get()))
            changes.push_back(std::move(c));
    }
    return changes;
}

std::vector<CDetailsChange> CLogbookTable::SameForDestination(int row) const
{
    std::vector<CDetailsChange> changes;
    const int source = IndexOf(row);
    const CJourney* model = m_car->m_journeys.GetAt(source);
    if (!model)
        return changes;
    const CJourneyDetails& from = model->m_details.Get();
    // Only what the journey has is given on: an empty purpose does not wipe
    // the purposes the other journeys have (and a journey with neither a
    // purpose nor a kind gives nothing).
    const bool givesPurpose = !from.Purpose().empty();
    const bool givesKind = from.Kind() != JourneyKind::Unclassified;
    if (!givesPurpose && !givesKind)
        return changes;
    for (int i : m_period_rows) {
        const CJourney* j = m_car->m_journeys.GetAt(i);
        // Journeys that already have a kind are left alone. One without a kind is a target even if
        // it has a purpose, and that purpose is replaced when the source gives one.
        if (i == source || j->m_destination != model->m_destination ||
            j->m_details.Get().Kind() != JourneyKind::Unclassified)
            continue;
        CDetailsChange c{i, j->m_details.Get()};
        if (givesPurpose)
            c.details.SetPurpose(from.Purpose());
        if (givesKind)
            c.details.SetKind(from.Kind());
        if (!(c.details == j->m_details.Get()))
            changes.push_back(std::move(c));
    }
    return changes;
}

std::vector<CDetailsChange> CLogbookTable::Clear(const std::vector<std::pair<int, int>>& cells) const
{
    std::vector<std::pair<int, int>> sorted(cells);
    // Sorting by row brings the cells of one journey together, so looking at the last change is
    // enough to find whether it has begun. Cells (3, Note), (1, Kind), (3, Purpose) give one
    // change for row 1 and one for row 3.
    std::sort(sorted.begin(), sorted.end());
    std::vector<CDetailsChange> changes;
    for (const auto& [row, column] : sorted) {
        const CJourney* j = m_car->m_journeys.GetAt(IndexOf(row));
        if (!j || !IsEditable(column))
            continue;
        if (changes.empty() || changes.back().index != IndexOf(row))
            changes.push_back({IndexOf(row), j->m_details.Get()});
        CJourneyDetails& d = changes.back().details;
        switch (column) {
        case Origin: d.SetOrigin(""); break;
        case Purpose: d.SetPurpose(""); break;
        case Kind: d.SetKind(JourneyKind::Unclassified); break;
        case Note: d.SetNote(""); break;
        default: break;
        }
    }
    // Done at the end, because only after all its cells are emptied is it known whether a journey
    // differs from what it has.
    std::erase_if(changes, [this](const CDetailsChange& c) {
        return c.details == m_car->m_journeys.GetAt(c.index)->m_details.Get();
    });
    return changes;
}

bool CLogbookTable::IsClosed(int row) const
{
    const CJourney* j = m_car->m_journeys.GetAt(IndexOf(row));
    // The leading :: is needed: inside the class the plain name finds this method, which hides the
    // free function.
    return j && ::IsClosed(*m_car, j->m_start);
}

// Must be called before the changes are carried out, since it reads the details the journeys have
// at that moment. Order is kept, and a change whose journey does not exist is skipped.
std::vector<CDetailsChange> CLogbookTable::Current(const std::vector<CDetailsChange>& changes) const
{
    std::vector<CDetailsChange> now;
    now.reserve(changes.size());
    for (const CDetailsChange& c : changes)
        if (const CJourney* j = m_car->m_journeys.GetAt(c.index))
            now.push_back({c.index, j->m_details.Get()});
    return now;
}
