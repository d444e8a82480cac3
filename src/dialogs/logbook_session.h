#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/logbook_table.h"
#include "model/logbook_changes.h"
#include "model/summary.h"

class CCar;

// One editing session of the logbook table ("Kniha jízd"): the table's
// rows, the undo of the changes made in it, the purposes offered while
// typing and the texts of its status line.  Knows no widgets; the window
// shows it and carries its changes out through the document.
//
// The window stays open beside the main window, so the journeys may change
// under it (a journey added or deleted there, a download): each undo step
// remembers its journeys by their key as well as by their place, and an
// undo finds them where they are now; a journey that is gone is left out.
class CLogbookSession {
public:
    explicit CLogbookSession(const CCar& car);

    CLogbookTable& Table() { return m_table; }
    const CLogbookTable& Table() const { return m_table; }
    const CCar& Car() const { return m_table.Car(); }

    // Another document's car (new or opened): its rows, its purposes, and
    // nothing to undo.
    void Start(const CCar& car);

    // --- undo ---------------------------------------------------------------
    // A change was made; before holds the details the journeys had (as the
    // document gave them back).
    void Done(const std::vector<CDetailsChange>& before);
    bool CanUndo() const { return !m_undo.empty(); }
    // The changes that undo the last step, at the journeys' places now,
    // and the step forgotten; empty when there is none or its journeys are
    // all gone.
    std::vector<CDetailsChange> TakeUndo();
    void ForgetUndo() { m_undo.clear(); }

    // --- purposes offered ----------------------------------------------------
    // The car's purposes, the most used first, then those given in this
    // session in the order given.
    const std::vector<std::string>& Purposes() const { return m_purposes; }
    // A purpose given to journeys is offered from now on; false when it is
    // empty or offered already.
    bool RememberPurpose(std::string_view purpose);

    // --- status line -----------------------------------------------------------
    // "Cest v období: 6, nezařazených: 4" with what else holds: the filter,
    // a period without days, the closed period, the journey of the current
    // row when it is closed, and the result of the last command.
    std::string StatusText(int currentRow = -1) const;
    // The result of a command, shown after the counts until the next one
    // (or until the rows are found again).
    void SetResult(std::string result) { m_result = std::move(result); }
    void ClearResult() { m_result.clear(); }
    const std::string& Result() const { return m_result; }

    // --- commands -----------------------------------------------------------
    // "Stejné pro stejný cíl" can change something from this row.
    bool CanSameForDestination(int row) const { return !m_table.SameForDestination(row).empty(); }
    // What "Stejné pro stejný cíl" says when it changed nothing.
    std::string NothingForDestination(int row) const;

    // The kind a user reaches by typing its first letters in the kind cell:
    // "s" or "sl..." služební, "so..." or "p" soukromá (any case); nothing for
    // anything else.  An empty text is nothing too.
    static std::optional<JourneyKind> KindFromTyped(std::string_view typed);

    // The period the window opens on: the one remembered for the document,
    // else this month when the car has journeys in it (or none at all), else
    // the month of its latest journey.
    static SummaryPeriod StartPeriod(const CCar& car, const std::optional<SummaryPeriod>& remembered,
                                     const CDate& today);

private:
    struct Step {
        struct Item {
            int index;
            std::uint64_t key; // the journey's key when the change was made
            CJourneyDetails details;
        };
        std::vector<Item> items;
    };

    CLogbookTable m_table;
    std::vector<Step> m_undo;
    std::vector<std::string> m_purposes;
    std::string m_result;
};
