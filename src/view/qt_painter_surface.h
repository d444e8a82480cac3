#pragma once
#include <QColor>
#include <QPoint>

#include "view/surface.h"

class QPainter;

// The drawing surface over a QPainter: device pixels as the painter's
// coordinates, the painter's font, a one-pixel black pen, opaque text.
class CQtPainterSurface : public IDrawSurface {
public:
    explicit CQtPainterSurface(QPainter& painter);

    void SetTextColor(Rgb colour) override;
    void SetBkColor(Rgb colour) override;
    void TextOut(int x, int y, std::string_view text) override;
    void TextOutWithin(int x, int y, int right, std::string_view text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void FillRect(int left, int top, int right, int bottom, Rgb colour) override;

    QPainter& Painter() { return m_painter; }

private:
    QPainter& m_painter;
    QColor m_text{0, 0, 0};
    QColor m_back{255, 255, 255};
    QPoint m_pos;
};
