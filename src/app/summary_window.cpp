/*
 * Shows the journeys of a period summed up by month, driver or another key, counted on a thread of
 * its own. Recount hands the car, grouping and period to m_job; the result returns through a
 * queued call to Show, which drops outdated counts and puts the accepted one into CSummaryModel.
 * Two tables share that model through row filters, one for the groups and one for the totals.
 * Commands of the main window pause the job, because it reads the same car. Printing, CSV export
 * and the jump to the journey list work from the summary last shown.
 */
#include "app/summary_window.h"

#include "app/period_picker.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QComboBox>
#include <QDateEdit>
#include <algorithm>
#include <vector>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "dialogs/logbook_records.h"
#include "app/main_frame.h"
#include "dialogs/qt_journey_dialogs.h"
#include "dialogs/qt_save_text.h"
#include "doc/jizdopis_doc.h"
#include "exchange/journey_csv.h"
#include "exchange/summary_format.h"
#include "view/qt_jizdopis_view.h"
#include "view/qt_print_commands.h"
#include "view/qt_summary_print_job.h"

namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// Indexed by the numeric value of SummaryGrouping, as are the entries of the m_by box. A new
// grouping needs a text at the same position in both.
const char* const kKeyHeaders[] = {"Měsíc", "Řidič", "Typ cesty", "Den", "Druh jízdy"};

} // namespace

// --- the table ---------------------------------------------------------------------

void CSummaryModel::SetSummary(std::shared_ptr<const CSummary> summary)
{
    // The reset makes both filters and both tables read everything anew, headings included. It
    // also clears the current row, which is why Show notes that row beforehand.
    beginResetModel();
    m_summary = std::move(summary);
    endResetModel();
}

int CSummaryModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_summary)
        return 0;
    // One row more than there are groups, for the totals: 3 groups give 4 rows, and a summary
    // without groups still has its totals row.
    return static_cast<int>(m_summary->groups.size()) + 1;
}

int CSummaryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 11; }

QVariant CSummaryModel::data(const QModelIndex& index, int role) const
{
    if (!m_summary || !index.isValid())
        return QVariant();
    const int row = index.row();
    const bool totals = row == static_cast<int>(m_summary->groups.size());
    if (role == Qt::FontRole && totals) {
        QFont f;
        f.setBold(true);
        return f;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                                       : Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    // The test for totals has to come first: that row's number equals groups.size(), so using it
    // as an index would reach past the end.
    const SummaryTotals& t = totals ? m_summary->total : m_summary->groups[static_cast<std::size_t>(row)].totals;
    switch (index.column()) {
    case 0:
        return totals ? QStringLiteral("Celkem")
                      : U(GroupDisplayKey(m_summary->by, m_summary->groups[static_cast<std::size_t>(row)].key));
    case 1: return QString::number(t.journeys);
    case 2: return QString::number(t.distance);
    case 3: return U(FormatHours(t.duration));
    case 4: return QString::number(t.outsideJourneys);
    case 5: return QString::number(t.outsideDistance);
    case 6: return QString::number(t.businessDistance);
    case 7: return QString::number(t.privateDistance);
    case 8: return QString::number(t.unclassifiedDistance);
    case 9: return U(FormatShare(BusinessShare(t)));
    case 10: return U(FormatShare(BusinessShareOfClassified(t)));
    default: return QVariant();
    }
}

QVariant CSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        // The two shares differ in what they divide by. Going by these texts, 60 km business, 20
        // km private and 20 km unclassified make 60 % in column 9 and 75 % in column 10.
        if (section == 9)
            return QStringLiteral("Služební km ze všech km období, nezařazené jízdy započteny");
        if (section == 10)
            return QStringLiteral("Služební km ze zařazených km (služebních a soukromých)");
        return QVariant();
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    // Follows the grouping of the summary shown, not the one in the combo box, which may already
    // be ahead while a count runs. Before the first summary the month's heading is used.
    case 0: return QString::fromUtf8(kKeyHeaders[static_cast<int>(m_summary ? m_summary->by : SummaryGrouping::Month)]);
    case 1: return QStringLiteral("Cest");
    case 2: return QStringLiteral("Km");
    case 3: return QStringLiteral("Doba jízdy");
    case 4: return QStringLiteral("Cest mimo prac. dobu");
    case 5: return QStringLiteral("Km mimo prac. dobu");
    case 6: return QStringLiteral("Km služebně");
    case 7: return QStringLiteral("Km soukromě");
    case 8: return QStringLiteral("Km nezařazené");
    case 9: return QStringLiteral("Podíl služebních");
    case 10: return QStringLiteral("Podíl ze zařazených");
    default: return QVariant();
    }
}

