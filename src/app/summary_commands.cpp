#include "app/summary_commands.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

#include "app/summary_window.h"
#include "dialogs/qt_export_dlg.h"
#include "dialogs/qt_save_text.h"
#include "doc/jizdopis_doc.h"
#include "model/car.h"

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
    const SummaryPeriod period = choice.Period();
    const CCar& car = *doc.m_car;
    SaveTextAs(&frame, QStringLiteral("Exportovat cesty"), json ? QStringLiteral("JSON") : QStringLiteral("CSV"),
               json ? QStringLiteral("json") : QStringLiteral("csv"),
               json ? QStringLiteral("cesty.json") : QStringLiteral("cesty.csv"),
               [&car, format, period] { return ExportJourneys(car, format, period); }, QStringLiteral("Exportovat cesty"));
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
