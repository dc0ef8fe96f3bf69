// What one paint needs: the rows under each pixel column of a plot and their extent.
#pragma once

#include "ViewLogic/MinMaxPyramid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// For each pixel column of a plot `width` columns wide showing [fromMs, untilMs), the rows it
// covers and their extent. Columns without rows have first == end.
struct TPlotColumn {
    std::size_t first = 0, end = 0; // rows [first, end) whose time falls in the column
    TRowsSummary summary;
};

// Column c (0 <= c <= width) starts at fromMs + floor(c * (untilMs - fromMs) / width), computed
// exactly in integers (rounded down, towards fromMs), and covers the times from its start up to,
// not including, the start of column c + 1: so column 0 starts at fromMs, column `width` (one past
// the last) at untilMs, and every time of the span lies in exactly one column. Where the span has
// fewer milliseconds than width, some columns cover no time at all. An empty or reversed span
// (untilMs <= fromMs) has every column start at fromMs.
std::int64_t PlotColumnStart(std::int64_t fromMs, std::int64_t untilMs, int width, int column);
// The column whose times hold utcMs: the last c with PlotColumnStart(c) <= utcMs; -1 before
// fromMs, width at or after untilMs. (span * width must be below 2^63: spans of 29 years at
// 10,000 columns.)
int PlotColumnOf(std::int64_t fromMs, std::int64_t untilMs, int width, std::int64_t utcMs);

// `rows` ordered by utcMs, the rows the pyramid was built over. `width` columns (none if
// width <= 0).
std::vector<TPlotColumn> PlotColumns(const std::vector<TRecordRow> &rows,
                                     const TMinMaxPyramid &pyramid, std::int64_t fromMs,
                                     std::int64_t untilMs, int width);
