#pragma once
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <functional>

#include "device/download_ui.h"

class QWidget;

// The download's dialogs in the program: the port dialog, warning boxes
// titled with the program's name, the Yes/No retry question, and a progress
// dialog with Cancel while the unit sends.  The progress dialog is modal, so
// the main window takes no commands during a download, but its events are
// processed, so it stays painted.
class CQtDownloadUi : public IDownloadUi {
public:
    explicit CQtDownloadUi(QWidget* parent);
    ~CQtDownloadUi() override;

    int ChoosePort(int& port) override;
    void Message(const std::string& text) override;
    bool AskRetry(const std::string& text) override;
    void Progress(const SDownloadProgress& progress) override;
    bool IsCancelled() override;
    void Finished() override;
    // Goes to showStatus when set, else to the status bar of the parent
    // when it is a main window.
    void Status(const std::string& text) override;
    std::function<void(const QString&)> showStatus;

    // The progress dialog while a download runs, else null.
    QProgressDialog* ProgressDialog() const { return m_progress; }

    // The texts of the progress dialog.
    static QString ProgressText(const SDownloadProgress& progress);

private:
    QString Title() const;

    QWidget* m_parent;
    QPointer<QProgressDialog> m_progress;
    bool m_cancelled = false;
};
