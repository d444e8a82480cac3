#include "view/qt_painter_surface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QTransform>

#include "model/text.h"

namespace {
QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// Texts up to this many characters are laid out whole.
constexpr std::size_t kShortText = 512;
// Longer ones are measured in pieces of this many characters.
constexpr std::size_t kPiece = 256;

// The part of a text written at x that can show on the painter's surface:
// texts run on past their column, so only the surface's right edge (or the
// clip) ends them.  The part kept reaches past that edge by a margin, so the
// picture is the one the whole text gives, while a text of megabytes is
// never laid out whole.
std::string_view VisiblePart(QPainter& painter, const QFontMetrics& fm, int x, std::string_view text)
{
    if (text.size() <= kShortText || !painter.device())
        return text;
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!invertible || device.isEmpty())
        return text;
    QRectF area = toLogical.mapRect(QRectF(device));
    if (painter.hasClipping())
        area = area.intersected(painter.clipBoundingRect());
    const qreal room = area.right() - x + 4.0 * fm.maxWidth();
    std::size_t kept = 0;
    qreal width = 0;
    while (kept < text.size() && width <= room) {
        const std::string_view piece = text.substr(kept, kPiece);
        width += fm.horizontalAdvance(QString::fromStdString(Cp1250ToUtf8(piece)));
        kept += piece.size();
    }
    return text.substr(0, kept);
}
} // namespace

CQtPainterSurface::CQtPainterSurface(QPainter& painter) : m_painter(painter) {}

void CQtPainterSurface::SetTextColor(Rgb colour) { m_text = ToQColor(colour); }

void CQtPainterSurface::SetBkColor(Rgb colour) { m_back = ToQColor(colour); }

void CQtPainterSurface::TextOut(int x, int y, std::string_view text)
{
    const QFontMetrics fm(m_painter.font(), m_painter.device());
    const QString s = QString::fromStdString(Cp1250ToUtf8(VisiblePart(m_painter, fm, x, text)));
    // (x, y) is the top left of the text's box, which is filled first.
    const QRect box(x, y, fm.horizontalAdvance(s), fm.height());
    m_painter.fillRect(box, m_back);
    m_painter.setPen(QPen(m_text));
    m_painter.drawText(QPoint(x, y + fm.ascent()), s);
}

void CQtPainterSurface::TextOutWithin(int x, int y, int right, std::string_view text)
{
    const QFontMetrics fm(m_painter.font(), m_painter.device());
    const QString s = QString::fromStdString(Cp1250ToUtf8(VisiblePart(m_painter, fm, x, text)));
    const int width = fm.horizontalAdvance(s);
    const int room = right - x;
    if (width <= room || room <= 0 || width <= 0) {
        TextOut(x, y, text);
        return;
    }
    // The same text in a smaller font: the painter scaled down about the
    // box's left edge, the smaller line centred in the row's height.
    const qreal f = qreal(room) / width;
    m_painter.fillRect(QRect(x, y, room, fm.height()), m_back);
    m_painter.save();
    m_painter.translate(x, y + fm.height() * (1 - f) / 2);
    m_painter.scale(f, f);
    m_painter.setPen(QPen(m_text));
    m_painter.drawText(QPointF(0, fm.ascent()), s);
    m_painter.restore();
}

void CQtPainterSurface::MoveTo(int x, int y) { m_pos = QPoint(x, y); }

void CQtPainterSurface::LineTo(int x, int y)
{
    QPen pen(Qt::black);
    pen.setWidth(0); // one device pixel
    m_painter.setPen(pen);
    m_painter.drawLine(m_pos, QPoint(x, y));
    m_pos = QPoint(x, y);
}

void CQtPainterSurface::FillRect(int left, int top, int right, int bottom, Rgb colour)
{
    m_painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), ToQColor(colour));
}
