#pragma once
#include <QDialog>

#include "exchange/period_export.h"
#include "model/summary.h"

class QDateEdit;
class QRadioButton;

// "Exportovat cesty": the format (CSV, JSON or the spreadsheet) and which journeys (all, or
// those of a period, this month's by default).
class CExportDlg : public QDialog {
public:
    explicit CExportDlg(QWidget* parent);

    ExportFormat Format() const;
    SummaryPeriod Period() const;

private:
    QRadioButton* m_csv;
    QRadioButton* m_json;
    QRadioButton* m_xlsx;
    QRadioButton* m_all;
    QRadioButton* m_period;
    QDateEdit* m_from;
    QDateEdit* m_to;
};
