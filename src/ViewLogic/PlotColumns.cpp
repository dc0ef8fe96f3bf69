#include "ViewLogic/PlotColumns.h"

#include <algorithm>

namespace {
std::int64_t Span(std::int64_t fromMs, std::int64_t untilMs) {
    return untilMs > fromMs ? untilMs - fromMs : 0;
}

// The first row at or after utcMs among rows [from, rows.size()).
std::size_t FirstFrom(const std::vector<TRecordRow> &rows, std::size_t from, std::int64_t utcMs) {
    const auto found =
        std::lower_bound(rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end(), utcMs,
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
    std::size_t first = FirstFrom(rows, 0, fromMs);
    for (int c = 0; c < width; ++c) {
        TPlotColumn &column = columns[static_cast<std::size_t>(c)];
        column.first = first;
        column.end = FirstFrom(rows, first, PlotColumnStart(fromMs, untilMs, width, c + 1));
        column.summary = pyramid.Summary(column.first, column.end);
        first = column.end;
    }
    return columns;
}
