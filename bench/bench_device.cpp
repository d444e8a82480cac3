// Download speed: decoding and filing, a whole download over a
// pseudo-terminal at full speed and at 9600 baud, and an idle link.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <thread>

#include "device/extract.h"
#include "device/protocol.h"
#include "device/record.h"
#include "model/car.h"
#include "unit_sim.h"

namespace {

using namespace std::chrono_literals;

std::vector<unsigned char> MakeDump(int n)
{
    std::vector<UnitRecord> records = MakeRecords(GenerateJourneys(n, 11));
    std::vector<unsigned char> dump = {proto::kStart};
    dump.reserve(records.size() * (kRecordSize + 1) + 2);
    for (const UnitRecord& r : records) {
        dump.push_back(proto::kRecord);
        dump.insert(dump.end(), r.begin(), r.end());
    }
    dump.push_back(proto::kEnd);
    return dump;
}

// The dump as the downloader takes it: in the reader's 4 KiB pieces, parsed,
// decoded and filed into the car in start order.
void DecodeAndFile(benchmark::State& state, bool cached)
{
    const std::vector<unsigned char> dump = MakeDump(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CCar car;
        CDumpParser parser;
        CStartCache cache;
        auto onRecord = [&](const unsigned char* record) {
            auto j = std::make_unique<CJourney>(0);
            if (DecodeRecordInto(record, *j, cached ? &cache : nullptr))
                car.InsertSorted(std::move(j));
        };
        for (std::size_t i = 0; i < dump.size(); i += 4096)
            parser.Feed(dump.data() + i, std::min<std::size_t>(4096, dump.size() - i), onRecord);
        if (car.m_journeys.GetCount() != state.range(0))
            state.SkipWithError("journeys lost");
        benchmark::DoNotOptimize(car);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dump.size()));
    state.counters["journeys/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_DecodeAndFile(benchmark::State& state) { DecodeAndFile(state, true); }
void BM_DecodeAndFileUncached(benchmark::State& state) { DecodeAndFile(state, false); }
BENCHMARK(BM_DecodeAndFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndFileUncached)->Arg(100000)->Unit(benchmark::kMillisecond);

class CQuietUi : public IDownloadUi {
public:
    int ChoosePort(int& port) override
    {
        port = -1; // the device path given to Download
        return kOk;
    }
    void Message(const std::string&) override {}
    bool AskRetry(const std::string&) override { return false; }
    void Progress(const SDownloadProgress&) override {}
    bool IsCancelled() override { return false; }
};

// One whole download from the simulated unit.
void Download(benchmark::State& state, bool paced)
{
    const int n = static_cast<int>(state.range(0));
    SSimOptions options;
    options.paced = paced;
    CPty pty;
    CSimUnit unit(MakeRecords(GenerateJourneys(n, 5)), options);
    std::thread server([&] { unit.Serve(pty); });
    CExtract extract;
    double seconds = 0;
    for (auto _ : state) {
        CCar car;
        CQuietUi ui;
        auto t0 = std::chrono::steady_clock::now();
        extract.Download(pty.DevicePath(), &car, ui);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        if (car.m_journeys.GetCount() != n)
            state.SkipWithError("journeys lost");
    }
    unit.Stop();
    server.join();
    // The greeting answer is looked at as soon as it has come: the whole
    // download, greeting included, is measured against the line time.
    const double pause = std::chrono::duration<double>(extract.GetGreetingPause()).count();
    const double lineTime = (82.0 * n + 2) / 960.0;
    state.counters["seconds"] = seconds;
    state.counters["greeting_pause_s"] = pause;
    if (paced) {
        state.counters["line_time_s"] = lineTime;
        state.counters["over_line_time_%"] = (seconds - lineTime) / lineTime * 100.0;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (82.0 * n + 2)));
}

void BM_DownloadFullSpeed(benchmark::State& state) { Download(state, false); }
void BM_DownloadPaced9600(benchmark::State& state) { Download(state, true); }
// 63,249 journeys: the most a unit can announce (252 x 250 + 249).
BENCHMARK(BM_DownloadFullSpeed)->Arg(63249)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadPaced9600)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// An open link with nothing on the line: the reader blocks.
void BM_IdleOpenLink(benchmark::State& state)
{
    CPty pty;
    CExtract owner;
    CSerial link;
    link.SetOwner(&owner);
    if (link.Open(pty.DevicePath()) != 0) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    link.Start();
    double cpu = 0;
    for (auto _ : state) {
        rusage a{}, b{};
        getrusage(RUSAGE_SELF, &a);
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        getrusage(RUSAGE_SELF, &b);
        auto us = [](const rusage& r) {
            return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e6 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
        };
        cpu = (us(b) - us(a)) / 1000.0;
        state.SetIterationTime(state.range(0) / 1000.0);
    }
    link.Close();
    state.counters["cpu_ms"] = cpu;
    state.counters["cpu_%"] = cpu / static_cast<double>(state.range(0)) * 100.0;
}
BENCHMARK(BM_IdleOpenLink)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The unit's dates are local time; measure with the zone the program is
    // used in.
    setenv("TZ", "Europe/Prague", 1);
    tzset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
