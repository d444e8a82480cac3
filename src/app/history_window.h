#pragma once
#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

class CJizdopisDoc;
class QLineEdit;
class QSpinBox;
class QTableView;
class QPlainTextEdit;
class QLabel;
struct CHistory;

// The entries of a history, newest first, as the filter chose them.
class CHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CHistoryModel(const CHistory& history, QObject* parent = nullptr);
    void SetRows(std::vector<std::size_t> rows);
    std::size_t EntryAt(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CHistory& m_history;
    std::vector<std::size_t> m_rows;
};

// "Historie změn": the entries of the document's history, newest first,
// filtered by journey number and by period (local days, typed as Czech
// dates or YYYY-MM-DD), times in local time, with the values
// before and after the selected entry, the head digest and what the history
// cannot prove.  Modal: the history does not change while it is shown.
class CHistoryWindow : public QDialog {
    Q_OBJECT
public:
    CHistoryWindow(const CHistory& history, QWidget* parent = nullptr);

private:
    void Refilter();
    void ShowSelected();

    const CHistory& m_history;
    CHistoryModel* m_model;
    QSpinBox* m_journey;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QTableView* m_table;
    QPlainTextEdit* m_detail;
    QLabel* m_count;
};

class CMainFrame;
// "Historie změn...", "Uzavřít období..." and "Otevřít období..." in the menu.
void InstallHistoryCommands(CMainFrame& frame, CJizdopisDoc& doc);
