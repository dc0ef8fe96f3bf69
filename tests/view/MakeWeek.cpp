// Writes a week of daily recordings as adcview-log --rotate daily writes them, for the README's
// picture of the viewer: both channels every 200 ms, a slow daily swing with a ripple on channel
// 0, a triangle on channel 1, a logger stopped for two hours, a run of failed scans and one reading
// at full scale.
// Usage: make_week FOLDER [DAYS]  (files FOLDER/bench-YYYYMMDD.csv, in the local zone)
#include "core/CsvRow.h"
#include "platform/LocalTime.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>

namespace {
constexpr std::int64_t Interval = 200; // ms
constexpr std::int64_t DayMs = 86'400'000;
constexpr std::int64_t Start = 1'797'375'600'000; // 2026-12-16 00:00 in Berlin

std::uint16_t Counts(double volts) {
    return static_cast<std::uint16_t>(std::lround(std::clamp(volts, 0.0, 4.0959375) / 0.0000625));
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_week FOLDER [DAYS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int days = argc > 2 ? std::atoi(argv[2]) : 7;
    QDir().mkpath(folder);
    const double pi = std::acos(-1.0);
    const std::int64_t end = Start + days * DayMs;
    const std::int64_t stoppedFrom = Start + 4 * DayMs + 13 * 3'600'000;
    const std::int64_t stoppedUntil = stoppedFrom + 2 * 3'600'000;
    const std::int64_t errorsFrom = Start + 2 * DayMs + 20 * 3'600'000;
    const std::int64_t spikeAt = Start + 3 * DayMs + 7 * 3'600'000 + 12'345 * Interval;
    QFile file;
    QString fileDate;
    for (std::int64_t ms = Start; ms < end; ms += Interval) {
        if (ms >= stoppedFrom && ms < stoppedUntil)
            continue;
        const QString date = LocalDateTime(ms).toString(QStringLiteral("yyyyMMdd"));
        if (date != fileDate) {
            file.close();
            file.setFileName(QDir(folder).filePath(QStringLiteral("bench-%1.csv").arg(date)));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                std::fprintf(stderr, "make_week: cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
            file.write(CsvHeader());
            fileDate = date;
        }
        const double t = static_cast<double>(ms - Start) / 1000.0;
        TReading reading;
        reading.wallMs = ms;
        if (ms >= errorsFrom && ms < errorsFrom + 60'000) {
            reading.error = 7;
        } else {
            const double day = 2 * pi * t / 86'400.0;
            reading.counts = {
                Counts(2.0 + 0.9 * std::sin(day) + 0.05 * std::sin(2 * pi * t / 60.0)),
                Counts(0.5 + 0.6 * std::abs(std::fmod(t / 21'600.0, 2.0) - 1.0))};
            if (ms == spikeAt)
                reading.counts[1] = 0xFFFF;
        }
        file.write(CsvRow(LocalIsoTime(ms), (ms - Start) * 1'000'000, reading));
    }
    return 0;
}
