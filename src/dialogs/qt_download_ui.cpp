#include "dialogs/qt_download_ui.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>

#include "dialogs/qt_port_dlg.h"
#include "dialogs/qt_frame.h"
#include "model/text.h"

CQtDownloadUi::CQtDownloadUi(QWidget* parent) : m_parent(parent) {}

CQtDownloadUi::~CQtDownloadUi()
{
    Finished();
}

QString CQtDownloadUi::Title() const
{
    QString title = QApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Jizdopis") : title;
}

int CQtDownloadUi::ChoosePort(int& port)
{
    CPortDlg dlg(m_parent);
    dlg.m_port = port;
    if (!dlg.Run())
        return kClosed;
    port = dlg.m_port;
    return kOk;
}

void CQtDownloadUi::Message(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, Title(), QString(), QMessageBox::Ok, m_parent);
    // A device's path (the port error says which) stays on one line.
    SetMessageText(box, QString::fromStdString(Cp1250ToUtf8(text)));
    PrepareMessageBox(box);
    box.exec();
}

bool CQtDownloadUi::AskRetry(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, Title(), QString::fromStdString(Cp1250ToUtf8(text)),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    PrepareMessageBox(box);
    return box.exec() == QMessageBox::Yes;
}

QString CQtDownloadUi::ProgressText(const SDownloadProgress& p)
{
    switch (p.phase) {
    case EDownloadPhase::Greeting:
        return QString::fromUtf8("Spojení se stopovníkem…");
    case EDownloadPhase::Count:
        return QString::fromUtf8("Zjišťuji počet cest…");
    case EDownloadPhase::Dump:
        break;
    }
    // The count the unit announced may be wrong: past it the journeys that
    // came are counted alone.
    if (p.announced > 0 && p.records <= p.announced)
        return QString::fromUtf8("Nahrávám cesty: %1 z %2").arg(p.records).arg(p.announced);
    return QString::fromUtf8("Nahrávám cesty: %1").arg(p.records);
}

void CQtDownloadUi::Progress(const SDownloadProgress& p)
{
    if (!m_progress) {
        m_cancelled = false;
        m_progress = new QProgressDialog(m_parent);
        SetModalFrame(m_progress);
        m_progress->setWindowTitle(Title());
        // Enter does nothing here: one meant for the box that came just
        // before (the item count) must not cancel the download.  Cancel is
        // pressed with the mouse, the space bar or Esc.
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_progress);
        cancel->setAutoDefault(false);
        cancel->setDefault(false);
        m_progress->setCancelButton(cancel);
        m_progress->setFocusPolicy(Qt::StrongFocus);
        m_progress->setWindowModality(Qt::ApplicationModal);
        m_progress->setAutoReset(false);
        m_progress->setAutoClose(false);
        m_progress->setMinimumDuration(0);
        m_progress->setMinimumWidth(320);
        QObject::connect(m_progress, &QProgressDialog::canceled, m_progress,
                         [this] { m_cancelled = true; });
        m_progress->show();
        m_progress->setFocus(Qt::OtherFocusReason);
    }
    m_progress->setLabelText(ProgressText(p));
    // A bar only while the announced count holds; past it (a wrong count)
    // the bar shows that the download goes on, never a full bar that
    // stands still.
    if (p.phase == EDownloadPhase::Dump && p.announced > 0 && p.records <= p.announced) {
        m_progress->setRange(0, p.announced);
        m_progress->setValue(p.records);
    } else {
        m_progress->setRange(0, 0); // busy
        m_progress->setValue(0);
    }
    // Keep the windows painted and let Cancel be pressed.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool CQtDownloadUi::IsCancelled()
{
    return m_cancelled;
}

void CQtDownloadUi::Finished()
{
    if (m_progress) {
        m_progress->hide();
        delete m_progress.data();
    }
    m_progress = nullptr;
    m_cancelled = false;
}

void CQtDownloadUi::Status(const std::string& text)
{
    const QString line = QString::fromStdString(Cp1250ToUtf8(text));
    if (showStatus) {
        showStatus(line);
        return;
    }
    if (auto* window = qobject_cast<QMainWindow*>(m_parent))
        window->statusBar()->showMessage(line);
}
