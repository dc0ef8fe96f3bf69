// What the trend plot's cursor reads: the reading nearest to a time, and its line of text.
#pragma once

#include "TrendHistory.h"

#include <QChar>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

// The index of the sample nearest in time to timeNs among those taken from fromNs to untilNs
// (both included), wherever runs begin and end: in a gap where polling stopped, the nearer of the
// readings on either side. The later of two equally near. None if no sample lies in that time.
std::optional<std::size_t> NearestReading(const TTrendHistory &history, std::int64_t timeNs,
                                          std::int64_t fromNs, std::int64_t untilNs);

// "12.4 s ago: Ch 0 1.2345 V, Ch 1 0.0021 V": the time back from nowNs rounded half up to a
// tenth of a second, the volts to four decimals as the statistics lines round them.
QString ReadoutText(const TTrendSample &sample, std::int64_t nowNs, QChar separator);
