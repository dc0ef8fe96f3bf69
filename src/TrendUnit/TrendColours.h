// The trend plot's colours: the plots' own (see plot/PlotColours.h).
#pragma once

#include "plot/PlotColours.h"

inline constexpr const auto &TrendChannelColours = PlotChannelColours;
inline constexpr QColor TrendGridColour = PlotGridColour;
inline constexpr QColor TrendAxisColour = PlotAxisColour;
