// The model at the size of years of records: a car of 1,000,000 journeys
// saved, opened, drawn and hit-tested at its last page, and journeys
// inserted into large cars.  Run through scripts/bench.
#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>

#include "model/car.h"
#include "model/document_file.h"
#include "model/logbook.h"
#include "model/text.h"
#include "view/surface.h"

namespace {

constexpr int kBig = 1000000;

// A Windows-1250 text of 10 to 25 characters with Czech letters.
std::string RealisticText(std::mt19937& rng)
{
    static const std::string letters =
        Utf8ToCp1250("abcdeéěfghiíjklmnňoópqrřsštťuúůvwxyýzžABCČDĎEFGHIJKLMNOPRŘSŠTUVZŽ  ,.-0123456789");
    std::uniform_int_distribution<int> len(10, 25);
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string s(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : s)
        c = letters[pick(rng)];
    return s;
}

std::unique_ptr<CJourney> RealisticJourney(std::mt19937& rng, std::int32_t start)
{
    static const unsigned char types[] = {'J', 'J', 'J', 'J', 'P', 'B', 'S'};
    auto j = std::make_unique<CJourney>(start);
    j->m_type = types[rng() % 7];
    j->m_destination = RealisticText(rng);
    j->m_driver = RealisticText(rng);
    j->m_distance = rng() % 600;
    j->m_duration = rng() % 480;
    return j;
}

// A car of n journeys in rising start order, 1 to 20 minutes apart, so that
// a million of them span the twenty years from 2000 (a longer span would
// reach dates where the C library's local time is slower to compute).
std::unique_ptr<CCar> MakeCar(int n, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    auto car = std::make_unique<CCar>();
    car->m_journeys.Reserve(static_cast<std::size_t>(n));
    std::int32_t start = 0;
    for (int i = 0; i < n; ++i) {
        start += 1 + static_cast<std::int32_t>(rng() % 20);
        car->m_journeys.AddTail(RealisticJourney(rng, start));
    }
    car->Recount();
    return car;
}

CCar& BigCar()
{
    static std::unique_ptr<CCar> car = MakeCar(kBig);
    return *car;
}

const std::string& Folder()
{
    // Never destroyed: the exit handler that removes the folder needs it.
    static const std::string* dir = [] {
        auto* pattern = new std::string((std::filesystem::temp_directory_path() / "jizdopis-bench-XXXXXX").string());
        if (!mkdtemp(pattern->data()))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return pattern;
    }();
    return *dir;
}

// The big car saved once, for the readers.
const std::string& BigFile()
{
    static const std::string path = [] {
        std::string p = Folder() + "/big";
        if (!SaveDocument(p, BigCar()).Ok())
            std::abort();
        return p;
    }();
    return path;
}

std::size_t BigFileSize() { return std::filesystem::file_size(BigFile()); }

// The machine is shared, so CPU time (which bytes_per_second is based on)
// and wall time differ; report the wall-time rate as well.
class WallRate {
public:
    void Start() { m_from = std::chrono::steady_clock::now(); }
    void Stop() { m_total += std::chrono::steady_clock::now() - m_from; }
    void Report(benchmark::State& state, std::size_t bytesPerIteration) const
    {
        const double seconds = std::chrono::duration<double>(m_total).count();
        if (seconds > 0)
            state.counters["wall_MB_per_s"] =
                static_cast<double>(state.iterations()) * static_cast<double>(bytesPerIteration) / seconds / 1e6;
    }

private:
    std::chrono::steady_clock::time_point m_from;
    std::chrono::steady_clock::duration m_total{};
};

void BM_SaveToMemory(benchmark::State& state)
{
    CCar& car = BigCar();
    std::size_t bytes = 0;
    WallRate wall;
    for (auto _ : state) {
        wall.Start();
        std::string out = DocumentBytes(car);
        wall.Stop();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    wall.Report(state, bytes);
}

// The whole save: temporary file, write, fsync, rename, fsync of the folder.
void BM_SaveToFile(benchmark::State& state)
{
    CCar& car = BigCar();
    const std::string path = Folder() + "/saved";
    WallRate wall;
    for (auto _ : state) {
        wall.Start();
        if (!SaveDocument(path, car).Ok())
            state.SkipWithError("save failed");
        wall.Stop();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
    wall.Report(state, std::filesystem::file_size(path));
}

// Reading the file's bytes into memory and nothing else: the bound for Load.
void BM_ReadFileBytes(benchmark::State& state)
{
    const std::string& path = BigFile();
    const std::size_t size = BigFileSize();
    WallRate wall;
    for (auto _ : state) {
        wall.Start();
        std::string bytes(size, '\0');
        int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t got = 0;
        while (got < size) {
            ssize_t n = ::read(fd, bytes.data() + got, size - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        wall.Stop();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    wall.Report(state, size);
}

// Opening the file: read it, parse it, build the car.  Freeing the car is
// not part of the figure.
void BM_Load(benchmark::State& state)
{
    const std::string& path = BigFile();
    WallRate wall;
    for (auto _ : state) {
        wall.Start();
        LoadResult r = LoadDocument(path);
        wall.Stop();
        if (r.status != LoadResult::Status::Loaded)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(r.car.get());
        state.PauseTiming();
        r.car.reset();
        // Let the allocator settle the million freed blocks now rather than
        // in the next load: a user opens a file into a fresh heap.
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BigFileSize()));
    wall.Report(state, BigFileSize());
}

// Memory held per journey of a loaded car: heap bytes in use and resident
// set growth, divided by the number of journeys.
void BM_MemoryPerJourney(benchmark::State& state)
{
    const std::string& path = BigFile();
    double heapPer = 0, rssPer = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t heapBefore = mallinfo2().uordblks;
        const long rssBefore = [] {
            long pages = 0, resident = 0;
            std::FILE* f = std::fopen("/proc/self/statm", "r");
            if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            if (f)
                std::fclose(f);
            return resident * sysconf(_SC_PAGESIZE);
        }();
        LoadResult r = LoadDocument(path);
        const std::size_t heapAfter = mallinfo2().uordblks;
        long pages = 0, resident = 0;
        std::FILE* f = std::fopen("/proc/self/statm", "r");
        if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        if (f)
            std::fclose(f);
        const long rssAfter = resident * sysconf(_SC_PAGESIZE);
        const double n = r.car ? r.car->m_journeys.GetCount() : 1;
        heapPer = static_cast<double>(heapAfter - heapBefore) / n;
        rssPer = static_cast<double>(rssAfter - rssBefore) / n;
    }
    state.counters["heap_bytes_per_journey"] = heapPer;
    state.counters["rss_bytes_per_journey"] = rssPer;
}

// The last page of a car of n journeys: its work must not grow with n.
void BM_DrawLastPage(benchmark::State& state)
{
    static std::unique_ptr<CCar> small;
    CCar* car = nullptr;
    if (state.range(0) == kBig) {
        car = &BigCar();
    } else {
        small = MakeCar(static_cast<int>(state.range(0)));
        car = small.get();
    }
    car->Recount();
    car->m_first = (car->m_count - 1) / CCar::kPageSize * CCar::kPageSize;
    CNullSurface dc;
    for (auto _ : state)
        benchmark::DoNotOptimize(car->Draw(dc));
    car->m_first = 0;
}

void BM_HitTestLastPage(benchmark::State& state)
{
    static std::unique_ptr<CCar> small;
    CCar* car = nullptr;
    if (state.range(0) == kBig) {
        car = &BigCar();
    } else {
        small = MakeCar(static_cast<int>(state.range(0)));
        car = small.get();
    }
    car->Recount();
    car->m_first = (car->m_count - 1) / CCar::kPageSize * CCar::kPageSize;
    int row = 0;
    for (auto _ : state) {
        // rows of 16 pixels below the 37-pixel header
        car->HitTest(10, 40 + 16 * row, 0, 0);
        row = (row + 1) % 100;
        benchmark::DoNotOptimize(car->m_selected);
    }
    car->m_first = 0;
    car->m_selected = -1;
}

// 10,000 journeys that start after every other, into the big car.
void BM_InsertRising(benchmark::State& state)
{
    CCar& car = BigCar();
    const std::int32_t last = car.m_journeys.GetAt(car.m_journeys.GetCount() - 1)->m_start;
    std::mt19937 rng(7);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CJourney>> batch;
        for (int i = 0; i < 10000; ++i)
            batch.push_back(RealisticJourney(rng, last + 1 + i));
        state.ResumeTiming();
        for (auto& j : batch)
            car.InsertSorted(std::move(j));
        state.PauseTiming();
        for (int i = 0; i < 10000; ++i)
            car.m_journeys.RemoveAt(car.m_journeys.GetCount() - 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// 10,000 journeys at random starts into a car of 100,000.
void BM_InsertRandom(benchmark::State& state)
{
    std::mt19937 rng(11);
    for (auto _ : state) {
        state.PauseTiming();
        auto car = MakeCar(100000, 3);
        const std::int32_t end = car->m_journeys.GetAt(99999)->m_start;
        std::uniform_int_distribution<std::int32_t> when(0, end);
        std::vector<std::unique_ptr<CJourney>> batch;
        for (int i = 0; i < 10000; ++i)
            batch.push_back(RealisticJourney(rng, when(rng)));
        state.ResumeTiming();
        for (auto& j : batch)
            car->InsertSorted(std::move(j));
        state.PauseTiming();
        car.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// A crafted file: a million journeys of one key, and as many journey
// details that match none of them as written, all at position 0 (the
// worst case of the matching, once quadratic: 80,000 took 55 s).
void BM_LoadDuplicateKeysAtPositionZero(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CCar car;
    for (int i = 0; i < n; ++i) {
        auto j = std::make_unique<CJourney>(1000);
        j->m_type = 'J';
        j->m_destination = "Brno";
        j->m_driver = "Novak";
        j->m_distance = 10;
        j->m_duration = 20;
        car.m_journeys.AddTail(std::move(j));
    }
    const std::uint64_t key = JourneyTextKey(*car.m_journeys.GetAt(0));
    car.m_unmatched.resize(static_cast<std::size_t>(n));
    for (CUnmatchedDetails& u : car.m_unmatched) {
        u.m_position = 0;
        u.m_start = 1000;
        u.m_distance = 10;
        u.m_duration = 20;
        u.m_textKey = key;
        u.m_details.SetKind(JourneyKind::Business);
    }
    const std::string bytes = DocumentBytes(car);
    for (auto _ : state) {
        LoadResult r = LoadDocumentFromBytes(bytes);
        if (!r.car || !r.car->m_unmatched.empty())
            state.SkipWithError("not every entry found its journey");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_SaveToMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MemoryPerJourney)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DrawLastPage)->Arg(1000)->Arg(kBig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestLastPage)->Arg(1000)->Arg(kBig);
BENCHMARK(BM_InsertRising)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDuplicateKeysAtPositionZero)->Arg(80000)->Arg(kBig)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InsertRandom)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Starts are local minutes; the figures do not depend on the zone, but
    // fix one so runs compare.
    setenv("TZ", "Europe/Prague", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
