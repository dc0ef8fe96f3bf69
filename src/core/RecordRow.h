// One row of a recording as a reader keeps it: the row's time in UTC, the two counts and the
// scan's error code. The row's text is not kept; 16 bytes a row keep weeks of readings in memory.
#pragma once

#include "core/DeviceTypes.h"

#include <array>
#include <cstdint>

struct TRecordRow {
    std::int64_t utcMs = 0;                           // the row's time, ms since the Unix epoch
    std::array<std::uint16_t, ChannelCount> counts{}; // 0 and 0 on a failed scan
    std::uint32_t error = 0;                          // the scan's result: 0 for a good reading
};
static_assert(sizeof(TRecordRow) == 16, "a row is kept in 16 bytes");
