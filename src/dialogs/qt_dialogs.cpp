#include "dialogs/qt_dialogs.h"

#include <QWidget>

namespace {
// Placeholder until the dialogs exist: every dialog is cancelled.
class CancellingRunner : public IDialogRunner {
public:
    bool RunNewJourney(CNewJrnDlgData&) override { return false; }
    bool RunConfig(CConfigDlgData&) override { return false; }
    void RunInfo(const CInfoJourneyData&) override {}
};
} // namespace

std::unique_ptr<IDialogRunner> CreateQtDialogRunner(QWidget*)
{
    return std::make_unique<CancellingRunner>();
}
