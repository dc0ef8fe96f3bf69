// The trend plot's vertical axis: the plots' volt scale (full range or fitted to the signal), on
// the trend's axes.
#pragma once

#include "TrendAxes.h"
#include "plot/VoltScale.h"

using TTrendScale = TVoltScale;
