/*
 * Gives the main frame two handlers: one opens or raises the summary window, the other exports the
 * journeys of a chosen period. Both look at doc.m_car only when the command runs and do nothing
 * without a car. An export asks for format and period first and then takes one of two ways: a
 * spreadsheet has its own file dialog and ExportJourneysXlsx, while CSV and JSON go through
 * SaveTextAs with a callback that produces the text. Tell reports a finished export.
 */
#include "app/summary_commands.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "app/main_frame.h"
#include "app/summary_window.h"
#include "dialogs/export_name.h"
#include "dialogs/qt_busy_cursor.h"
#include "dialogs/qt_export_dlg.h"
#include "dialogs/qt_save_text.h"
#include "doc/jizdopis_doc.h"
#include "model/car.h"
#include "model/document_file.h"
#include "model/text.h"
#include "res/resource.h"

namespace {

void OpenSummary(QWidget& frame, CJizdopisView* view, CJizdopisDoc& doc)
{
    if (!doc.m_car)
        return;
    // One window, open beside the main window while the list is used; the
    // command again brings it forward.
    CSummaryWindow* window = frame.findChild<CSummaryWindow*>();
    // The window is found by its type among the frame's children, so it must be created with the
    // frame as its parent. Closing it only hides it, and the next command shows the same window
    // with its period and grouping kept.
    if (!window) {
        window = new CSummaryWindow(doc, view, &frame);
        // Keeps this window, if left open, from holding the program running after the main window
        // has closed.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->PlaceBeside(&frame);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// What an export, a closing or a reopening did stays in the main window's
// status bar until the next command.
void Tell(QWidget& frame, const QString& text)
{
    // A frame of another type simply gets no message.
    if (auto* main = qobject_cast<CMainFrame*>(&frame))
        main->ShowMessageText(text);
}

QString ExportedText(const CCar& car, const SummaryPeriod& period, const QString& path)
{
    // One arg() call with three texts fills all the places in a single pass, so a path that itself
    // contains "%1" or "%2" stays as it is. Chained calls would replace inside it.
    return QStringLiteral("Export hotov: %1 (%2) do souboru %3")
        .arg(QString::fromStdString(JourneyCount(static_cast<std::int64_t>(JourneysInPeriod(car, period).size()))),
             QString::fromStdString(PeriodText(period)), QDir::toNativeSeparators(path));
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
        // Added to a name typed without an extension: "cesty" becomes "cesty.xlsx".
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        dialog.selectFile(QString::fromStdString(DefaultExportName(Cp1250ToUtf8(car.m_plate), period, "xlsx")));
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
            // Lives in a block of its own, so that it is gone before the warning box can open.
            CBusyCursor busy;
            written = ExportJourneysXlsx(car, period, path, error);
        }
        if (!written)
            QMessageBox::warning(&frame, QStringLiteral("Exportovat cesty"), QString::fromStdString(error));
        else
            Tell(frame, ExportedText(car, period, QString::fromStdString(path)));
        return;
    }
    const QString written = SaveTextAs(
        &frame, QStringLiteral("Exportovat cesty"), json ? QStringLiteral("JSON") : QStringLiteral("CSV"),
        json ? QStringLiteral("json") : QStringLiteral("csv"),
        QString::fromStdString(DefaultExportName(Cp1250ToUtf8(car.m_plate), period, json ? "json" : "csv")),
        [&car, format, period] { return ExportJourneys(car, format, period); }, QStringLiteral("Exportovat cesty"));
    if (!written.isEmpty())
        Tell(frame, ExportedText(car, period, written));
}

} // namespace

void InstallSummaryCommands(CMainFrame& frame, CJizdopisView* view, CJizdopisDoc& doc)
{
    // The handlers keep references to frame and doc and a plain pointer to view, so all three must
    // outlive them.
    frame.SetCommandHandler(ID_SUMMARY, [&frame, view, &doc] { OpenSummary(frame, view, doc); });
    frame.SetCommandHandler(ID_EXPORT, [&frame, &doc] { Export(frame, doc); });
}
