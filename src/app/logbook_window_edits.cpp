// The changes "Kniha jízd" makes: each through the document
// (doc/logbook_edit.h), noted in the session for undo, the rows and the
// status line shown anew, and the other windows told.
#include "app/logbook_window.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStringListModel>
#include <algorithm>

#include "app/main_frame.h"
#include "dialogs/qt_set_selected_dlg.h"
#include "doc/jizdopis_doc.h"
#include "doc/logbook_edit.h"
#include "model/car.h"
#include "model/journey_details.h"

namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// Around a change the window makes: the main window's windows that read
// the journeys on threads of their own stop first and look again after it,
// as they do around the main window's commands.
class CChangeScope {
public:
    // The cast gives null for no parent or one that is not the main frame; the scope then does
    // nothing, and the change is made all the same.
    explicit CChangeScope(QWidget* parent) : m_frame(qobject_cast<CMainFrame*>(parent))
    {
        if (m_frame)
            emit m_frame->commandStarting(0);
    }
    ~CChangeScope()
    {
        if (m_frame)
            emit m_frame->commandFinished(0);
    }
    // A copy would send commandFinished a second time for one start.
    CChangeScope(const CChangeScope&) = delete;
    CChangeScope& operator=(const CChangeScope&) = delete;

private:
    CMainFrame* m_frame;
};

} // namespace

// The common way of the edits except undo and the make: the document is changed, the old values
// are noted, the rows are shown anew and the other views are told last. Returns true only when the
// document handed back old values.
bool CLogbookWindow::Apply(const std::vector<CDetailsChange>& changes)
{
    m_session.ClearResult();
    if (changes.empty())
        return false;
    std::string refusal;
    std::vector<CDetailsChange> before;
    {
        // The inner braces end the scope before showError, so that the frame's windows are not
        // held up while a message box waits.
        CChangeScope scope(parentWidget());
        before = SetJourneyDetails(m_doc, changes, &refusal);
    }
    // A refusal is told but does not end the method; only an empty list of old values does.
    if (!refusal.empty())
        showError(U(refusal));
    if (before.empty())
        return false;
    // The old values are themselves a list of changes, which Undo later hands back to
    // SetJourneyDetails.
    m_session.Done(before);
    CLogbookTable& table = m_session.Table();
    if (table.OnlyUnclassified()) {
        // A classified journey leaves the filtered rows, but the one the
        // cursor is on stays until the cursor leaves it: the keys that finish
        // it (Tab to the note) still land in its cells.
        table.KeepShown(table.IndexOf(m_tableView->currentIndex().row()));
        m_model->Update();
    } else
        m_model->Refresh();
    UpdateState();
    Changed();
    return true;
}

bool CLogbookWindow::EditCell(int row, int column, const QString& text, CLogbookTable::EditHow how)
{
    std::string error;
    // Three outcomes: an error text, no change to make, or one change that still has to go through
    // Apply.
    const auto change = m_session.Table().Edit(row, column, text.toStdString(), error, how);
    if (!error.empty()) {
        showError(U(error));
        return false;
    }
    if (!change)
        return false;
    if (column == CLogbookTable::Purpose)
        RememberPurpose(text.trimmed());
    return Apply({*change});
}

bool CLogbookWindow::SetForSelected(const std::optional<std::string>& purpose, const std::optional<JourneyKind>& kind)
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_tableView->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    // With nothing selected, the row of the cursor is taken.
    if (rows.empty() && m_tableView->currentIndex().isValid())
        rows.push_back(m_tableView->currentIndex().row());
    if (purpose) {
        // Checked once for all rows before any of them is changed.
        const std::string error = CheckDetailText(*purpose, kMaxPurpose, "Účel jízdy");
        if (!error.empty()) {
            showError(U(error));
            return false;
        }
    }
    const bool done = Apply(m_session.Table().SetForRows(rows, purpose, kind));
    if (done && purpose)
        RememberPurpose(U(*purpose));
    return done;
}

void CLogbookWindow::RememberPurpose(const QString& purpose)
{
    if (!m_session.RememberPurpose(purpose.toStdString()))
        return;
    // Adds one entry at the end; setStringList, as in FillPurposes, would reset the list for
    // whatever is using it.
    m_purposes->insertRows(m_purposes->rowCount(), 1);
    m_purposes->setData(m_purposes->index(m_purposes->rowCount() - 1), purpose);
}

