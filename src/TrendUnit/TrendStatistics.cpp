#include "TrendStatistics.h"

#include "TrendSpan.h"
#include "core/Volts.h"

#include <algorithm>

TTrendStatistics StatisticsFrom(const TTrendHistory &history, std::size_t first) {
    return StatisticsFrom(history, first, history.Size());
}

TTrendStatistics StatisticsFrom(const TTrendHistory &history, std::size_t first, std::size_t end) {
    TTrendStatistics statistics{};
    for (std::size_t index = first; index < std::min(end, history.Size()); ++index) {
        const TTrendSample &sample = history[index];
        for (std::size_t channel = 0; channel < statistics.size(); ++channel) {
            TChannelStatistics &figures = statistics[channel];
            const std::uint32_t value = TenthMicrovolts(sample.counts[channel]);
            figures.minimum = figures.readings == 0 ? value : std::min(figures.minimum, value);
            figures.maximum = figures.readings == 0 ? value : std::max(figures.maximum, value);
            figures.total += value;
            ++figures.readings;
        }
    }
    return statistics;
}

QString StatisticsText(int channel, const TChannelStatistics &statistics, QChar separator,
                       int spanSeconds) {
    constexpr int Decimals = 4;
    constexpr std::uint64_t Step = 1'000; // 10^-4 V in tenths of a microvolt
    const QString name = QStringLiteral("Ch %1: ").arg(channel);
    if (statistics.readings == 0)
        return name + QStringLiteral("no readings in the last ") + SpanWords(spanSeconds);
    const std::uint64_t mean = RoundHalfUpMean(statistics.total, statistics.readings, Step);
    return name + QStringLiteral("min ") + FixedVolts(statistics.minimum, Decimals, separator) +
           QStringLiteral(", max ") + FixedVolts(statistics.maximum, Decimals, separator) +
           QStringLiteral(", mean ") + FixedVolts(mean, Decimals, separator) +
           QStringLiteral(" Volts");
}
