/*
 * Keyboard handling of the logbook's table. Tab comes in through focusNextPrevChild, which asks
 * moveCursor for the next cell in an editable column. Enter opens the editor here, while Ctrl+D
 * and Delete only send signals and leave the work to the window.
 */
#include "app/logbook_table_view.h"

#include <QKeyEvent>

#include "dialogs/logbook_table.h"

QModelIndex CLogbookTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if ((action == MoveNext || action == MovePrevious) && model()) {
        // Tab goes through the edited cells only, row by row.
        const int rows = model()->rowCount();
        const int cols = model()->columnCount();
        QModelIndex cur = currentIndex();
        int r = cur.isValid() ? cur.row() : 0;
        // With no current cell the search starts left of column 0, so that Tab can land on the
        // very first cell.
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
            // Only the column is asked, so Tab also stops in the rows of closed journeys.
            if (CLogbookTable::IsEditable(c))
                return model()->index(r, c);
        }
        return cur;
    }
    return QTableView::moveCursor(action, modifiers);
}

bool CLogbookTableView::focusNextPrevChild(bool next)
{
    // With no rows to walk through, Tab moves the focus on as in other widgets.
    if (!model() || model()->rowCount() == 0 || !tabKeyNavigation())
        return QTableView::focusNextPrevChild(next);
    const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (to.isValid() && to != currentIndex())
        setCurrentIndex(to);
    return true;
}

void CLogbookTableView::keyPressEvent(QKeyEvent* event)
{
    // While an editor is open these keys are left to it; Enter on a cell without the editable flag
    // goes to QTableView.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState &&
        currentIndex().isValid() && (currentIndex().flags() & Qt::ItemIsEditable)) {
        edit(currentIndex());
        return;
    }
    if (event->key() == Qt::Key_D && event->modifiers() == Qt::ControlModifier && state() != EditingState) {
        emit copyAboveRequested();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && state() != EditingState) {
        emit clearRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}
