/*
 * Shows the journey table in a scrolling window and passes mouse clicks and print commands on. The
 * car does the drawing: OnUpdate runs it on a null surface to learn the height, and paintEvent
 * runs it again on the viewport. m_size holds the table's total size, from which the scroll ranges
 * and the shrinking of the parent window are worked out. The view is registered with the document
 * from constructor to destructor, so the document must outlive it.
 */
#include "view/jizdopis_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/jizdopis_doc.h"
#include "res/resource.h"
#include "view/list_font.h"
#include "view/list_layout.h"
#include "view/print_service.h"
#include "view/qt_painter_surface.h"

namespace {
constexpr int kMinHeight = 500;
}

CJizdopisView::CJizdopisView(CJizdopisDoc& doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the viewport before painting, so paintEvent has to cover all of it,
    // which its white fill does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(ListFont());
    m_doc.AddView(this);
}

CJizdopisView::~CJizdopisView()
{
    m_doc.RemoveView(this);
}

void CJizdopisView::SetPrintService(std::unique_ptr<IPrintService> service)
{
    m_print = std::move(service);
}

QPoint CJizdopisView::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CJizdopisView::ScrollToPosition(QPoint pos)
{
    horizontalScrollBar()->setValue(pos.x());
    verticalScrollBar()->setValue(pos.y());
}

void CJizdopisView::SetScrollSizes(QSize total)
{
    m_size = total;
    UpdateScrollBars();
}

void CJizdopisView::UpdateScrollBars()
{
    // A page is a tenth of the total size, a line a tenth of a page.
    const QSize vp = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The range is what does not fit: a table 700 wide in a viewport of 400 scrolls from 0 to 300.
    // When all of it fits the range is 0 and the bar is hidden.
    h->setRange(0, std::max(0, m_size.width() - vp.width()));
    h->setPageStep(std::max(1, m_size.width() / 10));
    h->setSingleStep(std::max(1, m_size.width() / 100));
    v->setRange(0, std::max(0, m_size.height() - vp.height()));
    v->setPageStep(std::max(1, m_size.height() / 10));
    v->setSingleStep(std::max(1, m_size.height() / 100));
}

QSize CJizdopisView::viewportSizeHint() const
{
    return m_size;
}

void CJizdopisView::OnInitialUpdate()
{
    ScrollToPosition(QPoint(0, 0));
    OnUpdate();
    // Without a car OnUpdate leaves the height alone, so the minimum is applied here as well.
    m_size = QSize(listlayout::kTableWidth, std::max(m_size.height(), kMinHeight));
    SetScrollSizes(m_size);
    ResizeParentToFit();
}

void CJizdopisView::OnUpdate()
{
    // The height of the table as it is now; drawing on no surface also brings
    // the car's journey count up to date.
    if (CCar* car = m_doc.m_car.get()) {
        CNullSurface measure;
        // Draw returns 16 pixels a row plus 37: 29 rows give 501, while 28 give 485 and are raised
        // to 500.
        m_size.setHeight(std::max(car->Draw(measure), kMinHeight));
    }
    m_size.setWidth(listlayout::kTableWidth);
    SetScrollSizes(m_size);
    ResizeParentToFit();
    viewport()->update();
}

// Only ever shrinks the window, by the empty space around the table: a viewport of 800 x 600
// around a table of 700 x 500 takes 100 off each side length. A maximized or full-screen window
// keeps its size.
void CJizdopisView::ResizeParentToFit()
{
    QWidget* frame = window();
    if (!frame || frame == this || frame->isMaximized() || frame->isFullScreen())
        return;
    const QSize vp = viewport()->size();
    const int dw = std::max(0, vp.width() - m_size.width());
    const int dh = std::max(0, vp.height() - m_size.height());
    if (dw == 0 && dh == 0)
        return;
    frame->resize(frame->width() - dw, frame->height() - dh);
}

void CJizdopisView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    CCar* car = m_doc.m_car.get();
    if (!car)
        return;
    const QPoint scroll = GetScrollPosition();
    // Shifts the origin so that Draw can work in table coordinates whatever the scroll position.
    painter.translate(-scroll.x(), -scroll.y());
    painter.setFont(ListFont());
    CQtPainterSurface dc(painter);
    const int height = std::max(car->Draw(dc), kMinHeight);
    // The journeys may have changed since the last OnUpdate; the scroll ranges are set again only
    // when the height differs, not on every paint.
    if (height != m_size.height())
        SetScrollSizes(QSize(m_size.width(), height));
}

void CJizdopisView::mousePressEvent(QMouseEvent* event)
{
    CCar* car = m_doc.m_car.get();
    const QPoint p = event->position().toPoint();
    const QPoint s = GetScrollPosition();
    if (car && event->button() == Qt::LeftButton) {
        // HitTest only records the selected row; the update after it makes the views draw the new
        // band.
        car->HitTest(p.x(), p.y(), s.x(), s.y());
        m_doc.UpdateAllViews();
    } else if (car && event->button() == Qt::RightButton) {
        car->ShowInfo(p.x(), p.y(), s.x(), s.y(), m_doc.DialogRunner());
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CJizdopisView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, then the ranges are worked out from the viewport's new size.
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CJizdopisView::scrollContentsBy(int, int)
{
    // No pixels are moved: paintEvent reads the scroll position itself, so a full repaint is
    // enough.
    viewport()->update();
}

bool CJizdopisView::HandlesCommand(int id)
{
    return id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT || id == ID_FILE_PRINT_PREVIEW;
}

bool CJizdopisView::OnCommand(int id)
{
    CCar* car = m_doc.m_car.get();
    // False also for a print command when there is no car or no print service, so the caller can
    // tell that nothing was done.
    if (!HandlesCommand(id) || !car || !m_print)
        return false;
    if (id == ID_FILE_PRINT_PREVIEW)
        m_print->FilePrintPreview(*car, m_printFirst, m_printLast, m_previewPages);
    else
        m_print->FilePrint(*car, m_printFirst, m_printLast, id == ID_FILE_PRINT_DIRECT);
    return true;
}