void CLogbookWindow::FillPurposes()
{
    QStringList list;
    for (const std::string& p : m_session.Purposes())
        list << U(p);
    m_purposes->setStringList(list);
}

bool CLogbookWindow::SameForDestination(int row)
{
    const auto changes = m_session.Table().SameForDestination(row);
    if (changes.empty()) {
        m_session.SetResult(m_session.NothingForDestination(row));
        UpdateState();
        return false;
    }
    const std::size_t n = changes.size();
    const bool done = Apply(changes);
    if (done) {
        // Only after Apply, which begins by clearing the result. Its own UpdateState has run
        // without this text, so it is called once more.
        m_session.SetResult("změněno cest: " + std::to_string(n));
        UpdateState();
    }
    return done;
}

bool CLogbookWindow::CopyFromAbove(int row, int column)
{
    std::string error;
    const auto change = m_session.Table().CopyFromAbove(row, column, error);
    if (!error.empty()) {
        showError(U(error));
        return false;
    }
    return change && Apply({*change});
}

bool CLogbookWindow::ClearCells()
{
    std::vector<std::pair<int, int>> cells;
    // The flag leaves out closed journeys and columns that are not edited, so a selection across
    // them empties only the rest.
    for (const QModelIndex& i : m_tableView->selectionModel()->selectedIndexes())
        if (i.flags() & Qt::ItemIsEditable)
            cells.emplace_back(i.row(), i.column());
    const QModelIndex current = m_tableView->currentIndex();
    if (cells.empty() && current.isValid() && (current.flags() & Qt::ItemIsEditable))
        cells.emplace_back(current.row(), current.column());
    // All cells go in as one list, so they are noted for undo together.
    return Apply(m_session.Table().Clear(cells));
}

bool CLogbookWindow::Undo()
{
    if (!m_session.CanUndo())
        return false;
    // The undo is not noted with Done, so a second Undo does not bring the undone change back.
    const std::vector<CDetailsChange> last = m_session.TakeUndo();
    // The undo is a change of its own in the history.
    std::string refusal;
    {
        CChangeScope scope(parentWidget());
        SetJourneyDetails(m_doc, last, &refusal);
    }
    if (!refusal.empty())
        showError(U(refusal));
    // The old values may bring a journey back among the unclassified ones, so with the filter on
    // the rows are compared, not only repainted.
    if (m_session.Table().OnlyUnclassified())
        m_model->Update();
    else
        m_model->Refresh();
    UpdateState();
    Changed();
    return true;
}

void CLogbookWindow::CommitMake()
{
    const std::string make = m_make->text().trimmed().toStdString();
    const std::string error = CheckDetailText(make, kMaxMake, "Značka a model");
    // The field keeps the text, so that the user can correct it.
    if (!error.empty()) {
        showError(U(error));
        return;
    }
    std::string refusal;
    bool changed = false;
    {
        CChangeScope scope(parentWidget());
        changed = SetCarMake(m_doc, make, &refusal);
    }
    if (!refusal.empty()) {
        // The closed book keeps the make it was printed with.
        m_make->setText(U(m_doc.m_car ? m_doc.m_car->m_make : std::string()));
        // The old make is put back before the box opens: the box takes the focus, which can send
        // editingFinished and start CommitMake again, then with the old text.
        showError(U(refusal));
    }
    if (changed)
        Changed();
}

void CLogbookWindow::AskSetForSelected()
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_tableView->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    // A row comes once for each of its selected cells, and the dialog is given the number of rows.
    // Rows 4, 2, 4 are sorted to 2, 4, 4 and cut to 2, 4, so it gets 2; std::unique drops only
    // neighbours, hence the sort.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    CSetSelectedDlg ask(static_cast<int>(rows.size()), m_purposes, this);
    if (ask.exec() != QDialog::Accepted)
        return;
    const std::optional<std::string> purpose = ask.Purpose();
    const std::optional<JourneyKind> kind = ask.Kind();
    // Accepted with neither field given, the dialog changes nothing. SetForSelected reads the
    // selection again for itself.
    if (purpose || kind)
        SetForSelected(purpose, kind);
}
