#include "dialogs/qt_export_dlg.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QDate ToQDate(const CDate& d) { return QDate(d.year, d.month, d.day); }
CDate FromQDate(const QDate& d) { return CDate{d.year(), d.month(), d.day()}; }

} // namespace

CExportDlg::CExportDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Exportovat cesty"));
    m_csv = new QRadioButton(QStringLiteral("&CSV pro tabulkový procesor"), this);
    m_json = new QRadioButton(QStringLiteral("&JSON"), this);
    m_all = new QRadioButton(QStringLiteral("&Všechny cesty"), this);
    m_period = new QRadioButton(QStringLiteral("Cesty &období:"), this);
    // Two separate choices: the format, and which journeys.  Checked only
    // once grouped: before, the four buttons of one parent are one choice.
    auto* formats = new QButtonGroup(this);
    formats->addButton(m_csv);
    formats->addButton(m_json);
    auto* which = new QButtonGroup(this);
    which->addButton(m_all);
    which->addButton(m_period);
    m_csv->setChecked(true);
    m_all->setChecked(true);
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

ExportFormat CExportDlg::Format() const
{
    return m_json->isChecked() ? ExportFormat::Json : ExportFormat::Csv;
}

SummaryPeriod CExportDlg::Period() const
{
    SummaryPeriod p;
    if (m_period->isChecked()) {
        p.from = FromQDate(m_from->date());
        p.to = FromQDate(m_to->date());
    }
    return p;
}
