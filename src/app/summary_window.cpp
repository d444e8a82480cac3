#include "app/summary_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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

#include "dialogs/qt_save_text.h"
#include "doc/jizdopis_doc.h"
#include "exchange/journey_csv.h"
#include "exchange/summary_format.h"
#include "view/jizdopis_view.h"
#include "view/print_commands.h"
#include "view/summary_print_job.h"

namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

QDate ToQDate(const CDate& d) { return QDate(d.year, d.month, d.day); }
CDate FromQDate(const QDate& d) { return CDate{d.year(), d.month(), d.day()}; }

const char* const kKeyHeaders[] = {"Měsíc", "Řidič", "Typ cesty", "Den"};

} // namespace

// --- the table ---------------------------------------------------------------------

void CSummaryModel::SetSummary(std::shared_ptr<const CSummary> summary)
{
    beginResetModel();
    m_summary = std::move(summary);
    endResetModel();
}

int CSummaryModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_summary)
        return 0;
    return static_cast<int>(m_summary->groups.size()) + 1;
}

int CSummaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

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
    default: return QVariant();
    }
}

QVariant CSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0: return QString::fromUtf8(kKeyHeaders[static_cast<int>(m_summary ? m_summary->by : SummaryGrouping::Month)]);
    case 1: return QStringLiteral("Cest");
    case 2: return QStringLiteral("Km");
    case 3: return QStringLiteral("Doba jízdy");
    case 4: return QStringLiteral("Cest mimo prac. dobu");
    case 5: return QStringLiteral("Km mimo prac. dobu");
    default: return QVariant();
    }
}

// --- the window ----------------------------------------------------------------------

