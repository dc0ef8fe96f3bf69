// The simulated channels: two distinct, slowly varying signals over the whole count range.
// At five scans a second channel 0 is a 9.6 s sine and channel 1 a 15.2 s triangle.
#pragma once

#include <cmath>
#include <cstdint>

namespace sim {

inline std::uint16_t Channel0Count(std::uint64_t scan) {
    constexpr double Pi = 3.14159265358979323846;
    const double phase = 2.0 * Pi * static_cast<double>(scan % 48) / 48.0;
    return static_cast<std::uint16_t>(std::lround(32767.5 + 32767.5 * std::sin(phase)));
}

inline std::uint16_t Channel1Count(std::uint64_t scan) {
    constexpr std::uint64_t Half = 38;
    const std::uint64_t phase = scan % (2 * Half);
    const std::uint64_t rise = phase < Half ? phase : 2 * Half - phase;
    return static_cast<std::uint16_t>(rise * 65535 / Half);
}

} // namespace sim
