#include "TrendAxes.h"

#include "core/Volts.h"

#include <array>

std::vector<int> TimeMarkSeconds(double length, double minimumSpacing) {
    constexpr std::array<int, 8> Steps{1, 2, 5, 10, 15, 20, 30, 60};
    const double pixelsPerSecond = length / TrendSpanSeconds;
    int step = Steps.back();
    for (const int candidate : Steps) {
        if (candidate * pixelsPerSecond >= minimumSpacing) {
            step = candidate;
            break;
        }
    }
    std::vector<int> marks;
    for (int seconds = 0; seconds <= TrendSpanSeconds; seconds += step)
        marks.push_back(seconds);
    return marks;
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