CSummaryWindow::CSummaryWindow(CJizdopisDoc& doc, CJizdopisView* view, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_view(view), m_today(Today())
{
    setObjectName(QStringLiteral("SummaryWindow"));
    setWindowTitle(QStringLiteral("Přehled cest"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    // The period: two dates, each of which may be left open, and the quick choices.
    const QDate today = ToQDate(m_today);
    m_fromOn = new QCheckBox(QStringLiteral("&Od:"), this);
    m_toOn = new QCheckBox(QStringLiteral("&Do:"), this);
    m_from = new QDateEdit(today, this);
    m_to = new QDateEdit(today, this);
    for (QDateEdit* e : {m_from, m_to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setMinimumDate(QDate(1900, 1, 1));
        e->setMaximumDate(QDate(9999, 12, 31));
    }
    m_fromOn->setObjectName(QStringLiteral("fromOn"));
    m_toOn->setObjectName(QStringLiteral("toOn"));
    m_from->setObjectName(QStringLiteral("from"));
    m_to->setObjectName(QStringLiteral("to"));

    auto* quick = new QHBoxLayout;
    const struct {
        const char* text;
        const char* name;
        QuickPeriod choice;
    } quicks[] = {
        {"Te&nto měsíc", "thisMonth", QuickPeriod::ThisMonth}, {"&Minulý měsíc", "lastMonth", QuickPeriod::LastMonth},
        {"Tento &rok", "thisYear", QuickPeriod::ThisYear},     {"Minulý ro&k", "lastYear", QuickPeriod::LastYear},
        {"&Vše", "all", QuickPeriod::All},
    };
    for (const auto& q : quicks) {
        auto* b = new QPushButton(QString::fromUtf8(q.text), this);
        b->setObjectName(QString::fromLatin1(q.name));
        b->setAutoDefault(false);
        const QuickPeriod choice = q.choice;
        connect(b, &QPushButton::clicked, this, [this, choice] { ChooseQuick(choice); });
        quick->addWidget(b);
    }
    quick->addStretch(1);

    m_by = new QComboBox(this);
    m_by->setObjectName(QStringLiteral("by"));
    m_by->addItem(QStringLiteral("po měsících"));
    m_by->addItem(QStringLiteral("po řidičích"));
    m_by->addItem(QStringLiteral("podle typu cesty"));
    m_by->addItem(QStringLiteral("po dnech"));
    auto* byLabel = new QLabel(QStringLiteral("&Seskupit:"), this);
    byLabel->setBuddy(m_by);

    auto* choices = new QGridLayout;
    choices->addWidget(m_fromOn, 0, 0);
    choices->addWidget(m_from, 0, 1);
    choices->addWidget(m_toOn, 0, 2);
    choices->addWidget(m_to, 0, 3);
    choices->addWidget(byLabel, 0, 4);
    choices->addWidget(m_by, 0, 5);
    choices->setColumnStretch(6, 1);

    m_model = new CSummaryModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("groups"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->setToolTip(QStringLiteral("Dvojklik na měsíc nebo den ukáže jeho první cestu v seznamu."));
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ShowGroupInList(i.row()); });

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("state"));

    auto* print = new QPushButton(QStringLiteral("&Tisknout..."), this);
    auto* preview = new QPushButton(QStringLiteral("Ná&hled na tisk"), this);
    m_printJourneys = new QPushButton(QStringLiteral("Tisknout &cesty období"), this);
    auto* csv = new QPushButton(QStringLiteral("&Exportovat do CSV..."), this);
    auto* close = new QPushButton(QStringLiteral("&Zavřít"), this);
    print->setObjectName(QStringLiteral("print"));
    preview->setObjectName(QStringLiteral("preview"));
    m_printJourneys->setObjectName(QStringLiteral("printJourneys"));
    csv->setObjectName(QStringLiteral("exportCsv"));
    close->setObjectName(QStringLiteral("close"));
    for (QPushButton* b : {print, preview, m_printJourneys, csv, close})
        b->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] { PrintSummary(false); });
    connect(preview, &QPushButton::clicked, this, [this] { PrintSummary(true); });
    connect(m_printJourneys, &QPushButton::clicked, this, &CSummaryWindow::PrintJourneys);
    connect(csv, &QPushButton::clicked, this, &CSummaryWindow::ExportCsv);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(preview);
    buttons->addWidget(m_printJourneys);
    buttons->addWidget(csv);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(quick);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_state);
    layout->addLayout(buttons);
    resize(780, 480);

    for (QCheckBox* c : {m_fromOn, m_toOn})
        connect(c, &QCheckBox::toggled, this, [this] {
            m_from->setEnabled(m_fromOn->isChecked());
            m_to->setEnabled(m_toOn->isChecked());
            if (!m_updating)
                Recount();
        });
    for (QDateEdit* e : {m_from, m_to})
        connect(e, &QDateEdit::dateChanged, this, [this] {
            if (!m_updating)
                Recount();
        });
    connect(m_by, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            Recount();
    });

    // This month to begin with: what a logbook is most often asked about.
    ChooseQuick(QuickPeriod::ThisMonth);
}

CSummaryWindow::~CSummaryWindow()
{
    Cancel();
}

void CSummaryWindow::SetPeriod(const SummaryPeriod& p)
{
    m_updating = true;
    m_fromOn->setChecked(p.from.has_value());
    m_toOn->setChecked(p.to.has_value());
    if (p.from)
        m_from->setDate(ToQDate(*p.from));
    if (p.to)
        m_to->setDate(ToQDate(*p.to));
    m_updating = false;
    Recount();
}

SummaryPeriod CSummaryWindow::Period() const
{
    SummaryPeriod p;
    if (m_fromOn->isChecked())
        p.from = FromQDate(m_from->date());
    if (m_toOn->isChecked())
        p.to = FromQDate(m_to->date());
    return p;
}

void CSummaryWindow::SetGrouping(SummaryGrouping by)
{
    m_by->setCurrentIndex(static_cast<int>(by)); // counts again through the signal
}

void CSummaryWindow::ChooseQuick(QuickPeriod choice)
{
    SetPeriod(QuickChoice(choice, m_today));
}

void CSummaryWindow::Cancel()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_worker.joinable())
        m_worker.join();
}

