// Download speed: decoding and filing, a whole download over a
// pseudo-terminal at full speed and at 9600 baud, and an idle link.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <thread>

#include "device/capture.h"
#include "device/extract.h"
#include "device/memory_transport.h"
#include "device/protocol.h"
#include "device/replay.h"
#include "device/record.h"
#include "model/car.h"
#include "model/journey_key.h"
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

// A full unit, 63,249 journeys (the most a count answer can give), sent at
// line speed (960 bytes a second) by a unit in memory, on the line's virtual
// time: the download must take the dump's line time (90 minutes), within
// 1 %: its bounds do not cut a unit that keeps the line's pace, and it waits
// for nothing beyond the unit's bytes.  The real time the downloader needs
// for it (every 50 ms of the line handed over as one piece, as a reader gets
// them) is reported beside it.
void BM_FullUnitAtLineSpeed(benchmark::State& state)
{
    const int n = kMaxItemCount;
    const std::vector<unsigned char> dump = MakeDump(n);
    const std::vector<unsigned char> count = {proto::kStart, proto::kCount, static_cast<unsigned char>(n / 250),
                                              static_cast<unsigned char>(n % 250), proto::kEnd};
    double took = 0, real = 0, lineTime = 0;
    int filed = 0;
    EDownloadOutcome outcome = EDownloadOutcome::None;
    for (auto _ : state) {
        auto line = std::make_shared<CMemoryLine>();
        line->UseVirtualTime();
        bool command = false;
        // Each answer at line speed from its command on.
        const std::size_t perPiece = 48; // 50 ms at 960 bytes a second
        auto send = [&](const std::vector<unsigned char>& bytes) {
            for (std::size_t at = 0; at < bytes.size(); at += perPiece) {
                const std::size_t end = std::min(bytes.size(), at + perPiece);
                const std::uint64_t carried = end; // since the command
                line->At(std::chrono::microseconds(static_cast<std::int64_t>(carried * 1000000 / 960)),
                         [&line, piece = std::vector<unsigned char>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                                    bytes.begin() + static_cast<std::ptrdiff_t>(end))] {
                             line->Send(piece);
                         });
            }
        };
        line->onWrite = [&](unsigned char b) {
            if (!command) {
                command = b == proto::kCommand;
                return;
            }
            command = false;
            if (b == proto::kGreeting)
                send({proto::kStart, proto::kReady});
            else if (b == proto::kCount)
                send(count);
            else if (b == proto::kDump)
                send(dump);
        };
        CExtract extract([line] { return std::make_unique<CMemoryTransport>(line); });
        extract.SetClock(line->Clock());
        CCar car;
        car.m_journeys.Reserve(n);
        CQuietUi ui;
        const auto v0 = line->Clock().Now();
        const auto r0 = std::chrono::steady_clock::now();
        extract.Download("memory", &car, ui);
        took = std::chrono::duration<double>(line->Clock().Now() - v0).count();
        real = std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
        state.SetIterationTime(real);
        filed = car.m_journeys.GetCount();
        outcome = extract.GetLastReport().outcome;
        lineTime = static_cast<double>(2 + count.size() + dump.size()) / 960.0;
    }
    if (filed != n || outcome != EDownloadOutcome::Done)
        state.SkipWithError("journeys lost");
    state.counters["journeys"] = filed;
    state.counters["line_time_s"] = lineTime;
    state.counters["download_s"] = took;
    state.counters["over_line_time_%"] = (took - lineTime) / lineTime * 100.0;
    state.counters["real_s"] = real;
}
BENCHMARK(BM_FullUnitAtLineSpeed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Only new journeys: a download of 1,000 journeys, 500 of them already in a
// car of 1,000,000, at full speed over a pseudo-terminal, with the check and
// without it (every journey filed).  The best of five runs of each.
void BM_OnlyNewOverhead(benchmark::State& state)
{
    const int kDump = 1000, kKnown = 500, kCar = 1000000;
    const std::vector<CJourney> dump = GenerateJourneys(kDump, 5);
    CPty pty;
    CSimUnit unit(MakeRecords(dump), SSimOptions{});
    std::thread server([&] { unit.Serve(pty); });
    // The car: older journeys, then the first 500 of the dump as a download
    // filed them before (the pause text is not kept).
    auto makeCar = [&] {
        auto car = std::make_unique<CCar>();
        car->m_journeys.Reserve(kCar + kDump);
        CJourney old = dump.front();
        old.m_pause.clear();
        old.m_destination = "Starý cíl";
        for (int i = 0; i < kCar - kKnown; ++i) {
            old.m_start = dump.front().m_start - 1 - (kCar - kKnown - i) * 10;
            car->m_journeys.AddTail(std::make_unique<CJourney>(old));
        }
        for (int i = 0; i < kKnown; ++i) {
            CJourney j = dump[static_cast<std::size_t>(i)];
            j.m_pause.clear();
            car->m_journeys.AddTail(std::make_unique<CJourney>(j));
        }
        car->Recount();
        return car;
    };
    CExtract extract;
    double best[2] = {1e9, 1e9};
    int filed[2] = {0, 0};
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            for (int keep = 0; keep < 2; ++keep) {
                auto car = makeCar();
                CQuietUi ui;
                extract.SetKeepDuplicates(keep == 1);
                auto t0 = std::chrono::steady_clock::now();
                extract.Download(pty.DevicePath(), car.get(), ui);
                const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                best[keep] = std::min(best[keep], s);
                filed[keep] = extract.GetLastReport().filed;
            }
        }
        state.SetIterationTime(best[0]);
    }
    unit.Stop();
    server.join();
    // The check alone: the 1,000 journeys asked against the car.
    double checkBest = 1e9;
    int known = 0;
    for (int round = 0; round < 5; ++round) {
        auto car = makeCar();
        auto t0 = std::chrono::steady_clock::now();
        CKnownJourneys index(*car);
        known = 0;
        for (const CJourney& j : dump)
            known += index.Contains(j) ? 1 : 0;
        checkBest = std::min(checkBest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (known != kKnown)
        state.SkipWithError("wrong journeys known");
    state.counters["check_alone_s"] = checkBest;
    state.counters["check_alone_over_keep_%"] = checkBest / best[1] * 100.0;
    if (filed[0] != kDump - kKnown || filed[1] != kDump)
        state.SkipWithError("wrong journeys filed");
    state.counters["only_new_s"] = best[0];
    state.counters["keep_all_s"] = best[1];
    state.counters["check_over_keep_%"] = (best[0] - best[1]) / best[1] * 100.0;
}
BENCHMARK(BM_OnlyNewOverhead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A capture of a 1,000-journey download played back through the downloader
// into an empty car, as jizdopis-cli replay does.
void BM_ReplayCapture(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<unsigned char> capture = {proto::kStart, proto::kReady, proto::kStart, proto::kCount,
                                          static_cast<unsigned char>(n / 250), static_cast<unsigned char>(n % 250),
                                          proto::kEnd};
    const std::vector<unsigned char> dump = MakeDump(n);
    capture.insert(capture.end(), dump.begin(), dump.end());
    CCapture old;
    CCapture::Parse(capture, old);
    for (auto _ : state) {
        CCar car;
        CQuietUi ui;
        CCaptureReplay replay(old);
        auto line = replay.Line();
        CExtract extract([line] { return std::make_unique<CMemoryTransport>(line); });
        replay.Attach(extract);
        extract.Download("replay", &car, ui);
        if (car.m_journeys.GetCount() != n)
            state.SkipWithError("journeys lost");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * capture.size()));
}
BENCHMARK(BM_ReplayCapture)->Arg(1000)->Unit(benchmark::kMillisecond);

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
