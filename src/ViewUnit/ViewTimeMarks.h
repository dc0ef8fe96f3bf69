// The time axis of the recording viewer's plot: marks in local wall time at round steps, from
// seconds to weeks, the date in place of the time at each local midnight. Free of widgets.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct TViewTimeMark {
    std::int64_t utcMs = 0;
    QString text; // "09:05", "09:05:30", or at midnight the date: "Thu 17 Dec"
    bool operator==(const TViewTimeMark &other) const {
        return utcMs == other.utcMs && text == other.text;
    }
};

// Local time's offset from UTC in seconds at an instant (ms since the Unix epoch).
using TZoneOffset = std::function<int(std::int64_t utcMs)>;

// The marks within [fromMs, untilMs) on an axis `length` pixels long, at the finest of the steps
// 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15, 30 min, 1, 2, 3, 6, 12 h, 1, 2, 7, 14, 28 days that
// leaves minimumSpacing pixels between marks. Steps are whole in local time, counted from local
// midnight (steps of days from a Monday): where the offset changes (summer time), marks keep to
// the local clock, so a local hour may be marked twice or not at all.
std::vector<TViewTimeMark> ViewTimeMarks(std::int64_t fromMs, std::int64_t untilMs, double length,
                                         double minimumSpacing, const TZoneOffset &offset);
// The same in the zone the recordings are written in (platform/LocalTime.h).
std::vector<TViewTimeMark> ViewTimeMarks(std::int64_t fromMs, std::int64_t untilMs, double length,
                                         double minimumSpacing);

// Labels as wide as any mark's: for the spacing.
QStringList WidestTimeMarkTexts();

// "2026-12-16 09:01:02.345": a row's local time, as a readout gives it.
QString LocalTimeText(std::int64_t utcMs);
