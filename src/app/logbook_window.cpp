/*
 * Builds the logbook window and keeps it in step with the document, the chosen period and the
 * cursor. The session holds the table and the status text, and the model shows that table. A new
 * period or filter ends in Reload, which rebuilds the rows and puts the cursor back. The document
 * calls OnUpdate for changes, and m_changing marks those the window makes itself. m_car is the car
 * the session was started on; once the document holds another one, OnInitialUpdate starts the
 * session again.
 */
#include "app/logbook_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/period_picker.h"
#include "doc/jizdopis_doc.h"
#include "model/car.h"
#include "model/text.h"
#include "settings/program_settings.h"
#include "view/qt_jizdopis_view.h"
#include "view/qt_logbook_print_job.h"
#include "view/qt_print_commands.h"

namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// Column widths in average characters: a destination has at most 25
// characters and a driver's name 20 (the origin is mostly a destination
// too); the note, last, takes the rest of the width.
constexpr int kWidths[CLogbookTable::kColumnCount] = {5, 12, 6, 6, 25, 25, 24, 11, 5, 9, 9, 20, 14};
// Texts a column shows whole whatever the font: a journey number of six
// digits, a date, a time, the odometer of seven digits.
const char* const kWidest[CLogbookTable::kColumnCount] = {"999999",   "31.12.2099", "23:59",   "23:59",   "", "", "",
                                                          "soukromá", "99999",      "9999999", "9999999", "", ""};
// A column kept narrower than this by hand is taken as this wide.
constexpr int kNarrowest = 24;

// The plate is stored in code page 1250. It is escaped because the label shows rich text, where a
// "<" in the plate would be read as markup.
QString PlateText(const CCar& car)
{
    return QStringLiteral("SPZ: <b>%1</b>").arg(U(Cp1250ToUtf8(car.m_plate)).toHtmlEscaped());
}

} // namespace

// The document must have a car already, as the session is started on it here. The order below
// matters: the table comes before FitToScreen, which adds up its columns, and the table, the count
// and the buttons come before SetPeriod, whose Reload ends in UpdateState and touches them all.
CLogbookWindow::CLogbookWindow(CJizdopisDoc& doc, CJizdopisView* view, QWidget* parent) :
    QDialog(parent), m_doc(doc), m_view(view), m_today(Today()), m_session(*doc.m_car), m_car(doc.m_car.get())
{
    setObjectName(QStringLiteral("LogbookWindow"));
    setWindowTitle(QStringLiteral("Kniha jízd"));
    // A window of its own, not a dialog kept above the main window: the
    // main window comes forward over it when a journey is shown there.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The default way of telling a broken rule; a caller may put another function in its place
    // after construction.
    showError = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    // The car: plate as it is, make and model edited here.
    m_plate = new QLabel(PlateText(*m_car), this);
    m_plate->setObjectName(QStringLiteral("plate"));
    m_make = new QLineEdit(U(m_car->m_make), this);
    m_make->setObjectName(QStringLiteral("make"));
    m_make->setMaxLength(static_cast<int>(kMaxMake));
    m_make->setPlaceholderText(QStringLiteral("např. Škoda Octavia"));
    m_make->setMinimumWidth(m_make->fontMetrics().averageCharWidth() * 32);
    auto* makeLabel = new QLabel(QStringLiteral("&Značka a model:"), this);
    makeLabel->setBuddy(m_make);
    // Sent on Enter and also when the field loses the focus, so CommitMake often runs with the
    // text unchanged.
    connect(m_make, &QLineEdit::editingFinished, this, &CLogbookWindow::CommitMake);

    // The period, as in the summary window.
    m_period = new CPeriodPicker(m_today, this);
    m_onlyUnclassified = new QCheckBox(QStringLiteral("&Jen nezařazené"), this);
    m_onlyUnclassified->setObjectName(QStringLiteral("onlyUnclassified"));
    m_period->DatesRow()->addStretch(1);
    m_period->QuickRow()->addStretch(1);
    m_period->QuickRow()->addWidget(m_onlyUnclassified);

    auto* top = new QGridLayout;
    top->addWidget(m_plate, 0, 0);
    top->addWidget(makeLabel, 0, 1, Qt::AlignRight);
    top->addWidget(m_make, 0, 2, 1, 3);
    top->setColumnStretch(5, 1);

    BuildTable();
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QHBoxLayout;
    BuildButtons(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_period);
    layout->addWidget(m_tableView, 1);
    layout->addWidget(m_count);
    layout->addLayout(buttons);
    // The margins can be read only once the layout exists.
    FitToScreen(layout->contentsMargins().left());

    connect(m_period, &CPeriodPicker::changed, this, [this] {
        if (!m_updating)
            Reload();
    });
    connect(m_period, &CPeriodPicker::quickChosen, this, &CLogbookWindow::ChooseQuick);
    connect(m_onlyUnclassified, &QCheckBox::toggled, this, [this](bool on) { SetOnlyUnclassified(on); });

    FillPurposes();
    // Fills the rows for the first time.
    SetPeriod(CLogbookSession::StartPeriod(*m_car, LogbookPeriodSetting(m_doc.GetPathName()), m_today));
    m_tableView->setFocus();
    // Last, so that a call from the document finds the window complete.
    m_doc.AddView(this);
}

