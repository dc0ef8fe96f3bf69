/*
 * Works out the voltage axis: the range to show and the marks on it. NextFittedRange keeps the
 * current range while it still serves and otherwise has FittedVoltRange make a new one.
 * RangeVoltMarks labels either kind, handing a range whose step is 0, the full one, to VoltMarks.
 */
#include "VoltScale.h"

#include "core/Volts.h"

#include <algorithm>
#include <array>

namespace {
constexpr int Parts = 5;        // about this many steps from bottom to top
constexpr int MarginParts = 20; // a twentieth of the span beyond the signal on each side
constexpr int LeastUsedParts = 4;

// The least of 1, 2, 5 x 10^n tenths of a microvolt that is at least `least`.
std::uint64_t RoundStepFrom(std::uint64_t least) {
    // Candidates rise as 1, 2, 5, 10, 20, 50, so the first to reach `least` is the smallest: 2,200
    // gives 5,000.
    for (std::uint64_t power = 1;; power *= 10)
        for (const std::uint64_t digit : {1, 2, 5})
            if (digit * power >= least)
                return digit * power;
}

// Decimals that a multiple of `step` tenths of a microvolt needs in volts.
int DecimalsOf(std::uint64_t step) {
    // Seven decimals show a tenth of a microvolt, and each trailing zero saves one: 500,000 has
    // five zeros and needs two decimals.
    int decimals = 7;
    while (decimals > 0 && step % 10 == 0) {
        step /= 10;
        --decimals;
    }
    return decimals;
}
} // namespace

std::vector<TVoltMark> VoltMarks(double length, double minimumSpacing, QChar separator) {
    struct Step {
        std::uint32_t tenthMicrovolts;
        int decimals;
    };
    constexpr std::array<Step, 4> Steps{
        {{2'500'000, 2}, {5'000'000, 1}, {10'000'000, 0}, {20'000'000, 0}}};
    const double pixelsPerTenthMicrovolt = length / FullScaleTenthMicrovolts;
    // The coarsest step stands if none leaves enough room. On an axis 200 pixels high with 24
    // between marks, 0.25 V gives 12.2 pixels and fails, 0.5 V gives 24.4 and is taken.
    Step step = Steps.back();
    for (const Step &candidate : Steps) {
        if (candidate.tenthMicrovolts * pixelsPerTenthMicrovolt >= minimumSpacing) {
            step = candidate;
            break;
        }
    }
    std::vector<TVoltMark> marks;
    for (std::uint32_t value = 0; value <= FullScaleTenthMicrovolts; value += step.tenthMicrovolts)
        marks.push_back({value, FixedVolts(value, step.decimals, separator)});
    return marks;
}

TVoltRange FittedVoltRange(std::uint32_t minimum, std::uint32_t maximum) {
    std::uint64_t low = std::min(minimum, maximum);
    std::uint64_t high = std::max(minimum, maximum);
    if (high - low < LeastFittedSpan) {
        const std::uint64_t middle = (low + high) / 2;
        // The values are unsigned, so near 0 V the bottom is held at 0 instead of wrapping round.
        // The top is set from the bottom and keeps the least span.
        low = middle > LeastFittedSpan / 2 ? middle - LeastFittedSpan / 2 : 0;
        high = low + LeastFittedSpan;
    }
    const std::uint64_t margin = (high - low) / MarginParts;
    low = low > margin ? low - margin : 0;
    high += margin;
    // A flat signal at 20,000,000 is 19,994,500 to 20,005,500 by now; a fifth of that is 2,200, so
    // the step is 5,000. Rounding outwards gives 19,990,000 to 20,010,000, or 1.999 to 2.001 V.
    const std::uint64_t step = RoundStepFrom((high - low + Parts - 1) / Parts);
    const std::uint64_t bottom = low / step * step;
    // No higher than the board reads: a signal near full scale gets the full range's top.
    const std::uint64_t top =
        std::min<std::uint64_t>((high + step - 1) / step * step, FullScaleTenthMicrovolts);
    return {static_cast<std::uint32_t>(bottom), static_cast<std::uint32_t>(top),
            static_cast<std::uint32_t>(step)};
}

TVoltRange NextFittedRange(const TVoltRange &current, std::uint32_t minimum,
                           std::uint32_t maximum) {
    // The difference is unsigned, so minimum must not exceed maximum here; FittedVoltRange takes
    // them in either order.
    const std::uint32_t used = std::max(maximum - minimum, LeastFittedSpan);
    const bool inside = minimum >= current.bottom && maximum <= current.top;
    // A step of 0 marks the full range, which is never kept as a fitted one. A range spanning
    // 100,000 is kept while the signal inside it spans at least 25,000.
    if (current.step != 0 && inside &&
        std::uint64_t{used} * LeastUsedParts >= std::uint64_t{current.Span()})
        return current;
    return FittedVoltRange(minimum, maximum);
}

std::vector<TVoltMark> RangeVoltMarks(const TVoltRange &range, double length, double minimumSpacing,
                                      QChar separator) {
    if (range.step == 0)
        return VoltMarks(length, minimumSpacing, separator);
    const double pixelsPerTenthMicrovolt = length / std::max<std::uint32_t>(1, range.Span());
    // Labels may be finer than the range's own step: 10,000 starts at 5,000, while 5,000 halves to
    // 2,500 and rounds back up to 5,000.
    std::uint64_t step = RoundStepFrom(std::max<std::uint32_t>(1, range.step / 2));
    // The test against the span ends the loop even when the axis has no height and no step could
    // ever leave enough pixels.
    while (static_cast<double>(step) * pixelsPerTenthMicrovolt < minimumSpacing &&
           step < range.Span())
        step = RoundStepFrom(step + 1);
    std::vector<TVoltMark> marks;
    const int decimals = DecimalsOf(step);
    // Starts at the first multiple of the step at or above the bottom, as a coarser step need not
    // divide it.
    for (std::uint64_t value = (range.bottom + step - 1) / step * step; value <= range.top;
         value += step)
        marks.push_back(
            {static_cast<std::uint32_t>(value), FixedVolts(value, decimals, separator)});
    if (marks.size() < 2) { // too short for any round step between: the ends
        const int endDecimals = DecimalsOf(range.step);
        marks = {{range.bottom, FixedVolts(range.bottom, endDecimals, separator)},
                 {range.top, FixedVolts(range.top, endDecimals, separator)}};
    }
    return marks;
}
