/*
 * Lets the user edit a car's odometer readings and refuelling records in a table backed by a copy
 * of them. A concrete dialog's constructor sets edit and calls Start, which runs Fill: Sort orders
 * the copy, then FillRow writes row i from record i. The buttons go through the base class to Add,
 * Change and Remove, which alter the copy and call Fill again, so row numbers and record indexes
 * keep matching. A form writes to its record only once its fields have been parsed, and OK runs
 * through accept, where commit can refuse the copy and keep the dialog open.
 */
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
#include "model/car.h"
#include "model/journey_details.h"
#include "model/timeutil.h"

namespace {

QString U(const std::string& s) { return QString::fromStdString(s); }

QString When(std::int32_t at) { return U(StartInstant(at).Format("%d.%m.%Y %H:%M")); }

// Carries over the year down to the minute; seconds are dropped, in line with the display format
// of the edit field and with what FromQDateTime passes back.
QDateTime ToQDateTime(std::int32_t at)
{
    const CTime t = StartInstant(at);
    return QDateTime(QDate(t.GetYear(), t.GetMonth(), t.GetDay()), QTime(t.GetHour(), t.GetMinute()));
}

// Returns false when the moment cannot be turned into a stored start; the forms then show a
// message and do not use at.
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
    // The field accepts dates from 1 January 2000 to 31 December 2067. FromQDateTime can still
    // refuse a moment inside this range, so the forms check its result as well.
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
    // Connecting to a virtual function through its pointer still reaches the override, so OK in a
    // record list runs that dialog's own accept, while the plain entry forms just close with
    // Accepted.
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
    // Rows have one fixed height, the font height plus 8 pixels: a font 16 pixels high gives rows
    // of 24.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    return t;
}

QTableWidgetItem* Item(const QString& text, bool right = false)
{
    // The item has no owner until setItem hands it to the table, which from then on deletes it,
    // also when a later Fill puts a new item in the same cell.
    auto* i = new QTableWidgetItem(text);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

// --- a list of records -------------------------------------------------------------------

CRecordListDlg::CRecordListDlg(QWidget* parent, const QString& objectName, const QString& title,
                               const QStringList& headers)
    : QDialog(parent), m_layout(new QVBoxLayout(this)), m_table(RecordTable(headers, this)),
      m_change(new QPushButton(QStringLiteral("&Změnit..."), this)),
      m_remove(new QPushButton(QStringLiteral("&Odebrat"), this))
{
    // The rows are not filled here: Count, Sort and FillRow are pure virtual at this level and
    // cannot be called until the derived object exists. Start does it later.
    setObjectName(objectName);
    setWindowTitle(title);
    // The buttons beside the list: text only.
    auto* add = new QPushButton(QStringLiteral("&Přidat..."), this);
    add->setObjectName(QStringLiteral("add"));
    m_change->setObjectName(QStringLiteral("change"));
    m_remove->setObjectName(QStringLiteral("remove"));
    auto* row = new QHBoxLayout;
    for (QPushButton* p : {add, m_change, m_remove}) {
        // Push buttons in a dialog are auto-default, so a focused one would take the Enter key.
        // Switching that off leaves Enter to OK.
        p->setAutoDefault(false);
        row->addWidget(p);
    }
    row->addStretch(1);
    m_layout->addWidget(m_table, 1);
    m_layout->addLayout(row);
    m_layout->addWidget(OkCancel(this));

    // Changing and removing act on the chosen row.
    auto chosen = [this](void (CRecordListDlg::*act)(int)) {
        // currentRow is -1 when nothing is chosen. The check against Count keeps Change and
        // Remove, which index the records without a check of their own, inside the list.
        const int row = m_table->currentRow();
        if (row >= 0 && row < Count())
            (this->*act)(row);
    };
    connect(add, &QPushButton::clicked, this, [this] { Add(); });
    connect(m_change, &QPushButton::clicked, this, [chosen] { chosen(&CRecordListDlg::Change); });
    connect(m_remove, &QPushButton::clicked, this, [chosen] { chosen(&CRecordListDlg::Remove); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [chosen] { chosen(&CRecordListDlg::Change); });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool any = m_table->currentRow() >= 0;
        m_change->setEnabled(any);
        m_remove->setEnabled(any);
    });
}