CLogbookWindow::~CLogbookWindow()
{
    // First, so that the document does not call a window that is being taken apart.
    m_doc.RemoveView(this);
    // A window closed before has kept its settings in closeEvent, which clears m_shown; this is
    // for one destroyed while still open.
    if (m_shown)
        Remember();
}

void CLogbookWindow::BuildTable()
{
    m_purposes = new QStringListModel(this);
    m_model = new CLogbookModel(m_session.Table(), this);
    // An edit goes from the model's setData through here to EditCell, and its result goes back as
    // setData's own.
    m_model->edited = [this](int row, int column, const QString& text, CLogbookTable::EditHow how) {
        return EditCell(row, column, text, how);
    };
    // Compares the addresses only. It turns false when the document has taken another car and true
    // again once OnInitialUpdate has followed it.
    m_model->carIsCurrent = [this] { return m_doc.m_car.get() == m_car; };
    m_tableView = new CLogbookTableView(this);
    m_tableView->setObjectName(QStringLiteral("journeys"));
    m_tableView->setAccessibleName(QStringLiteral("Cesty období"));
    // Before the connections below: setModel makes the selection model they use, and a later
    // setModel would make a new one without them.
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(new CLogbookDelegate(m_purposes, m_tableView));
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    m_tableView->setTabKeyNavigation(true);
    m_tableView->setWordWrap(false);
    m_tableView->verticalHeader()->hide();
    // Fixed sizes: nothing is measured over all rows, so a year opens at once.
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setDefaultSectionSize(m_tableView->fontMetrics().height() + 8);
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics fm = m_tableView->fontMetrics();
    const LogbookWindowSettings kept = LogbookWindowSetting();
    // Kept widths count only when there is one for each column; a list of another length is passed
    // over and the widths are worked out from the font.
    const bool keptColumns = kept.columns.size() == static_cast<std::size_t>(CLogbookTable::kColumnCount);
    for (int c = 0; c < CLogbookTable::kColumnCount; ++c) {
        // The widest of three needs: so many average characters, the header, and the sample text.
        // For the second column and an average character of 7 pixels the first is 12 * 7 + 12 =
        // 96, which holds unless the header or "31.12.2099", each with 16 pixels added, is wider.
        const int fits = std::max({kWidths[c] * fm.averageCharWidth() + 12,
                                   fm.horizontalAdvance(QString::fromUtf8(CLogbookTable::Header(c))) + 16,
                                   fm.horizontalAdvance(QString::fromUtf8(kWidest[c])) + 16});
        m_tableView->setColumnWidth(c, keptColumns ? std::max(kept.columns[static_cast<std::size_t>(c)], kNarrowest)
                                                   : fits);
    }
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    // A double-click on an editable cell opens its editor through the edit triggers, so only the
    // other cells lead to the main list.
    connect(m_tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && !(i.flags() & Qt::ItemIsEditable))
            ShowInList(i.row());
    });
    connect(m_tableView, &CLogbookTableView::copyAboveRequested, this, [this] {
        const QModelIndex i = m_tableView->currentIndex();
        if (i.isValid())
            CopyFromAbove(i.row(), i.column());
    });
    connect(m_tableView, &CLogbookTableView::clearRequested, this, &CLogbookWindow::ClearCells);
    // Comes only when the cursor changes its row; a move between cells of one row leaves the kept
    // journey alone.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                UpdateState();
                // The journey kept shown goes once the cursor leaves it (after
                // the move, so that an editor opened in the new row stays).
                CLogbookTable& table = m_session.Table();
                // KeptShown gives a journey's index in the car, not a row of the table, so the new
                // row is turned into an index before the two are compared.
                const int kept = table.KeptShown();
                if (kept < 0 || table.IndexOf(now.row()) == kept)
                    return;
                // The mark is dropped at once and the rows follow from the event loop.
                table.KeepShown(-1);
                // Both conditions are asked again when the call runs: by then another edit may
                // have marked a new journey to keep, or the filter may be off. With this as its
                // context, the call is dropped if the window is gone.
                QTimer::singleShot(0, this, [this] {
                    if (m_session.Table().KeptShown() < 0 && m_session.Table().OnlyUnclassified()) {
                        m_model->Update();
                        UpdateState();
                    }
                });
            });
    // The button is made later, in BuildButtons. The member is read when the signal comes, so the
    // selection must not change before that.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_setSelected->setEnabled(m_tableView->selectionModel()->hasSelection()); });
}

