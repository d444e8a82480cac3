#include "view/qt_jizdopis_view.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "dialogs/journey_dialogs.h"
#include "model/car.h"
#include "res/resource.h"
#include "view/qt_list_font.h"
#include "view/list_layout.h"
#include "view/print_service.h"
#include "view/qt_painter_surface.h"

namespace {
constexpr int kMinHeight = 500;
}

CJizdopisView::CJizdopisView(IViewedDocument& doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(ListFont());
    // The thumb shows how much of the table the window shows; a page
    // (clicking the track, Page Up and Page Down) is a tenth of the table.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
            const int total = bar->orientation() == Qt::Horizontal ? m_size.width() : m_size.height();
            const int page = std::max(1, total / 10);
            if (action == QAbstractSlider::SliderPageStepAdd)
                bar->setSliderPosition(bar->value() + page);
            else if (action == QAbstractSlider::SliderPageStepSub)
                bar->setSliderPosition(bar->value() - page);
        });
    }
    m_doc.AddView(this);
}

CJizdopisView::~CJizdopisView() { m_doc.RemoveView(this); }

void CJizdopisView::SetPrintService(std::unique_ptr<IPrintService> service) { m_print = std::move(service); }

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
    // The bars' page step is the visible part, which sizes the thumb; the
    // page a click moves is a tenth of the total size (see the
    // constructor), a line a tenth of that.
    const QSize vp = SettledViewportSize();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, m_size.width() - vp.width()));
    h->setPageStep(std::max(1, vp.width()));
    h->setSingleStep(std::max(1, m_size.width() / 100));
    v->setRange(0, std::max(0, m_size.height() - vp.height()));
    v->setPageStep(std::max(1, vp.height()));
    v->setSingleStep(std::max(1, m_size.height() / 100));
}

QSize CJizdopisView::SettledViewportSize() const
{
    // The viewport as it is once each bar is shown exactly when needed: a
    // bar that one direction needs can make the other direction need one.
    const QSize all = maximumViewportSize();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    bool needH = m_size.width() > all.width();
    bool needV = m_size.height() > all.height();
    if (needH && !needV)
        needV = m_size.height() > all.height() - barHeight;
    if (needV && !needH)
        needH = m_size.width() > all.width() - barWidth;
    return QSize(std::max(0, all.width() - (needV ? barWidth : 0)),
                 std::max(0, all.height() - (needH ? barHeight : 0)));
}

void CJizdopisView::SettleScrollBars()
{
    // Qt shows or hides a bar after a change of range only later; lay the
    // bars out now.
    UpdateScrollBars();
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &layout);
}

QSize CJizdopisView::viewportSizeHint() const { return m_size; }

void CJizdopisView::OnInitialUpdate()
{
    ScrollToPosition(QPoint(0, 0));
    OnUpdate();
    // The window is fitted to 700 by 500; the next paint gives the scroll
    // area the table's height.
    m_size = QSize(listlayout::kTableWidth, kMinHeight);
    SetScrollSizes(m_size);
    ResizeParentToFit();
}

void CJizdopisView::OnUpdate()
{
    // The height of the table as it is now; drawing on no surface also brings
    // the car's journey count up to date.
    if (CCar* car = m_doc.ViewedCar()) {
        CNullSurface measure;
        m_size.setHeight(std::max(car->Draw(measure), kMinHeight));
    }
    m_size.setWidth(listlayout::kTableWidth);
    SetScrollSizes(m_size);
    ResizeParentToFit();
    viewport()->update();
}

void CJizdopisView::ResizeParentToFit()
{
    QWidget* frame = window();
    if (!frame || frame == this || frame->isMaximized() || frame->isFullScreen())
        return;
    // Fit to the viewport as the bars leave it, not as it was before they
    // came or went.
    SettleScrollBars();
    const QSize vp = SettledViewportSize();
    const int dw = std::max(0, vp.width() - m_size.width());
    const int dh = std::max(0, vp.height() - m_size.height());
    if (dw == 0 && dh == 0)
        return;
    frame->resize(frame->width() - dw, frame->height() - dh);
    SettleScrollBars();
}

void CJizdopisView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    CCar* car = m_doc.ViewedCar();
    if (!car)
        return;
    const QPoint scroll = GetScrollPosition();
    painter.translate(-scroll.x(), -scroll.y());
    painter.setFont(ListFont());
    CQtPainterSurface dc(painter);
    const int height = std::max(car->Draw(dc), kMinHeight);
    if (height != m_size.height())
        SetScrollSizes(QSize(m_size.width(), height));
}

void CJizdopisView::mousePressEvent(QMouseEvent* event)
{
    CCar* car = m_doc.ViewedCar();
    const QPoint p = event->position().toPoint();
    const QPoint s = GetScrollPosition();
    if (car && event->button() == Qt::LeftButton) {
        car->HitTest(p.x(), p.y(), s.x(), s.y());
        m_doc.UpdateAllViews();
    } else if (car && event->button() == Qt::RightButton) {
        car->ShowInfo(p.x(), p.y(), s.x(), s.y(), m_doc.DialogRunner());
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CJizdopisView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CJizdopisView::scrollContentsBy(int, int) { viewport()->update(); }

bool CJizdopisView::HandlesCommand(int id)
{
    return id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT || id == ID_FILE_PRINT_PREVIEW;
}

bool CJizdopisView::OnCommand(int id)
{
    CCar* car = m_doc.ViewedCar();
    if (!HandlesCommand(id) || !car || !m_print)
        return false;
    if (id == ID_FILE_PRINT_PREVIEW)
        m_print->FilePrintPreview(*car, m_printFirst, m_printLast, m_previewPages);
    else
        m_print->FilePrint(*car, m_printFirst, m_printLast, id == ID_FILE_PRINT_DIRECT);
    return true;
}
