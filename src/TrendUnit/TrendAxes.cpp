#include "TrendAxes.h"

#include "TrendSpan.h"
#include "core/Volts.h"

#include <array>

std::vector<int> TimeMarkSeconds(double length, double minimumSpacing) {
    return SpanTimeMarkSeconds(TrendSpanSeconds, length, minimumSpacing);
}

QString TimeMarkText(int secondsBack) {
    return secondsBack == 0 ? QStringLiteral("now") : QStringLiteral("%1 s ago").arg(secondsBack);
}

std::vector<TVoltMark> VoltMarks(double length, double minimumSpacing, QChar separator) {
    struct Step {
        std::uint32_t tenthMicrovolts;
        int decimals;
    };
    constexpr std::array<Step, 4> Steps{
        {{2'500'000, 2}, {5'000'000, 1}, {10'000'000, 0}, {20'000'000, 0}}};
    const double pixelsPerTenthMicrovolt = length / TrendTopTenthMicrovolts;
    Step step = Steps.back();
    for (const Step &candidate : Steps) {
        if (candidate.tenthMicrovolts * pixelsPerTenthMicrovolt >= minimumSpacing) {
            step = candidate;
            break;
        }
    }
    std::vector<TVoltMark> marks;
    for (std::uint32_t value = 0; value <= TrendTopTenthMicrovolts; value += step.tenthMicrovolts)
        marks.push_back({value, FixedVolts(value, step.decimals, separator)});
    return marks;
}
