// The logbook's data at the size of a million journeys: loading and saving a
// document whose every journey has an origin, a purpose, a kind and a note,
// against the same document without them (the goal: at most 1.5 times), and
// the derived odometer and consumption.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "model/car.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/logbook.h"
#include "model/text.h"

namespace {

constexpr int kJourneys = 1000000;

std::string Text(std::mt19937& rng, int from, int to, bool utf8)
{
    static const std::string letters = "abcdeéěfghiíjklmnňoópqrřsštťuúůvwxyýzžABCČDĎEFGHIJKLMNOPRŘSŠTUVZŽ  ,.-0123456789";
    static const std::string cp1250 = Utf8ToCp1250(letters);
    std::uniform_int_distribution<int> len(from, to);
    const std::string& set = cp1250;
    std::uniform_int_distribution<std::size_t> pick(0, set.size() - 1);
    std::string s(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : s)
        c = set[pick(rng)];
    return utf8 ? Cp1250ToUtf8(s) : s;
}

// A million journeys 1 to 20 minutes apart; with details, every journey has
// an origin (5 to 20 characters), a purpose (10 to 30), a kind and a note
// (5 to 25), and the car an odometer reading and a refuelling a day.
std::unique_ptr<CCar> MakeCar(bool details)
{
    std::mt19937 rng(1);
    auto car = std::make_unique<CCar>();
    car->m_journeys.Reserve(kJourneys);
    std::int32_t start = 0;
    for (int i = 0; i < kJourneys; ++i) {
        start += 1 + static_cast<std::int32_t>(rng() % 20);
        auto j = std::make_unique<CJourney>(start);
        j->m_type = 'J';
        j->m_destination = Text(rng, 4, 14, false);
        j->m_driver = Text(rng, 4, 14, false);
        j->m_distance = rng() % 600;
        j->m_duration = rng() % 480;
        if (details) {
            CJourneyDetails d;
            const std::string origin = Text(rng, 5, 20, true), purpose = Text(rng, 10, 30, true),
                              note = Text(rng, 5, 25, true);
            d.Set(origin, purpose, note);
            d.SetKind(rng() % 2 ? JourneyKind::Business : JourneyKind::Private);
            j->m_details.Set(std::move(d));
        }
        car->m_journeys.AddTail(std::move(j));
    }
    if (details) {
        for (std::int32_t day = 0; day < start; day += 1440) {
            AddOdometerReading(*car, {day, static_cast<std::uint64_t>(day)});
            AddRefuel(*car, {day + 600, 40000, 150000, "Benzina", true});
        }
    }
    return car;
}

const std::string& Bytes(bool details)
{
    static const std::string plain = DocumentBytes(*MakeCar(false));
    static const std::string full = DocumentBytes(*MakeCar(true));
    return details ? full : plain;
}

void BM_Load(benchmark::State& state)
{
    const std::string& bytes = Bytes(state.range(0) != 0);
    for (auto _ : state) {
        LoadResult r = LoadDocumentFromBytes(bytes);
        benchmark::DoNotOptimize(r.car.get());
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}

void BM_Save(benchmark::State& state)
{
    const bool details = state.range(0) != 0;
    const std::unique_ptr<CCar> car = LoadDocumentFromBytes(Bytes(details)).car;
    for (auto _ : state) {
        std::string bytes = DocumentBytes(*car);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_SaveToFile(benchmark::State& state)
{
    const bool details = state.range(0) != 0;
    const std::unique_ptr<CCar> car = LoadDocumentFromBytes(Bytes(details)).car;
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-logbook.jzd";
    for (auto _ : state) {
        SaveResult r = SaveDocument(path, *car);
        if (!r.Ok())
            state.SkipWithError(r.message.c_str());
    }
    std::remove(path.c_str());
}

void BM_OdometerTable(benchmark::State& state)
{
    const std::unique_ptr<CCar> car = LoadDocumentFromBytes(Bytes(true)).car;
    for (auto _ : state) {
        COdometerTable table(*car);
        benchmark::DoNotOptimize(table.AtEnd(kJourneys - 1));
    }
}

void BM_Consumption(benchmark::State& state)
{
    const std::unique_ptr<CCar> car = LoadDocumentFromBytes(Bytes(true)).car;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConsumptionBetweenFullTanks(*car).size());
}

// One change recorded, as an edit in the logbook's window records it: the
// digest of the whole car's state, a million journeys and their details.
void BM_RecordChange(benchmark::State& state)
{
    const std::unique_ptr<CCar> car = LoadDocumentFromBytes(Bytes(state.range(0) != 0)).car;
    for (auto _ : state)
        RecordChange(*car, CHistoryChange{"purpose", 1, "a", "b", std::nullopt});
}

} // namespace

// Arg 0: the document without the logbook's data; 1: every journey with it.
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RecordChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdometerTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Consumption)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
