/*
 * Turns the chosen span into seconds, nanoseconds, words and time marks, and finds the samples
 * inside a time window. SpanSeconds holds the length of each span and SpanNs derives from it; the
 * text and mark functions take plain seconds instead.
 */
#include "TrendSpan.h"

#include <algorithm>
#include <array>

int SpanSeconds(TTrendSpan span) {
    switch (span) {
    case TTrendSpan::TenSeconds:
        return 10;
    case TTrendSpan::TenMinutes:
        return 600;
    case TTrendSpan::OneMinute:
        break;
    }
    return 60;
}

std::int64_t SpanNs(TTrendSpan span) {
    // Widened before multiplying: 600 s is 600,000,000,000 ns, too much for a 32-bit int.
    return std::int64_t{SpanSeconds(span)} * 1'000'000'000;
}

QString SpanWords(int spanSeconds) {
    if (spanSeconds > 60 && spanSeconds % 60 == 0)
        return QStringLiteral("%1 minutes").arg(spanSeconds / 60);
    return QStringLiteral("%1 seconds").arg(spanSeconds);
}

std::vector<int> SpanTimeMarkSeconds(int spanSeconds, double length, double minimumSpacing) {
    constexpr std::array<int, 11> Steps{1, 2, 5, 10, 15, 20, 30, 60, 120, 300, 600};
    const double pixelsPerSecond = length / spanSeconds;
    int step = spanSeconds;
    for (const int candidate : Steps) {
        if (spanSeconds > 60 && candidate < 60)
            continue; // marks of a span in minutes fall on whole minutes
        // With 60 s on 600 pixels and 80 wanted, 5 s gives 50 pixels and fails, 10 s gives 100 and
        // is taken. A candidate as long as the span is taken however tight the spacing, which
        // leaves just the two ends.
        if (candidate >= spanSeconds || candidate * pixelsPerSecond >= minimumSpacing) {
            step = candidate;
            break;
        }
    }
    std::vector<int> marks;
    for (int seconds = 0; seconds < spanSeconds; seconds += step)
        marks.push_back(seconds);
    marks.push_back(spanSeconds); // every step divides the spans offered: the left edge
    return marks;
}

QString SpanTimeMarkText(int secondsBack, int spanSeconds) {
    if (secondsBack == 0)
        return QStringLiteral("now");
    if (spanSeconds > 60 && secondsBack % 60 == 0)
        return QStringLiteral("%1 min ago").arg(secondsBack / 60);
    return QStringLiteral("%1 s ago").arg(secondsBack);
}

TShownSamples SamplesShown(const TTrendHistory &history, std::int64_t fromNs,
                           std::int64_t untilNs) {
    const std::size_t first = history.FirstFrom(fromNs);
    const std::size_t end = history.FirstFrom(untilNs + 1);
    // An end below first would make end - first wrap around; the window is made empty instead.
    return {first, std::max(first, end)};
}
