// The logbook window at the size of a busy year: 100,000 journeys of one
// year, all with details, opened (built, shown and painted once, offscreen),
// scrolled page by page, and its printout's drawing on a null surface.
#include <benchmark/benchmark.h>

#include "program_bench.h"

#include <QApplication>
#include <QScrollBar>
#include <cstdlib>
#include <string>

#include "app/jizdopis_app.h"
#include "app/logbook_window.h"
#include "app/main_frame.h"
#include "doc/jizdopis_doc.h"
#include "model/car.h"
#include "model/timeutil.h"
#include "view/logbook_print.h"
#include "view/surface.h"

namespace {

// MakeCar generates the same data for all three benchmarks, each calling it once before its timed
// loop. The two window benchmarks put the car into the application's document before they build a
// window, then choose the year; the printout passes the car straight to the drawing. Opening makes
// a new window on each pass, while scrolling keeps one throughout.
constexpr int kYear = 100000;

// 100,000 journeys in 2024 (one every 5 minutes and a bit), each with an
// origin, a purpose, a kind and a note; an odometer reading at the start.
std::unique_ptr<CCar> MakeCar()
{
    auto car = std::make_unique<CCar>();
    car->m_plate = "1AB 2345";
    car->m_make = "Škoda Octavia";
    std::int32_t start = 0;
    StartFromLocal(2024, 1, 1, 0, 0, start);
    car->m_odometer.push_back({start, 10000});
    car->m_journeys.Reserve(kYear);
    for (int i = 0; i < kYear; ++i) {
        // Starts count minutes: the last is 99,999 * 5 = 499,995 after New Year, in mid-December
        // and within the 527,040 minutes of 2024. A step of 6 would run into 2025.
        auto j = std::make_unique<CJourney>(start + i * 5);
        j->m_type = 'J';
        j->m_destination = "C\xEDl " + std::to_string(i % 50);
        j->m_driver = "\x8Aimek";
        j->m_distance = static_cast<std::uint32_t>(i % 40);
        j->m_duration = 4;
        CJourneyDetails d;
        // Every third journey gets an origin and every seventh a note; in the others that text is
        // empty.
        d.Set(i % 3 ? "" : "Sklad", "Rozvoz zboží č. " + std::to_string(i % 200), i % 7 ? "" : "Objízdka");
        d.SetKind(static_cast<JourneyKind>(i % 3));
        j->m_details.Set(d);
        car->m_journeys.AddTail(std::move(j));
    }
    car->Recount();
    return car;
}

void BM_LogbookWindowOpen(benchmark::State& state)
{
    CJizdopisApp app;
    app.InitInstance({});
    app.Document().m_car = MakeCar();
    for (auto _ : state) {
        CLogbookWindow window(app.Document(), app.MainFrame()->View(), app.MainFrame());
        // A fixed today makes ThisYear mean 2024, the year of the data, on whatever date this
        // runs.
        window.SetToday(CDate{2024, 6, 1});
        window.ChooseQuick(QuickPeriod::ThisYear);
        window.show();
        // show() leaves the painting to the event loop, so the pending events are handled inside
        // the timed part.
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.Model()->rowCount());
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    app.Document().SetModifiedFlag(false);
    app.ExitInstance();
}
BENCHMARK(BM_LogbookWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LogbookWindowScrollPage(benchmark::State& state)
{
    CJizdopisApp app;
    app.InitInstance({});
    app.Document().m_car = MakeCar();
    CLogbookWindow window(app.Document(), app.MainFrame()->View(), app.MainFrame());
    window.SetToday(CDate{2024, 6, 1});
    window.ChooseQuick(QuickPeriod::ThisYear);
    window.show();
    QApplication::processEvents();
    QScrollBar* bar = window.Table()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        // Wraps round near the end: with a page of 30 and a maximum of 100, 90 is followed by 20.
        // The max avoids a modulo by zero when there is nothing to scroll.
        value = (value + bar->pageStep()) % std::max(1, bar->maximum());
        bar->setValue(value);
        // repaint() paints at once; update() would wait for an event loop that does not run here.
        window.Table()->viewport()->repaint();
    }
    app.Document().SetModifiedFlag(false);
    app.ExitInstance();
}
BENCHMARK(BM_LogbookWindowScrollPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LogbookPrintout(benchmark::State& state)
{
    const auto car = MakeCar();
    SummaryPeriod p{CDate{2024, 1, 1}, CDate{2024, 12, 31}};
    for (auto _ : state) {
        CNullSurface dc;
        PrintLogbook(dc, *car, p);
    }
}
BENCHMARK(BM_LogbookPrintout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunProgramBenchmarks(argc, argv, "Europe/Prague"); }
