// Exact voltages: a count is 62.5 uV, so count x 625 is its voltage in whole tenths of a microvolt.
// Every figure the program shows or writes is made from these integers, never from floating point.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

inline constexpr std::uint32_t TenthMicrovoltsPerCount = 625;
inline constexpr std::uint32_t TenthMicrovoltsPerVolt = 10'000'000;

constexpr std::uint32_t TenthMicrovolts(std::uint16_t count) {
    return count * TenthMicrovoltsPerCount; // at most 40,959,375
}

// Rounds tenthMicrovolts half up to a whole multiple of step (a power of ten, 1 to 10^7).
constexpr std::uint64_t RoundHalfUp(std::uint64_t tenthMicrovolts, std::uint64_t step) {
    return (tenthMicrovolts + step / 2) / step * step;
}

// The mean total / n (n > 0) of values in tenths of a microvolt, rounded half up to a whole
// multiple of step, in integers: a mean such as 2.04825 V is a half that double precision can
// land on either side of.
constexpr std::uint64_t RoundHalfUpMean(std::uint64_t total, std::uint64_t n, std::uint64_t step) {
    return (2 * total + n * step) / (2 * n * step) * step;
}

// Writes a voltage given in tenths of a microvolt with `decimals` decimals (0 to 7), rounded half
// up where decimals < 7: the units in decimal without leading zeros, the separator, the decimals.
// FixedVolts(20'480'000, 7, '.') is "2.0480000"; FixedVolts(20'480'000, 4, ',') is "2,0480".
QString FixedVolts(std::uint64_t tenthMicrovolts, int decimals, QChar separator);
