#include "app/summary_commands.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/summary_window.h"
#include "dialogs/qt_export_dlg.h"
#include "doc/jizdopis_doc.h"
#include "model/document_file.h"

namespace {

void OpenSummary(QWidget& frame, CJizdopisView* view, CJizdopisDoc& doc)
{
    if (!doc.m_car)
        return;
    CSummaryWindow window(doc, view, &frame);
    window.exec();
}

void Export(QWidget& frame, CJizdopisDoc& doc)
{
    if (!doc.m_car)
        return;
    CExportDlg choice(&frame);
    if (choice.exec() != QDialog::Accepted)
        return;
    const ExportFormat format = choice.Format();
    const bool json = format == ExportFormat::Json;
    const bool xlsx = format == ExportFormat::Xlsx;
    QFileDialog dialog(&frame, QStringLiteral("Exportovat cesty"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString suffix = xlsx ? QStringLiteral("xlsx") : json ? QStringLiteral("json") : QStringLiteral("csv");
    const QString filter = xlsx   ? QStringLiteral("Sešit Excel (*.xlsx)")
                           : json ? QStringLiteral("JSON (*.json)")
                                  : QStringLiteral("CSV (*.csv)");
    dialog.setNameFilters({filter, QStringLiteral("Všechny soubory (*)")});
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(QStringLiteral("cesty.") + suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string path = dialog.selectedFiles().front().toStdString();
    // The export must not take the place of the document.
    if (!doc.GetPathName().empty() && SameFile(path, doc.GetPathName())) {
        QMessageBox::warning(&frame, QStringLiteral("Exportovat cesty"),
                             QStringLiteral("Export nelze zapsat přes otevřený dokument."));
        return;
    }
    if (xlsx) {
        std::string error;
        if (!ExportJourneysXlsx(*doc.m_car, choice.Period(), path, error))
            QMessageBox::warning(&frame, QStringLiteral("Exportovat cesty"), QString::fromStdString(error));
        return;
    }
    const std::string text = ExportJourneys(*doc.m_car, format, choice.Period());
    const SaveResult r =
        WriteFileAtomically(path, [&text](IArchiveSink& sink) { sink.Write(text.data(), text.size()); });
    if (!r.Ok())
        QMessageBox::warning(&frame, QStringLiteral("Exportovat cesty"), QString::fromStdString(r.message));
}

} // namespace

void InstallSummaryCommands(QWidget& frame, CJizdopisView* view, CJizdopisDoc& doc, QMenu* menu)
{
    auto* summary = new QAction(QStringLiteral("&Přehled..."), &frame);
    summary->setObjectName(QStringLiteral("summaryAction"));
    summary->setMenuRole(QAction::NoRole);
    QObject::connect(summary, &QAction::triggered, &frame, [&frame, view, &doc] { OpenSummary(frame, view, doc); });
    auto* exportAction = new QAction(QStringLiteral("&Exportovat..."), &frame);
    exportAction->setObjectName(QStringLiteral("exportAction"));
    exportAction->setMenuRole(QAction::NoRole);
    QObject::connect(exportAction, &QAction::triggered, &frame, [&frame, &doc] { Export(frame, doc); });
    menu->addAction(summary);
    menu->addAction(exportAction);
}
