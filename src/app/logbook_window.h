#pragma once
#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dialogs/logbook_table.h"
#include "model/summary.h"

class CJizdopisDoc;
class CJizdopisView;
class CPeriodPicker;
class CPrintService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;

// The journeys of the logbook table as a model over the car: the cells are
// asked for when shown, so that a year of journeys opens at once.  Edits go
// to the window, which carries them out through the document.
class CLogbookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CLogbookModel(CLogbookTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {}
    // The rows afresh (period, filter, a changed car).
    void Reload();
    // The cells of the rows changed (after an edit).
    void Refresh();
    // The rows afresh, told as rows removed or added where that is what
    // happened, so that an editor open in another row stays open.
    void Update();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // An edit typed into a cell: (row, column, text, how); the window decides.
    std::function<bool(int, int, const QString&, CLogbookTable::EditHow)> edited;
    // setData's role of a cell only passed through (Tab without typing).
    static constexpr int kPassedThroughRole = Qt::UserRole + 1;
    static constexpr int kConfirmedRole = Qt::UserRole + 2;

private:
    CLogbookTable& m_table;
};

// The editors of the table: the purpose with the document's purposes
// offered while typing, the kind chosen from three.
class CLogbookDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CLogbookDelegate(QStringListModel* purposes, QObject* parent)
        : QStyledItemDelegate(parent), m_purposes(purposes)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The list of kinds is at least as wide as its longest kind, even where
    // the column is narrower.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    // Notes whether an edit ends with Enter (a confirmation) or otherwise.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QStringListModel* m_purposes;
    mutable bool m_confirmed = false;
};

// The table view of the logbook: Tab and Shift+Tab go from one editable
// cell to the next, Enter starts editing, Ctrl+D asks for the cell above.
class CLogbookTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

signals:
    void copyAboveRequested();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab stay in the table: at its first or last edited
    // cell they stay there, never on the widgets around it.
    bool focusNextPrevChild(bool next) override;
};

// "Kniha jízd": the journeys of a period with their origin, purpose, kind
// and note, edited in the table; printing of the logbook for the tax office.
// Modal: the journeys do not change under it except through it.
class CLogbookWindow : public QDialog {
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
    const CLogbookTable& Rows() const { return m_table; }
    QLabel* CountLabel() const { return m_count; }
    QLineEdit* MakeEdit() const { return m_make; }

    // The changes the window makes (each through the document); false when
    // nothing changed or a rule was broken (the reason shown to the user).
    bool EditCell(int row, int column, const QString& text,
                  CLogbookTable::EditHow how = CLogbookTable::EditHow::Typed);
    bool SetForSelected(const std::optional<std::string>& purpose, const std::optional<JourneyKind>& kind);
    bool SameForDestination(int row);
    bool CopyFromAbove(int row, int column);
    bool Undo();
    bool CanUndo() const { return !m_undo.empty(); }
    // Double-click on a cell that is not edited: the journey in the main list.
    bool ShowInList(int row);

    // Where a broken rule is told (a message box unless tests set it).
    std::function<void(const QString&)> showError;

private:
    void Reload();
    bool Apply(const std::vector<CDetailsChange>& changes);
    void UpdateState();
    void AskSetForSelected();
    void Print(bool preview);
    CPrintService& Printing();
    void CommitMake();
    // A purpose given to journeys is offered again while typing.
    void RememberPurpose(const QString& purpose);

    CJizdopisDoc& m_doc;
    CJizdopisView* m_view;
    CDate m_today;
    CLogbookTable m_table;
    std::vector<std::vector<CDetailsChange>> m_undo; // the details before each change

    CPeriodPicker* m_period = nullptr;
    QLineEdit* m_make = nullptr;
    QCheckBox* m_onlyUnclassified = nullptr;
    CLogbookTableView* m_tableView = nullptr;
    CLogbookModel* m_model = nullptr;
    QStringListModel* m_purposes = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_undoButton = nullptr;
    QPushButton* m_setSelected = nullptr;
    bool m_updating = false;
    bool m_inEdit = false; // an edit typed into a cell is being taken
    std::unique_ptr<CPrintService> m_ownPrinting;
};
