/*
 * Turns a summary of rows into one text line per channel. Both functions pass the same closing
 * word, so the widest lines are measured with the wording that the real ones use.
 */
#include "RowsStatistics.h"

#include "ViewStatistics.h"
#include "plot/PlotStatistics.h"

namespace {
const QString Where = QStringLiteral("shown");
} // namespace

QStringList RowsStatisticsLines(const TRowsSummary &summary, QChar separator) {
    const TPlotStatistics statistics = PlotStatisticsOf(summary);
    QStringList lines;
    for (std::size_t channel = 0; channel < statistics.size(); ++channel)
        lines << StatisticsLine(static_cast<int>(channel), statistics[channel], separator, Where);
    return lines;
}

QStringList WidestRowsStatisticsLines(int channel, QChar separator) {
    return WidestStatisticsLines(channel, separator, Where);
}
