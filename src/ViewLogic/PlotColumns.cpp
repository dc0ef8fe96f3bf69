#include "ViewLogic/PlotColumns.h"

#include <algorithm>

namespace {
std::int64_t Span(std::int64_t fromMs, std::int64_t untilMs) {
    return untilMs > fromMs ? untilMs - fromMs : 0;
}

// The first row at or after utcMs, rows before `lo` being earlier. Looks around `guess` (at or
// after lo) first, in steps that double: where the guess is near, the few rows looked at lie
// side by side in memory, where a search of all rows would wander across them.
std::size_t FirstFromNear(const std::vector<TRecordRow> &rows, std::size_t lo, std::size_t guess,
                          std::int64_t utcMs) {
    const std::size_t rowCount = rows.size();
    guess = std::min(guess, rowCount);
    std::size_t hi = guess; // the answer lies in [lo, hi]
    std::size_t step = 1;
    if (guess < rowCount && rows[guess].utcMs < utcMs) {
        lo = guess + 1;
        for (hi = lo; hi < rowCount && rows[hi].utcMs < utcMs; step *= 2) {
            lo = hi + 1;
            hi = std::min(rowCount, lo + step);
        }
    } else {
        while (hi > lo) {
            const std::size_t probe = hi - std::min(step, hi - lo);
            if (rows[probe].utcMs < utcMs) {
                lo = probe + 1;
                break;
            }
            hi = probe;
            step *= 2;
        }
    }
    const auto found =
        std::lower_bound(rows.begin() + static_cast<std::ptrdiff_t>(lo),
                         rows.begin() + static_cast<std::ptrdiff_t>(hi), utcMs,
                         [](const TRecordRow &row, std::int64_t ms) { return row.utcMs < ms; });
    return static_cast<std::size_t>(found - rows.begin());
}
} // namespace

std::int64_t PlotColumnStart(std::int64_t fromMs, std::int64_t untilMs, int width, int column) {
    if (width <= 0)
        return fromMs;
    // floor(column * span / width) as column * q + floor(column * r / width), span = q * width + r:
    // no product exceeds span or width squared.
    const std::int64_t span = Span(fromMs, untilMs);
    const std::int64_t q = span / width;
    const std::int64_t r = span % width;
    return fromMs + column * q + column * r / width;
}

int PlotColumnOf(std::int64_t fromMs, std::int64_t untilMs, int width, std::int64_t utcMs) {
    const std::int64_t span = Span(fromMs, untilMs);
    if (utcMs < fromMs)
        return -1;
    if (utcMs >= untilMs || width <= 0)
        return std::max(width, 0);
    // floor(c * span / width) <= d exactly when c * span < (d + 1) * width.
    const std::int64_t d = utcMs - fromMs;
    return static_cast<int>(((d + 1) * width - 1) / span);
}

std::vector<TPlotColumn> PlotColumns(const std::vector<TRecordRow> &rows,
                                     const TMinMaxPyramid &pyramid, std::int64_t fromMs,
                                     std::int64_t untilMs, int width) {
    std::vector<TPlotColumn> columns(static_cast<std::size_t>(std::max(width, 0)));
    // Each column's rows begin where the last one's end; as many again is the first guess.
    std::size_t first = FirstFromNear(rows, 0, rows.size() / 2, fromMs);
    std::size_t lastRows = 0;
    for (int c = 0; c < width; ++c) {
        TPlotColumn &column = columns[static_cast<std::size_t>(c)];
        column.first = first;
        column.end = FirstFromNear(rows, first, first + lastRows,
                                   PlotColumnStart(fromMs, untilMs, width, c + 1));
        column.summary = pyramid.Summary(column.first, column.end);
        lastRows = column.end - column.first;
        first = column.end;
    }
    return columns;
}
