// A long bench session in one process: the main window's tick handler called back to back
// against the simulated device library, the window repainted after every tick. Prints the
// resident memory figures and fails when it grows by more than 1 MiB after tick 1,000 or when a
// row stops showing the scan it was given. With --extras, the trend window is open and every
// reading is recorded to a file (removed at the end) all along; the same limit holds, and the
// file must end with one row per tick.
//
// long_run [ticks] [--extras]   (default 100000)

#include "MainUnit/MainUnit.h"
#include "MainUnit/ReadingText.h"
#include "RecordUnit/Recording.h"
#include "SimSignals.h"
#include "TrendUnit/Trend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {
constexpr long Baseline = 1'000;      // growth is measured from this tick on ...
constexpr long SampleEvery = 1'000;   // ... sampled this often
constexpr long GrowthLimit = 1 << 20; // bytes

long ResidentBytes() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The row shows scan `scan` of the simulator: its count on the bar and as the label's text.
bool RowShows(int channel, std::uint64_t scan) {
    const std::uint16_t count = channel == 0 ? sim::Channel0Count(scan) : sim::Channel1Count(scan);
    return CountBars[channel]->value() == count &&
           VoltLabels[channel]->text() == ReadingText(channel, count);
}
} // namespace

// Lines in a file: the recording's header and rows.
long LinesIn(const QString &path) {
    std::ifstream file(path.toStdString());
    long lines = 0;
    for (std::string line; std::getline(file, line);)
        ++lines;
    return lines;
}

int main(int argc, char **argv) {
    long ticks = 100'000;
    bool extras = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--extras") == 0)
            extras = true;
        else
            ticks = std::atol(argv[i]);
    }
    if (ticks <= Baseline) {
        std::fprintf(stderr, "long_run: give more than %ld ticks\n", Baseline);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("KORVEX_SIM"); // the simulator's default: one compatible device, found automatically

    char programName[] = "long_run";
    int qtArgc = 1;
    char *qtArgv[] = {programName, nullptr};
    QApplication application(qtArgc, qtArgv);

    TMainForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || VoltLabels.size() != ChannelCount) {
        std::fprintf(stderr, "long_run: the main window did not come up\n");
        return 1;
    }
    // The ticks come from the loop below; the 200 ms clock stays off.

    std::unique_ptr<TTrend> trend;
    std::unique_ptr<TRecording> recording;
    QTemporaryDir recordings;
    const QString recordPath = recordings.filePath(QStringLiteral("long_run.csv"));
    if (extras) {
        trend = std::make_unique<TTrend>(&form);
        trend->SetOpen(true);
        recording = std::make_unique<TRecording>(&form);
        if (!recordings.isValid() || !trend->IsOpen() || !recording->Start(recordPath)) {
            std::fprintf(stderr, "long_run: the trend window or the recording did not start\n");
            return 1;
        }
    }

    long baseline = 0, largest = 0, wrongRows = 0;
    QElapsedTimer clock;
    clock.start();
    for (long tick = 1; tick <= ticks; ++tick) {
        form.ADPollTimeTimer(form.ADPollTime);
        QCoreApplication::processEvents(); // the repaint that follows every tick
        const auto scan = static_cast<std::uint64_t>(tick);
        if (!RowShows(0, scan) || !RowShows(1, scan)) {
            if (++wrongRows <= 3)
                std::fprintf(stderr, "long_run: tick %ld: rows read \"%s\" / \"%s\"\n", tick,
                             qPrintable(VoltLabels[0]->text()), qPrintable(VoltLabels[1]->text()));
        }
        if (tick == Baseline)
            baseline = largest = ResidentBytes();
        else if (tick > Baseline && (tick % SampleEvery == 0 || tick == ticks))
            largest = std::max(largest, ResidentBytes());
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const long end = ResidentBytes();
    const long growth = largest - baseline;
    long recordedRows = 0;
    bool recordedAll = true;
    if (extras) {
        recording->Stop();
        recordedRows = LinesIn(recordPath) - 1; // less the header
        recordedAll = recordedRows == ticks && trend->IsOpen();
    }

    std::printf("long run%s: %ld ticks in %.1f s (%.0f us a tick); resident memory at tick %ld "
                "%ld KiB, at the end %ld KiB, largest growth after tick %ld %+ld KiB (limit "
                "%ld KiB); ticks with wrong rows %ld",
                extras ? " with the trend open and recording" : "", ticks, seconds,
                seconds * 1e6 / static_cast<double>(ticks), Baseline, baseline / 1024, end / 1024,
                Baseline, growth / 1024, GrowthLimit / 1024, wrongRows);
    if (extras)
        std::printf("; rows recorded %ld", recordedRows);
    std::printf("\n");
    return growth <= GrowthLimit && wrongRows == 0 && recordedAll ? 0 : 1;
}
