/*
 * Gathers each channel's minimum, maximum, total and number of readings in one pass over a stretch
 * of the history, and words the result for the trend's span. The figures are kept in the integer
 * units of TenthMicrovolts.
 */
#include "TrendStatistics.h"

#include "TrendSpan.h"
#include "core/Volts.h"

#include <algorithm>

TTrendStatistics StatisticsFrom(const TTrendHistory &history, std::size_t first) {
    return StatisticsFrom(history, first, history.Size());
}

TTrendStatistics StatisticsFrom(const TTrendHistory &history, std::size_t first, std::size_t end) {
    TTrendStatistics statistics{};
    // The end is cut to the history's size; a first at or past it leaves the figures as
    // initialized, with no readings.
    for (std::size_t index = first; index < std::min(end, history.Size()); ++index) {
        const TTrendSample &sample = history[index];
        for (std::size_t channel = 0; channel < statistics.size(); ++channel) {
            TChannelStatistics &figures = statistics[channel];
            const std::uint32_t value = TenthMicrovolts(sample.counts[channel]);
            // The first reading replaces the starting value, which would otherwise win as a
            // minimum of 0. Both tests rely on readings being raised last.
            figures.minimum = figures.readings == 0 ? value : std::min(figures.minimum, value);
            figures.maximum = figures.readings == 0 ? value : std::max(figures.maximum, value);
            figures.total += value;
            ++figures.readings;
        }
    }
    return statistics;
}

QString TrendStatisticsWhere(int spanSeconds) {
    return QStringLiteral("in the last ") + SpanWords(spanSeconds);
}

QString StatisticsText(int channel, const TChannelStatistics &statistics, QChar separator,
                       int spanSeconds) {
    return StatisticsLine(channel, statistics, separator, TrendStatisticsWhere(spanSeconds));
}
