/*
 * Shows a document's change history in a dialog and runs the dialogs that close and reopen a
 * period. InstallHistoryCommands ties the three to the frame's commands. In the history window, a
 * change of a filter field runs Refilter, which gives the model a list of positions in the
 * history's entries; the table reads its cells through those positions, and ShowSelected writes
 * the current row's entry out in full below. The period dialogs leave the change itself to the
 * document, which answers with success or a message to show.
 */
#include "app/history_window.h"

#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "app/main_frame.h"
#include "doc/jizdopis_doc.h"
#include "model/history.h"
#include "model/timeutil.h"
#include "model/history_names.h"
#include "model/history_times.h"
#include "res/resource.h"

namespace {

// The model's strings are read as UTF-8 here; text in another encoding would come out garbled.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// "28. 5. 2026 22:26", local time.
QString EntryTime(std::int64_t t) { return Q(EntryLocalTime(t)); }

QString ActionName(const std::string& action) { return Q(HistoryActionName(action)); }

// An empty field leaves that side open; a typed day must exist.
bool DayOf(const QString& s, std::optional<CDate>& day)
{
    // Cleared first, so a failed parse leaves no old day behind. The return value tells the two
    // empty results apart: true for an empty field, false for text that is not a day.
    day.reset();
    if (s.isEmpty())
        return true;
    CDate d;
    if (!ParseTypedDay(s.toStdString(), d))
        return false;
    day = d;
    return true;
}

} // namespace

CHistoryModel::CHistoryModel(const CHistory& history, QObject* parent)
    : QAbstractTableModel(parent), m_history(history)
{
}

// Takes positions in the history's entries, not the entries themselves. The reset makes attached
// views drop their current row and selection, which is why Refilter selects a row again
// afterwards.
void CHistoryModel::SetRows(std::vector<std::size_t> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CHistoryModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0; columnCount follows the same rule.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CHistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kHistoryColumns; }

QVariant CHistoryModel::data(const QModelIndex& index, int role) const
{
    // Other roles get an empty value, which leaves fonts, colours and alignment to the view. The
    // row check keeps an index from before a shorter filter result from reading past the rows.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const CHistoryEntry& e = m_history.entries[EntryAt(index.row())];
    switch (static_cast<HistoryColumn>(index.column())) {
    case HistoryColumn::Time: return EntryTime(e.time);
    case HistoryColumn::Who: return Q(e.user + "@" + e.host);
    case HistoryColumn::Change: return ActionName(e.action);
    // A number of 0 or less means that the entry names no journey, and the cell stays blank.
    case HistoryColumn::Journey: return e.journey > 0 ? QVariant(static_cast<qlonglong>(e.journey)) : QVariant();
    case HistoryColumn::Value: {
        // The cell holds one line only: the new value, or the old one if there is no new. An after
        // of "A\nB" shows as "A"; without a line break find gives npos and substr keeps the whole
        // text. ShowSelected shows both values complete.
        std::string what = e.after.empty() ? e.before : e.after;
        what = what.substr(0, what.find('\n'));
        return Q(what);
    }
    default: return {};
    }
}

QVariant CHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    // The section is checked before the title is looked up, so a number outside the columns gives
    // an empty header.
    return section >= 0 && section < kHistoryColumns ? Q(HistoryColumnTitle(section)) : QVariant();
}

