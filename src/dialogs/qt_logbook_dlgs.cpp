#include "dialogs/qt_logbook_dlgs.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/logbook_records.h"
#include "model/journey_details.h"
#include "model/timeutil.h"

namespace {

QString U(const std::string& s) { return QString::fromStdString(s); }

QString When(std::int32_t at) { return U(StartInstant(at).Format("%d.%m.%Y %H:%M")); }

QDateTime ToQDateTime(std::int32_t at)
{
    const CTime t = StartInstant(at);
    return QDateTime(QDate(t.GetYear(), t.GetMonth(), t.GetDay()), QTime(t.GetHour(), t.GetMinute()));
}

bool FromQDateTime(const QDateTime& dt, std::int32_t& at)
{
    return StartFromLocal(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                          at);
}

QDateTimeEdit* WhenEdit(std::int32_t at, QWidget* parent)
{
    auto* e = new QDateTimeEdit(ToQDateTime(at), parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    e->setMinimumDate(QDate(2000, 1, 1));
    e->setMaximumDate(QDate(2067, 12, 31));
    e->setAccessibleName(QStringLiteral("Datum a čas"));
    return e;
}

QDialogButtonBox* OkCancel(QDialog* dlg)
{
    auto* box = new QDialogButtonBox(dlg);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

QTableWidget* RecordTable(const QStringList& headers, QWidget* parent)
{
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    return t;
}

// The buttons beside a list of records: text only.
struct RecordButtons {
    QPushButton* add;
    QPushButton* change;
    QPushButton* remove;
};

RecordButtons AddButtons(QDialog* dlg, QVBoxLayout* layout, QTableWidget* table)
{
    RecordButtons b{new QPushButton(QStringLiteral("&Přidat..."), dlg), new QPushButton(QStringLiteral("&Změnit..."), dlg),
                    new QPushButton(QStringLiteral("&Odebrat"), dlg)};
    b.add->setObjectName(QStringLiteral("add"));
    b.change->setObjectName(QStringLiteral("change"));
    b.remove->setObjectName(QStringLiteral("remove"));
    auto* row = new QHBoxLayout;
    for (QPushButton* p : {b.add, b.change, b.remove}) {
        p->setAutoDefault(false);
        row->addWidget(p);
    }
    row->addStretch(1);
    layout->addWidget(table, 1);
    layout->addLayout(row);
    layout->addWidget(OkCancel(dlg));
    return b;
}

QTableWidgetItem* Item(const QString& text, bool right = false)
{
    auto* i = new QTableWidgetItem(text);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// OK of a records dialog: the records committed, or the reason why not shown.
template <class Records>
bool Commit(QDialog* dlg, const std::function<std::string(const Records&)>& commit, const Records& records,
            const std::function<void(const QString&)>& showError)
{
    if (!commit)
        return true;
    const std::string refusal = commit(records);
    if (refusal.empty())
        return true;
    const QString text = QString::fromStdString(refusal);
    if (showError)
        showError(text);
    else
        QMessageBox::warning(dlg, dlg->windowTitle(), text);
    return false;
}

} // namespace

void COdometerDlg::accept()
{
    if (Commit(this, commit, m_readings, showError))
        QDialog::accept();
}

void CRefuelDlg::accept()
{
    if (Commit(this, commit, m_refuels, showError))
        QDialog::accept();
}

// --- odometer --------------------------------------------------------------------------

COdometerDlg::COdometerDlg(std::vector<COdometerReading> readings, QWidget* parent)
    : QDialog(parent), m_readings(std::move(readings))
{
    setObjectName(QStringLiteral("OdometerDlg"));
    setWindowTitle(QStringLiteral("Stav tachometru"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Odečty tachometru, od nichž se počítá stav před a po každé cestě. "
                                           "Cesty před prvním odečtem stav nemají."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_table = RecordTable({QStringLiteral("Datum a čas"), QStringLiteral("Stav km")}, this);
    m_table->setObjectName(QStringLiteral("readings"));
    m_table->setAccessibleName(QStringLiteral("Odečty tachometru"));
    const RecordButtons b = AddButtons(this, layout, m_table);
    m_change = b.change;
    m_remove = b.remove;
    connect(b.add, &QPushButton::clicked, this, &COdometerDlg::Add);
    connect(b.change, &QPushButton::clicked, this, &COdometerDlg::Change);
    connect(b.remove, &QPushButton::clicked, this, &COdometerDlg::Remove);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool any = m_table->currentRow() >= 0;
        m_change->setEnabled(any);
        m_remove->setEnabled(any);
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { Change(); });
    editReading = [this](COdometerReading& r) { return EditReading(r); };
    Fill();
    if (m_table->rowCount() > 0)
        m_table->selectRow(m_table->rowCount() - 1); // the latest reading
    resize(420, 360);
}

void COdometerDlg::Fill()
{
    std::stable_sort(m_readings.begin(), m_readings.end(),
                     [](const COdometerReading& a, const COdometerReading& b) { return a.m_at < b.m_at; });
    m_table->setRowCount(static_cast<int>(m_readings.size()));
    for (int i = 0; i < static_cast<int>(m_readings.size()); ++i) {
        m_table->setItem(i, 0, Item(When(m_readings[static_cast<std::size_t>(i)].m_at)));
        m_table->setItem(i, 1, Item(QString::number(m_readings[static_cast<std::size_t>(i)].m_km), true));
    }
    m_table->resizeColumnsToContents();
    m_change->setEnabled(m_table->currentRow() >= 0);
    m_remove->setEnabled(m_table->currentRow() >= 0);
}

bool COdometerDlg::EditReading(COdometerReading& r)
{
    QDialog form(this);
    form.setWindowTitle(QStringLiteral("Odečet tachometru"));
    auto* when = WhenEdit(r.m_at, &form);
    auto* km = new QLineEdit(r.m_km ? QString::number(r.m_km) : QString(), &form);
    km->setAccessibleName(QStringLiteral("Stav km"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Datum a čas:"), when);
    fields->addRow(QStringLiteral("&Stav km:"), km);
    auto* layout = new QVBoxLayout(&form);
    layout->addLayout(fields);
    layout->addWidget(OkCancel(&form));
    km->setFocus();
    while (form.exec() == QDialog::Accepted) {
        const auto value = ParseKm(km->text().toStdString());
        std::int32_t at = 0;
        if (!value) {
            QMessageBox::warning(&form, form.windowTitle(), QStringLiteral("Stav km je celé číslo kilometrů."));
            km->setFocus();
            continue;
        }
        if (!FromQDateTime(when->dateTime(), at)) {
            QMessageBox::warning(&form, form.windowTitle(), QStringLiteral("Tento okamžik nelze zapsat."));
            continue;
        }
        r.m_at = at;
        r.m_km = *value;
        return true;
    }
    return false;
}

void COdometerDlg::Add()
{
    COdometerReading r;
    r.m_at = StartFromTime(CTime::GetCurrentTime());
    if (!m_readings.empty())
        r.m_km = m_readings.back().m_km;
    if (!editReading(r))
        return;
    m_readings.push_back(r);
    Fill();
}

void COdometerDlg::Change()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= static_cast<int>(m_readings.size()))
        return;
    COdometerReading r = m_readings[static_cast<std::size_t>(row)];
    if (!editReading(r))
        return;
    m_readings[static_cast<std::size_t>(row)] = r;
    Fill();
}

void COdometerDlg::Remove()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= static_cast<int>(m_readings.size()))
        return;
    m_readings.erase(m_readings.begin() + row);
    Fill();
}

// --- refuelling ------------------------------------------------------------------------

CRefuelDlg::CRefuelDlg(std::vector<CRefuel> refuels, QWidget* parent) : QDialog(parent), m_refuels(std::move(refuels))
{
    setObjectName(QStringLiteral("RefuelDlg"));
    setWindowTitle(QStringLiteral("Tankování"));
    auto* layout = new QVBoxLayout(this);
    m_table = RecordTable({QStringLiteral("Datum a čas"), QStringLiteral("Litrů"), QStringLiteral("Cena Kč s DPH"),
                           QStringLiteral("Plná nádrž"), QStringLiteral("Místo")},
                          this);
    m_table->setObjectName(QStringLiteral("refuels"));
    m_table->setAccessibleName(QStringLiteral("Tankování"));
    const RecordButtons b = AddButtons(this, layout, m_table);
    m_change = b.change;
    m_remove = b.remove;
    connect(b.add, &QPushButton::clicked, this, &CRefuelDlg::Add);
    connect(b.change, &QPushButton::clicked, this, &CRefuelDlg::Change);
    connect(b.remove, &QPushButton::clicked, this, &CRefuelDlg::Remove);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool any = m_table->currentRow() >= 0;
        m_change->setEnabled(any);
        m_remove->setEnabled(any);
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { Change(); });
    editRefuel = [this](CRefuel& r) { return EditRefuel(r); };
    Fill();
    if (m_table->rowCount() > 0)
        m_table->selectRow(m_table->rowCount() - 1); // the latest refuelling
    resize(640, 380);
}

void CRefuelDlg::Fill()
{
    std::stable_sort(m_refuels.begin(), m_refuels.end(), [](const CRefuel& a, const CRefuel& b) { return a.m_at < b.m_at; });
    m_table->setRowCount(static_cast<int>(m_refuels.size()));
    for (int i = 0; i < static_cast<int>(m_refuels.size()); ++i) {
        const CRefuel& f = m_refuels[static_cast<std::size_t>(i)];
        m_table->setItem(i, 0, Item(When(f.m_at)));
        m_table->setItem(i, 1, Item(U(FormatLitres(f.m_millilitres)), true));
        m_table->setItem(i, 2, Item(U(FormatPrice(f.m_price)), true));
        m_table->setItem(i, 3, Item(f.m_fullTank ? QStringLiteral("ano") : QStringLiteral("ne")));
        m_table->setItem(i, 4, Item(U(f.m_place)));
    }
    m_table->resizeColumnsToContents();
    m_change->setEnabled(m_table->currentRow() >= 0);
    m_remove->setEnabled(m_table->currentRow() >= 0);
}

bool CRefuelDlg::EditRefuel(CRefuel& r)
{
    QDialog form(this);
    form.setWindowTitle(QStringLiteral("Tankování"));
    auto* when = WhenEdit(r.m_at, &form);
    auto* litres = new QLineEdit(r.m_millilitres ? U(FormatLitres(r.m_millilitres)) : QString(), &form);
    litres->setAccessibleName(QStringLiteral("Litrů"));
    auto* price = new QLineEdit(r.m_price ? U(FormatPrice(r.m_price)) : QString(), &form);
    price->setAccessibleName(QStringLiteral("Cena Kč s DPH"));
    auto* place = new QLineEdit(U(r.m_place), &form);
    place->setAccessibleName(QStringLiteral("Místo"));
    place->setMaxLength(static_cast<int>(kMaxPlace));
    auto* full = new QCheckBox(QStringLiteral("&Plná nádrž"), &form);
    full->setChecked(r.m_fullTank);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Datum a čas:"), when);
    fields->addRow(QStringLiteral("&Litrů:"), litres);
    fields->addRow(QStringLiteral("&Cena Kč s DPH:"), price);
    fields->addRow(QStringLiteral("&Místo:"), place);
    fields->addRow(QString(), full);
    auto* layout = new QVBoxLayout(&form);
    layout->addLayout(fields);
    layout->addWidget(OkCancel(&form));
    litres->setFocus();
    while (form.exec() == QDialog::Accepted) {
        const auto ml = ParseLitres(litres->text().toStdString());
        const auto p = ParsePrice(price->text().toStdString());
        const std::string placeText = place->text().trimmed().toStdString();
        const std::string placeError = CheckDetailText(placeText, kMaxPlace, "Místo");
        std::int32_t at = 0;
        QString error;
        QWidget* focus = nullptr;
        if (!ml) {
            error = QStringLiteral("Litry jsou kladné číslo s nejvýše třemi desetinnými místy, např. 45,5.");
            focus = litres;
        } else if (!p) {
            error = QStringLiteral("Cena je číslo v korunách s nejvýše dvěma desetinnými místy, např. 1 850,00.");
            focus = price;
        } else if (!placeError.empty()) {
            error = U(placeError);
            focus = place;
        } else if (!FromQDateTime(when->dateTime(), at)) {
            error = QStringLiteral("Tento okamžik nelze zapsat.");
            focus = when;
        }
        if (!error.isEmpty()) {
            QMessageBox::warning(&form, form.windowTitle(), error);
            focus->setFocus();
            continue;
        }
        r.m_at = at;
        r.m_millilitres = *ml;
        r.m_price = *p;
        r.m_place = placeText;
        r.m_fullTank = full->isChecked();
        return true;
    }
    return false;
}

void CRefuelDlg::Add()
{
    CRefuel r;
    r.m_at = StartFromTime(CTime::GetCurrentTime());
    r.m_fullTank = true;
    if (!editRefuel(r))
        return;
    m_refuels.push_back(r);
    Fill();
}

void CRefuelDlg::Change()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= static_cast<int>(m_refuels.size()))
        return;
    CRefuel r = m_refuels[static_cast<std::size_t>(row)];
    if (!editRefuel(r))
        return;
    m_refuels[static_cast<std::size_t>(row)] = r;
    Fill();
}

void CRefuelDlg::Remove()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= static_cast<int>(m_refuels.size()))
        return;
    m_refuels.erase(m_refuels.begin() + row);
    Fill();
}
