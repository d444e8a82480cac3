/*
 * Loads pictures from the resources and assembles icons from them. ResourcePicture has two builds:
 * one reads PNGs drawn beforehand and scales the nearest fitting size, the other renders the SVG
 * directly. Both return a null pixmap on failure, which SvgIcon and AppIcon turn into an empty
 * icon.
 */
#include "res/qt_icons.h"

#include <QPainter>
#include <QPixmap>
#if defined(JIZDOPIS_ICONS_AS_PNG)
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#else
#include <QSvgRenderer>
#endif

static void InitResourcesOutsideNamespace() { Q_INIT_RESOURCE(jizdopis); }

void InitJizdopisResources() { InitResourcesOutsideNamespace(); }

#if defined(JIZDOPIS_ICONS_AS_PNG)
QPixmap ResourcePicture(const QString& svg, QSize size, qreal scale)
{
    const QSize pixels = size * scale;
    const QFileInfo info(svg);
    const QString base = info.completeBaseName();
    // The file name carries the size in device pixels: ":/dialogs/car_front.svg" at 40x40 and
    // scale 1.5 is looked up as ":/dialogs/car_front-60x60.png".
    QImage image(QStringLiteral("%1/%2-%3x%4.png").arg(info.path(), base).arg(pixels.width()).arg(pixels.height()));
    if (image.isNull()) {
        // The smallest one drawn that is at least as large, else the largest.
        const QRegularExpression re(QStringLiteral("^%1-(\\d+)x(\\d+)\\.png$").arg(QRegularExpression::escape(base)));
        QSize best;
        for (const QString& name : QDir(info.path()).entryList(QDir::Files)) {
            const auto m = re.match(name);
            if (!m.hasMatch())
                continue;
            const QSize s(m.captured(1).toInt(), m.captured(2).toInt());
            const bool large = s.width() >= pixels.width() && s.height() >= pixels.height();
            const bool bestLarge = best.isValid() && best.width() >= pixels.width() && best.height() >= pixels.height();
            // A size that is large enough beats one that is not; among large ones the narrowest
            // wins, among small ones the widest. For 40x40 with 32, 48 and 64 drawn, 48 is taken.
            if (!best.isValid() || (large && (!bestLarge || s.width() < best.width())) ||
                (!large && !bestLarge && s.width() > best.width()))
                best = s;
        }
        if (!best.isValid())
            return QPixmap();
        // The aspect ratio is ignored so that the picture has exactly the pixels asked for.
        image = QImage(QStringLiteral("%1/%2-%3x%4.png").arg(info.path(), base).arg(best.width()).arg(best.height()))
                    .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pm = QPixmap::fromImage(image);
    // The ratio makes the pixmap count as its logical size again: 60 pixels at 1.5 are shown as
    // 40.
    pm.setDevicePixelRatio(scale);
    return pm;
}
#else
QPixmap ResourcePicture(const QString& svg, QSize size, qreal scale)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QPixmap();
    QPixmap pm(size * scale);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed and returned.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size * scale)));
    }
    pm.setDevicePixelRatio(scale);
    return pm;
}
#endif

QIcon SvgIcon(const QString& name, QSize size)
{
    QIcon icon;
    for (qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        const QPixmap pm = ResourcePicture(QStringLiteral(":/icons/%1.svg").arg(name), size, scale);
        // One missing scale discards the whole icon, so callers get either the full set or an
        // empty icon.
        if (pm.isNull())
            return QIcon();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64, 128, 256}) {
        const QPixmap pm = ResourcePicture(QStringLiteral(":/icons/car.svg"), QSize(s, s), 1.0);
        if (pm.isNull())
            return QIcon();
        icon.addPixmap(pm);
    }
    return icon;
}
