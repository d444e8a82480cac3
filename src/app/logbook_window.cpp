#include "app/logbook_window.h"

#include "app/period_picker.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QTimer>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStringListModel>
#include <QVBoxLayout>

#include "doc/jizdopis_doc.h"
#include "doc/logbook_edit.h"
#include "model/car.h"
#include "model/history.h"
#include "model/text.h"
#include "view/qt_jizdopis_view.h"
#include "view/qt_logbook_print_job.h"
#include "view/qt_print_commands.h"

namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// Column widths in average characters: a destination has at most 25
// characters and a driver's name 20 (the origin is mostly a destination
// too); the note, last, takes the rest of the width.
constexpr int kWidths[CLogbookTable::kColumnCount] = {5, 12, 6, 6, 25, 25, 24, 11, 5, 9, 9, 20, 14};

// The purposes offered while typing are shown this wide at least (in
// average characters), not cut to the width of the cell.
constexpr int kPurposeListWidth = 50;

// The kind chosen in the table: besides the list, the letters the kind is
// typed with ("S" služební, "P" soukromá) choose it, also the key that
// opened the cell.
class CKindBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        JourneyKind kind;
        const QString text = event->text().trimmed();
        if (text.size() == 1 && text.at(0).isLetter() && (event->modifiers() & ~Qt::ShiftModifier) == 0 &&
            CLogbookTable::ParseKind(text.toStdString(), kind)) {
            setCurrentIndex(static_cast<int>(kind));
            return;
        }
        QComboBox::keyPressEvent(event);
    }
};

} // namespace

// --- the model -----------------------------------------------------------------------

void CLogbookModel::Reload()
{
    beginResetModel();
    m_table.Rebuild();
    endResetModel();
}

void CLogbookModel::Update()
{
    std::vector<int> shown = m_table.Shown();
    m_table.Rebuild();
    const std::vector<int> after = m_table.Shown();
    auto within = [](const std::vector<int>& small, const std::vector<int>& large) {
        return std::includes(large.begin(), large.end(), small.begin(), small.end());
    };
    if (within(after, shown)) {
        // Rows gone, each told while the table shows the rows as they are.
        m_table.SetShown(shown);
        for (int row = static_cast<int>(shown.size()) - 1; row >= 0; --row) {
            if (std::binary_search(after.begin(), after.end(), shown[static_cast<std::size_t>(row)]))
                continue;
            beginRemoveRows(QModelIndex(), row, row);
            shown.erase(shown.begin() + row);
            m_table.SetShown(shown);
            endRemoveRows();
        }
    } else if (within(shown, after)) {
        m_table.SetShown(shown);
        for (int row = 0; row < static_cast<int>(after.size()); ++row) {
            const int index = after[static_cast<std::size_t>(row)];
            if (row < static_cast<int>(shown.size()) && shown[static_cast<std::size_t>(row)] == index)
                continue;
            beginInsertRows(QModelIndex(), row, row);
            shown.insert(shown.begin() + row, index);
            m_table.SetShown(shown);
            endInsertRows();
        }
    } else {
        m_table.SetShown(shown);
        beginResetModel();
        m_table.SetShown(after);
        endResetModel();
        return;
    }
    Refresh();
}

void CLogbookModel::Refresh()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, CLogbookTable::kColumnCount - 1));
}

int CLogbookModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table.RowCount();
}

int CLogbookModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CLogbookTable::kColumnCount;
}