void CLogbookWindow::BuildButtons(QHBoxLayout* row)
{
    m_setSelected = new QPushButton(QStringLiteral("Nastavit vy&braným..."), this);
    m_setSelected->setObjectName(QStringLiteral("setSelected"));
    m_setSelected->setEnabled(false); // until rows are selected
    m_same = new QPushButton(QStringLiteral("&Stejné pro stejný cíl"), this);
    m_same->setObjectName(QStringLiteral("sameForDestination"));
    m_same->setToolTip(
        QStringLiteral("Účel a druh vybrané cesty dostanou všechny nezařazené cesty období se stejným cílem."));
    m_undoButton = new QPushButton(QStringLiteral("Z&pět"), this);
    m_undoButton->setObjectName(QStringLiteral("undo"));
    m_undoButton->setToolTip(QStringLiteral("Vrátí poslední změnu (Ctrl+Z)."));
    auto* print = new QPushButton(QStringLiteral("&Tisknout..."), this);
    print->setObjectName(QStringLiteral("print"));
    auto* preview = new QPushButton(QStringLiteral("Ná&hled na tisk"), this);
    preview->setObjectName(QStringLiteral("preview"));
    auto* close = new QPushButton(QStringLiteral("Zavřít"), this);
    close->setObjectName(QStringLiteral("close"));
    // In a dialog a push button is an auto-default by itself, and Enter in the make field would
    // press one of them.
    for (QPushButton* b : {m_setSelected, m_same, m_undoButton, print, preview, close})
        b->setAutoDefault(false);
    connect(m_setSelected, &QPushButton::clicked, this, &CLogbookWindow::AskSetForSelected);
    // Works from the current cell, not from the selection, as UpdateState does when it enables the
    // button.
    connect(m_same, &QPushButton::clicked, this, [this] {
        const QModelIndex i = m_tableView->currentIndex();
        if (i.isValid())
            SameForDestination(i.row());
    });
    connect(m_undoButton, &QPushButton::clicked, this, &CLogbookWindow::Undo);
    connect(print, &QPushButton::clicked, this, [this] { Print(false); });
    connect(preview, &QPushButton::clicked, this, [this] { Print(true); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    connect(undoKey, &QShortcut::activated, this, &CLogbookWindow::Undo);

    row->addWidget(m_setSelected);
    row->addWidget(m_same);
    row->addWidget(m_undoButton);
    row->addStretch(1);
    row->addWidget(print);
    row->addWidget(preview);
    row->addWidget(close);
}

void CLogbookWindow::FitToScreen(int contentsMargin)
{
    // As it was left, else as wide as the columns; never beyond the screen
    // (a larger font or scale would put "Zavřít" out of reach).
    const LogbookWindowSettings kept = LogbookWindowSetting();
    QSize size(kept.width, kept.height);
    // True when either side is zero or less, so a size kept only in part is not used.
    if (size.isEmpty()) {
        // The columns, the table's frame and its scroll bar: the note shows
        // without scrolling sideways.
        int wide = 2 * contentsMargin + 2 * m_tableView->frameWidth() +
                   m_tableView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tableView) + 4;
        for (int c = 0; c < CLogbookTable::kColumnCount; ++c)
            wide += m_tableView->columnWidth(c);
        size = QSize(std::max(wide, 900), 600);
    }
    // The screen has the last word, so its limit comes after the minimum. With 1366 x 768
    // available, a kept 1600 x 900 becomes 1326 x 708.
    size = size.expandedTo(minimumSizeHint());
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        size = size.boundedTo(QSize(room.width() - 40, room.height() - 60));
    }
    resize(size);
}

