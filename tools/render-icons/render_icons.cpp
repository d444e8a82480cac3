// Draws the program's SVG pictures as PNGs with the build machine's Qt SVG,
// for a build whose Qt has no SVG module (the Windows build):
//
//   jizdopis-render-icons qrc OUT.qrc PREFIX [--sizes WxH,... FILE.svg...]...
//       every FILE.svg at every size of the --sizes before it, as
//       NAME-WxH.png beside OUT.qrc, and OUT.qrc naming them under PREFIX
//       (":/PREFIX/NAME-WxH.png"; res/qt_icons.cpp finds them there);
//   jizdopis-render-icons ico OUT.ico SIZE,... FILE.svg
//       a Windows icon file with the picture at the square sizes given
//       (PNG-compressed entries, as Windows reads them since Vista).
//
// Status 0 on success, 1 on any error (with a message), 2 on wrong usage.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSaveFile>
#include <QSize>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

bool ParseSizes(const QString& text, QList<QSize>& sizes)
{
    sizes.clear();
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList wh = part.split(u'x');
        bool okW = false, okH = true;
        const int w = wh[0].toInt(&okW);
        const int h = wh.size() == 2 ? wh[1].toInt(&okH) : w;
        if (!okW || !okH || wh.size() > 2 || w <= 0 || h <= 0 || w > 1024 || h > 1024)
            return false;
        sizes.append(QSize(w, h));
    }
    return !sizes.isEmpty();
}

QImage Draw(QSvgRenderer& svg, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return image;
}

bool Fail(const QString& message)
{
    std::fprintf(stderr, "jizdopis-render-icons: %s\n", qPrintable(message));
    return false;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}

bool Qrc(const QString& out, const QString& prefix, const QStringList& rest)
{
    const QDir dir = QFileInfo(out).absoluteDir();
    QString qrc;
    QTextStream s(&qrc);
    s << "<RCC>\n  <qresource prefix=\"" << prefix << "\">\n";
    QList<QSize> sizes;
    for (int i = 0; i < rest.size(); ++i) {
        if (rest[i] == QLatin1String("--sizes")) {
            if (i + 1 >= rest.size() || !ParseSizes(rest[i + 1], sizes))
                return Fail(QStringLiteral("--sizes wants WxH,... or N,..."));
            ++i;
            continue;
        }
        if (sizes.isEmpty())
            return Fail(QStringLiteral("--sizes must come before %1").arg(rest[i]));
        QSvgRenderer svg(rest[i]);
        if (!svg.isValid())
            return Fail(QStringLiteral("%1 is not a picture Qt SVG can draw").arg(rest[i]));
        const QString name = QFileInfo(rest[i]).completeBaseName();
        for (QSize size : sizes) {
            const QString png = QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height());
            if (!Draw(svg, size).save(dir.filePath(png), "PNG"))
                return Fail(QStringLiteral("cannot write %1").arg(dir.filePath(png)));
            s << "    <file>" << png << "</file>\n";
        }
    }
    s << "  </qresource>\n</RCC>\n";
    s.flush();
    return WriteFile(out, qrc.toUtf8());
}

void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void Put32(QByteArray& b, qint64 v)
{
    Put16(b, int(v & 0xffff));
    Put16(b, int((v >> 16) & 0xffff));
}

bool Ico(const QString& out, const QString& sizeText, const QString& file)
{
    QList<QSize> sizes;
    if (!ParseSizes(sizeText, sizes))
        return Fail(QStringLiteral("sizes must be N,..."));
    QSvgRenderer svg(file);
    if (!svg.isValid())
        return Fail(QStringLiteral("%1 is not a picture Qt SVG can draw").arg(file));
    QList<QByteArray> pngs;
    for (QSize size : sizes) {
        if (size.width() != size.height() || size.width() > 256)
            return Fail(QStringLiteral("icon sizes are squares of at most 256"));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Draw(svg, size).save(&buffer, "PNG");
        pngs.append(png);
    }
    // ICONDIR, then one ICONDIRENTRY per picture, then the pictures.
    QByteArray ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, int(pngs.size()));
    qint64 offset = 6 + 16 * pngs.size();
    for (int i = 0; i < pngs.size(); ++i) {
        const int side = sizes[i].width();
        ico.append(char(side >= 256 ? 0 : side)); // width (0 means 256)
        ico.append(char(side >= 256 ? 0 : side)); // height
        ico.append(char(0));                      // no palette
        ico.append(char(0));
        Put16(ico, 1);  // colour planes
        Put16(ico, 32); // bits per pixel
        Put32(ico, pngs[i].size());
        Put32(ico, offset);
        offset += pngs[i].size();
    }
    for (const QByteArray& png : pngs)
        ico.append(png);
    return WriteFile(out, ico);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() >= 3 && args[0] == QLatin1String("qrc"))
        return Qrc(args[1], args[2], args.mid(3)) ? 0 : 1;
    if (args.size() == 4 && args[0] == QLatin1String("ico"))
        return Ico(args[1], args[2], args[3]) ? 0 : 1;
    std::fprintf(stderr, "usage: jizdopis-render-icons qrc OUT.qrc PREFIX [--sizes WxH,... FILE.svg...]...\n"
                         "       jizdopis-render-icons ico OUT.ico N,... FILE.svg\n");
    return 2;
}
