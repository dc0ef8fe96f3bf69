// What one survey of a device slot found, and the list row that says so. Free of widgets.
#pragma once

#include "core/DeviceTypes.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct SlotFinding {
    enum class Kind { NoDevice, Device, QueryFailed };
    Kind kind = Kind::NoDevice;
    std::uint32_t productId = 0;
    QByteArray name;          // the name's bytes, never longer than NameCapacity
    std::uint32_t result = 0; // the query's result when it failed
};

bool SlotPresent(std::uint32_t deviceMask, int slot);

// Asks the library about a present slot. The returned name length is clamped to the buffer and
// the name ends at its first NUL; a failed query yields no product ID and no name.
SlotFinding QuerySlot(int slot);
// The same for any device index (the automatic one too).
SlotFinding QueryDevice(TDeviceIndex device);

// What the eight slots hold, by slot: the library asked once for the slots present, then about
// each present slot in turn; an absent slot holds no device.
using TSlotSurvey = std::array<SlotFinding, DeviceSlotCount>;
TSlotSurvey SurveySlots();

bool SlotIsCompatible(const SlotFinding &finding);

// "3: <name>", "3: <name> <not for this sample>", "3: <no device at this index>", ...
QString SlotRowText(int slot, const SlotFinding &finding);
// The same without "3: ".
QString SlotFindingText(const SlotFinding &finding);
