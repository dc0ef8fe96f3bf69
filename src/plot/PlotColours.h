// The plots' colours: each channel's line (and its legend), the voltage grid, the frame with the
// time ticks, and the cursor's line.
#pragma once

#include "core/DeviceTypes.h"

#include <QColor>
#include <array>

inline constexpr std::array<QColor, ChannelCount> PlotChannelColours{QColor(0, 90, 200),
                                                                     QColor(214, 80, 0)};
inline constexpr QColor PlotGridColour(218, 218, 218);
inline constexpr QColor PlotAxisColour(96, 96, 96);
inline constexpr QColor PlotCursorColour(40, 40, 40);
