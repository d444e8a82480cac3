#include "support/qt_test_app.h"

#include <QApplication>

namespace testenv {

QApplication& QtApp()
{
    static int argc = 1;
    static char name[] = "jizdopis-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets that tests leave behind must not outlive it.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace testenv
