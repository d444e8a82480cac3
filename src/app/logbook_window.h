#pragma once
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/logbook_delegate.h"
#include "app/logbook_model.h"
#include "app/logbook_table_view.h"
#include "dialogs/logbook_session.h"
#include "model/summary.h"
#include "view/doc_view.h"

class CCar;
class CJizdopisDoc;
class CJizdopisView;
class CPeriodPicker;
class CPrintService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;

// "Kniha jízd": the journeys of a period with their origin, purpose, kind
// and note, edited in the table; printing of the logbook for the tax office.
// A window of its own beside the main window, which stays usable: the
// window follows the document's changes (a view of it), and its own
// changes go through the document to the other windows.  It opens on the
// period last shown for the document and with the size and columns it was
// left with (settings/program_settings.h).
class CLogbookWindow : public QDialog, public IDocView {
    Q_OBJECT
public:
    CLogbookWindow(CJizdopisDoc& doc, CJizdopisView* view, QWidget* parent = nullptr);
    ~CLogbookWindow() override;

    void SetPeriod(const SummaryPeriod& period);
    SummaryPeriod Period() const;
    void ChooseQuick(QuickPeriod choice);
    void SetToday(const CDate& today) { m_today = today; }
    void SetOnlyUnclassified(bool only);

    CLogbookTableView* Table() const { return m_tableView; }
    CLogbookModel* Model() const { return m_model; }
    const CLogbookTable& Rows() const { return m_session.Table(); }
    const CLogbookSession& Session() const { return m_session; }
    QLabel* CountLabel() const { return m_count; }
    QLineEdit* MakeEdit() const { return m_make; }

    // The changes the window makes (each through the document); false when
    // nothing changed or a rule was broken (the reason shown to the user).
    bool EditCell(int row, int column, const QString& text,
                  CLogbookTable::EditHow how = CLogbookTable::EditHow::Typed);
    bool SetForSelected(const std::optional<std::string>& purpose, const std::optional<JourneyKind>& kind);
    bool SameForDestination(int row);
    bool CopyFromAbove(int row, int column);
    // Delete: the editable cells selected (or the current one) emptied.
    bool ClearCells();
    bool Undo();
    bool CanUndo() const { return m_session.CanUndo(); }
    // Double-click on a cell that is not edited: the journey in the main
    // list, the main window raised.
    bool ShowInList(int row);

    // Where a broken rule is told (a message box unless tests set it).
    std::function<void(const QString&)> showError;

    // IDocView: a new or opened document, and a change made elsewhere.
    void OnInitialUpdate() override;
    void OnUpdate() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildTable();
    void BuildButtons(class QHBoxLayout* row);
    void FitToScreen(int contentsMargin);
    void Reload();
    bool Apply(const std::vector<CDetailsChange>& changes);
    // The document's views and the other windows told of a change made here.
    void Changed();
    void UpdateState();
    void AskSetForSelected();
    void Print(bool preview);
    CPrintService& Printing();
    void CommitMake();
    // A purpose given to journeys is offered again while typing.
    void RememberPurpose(const QString& purpose);
    void FillPurposes();
    // The size, the columns and the document's period kept for next time.
    void Remember();

    CJizdopisDoc& m_doc;
    CJizdopisView* m_view;
    CDate m_today;
    CLogbookSession m_session;
    const CCar* m_car; // the car the session shows

    CPeriodPicker* m_period = nullptr;
    QLineEdit* m_make = nullptr;
    QLabel* m_plate = nullptr;
    QCheckBox* m_onlyUnclassified = nullptr;
    CLogbookTableView* m_tableView = nullptr;
    CLogbookModel* m_model = nullptr;
    QStringListModel* m_purposes = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_undoButton = nullptr;
    QPushButton* m_setSelected = nullptr;
    QPushButton* m_same = nullptr;
    bool m_updating = false;
    bool m_changing = false; // a change of this window's own is being made
    bool m_shown = false;    // shown since the settings were last kept
    std::unique_ptr<CPrintService> m_ownPrinting;
};
