// The trend plot's colours: each channel's line (and its legend), the voltage grid, and the frame
// with the time ticks.
#pragma once

#include "device/DeviceTypes.h"

#include <QColor>
#include <array>

inline constexpr std::array<QColor, ChannelCount> TrendChannelColours{QColor(0, 90, 200),
                                                                      QColor(214, 80, 0)};
inline constexpr QColor TrendGridColour(218, 218, 218);
inline constexpr QColor TrendAxisColour(96, 96, 96);
