#pragma once
#include <functional>
#include <QDialog>

#include "view/print_range.h"

class QCheckBox;
class QLineEdit;

// Dialog 132 "Rozsah tisku": which journeys to print.  Shows the values of
// its data when it opens and takes them back, validated, on OK: the check
// box first, then the first and the last number (1 .. 10000).  A refused
// field is reported and focused with its text selected; the dialog stays.
class CPrintDlg : public QDialog {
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

    // Where a refused field is reported: a warning box by default.
    using Reporter = std::function<void(QWidget* parent, const QString& message)>;
    void SetReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    QCheckBox* AllBox() const { return m_all; }
    QLineEdit* FirstEdit() const { return m_first; }
    QLineEdit* LastEdit() const { return m_last; }
    const CPrintDlgData& Data() const { return m_data; }

public slots:
    void accept() override;

private:
    bool Field(QLineEdit* edit, unsigned& out);

    QCheckBox* m_all = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    CPrintDlgData m_data;
    Reporter m_reporter;
};
