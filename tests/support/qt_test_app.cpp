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

ScopedDialogFont::ScopedDialogFont() : m_old(QApplication::font("QDialog"))
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font, "QDialog");
}

ScopedDialogFont::~ScopedDialogFont()
{
    QApplication::setFont(m_old, "QDialog");
}

} // namespace testenv
