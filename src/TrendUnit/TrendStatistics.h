// What the trend plot shows, in figures: each channel's minimum, maximum and mean over the
// samples from a given one on, exact in tenths of a microvolt, and the line that states them.
#pragma once

#include "TrendHistory.h"

#include <QChar>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

struct TChannelStatistics {
    std::uint32_t readings = 0;
    std::uint32_t minimum = 0; // tenths of a microvolt
    std::uint32_t maximum = 0;
    std::uint64_t total = 0; // of every reading's exact value
};

using TTrendStatistics = std::array<TChannelStatistics, ChannelCount>;

// Over the history's samples from index first to the newest, or up to (not including) end.
TTrendStatistics StatisticsFrom(const TTrendHistory &history, std::size_t first);
TTrendStatistics StatisticsFrom(const TTrendHistory &history, std::size_t first, std::size_t end);

// "Ch 0: min 1.9990, max 2.0510, mean 2.0248 Volts": each figure rounded half up to four
// decimals, the mean from the exact total. Without readings: "Ch 0: no readings in the last 60
// seconds", the span in the words of SpanWords.
QString StatisticsText(int channel, const TChannelStatistics &statistics, QChar separator,
                       int spanSeconds = 60);
