#pragma once
#include <QDateEdit>
#include <QPixmap>
#include <QTimeEdit>

#include "dialogs/journey_dialogs.h"
#include "dialogs/qt_ddx.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialogs of the journey commands.  The caller fills m_data before
// the dialog opens; the controls show it when the dialog is shown; OK takes
// it back validated (a broken rule keeps the dialog open), and the caller
// copies m_data out only when exec() returns QDialog::Accepted.

// The time of day, changed with spin buttons (no calendar).
// Tab and Shift+Tab move to the next control, the arrow keys between the
// fields, as in the date and time pickers of the common controls.
class CTimePicker : public QTimeEdit {
public:
    explicit CTimePicker(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// A date in the short date format with a drop-down calendar aligned to the
// control's right edge.
class CDatePicker : public QDateEdit {
public:
    explicit CDatePicker(QWidget* parent = nullptr);
    // Shows the date; the range the program can store is kept, widened to
    // hold a date outside it so that nothing is changed silently.
    void ShowDate(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// Dialog 130 "Nová cesta": a journey typed in or edited.
class CNewJrnDlg : public ddx::CExchangeDialog {
public:
    explicit CNewJrnDlg(QWidget* parent = nullptr);
    CNewJrnDlgData m_data;

    QPushButton* m_ok;
    QPushButton* m_cancel;
    QLineEdit* m_destination; // 1000
    QLineEdit* m_driver;      // 1001
    QLineEdit* m_distance;    // 1002
    QLineEdit* m_hours;       // 1003
    QLineEdit* m_minutes;     // 1004
    CTimePicker* m_time;      // 1005
    CDatePicker* m_date;      // 1006
    QGroupBox* m_startGroup;

protected:
    void showEvent(QShowEvent* event) override;
    bool TakeBack() override;

private:
    void ShowMembers();
};

// Dialog 131 "Konfigurace programu": working time, weekend days and plate.
class CConfigDlg : public ddx::CExchangeDialog {
public:
    explicit CConfigDlg(QWidget* parent = nullptr);
    CConfigDlgData m_data;

    QPushButton* m_ok;
    QPushButton* m_cancel;
    CTimePicker* m_workFrom; // 1007
    CTimePicker* m_workTo;   // 1008
    QGroupBox* m_workGroup;
    QCheckBox* m_saturday;   // 1009
    QCheckBox* m_sunday;     // 1010
    QLineEdit* m_plate;      // 1011

protected:
    void showEvent(QShowEvent* event) override;
    bool TakeBack() override;

private:
    void ShowMembers();
};

// Dialog 133 "Informace o ceste...": the whole record of one journey.
class CInfoJourney : public QDialog {
public:
    explicit CInfoJourney(QWidget* parent = nullptr);
    CInfoJourneyData m_data;

    QLabel* m_icon;        // 1033
    QLabel* m_number;      // 1030
    QLabel* m_type;        // 1032
    QLabel* m_destination; // 1023
    QLabel* m_driver;      // 1024
    QLabel* m_pause;       // 1025
    QLabel* m_pauseTime;   // 1031
    QLabel* m_distance;    // 1026
    QLabel* m_duration;    // 1027
    QLabel* m_start;       // 1028
    QLabel* m_end;         // 1029
    QPushButton* m_ok;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowMembers();
};

// The blue car of the information dialog (icon 134), 32 x 32 pixels at the
// given device pixel ratio.
QPixmap CarIcon(qreal devicePixelRatio = 1.0);
