#pragma once
#include <QAbstractTableModel>
#include <QDialog>
#include <atomic>
#include <memory>
#include <thread>

#include "model/summary.h"

class CJizdopisDoc;
class CJizdopisView;
class CPrintService;
class QCheckBox;
class QComboBox;
class QDateEdit;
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
// with printing and export.  The totals are counted on a worker thread, so
// that the window answers while a large logbook is being counted; a new
// choice cancels the count in progress.  Modal: the journeys do not change
// while it is open.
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
    bool IsCounting() const { return m_counting; }
    QTableView* Table() const { return m_table; }
    CSummaryModel* Model() const { return m_model; }
    // Double-click on a row: a month or day group shows its first journey in
    // the list.  False when the row names no such group.
    bool ShowGroupInList(int row);

    // Today's date for the quick choices (tests fix it).
    void SetToday(const CDate& today) { m_today = today; }

    // Called (on the window's thread) whenever a count has been shown.
    std::function<void()> summaryShown;

private:
    void Recount();
    void Cancel();
    void Show(std::shared_ptr<const CSummary> summary, unsigned generation);
    void PrintSummary(bool preview);
    void PrintJourneys();
    void ExportCsv();
    CPrintService& Printing();

    CJizdopisDoc& m_doc;
    CJizdopisView* m_view;
    CDate m_today;

    QCheckBox* m_fromOn = nullptr;
    QCheckBox* m_toOn = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_by = nullptr;
    QTableView* m_table = nullptr;
    CSummaryModel* m_model = nullptr;
    QLabel* m_state = nullptr;
    QPushButton* m_printJourneys = nullptr;
    bool m_updating = false; // setting the controls by program: no count for each

    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    unsigned m_generation = 0;
    bool m_counting = false;
    std::unique_ptr<CPrintService> m_ownPrinting; // when the view has no printer of ours
};
