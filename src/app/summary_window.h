#pragma once
#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

#include "model/summary.h"
#include "model/summary_job.h"

class CPeriodPicker;
class CJizdopisDoc;
class CJizdopisView;
class CPrintService;
class QCheckBox;
class QComboBox;
class QSortFilterProxyModel;
class QLabel;
class QPushButton;
class QTableView;

// The groups of a summary and, as the last row, its totals.
class CSummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetSummary(std::shared_ptr<const CSummary> summary);
    const CSummary* Summary() const { return m_summary.get(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const CSummary> m_summary;
};

// "Přehled": the totals of a period by month, driver, journey type or day,
// with printing and export.  The count is the core's summary job (counted
// on a thread of its own, a new choice cancels the count in progress); the
// window shows what it reports.  Not modal: it stays open beside the main
// window while the list is used.  Every command of the main window (which
// may change the journeys) first pauses the job, and the totals are
// counted again once the command is done.
class CSummaryWindow : public QDialog {
    Q_OBJECT
public:
    CSummaryWindow(CJizdopisDoc& doc, CJizdopisView* view, QWidget* parent = nullptr);
    ~CSummaryWindow() override;

    // The period and grouping shown; each change counts the totals again.
    void SetPeriod(const SummaryPeriod& period);
    SummaryPeriod Period() const;
    void SetGrouping(SummaryGrouping by);
    void ChooseQuick(QuickPeriod choice);

    // The summary shown (nullptr before the first count has finished).
    const CSummary* Summary() const { return m_model->Summary(); }
    bool IsCounting() const { return m_job.Counting(); }
    // The groups (scrolling) and, below them, the totals row, always in sight.
    QTableView* Table() const { return m_table; }
    QTableView* TotalsTable() const { return m_totals; }
    CSummaryModel* Model() const { return m_model; }
    // Double-click or Enter on a row: a month or day group shows its first
    // journey in the list, and the main window comes forward when this
    // window covers it.  False when the row names no such group.
    bool ShowGroupInList(int row);
    // Puts the window beside the main window where the screen has room,
    // else over the main window's right part.
    void PlaceBeside(QWidget* mainWindow);

    // Today's date for the quick choices (tests fix it).
    void SetToday(const CDate& today) { m_today = today; }

    // Called (on the window's thread) whenever a count has been shown.
    std::function<void()> summaryShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Recount();
    void FitColumns();
    void Show(std::shared_ptr<const CSummary> summary, unsigned generation);
    void PrintSummary(bool preview);
    void PrintJourneys();
    void PreviewJourneys();
    void ExportCsv();
    CPrintService& Printing();

    CJizdopisDoc& m_doc;
    CJizdopisView* m_view;
    CDate m_today;

    CPeriodPicker* m_period = nullptr;
    QComboBox* m_by = nullptr;
    QTableView* m_table = nullptr;
    QTableView* m_totals = nullptr;
    CSummaryModel* m_model = nullptr;
    QSortFilterProxyModel* m_groupRows = nullptr;
    QSortFilterProxyModel* m_totalsRow = nullptr;
    QLabel* m_state = nullptr;
    QPushButton* m_printJourneys = nullptr;
    QPushButton* m_previewJourneys = nullptr;
    bool m_updating = false; // setting the controls by program: no count for each

    CSummaryJob m_job;
    std::unique_ptr<CPrintService> m_ownPrinting; // when the view has no printer of ours
};
