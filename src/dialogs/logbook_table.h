#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/journey_details.h"
#include "model/logbook.h"
#include "model/logbook_changes.h"
#include "model/summary.h"

class CCar;

// The rules of the logbook table ("Kniha jízd"): which journeys of a period
// are its rows, what each cell shows, which cells are edited and how an
// edit, a choice for several rows or "the same for the same destination"
// turns into new details of journeys.  Knows no widgets; the window shows it
// through a table model and carries the changes out through the document.

class CLogbookTable {
public:
    enum Column {
        Number, Date, Start, End, Origin, Destination, Purpose, Kind, Km, OdometerStart, OdometerEnd, Driver, Note,
        kColumnCount
    };

    explicit CLogbookTable(const CCar& car) : m_car(&car) {}
    // Another car (a new or opened document); Rebuild finds its rows.
    void SetCar(const CCar& car)
    {
        m_car = &car;
        m_kept = -1;
    }
    const CCar& Car() const { return *m_car; }

    // The period and the filter; Rebuild finds the rows again.
    void SetPeriod(const SummaryPeriod& period) { m_period = period; }
    const SummaryPeriod& Period() const { return m_period; }
    void SetOnlyUnclassified(bool only) { m_onlyUnclassified = only; }
    bool OnlyUnclassified() const { return m_onlyUnclassified; }
    // The journey (list index) being worked on stays among the rows while
    // the filter would drop it, so that a row does not vanish under the
    // keys that are finishing it; -1 for none.
    void KeepShown(int index) { m_kept = index; }
    int KeptShown() const { return m_kept; }
    // Finds the rows of the period (and filter) and counts the odometer
    // again; call after the car's journeys or readings changed.
    void Rebuild();

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // The list indices of the rows, in order.
    const std::vector<int>& Shown() const { return m_rows; }
    // Sets the rows as given (a view that tells its rows' changes step by
    // step goes from the old rows to those of Rebuild through these).
    void SetShown(std::vector<int> rows) { m_rows = std::move(rows); }
    // The list index of the journey shown in a row, -1 outside.
    int IndexOf(int row) const;
    // The row that shows a list index, -1 for none.
    int RowOf(int index) const;
    // Journeys of the period (whatever the filter) and those of them without a kind.
    int PeriodCount() const { return static_cast<int>(m_period_rows.size()); }
    int UnclassifiedCount() const;

    static const char* Header(int column); // UTF-8
    static bool IsEditable(int column);
    static bool IsNumeric(int column);
    // The text of a cell (UTF-8).
    std::string Text(int row, int column) const;
    // The origin shown is the previous journey's destination (to be confirmed).
    bool IsSuggested(int row, int column) const;

    // What an edit of a cell to text (UTF-8) changes; nothing when the cell is
    // not editable or the text is what the journey has.  A text that breaks a
    // rule gives nothing and the Czech reason in error.  The kind takes
    // "služební"/"S", "soukromá"/"P" or "" (any case).
    // How the text came: typed into the cell, confirmed with Enter, or only
    // passed through (Tab through a cell, the suggested origin in grey
    // included), which changes nothing.
    enum class EditHow { Typed, Confirmed, PassedThrough };
    std::optional<CDetailsChange> Edit(int row, int column, std::string_view text, std::string& error,
                                       EditHow how = EditHow::Typed) const;
    // Ctrl+D: the cell above's value into the cell (its effective origin for Origin).
    std::optional<CDetailsChange> CopyFromAbove(int row, int column, std::string& error) const;
    // "Nastavit vybraným...": the purpose and/or the kind for the rows given.
    std::vector<CDetailsChange> SetForRows(const std::vector<int>& rows, const std::optional<std::string>& purpose,
                                           const std::optional<JourneyKind>& kind) const;
    // "Stejné pro stejný cíl": the row's purpose and kind for every
    // unclassified journey of the period with the same destination; an
    // empty purpose or no kind of the row is not given on.
    std::vector<CDetailsChange> SameForDestination(int row) const;

    // Delete: the editable cells given as (row, column) emptied (the kind
    // unclassified, the origin back to the suggestion), one change per journey.
    std::vector<CDetailsChange> Clear(const std::vector<std::pair<int, int>>& cells) const;
    // The journey of a row lies in the closed period (its details are kept).
    bool IsClosed(int row) const;

    // The changes that undo the given ones (the details as they are now).
    std::vector<CDetailsChange> Current(const std::vector<CDetailsChange>& changes) const;

    // The kind from what the user typed; false for anything else.
    static bool ParseKind(std::string_view text, JourneyKind& kind);

private:
    const CCar* m_car;
    SummaryPeriod m_period;
    bool m_onlyUnclassified = false;
    std::vector<int> m_period_rows; // list indices of the period's journeys
    std::vector<int> m_rows;        // those shown
    int m_kept = -1;                // shown whatever the filter says
    std::optional<COdometerTable> m_odometer;
};
