// What a plot shows, in figures: each channel's minimum, maximum and mean, exact in tenths of a
// microvolt, and the line under the plot that states them.
#pragma once

#include "core/DeviceTypes.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

struct TChannelStatistics {
    std::uint32_t readings = 0;
    std::uint32_t minimum = 0; // tenths of a microvolt
    std::uint32_t maximum = 0;
    std::uint64_t total = 0; // of every reading's exact value
};

using TPlotStatistics = std::array<TChannelStatistics, ChannelCount>;

// "Ch 0: min 1.9990, max 2.0510, mean 2.0248 Volts": each figure rounded half up to four
// decimals, the mean from the exact total. Without readings: "Ch 0: no readings " and then
// `where`, the span the line covers ("in the last 60 seconds").
QString StatisticsLine(int channel, const TChannelStatistics &statistics, QChar separator,
                       const QString &where);
// The widest lines a channel's statistics can be, for a label to hold room for: without
// readings, and with every figure at the top of the range (the fonts' digits are all as wide as
// each other; the separator may not be).
QStringList WidestStatisticsLines(int channel, QChar separator, const QString &where);

// The lowest and the highest reading of either channel (both share the axis); none without
// readings.
std::optional<std::pair<std::uint32_t, std::uint32_t>>
SignalExtent(const TPlotStatistics &statistics);
