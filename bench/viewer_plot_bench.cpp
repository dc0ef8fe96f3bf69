// The recording viewer's plot on a week of rows at 200 ms (3,024,000 in seven daily files, a failed
// scan every hour and one full-scale reading): the time of a repaint at
// 1600 x 800 after a pan or a zoom (new columns and a new frame) and with the span unchanged, for
// the whole week and for shorter spans, in wall time and in the process's CPU time (on a busy
// machine the wall time waits for the processor). Prints one table; --save DIR also writes the
// pictures.

#include "ViewLogic/MinMaxPyramid.h"
#include "ViewLogic/RecordTimeline.h"
#include "ViewUnit/ViewPlot.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {
constexpr std::int64_t Tick = 200;
constexpr std::int64_t Day = 86'400'000;
constexpr int Days = 7;
constexpr int Repaints = 40;

std::vector<std::vector<TRecordRow>> Week(std::int64_t start) {
    std::vector<std::vector<TRecordRow>> files;
    for (int day = 0; day < Days; ++day) {
        std::vector<TRecordRow> rows;
        rows.reserve(static_cast<std::size_t>(Day / Tick));
        for (std::int64_t time = start + day * Day; time < start + (day + 1) * Day; time += Tick) {
            TRecordRow row;
            row.utcMs = time;
            const double phase = static_cast<double>(time - start) / 3.6e6;
            if ((time - start) % 3'600'000 == 1'800'000) {
                row.error = 7; // a failed scan every hour
            } else {
                row.counts = {static_cast<std::uint16_t>(32'000 + 12'000 * std::sin(phase)),
                              static_cast<std::uint16_t>(2'000 + (time / Tick) % 300 * 10)};
            }
            if (time - start == 3 * Day + 12 * 3'600'000 + 1'234 * Tick)
                row.counts[0] = 0xFFFF; // one reading at full scale
            rows.push_back(row);
        }
        files.push_back(std::move(rows));
    }
    return files;
}

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double CpuMilliseconds() {
    return 1'000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct TFigures {
    double median = 0;
    double worst = 0;
    double cpu = 0; // per repaint, on average
};

template <typename Step> TFigures Repaint(TViewPlot &plot, QImage &target, Step step) {
    for (int warm = 0; warm < 3; ++warm) {
        step();
        plot.render(&target);
    }
    std::vector<double> times;
    const double cpuBegan = CpuMilliseconds();
    for (int repaint = 0; repaint < Repaints; ++repaint) {
        const auto began = std::chrono::steady_clock::now();
        step();
        plot.render(&target);
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - began));
    }
    const double cpu = (CpuMilliseconds() - cpuBegan) / Repaints;
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back(), cpu};
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QString saveTo;
    for (int index = 1; index + 1 < argc; ++index)
        if (QLatin1String(argv[index]) == QLatin1String("--save"))
            saveTo = QString::fromLocal8Bit(argv[index + 1]);

    const std::int64_t start =
        QDateTime::fromString(QStringLiteral("2026-12-14T00:00:00.000+01:00"), Qt::ISODateWithMs)
            .toMSecsSinceEpoch();
    auto timeline = std::make_shared<TRecordTimeline>();
    timeline->Assign(Week(start));
    auto pyramid = std::make_shared<TMinMaxPyramid>(timeline->Rows());
    std::printf("rows: %zu\n", timeline->Size());

    TViewPlot plot(nullptr);
    plot.resize(1600, 800);
    plot.SetData(timeline, pyramid);
    QImage target(plot.size(), QImage::Format_ARGB32_Premultiplied);

    struct TSpan {
        const char *name;
        std::int64_t ms;
    };
    const TSpan spans[] = {{"whole week", Days * Day},
                           {"one day", Day},
                           {"one hour", 3'600'000},
                           {"one minute", 60'000},
                           {"ten seconds", 10'000}};
    std::printf("repaints of a 1600 x 800 plot, ms: wall median / wall worst / CPU mean\n");
    std::printf("%-12s  %-26s  %-26s  %-26s\n", "span", "after a pan", "after a zoom",
                "span unchanged");
    const auto print = [](const TFigures &figures) {
        std::printf("  %7.2f / %7.2f / %6.2f", figures.median, figures.worst, figures.cpu);
    };
    for (const TSpan &span : spans) {
        const bool whole = span.ms >= Days * Day;
        const std::int64_t from = start + 3 * Day + 12 * 3'600'000 - span.ms / 2;
        const auto show = [&] {
            if (whole)
                plot.ShowWhole();
            else
                plot.ShowSpan(from, from + span.ms);
        };
        show();
        int count = 0;
        // Back and forth by a hundredth of the span: new columns and a new frame each time. The
        // whole cannot pan: it is shown anew after a hundredth less.
        const TFigures pan = Repaint(plot, target, [&] {
            if (!whole)
                plot.PanBy(++count % 20 < 10 ? 0.01 : -0.01);
            else if (++count % 2)
                plot.ShowSpan(plot.ShownFrom(), plot.ShownUntil() - span.ms / 100);
            else
                plot.ShowWhole();
        });
        show();
        // In and out about the middle by a hundredth; the whole from a hundredth in.
        const TFigures zoom = Repaint(plot, target, [&] {
            if (whole && count++ % 2)
                plot.ShowWhole();
            else
                plot.ZoomBy(whole || ++count % 2 ? 0.99 : 1 / 0.99, 800.0);
        });
        show();
        const TFigures same = Repaint(plot, target, [&] { plot.update(); });
        std::printf("%-12s", span.name);
        print(pan);
        print(zoom);
        print(same);
        std::printf("\n");
        if (!saveTo.isEmpty()) {
            plot.render(&target);
            target.save(QDir(saveTo).filePath(
                QString::fromLatin1(span.name).replace(QLatin1Char(' '), QLatin1Char('-')) +
                QStringLiteral(".png")));
        }
    }
    return 0;
}
