// Rows for the viewer's logic tests and the plain loops their summaries are checked against.
#pragma once

#include "ViewLogic/MinMaxPyramid.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

// 2026-12-14T00:00:00Z, a Monday: the start of the tests' recordings.
inline constexpr qint64 MondayUtcMs = 1'781'395'200'000;
inline constexpr qint64 RowSpacingMs = 200;

// What random rows look like: a share of failed scans, a share of gaps between rows (a logger
// stopped), a share of rows at the same time as the one before.
struct TRowMix {
    double errors = 0;
    double gaps = 0;
    double sameTimes = 0;
};

// Good counts from 1 to 65535, so that a failed scan's zero counts wrongly taken for a reading
// show as a minimum of 0.
inline std::vector<TRecordRow> RandomRows(std::size_t count, TRowMix mix, std::mt19937 &random) {
    std::uniform_int_distribution<int> counts(1, 0xFFFF);
    std::uniform_int_distribution<std::int64_t> gapMs(1'000, 3'600'000);
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<TRecordRow> rows(count);
    std::int64_t utcMs = MondayUtcMs;
    for (TRecordRow &row : rows) {
        if (chance(random) < mix.gaps)
            utcMs += gapMs(random);
        else if (chance(random) >= mix.sameTimes)
            utcMs += RowSpacingMs;
        row.utcMs = utcMs;
        if (chance(random) < mix.errors) {
            row.error = 7;
        } else {
            for (std::uint16_t &value : row.counts)
                value = static_cast<std::uint16_t>(counts(random));
        }
    }
    return rows;
}

// Rows [first, end) summed one by one.
inline TRowsSummary ReferenceSummary(const std::vector<TRecordRow> &rows, std::size_t first,
                                     std::size_t end) {
    TRowsSummary summary;
    for (std::size_t i = first; i < end; ++i) {
        if (rows[i].error != 0) {
            ++summary.errors;
            continue;
        }
        for (int c = 0; c < ChannelCount; ++c) {
            TChannelSummary &channel = summary.channels[c];
            const std::uint16_t count = rows[i].counts[c];
            channel.minimum = channel.readings == 0 ? count : std::min(channel.minimum, count);
            channel.maximum = channel.readings == 0 ? count : std::max(channel.maximum, count);
            channel.total += count;
            ++channel.readings;
        }
    }
    return summary;
}

// A summary as text, for comparisons that say what differs.
inline QString SummaryText(const TRowsSummary &summary) {
    QString text = QStringLiteral("errors %1").arg(summary.errors);
    for (const TChannelSummary &channel : summary.channels)
        text += QStringLiteral("; readings %1 min %2 max %3 total %4")
                    .arg(channel.readings)
                    .arg(channel.minimum)
                    .arg(channel.maximum)
                    .arg(channel.total);
    return text;
}