// Must be called from the constructor of the concrete dialog, after its members are set, because
// Fill calls that class's FillRow. With no records nothing is selected and the change and remove
// buttons stay disabled.
void CRecordListDlg::Start(int width, int height)
{
    Fill();
    if (m_table->rowCount() > 0)
        m_table->selectRow(m_table->rowCount() - 1); // the latest record
    resize(width, height);
}

void CRecordListDlg::Fill()
{
    // Sorting comes before the rows are written, since a row number is used directly as a record
    // index.
    Sort();
    // Surplus rows are dropped at the end, not where a record was removed. With 4 records and row
    // 1 removed, the table shrinks to 3 rows, row 1 stays current and now shows the former record
    // 2.
    m_table->setRowCount(Count());
    for (int i = 0; i < Count(); ++i)
        FillRow(i);
    // The last column keeps the rest of the width.
    for (int c = 0; c + 1 < m_table->columnCount(); ++c)
        m_table->resizeColumnToContents(c);
    // Set here as well as on a selection change, because filling an empty table emits no such
    // signal and the buttons would stay enabled.
    m_change->setEnabled(m_table->currentRow() >= 0);
    m_remove->setEnabled(m_table->currentRow() >= 0);
}

void CRecordListDlg::ChooseRow(int row)
{
    // selectRow also makes the row current, and currentRow is what the buttons read.
    m_table->selectRow(row);
}

bool CRecordListDlg::Taken(const std::string& refusal, const std::function<void(const QString&)>& showError)
{
    if (refusal.empty())
        return true;
    const QString text = QString::fromStdString(refusal);
    if (showError)
        showError(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
    return false;
}

// --- odometer --------------------------------------------------------------------------

COdometerDlg::COdometerDlg(std::vector<COdometerReading> readings, QWidget* parent, const CCar* car)
    : CRecordsDlg(std::move(readings), parent, QStringLiteral("OdometerDlg"), QStringLiteral("Stav tachometru"),
                  {QStringLiteral("Datum a čas"), QStringLiteral("Stav km"), QStringLiteral("Kontrola")}),
      m_car(car)
{
    auto* text = new QLabel(QStringLiteral("Odečty tachometru, od nichž se počítá stav před a po každé cestě. "
                                           "Cesty před prvním odečtem stav nemají."),
                            this);
    text->setWordWrap(true);
    Layout()->insertWidget(0, text);
    Table()->setObjectName(QStringLiteral("readings"));
    Table()->setAccessibleName(QStringLiteral("Odečty tachometru"));
    // edit has to be set before the user can press a button, as AddNew and Change call it without
    // checking that it holds a function.
    edit = [this](COdometerReading& r) { return EditReading(r); };
    Start(420, 360);
}

void COdometerDlg::FillRow(int row)
{
    Table()->setItem(row, 0, Item(When(At(row).m_at)));
    Table()->setItem(row, 1, Item(QString::number(At(row).m_km), true));
    // A reading that does not fit the km driven is marked, the reason in its tip.
    const std::string misfit = m_car ? ReadingMisfit(*m_car, m_records, static_cast<std::size_t>(row)) : "";
    auto* mark = Item(misfit.empty() ? QString() : QStringLiteral("nesedí s ujetými km"));
    if (!misfit.empty()) {
        mark->setForeground(QColor(176, 0, 0));
        mark->setToolTip(U(misfit));
        // Relies on the km item having been placed in column 1 above; item would return null for
        // an empty cell.
        Table()->item(row, 1)->setToolTip(U(misfit));
    }
    Table()->setItem(row, 2, mark);
}

void COdometerDlg::accept()
{
    if (m_car) {
        // The question comes before commit, so answering No leaves the dialog open with nothing
        // handed over. In the message box No is the default button.
        const std::string misfits = NewReadingMisfits(*m_car, m_records);
        if (!misfits.empty()) {
            const QString question = U(misfits) + QStringLiteral("\n\nTachometr mohl být vyměněn; jinak je "
                                                                 "odečet nejspíš zapsán chybně. Přesto uložit?");
            const bool yes = ask ? ask(question)
                                 : QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                                         QMessageBox::No) == QMessageBox::Yes;
            if (!yes)
                return;
        }
    }
    CRecordsDlg::accept();
}

