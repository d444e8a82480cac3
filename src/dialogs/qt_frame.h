#pragma once
#include <Qt>

class QLabel;
class QString;
class QMessageBox;
class QObject;
class QRect;
class QWidget;

// The frame of the program's modal dialogs and message boxes: a caption
// with the system menu and a close box, and no minimize or maximize button.
inline constexpr Qt::WindowFlags kModalFrameFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Some window managers (openbox) draw a minimize button on dialogs all the
// same, and minimize the main window with the dialog, which leaves an empty
// screen with a modal dialog nobody can reach.  Once installed (owner: the
// main window), a dialog that gets minimized, or any window while a modal
// dialog is open, is restored at once together with the windows minimized
// with it: minimizing a dialog does no harm.  A main window minimized on
// its own while no dialog is open stays minimized.
void InstallMinimizeGuard(QObject* owner);

// Gives a dialog the modal frame.
void SetModalFrame(QWidget* dialog);

// Gives a message box the modal frame and a width that shows its whole
// title beside the caption's buttons.  Call it once the box has its text,
// icon and buttons, just before it is shown.
void PrepareMessageBox(QMessageBox& box);

// A plain message as the text of a message box or label: unchanged when it
// names no path; otherwise as rich text in which no path is broken across
// lines (a path is a word with a slash or a backslash in it).
QString KeepPathsWhole(const QString& plain);

// Sets the text of a message box through KeepPathsWhole.
void SetMessageText(QMessageBox& box, const QString& plain);

// The least width of a window whose caption shows its whole title.
int CaptionWidth(const QWidget* window);

// Puts a static text at its place in a dialog template.  It is never
// narrower than its text.  When right is above 0 the text should end before
// x = right (the control it names): a text that the dialog's font makes
// wider than that room is set with its letters a little closer, by the
// least that fits; only a text that still does not fit moves left.
void PlaceLabel(QLabel* label, const QRect& place, int right = 0);