// --- the window ----------------------------------------------------------------------

namespace {

// The rows of the summary's model that one view shows: the groups, or the
// totals row (the model's last).
class CRowsProxy : public QSortFilterProxyModel {
public:
    CRowsProxy(bool totals, QObject* parent) : QSortFilterProxyModel(parent), m_totals(totals) {}

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // With 4 source rows, row 3 passes the totals filter and rows 0 to 2 pass the other. Since
        // only the last row is dropped, a row number in the groups table is also the index into
        // groups, and ShowGroupInList relies on that.
        const bool last = row == sourceModel()->rowCount(parent) - 1;
        return last == m_totals;
    }

private:
    bool m_totals;
};

} // namespace

// The first count starts with the constructor's last statement, when the controls that Recount and
// Show touch exist. The job's callback posts its call with this window as the context, so a call
// still queued when the window is destroyed is dropped.
CSummaryWindow::CSummaryWindow(CJizdopisDoc& doc, CJizdopisView* view, QWidget* parent) :
    QDialog(parent),
    m_doc(doc),
    m_view(view),
    m_today(Today()),
    m_job([this](std::shared_ptr<const CSummary> summary, unsigned generation) {
        // Reported on the counting thread: shown on the window's.
        QMetaObject::invokeMethod(
            this, [this, summary, generation] { Show(summary, generation); }, Qt::QueuedConnection);
    })
{
    setObjectName(QStringLiteral("SummaryWindow"));
    setWindowTitle(QStringLiteral("Přehled cest"));
    // A window of its own beside the main window: no minimize button (the
    // window manager would take the main window along), maximize to see more.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(false);

    // The period: two dates, each of which may be left open, and the quick choices.
    m_period = new CPeriodPicker(m_today, this);

    m_by = new QComboBox(this);
    m_by->setObjectName(QStringLiteral("by"));
    // The position of each entry is the SummaryGrouping value it stands for; SetGrouping and
    // Recount cast between the two without a lookup.
    m_by->addItem(QStringLiteral("po měsících"));
    m_by->addItem(QStringLiteral("po řidičích"));
    m_by->addItem(QStringLiteral("po typech cest"));
    m_by->addItem(QStringLiteral("po dnech"));
    m_by->addItem(QStringLiteral("podle druhu jízdy"));
    auto* byLabel = new QLabel(QStringLiteral("&Seskupit:"), this);
    byLabel->setBuddy(m_by);
    m_by->setAccessibleName(QStringLiteral("Seskupit"));

    m_period->DatesRow()->addWidget(byLabel);
    m_period->DatesRow()->addWidget(m_by);
    m_period->DatesRow()->addStretch(1);
    m_period->QuickRow()->addStretch(1);

    // The groups scroll; the totals row stays below them in sight.  Both
    // views show the same model, with the same column widths.
    m_model = new CSummaryModel(this);
    m_groupRows = new CRowsProxy(false, this);
    m_groupRows->setSourceModel(m_model);
    m_totalsRow = new CRowsProxy(true, this);
    m_totalsRow->setSourceModel(m_model);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("groups"));
    m_table->setAccessibleName(QStringLiteral("Skupiny cest"));
    m_table->setModel(m_groupRows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through its cells, as the tab
    // order set further down expects.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Must follow the call for all columns, which would turn column 0 back to Interactive, and
    // must follow setModel, since the column has to exist before its mode can be set.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    // Shown even when the groups fit, so that the strip reserved beside the totals row is right in
    // both cases.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setToolTip(QStringLiteral("Dvojklik nebo Enter na měsíci či dni ukáže jeho první cestu v seznamu."));
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ShowGroupInList(i.row()); });
    m_table->installEventFilter(this);

    m_totals = new QTableView(this);
    m_totals->setObjectName(QStringLiteral("totals"));
    m_totals->setAccessibleName(QStringLiteral("Celkem"));
    m_totals->setModel(m_totalsRow);
    m_totals->setFocusPolicy(Qt::NoFocus);
    m_totals->setSelectionMode(QAbstractItemView::NoSelection);
    m_totals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_totals->horizontalHeader()->hide();
    m_totals->verticalHeader()->hide();
    m_totals->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_totals->verticalHeader()->setDefaultSectionSize(m_table->verticalHeader()->defaultSectionSize());
    m_totals->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totals->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_totals->setFixedHeight(m_totals->verticalHeader()->defaultSectionSize() + 2 * m_totals->frameWidth());
    // The columns of the totals follow those of the groups, scrolled alike.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { m_totals->setColumnWidth(column, size); });
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, m_totals->horizontalScrollBar(),
            &QScrollBar::setValue);
    auto* totalsRow = new QHBoxLayout;
    totalsRow->setSpacing(0);
    totalsRow->addWidget(m_totals, 1);
    // Under the groups' scroll bar: nothing, so that the columns line up.
    totalsRow->addSpacing(m_table->verticalScrollBar()->sizeHint().width());
    auto* tables = new QVBoxLayout;
    tables->setSpacing(0);
    tables->addWidget(m_table, 1);
    tables->addLayout(totalsRow);

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("state"));

    auto* print = new QPushButton(QStringLiteral("&Tisknout..."), this);
    auto* preview = new QPushButton(QStringLiteral("Ná&hled na tisk"), this);
    m_printJourneys = new QPushButton(QStringLiteral("Tisknout &cesty období..."), this);
    m_previewJourneys = new QPushButton(QStringLiteral("Náh&led cest období"), this);
    auto* csv = new QPushButton(QStringLiteral("&Exportovat do CSV..."), this);
    auto* close = new QPushButton(QStringLiteral("&Zavřít"), this);
    print->setObjectName(QStringLiteral("print"));
    preview->setObjectName(QStringLiteral("preview"));
    // Named apart from the main window's commands of the same text.
    print->setAccessibleName(QStringLiteral("Tisknout přehled..."));
    preview->setAccessibleName(QStringLiteral("Náhled na tisk přehledu"));
    m_printJourneys->setObjectName(QStringLiteral("printJourneys"));
    m_previewJourneys->setObjectName(QStringLiteral("previewJourneys"));
    csv->setObjectName(QStringLiteral("exportCsv"));
    close->setObjectName(QStringLiteral("close"));
    // Buttons in a dialog are auto-default otherwise, and Enter pressed in a date field or in the
    // table could then set off one of them.
    for (QPushButton* b : {print, preview, m_printJourneys, m_previewJourneys, csv, close})
        b->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] { PrintSummary(false); });
    connect(preview, &QPushButton::clicked, this, [this] { PrintSummary(true); });
    connect(m_printJourneys, &QPushButton::clicked, this, &CSummaryWindow::PrintJourneys);
    connect(m_previewJourneys, &QPushButton::clicked, this, &CSummaryWindow::PreviewJourneys);
    connect(csv, &QPushButton::clicked, this, &CSummaryWindow::ExportCsv);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QGridLayout;
    buttons->addWidget(print, 0, 0);
    buttons->addWidget(preview, 0, 1);
    buttons->addWidget(csv, 0, 2);
    buttons->addWidget(m_printJourneys, 1, 0);
    buttons->addWidget(m_previewJourneys, 1, 1);
    buttons->setColumnStretch(3, 1);
    buttons->addWidget(close, 1, 4);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_period);
    layout->addLayout(tables, 1);
    layout->addWidget(m_state);
    layout->addLayout(buttons);
    resize(1100, 480);

    // Tab goes through the controls as they stand: left to right, top down.
    QList<QWidget*> order = m_period->DateControls();
    order << m_by << m_period->QuickButtons();
    order << m_table << print << preview << csv << m_printJourneys << m_previewJourneys << close;
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(m_period, &CPeriodPicker::changed, this, [this] {
        if (!m_updating)
            Recount();
    });
    connect(m_period, &CPeriodPicker::quickChosen, this, &CSummaryWindow::ChooseQuick);
    connect(m_by, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            Recount();
    });

    // A command of the main window may change the journeys the job reads:
    // the count stops first and starts again after it.
    if (auto* frame = qobject_cast<CMainFrame*>(parent)) {
        connect(frame, &CMainFrame::commandStarting, this, [this] { m_job.Pause(); });
        connect(frame, &CMainFrame::commandFinished, this, [this] {
            // Resume stands first so that it is also called for a hidden window; the other way
            // round, the job would stay paused there. What a hidden window misses is made up in
            // showEvent.
            if (m_job.Resume() && isVisible())
                Recount(); // a hidden window counts when it is shown again
        });
    }

    // This month to begin with: what a logbook is most often asked about.
    ChooseQuick(QuickPeriod::ThisMonth);
}

