// A plot's vertical axis: the fixed full range of the board, 0 to 4.096 V, or a range fitted to
// the signal shown, with round ends, and the labelled marks of either. A fitted range holds still
// while the signal stays inside it and fills a fair part of it, so the axis does not twitch with
// every reading.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <vector>

inline constexpr std::uint32_t FullScaleTenthMicrovolts = 40'960'000; // 4.096 V

enum class TVoltScale { FullRange, FitToSignal };

struct TVoltMark {
    std::uint32_t tenthMicrovolts = 0;
    QString text; // "2.5", "1.25"
};
// Voltage marks from 0 V up to 4.096 V, every 0.25, 0.5, 1 or 2 V: the finest step that leaves
// minimumSpacing pixels between marks on an axis `length` pixels high.
std::vector<TVoltMark> VoltMarks(double length, double minimumSpacing, QChar separator);

struct TVoltRange {
    std::uint32_t bottom = 0; // tenths of a microvolt
    std::uint32_t top = FullScaleTenthMicrovolts;
    // The round step the ends are whole multiples of (but a top cut to the full range's); 0 for
    // the full range itself.
    std::uint32_t step = 0;
    std::uint32_t Span() const { return top - bottom; }
    bool operator==(const TVoltRange &other) const {
        return bottom == other.bottom && top == other.top && step == other.step;
    }
};

inline constexpr TVoltRange FullVoltRange{};
// The least span a fitted range covers: a flat signal's axis still reads in millivolts.
inline constexpr std::uint32_t LeastFittedSpan = 10'000; // 1 mV

// A range for a signal from minimum to maximum (tenths of a microvolt): at least LeastFittedSpan
// of it, a twentieth more on each side, widened to whole multiples of the round step (1, 2 or 5
// x 10^n) that cuts it into about five parts; never below 0 V nor above the full range's top.
TVoltRange FittedVoltRange(std::uint32_t minimum, std::uint32_t maximum);
// The range to show next: `current` as long as the signal lies within it and spans at least a
// quarter of it (a flat signal counting as LeastFittedSpan), else the signal's range anew.
TVoltRange NextFittedRange(const TVoltRange &current, std::uint32_t minimum, std::uint32_t maximum);

// The labelled marks of a range on an axis `length` pixels high: the full range's as VoltMarks
// gives them; a fitted range's at the finest round step that leaves minimumSpacing pixels between
// labels, with as many decimals as that step needs. Never fewer than the range's two ends.
std::vector<TVoltMark> RangeVoltMarks(const TVoltRange &range, double length, double minimumSpacing,
                                      QChar separator);