QVariant CLogbookModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return U(m_table.Text(index.row(), index.column()));
    case Qt::ForegroundRole:
        if (m_table.IsSuggested(index.row(), index.column()))
            return QColor(128, 128, 128);
        return QVariant();
    case Qt::ToolTipRole:
        if (m_table.IsSuggested(index.row(), index.column()))
            return QStringLiteral("Navrženo podle cíle předchozí cesty; Enter a potvrzení jej převezme.");
        if (index.column() == CLogbookTable::Note || index.column() == CLogbookTable::Purpose) {
            const QString t = U(m_table.Text(index.row(), index.column()));
            return t.isEmpty() ? QVariant() : QVariant(t);
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(CLogbookTable::IsNumeric(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool CLogbookModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    using How = CLogbookTable::EditHow;
    if (!index.isValid() || !edited)
        return false;
    if (role == Qt::EditRole)
        return edited(index.row(), index.column(), value.toString(), How::Typed);
    if (role == kConfirmedRole)
        return edited(index.row(), index.column(), value.toString(), How::Confirmed);
    if (role == kPassedThroughRole)
        return edited(index.row(), index.column(), value.toString(), How::PassedThrough);
    return false;
}

Qt::ItemFlags CLogbookModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && CLogbookTable::IsEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant CLogbookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QString::fromUtf8(CLogbookTable::Header(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

// --- the editors -----------------------------------------------------------------------

QWidget* CLogbookDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (index.column() == CLogbookTable::Kind) {
        auto* box = new CKindBox(parent);
        box->addItem(QString());
        box->addItem(QStringLiteral("služební"));
        box->addItem(QStringLiteral("soukromá"));
        box->setAccessibleName(QStringLiteral("Druh jízdy"));
        return box;
    }
    auto* edit = new QLineEdit(parent);
    if (index.column() == CLogbookTable::Purpose) {
        auto* completer = new QCompleter(m_purposes, edit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setModelSorting(QCompleter::UnsortedModel); // most used first
        completer->popup()->setMinimumWidth(
            std::max(option.rect.width(), edit->fontMetrics().averageCharWidth() * kPurposeListWidth));
        edit->setCompleter(completer);
        edit->setMaxLength(static_cast<int>(kMaxPurpose));
        edit->setAccessibleName(QStringLiteral("Účel jízdy"));
    } else if (index.column() == CLogbookTable::Origin) {
        edit->setMaxLength(static_cast<int>(kMaxOrigin));
        edit->setAccessibleName(QStringLiteral("Odkud"));
    } else {
        edit->setMaxLength(static_cast<int>(kMaxNote));
        edit->setAccessibleName(QStringLiteral("Poznámka"));
    }
    return edit;
}

bool CLogbookDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        m_confirmed = key == Qt::Key_Return || key == Qt::Key_Enter;
    } else if (event->type() == QEvent::FocusOut) {
        m_confirmed = false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void CLogbookDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    m_confirmed = false;
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        JourneyKind k = JourneyKind::Unclassified;
        CLogbookTable::ParseKind(text.toStdString(), k);
        box->setCurrentIndex(static_cast<int>(k));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
}

void CLogbookDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Tab through a cell without typing changes nothing (a grey suggested
        // origin stays a suggestion); typing or Enter does.
        const int role = m_confirmed ? CLogbookModel::kConfirmedRole
                         : edit->isModified() || edit->text() != index.data(Qt::EditRole).toString()
                             ? int(Qt::EditRole)
                                              : CLogbookModel::kPassedThroughRole;
        model->setData(index, edit->text(), role);
    }
}

void CLogbookDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (qobject_cast<QComboBox*>(editor) && editor->width() < editor->sizeHint().width())
        editor->resize(editor->sizeHint().width(), editor->height());
}

// --- the view ------------------------------------------------------------------------

QModelIndex CLogbookTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if ((action == MoveNext || action == MovePrevious) && model()) {
        // Tab goes through the edited cells only, row by row.
        const int rows = model()->rowCount();
        const int cols = model()->columnCount();
        QModelIndex cur = currentIndex();
        int r = cur.isValid() ? cur.row() : 0;
        int c = cur.isValid() ? cur.column() : -1;
        const int step = action == MoveNext ? 1 : -1;
        for (int n = 0; n < rows * cols && rows > 0; ++n) {
            c += step;
            if (c >= cols) {
                c = 0;
                if (++r >= rows)
                    return cur;
            } else if (c < 0) {
                c = cols - 1;
                if (--r < 0)
                    return cur;
            }
            if (CLogbookTable::IsEditable(c))
                return model()->index(r, c);
        }
        return cur;
    }
    return QTableView::moveCursor(action, modifiers);
}

bool CLogbookTableView::focusNextPrevChild(bool next)
{
    if (!model() || model()->rowCount() == 0 || !tabKeyNavigation())
        return QTableView::focusNextPrevChild(next);
    const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (to.isValid() && to != currentIndex())
        setCurrentIndex(to);
    return true;
}

