#include "app/summary_commands.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "app/jizdopis_doc.h"
#include "app/main_frame.h"
#include "app/summary_window.h"
#include "journey_csv.h"
#include "journey_json.h"
#include "model/document_file.h"
#include "res/resource.h"

namespace {

void OpenSummary(CMainFrame& frame, CJizdopisDoc& doc)
{
    if (!doc.m_car)
        return;
    // One window, open beside the main window while the list is used; the
    // command again brings it forward.
    CSummaryWindow* window = frame.findChild<CSummaryWindow*>();
    if (!window) {
        window = new CSummaryWindow(doc, frame.View(), &frame);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->PlaceBeside(&frame);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void Export(CMainFrame& frame, CJizdopisDoc& doc)
{
    if (!doc.m_car)
        return;
    CExportDlg choice(&frame);
    if (choice.exec() != QDialog::Accepted)
        return;
    const ExportFormat format = choice.Format();
    const bool json = format == ExportFormat::Json;
    QFileDialog dialog(&frame, QStringLiteral("Exportovat cesty"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({json ? QStringLiteral("JSON (*.json)") : QStringLiteral("CSV (*.csv)"),
                           QStringLiteral("Všechny soubory (*)")});
    dialog.setDefaultSuffix(json ? QStringLiteral("json") : QStringLiteral("csv"));
    dialog.selectFile(json ? QStringLiteral("cesty.json") : QStringLiteral("cesty.csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string path = dialog.selectedFiles().front().toStdString();
    const std::string text = ExportJourneys(*doc.m_car, format, choice.Period());
    const SaveResult r =
        WriteFileAtomically(path, [&text](IArchiveSink& sink) { sink.Write(text.data(), text.size()); });
    if (!r.Ok())
        QMessageBox::warning(&frame, QStringLiteral("Exportovat cesty"), QString::fromStdString(r.message));
}

} // namespace

std::string ExportJourneys(const CCar& car, ExportFormat format, const SummaryPeriod& period)
{
    if (period.IsAll())
        return format == ExportFormat::Json ? CarToJson(car) : CarToCsv(car);
    CCar part;
    part.m_plate = car.m_plate;
    part.m_workFrom = car.m_workFrom;
    part.m_workTo = car.m_workTo;
    part.m_saturday = car.m_saturday;
    part.m_sunday = car.m_sunday;
    for (int i : JourneysInPeriod(car, period))
        part.m_journeys.AddTail(std::make_unique<CJourney>(*car.m_journeys.GetAt(i)));
    part.Recount();
    return format == ExportFormat::Json ? CarToJson(part) : CarToCsv(part);
}

void InstallSummaryCommands(CMainFrame& frame, CJizdopisDoc& doc, QMenu* menu)
{
    auto* summary = new QAction(QStringLiteral("&Přehled..."), &frame);
    summary->setObjectName(QStringLiteral("summaryAction"));
    // The command's number gives its prompt in the status line.
    summary->setProperty("jizdopisCommand", ID_SUMMARY);
    summary->setMenuRole(QAction::NoRole);
    QObject::connect(summary, &QAction::triggered, &frame, [&frame, &doc] { OpenSummary(frame, doc); });
    auto* exportAction = new QAction(QStringLiteral("&Exportovat..."), &frame);
    exportAction->setObjectName(QStringLiteral("exportAction"));
    exportAction->setProperty("jizdopisCommand", ID_EXPORT);
    exportAction->setMenuRole(QAction::NoRole);
    QObject::connect(exportAction, &QAction::triggered, &frame, [&frame, &doc] { Export(frame, doc); });
    menu->addAction(summary);
    menu->addAction(exportAction);
}
