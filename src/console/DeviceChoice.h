// Which device a run logs: the library's automatic device, as the window program takes it, or
// the slot given; and the list of slots that --list prints.
#pragma once

#include "core/DeviceTypes.h"
#include "core/SlotSurvey.h"

#include <QString>
#include <QStringList>
#include <optional>

struct TDeviceChoice {
    std::optional<TDeviceIndex> device; // none: unavailable, and why in text
    QString text;        // for the start line ("slot 2 (name)"), or the reason it is unavailable
    SlotFinding finding; // what the device answered when it was surveyed
};

TDeviceChoice ChooseDevice(const std::optional<int> &slot);

// The eight slots as the selection dialog lists them, then the automatic device.
QStringList DeviceListLines();
