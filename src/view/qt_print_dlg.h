#pragma once
#include <QDialog>

#include "dialogs/qt_ddx.h"
#include "view/print_range.h"

class QCheckBox;
class QLineEdit;

// Dialog 132 "Rozsah tisku": which journeys to print.  Shows the values of
// its data when it opens and takes them back, validated, on OK: the check
// box first, then the first and the last number (1 .. 10000).  A refused
// field is reported and focused with its text selected; the dialog stays.
class CPrintDlg : public ddx::CExchangeDialog {
    Q_OBJECT
public:
    explicit CPrintDlg(QWidget* parent = nullptr);

    // Shows the dialog modally with the given values; true on OK, and then
    // data holds the validated values.  On Cancel data is left as it was.
    bool Run(CPrintDlgData& data);

    // Loads the values into the controls (what Run does before showing).
    void Load(const CPrintDlgData& data);
    // Takes the values back; false (reported, focused) when a field is refused.
    bool Save(CPrintDlgData& data);

    QCheckBox* AllBox() const { return m_all; }
    QLineEdit* FirstEdit() const { return m_first; }
    QLineEdit* LastEdit() const { return m_last; }
    const CPrintDlgData& Data() const { return m_data; }

protected:
    bool TakeBack() override { return Save(m_data); }

private:
    QCheckBox* m_all = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    CPrintDlgData m_data;
};
