// How much time the trend plot shows: 10 seconds, a minute (the default) or the ten minutes the
// history holds. The time marks under the plot and the statistics lines follow the span.
#pragma once

#include "TrendHistory.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class TTrendSpan { TenSeconds, OneMinute, TenMinutes };

int SpanSeconds(TTrendSpan span);
std::int64_t SpanNs(TTrendSpan span);
// "10 seconds", "60 seconds", "10 minutes": what the statistics lines say they cover.
QString SpanWords(int spanSeconds);

// Seconds back from the right edge of each time mark, from 0 to the span: the finest step of 1,
// 2, 5, 10, 15, 20, 30 s, 1, 2, 5 or 10 min that leaves minimumSpacing pixels between marks on
// an axis `length` pixels long (whole minutes in a span of more than a minute); at least the two
// ends.
std::vector<int> SpanTimeMarkSeconds(int spanSeconds, double length, double minimumSpacing);
// "now", "10 s ago"; in a span of more than a minute, whole minutes as "2 min ago".
QString SpanTimeMarkText(int secondsBack, int spanSeconds);

// The history's samples taken from fromNs to untilNs, both included: indices [first, end).
struct TShownSamples {
    std::size_t first = 0;
    std::size_t end = 0;
};
TShownSamples SamplesShown(const TTrendHistory &history, std::int64_t fromNs, std::int64_t untilNs);
