#pragma once
#include <QIcon>
#include <QSize>
#include <QString>

// Makes the program's resources (pictures) available; call once before the
// first window.
void InitJizdopisResources();

// A picture of the resources (":/icons/NAME.svg") as an icon, drawn for the
// given size at the usual screen scales (1x to 3x) so that it stays sharp.
QIcon SvgIcon(const QString& name, QSize size);
// The program's icon: the red car, at 16, 32, 48 and 256 pixels.
QIcon AppIcon();
