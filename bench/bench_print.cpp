// Printing a long logbook: 10,000 journeys, 167 pages.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QGuiApplication>

#include "model/car.h"
#include "view/qt_print_job.h"
#include "view/surface.h"

namespace {

// Times the printing of one made-up car. MakeCar fills it before each timed loop, so building the
// journeys is not measured. One benchmark calls Print on a null surface, the other sends the same
// data through PrintCarToPdf to a temporary file and reports its pages and size. main sets Qt up
// before the benchmark library runs either.
constexpr int kJourneys = 10000;

std::unique_ptr<CCar> MakeCar()
{
    auto car = std::make_unique<CCar>();
    std::int32_t start = 0;
    StartFromLocal(2003, 3, 14, 7, 45, start);
    for (int k = 0; k < kJourneys; ++k) {
        // Starts lie 90 minutes apart and only rise, so the last journey begins 899,910 minutes,
        // about 625 days, after the first.
        auto j = std::make_unique<CJourney>(start + 90 * k);
        j->m_type = "JJJJBJJPJS"[k % 10];
        j->m_destination = "Brno, Hlavni nadrazi " + std::to_string(k % 1000);
        j->m_driver = "Novak Jan " + std::to_string(k % 7);
        j->m_distance = static_cast<std::uint32_t>(k % 400);
        j->m_duration = static_cast<std::uint32_t>(k % 300);
        car->InsertSorted(std::move(j));
    }
    car->Recount();
    return car;
}

// The routine itself onto a surface that draws nothing.
void BM_PrintLayout10000(benchmark::State& state)
{
    auto car = MakeCar();
    CNullSurface surface;
    for (auto _ : state)
        car->Print(surface, 1, kJourneys);
    state.counters["journeys"] = kJourneys;
}
BENCHMARK(BM_PrintLayout10000)->Unit(benchmark::kMillisecond);

// The whole job into a PDF file of 167 pages.
void BM_PrintPdf10000(benchmark::State& state)
{
    auto car = MakeCar();
    const std::string path =
        (std::filesystem::temp_directory_path() / "jizdopis-bench-print.pdf").string();
    int pages = 0;
    for (auto _ : state) {
        PrintResult r = PrintCarToPdf(*car, PrintRange{1, kJourneys}, QString::fromStdString(path));
        if (!r.ok()) {
            state.SkipWithError(r.error.toStdString().c_str());
            break;
        }
        // Overwritten on each pass, so the counter shows one run's pages, not a sum.
        pages = r.pages;
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    if (!std::getenv("JIZDOPIS_BENCH_KEEP"))
        std::filesystem::remove(path);
}
BENCHMARK(BM_PrintPdf10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform when constructed; a value set
    // by the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
