// The history of ten years of weekly downloads and daily edits: some 50,000
// entries over a car of 10,400 journeys.  What the history adds to the file,
// to opening and saving it, and what verify costs.  Run through scripts/bench.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "model/car.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/text.h"

namespace {

constexpr int kEntries = 50000;
constexpr int kDownloads = 520;         // weekly, ten years
constexpr int kJourneysPerDownload = 20;

struct Fixture {
    std::unique_ptr<CCar> with;
    std::unique_ptr<CCar> without;
    std::string withBytes;
    std::string withoutBytes;
};

std::unique_ptr<CCar> MakeCar()
{
    std::mt19937 rng(7);
    auto car = std::make_unique<CCar>();
    std::int32_t start = 0;
    for (int i = 0; i < kDownloads * kJourneysPerDownload; ++i) {
        start += 60 + static_cast<std::int32_t>(rng() % 900);
        auto j = std::make_unique<CJourney>(start);
        j->m_type = 'J';
        j->m_destination = Utf8ToCp1250("Brno, Lidická " + std::to_string(rng() % 200));
        j->m_driver = Utf8ToCp1250("Řidič " + std::to_string(rng() % 5));
        j->m_distance = rng() % 400;
        j->m_duration = rng() % 300;
        car->m_journeys.AddTail(std::move(j));
    }
    car->Recount();
    return car;
}

// The entries are made directly (chained, with the real state on the last
// one): recording 50,000 changes one by one would take the state digest of
// the whole car each time, which the benchmark does not measure.
const Fixture& Data()
{
    static const Fixture f = [] {
        Fixture x;
        x.without = MakeCar();
        x.with = MakeCar();
        std::mt19937 rng(11);
        CHistory& h = x.with->m_history;
        h.entries.reserve(kEntries);
        CDigest prev{};
        for (int i = 0; i < kEntries; ++i) {
            CHistoryEntry e;
            e.time = 1'500'000'000 + static_cast<std::int64_t>(i) * 6300;
            e.user = "novak";
            e.host = "kancelar-pc";
            if (i % (kEntries / kDownloads) == 0) {
                e.action = "download";
                e.after = "uložené jízdy: 20, otisk jejich klíčů SHA-256: "
                          "3f1c0b1d8e2a47c59a0e5d6b7c8f9a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f";
            } else {
                const int n = 1 + static_cast<int>(rng() % (kDownloads * kJourneysPerDownload));
                e.action = "edit";
                e.journey = n;
                // As the program records an edit: the whole journey before,
                // the values it changed after.
                e.before = DescribeJourney(*x.with->m_journeys.GetAt(n - 1));
                e.after = "km: " + std::to_string(rng() % 400);
            }
            e.prev = prev;
            for (auto& b : e.state)
                b = static_cast<std::uint8_t>(rng());
            prev = EntryDigest(e);
            h.entries.push_back(std::move(e));
        }
        h.entries.back().state = StateDigest(*x.with, &h.fingerprints);
        x.withBytes = DocumentBytes(*x.with);
        x.withoutBytes = DocumentBytes(*x.without);
        return x;
    }();
    return f;
}

void Counters(benchmark::State& state)
{
    const Fixture& f = Data();
    state.counters["entries"] = kEntries;
    state.counters["journeys"] = f.with->m_journeys.GetCount();
    state.counters["fileBytes"] = static_cast<double>(f.withBytes.size());
    state.counters["addedBytes"] = static_cast<double>(f.withBytes.size() - f.withoutBytes.size());
}

void BM_OpenWithoutHistory(benchmark::State& state)
{
    const Fixture& f = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadDocumentFromBytes(f.withoutBytes));
}
BENCHMARK(BM_OpenWithoutHistory)->Unit(benchmark::kMillisecond);

void BM_OpenWithHistory(benchmark::State& state)
{
    const Fixture& f = Data();
    for (auto _ : state) {
        LoadResult r = LoadDocumentFromBytes(f.withBytes);
        if (r.car->m_history.entries.size() != kEntries)
            state.SkipWithError("history not read");
        benchmark::DoNotOptimize(r);
    }
    Counters(state);
}
BENCHMARK(BM_OpenWithHistory)->Unit(benchmark::kMillisecond);

// A save to a file (temporary file, flush to disk, rename), as the program's.
void Save(benchmark::State& state, const CCar& car)
{
    const std::string path = (std::filesystem::temp_directory_path() / "bench_history.jzd").string();
    for (auto _ : state) {
        if (!SaveDocument(path, car).Ok())
            state.SkipWithError("save failed");
    }
    std::filesystem::remove(path);
}

void BM_SaveWithoutHistory(benchmark::State& state) { Save(state, *Data().without); }
BENCHMARK(BM_SaveWithoutHistory)->Unit(benchmark::kMillisecond);

void BM_SaveWithHistory(benchmark::State& state)
{
    Save(state, *Data().with);
    Counters(state);
}
BENCHMARK(BM_SaveWithHistory)->Unit(benchmark::kMillisecond);

// The save after each change: one more entry each time, the bytes of the
// others kept from the save before (opened from the file first, as the
// program has it).
void BM_SaveAfterOneMoreEntry(benchmark::State& state)
{
    LoadResult r = LoadDocumentFromBytes(Data().withBytes);
    CCar& car = *r.car;
    const std::string path = (std::filesystem::temp_directory_path() / "bench_history_more.jzd").string();
    for (auto _ : state) {
        state.PauseTiming();
        CHistoryEntry e = car.m_history.entries.back();
        e.prev = EntryDigest(e);
        e.action = "classify";
        e.after = "druh: služební";
        car.m_history.entries.push_back(std::move(e));
        state.ResumeTiming();
        if (!SaveDocument(path, car).Ok())
            state.SkipWithError("save failed");
    }
    std::filesystem::remove(path);
    Counters(state);
}
BENCHMARK(BM_SaveAfterOneMoreEntry)->Unit(benchmark::kMillisecond);

// The bytes of the document in memory, without the disk.
void BM_SerializeWithoutHistory(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentBytes(*Data().without));
}
BENCHMARK(BM_SerializeWithoutHistory)->Unit(benchmark::kMillisecond);

void BM_SerializeWithHistory(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentBytes(*Data().with));
}
BENCHMARK(BM_SerializeWithHistory)->Unit(benchmark::kMillisecond);

void BM_Verify(benchmark::State& state)
{
    const Fixture& f = Data();
    for (auto _ : state) {
        LoadResult r = LoadDocumentFromBytes(f.withBytes);
        const CVerifyResult v = VerifyHistory(*r.car, std::nullopt, "");
        if (!v.Whole())
            state.SkipWithError(v.findings.front().c_str());
    }
    Counters(state);
}
BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond);

// One more change recorded: the state digest of the whole car.
void BM_RecordOneChange(benchmark::State& state)
{
    LoadResult r = LoadDocumentFromBytes(Data().withBytes);
    for (auto _ : state)
        RecordChange(*r.car, CHistoryChange{"settings", 0, "a", "b", std::nullopt});
}
BENCHMARK(BM_RecordOneChange)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
