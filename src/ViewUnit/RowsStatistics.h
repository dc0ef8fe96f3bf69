// The statistics lines of the rows a plot shows: each channel's fewest and most counts and their
// sum over those rows, as exact tenths of a microvolt, in the trend window's words. Free of
// widgets.
#pragma once

#include "ViewLogic/MinMaxPyramid.h"

#include <QChar>
#include <QStringList>

// One line a channel: "Ch 0: min 1.9990, max 2.0510, mean 2.0248 Volts"; "Ch 0: no readings
// shown" where the rows hold none of that channel.
QStringList RowsStatisticsLines(const TRowsSummary &summary, QChar separator);
// The widest lines a channel's statistics can be, for the labels' room.
QStringList WidestRowsStatisticsLines(int channel, QChar separator);