// --- the document ------------------------------------------------------------------------

void CLogbookWindow::OnInitialUpdate()
{
    // Without a car the session stays as it was; the model's cells show nothing, because the
    // document's car is no longer m_car.
    if (!m_doc.m_car)
        return;
    // The period of the document that was shown is kept for it.
    if (m_shown)
        Remember();
    // From here the model shows cells again, so the session must be started on the same car before
    // anything reads them. SetPeriod comes last, as its Reload needs both.
    m_car = m_doc.m_car.get();
    m_session.Start(*m_car);
    m_plate->setText(PlateText(*m_car));
    m_make->setText(U(m_car->m_make));
    FillPurposes();
    SetPeriod(CLogbookSession::StartPeriod(*m_car, LogbookPeriodSetting(m_doc.GetPathName()), m_today));
}

void CLogbookWindow::OnUpdate()
{
    if (m_changing)
        return; // the window's own change, shown already
    // Another car object means another document content: the plate, the make, the purposes and the
    // period are all taken anew, not just the rows.
    if (m_doc.m_car.get() != m_car) {
        OnInitialUpdate();
        return;
    }
    // A make being typed is not overwritten by a change that comes from elsewhere.
    if (!m_make->hasFocus())
        m_make->setText(U(m_car->m_make));
    Reload();
}

void CLogbookWindow::Changed()
{
    // The window is itself one of the document's views, so UpdateAllViews comes back to OnUpdate.
    // Without the flag that would call Reload, which drops the journey kept shown and the result
    // text just set.
    m_changing = true;
    m_doc.UpdateAllViews();
    m_changing = false;
}

void CLogbookWindow::Remember()
{
    LogbookWindowSettings kept;
    kept.width = width();
    kept.height = height();
    // One width for each column in their order, as BuildTable expects them when it reads the list
    // back.
    for (int c = 0; c < CLogbookTable::kColumnCount; ++c)
        kept.columns.push_back(m_tableView->columnWidth(c));
    SaveLogbookWindowSettings(kept, m_doc.GetPathName(), Period());
}

void CLogbookWindow::showEvent(QShowEvent* event)
{
    m_shown = true;
    QDialog::showEvent(event);
}

void CLogbookWindow::closeEvent(QCloseEvent* event)
{
    // A make still being typed is carried out before the window goes. A refused one is told to the
    // user, but the closing goes on.
    CommitMake();
    if (m_shown)
        Remember();
    // Cleared so that the destructor does not keep the settings a second time; showEvent sets it
    // again if the window is reopened.
    m_shown = false;
    QDialog::closeEvent(event);
}

// --- the period and the rows ------------------------------------------------------------

void CLogbookWindow::SetPeriod(const SummaryPeriod& p)
{
    // The period lives in the picker alone; Reload reads it back through Period().
    m_period->SetPeriod(p);
    Reload();
}

SummaryPeriod CLogbookWindow::Period() const { return m_period->Period(); }

void CLogbookWindow::ChooseQuick(QuickPeriod choice) { SetPeriod(QuickChoice(choice, m_today)); }

void CLogbookWindow::SetOnlyUnclassified(bool only)
{
    // When called from code, ticking the box sends toggled, which calls this method again with the
    // box and the argument equal. That second pass sets the filter and loads the rows, so the
    // first one leaves them alone.
    if (m_onlyUnclassified->isChecked() != only) {
        m_onlyUnclassified->setChecked(only); // comes back here through the signal
        return;
    }
    m_session.Table().SetOnlyUnclassified(only);
    Reload();
}