void CLogbookTableView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState &&
        currentIndex().isValid() && (currentIndex().flags() & Qt::ItemIsEditable)) {
        edit(currentIndex());
        return;
    }
    if (event->key() == Qt::Key_D && event->modifiers() == Qt::ControlModifier && state() != EditingState) {
        emit copyAboveRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

// --- the window -----------------------------------------------------------------------

CLogbookWindow::CLogbookWindow(CJizdopisDoc& doc, CJizdopisView* view, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_view(view), m_today(Today()), m_table(*doc.m_car)
{
    setObjectName(QStringLiteral("LogbookWindow"));
    setWindowTitle(QStringLiteral("Kniha jízd"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    showError = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    // The car: plate as it is, make and model edited here.
    auto* plate = new QLabel(QStringLiteral("SPZ: <b>%1</b>").arg(U(Cp1250ToUtf8(doc.m_car->m_plate)).toHtmlEscaped()), this);
    plate->setObjectName(QStringLiteral("plate"));
    m_make = new QLineEdit(U(doc.m_car->m_make), this);
    m_make->setObjectName(QStringLiteral("make"));
    m_make->setMaxLength(static_cast<int>(kMaxMake));
    m_make->setPlaceholderText(QStringLiteral("např. Škoda Octavia"));
    m_make->setMinimumWidth(m_make->fontMetrics().averageCharWidth() * 32);
    auto* makeLabel = new QLabel(QStringLiteral("&Značka a model:"), this);
    makeLabel->setBuddy(m_make);
    connect(m_make, &QLineEdit::editingFinished, this, &CLogbookWindow::CommitMake);

    // The period, as in the summary window.
    m_period = new CPeriodPicker(m_today, this);
    m_onlyUnclassified = new QCheckBox(QStringLiteral("&Jen nezařazené"), this);
    m_onlyUnclassified->setObjectName(QStringLiteral("onlyUnclassified"));
    m_period->DatesRow()->addStretch(1);
    m_period->QuickRow()->addStretch(1);
    m_period->QuickRow()->addWidget(m_onlyUnclassified);

    auto* top = new QGridLayout;
    top->addWidget(plate, 0, 0);
    top->addWidget(makeLabel, 0, 1, Qt::AlignRight);
    top->addWidget(m_make, 0, 2, 1, 3);
    top->setColumnStretch(5, 1);

    // The table.
    m_purposes = new QStringListModel(this);
    m_model = new CLogbookModel(m_table, this);
    m_model->edited = [this](int row, int column, const QString& text, CLogbookTable::EditHow how) {
        return EditCell(row, column, text, how);
    };
    m_tableView = new CLogbookTableView(this);
    m_tableView->setObjectName(QStringLiteral("journeys"));
    m_tableView->setAccessibleName(QStringLiteral("Cesty období"));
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
    const int ch = m_tableView->fontMetrics().averageCharWidth();
    for (int c = 0; c < CLogbookTable::kColumnCount; ++c)
        m_tableView->setColumnWidth(c, std::max(kWidths[c] * ch + 12,
                                                m_tableView->fontMetrics().horizontalAdvance(
                                                    QString::fromUtf8(CLogbookTable::Header(c))) + 16));
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    connect(m_tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && !CLogbookTable::IsEditable(i.column()))
            ShowInList(i.row());
    });

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));

    auto* setSelected = m_setSelected = new QPushButton(QStringLiteral("Nastavit vy&braným..."), this);
    setSelected->setObjectName(QStringLiteral("setSelected"));
    setSelected->setEnabled(false); // until rows are selected
    auto* same = new QPushButton(QStringLiteral("&Stejné pro stejný cíl"), this);
    same->setObjectName(QStringLiteral("sameForDestination"));
    same->setToolTip(QStringLiteral("Účel a druh vybrané cesty dostanou všechny nezařazené cesty období se stejným cílem."));
    m_undoButton = new QPushButton(QStringLiteral("Z&pět"), this);
    m_undoButton->setObjectName(QStringLiteral("undo"));
    m_undoButton->setToolTip(QStringLiteral("Vrátí poslední změnu (Ctrl+Z)."));
    auto* print = new QPushButton(QStringLiteral("&Tisknout..."), this);
    print->setObjectName(QStringLiteral("print"));
    auto* preview = new QPushButton(QStringLiteral("Ná&hled na tisk"), this);
    preview->setObjectName(QStringLiteral("preview"));
    auto* close = new QPushButton(QStringLiteral("Zavřít"), this);
    close->setObjectName(QStringLiteral("close"));
    for (QPushButton* b : {setSelected, same, m_undoButton, print, preview, close})
        b->setAutoDefault(false);
    connect(setSelected, &QPushButton::clicked, this, &CLogbookWindow::AskSetForSelected);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // The journey kept shown goes once the cursor leaves it (after
                // the move, so that an editor opened in the new row stays).
                const int kept = m_table.KeptShown();
                if (kept < 0 || m_table.IndexOf(now.row()) == kept)
                    return;
                m_table.KeepShown(-1);
                QTimer::singleShot(0, this, [this] {
                    if (m_table.KeptShown() < 0 && m_table.OnlyUnclassified()) {
                        m_model->Update();
                        UpdateState();
                    }
                });
            });
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_setSelected->setEnabled(m_tableView->selectionModel()->hasSelection());
    });
    connect(same, &QPushButton::clicked, this, [this] {
        const QModelIndex i = m_tableView->currentIndex();
        if (i.isValid())
            SameForDestination(i.row());
    });
    connect(m_undoButton, &QPushButton::clicked, this, &CLogbookWindow::Undo);
    connect(print, &QPushButton::clicked, this, [this] { Print(false); });
    connect(preview, &QPushButton::clicked, this, [this] { Print(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    connect(undoKey, &QShortcut::activated, this, &CLogbookWindow::Undo);
    connect(m_tableView, &CLogbookTableView::copyAboveRequested, this, [this] {
        const QModelIndex i = m_tableView->currentIndex();
        if (i.isValid())
            CopyFromAbove(i.row(), i.column());
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(setSelected);
    buttons->addWidget(same);
    buttons->addWidget(m_undoButton);
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(preview);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_period);
    layout->addWidget(m_tableView, 1);
    layout->addWidget(m_count);
    layout->addLayout(buttons);
    // As wide as the columns, but never beyond the screen (a larger font or
    // scale would put "Zavřít" out of reach).
    int wide = 2 * layout->contentsMargins().left() + 4;
    for (int c = 0; c < CLogbookTable::kColumnCount; ++c)
        wide += m_tableView->columnWidth(c);
    QSize size(std::max(wide, 900), 600);
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        size = size.boundedTo(QSize(room.width() - 40, room.height() - 60));
    }
    resize(size);

    connect(m_period, &CPeriodPicker::changed, this, [this] {
        if (!m_updating)
            Reload();
    });
    connect(m_period, &CPeriodPicker::quickChosen, this, &CLogbookWindow::ChooseQuick);
    connect(m_onlyUnclassified, &QCheckBox::toggled, this, [this](bool on) { SetOnlyUnclassified(on); });

    std::vector<std::string> purposes = KnownPurposes(*m_doc.m_car);
    QStringList list;
    list.reserve(static_cast<int>(purposes.size()));
    for (const std::string& p : purposes)
        list << U(p);
    m_purposes->setStringList(list);

    ChooseQuick(QuickPeriod::ThisMonth);
    m_tableView->setFocus();
}

CLogbookWindow::~CLogbookWindow() = default;

void CLogbookWindow::SetPeriod(const SummaryPeriod& p)
{
    m_period->SetPeriod(p);
    Reload();
}

SummaryPeriod CLogbookWindow::Period() const { return m_period->Period(); }

void CLogbookWindow::ChooseQuick(QuickPeriod choice)
{
    SetPeriod(QuickChoice(choice, m_today));
}

void CLogbookWindow::SetOnlyUnclassified(bool only)
{
    if (m_onlyUnclassified->isChecked() != only) {
        m_onlyUnclassified->setChecked(only); // comes back here through the signal
        return;
    }
    m_table.SetOnlyUnclassified(only);
    Reload();
}

void CLogbookWindow::Reload()
{
    // The focus stays in the table when it was there (an editor that the
    // new rows close hands it back to the table, not to the next widget).
    QWidget* focus = QApplication::focusWidget();
    const bool inTable = focus && (focus == m_tableView || m_tableView->isAncestorOf(focus));
    m_table.KeepShown(-1);
    const int oldRow = m_tableView->currentIndex().row();
    const int oldColumn = std::max(0, m_tableView->currentIndex().column());
    const int oldJourney = m_table.IndexOf(oldRow);
    m_table.SetPeriod(Period());
    m_model->Reload();
    if (m_table.RowCount() > 0) {
        // The same journey where it is still shown, else the row where it was
        // (the next one, when a classified journey left the filtered rows).
        const int same = oldJourney >= 0 ? m_table.RowOf(oldJourney) : -1;
        const int row = same >= 0 ? same : std::clamp(oldRow, 0, m_table.RowCount() - 1);
        m_tableView->setCurrentIndex(m_model->index(row, oldColumn));
    }
    if (inTable)
        m_tableView->setFocus();
    UpdateState();
}

void CLogbookWindow::UpdateState()
{
    const int all = m_table.PeriodCount();
    const int open = m_table.UnclassifiedCount();
    QString text = QStringLiteral("Cest v období: %1, nezařazených: %2").arg(all).arg(open);
    if (m_table.OnlyUnclassified())
        text += QStringLiteral(" (zobrazeny jen nezařazené)");
    if (Period().HasNoDays())
        text += QStringLiteral(" — ") + U(kNoDaysNote);
    // Journeys of a closed period are not edited here; say up to when.
    if (m_doc.m_car) {
        const std::string closed = m_doc.m_car->m_history.ClosedDay();
        if (!closed.empty())
            text += U(", období do " + CzechDay(closed) + " je uzavřené");
    }
    m_count->setText(text);
    m_undoButton->setEnabled(CanUndo());
    m_setSelected->setEnabled(m_tableView->selectionModel()->hasSelection());
}

bool CLogbookWindow::Apply(const std::vector<CDetailsChange>& changes)
{
    if (changes.empty())
        return false;
    std::string refusal;
    std::vector<CDetailsChange> before = SetJourneyDetails(m_doc, changes, &refusal);
    if (!refusal.empty())
        showError(U(refusal));
    if (before.empty())
        return false;
    m_undo.push_back(std::move(before));
    if (m_table.OnlyUnclassified()) {
        // A classified journey leaves the filtered rows, but the one the
        // cursor is on stays until the cursor leaves it: the keys that finish
        // it (Tab to the note) still land in its cells.
        m_table.KeepShown(m_table.IndexOf(m_tableView->currentIndex().row()));
        m_model->Update();
    } else
        m_model->Refresh();
    UpdateState();
    return true;
}

bool CLogbookWindow::EditCell(int row, int column, const QString& text, CLogbookTable::EditHow how)
{
    std::string error;
    const auto change = m_table.Edit(row, column, text.toStdString(), error, how);
    if (!error.empty()) {
        showError(U(error));
        return false;
    }
    if (!change)
        return false;
    if (column == CLogbookTable::Purpose)
        RememberPurpose(text.trimmed());
    m_inEdit = true;
    const bool done = Apply({*change});
    m_inEdit = false;
    return done;
}

bool CLogbookWindow::SetForSelected(const std::optional<std::string>& purpose, const std::optional<JourneyKind>& kind)
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_tableView->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    if (rows.empty() && m_tableView->currentIndex().isValid())
        rows.push_back(m_tableView->currentIndex().row());
    if (purpose) {
        const std::string error = CheckDetailText(*purpose, kMaxPurpose, "Účel jízdy");
        if (!error.empty()) {
            showError(U(error));
            return false;
        }
    }
    const bool done = Apply(m_table.SetForRows(rows, purpose, kind));
    if (done && purpose)
        RememberPurpose(U(*purpose));
    return done;
}

void CLogbookWindow::RememberPurpose(const QString& purpose)
{
    if (purpose.isEmpty() || m_purposes->stringList().contains(purpose))
        return;
    m_purposes->insertRows(m_purposes->rowCount(), 1);
    m_purposes->setData(m_purposes->index(m_purposes->rowCount() - 1), purpose);
}

bool CLogbookWindow::SameForDestination(int row)
{
    const auto changes = m_table.SameForDestination(row);
    if (changes.empty()) {
        const bool nothingToGive =
            m_table.Text(row, CLogbookTable::Purpose).empty() && m_table.Text(row, CLogbookTable::Kind).empty();
        m_count->setText(m_count->text() + (nothingToGive
                                                ? QStringLiteral(" — vybraná cesta nemá účel ani druh jízdy")
                                                : QStringLiteral(" — žádná další nezařazená cesta se stejným cílem")));
        return false;
    }
    const std::size_t n = changes.size();
    const bool done = Apply(changes);
    if (done)
        m_count->setText(m_count->text() + QStringLiteral(" — změněno cest: %1").arg(n));
    return done;
}

bool CLogbookWindow::CopyFromAbove(int row, int column)
{
    std::string error;
    const auto change = m_table.CopyFromAbove(row, column, error);
    if (!error.empty()) {
        showError(U(error));
        return false;
    }
    return change && Apply({*change});
}

bool CLogbookWindow::Undo()
{
    if (m_undo.empty())
        return false;
    const std::vector<CDetailsChange> last = std::move(m_undo.back());
    m_undo.pop_back();
    // The undo is a change of its own in the history.
    std::string refusal;
    SetJourneyDetails(m_doc, last, &refusal);
    if (!refusal.empty())
        showError(U(refusal));
    if (m_table.OnlyUnclassified())
        m_model->Update();
    else
        m_model->Refresh();
    UpdateState();
    return true;
}

bool CLogbookWindow::ShowInList(int row)
{
    CCar* car = m_doc.m_car.get();
    const int index = m_table.IndexOf(row);
    if (!car || index < 0 || !ShowJourneyInList(*car, index))
        return false;
    m_doc.UpdateAllViews();
    if (m_view) {
        const int y = 30 + 16 * car->m_selected;
        const QPoint pos = m_view->GetScrollPosition();
        const int height = m_view->viewport()->height();
        if (y < pos.y() || y + 16 > pos.y() + height)
            m_view->ScrollToPosition(QPoint(pos.x(), std::max(0, y - height / 2)));
    }
    return true;
}

void CLogbookWindow::CommitMake()
{
    const std::string make = m_make->text().trimmed().toStdString();
    const std::string error = CheckDetailText(make, kMaxMake, "Značka a model");
    if (!error.empty()) {
        showError(U(error));
        return;
    }
    std::string refusal;
    SetCarMake(m_doc, make, &refusal);
    if (!refusal.empty()) {
        // The closed book keeps the make it was printed with.
        m_make->setText(U(m_doc.m_car ? m_doc.m_car->m_make : std::string()));
        showError(U(refusal));
    }
}

void CLogbookWindow::AskSetForSelected()
{
    QDialog ask(this);
    ask.setWindowTitle(QStringLiteral("Nastavit vybraným"));
    auto* purposeOn = new QCheckBox(QStringLiteral("&Účel jízdy:"), &ask);
    auto* purpose = new QLineEdit(&ask);
    purpose->setAccessibleName(QStringLiteral("Účel jízdy"));
    purpose->setMaxLength(static_cast<int>(kMaxPurpose));
    auto* completer = new QCompleter(m_purposes, purpose);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    purpose->setCompleter(completer);
    auto* kindOn = new QCheckBox(QStringLiteral("&Druh jízdy:"), &ask);
    auto* kind = new QComboBox(&ask);
    kind->setAccessibleName(QStringLiteral("Druh jízdy"));
    kind->addItems({QStringLiteral("nezařazená"), QStringLiteral("služební"), QStringLiteral("soukromá")});
    kind->setCurrentIndex(1);
    connect(purpose, &QLineEdit::textEdited, purposeOn, [purposeOn] { purposeOn->setChecked(true); });
    connect(kind, &QComboBox::activated, kindOn, [kindOn] { kindOn->setChecked(true); });
    int rows = 0;
    {
        std::vector<int> r;
        for (const QModelIndex& i : m_tableView->selectionModel()->selectedIndexes())
            r.push_back(i.row());
        std::sort(r.begin(), r.end());
        rows = static_cast<int>(std::unique(r.begin(), r.end()) - r.begin());
    }
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Vybraných cest: %1").arg(rows), &ask), 0, 0, 1, 2);
    form->addWidget(purposeOn, 1, 0);
    form->addWidget(purpose, 1, 1);
    form->addWidget(kindOn, 2, 0);
    form->addWidget(kind, 2, 1);
    auto* box = new QDialogButtonBox(&ask);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    auto* layout = new QVBoxLayout(&ask);
    layout->addLayout(form);
    layout->addWidget(box);
    ask.resize(460, ask.sizeHint().height());
    purpose->setFocus();
    if (ask.exec() != QDialog::Accepted)
        return;
    std::optional<std::string> p;
    std::optional<JourneyKind> k;
    if (purposeOn->isChecked())
        p = purpose->text().trimmed().toStdString();
    if (kindOn->isChecked())
        k = static_cast<JourneyKind>(kind->currentIndex());
    if (p || k)
        SetForSelected(p, k);
}

CPrintService& CLogbookWindow::Printing()
{
    return PrintServiceOf(m_view ? m_view->PrintService() : nullptr, m_ownPrinting, this);
}

void CLogbookWindow::Print(bool preview)
{
    CommitMake();
    const CCar* car = m_doc.m_car.get();
    if (!car)
        return;
    CPrintService& printing = Printing();
    const SummaryPeriod period = Period();
    CLandscapeForLogbook landscape(printing.Printer());
    auto paint = [&printing, car, period](QPrinter& p) {
        if (PrintLogbookOn(p, *car, period).status == PrintResult::Refused)
            printing.Ui().ShowError(QStringLiteral("Failed to start the print job."));
    };
    int dummy = 1;
    int& pages = m_view ? m_view->m_previewPages : dummy;
    printing.PrintOrPreview(preview, pages, QStringLiteral("Náhled tisku: Kniha jízd"), paint);
}
