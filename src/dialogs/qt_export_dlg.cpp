/*
 * Builds the export dialog and translates its controls into an export format and a period. The
 * constructor lays out two independent radio groups, with the date pickers following the state of
 * the period button. The dialog exports nothing itself: the caller runs it and, once it is
 * accepted, reads Format() and Period(), which look at the controls at the time of the call.
 */
#include "dialogs/qt_export_dlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/qt_frame.h"
#include "dialogs/qt_journey_dialogs.h"
#include "exchange/journey_xlsx.h"

namespace {
QDate ToQDate(const CDate& d) { return QDate(d.year, d.month, d.day); }
CDate FromQDate(const QDate& d) { return CDate{d.year(), d.month(), d.day()}; }
} // namespace

CExportDlg::CExportDlg(QWidget* parent, const CDate& today) : QDialog(parent)
{
    SetModalFrame(this);
    setWindowTitle(QStringLiteral("Exportovat cesty"));

    // Each choice in a group box of its own: the radio buttons of one group
    // never uncheck those of the other.
    auto* formatGroup = new QGroupBox(QStringLiteral("Formát"), this);
    m_csv = new QRadioButton(QStringLiteral("&CSV pro tabulkový procesor"), formatGroup);
    m_json = new QRadioButton(QStringLiteral("&JSON"), formatGroup);
    m_xlsx = new QRadioButton(QStringLiteral("&Sešit Excel (xlsx)"), formatGroup);
    // Without spreadsheet support the choice stays visible but cannot be picked, so Format() then
    // returns CSV or JSON as long as nothing checks the button from code.
    m_xlsx->setEnabled(XlsxAvailable());
    m_csv->setChecked(true);
    auto* formatRow = new QHBoxLayout(formatGroup);
    formatRow->addWidget(m_csv);
    formatRow->addWidget(m_json);
    formatRow->addWidget(m_xlsx);
    formatRow->addStretch(1);

    auto* whichGroup = new QGroupBox(QStringLiteral("Cesty"), this);
    m_all = new QRadioButton(QStringLiteral("&Všechny cesty"), whichGroup);
    m_period = new QRadioButton(QStringLiteral("Cesty &období:"), whichGroup);
    m_all->setChecked(true);
    // The pickers start with the bounds of the month that holds today. Both bounds are
    // dereferenced below, so QuickChoice has to set both for ThisMonth.
    const SummaryPeriod month = QuickChoice(QuickPeriod::ThisMonth, today);
    m_from = new CDatePicker(whichGroup);
    m_to = new CDatePicker(whichGroup);
    m_from->ShowDate(ToQDate(*month.from));
    m_to->ShowDate(ToQDate(*month.to));
    m_from->setObjectName(QStringLiteral("from"));
    m_to->setObjectName(QStringLiteral("to"));
    m_from->setAccessibleName(QStringLiteral("Od"));
    m_to->setAccessibleName(QStringLiteral("Do"));
    for (CDatePicker* e : {m_from, m_to}) {
        // Replaces the locale's date format that the picker's own constructor has set.
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Matches the period button, which is still unchecked here; from now on the toggled
        // handler keeps the two in step.
        e->setEnabled(false);
    }
    // The signal comes on unchecking too, so choosing all journeys disables the pickers again and
    // keeps their dates.
    connect(m_period, &QRadioButton::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
    });
    auto* until = new QLabel(QStringLiteral("až"), whichGroup);
    until->setBuddy(m_to);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_period);
    dates->addWidget(m_from);
    dates->addWidget(until);
    dates->addWidget(m_to);
    dates->addStretch(1);
    auto* whichLayout = new QVBoxLayout(whichGroup);
    whichLayout->addWidget(m_all);
    whichLayout->addLayout(dates);

    // Buttons without pictures, "Storno" as Czech programs call it.
    auto* buttons = new QDialogButtonBox(this);
    m_ok = new QPushButton(QStringLiteral("Exportovat..."), this);
    m_cancel = new QPushButton(QStringLiteral("Storno"), this);
    m_ok->setDefault(true);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    // The box's roles, not the buttons' own clicks, lead to accept and reject, so a button added
    // later needs only the right role.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(formatGroup);
    layout->addWidget(whichGroup);
    layout->addWidget(buttons);

    // Tab follows the reading order from the formats over the period to the buttons. Each call
    // puts the second widget right after the first, so the chain has to be built from front to
    // back.
    setTabOrder(m_csv, m_json);
    setTabOrder(m_json, m_xlsx);
    setTabOrder(m_xlsx, m_all);
    setTabOrder(m_all, m_period);
    setTabOrder(m_period, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_ok);
    setTabOrder(m_ok, m_cancel);
}

ExportFormat CExportDlg::Format() const
{
    // CSV is what remains when neither of the other two is checked.
    if (m_xlsx->isChecked())
        return ExportFormat::Xlsx;
    return m_json->isChecked() ? ExportFormat::Json : ExportFormat::Csv;
}

SummaryPeriod CExportDlg::Period() const
{
    // Left as constructed when all journeys are chosen: a period without bounds, whatever dates
    // the disabled pickers show.
    SummaryPeriod p;
    if (m_period->isChecked()) {
        p.from = FromQDate(m_from->date());
        p.to = FromQDate(m_to->date());
    }
    return p;
}