void CLogbookWindow::Reload()
{
    // The focus stays in the table when it was there (an editor that the
    // new rows close hands it back to the table, not to the next widget).
    QWidget* focus = QApplication::focusWidget();
    const bool inTable = focus && (focus == m_tableView || m_tableView->isAncestorOf(focus));
    CLogbookTable& table = m_session.Table();
    // Before the rows are built, so that the filter alone decides about them and no journey stays
    // from an earlier edit.
    table.KeepShown(-1);
    m_session.ClearResult();
    const int oldRow = m_tableView->currentIndex().row();
    // With no current cell the column is -1, which becomes the first column.
    const int oldColumn = std::max(0, m_tableView->currentIndex().column());
    // Taken before the rebuild, since afterwards the old row number may stand for another journey.
    const int oldJourney = table.IndexOf(oldRow);
    table.SetPeriod(Period());
    m_model->Reload();
    if (table.RowCount() > 0) {
        // The same journey where it is still shown, else the row where it was
        // (the next one, when a classified journey left the filtered rows).
        const int same = oldJourney >= 0 ? table.RowOf(oldJourney) : -1;
        // With the cursor on row 7 and only 5 rows left, a journey no longer shown gives row 4.
        // With no cursor before, -1 becomes row 0.
        const int row = same >= 0 ? same : std::clamp(oldRow, 0, table.RowCount() - 1);
        m_tableView->setCurrentIndex(m_model->index(row, oldColumn));
    }
    if (inTable)
        m_tableView->setFocus();
    UpdateState();
}

void CLogbookWindow::UpdateState()
{
    // Called after each change of rows, cursor or undo list, so that the status line and the
    // buttons agree with the table.
    const QModelIndex current = m_tableView->currentIndex();
    m_count->setText(U(m_session.StatusText(current.row())));
    m_undoButton->setEnabled(CanUndo());
    m_setSelected->setEnabled(m_tableView->selectionModel()->hasSelection());
    // Greyed out where it would change nothing.
    m_same->setEnabled(current.isValid() && m_session.CanSameForDestination(current.row()));
}

bool CLogbookWindow::ShowInList(int row)
{
    CCar* car = m_doc.m_car.get();
    const int index = m_session.Table().IndexOf(row);
    // The tests come in this order so that ShowJourneyInList gets only a valid index, and the car
    // the table was built from.
    if (!car || car != m_car || index < 0 || !ShowJourneyInList(*car, index))
        return false;
    // The other views hear of the change before the scroll position is worked out.
    Changed();
    if (m_view) {
        const int y = 30 + 16 * car->m_selected;
        const QPoint pos = m_view->GetScrollPosition();
        const int height = m_view->viewport()->height();
        // A line that is wholly visible leaves the view where the user has it. Near the top the
        // target is held at 0.
        if (y < pos.y() || y + 16 > pos.y() + height)
            m_view->ScrollToPosition(QPoint(pos.x(), std::max(0, y - height / 2)));
    }
    // The main window comes forward with the journey shown.
    if (QWidget* main = m_view ? m_view->window() : parentWidget()) {
        main->raise();
        main->activateWindow();
    }
    return true;
}

// --- printing ------------------------------------------------------------------------

CPrintService& CLogbookWindow::Printing()
{
    // Without a main view null is passed for its print service, along with m_ownPrinting, which
    // belongs to this window and is let go with it.
    return PrintServiceOf(m_view ? m_view->PrintService() : nullptr, m_ownPrinting, this);
}

void CLogbookWindow::Print(bool preview)
{
    // A make still being typed goes into the document first, so that the print shows it, unless it
    // is refused.
    CommitMake();
    const CCar* car = m_doc.m_car.get();
    if (!car)
        return;
    CPrintService& printing = Printing();
    const SummaryPeriod period = Period();
    // Lives to the end of the method and so spans the whole of PrintOrPreview.
    CLandscapeForLogbook landscape(printing.Printer());
    // The car pointer and the period are copied, but the print service is held by reference, so
    // paint must not be kept beyond the service or the car.
    auto paint = [&printing, car, period](QPrinter& p) {
        if (PrintLogbookOn(p, *car, period).status == PrintResult::Refused)
            printing.Ui().ShowError(QStringLiteral("Failed to start the print job."));
    };
    // PrintOrPreview wants a page number it can refer to; with no main view to hold one, a local
    // serves for the length of the call.
    int dummy = 1;
    int& pages = m_view ? m_view->m_previewPages : dummy;
    printing.PrintOrPreview(preview, pages, QStringLiteral("Náhled tisku: Kniha jízd"), paint);
}
