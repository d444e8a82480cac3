#include "view/qt_painter_surface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>

#include "model/text.h"

namespace {
QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }
} // namespace

CQtPainterSurface::CQtPainterSurface(QPainter& painter) : m_painter(painter) {}

void CQtPainterSurface::SetTextColor(Rgb colour) { m_text = ToQColor(colour); }

void CQtPainterSurface::SetBkColor(Rgb colour) { m_back = ToQColor(colour); }

void CQtPainterSurface::TextOut(int x, int y, std::string_view text)
{
    const QString s = QString::fromStdString(Cp1250ToUtf8(text));
    const QFontMetrics fm(m_painter.font(), m_painter.device());
    // (x, y) is the top left of the text's box, which is filled first.
    const QRect box(x, y, fm.horizontalAdvance(s), fm.height());
    m_painter.fillRect(box, m_back);
    m_painter.setPen(QPen(m_text));
    m_painter.drawText(QPoint(x, y + fm.ascent()), s);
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
