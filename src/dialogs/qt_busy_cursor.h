#pragma once
#include <QApplication>

// The busy cursor over the whole program while work that blocks the window
// runs (an export of a large logbook takes seconds); back as it was when
// the work ends, also by an exception.
class CBusyCursor {
public:
    CBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CBusyCursor() { QApplication::restoreOverrideCursor(); }
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;
};
