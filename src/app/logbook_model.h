#pragma once
#include <QAbstractTableModel>
#include <functional>

#include "dialogs/logbook_table.h"

// The journeys of the logbook table as a model over the car: the cells are
// asked for when shown, so that a year of journeys opens at once.  Edits go
// to the window, which carries them out through the document.  Journeys of
// the closed period are shown grey on grey and are not edited.
class CLogbookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CLogbookModel(CLogbookTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {}
    // The rows afresh (period, filter, a changed car).
    void Reload();
    // The cells of the rows changed (after an edit).
    void Refresh();
    // The rows afresh, told as rows removed or added where that is what
    // happened, so that an editor open in another row stays open.
    void Update();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // An edit typed into a cell: (row, column, text, how); the window decides.
    std::function<bool(int, int, const QString&, CLogbookTable::EditHow)> edited;
    // Whether the table's car is still the document's: while a new document
    // takes the old one's place, the cells show nothing.
    std::function<bool()> carIsCurrent;
    // setData's role of a cell only passed through (Tab without typing).
    static constexpr int kPassedThroughRole = Qt::UserRole + 1;
    static constexpr int kConfirmedRole = Qt::UserRole + 2;

private:
    bool Live() const { return !carIsCurrent || carIsCurrent(); }

    CLogbookTable& m_table;
};