// Builds the widgets from top to bottom, connects them, and only then fills the table through
// Refilter, which needs the model, the count label and the detail box to exist. The line on the
// closed period and the last digest is worked out once here and does not follow later changes.
CHistoryWindow::CHistoryWindow(const CHistory& history, QWidget* parent) : QDialog(parent), m_history(history)
{
    setWindowTitle(QStringLiteral("Historie změn"));
    setObjectName(QStringLiteral("historyWindow"));
    auto* layout = new QVBoxLayout(this);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Jízda č.:"), this));
    m_journey = new QSpinBox(this);
    m_journey->setObjectName(QStringLiteral("historyJourney"));
    m_journey->setRange(0, 2147483647);
    // Qt shows this text in place of the minimum, so 0 reads as "všechny" (all) and is the value
    // the window starts with.
    m_journey->setSpecialValueText(QStringLiteral("všechny"));
    filter->addWidget(m_journey);
    filter->addWidget(new QLabel(QStringLiteral("Od:"), this));
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("historyFrom"));
    m_from->setPlaceholderText(QStringLiteral("1. 3. 2026"));
    m_from->setAccessibleName(QStringLiteral("Od"));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("Do:"), this));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("historyTo"));
    m_to->setPlaceholderText(QStringLiteral("31. 3. 2026"));
    m_to->setAccessibleName(QStringLiteral("Do"));
    filter->addWidget(m_to);
    m_count = new QLabel(this);
    filter->addWidget(m_count, 1);
    layout->addLayout(filter);

    m_model = new CHistoryModel(history, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("historyTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The row height comes from the font, with 6 pixels to spare, so that larger fonts are not cut
    // off.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    layout->addWidget(m_table, 3);

    m_detail = new QPlainTextEdit(this);
    m_detail->setObjectName(QStringLiteral("historyDetail"));
    m_detail->setReadOnly(true);
    layout->addWidget(m_detail, 2);

    const std::string closed = history.ClosedDay();
    auto* head = new QLabel(Q((closed.empty() ? std::string("Žádné období není uzavřené.")
                                              : "Uzavřeno do " + CzechDay(closed) + ".") +
                              (history.Empty() ? std::string(" Dokument zatím nemá historii změn.")
                                               : " Poslední otisk historie: " + DigestHex(history.Head()))),
                            this);
    head->setObjectName(QStringLiteral("historyHead"));
    head->setTextInteractionFlags(Qt::TextSelectableByMouse);
    head->setWordWrap(true);
    layout->addWidget(head);
    auto* limit = new QLabel(QString::fromUtf8(kHistoryHonestLimit), this);
    limit->setObjectName(QStringLiteral("historyLimit"));
    limit->setWordWrap(true);
    layout->addWidget(limit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zavřít"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_journey, qOverload<int>(&QSpinBox::valueChanged), this, &CHistoryWindow::Refilter);
    connect(m_from, &QLineEdit::textChanged, this, &CHistoryWindow::Refilter);
    connect(m_to, &QLineEdit::textChanged, this, &CHistoryWindow::Refilter);
    // The selection model belongs to the table's current model, so this has to come after
    // setModel.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CHistoryWindow::ShowSelected);
    Refilter();
    resize(860, 560);
    m_table->setColumnWidth(0, 130);
    m_table->setColumnWidth(1, 150);
    m_table->setColumnWidth(2, 120);
    m_table->setColumnWidth(3, 50);
}

// Runs on each keystroke in the day fields, so it often meets a half-typed date. Then only the
// label changes, to a hint about the format, and the table keeps the rows of the last valid
// filter. An empty field is valid and leaves its side open.
void CHistoryWindow::Refilter()
{
    std::optional<CDate> from, to;
    if (!DayOf(m_from->text().trimmed(), from) || !DayOf(m_to->text().trimmed(), to)) {
        m_count->setText(QStringLiteral("Datum pište jako 1. 3. 2026 (nebo 2026-03-01)."));
        return;
    }
    m_model->SetRows(FilterHistoryByLocalDays(m_history, m_journey->value(), from, to));
    // Shown rows against the whole history: 12 matches among 340 entries give "Záznamů: 12 z 340".
    m_count->setText(QStringLiteral("Záznamů: %1 z %2").arg(m_model->rowCount()).arg(m_history.entries.size()));
    if (m_model->rowCount() > 0)
        m_table->selectRow(0);
    else
        m_detail->clear();
    // The constructor has already made this connection. With UniqueConnection a repeat is refused;
    // without it every filter change would add one more call of ShowSelected per row change.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CHistoryWindow::ShowSelected,
            Qt::UniqueConnection);
    // Called directly as well, so the detail matches the new rows even if no row change was
    // signalled.
    ShowSelected();
}

// Follows the table's current index. The row number counts filtered rows, so EntryAt has to turn
// it into a position in the entries before the entry is read.
void CHistoryWindow::ShowSelected()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid()) {
        m_detail->clear();
        return;
    }
    const CHistoryEntry& e = m_history.entries[m_model->EntryAt(current.row())];
    QString text = ActionName(e.action) + QStringLiteral(" — ") + EntryTime(e.time) + QStringLiteral(", ") +
                   Q(e.user + "@" + e.host);
    if (e.journey > 0)
        text += QStringLiteral(", jízda č. %1").arg(e.journey);
    text += QStringLiteral("\nPřed: ") + (e.before.empty() ? QStringLiteral("—") : Q(e.before));
    text += QStringLiteral("\nPo: ") + (e.after.empty() ? QStringLiteral("—") : Q(e.after));
    // The reason is optional, and its line is left out when there is none; missing values before
    // and after still get a dash.
    if (e.reason)
        text += QStringLiteral("\nDůvod: ") + Q(*e.reason);
    text += QStringLiteral("\nOtisk záznamu: ") + Q(DigestHex(EntryDigest(e)));
    m_detail->setPlainText(text);
}

