#include "view/qt_print_surface.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QString>

#include "model/text.h"
#include "view/qt_painter_surface.h"

namespace {
// Text height in 1/300 inch: about 8.6 points, so that a line of text with
// its descent stays within a 50-unit row and the widest column texts
// ("Čas vyjetí", "07:45 14.03.03") stay within their columns.
constexpr int kFontPixels = 36;
constexpr double kMarginMm = 5.0;
// The page watch of the jobs begun on this thread now.
thread_local const CQtPrintSurface::PageWatch* t_watch = nullptr;
} // namespace

CQtPrintSurface::CWatchPages::CWatchPages(PageWatch watch) : m_watch(std::move(watch)), m_outer(t_watch)
{
    t_watch = &m_watch;
}

CQtPrintSurface::CWatchPages::~CWatchPages() { t_watch = m_outer; }

CQtPrintSurface::CQtPrintSurface(QPrinter& printer) : m_printer(printer), m_watch(t_watch) {}

CQtPrintSurface::~CQtPrintSurface()
{
    if (m_painter.isActive())
        m_painter.end();
}

void CQtPrintSurface::PreparePrinter(QPrinter& printer)
{
    printer.setResolution(kUnitsPerInch);
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
}

void CQtPrintSurface::StartDoc(std::string_view name)
{
    if (m_started)
        return;
    m_started = true;
    m_printer.setDocName(QString::fromStdString(Cp1250ToUtf8(name)));
    if (!m_painter.begin(&m_printer)) {
        m_failed = true;
        return;
    }
    // Whatever resolution the printer ended up with, the drawing is in
    // 1/300 inch from the top left of the printable area.
    const double sx = m_printer.logicalDpiX() / double(kUnitsPerInch);
    const double sy = m_printer.logicalDpiY() / double(kUnitsPerInch);
    if (sx != 1.0 || sy != 1.0)
        m_painter.scale(sx, sy);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPixels);
    // Text comes back out of a PDF as it was typed: no "fi", "ff" or "fl"
    // joined into one ligature glyph ("Žofie" read back as "Žoﬁe").  The
    // printouts' texts are Latin, which needs no shaping.
    font.setStyleStrategy(QFont::PreferNoShaping);
    m_painter.setFont(font);
    m_surface = std::make_unique<CQtPainterSurface>(m_painter);
}

void CQtPrintSurface::StartPage()
{
    if (!Drawing())
        return;
    if (m_watch && *m_watch && !(*m_watch)(m_pages + 1)) {
        // Given up: the pages so far stay, nothing more is drawn.
        m_givenUp = true;
        m_surface.reset();
        return;
    }
    // Beginning the painter began the first sheet.
    if (m_pages > 0)
        m_printer.newPage();
    ++m_pages;
}

void CQtPrintSurface::EndPage() {}

void CQtPrintSurface::EndDoc()
{
    m_surface.reset();
    if (m_painter.isActive())
        m_painter.end();
}

void CQtPrintSurface::SetTextColor(Rgb colour)
{
    if (Drawing())
        m_surface->SetTextColor(colour);
}

void CQtPrintSurface::SetBkColor(Rgb colour)
{
    if (Drawing())
        m_surface->SetBkColor(colour);
}

void CQtPrintSurface::TextOut(int x, int y, std::string_view text)
{
    if (Drawing())
        m_surface->TextOut(x, y, text);
}

void CQtPrintSurface::TextOutWithin(int x, int y, int right, std::string_view text)
{
    if (Drawing())
        m_surface->TextOutWithin(x, y, right, text);
}

void CQtPrintSurface::MoveTo(int x, int y)
{
    if (Drawing())
        m_surface->MoveTo(x, y);
}

void CQtPrintSurface::LineTo(int x, int y)
{
    if (Drawing())
        m_surface->LineTo(x, y);
}

void CQtPrintSurface::FillRect(int left, int top, int right, int bottom, Rgb colour)
{
    if (Drawing())
        m_surface->FillRect(left, top, right, bottom, colour);
}