bool COdometerDlg::EditReading(COdometerReading& r)
{
    QDialog form(this);
    form.setWindowTitle(QStringLiteral("Odečet tachometru"));
    auto* when = WhenEdit(r.m_at, &form);
    // A reading of 0 km is shown as an empty field, so a new record without a suggested value
    // starts blank.
    auto* km = new QLineEdit(r.m_km ? QString::number(r.m_km) : QString(), &form);
    km->setAccessibleName(QStringLiteral("Stav km"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Datum a čas:"), when);
    fields->addRow(QStringLiteral("&Stav km:"), km);
    auto* layout = new QVBoxLayout(&form);
    layout->addLayout(fields);
    layout->addWidget(OkCancel(&form));
    km->setFocus();
    // Each exec shows the same form again with the typed text still in it, so a rejected entry can
    // be corrected. Cancelling ends the loop with r unchanged.
    while (form.exec() == QDialog::Accepted) {
        const auto value = ParseKm(km->text().toStdString());
        std::int32_t at = 0;
        // Tests whether a value was parsed, not whether it is zero; a parsed 0 would pass.
        if (!value) {
            QMessageBox::warning(&form, form.windowTitle(), QString::fromStdString(KmRule()));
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
    // What the book counts for now (the latest reading and the km driven
    // since), else the latest reading.
    std::optional<std::uint64_t> now;
    // OdometerAt is given the car, not the edited copy, so its answer is used only while both hold
    // the same readings. After a reading of 12000 is added as the latest but not yet confirmed
    // with OK, the lists differ and the form suggests 12000 from the end of the sorted copy.
    if (m_car && m_car->m_odometer == m_records)
        now = OdometerAt(*m_car, r.m_at + 1);
    if (now)
        r.m_km = *now;
    else if (!m_records.empty())
        r.m_km = m_records.back().m_km;
    AddNew(r);
}

// --- refuelling ------------------------------------------------------------------------

CRefuelDlg::CRefuelDlg(std::vector<CRefuel> refuels, QWidget* parent)
    : CRecordsDlg(std::move(refuels), parent, QStringLiteral("RefuelDlg"), QStringLiteral("Tankování"),
                  {QStringLiteral("Datum a čas"), QStringLiteral("Litrů"), QStringLiteral("Cena Kč s DPH"),
                   QStringLiteral("Plná nádrž"), QStringLiteral("Místo")})
{
    Table()->setObjectName(QStringLiteral("refuels"));
    Table()->setAccessibleName(QStringLiteral("Tankování"));
    edit = [this](CRefuel& r) { return EditRefuel(r); };
    Start(640, 380);
}

void CRefuelDlg::FillRow(int row)
{
    const CRefuel& f = At(row);
    Table()->setItem(row, 0, Item(When(f.m_at)));
    Table()->setItem(row, 1, Item(U(FormatLitresExact(f.m_millilitres)), true));
    Table()->setItem(row, 2, Item(U(FormatPrice(f.m_price)), true));
    Table()->setItem(row, 3, Item(f.m_fullTank ? QStringLiteral("ano") : QStringLiteral("ne")));
    Table()->setItem(row, 4, Item(U(f.m_place)));
}

bool CRefuelDlg::EditRefuel(CRefuel& r)
{
    QDialog form(this);
    form.setWindowTitle(QStringLiteral("Tankování"));
    auto* when = WhenEdit(r.m_at, &form);
    // Zero litres or a zero price appears as an empty field instead of a number to delete first.
    auto* litres = new QLineEdit(r.m_millilitres ? U(FormatLitresExact(r.m_millilitres)) : QString(), &form);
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
        // The text is checked after trimming, in the same form in which it is stored below.
        const std::string placeError = CheckDetailText(placeText, kMaxPlace, "Místo");
        std::int32_t at = 0;
        QString error;
        QWidget* focus = nullptr;
        // The first failing field wins: with both litres and price wrong, only the litres are
        // reported. Each branch sets focus together with error, so focus is not null when a
        // message is shown. The date is converted last, which means at has been filled in whenever
        // the chain ends without an error.
        if (!ml) {
            error = QString::fromStdString(LitresRule());
            focus = litres;
        } else if (!p) {
            error = QString::fromStdString(PriceRule());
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
        // The record is written only after the checks have passed, so a cancelled or refused form
        // leaves it as it was.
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
    // A new refuelling starts at the current time with the full tank box ticked; AddNew stores it
    // only if the form is accepted.
    r.m_fullTank = true;
    AddNew(r);
}