namespace {

// Asks for the last day to close, shows live what the closing would take in, and asks a second
// time if some of those journeys are unfinished. Nothing changes in the document until
// ClosePeriodTo at the end; each way out before that leaves the period as it was.
void CloseDialog(QWidget& frame, CJizdopisDoc& doc)
{
    if (!doc.m_car)
        return;
    QDialog dialog(&frame);
    dialog.setWindowTitle(QStringLiteral("Uzavřít období"));
    dialog.setObjectName(QStringLiteral("closePeriodDialog"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QStringLiteral("Jízdy do zvoleného dne včetně už nepůjde přidávat, měnit ani mazat. "
                                           "Uzavření se zapíše do historie změn."),
                            &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* form = new QFormLayout;
    // Today minus its own day of the month is the last day of the previous month: 15 June less 15
    // days gives 31 May. That is the day offered first.
    auto* date = new QDateEdit(QDate::currentDate().addDays(-QDate::currentDate().day()), &dialog);
    date->setObjectName(QStringLiteral("closeDate"));
    date->setDisplayFormat(QStringLiteral("d. M. yyyy"));
    date->setCalendarPopup(true);
    form->addRow(QStringLiteral("Uzavřít do:"), date);
    layout->addLayout(form);
    // How many journeys the closing takes in and how many of them are not
    // finished (no kind or no purpose), as the date changes.
    auto* check = new QLabel(&dialog);
    check->setObjectName(QStringLiteral("closeCheck"));
    check->setWordWrap(true);
    layout->addWidget(check);
    // The document code gets the day as "2026-05-31", whatever format the field displays. The same
    // text is used for the check and for the closing.
    auto dayOf = [date] { return date->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString(); };
    auto recount = [&doc, check, dayOf] {
        check->setText(Q(ClosingCheckText(CheckClosing(*doc.m_car, dayOf()), dayOf())));
    };
    // dateChanged comes only with a change, so the text for the first date has to be made by hand.
    recount();
    QObject::connect(date, &QDateEdit::dateChanged, &dialog, recount);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Uzavřít"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string day = dayOf();
    // Counted anew for the accepted day, since the live check only filled a label and kept no
    // result.
    const SClosingCheck counted = CheckClosing(*doc.m_car, day);
    if (counted.unfinished > 0) {
        // Unfinished journeys: closed only when the user says so (Enter
        // keeps the period open).
        QMessageBox ask(QMessageBox::Warning, QStringLiteral("Uzavřít období"),
                        Q(ClosingCheckText(counted, day)) +
                            QStringLiteral("\n\nPo uzavření je už nepůjde zařadit ani doplnit bez otevření období. "
                                           "Přesto uzavřít?"),
                        QMessageBox::NoButton, &frame);
        ask.setObjectName(QStringLiteral("closeUnfinishedQuestion"));
        QPushButton* yes = ask.addButton(QStringLiteral("Přesto uzavřít"), QMessageBox::AcceptRole);
        QPushButton* no = ask.addButton(QStringLiteral("Storno"), QMessageBox::RejectRole);
        // Enter and Escape both lead to "Storno", so closing with unfinished journeys takes a
        // deliberate choice of the other button.
        ask.setDefaultButton(no);
        ask.setEscapeButton(no);
        ask.exec();
        if (ask.clickedButton() != yes)
            return;
    }
    std::string message;
    // Success is silent; a refusal shows the document's own message.
    if (!doc.ClosePeriodTo(day, message))
        QMessageBox::warning(&frame, QStringLiteral("Uzavřít období"), Q(message));
}

// Does nothing without a car and only informs the user when no period is closed. Otherwise it asks
// for a reason and passes it to the document, which decides whether the reason will do.
void ReopenDialog(QWidget& frame, CJizdopisDoc& doc)
{
    if (!doc.m_car)
        return;
    const std::string day = doc.m_car->m_history.ClosedDay();
    if (day.empty()) {
        QMessageBox::information(&frame, QStringLiteral("Otevřít období"),
                                 QStringLiteral("Žádné období není uzavřené."));
        return;
    }
    // The reason is asked in a dialog that stays open until it is given (or
    // the user gives up), the typing cursor in the reason from the start.
    QDialog ask(&frame);
    ask.setObjectName(QStringLiteral("reopenPeriodDialog"));
    ask.setWindowTitle(QStringLiteral("Otevřít období"));
    auto* layout = new QVBoxLayout(&ask);
    auto* text = new QLabel(
        Q("Období do " + CzechDay(day) + " je uzavřené. Proč ho otevíráte? Důvod se zapíše do historie změn."), &ask);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* reason = new QPlainTextEdit(&ask);
    reason->setObjectName(QStringLiteral("reopenReason"));
    reason->setAccessibleName(QStringLiteral("Důvod otevření"));
    // Tab would otherwise be typed into the text; this way the keyboard can reach the buttons.
    reason->setTabChangesFocus(true);
    text->setBuddy(reason);
    layout->addWidget(reason, 1);
    auto* problem = new QLabel(&ask);
    problem->setObjectName(QStringLiteral("reopenProblem"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #b00000"));
    problem->hide();
    layout->addWidget(problem);
    auto* buttons = new QDialogButtonBox(&ask);
    buttons->addButton(QStringLiteral("Otevřít"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    // Not tied straight to accept: the dialog closes only once ReopenPeriod succeeds. After a
    // refusal it stays open with the typed reason kept, the message shown and the cursor back in
    // the field. Capturing by reference works because exec runs within this function, while the
    // locals still exist.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &ask, [&] {
        std::string message;
        if (doc.ReopenPeriod(reason->toPlainText().toStdString(), message)) {
            ask.accept();
            return;
        }
        problem->setText(Q(message));
        problem->show();
        reason->setFocus();
    });
    ask.resize(440, 260);
    reason->setFocus();
    ask.exec();
}

} // namespace

// The handlers keep references to the frame and the document, so both must outlive them. Whether
// there is a car is checked when a command runs, not here, because the document may gain or lose
// it in between.
void InstallHistoryCommands(CMainFrame& frame, CJizdopisDoc& doc)
{
    frame.SetCommandHandler(ID_HISTORY, [&frame, &doc] {
        if (!doc.m_car)
            return;
        // Built afresh for each opening, so the closed day and the last digest are current when
        // the window appears.
        CHistoryWindow window(doc.m_car->m_history, &frame);
        window.exec();
    });
    frame.SetCommandHandler(ID_CLOSE_PERIOD, [&frame, &doc] { CloseDialog(frame, doc); });
    frame.SetCommandHandler(ID_REOPEN_PERIOD, [&frame, &doc] { ReopenDialog(frame, doc); });
}
