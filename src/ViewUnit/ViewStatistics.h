// The statistics of a span of a recording in the plots' terms: a pyramid's summary of rows
// (counts) converted exactly to tenths of a microvolt, for the statistics lines and the fitted
// axis.
#pragma once

#include "ViewLogic/MinMaxPyramid.h"
#include "plot/PlotStatistics.h"

TPlotStatistics PlotStatisticsOf(const TRowsSummary &summary);
