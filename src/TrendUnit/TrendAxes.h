// Where the trend plot's labelled grid lines go: the time axis in seconds back from now over the
// last minute, the voltage axis fixed at 0 to 4.096 V. Marks are spaced so their labels never
// crowd, however small the window.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <vector>

inline constexpr int TrendSpanSeconds = 60;
inline constexpr std::int64_t TrendSpanNs = std::int64_t{TrendSpanSeconds} * 1'000'000'000;
inline constexpr std::uint32_t TrendTopTenthMicrovolts = 40'960'000; // 4.096 V

// Seconds back from now of each time mark, from now (0) to the full span, every 1, 2, 5, 10,
// 15, 20, 30 or 60 s: the finest step that leaves minimumSpacing pixels between marks on an axis
// `length` pixels long.
std::vector<int> TimeMarkSeconds(double length, double minimumSpacing);
// "now", "10 s ago".
QString TimeMarkText(int secondsBack);

struct TVoltMark {
    std::uint32_t tenthMicrovolts = 0;
    QString text; // "2.5", "1.25"
};
// Voltage marks from 0 V up to 4.096 V, every 0.25, 0.5, 1 or 2 V: the finest step that leaves
// minimumSpacing pixels between marks on an axis `length` pixels high.
std::vector<TVoltMark> VoltMarks(double length, double minimumSpacing, QChar separator);
