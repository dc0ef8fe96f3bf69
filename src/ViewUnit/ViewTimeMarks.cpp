/*
 * Places the time axis's marks by working in local time as if it were UTC, then subtracting the
 * zone's offset to get each mark's instant. ViewTimeMarks picks the step from the pixel spacing
 * and hands the span to AddMarks, which splits it until the offset is constant within a piece and
 * lays the marks there. The pieces are done earlier part first, so the marks come out in order of
 * time. No state is kept between calls: the zone comes in as a function, which the shorter
 * overload fills with the platform's.
 */
#include "ViewTimeMarks.h"

#include "platform/LocalTime.h"

#include <QDate>
#include <QStringList>
#include <array>

namespace {
constexpr std::int64_t Second = 1'000;
constexpr std::int64_t Minute = 60 * Second;
constexpr std::int64_t Hour = 60 * Minute;
constexpr std::int64_t Day = 24 * Hour;
// Steps of days count from a Monday: 1970-01-05, local.
constexpr std::int64_t StepOrigin = 4 * Day;
// No two changes of a zone's offset lie closer than this (summer time changes twice a year).
constexpr std::int64_t LeastBetweenChanges = 28 * Day;

constexpr std::array<std::int64_t, 22> Steps{
    Second,  2 * Second, 5 * Second, 10 * Second, 15 * Second, 30 * Second,
    Minute,  2 * Minute, 5 * Minute, 10 * Minute, 15 * Minute, 30 * Minute,
    Hour,    2 * Hour,   3 * Hour,   6 * Hour,    12 * Hour,   Day,
    2 * Day, 7 * Day,    14 * Day,   28 * Day};

// Rounds down for a positive divisor, where C++ division rounds towards zero: -1 by 1000 gives
// quotient 0, and 0 > -1 makes it -1. Times before 1970 need this.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

QString TwoDigits(std::int64_t value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString DateText(const QDate &date) {
    // dayOfWeek() counts from Monday as 1, hence the -1 into the table. Fixed names keep the
    // labels the same in any locale.
    static const std::array<const char *, 7> Days{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const std::array<const char *, 12> Months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(Days[static_cast<std::size_t>(date.dayOfWeek() - 1)]))
        .arg(date.day())
        .arg(QLatin1String(Months[static_cast<std::size_t>(date.month() - 1)]));
}

// A mark at local time `localMs` (ms since the epoch as if local time were UTC).
QString MarkText(std::int64_t localMs, std::int64_t step) {
    // Flooring keeps ofDay within [0, Day) for negative times too, so the midnight test and the
    // clock figures hold before 1970.
    const std::int64_t days = FloorDiv(localMs, Day);
    const std::int64_t ofDay = localMs - days * Day;
    if (ofDay == 0)
        return DateText(QDate::fromJulianDay(2'440'588 + days)); // 1970-01-01
    QString text = TwoDigits(ofDay / Hour) + QLatin1Char(':') + TwoDigits(ofDay / Minute % 60);
    if (step < Minute)
        text += QLatin1Char(':') + TwoDigits(ofDay / Second % 60);
    return text;
}

// The first instant in (from, until] at which the offset differs from the offset at `from`;
// `until` has a different offset.
std::int64_t OffsetChange(std::int64_t from, std::int64_t until, const TZoneOffset &offset) {
    // Halves the range while keeping two facts: `from` has the old offset, `until` a different
    // one. This finds the change only if there is a single one between them.
    const int before = offset(from);
    while (until - from > 1) {
        const std::int64_t middle = from + (until - from) / 2;
        (offset(middle) == before ? from : until) = middle;
    }
    return until;
}

void AddMarks(std::int64_t from, std::int64_t until, std::int64_t step, const TZoneOffset &offset,
              std::vector<TViewTimeMark> &marks) {
    if (from >= until)
        return;
    // A piece of at most 28 days holds at most one change, so comparing the offsets at its two
    // ends is enough to find it.
    const int atFrom = offset(from);
    if (until - from > LeastBetweenChanges) { // the offset may change and change back
        const std::int64_t middle = from + (until - from) / 2;
        AddMarks(from, middle, step, offset, marks);
        AddMarks(middle, until, step, offset, marks);
        return;
    }
    // `until` is exclusive, so its last instant is until - 1. The change found lies after `from`
    // and before `until`, so both parts are non-empty and shorter, and the recursion ends.
    if (offset(until - 1) != atFrom) {
        const std::int64_t change = OffsetChange(from, until - 1, offset);
        AddMarks(from, change, step, offset, marks);
        AddMarks(change, until, step, offset, marks);
        return;
    }
    const std::int64_t shift = std::int64_t{atFrom} * Second;
    // The first step at or after `from` in local time. The -1 lets a `from` exactly on a step keep
    // its mark: at StepOrigin, FloorDiv(-1, step) + 1 is 0, giving StepOrigin itself; 1 ms later
    // gives StepOrigin + step.
    const std::int64_t firstLocal =
        (FloorDiv(from + shift - StepOrigin - 1, step) + 1) * step + StepOrigin;
    for (std::int64_t local = firstLocal; local - shift < until; local += step)
        marks.push_back({local - shift, MarkText(local, step)});
}
} // namespace

std::vector<TViewTimeMark> ViewTimeMarks(std::int64_t fromMs, std::int64_t untilMs, double length,
                                         double minimumSpacing, const TZoneOffset &offset) {
    std::vector<TViewTimeMark> marks;
    if (untilMs <= fromMs || length <= 0)
        return marks;
    const double pixelsPerMs = length / static_cast<double>(untilMs - fromMs);
    std::int64_t step = Steps.back();
    for (const std::int64_t candidate : Steps) {
        if (static_cast<double>(candidate) * pixelsPerMs >= minimumSpacing) {
            step = candidate;
            break;
        }
    }
    // Runs only if even 28 days are too narrow. If 60 days are needed, the step grows from 28 to
    // 56 to 84 days.
    while (static_cast<double>(step) * pixelsPerMs < minimumSpacing)
        step += Steps.back(); // months: whole multiples of four weeks
    AddMarks(fromMs, untilMs, step, offset, marks);
    return marks;
}

std::vector<TViewTimeMark> ViewTimeMarks(std::int64_t fromMs, std::int64_t untilMs, double length,
                                         double minimumSpacing) {
    return ViewTimeMarks(fromMs, untilMs, length, minimumSpacing, LocalOffsetSeconds);
}

QStringList WidestTimeMarkTexts() {
    return {QStringLiteral("00:00:00"), QStringLiteral("Wed 28 Dec")};
}

QString LocalTimeText(std::int64_t utcMs) {
    return LocalDateTime(utcMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
