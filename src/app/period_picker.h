#pragma once
#include <QList>
#include <QWidget>

#include "model/summary.h"

class CDatePicker;
class QCheckBox;
class QHBoxLayout;
class QPushButton;

// The period of a window ("Přehled cest", "Kniha jízd"): two dates, each of
// which may be left open by its check box, and below them the quick choices
// (this month, last month, this year, last year, everything).  A window may
// put controls of its own at the end of either row.
//
// changed() tells of every change the user makes to the dates and their
// check boxes; quickChosen() of a quick choice, which the window turns into
// a period as of its own today.  SetPeriod changes the controls without
// either signal, so that the window acts once.
class CPeriodPicker : public QWidget {
    Q_OBJECT
public:
    // Both dates start at today, neither checked.
    explicit CPeriodPicker(const CDate& today, QWidget* parent = nullptr);

    void SetPeriod(const SummaryPeriod& period);
    SummaryPeriod Period() const;

    QHBoxLayout* DatesRow() const { return m_datesRow; }
    QHBoxLayout* QuickRow() const { return m_quickRow; }
    // The controls in the order Tab goes through them, row by row.
    QList<QWidget*> DateControls() const;
    QList<QWidget*> QuickButtons() const { return m_quickButtons; }

signals:
    void changed();
    void quickChosen(QuickPeriod choice);

private:
    QCheckBox* m_fromOn = nullptr;
    QCheckBox* m_toOn = nullptr;
    CDatePicker* m_from = nullptr;
    CDatePicker* m_to = nullptr;
    QHBoxLayout* m_datesRow = nullptr;
    QHBoxLayout* m_quickRow = nullptr;
    QList<QWidget*> m_quickButtons;
    bool m_updating = false;
};
