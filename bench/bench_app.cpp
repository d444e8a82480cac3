// The desktop program's speed and memory: start-up to the first painted
// window, opening a document of 1,000,000 journeys and painting its last
// page, a page's paint on a short and on a long list, and the resident memory
// with the large document open.  Runs offscreen with its own settings folder.
#include <benchmark/benchmark.h>

#include "program_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/jizdopis_app.h"
#include "doc/jizdopis_doc.h"
#include "app/main_frame.h"
#include "model/car.h"
#include "model/document_file.h"
#include "res/resource.h"
#include "view/qt_jizdopis_view.h"
#include "view/qt_list_font.h"
#include "view/qt_painter_surface.h"

namespace {

std::string g_dir;

// Resident memory of this process in kB.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Counts the paints of a widget.
class PaintWatch : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void WaitForPaint(QWidget* w, PaintWatch& watch, int before)
{
    while (watch.paints == before)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    (void)w;
}

std::unique_ptr<CCar> MakeCar(int n)
{
    auto car = std::make_unique<CCar>();
    car->m_journeys.Reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto j = std::make_unique<CJourney>(1000 + i * 7);
        j->m_type = "BJPS"[i % 4];
        j->m_destination = "Praha - Brno - Ostrava";
        j->m_driver = "Jan Nov\xE1k";
        j->m_pause = "oprava_0:15";
        j->m_distance = static_cast<std::uint32_t>(i % 900);
        j->m_duration = static_cast<std::uint32_t>(i % 2000);
        car->InsertSorted(std::move(j));
    }
    car->Recount();
    return car;
}

const std::string& BigFile()
{
    static const std::string path = [] {
        const std::string p = g_dir + "/million";
        const std::string bytes = DocumentBytes(*MakeCar(1000000));
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

void BM_StartupToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        CJizdopisApp app;
        PaintWatch watch;
        // The view's viewport exists once the window does; watch every paint
        // of the application until the view has been painted.
        qApp->installEventFilter(&watch);
        app.InitInstance({});
        WaitForPaint(app.MainFrame()->View()->viewport(), watch, 0);
        qApp->removeEventFilter(&watch);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenMillionAndPaintLastPage(benchmark::State& state)
{
    const std::string& path = BigFile();
    CJizdopisApp app;
    app.InitInstance({});
    QApplication::processEvents();
    CMainFrame* frame = app.MainFrame();
    long rss = 0;
    double openMs = 0, pageMs = 0, paintMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (app.Document().OpenDocumentFile(path) != CJizdopisDoc::OpenResult::Opened)
            state.SkipWithError("open failed");
        const qint64 opened = t.nsecsElapsed();
        // The user's way to the last page: the next-page command, 9,999 times.
        while (app.Document().IsCommandEnabled(ID_PAGE_NEXT))
            frame->OnCommand(ID_PAGE_NEXT);
        const qint64 paged = t.nsecsElapsed();
        frame->View()->viewport()->repaint();
        const qint64 painted = t.nsecsElapsed();
        state.SetIterationTime(painted / 1e9);
        openMs = opened / 1e6;
        pageMs = (paged - opened) / 1e6;
        paintMs = (painted - paged) / 1e6;
        rss = ResidentKb();
    }
    state.counters["open_ms"] = openMs;
    state.counters["paging_ms"] = pageMs;
    state.counters["paint_ms"] = paintMs;
    state.counters["journeys"] = app.Document().m_car->m_journeys.GetCount();
    state.counters["first_shown"] = app.Document().m_car->m_first;
    state.counters["rss_MB"] = rss / 1024.0;
}
BENCHMARK(BM_OpenMillionAndPaintLastPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One page painted onto an image with the screen font, at the start and at
// the end of a list of the given length.
void BM_PaintPage(benchmark::State& state)
{
    static std::unique_ptr<CCar> big;
    const int n = static_cast<int>(state.range(0));
    if (!big || big->m_journeys.GetCount() != n)
        big = MakeCar(n);
    big->m_first = state.range(1) ? ((n - 1) / 100) * 100 : 0;
    QImage image(700, 1640, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        p.setFont(ListFont());
        p.fillRect(image.rect(), Qt::white);
        CQtPainterSurface dc(p);
        benchmark::DoNotOptimize(big->Draw(dc));
    }
}
BENCHMARK(BM_PaintPage)->Args({1000, 0})->Args({1000, 1})->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ResidentMemoryWithMillionOpen(benchmark::State& state)
{
    const std::string& path = BigFile();
    const long before = ResidentKb();
    long after = before;
    for (auto _ : state) {
        CJizdopisApp app;
        app.InitInstance({});
        app.Document().OpenDocumentFile(path);
        QApplication::processEvents();
        after = ResidentKb();
    }
    state.counters["rss_before_MB"] = before / 1024.0;
    state.counters["rss_open_MB"] = after / 1024.0;
}
BENCHMARK(BM_ResidentMemoryWithMillionOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // bench_app --write-document N FILE: only writes a document of N
    // journeys (for measuring the memory of the real program with it open).
    if (argc == 4 && std::string(argv[1]) == "--write-document") {
        const std::string bytes = DocumentBytes(*MakeCar(std::atoi(argv[2])));
        std::ofstream(argv[3], std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return 0;
    }
    return RunProgramBenchmarks(argc, argv, nullptr, &g_dir);
}
