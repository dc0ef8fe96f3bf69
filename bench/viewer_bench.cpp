// The viewer's reading measured: `viewer_bench make DIR` writes a week of adcview-log's daily
// files at 200 ms (3,024,000 rows in 7 files) with the core's row writer; `viewer_bench read
// [--threads N] FILE...` reads them into one time line and its min/max pyramid (all the first
// picture needs) and prints the times and resident memory (viewer_bench.py runs both beside cat
// and pandas).

#include "MinMaxPyramid.h"
#include "RecordFileReading.h"
#include "RecordTimeline.h"
#include "core/CsvRow.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {
constexpr int Days = 7;
constexpr std::int64_t TickMs = 200;
constexpr std::int64_t RowsPerDay = 86'400'000 / TickMs;
constexpr int OffsetSeconds = 3600;                     // the files' zone: +01:00
constexpr std::int64_t FirstMidnightMs = 1797202800000; // 2026-12-14 00:00 at +01:00
constexpr std::int64_t ErrorEvery = 100'000;            // a failed scan now and then

bool WriteDay(const QString &folder, int day) {
    QFile file(QStringLiteral("%1/log-2026-12-%2.csv").arg(folder).arg(14 + day));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = CsvHeader();
    for (std::int64_t i = 0; i < RowsPerDay; ++i) {
        const std::int64_t tick = day * RowsPerDay + i;
        TReading reading;
        reading.wallMs = FirstMidnightMs + tick * TickMs;
        reading.monotonicNs = tick * TickMs * 1'000'000;
        if (tick % ErrorEvery == ErrorEvery - 1) {
            reading.error = 7;
        } else {
            const double phase = static_cast<double>(tick % 3000) / 3000.0 * 6.283185307179586;
            reading.counts = {
                static_cast<std::uint16_t>(32768 + std::lround(20000 * std::sin(phase))),
                static_cast<std::uint16_t>(tick % 4096 * 16)};
        }
        text += CsvRow(IsoTime(reading.wallMs, OffsetSeconds), reading.monotonicNs, reading);
        if (text.size() > (1 << 20)) {
            if (file.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    return file.write(text) == text.size();
}

int Make(const QString &folder) {
    std::vector<std::thread> writers;
    std::atomic<bool> ok{true};
    for (int half = 0; half < 2; ++half)
        writers.emplace_back([&, half] {
            for (int day = half; day < Days; day += 2)
                ok = WriteDay(folder, day) && ok;
        });
    for (std::thread &writer : writers)
        writer.join();
    return ok ? 0 : 1;
}

// The resident set and its peak, in KiB.
std::pair<long, long> ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    long rss = 0, peak = 0;
    if (!status.open(QIODevice::ReadOnly))
        return {0, 0};
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = line.mid(6).trimmed().split(' ').front().toLong();
        if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').front().toLong();
    }
    return {rss, peak};
}

int Read(int threads, bool follow, const QStringList &paths) {
    const auto [rssBefore, peakBefore] = ResidentKiB();
    QElapsedTimer timer;
    timer.start();
    std::vector<TRecordFileState> files(static_cast<std::size_t>(paths.size()));
    for (std::size_t i = 0; i < files.size(); ++i)
        files[i].path = paths[static_cast<qsizetype>(i)];
    TReadingProgress progress;
    std::size_t failed = 0;
    std::vector<std::vector<TRecordRow>> rows;
    if (ReadFiles(files, threads, progress, rows, &failed) != TReadResult::Read) {
        std::fprintf(stderr, "viewer_bench: %s: not read\n", qPrintable(files[failed].path));
        return 1;
    }
    TRecordTimeline timeline;
    timeline.Assign(std::move(rows));
    const double timelineSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const TMinMaxPyramid pyramid(timeline.Rows()); // what the first picture needs besides
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const auto [rssAfter, peakAfter] = ResidentKiB();
    // With --follow, one look at a followed file that grew by a row: the copies the window is
    // handed (apart, as it is not part of the load's time).
    double followSeconds = 0;
    if (follow) {
        timer.restart();
        TRecordRow next = timeline.Rows().back();
        next.utcMs += TickMs;
        const TRecordTimeline grown = timeline.WithAppended({next});
        TMinMaxPyramid grownPyramid(pyramid);
        grownPyramid.Extend(grown.Rows());
        followSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    }
    std::printf("timeline_seconds %.4f follow_seconds %.4f ", timelineSeconds, followSeconds);
    std::printf(
        "rows %zu seconds %.4f rss_before_kib %ld rss_after_kib %ld peak_kib %ld gap_ms %lld\n",
        timeline.Size(), seconds, rssBefore, rssAfter, peakAfter,
        static_cast<long long>(timeline.GapMs()));
    (void)peakBefore;
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == QStringLiteral("make"))
        return Make(arguments[1]);
    if (!arguments.isEmpty() && arguments[0] == QStringLiteral("read")) {
        arguments.removeFirst();
        int threads = ReadingThreads(static_cast<std::size_t>(arguments.size()));
        if (arguments.size() >= 2 && arguments[0] == QStringLiteral("--threads")) {
            threads = arguments[1].toInt();
            arguments = arguments.mid(2);
        }
        const bool follow = !arguments.isEmpty() && arguments[0] == QStringLiteral("--follow");
        if (follow)
            arguments.removeFirst();
        return Read(threads, follow, arguments);
    }
    std::fprintf(
        stderr,
        "usage: viewer_bench make DIR | viewer_bench read [--threads N] [--follow] FILE...\n");
    return 2;
}
