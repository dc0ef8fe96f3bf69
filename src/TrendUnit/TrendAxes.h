// Where the trend plot's labelled time marks go: seconds back from now over the last minute,
// spaced so their labels never crowd, however small the window. The voltage axis is the plots'
// (see plot/VoltScale.h), fixed at 0 to 4.096 V as the trend window opens.
#pragma once

#include "plot/VoltScale.h"

#include <QString>
#include <cstdint>
#include <vector>

inline constexpr int TrendSpanSeconds = 60;
inline constexpr std::int64_t TrendSpanNs = std::int64_t{TrendSpanSeconds} * 1'000'000'000;
inline constexpr std::uint32_t TrendTopTenthMicrovolts = FullScaleTenthMicrovolts;

// Seconds back from now of each time mark, from now (0) to the full span, every 1, 2, 5, 10,
// 15, 20, 30 or 60 s: the finest step that leaves minimumSpacing pixels between marks on an axis
// `length` pixels long.
std::vector<int> TimeMarkSeconds(double length, double minimumSpacing);
// "now", "10 s ago".
QString TimeMarkText(int secondsBack);
