/*
 * Builds an 11-pixel font, with sans serif as the fallback style.
 */
#include "view/qt_list_font.h"

QFont ListFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}
