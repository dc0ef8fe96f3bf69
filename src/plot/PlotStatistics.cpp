/*
 * Writes a channel's figures as a line of text and finds the extent of the channels' readings
 * together. Voltages stay integers in tenths of a microvolt until they are written out.
 */
#include "PlotStatistics.h"

#include "core/Volts.h"

#include <algorithm>

QString StatisticsLine(int channel, const TChannelStatistics &statistics, QChar separator,
                       const QString &where) {
    constexpr int Decimals = 4;
    constexpr std::uint64_t Step = 1'000; // 10^-4 V in tenths of a microvolt
    const QString name = QStringLiteral("Ch %1: ").arg(channel);
    if (statistics.readings == 0)
        return name + QStringLiteral("no readings ") + where;
    // Rounded once, straight from the total: a mean of 20,248,499.6 is 2.0248 V, but rounded to
    // 20,248,500 first it would end up as 2.0249 V.
    const std::uint64_t mean = RoundHalfUpMean(statistics.total, statistics.readings, Step);
    return name + QStringLiteral("min ") + FixedVolts(statistics.minimum, Decimals, separator) +
           QStringLiteral(", max ") + FixedVolts(statistics.maximum, Decimals, separator) +
           QStringLiteral(", mean ") + FixedVolts(mean, Decimals, separator) +
           QStringLiteral(" Volts");
}

QStringList WidestStatisticsLines(int channel, QChar separator, const QString &where) {
    TChannelStatistics top;
    top.readings = 1;
    top.minimum = top.maximum = TenthMicrovolts(0xFFFF);
    // With one reading the total is that reading, so the mean is at the top too.
    top.total = top.maximum;
    return {StatisticsLine(channel, TChannelStatistics{}, separator, where),
            StatisticsLine(channel, top, separator, where)};
}

std::optional<std::pair<std::uint32_t, std::uint32_t>>
SignalExtent(const TPlotStatistics &statistics) {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> extent;
    for (const TChannelStatistics &channel : statistics) {
        // An empty channel's minimum is a default 0, which would drag the extent down to 0 V.
        if (channel.readings == 0)
            continue;
        extent = extent ? std::make_pair(std::min(extent->first, channel.minimum),
                                         std::max(extent->second, channel.maximum))
                        : std::make_pair(channel.minimum, channel.maximum);
    }
    return extent;
}
