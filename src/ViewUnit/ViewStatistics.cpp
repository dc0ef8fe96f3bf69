/*
 * Turns a pyramid's per-channel counts into the plots' figures by one fixed factor per count,
 * capping the reading count to 32 bits.
 */
#include "ViewStatistics.h"

#include "core/Volts.h"

#include <algorithm>
#include <limits>

TPlotStatistics PlotStatisticsOf(const TRowsSummary &summary) {
    TPlotStatistics statistics{};
    for (std::size_t channel = 0; channel < statistics.size(); ++channel) {
        const TChannelSummary &rows = summary.channels[channel];
        TChannelStatistics &figures = statistics[channel];
        // Four thousand million rows would be 64 GB of them: far more than is ever loaded.
        figures.readings = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(rows.readings, std::numeric_limits<std::uint32_t>::max()));
        // A channel without readings has no minimum or maximum to convert, so its figures stay as
        // value-initialised.
        if (rows.readings == 0)
            continue;
        figures.minimum = TenthMicrovolts(rows.minimum);
        figures.maximum = TenthMicrovolts(rows.maximum);
        figures.total = rows.total * TenthMicrovoltsPerCount;
    }
    return statistics;
}