// Tries the right side of the main window, then the left, and at last the screen's right edge,
// where the two overlap. On a screen 1920 wide with the main window over 0 to 999 and this one
// 1100 wide, the right side would end at 2100 and the left would start at -1100, so x becomes 1920
// - 1100 = 820.
void CSummaryWindow::PlaceBeside(QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    const QRect main = mainWindow->frameGeometry();
    const QScreen* screen = mainWindow->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(main.topLeft(), QSize(1280, 1024));
    const QSize size = frameGeometry().size().expandedTo(this->size());
    QPoint at(main.right() + 1, main.top());
    if (at.x() + size.width() > avail.right() + 1) {
        if (main.left() - size.width() >= avail.left())
            at.setX(main.left() - size.width());
        else
            at.setX(std::max(avail.left(), avail.right() + 1 - size.width()));
    }
    // For a window taller than the screen the lower limit would exceed the upper one, which
    // std::clamp does not allow. The inner max prevents that, and the window then starts at the
    // top of the screen.
    at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - size.height())));
    move(at);
}

void CSummaryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Makes up for counts that were due while the window was hidden. If a command has the job
    // paused, nothing starts here; the commandFinished handler counts once the command is over.
    if (m_job.Stale() && !m_job.Paused())
        Recount();
}

bool CSummaryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_table->currentIndex().isValid()) {
            ShowGroupInList(m_table->currentIndex().row());
            // The key counts as used even when ShowGroupInList found nothing to show, so neither
            // the table nor the dialog acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSummaryWindow::FitColumns()
{
    // Each column as wide as its widest text, the totals' included; the
    // first takes what room is left.
    QHeaderView* header = m_table->horizontalHeader();
    // Starts at 1, because the stretched column 0 gets its width from the header and not from
    // setColumnWidth.
    for (int c = 1; c < m_model->columnCount(); ++c) {
        // QTableView makes sizeHintForColumn protected while its base class has it public, hence
        // the pointers to the base.
        const QAbstractItemView* groups = m_table;
        const QAbstractItemView* totals = m_totals;
        const int width =
            std::max({header->sectionSizeHint(c), groups->sizeHintForColumn(c), totals->sizeHintForColumn(c)});
        m_table->setColumnWidth(c, width);
    }
    // sectionResized tells only of changes, so the widths that stayed the same are copied here,
    // along with what the stretch left for column 0.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_totals->setColumnWidth(c, header->sectionSize(c));
    // The first column shows its names whole: the window grows by what it
    // lacks, within the screen.
    const QAbstractItemView* groups = m_table;
    const QAbstractItemView* totals = m_totals;
    const int key = std::max({header->sectionSizeHint(0), groups->sizeHintForColumn(0), totals->sizeHintForColumn(0)});
    const int lack = key - header->sectionSize(0);
    if (lack > 0 && isVisible()) {
        const QScreen* s = screen();
        // The widest content that still fits the screen with the window's frame: 1920 available
        // less 4 of frame gives 1916, so a width of 1100 lacking 50 grows to 1150. The max in the
        // next line keeps a window already wider than that from shrinking.
        const int most = s ? s->availableGeometry().width() - (frameGeometry().width() - width()) : width() + lack;
        resize(std::min(width() + lack, std::max(width(), most)), height());
    }
}

// The job's callback uses this window, so the job is stopped while the window's members still
// exist.
CSummaryWindow::~CSummaryWindow() { m_job.Stop(); }

void CSummaryWindow::SetPeriod(const SummaryPeriod& p)
{
    m_period->SetPeriod(p);
    // The picker emits nothing when it is set from code, so the count has to be started here.
    Recount();
}

SummaryPeriod CSummaryWindow::Period() const { return m_period->Period(); }

void CSummaryWindow::SetGrouping(SummaryGrouping by)
{
    // Choosing the grouping that is already set emits no signal and therefore starts no count.
    m_by->setCurrentIndex(static_cast<int>(by)); // counts again through the signal
}

void CSummaryWindow::ChooseQuick(QuickPeriod choice)
{
    SetPeriod(QuickChoice(choice, m_today));
}

void CSummaryWindow::Recount()
{
    const CCar* car = m_doc.m_car.get();
    if (!car) {
        m_job.Stop();
        return;
    }
    const auto by = static_cast<SummaryGrouping>(std::max(0, m_by->currentIndex()));
    // The tables keep showing the previous summary until Show replaces it; only the state line
    // tells of the count.
    if (m_job.Start(*car, by, Period()))
        m_state->setText(QStringLiteral("Počítám…"));
}

void CSummaryWindow::Show(std::shared_ptr<const CSummary> summary, unsigned generation)
{
    // Results wait in the event queue, so one from an older count can still arrive after a newer
    // count has begun. Its generation number gives it away.
    if (!m_job.Accept(generation))
        return; // a later choice is being counted
    // The same choice counted again (after a command): the row and the
    // scrolling stay where they were.
    const CSummary* before = m_model->Summary();
    // The comparison has to happen before SetSummary, which lets go of the model's old summary;
    // before must not be used after that.
    const bool same = before && before->by == summary->by && before->period == summary->period;
    // Also read before the reset. With no current row this is -1, and nothing gets selected
    // afterwards.
    const int row = same ? m_table->currentIndex().row() : -1;
    const int scroll = same ? m_table->verticalScrollBar()->value() : 0;
    m_model->SetSummary(std::move(summary));
    const CSummary& s = *m_model->Summary();
    FitColumns();
    // The new count may have fewer groups: if row 5 was current and only 4 groups remain, none is
    // selected.
    if (row >= 0 && row < m_groupRows->rowCount())
        m_table->setCurrentIndex(m_groupRows->index(row, 0));
    // Comes after setCurrentIndex, which scrolls by itself to bring the current row into sight.
    // For a changed choice the value is 0, the top of the table.
    m_table->verticalScrollBar()->setValue(scroll);
    QString state = QStringLiteral("Období: %1").arg(U(PeriodText(s.period)));
    if (s.period.HasNoDays())
        state += QStringLiteral(" — ") + U(kNoDaysNote);
    m_state->setText(state);
    m_printJourneys->setEnabled(s.firstIndex >= 0);
    m_previewJourneys->setEnabled(s.firstIndex >= 0);
    if (summaryShown)
        summaryShown();
}

// Selects the first journey of a group in the main window's list and returns whether it could. The
// row is an index into groups, so the totals row is refused, its number being groups.size(). Only
// month and day groups lead to the list; for the other groupings the answer is false.
bool CSummaryWindow::ShowGroupInList(int row)
{
    const CSummary* s = Summary();
    CCar* car = m_doc.m_car.get();
    // While a count runs, the rows may name journeys that have changed.
    if (!s || !car || m_job.Counting() || row < 0 || row >= static_cast<int>(s->groups.size()))
        return false;
    if (s->by != SummaryGrouping::Month && s->by != SummaryGrouping::Day)
        return false;
    if (!ShowJourneyInList(*car, s->groups[static_cast<std::size_t>(row)].firstIndex))
        return false;
    // The views take in the new selection before the list is scrolled to it.
    m_doc.UpdateAllViews();
    if (m_view) {
        // Scroll the list so that the selected row is in sight.
        m_view->ScrollToRow(car->m_selected);
        // The main window comes forward when this window covers it.
        QWidget* main = m_view->window();
        // When the two windows stand side by side, as PlaceBeside puts them if there is room,
        // their frames do not intersect and this window stays active.
        if (main != this && main->frameGeometry().intersects(frameGeometry())) {
            main->raise();
            main->activateWindow();
        }
    }
    return true;
}

CPrintService& CSummaryWindow::Printing()
{
    return PrintServiceOf(m_view ? m_view->PrintService() : nullptr, m_ownPrinting, this);
}

void CSummaryWindow::PrintSummary(bool preview)
{
    const CCar* car = m_doc.m_car.get();
    if (!Summary() || !car)
        return;
    CPrintService& printing = Printing();
    // Copied into the paint function, because a count finishing while the preview is open would
    // replace the model's summary. The pages drawn thus stay those of the summary the user asked
    // for.
    const CSummary summary = *Summary();
    const std::string plate = car->m_plate;
    const std::string footer = HistoryFooter(*car);
    auto paint = [&printing, summary, plate, footer](QPrinter& p) {
        if (PrintSummaryOn(p, summary, plate, footer).status == PrintResult::Refused)
            printing.Ui().ShowError(QStringLiteral("Failed to start the print job."));
    };
    int dummy = 1;
    // The page number is passed by reference, so without a view a local variable takes its place;
    // it lives until the call below returns.
    int& pages = m_view ? m_view->m_previewPages : dummy;
    printing.PrintOrPreview(preview, pages, QStringLiteral("Náhled tisku: Přehled cest"), paint);
}

void CSummaryWindow::PrintJourneys()
{
    const CCar* car = m_doc.m_car.get();
    if (!Summary() || !car)
        return;
    if (Summary()->firstIndex < 0) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("V období nejsou žádné cesty."));
        return;
    }
    CPrintService& printing = Printing();
    // Cancelling the dialog ends the command quietly; the message below is only for a job that was
    // refused.
    if (!printing.Ui().RunPrintDialog(printing.Printer()))
        return;
    if (PrintPeriodOn(printing.Printer(), *car, *Summary()).status == PrintResult::Refused)
        printing.Ui().ShowError(QStringLiteral("Failed to start the print job."));
}

