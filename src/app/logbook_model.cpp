/*
 * Puts the logbook table before Qt's views and turns changes of its visible rows into the signals
 * the views need. Reads go straight to the shared CLogbookTable by row and column. Edits leave
 * through the edited callback, and the window then calls Refresh or Update to have the result
 * shown. Reload makes the views drop all they hold, while Update tells single rows where it can.
 */
#include "app/logbook_model.h"

#include <QColor>
#include <algorithm>
#include <vector>

namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

} // namespace

void CLogbookModel::Reload()
{
    beginResetModel();
    m_table.Rebuild();
    endResetModel();
}

// Takes the row list before and after Rebuild and tells the difference; equal lists take the first
// branch, remove nothing and end in Refresh. std::includes and std::binary_search both need the
// lists in ascending order.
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
        // From the bottom up, so that a removal does not shift the rows still to be looked at.
        // With shown {2, 5, 7, 9} and after {2, 7}, row 3 goes first, then row 1.
        for (int row = static_cast<int>(shown.size()) - 1; row >= 0; --row) {
            if (std::binary_search(after.begin(), after.end(), shown[static_cast<std::size_t>(row)]))
                continue;
            beginRemoveRows(QModelIndex(), row, row);
            shown.erase(shown.begin() + row);
            // Between begin and end, so that rowCount is already right when the views react to
            // endRemoveRows.
            m_table.SetShown(shown);
            endRemoveRows();
        }
    } else if (within(shown, after)) {
        m_table.SetShown(shown);
        // From the top down: the rows above already match, so a difference means after's entry is
        // missing here. From {2, 7} to {2, 5, 7, 9}, 5 goes in at row 1 and 9 at row 3.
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
        // The old rows are put back first, as the views may still ask for them until the reset
        // begins.
        m_table.SetShown(shown);
        beginResetModel();
        m_table.SetShown(after);
        endResetModel();
        return;
    }
    // The rows that stayed may hold new text, which the row signals do not repaint.
    Refresh();
}

void CLogbookModel::Refresh()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, CLogbookTable::kColumnCount - 1));
}

int CLogbookModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_table.RowCount(); }

int CLogbookModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CLogbookTable::kColumnCount;
}

QVariant CLogbookModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !Live())
        return QVariant();
    const bool closed = m_table.IsClosed(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return U(m_table.Text(index.row(), index.column()));
    // The colours say nothing to a screen reader, so the number cell of a closed journey says it
    // in words.
    case Qt::AccessibleTextRole: {
        const QString text = U(m_table.Text(index.row(), index.column()));
        return closed && index.column() == CLogbookTable::Number ? text + QStringLiteral(" (uzavřená)") : text;
    }
    case Qt::ForegroundRole:
        if (closed)
            return QColor(112, 112, 112);
        if (m_table.IsSuggested(index.row(), index.column()))
            return QColor(128, 128, 128);
        return QVariant();
    case Qt::BackgroundRole:
        // A closed journey looks closed: grey text on grey.
        return closed ? QVariant(QColor(232, 232, 232)) : QVariant();
    case Qt::ToolTipRole:
        if (closed)
            return QStringLiteral("Jízda je v uzavřeném období; měnit ji nelze.");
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
    default: return QVariant();
    }
}

bool CLogbookModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    using How = CLogbookTable::EditHow;
    if (!index.isValid() || !edited)
        return false;
    if (role == Qt::EditRole)
        return edited(index.row(), index.column(), value.toString(), How::Typed);
    // The three roles differ only in the EditHow handed on.
    if (role == kConfirmedRole)
        return edited(index.row(), index.column(), value.toString(), How::Confirmed);
    if (role == kPassedThroughRole)
        return edited(index.row(), index.column(), value.toString(), How::PassedThrough);
    return false;
}

Qt::ItemFlags CLogbookModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && Live() && CLogbookTable::IsEditable(index.column()) && !m_table.IsClosed(index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant CLogbookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QString::fromUtf8(CLogbookTable::Header(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}
