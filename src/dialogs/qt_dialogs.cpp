/*
 * Runs the dialogs of the journey commands behind IDialogRunner. Each call builds a dialog on the
 * stack, copies the caller's data in before exec() (the controls are filled when the dialog is
 * shown) and, for the two that edit, copies it back only after OK, so a cancelled dialog leaves
 * the caller's data untouched.
 */
#include "dialogs/qt_dialogs.h"

#include <QPointer>
#include <QWidget>

#include "dialogs/qt_journey_dialogs.h"

namespace {

// The journey commands' dialogs as modal Qt dialogs of the main window.
class QtDialogRunner : public IDialogRunner {
public:
    explicit QtDialogRunner(QWidget* parent) : m_parent(parent) {}

    bool RunNewJourney(CNewJrnDlgData& data) override
    {
        CNewJrnDlg dialog(m_parent);
        dialog.m_data = data;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        data = dialog.m_data;
        return true;
    }

    bool RunConfig(CConfigDlgData& data) override
    {
        CConfigDlg dialog(m_parent);
        dialog.m_data = data;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        data = dialog.m_data;
        return true;
    }

    void RunInfo(const CInfoJourneyData& data) override
    {
        CInfoJourney dialog(m_parent);
        dialog.m_data = data;
        dialog.exec();
    }

private:
    // Becomes null when the window is destroyed, so a later dialog opens without a parent instead
    // of with a dangling one.
    QPointer<QWidget> m_parent;
};

} // namespace

std::unique_ptr<IDialogRunner> CreateQtDialogRunner(QWidget* parent)
{
    return std::make_unique<QtDialogRunner>(parent);
}
