/*
 * Fixes the general span helper to sixty seconds and turns each mark's offset into its label.
 */
#include "TrendAxes.h"

#include "TrendSpan.h"

std::vector<int> TimeMarkSeconds(double length, double minimumSpacing) {
    return SpanTimeMarkSeconds(TrendSpanSeconds, length, minimumSpacing);
}

QString TimeMarkText(int secondsBack) {
    return secondsBack == 0 ? QStringLiteral("now") : QStringLiteral("%1 s ago").arg(secondsBack);
}
