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

#include "app/jizdopis_doc.h"
#include "app/main_frame.h"
#include "app/summary_window.h"
#include "journey_csv.h"
#include "journey_json.h"
#include "model/document_file.h"

namespace {

QDate ToQDate(const CDate& d) { return QDate(d.year, d.month, d.day); }
CDate FromQDate(const QDate& d) { return CDate{d.year(), d.month(), d.day()}; }

// What to export: the format and the period.
class CExportDlg : public QDialog {
public:
    explicit CExportDlg(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Exportovat cesty"));
        m_csv = new QRadioButton(QStringLiteral("&CSV pro tabulkový procesor"), this);
        m_json = new QRadioButton(QStringLiteral("&JSON"), this);
        m_csv->setChecked(true);
        m_all = new QRadioButton(QStringLiteral("&Všechny cesty"), this);
        m_period = new QRadioButton(QStringLiteral("Cesty &období:"), this);
        m_all->setChecked(true);
        // Two separate choices: the format, and which journeys.
        auto* formats = new QButtonGroup(this);
        formats->addButton(m_csv);
        formats->addButton(m_json);
        auto* which = new QButtonGroup(this);
        which->addButton(m_all);
        which->addButton(m_period);
        const CDate today = Today();
        const SummaryPeriod month = QuickChoice(QuickPeriod::ThisMonth, today);
        m_from = new QDateEdit(ToQDate(*month.from), this);
        m_to = new QDateEdit(ToQDate(*month.to), this);
        for (QDateEdit* e : {m_from, m_to}) {
            e->setCalendarPopup(true);
            e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            e->setEnabled(false);
        }
        connect(m_period, &QRadioButton::toggled, this, [this](bool on) {
            m_from->setEnabled(on);
            m_to->setEnabled(on);
        });

        auto* formatRow = new QHBoxLayout;
        formatRow->addWidget(m_csv);
        formatRow->addWidget(m_json);
        formatRow->addStretch(1);
        auto* dates = new QHBoxLayout;
        dates->addWidget(m_period);
        dates->addWidget(m_from);
        dates->addWidget(new QLabel(QStringLiteral("až"), this));
        dates->addWidget(m_to);
        dates->addStretch(1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Exportovat..."));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Zrušit"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Formát:"), this));
        layout->addLayout(formatRow);
        layout->addWidget(new QLabel(QStringLiteral("Cesty:"), this));
        layout->addWidget(m_all);
        layout->addLayout(dates);
        layout->addWidget(buttons);
    }

    ExportFormat Format() const { return m_json->isChecked() ? ExportFormat::Json : ExportFormat::Csv; }
    SummaryPeriod Period() const
    {
        SummaryPeriod p;
        if (m_period->isChecked()) {
            p.from = FromQDate(m_from->date());
            p.to = FromQDate(m_to->date());
        }
        return p;
    }

private:
    QRadioButton* m_csv;
    QRadioButton* m_json;
    QRadioButton* m_all;
    QRadioButton* m_period;
    QDateEdit* m_from;
    QDateEdit* m_to;
};

void OpenSummary(CMainFrame& frame, CJizdopisDoc& doc)
{
    if (!doc.m_car)
        return;
    CSummaryWindow window(doc, frame.View(), &frame);
    window.exec();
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
    const CSummary s = ComputeSummary(car, SummaryGrouping::Month, period);
    for (int i = s.firstIndex; i >= 0 && i <= s.lastIndex; ++i)
        part.m_journeys.AddTail(std::make_unique<CJourney>(*car.m_journeys.GetAt(i)));
    part.Recount();
    return format == ExportFormat::Json ? CarToJson(part) : CarToCsv(part);
}

void InstallSummaryCommands(CMainFrame& frame, CJizdopisDoc& doc, QMenu* menu)
{
    auto* summary = new QAction(QStringLiteral("&Přehled..."), &frame);
    summary->setObjectName(QStringLiteral("summaryAction"));
    summary->setMenuRole(QAction::NoRole);
    QObject::connect(summary, &QAction::triggered, &frame, [&frame, &doc] { OpenSummary(frame, doc); });
    auto* exportAction = new QAction(QStringLiteral("&Exportovat..."), &frame);
    exportAction->setObjectName(QStringLiteral("exportAction"));
    exportAction->setMenuRole(QAction::NoRole);
    QObject::connect(exportAction, &QAction::triggered, &frame, [&frame, &doc] { Export(frame, doc); });
    menu->addAction(summary);
    menu->addAction(exportAction);
}
