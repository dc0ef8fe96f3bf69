// In-process costs, offscreen: one poll tick of the main window against the simulated library
// (no delay, so the scan is instant), and the reading text alone.

#include "MainUnit.h"
#include "ReadingText.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

// The handler alone: the scan, then bar and label of channel 0 and of channel 1.
void BM_Tick(benchmark::State &state) {
    TMainForm form;
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        form.ADPollTimeTimer(form.ADPollTime);
}

// The handler and the repaint it causes, as the event loop runs it after each tick.
void BM_TickAndRepaint(benchmark::State &state) {
    TMainForm form;
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        form.ADPollTimeTimer(form.ADPollTime);
        QCoreApplication::processEvents();
    }
}

// As the program meets it: a tick every 200 ms finds the caches filled with other work, so
// between two ticks (outside the timing) 32 MiB of other memory is read and written.
void BM_TickAndRepaintCold(benchmark::State &state) {
    TMainForm form;
    form.show();
    QCoreApplication::processEvents();
    std::vector<std::uint64_t> other(4 << 20, 1);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::uint64_t &word : other)
            word = word * 3 + 1;
        benchmark::DoNotOptimize(other.data());
        state.ResumeTiming();
        form.ADPollTimeTimer(form.ADPollTime);
        QCoreApplication::processEvents();
    }
}

// As the tick calls it: the current separator, every count in turn, both channels.
void BM_ReadingText(benchmark::State &state) {
    std::uint32_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadingText(static_cast<int>(count & 1u),
                                             static_cast<std::uint16_t>(count >> 1)));
        count += 1;
    }
}

} // namespace

BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickAndRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickAndRepaintCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadingText)->Unit(benchmark::kNanosecond);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
