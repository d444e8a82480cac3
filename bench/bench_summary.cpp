// Period totals at the size of decades of records: the summary of 1,000,000
// journeys by month, driver, type and day, and the summary window brought up
// to date after a change of the period (offscreen), with the longest wait of
// the window's event loop while the worker counts.
#include <benchmark/benchmark.h>

#include "program_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "app/jizdopis_app.h"
#include "doc/jizdopis_doc.h"
#include "app/main_frame.h"
#include "app/summary_window.h"
#include "model/car.h"
#include "model/summary.h"

namespace {

constexpr int kMillion = 1000000;

// A journey every 15 minutes from 2000 on (about 28 years), 20 drivers.
std::unique_ptr<CCar> MakeCar(int n)
{
    static const char* const drivers[] = {
        "Jan Nov\xE1k", "Petr \xC8" "ern\xFD", "Eva Dvo\xF8\xE1kov\xE1", "Ji\xF8\xED \x8A\x9D" "astn\xFD",
        "Chrudo\x9A Ho\xF8" "ej\x9A\xED", "Zden\xECk \x8E\xE1k", "Ctibor Cibulka", "\xD8" "eho\xF8 \x8Aimek",
        "Adam", "Bohumil", "Cyril", "David", "Emil", "Franti\x9A" "ek", "Hynek", "Ivan", "Josef", "Karel", "Lubo\x9A",
        "Miroslav"};
    auto car = std::make_unique<CCar>();
    car->m_journeys.Reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto j = std::make_unique<CJourney>(i * 15);
        j->m_type = "BJJJPSX"[i % 7];
        j->m_driver = drivers[(i / 3) % 20];
        j->m_distance = static_cast<std::uint32_t>(i % 300);
        j->m_duration = static_cast<std::uint32_t>(i % 400);
        car->m_journeys.AddTail(std::move(j));
    }
    car->Recount();
    return car;
}

CCar& Million()
{
    static std::unique_ptr<CCar> car = MakeCar(kMillion);
    return *car;
}

void BM_Summary(benchmark::State& state)
{
    const auto by = static_cast<SummaryGrouping>(state.range(0));
    CCar& car = Million();
    std::size_t groups = 0;
    for (auto _ : state) {
        const CSummary s = ComputeSummary(car, by, SummaryPeriod());
        groups = s.groups.size();
        benchmark::DoNotOptimize(s.total.distance);
    }
    state.SetLabel(std::string(GroupingName(by)) + ", " + std::to_string(groups) + " groups");
}
BENCHMARK(BM_Summary)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One year out of the million journeys (the period's bounds still go through
// every journey's date).
void BM_SummaryOfOneYear(benchmark::State& state)
{
    CCar& car = Million();
    SummaryPeriod year;
    year.from = CDate{2010, 1, 1};
    year.to = CDate{2010, 12, 31};
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeSummary(car, SummaryGrouping::Month, year).total.journeys);
}
BENCHMARK(BM_SummaryOfOneYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window: a change of the period until the new table is shown and
// painted, by month and by day (10,417 rows).  ui_gap_ms: the longest time the event loop went without turning
// while the count ran (a timer ticks every millisecond).
void BM_SummaryWindowUpdate(benchmark::State& state)
{
    CJizdopisApp app;
    app.InitInstance({});
    app.Document().m_car = MakeCar(kMillion);
    app.Document().UpdateAllViews();
    QApplication::processEvents();
    CSummaryWindow window(app.Document(), app.MainFrame()->View(), app.MainFrame());
    window.SetToday(CDate{2020, 6, 15});
    window.SetGrouping(static_cast<SummaryGrouping>(state.range(0)));
    window.show();
    while (window.IsCounting())
        QApplication::processEvents(QEventLoop::AllEvents, 5);

    QElapsedTimer sinceTick;
    qint64 maxGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        maxGap = std::max(maxGap, sinceTick.restart());
    });
    bool all = true;
    for (auto _ : state) {
        window.ChooseQuick(all ? QuickPeriod::All : QuickPeriod::LastYear);
        all = !all;
        sinceTick.start();
        ticker.start();
        while (window.IsCounting())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ticker.stop();
        window.Table()->viewport()->repaint();
    }
    state.counters["ui_gap_ms"] = static_cast<double>(maxGap);
    state.SetLabel(GroupingName(static_cast<SummaryGrouping>(state.range(0))));
    app.Document().SetModifiedFlag(false);
    app.ExitInstance();
}
BENCHMARK(BM_SummaryWindowUpdate)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) { return RunProgramBenchmarks(argc, argv); }
