#pragma once
#include <QDialog>

#include "exchange/period_export.h"
#include "model/summary.h"

class CDatePicker;
class QPushButton;
class QRadioButton;

// "Exportovat cesty": the format of the export (CSV, JSON or the
// spreadsheet) and which journeys go into it, all of them or those of a
// period.  Two separate choices, each in its own group: CSV and all journeys
// to begin with.
class CExportDlg : public QDialog {
    Q_OBJECT
public:
    explicit CExportDlg(QWidget* parent = nullptr, const CDate& today = Today());

    ExportFormat Format() const;
    // The period chosen; all journeys (no bound) unless "Cesty období".
    SummaryPeriod Period() const;

    QRadioButton* CsvButton() const { return m_csv; }
    QRadioButton* JsonButton() const { return m_json; }
    QRadioButton* XlsxButton() const { return m_xlsx; }
    QRadioButton* AllButton() const { return m_all; }
    QRadioButton* PeriodButton() const { return m_period; }
    CDatePicker* FromPicker() const { return m_from; }
    CDatePicker* ToPicker() const { return m_to; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    QRadioButton* m_csv;
    QRadioButton* m_json;
    QRadioButton* m_xlsx;
    QRadioButton* m_all;
    QRadioButton* m_period;
    CDatePicker* m_from;
    CDatePicker* m_to;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
