#pragma once
#include <Qt>

class QLabel;
class QMessageBox;
class QRect;
class QWidget;

// The frame of the program's modal dialogs and message boxes: a caption
// with the system menu and a close box, and no minimize or maximize button.
inline constexpr Qt::WindowFlags kModalFrameFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Gives a dialog the modal frame.
void SetModalFrame(QWidget* dialog);

// Gives a message box the modal frame and a width that shows its whole
// title beside the caption's buttons.  Call it once the box has its text,
// icon and buttons, just before it is shown.
void PrepareMessageBox(QMessageBox& box);

// The least width of a window whose caption shows its whole title.
int CaptionWidth(const QWidget* window);

// Puts a static text at its place in a dialog template.  It is never
// narrower than its text.  When right is above 0 the text should end before
// x = right (the control it names): a text that the dialog's font makes
// wider than that room is set with its letters a little closer, by the
// least that fits; only a text that still does not fit moves left.
void PlaceLabel(QLabel* label, const QRect& place, int right = 0);
