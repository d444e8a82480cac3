#include "dialogs/qt_frame.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

void SetModalFrame(QWidget* dialog)
{
    const bool visible = dialog->isVisible();
    dialog->setWindowFlags(kModalFrameFlags);
    if (visible)
        dialog->show();
}

int CaptionWidth(const QWidget* window)
{
    // The window manager draws the caption in its own font, usually bold
    // and a little larger than the application's: measure generously, and
    // leave room for the window's icon, the close box and the borders.
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.15);
    const QFontMetrics fm(font);
    const int buttons = 3 * std::max(22, fm.height() + 6);
    return fm.horizontalAdvance(window->windowTitle()) + buttons + 2 * fm.averageCharWidth() + 24;
}

void PrepareMessageBox(QMessageBox& box)
{
    box.setWindowFlags(kModalFrameFlags);
    // A message box sizes itself to its layout: a spacer across the whole
    // layout keeps it at least as wide as the caption needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(CaptionWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void PlaceLabel(QLabel* label, const QRect& place, int right)
{
    label->setTextFormat(Qt::PlainText);
    int width = std::max(place.width(), label->sizeHint().width());
    int left = place.x();
    if (right > 0 && left + width > right) {
        // The template's own size may reach the control once rounded to
        // pixels: the room ends before the control in any case.
        const int room = std::min(place.width(), right - left);
        QFont font = label->font();
        // At most half a pixel closer per letter: the text stays easy to
        // read.
        width = std::max(room, label->sizeHint().width());
        for (int tenths = 1; tenths <= 5 && left + width > right; ++tenths) {
            font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1 * tenths);
            label->setFont(font);
            width = std::max(room, label->sizeHint().width());
        }
        if (left + width > right)
            left = std::max(0, right - width);
    }
    label->setGeometry(left, place.y(), width, std::max(place.height(), label->sizeHint().height()));
}
