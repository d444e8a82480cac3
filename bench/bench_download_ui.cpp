// What the progress dialog of the program costs a download: the same
// download from the simulated unit with a silent user interface and with the
// program's own (progress dialog, events processed), at full speed and at
// 9600 baud.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <QApplication>
#include <QWidget>

#include "device/extract.h"
#include "dialogs/qt_download_ui.h"
#include "model/car.h"
#include "unit_sim.h"

namespace {

// The baseline: no call draws anything or waits for a user, so what the dialog runs take beyond it
// is the cost of the user interface.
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

// The program's dialogs, with the message boxes answered at once.
class CProgressOnlyUi : public CQtDownloadUi {
public:
    using CQtDownloadUi::CQtDownloadUi;
    int ChoosePort(int& port) override
    {
        port = -1;
        return kOk;
    }
    // Only the port choice, the messages and the retry question are replaced; progress, cancelling
    // and finishing stay those of CQtDownloadUi, as they are what is measured.
    void Message(const std::string&) override {}
    bool AskRetry(const std::string&) override { return false; }
};

void Download(benchmark::State& state, bool paced, bool withDialog)
{
    const int n = static_cast<int>(state.range(0));
    SSimOptions options;
    options.paced = paced;
    CPty pty;
    CSimUnit unit(MakeRecords(GenerateJourneys(n, 5)), options);
    // The thread uses unit and pty by reference, so it must be joined before either goes out of
    // scope.
    std::thread server([&] { unit.Serve(pty); });
    QWidget window;
    window.resize(700, 500);
    window.show();
    CExtract extract;
    double seconds = 0;
    for (auto _ : state) {
        CCar car;
        CQuietUi quiet;
        CProgressOnlyUi program(&window);
        // The cast gives both branches the type IDownloadUi, so the reference binds to one of the
        // two objects without a copy.
        IDownloadUi& ui = withDialog ? static_cast<IDownloadUi&>(program) : quiet;
        const auto t0 = std::chrono::steady_clock::now();
        extract.Download(pty.DevicePath(), &car, ui);
        // Inside the timed span, so that winding up the user interface counts too.
        ui.Finished();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        if (car.m_journeys.GetCount() != n)
            state.SkipWithError("journeys lost");
    }
    // Stop comes before join, which waits until Serve has returned.
    unit.Stop();
    server.join();
    state.counters["seconds"] = seconds;
    if (paced) {
        // 82 bytes a journey and 2 for the whole dump, at 960 bytes a second: 100 journeys make
        // 8202 bytes, about 8.54 s. A download of 9 s would then be some 5.3 % over.
        const double lineTime = (82.0 * n + 2) / 960.0;
        state.counters["over_line_time_%"] = (seconds - lineTime) / lineTime * 100.0;
    }
}

void BM_FullSpeedQuiet(benchmark::State& s) { Download(s, false, false); }
void BM_FullSpeedProgressDialog(benchmark::State& s) { Download(s, false, true); }
void BM_Paced9600Quiet(benchmark::State& s) { Download(s, true, false); }
void BM_Paced9600ProgressDialog(benchmark::State& s) { Download(s, true, true); }
BENCHMARK(BM_FullSpeedQuiet)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSpeedProgressDialog)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paced9600Quiet)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paced9600ProgressDialog)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the QApplication is constructed, so the default is set before
    // that; a value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
