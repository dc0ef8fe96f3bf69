// Shared vocabulary of the device side: indices, slot and channel counts, the product check.
#pragma once

#include "korvex.h"

#include <cstdint>

using TDeviceIndex = std::uint32_t;

inline constexpr TDeviceIndex AutoDeviceIndex = KORVEX_AUTO_DEVICE_INDEX;
inline constexpr int DeviceSlotCount = KORVEX_DEVICE_SLOT_COUNT;
inline constexpr int ChannelCount = 2;
inline constexpr std::uint32_t NameCapacity = KORVEX_NAME_CAPACITY;
inline constexpr std::uint32_t ScanMaxCounts = KORVEX_SCAN_MAX_COUNTS;

// The products this program can read: 0x8036, 0x8037 and 0x8070 to 0x807F.
constexpr bool IsCompatibleProduct(std::uint32_t productId) {
    return productId == 0x8036 || productId == 0x8037 ||
           (productId >= 0x8070 && productId <= 0x807F);
}
