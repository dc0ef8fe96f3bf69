// What the trend plot shows, in figures: each channel's minimum, maximum and mean over the
// samples from a given one on (the plots' statistics, see plot/PlotStatistics.h), and the line
// that states them for the trend's span.
#pragma once

#include "TrendHistory.h"
#include "plot/PlotStatistics.h"

#include <QChar>
#include <QString>
#include <cstddef>

using TTrendStatistics = TPlotStatistics;

// Over the history's samples from index first to the newest, or up to (not including) end.
TTrendStatistics StatisticsFrom(const TTrendHistory &history, std::size_t first);
TTrendStatistics StatisticsFrom(const TTrendHistory &history, std::size_t first, std::size_t end);

// "in the last 60 seconds": the span the trend's statistics lines cover, in the words of
// SpanWords.
QString TrendStatisticsWhere(int spanSeconds);
// StatisticsLine for the last spanSeconds: "Ch 0: min 1.9990, max 2.0510, mean 2.0248 Volts", or
// "Ch 0: no readings in the last 60 seconds".
QString StatisticsText(int channel, const TChannelStatistics &statistics, QChar separator,
                       int spanSeconds = 60);
