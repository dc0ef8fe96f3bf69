// The device calls both programs make, in the order the window makes them: the automatic
// device's check, the board range, one scan turned into a reading.
#pragma once

#include "core/DeviceTypes.h"
#include "core/Reading.h"

#include <array>
#include <cstdint>

// The analogue range every device is set to before its first scan.
inline constexpr std::uint32_t BoardRangeCode = 2;

// Whether the library's automatic device answers and is a compatible product.
bool AutomaticDeviceAccepted();

// Sets the device's analogue range; the library's answer carries no meaning for the program.
void SetBoardRange(TDeviceIndex device);

// What one scan gave, as a reading: the shown channels' counts, or the error and no counts.
// The clocks are left for the caller to stamp.
TReading ReadingFromScan(std::uint32_t result,
                         const std::array<std::uint16_t, ScanMaxCounts> &counts);

// One scan of the device (the library may fill as many counts as its widest device has).
TReading TakeScan(TDeviceIndex device);
