#pragma once
#include <QStyledItemDelegate>

class QStringListModel;

// The editors of the logbook table: the purpose with the purposes offered
// while typing, the kind chosen from three (also by typing its first
// letters: "so" soukromá, "sl" služební).
class CLogbookDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CLogbookDelegate(QStringListModel* purposes, QObject* parent) : QStyledItemDelegate(parent), m_purposes(purposes) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The list of kinds is at least as wide as its longest kind, even where
    // the column is narrower.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    // Notes whether an edit ends with Enter (a confirmation) or otherwise.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QStringListModel* m_purposes;
    mutable bool m_confirmed = false;
};
