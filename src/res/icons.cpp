/*
 * Draws SVG resources into pixmaps and collects them into icons, which stay empty when the SVG
 * cannot be loaded.
 */
#include "res/icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Q_INIT_RESOURCE declares an external function, so it has to be expanded outside any namespace.
static void InitResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(jizdopis);
}

void InitJizdopisResources()
{
    InitResourcesOutsideNamespace();
}

namespace {
QPixmap Render(QSvgRenderer& svg, QSize size, qreal scale)
{
    QPixmap pm(size * scale);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size * scale)));
    }
    // Set after painting, since the painter would otherwise scale the coordinates, already in
    // device pixels, a second time.
    pm.setDevicePixelRatio(scale);
    return pm;
}
} // namespace

QIcon SvgIcon(const QString& name, QSize size)
{
    QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(name));
    QIcon icon;
    if (!svg.isValid())
        return icon;
    for (qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0})
        icon.addPixmap(Render(svg, size, scale));
    return icon;
}

QIcon AppIcon()
{
    QSvgRenderer svg(QStringLiteral(":/icons/car.svg"));
    QIcon icon;
    if (!svg.isValid())
        return icon;
    for (int s : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Render(svg, QSize(s, s), 1.0));
    return icon;
}
