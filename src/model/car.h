#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/document_block.h"
#include "model/history.h"
#include "model/journey_key.h"
#include "model/journey_list.h"
#include "model/logbook.h"
#include "model/timeutil.h"

class CArchive;
class IDrawSurface;
class IPrintSurface;
class IDialogRunner;

// One vehicle: its settings, its journeys in order of start time, and the
// state of the list display (shown page and selected row).
class CCar {
public:
    static constexpr int kPageSize = 100;

    CCar();

    // --- data and display state ---------------------------------------
    int m_count = 0;           // journeys as last counted (see Recount)
    int m_first = 0;           // list index of the first journey of the shown page
    CJourneyList m_journeys;   // ordered by m_start, earliest first
    std::string m_plate;       // Windows-1250; "ABC1234" by default
    CTime m_workFrom;          // start of the working day (hour and minute count)
    CTime m_workTo;            // end of the working day
    std::int32_t m_saturday = 0; // non-zero: Saturday is a working day
    std::int32_t m_sunday = 0;   // non-zero: Sunday is a working day
    int m_selected = -1;       // selected row of the shown page, -1 for none

    // The logbook for the tax office (model/logbook.h), kept in the block
    // after the last journey.
    std::string m_make;                       // make and model, UTF-8
    std::vector<COdometerReading> m_odometer; // in time order
    std::vector<CRefuel> m_refuels;           // in time order
    std::vector<CUnmatchedDetails> m_unmatched; // journey details no journey claims

    // The block after the last journey: sections kept as read because this
    // version does not know them, and what of the block could not be read
    // (model/document_block.h).
    CBlockState m_block;
    // The history of changes (model/history.h), kept in the block.
    CHistory m_history;
    // The keys of the journeys downloads brought, as they came
    // (model/journey_key.h), kept in the block.
    CDownloadedKeys m_downloaded;
    // While a download runs: where the journeys it files are noted.
    CFilingLog* m_filing = nullptr;

    // --- the journey list (model/car.cpp) ------------------------------
    // The one way in for new journeys: keeps the list in start order, puts a
    // journey after all journeys that start at the same minute, clears the
    // selection.  Finds the place by halving while the list is in start
    // order, and by walking from the tail when it is not.
    void InsertSorted(std::unique_ptr<CJourney> journey);
    void NextPage();
    void PrevPage();
    bool CanEdit() const { return m_selected >= 0; }
    bool CanNextPage() const { return m_first + kPageSize < m_count; }
    bool CanPrevPage() const { return m_first > 0; }
    // Brings the stored count m_count up to date with the list.
    void Recount() { m_count = m_journeys.GetCount(); }
    // The selected journey (index m_first + m_selected), or nullptr.
    CJourney* GetSelected();

    // --- the document file (model/archive) -----------------------------
    void Serialize(CArchive& ar);

    // --- editing by hand (dialogs/car_edit.cpp) ------------------------
    // Each returns true when the car changed: a cancelled dialog, or OK on
    // the values as they were, changes nothing.  Each change goes into the
    // history (model/history.h).  A journey in the closed period is neither
    // added, changed nor deleted: refusal then gets the reason for the user.
    bool AddJourney(IDialogRunner& dialogs, std::string* refusal = nullptr);
    bool EditJourney(IDialogRunner& dialogs, std::string* refusal = nullptr);
    bool DeleteJourney(std::string* refusal = nullptr);
    // Refused (refusal set, nothing changed) while any period is closed:
    // the plate and the working time are printed in the closed book too.
    bool Configure(IDialogRunner& dialogs, std::string* refusal = nullptr);

    // --- presentation (view/) ------------------------------------------
    // Draws the shown page; returns the table's height 16 * n + 37.
    int Draw(IDrawSurface& dc);
    // Selects the row under a click at window y with scroll position sy.
    void HitTest(int x, int y, int sx, int sy);
    // Shows the information dialog of the journey under a right click.
    void ShowInfo(int x, int y, int sx, int sy, IDialogRunner& dialogs);
    // Prints journeys first .. last (numbers from 1) as pages of 60.
    void Print(IPrintSurface& dc, int first, int last);
};