void CSummaryWindow::Recount()
{
    Cancel();
    const CCar* car = m_doc.m_car.get();
    if (!car)
        return;
    const unsigned generation = ++m_generation;
    const SummaryPeriod period = Period();
    const auto by = static_cast<SummaryGrouping>(std::max(0, m_by->currentIndex()));
    m_counting = true;
    m_state->setText(QStringLiteral("Počítám…"));
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    // The journeys do not change while the (modal) window is open; the
    // worker only reads them.
    m_worker = std::thread([this, car, by, period, cancel, generation] {
        auto summary = std::make_shared<CSummary>();
        if (!ComputeSummary(*car, by, period, *summary, [&cancel] { return cancel->load(); }))
            return;
        QMetaObject::invokeMethod(
            this, [this, summary, generation] { Show(summary, generation); }, Qt::QueuedConnection);
    });
}

void CSummaryWindow::Show(std::shared_ptr<const CSummary> summary, unsigned generation)
{
    if (generation != m_generation)
        return; // a later choice is being counted
    m_counting = false;
    if (m_worker.joinable())
        m_worker.join();
    m_model->SetSummary(std::move(summary));
    const CSummary& s = *m_model->Summary();
    m_state->setText(QStringLiteral("Období: %1").arg(U(PeriodText(s.period))));
    m_printJourneys->setEnabled(s.firstIndex >= 0);
    if (summaryShown)
        summaryShown();
}

bool CSummaryWindow::ShowGroupInList(int row)
{
    const CSummary* s = Summary();
    CCar* car = m_doc.m_car.get();
    if (!s || !car || row < 0 || row >= static_cast<int>(s->groups.size()))
        return false;
    if (s->by != SummaryGrouping::Month && s->by != SummaryGrouping::Day)
        return false;
    if (!ShowJourneyInList(*car, s->groups[static_cast<std::size_t>(row)].firstIndex))
        return false;
    m_doc.UpdateAllViews();
    if (m_view) {
        // Scroll the list so that the selected row is in sight.
        const int y = 30 + 16 * car->m_selected;
        const QPoint pos = m_view->GetScrollPosition();
        const int height = m_view->viewport()->height();
        if (y < pos.y() || y + 16 > pos.y() + height)
            m_view->ScrollToPosition(QPoint(pos.x(), std::max(0, y - height / 2)));
    }
    return true;
}

CPrintService& CSummaryWindow::Printing()
{
    // The printer and dialogs of the journeys' printout, when the view has them.
    if (m_view)
        if (auto* service = dynamic_cast<CPrintService*>(m_view->PrintService()))
            return *service;
    if (!m_ownPrinting)
        m_ownPrinting = std::make_unique<CPrintService>(CreateQtPrintUi(this));
    return *m_ownPrinting;
}

void CSummaryWindow::PrintSummary(bool preview)
{
    const CCar* car = m_doc.m_car.get();
    if (!Summary() || !car)
        return;
    CPrintService& printing = Printing();
    const CSummary summary = *Summary();
    const std::string plate = car->m_plate;
    const std::string footer = HistoryFooter(*car);
    auto paint = [&printing, summary, plate, footer](QPrinter& p) {
        if (PrintSummaryOn(p, summary, plate, footer).status == PrintResult::Refused)
            printing.Ui().ShowError(QStringLiteral("Failed to start the print job."));
    };
    if (preview) {
        int dummy = 1;
        int& pages = m_view ? m_view->m_previewPages : dummy;
        printing.Ui().RunPreview(printing.Printer(), pages, paint);
        return;
    }
    if (printing.Ui().RunPrintDialog(printing.Printer()))
        paint(printing.Printer());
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
    if (!printing.Ui().RunPrintDialog(printing.Printer()))
        return;
    if (PrintPeriodOn(printing.Printer(), *car, *Summary()).status == PrintResult::Refused)
        printing.Ui().ShowError(QStringLiteral("Failed to start the print job."));
}

void CSummaryWindow::ExportCsv()
{
    if (!Summary())
        return;
    const CSummary& summary = *Summary();
    SaveTextAs(this, QStringLiteral("Exportovat přehled"), QStringLiteral("CSV"), QStringLiteral("csv"),
               QStringLiteral("prehled.csv"), [&summary] { return SummaryToCsv(summary); }, windowTitle());
}
