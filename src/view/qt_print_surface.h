#pragma once
#include <functional>
#include <memory>
#include <QPainter>

#include "view/surface.h"

class QPrinter;
class CQtPainterSurface;

// A print job on a QPrinter (a printer, a PDF file or the print preview).
// The drawing is in units of 1/300 inch whatever the printer's resolution,
// with a font that fits the 50-unit rows of the printout.  StartDoc begins
// the job under the given name, every StartPage after the first one begins
// a new sheet, EndDoc finishes the job: the job holds exactly the pages
// started, each once.  A job never started leaves the printer untouched.
class CQtPrintSurface : public IPrintSurface {
public:
    static constexpr int kUnitsPerInch = 300;

    explicit CQtPrintSurface(QPrinter& printer);
    ~CQtPrintSurface() override;

    // Asks the printer for 300 dots per inch and margins small enough for the
    // table (7.6 inches wide, the page number 10.8 inches down).
    static void PreparePrinter(QPrinter& printer);

    void StartDoc(std::string_view name) override;
    void StartPage() override;
    void EndPage() override;
    void EndDoc() override;

    void SetTextColor(Rgb colour) override;
    void SetBkColor(Rgb colour) override;
    void TextOut(int x, int y, std::string_view text) override;
    void TextOutWithin(int x, int y, int right, std::string_view text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void FillRect(int left, int top, int right, int bottom, Rgb colour) override;

    // Told of every page as it begins (1 for the first) by the jobs begun
    // on this thread while it lives: a long job (a preview of thousands of
    // pages) shows its progress.  When it answers false the job is given
    // up: the pages begun so far stay, the rest draws nothing.
    using PageWatch = std::function<bool(int page)>;
    class CWatchPages {
    public:
        explicit CWatchPages(PageWatch watch);
        ~CWatchPages();
        CWatchPages(const CWatchPages&) = delete;
        CWatchPages& operator=(const CWatchPages&) = delete;

    private:
        PageWatch m_watch;
        const PageWatch* m_outer;
    };

    // The job could not be begun (the printer or the file refused it).
    bool Failed() const { return m_failed; }
    bool Started() const { return m_started; }
    int PageCount() const { return m_pages; }
    // The page watch gave the job up.
    bool GivenUp() const { return m_givenUp; }

private:
    bool Drawing() const { return m_surface != nullptr; }

    QPrinter& m_printer;
    QPainter m_painter;
    std::unique_ptr<CQtPainterSurface> m_surface;
    bool m_failed = false;
    bool m_started = false;
    bool m_givenUp = false;
    int m_pages = 0;
    const PageWatch* m_watch = nullptr;
};