void CSummaryWindow::PreviewJourneys()
{
    const CCar* car = m_doc.m_car.get();
    // An empty period opens no preview and gives no message; PrintJourneys is the one that tells
    // the user.
    if (!Summary() || !car || Summary()->firstIndex < 0)
        return;
    CPrintService& printing = Printing();
    const CSummary summary = *Summary();
    int dummy = 1;
    int& pages = m_view ? m_view->m_previewPages : dummy;
    const bool print = printing.Ui().RunPreview(
        printing.Printer(), pages,
        [&printing, car, summary](QPrinter& p) {
            if (PrintPeriodOn(p, *car, summary).status == PrintResult::Refused)
                printing.Ui().ShowError(QStringLiteral("Failed to start the print job."));
        },
        QStringLiteral("Náhled tisku: Cesty období"));
    // The preview's Print button: printed as "Tisknout cesty období" prints.
    if (print)
        PrintJourneys();
}

// Writes the summary last shown, with its own grouping and period, even if the controls have been
// changed since and a new count is still running. Before the first summary there is nothing to
// write.
void CSummaryWindow::ExportCsv()
{
    if (!Summary())
        return;
    const CSummary& summary = *Summary();
    SaveTextAs(this, QStringLiteral("Exportovat přehled"), QStringLiteral("CSV"), QStringLiteral("csv"),
               QStringLiteral("prehled.csv"), [&summary] { return SummaryToCsvForPeople(summary); }, windowTitle());
}
