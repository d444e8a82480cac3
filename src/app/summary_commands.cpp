#include "app/summary_commands.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "app/main_frame.h"
#include "app/summary_window.h"
#include "dialogs/qt_busy_cursor.h"
#include "dialogs/qt_export_dlg.h"
#include "dialogs/qt_save_text.h"
#include "doc/jizdopis_doc.h"
#include "model/car.h"
#include "model/document_file.h"
#include "res/resource.h"

namespace {

void OpenSummary(QWidget& frame, CJizdopisView* view, CJizdopisDoc& doc)
{
    if (!doc.m_car)
        return;
    // One window, open beside the main window while the list is used; the
    // command again brings it forward.
    CSummaryWindow* window = frame.findChild<CSummaryWindow*>();
    if (!window) {
        window = new CSummaryWindow(doc, view, &frame);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->PlaceBeside(&frame);
    }
    window->show();
    window->raise();
    window->activateWindow();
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
    const SummaryPeriod period = choice.Period();
    const CCar& car = *doc.m_car;
    if (format == ExportFormat::Xlsx) {
        // The spreadsheet library writes the file itself.
        QFileDialog dialog(&frame, QStringLiteral("Exportovat cesty"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({QStringLiteral("Sešit Excel (*.xlsx)"), QStringLiteral("Všechny soubory (*)")});
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        dialog.selectFile(QStringLiteral("cesty.xlsx"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const std::string path = dialog.selectedFiles().front().toStdString();
        // The export must not take the place of the document.
        if (!doc.GetPathName().empty() && SameFile(path, doc.GetPathName())) {
            QMessageBox::warning(&frame, QStringLiteral("Exportovat cesty"),
                                 QStringLiteral("Export nelze zapsat přes otevřený dokument."));
            return;
        }
        std::string error;
        bool written = false;
        {
            CBusyCursor busy;
            written = ExportJourneysXlsx(car, period, path, error);
        }
        if (!written)
            QMessageBox::warning(&frame, QStringLiteral("Exportovat cesty"), QString::fromStdString(error));
        return;
    }
    SaveTextAs(&frame, QStringLiteral("Exportovat cesty"), json ? QStringLiteral("JSON") : QStringLiteral("CSV"),
               json ? QStringLiteral("json") : QStringLiteral("csv"),
               json ? QStringLiteral("cesty.json") : QStringLiteral("cesty.csv"),
               [&car, format, period] { return ExportJourneys(car, format, period); }, QStringLiteral("Exportovat cesty"));
}

} // namespace

void InstallSummaryCommands(CMainFrame& frame, CJizdopisView* view, CJizdopisDoc& doc)
{
    frame.SetCommandHandler(ID_SUMMARY, [&frame, view, &doc] { OpenSummary(frame, view, doc); });
    frame.SetCommandHandler(ID_EXPORT, [&frame, &doc] { Export(frame, doc); });
}
