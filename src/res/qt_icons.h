#pragma once
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// Makes the program's resources (pictures) available; call once before the
// first window.
void InitJizdopisResources();

// A picture of the resources (":/icons/NAME.svg") as an icon, drawn for the
// given size at the usual screen scales (1x to 3x) so that it stays sharp.
QIcon SvgIcon(const QString& name, QSize size);
// The picture of an SVG resource (e.g. ":/dialogs/car_front.svg") drawn at
// the logical size for the device pixel ratio given.  A build whose Qt has no
// SVG module (the Windows build) carries the pictures as PNGs drawn at build
// time (tools/render-icons, ":/dialogs/car_front-40x40.png"); a size not
// drawn then comes from the next larger one.
QPixmap ResourcePicture(const QString& svg, QSize size, qreal scale);
// The program's icon: the red car, at 16, 32, 48 and 256 pixels.
QIcon AppIcon();
