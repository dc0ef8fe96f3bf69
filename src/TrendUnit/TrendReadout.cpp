/*
 * Turns a moment into the index of the nearest sample in a time window, and that sample into a
 * line giving its age and volts.
 */
#include "TrendReadout.h"

#include "plot/PlotReadout.h"

#include <algorithm>

std::optional<std::size_t> NearestReading(const TTrendHistory &history, std::int64_t timeNs,
                                          std::int64_t fromNs, std::int64_t untilNs) {
    const std::size_t first = history.FirstFrom(fromNs);
    // Times are whole nanoseconds, so asking from untilNs + 1 turns the included end into an
    // exclusive index.
    const std::size_t end = history.FirstFrom(untilNs + 1);
    if (first >= end)
        return std::nullopt;
    // Held within [first, end - 1], so a time outside the readings lands on the first or last of
    // them.
    const std::size_t later = std::min(std::max(history.FirstFrom(timeNs), first), end - 1);
    if (later == first)
        return later;
    const std::size_t earlier = later - 1;
    const std::int64_t toEarlier = timeNs - history[earlier].monotonicNs;
    // Negative when timeNs is past the last sample, which then wins.
    const std::int64_t toLater = history[later].monotonicNs - timeNs;
    return toEarlier < toLater ? earlier : later;
}

QString ReadoutText(const TTrendSample &sample, std::int64_t nowNs, QChar separator) {
    constexpr std::int64_t TenthOfASecond = 100'000'000;
    const std::int64_t back = std::max<std::int64_t>(0, nowNs - sample.monotonicNs);
    // 12.35 s back gives (12,350,000,000 + 50,000,000) / 100,000,000 = 124, shown as 12.4.
    const std::int64_t tenths = (back + TenthOfASecond / 2) / TenthOfASecond;
    return ReadoutLineText(
        QStringLiteral("%1%2%3 s ago").arg(tenths / 10).arg(separator).arg(tenths % 10),
        sample.counts, separator);
}
