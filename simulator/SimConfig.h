// What the simulated devices are, as the KORVEX_SIM environment variable describes them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

inline constexpr int SlotCount = 8;
inline constexpr std::size_t NameCapacity = 256;

struct SimDevice {
    std::uint32_t productId = 0;
    std::string name;
};

struct SimConfig {
    std::array<std::optional<SimDevice>, SlotCount> devices;
    std::optional<int> autoSlot;   // the slot the automatic index resolves to; none: unresolved
    std::uint32_t errorCode = 0;   // a scan error to report ...
    std::uint64_t errorAtScan = 0; // ... at this scan, counted from 1 (0: never)
    std::uint32_t delayMs = 0;     // how long every scan takes
    std::string recordPath;        // where to write each scan's start time (empty: nowhere)
};

// One compatible device at slot 0, which the automatic index resolves to.
SimConfig DefaultConfig();

// Reads "item;item;...": slot<N>=<id>[:<name>], auto=<N>|none, error=<code>@<scan>, delay=<ms>,
// record=<file>.
// On a malformed value returns nothing and sets error to one line naming the bad part.
std::optional<SimConfig> ParseSimConfig(std::string_view text, std::string &error);

// The accepted form, for error messages and documentation.
extern const char AcceptedForm[];

} // namespace sim
