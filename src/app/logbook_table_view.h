#pragma once
#include <QTableView>

// The table view of the logbook: Tab and Shift+Tab go from one editable
// cell to the next, Enter starts editing, Ctrl+D asks for the cell above,
// Delete for the chosen cells emptied.
class CLogbookTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

signals:
    void copyAboveRequested();
    void clearRequested();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab stay in the table: at its first or last edited
    // cell they stay there, never on the widgets around it.
    bool focusNextPrevChild(bool next) override;
};
