/*
 * Converts spans of time between text and milliseconds in whole-number arithmetic. ParseSpanMs and
 * SpanText share one table of units, while ClockText works by division alone.
 */
#include "TimeSpans.h"

#include <QRegularExpression>
#include <array>
#include <utility>

namespace {
struct Unit {
    const char *name;
    std::int64_t ms;
};
// Largest first, because SpanText takes the first unit that divides evenly: 90000 ms fails for d,
// h and min and gives "90 s".
constexpr std::array<Unit, 5> Units{
    {{"d", 86'400'000}, {"h", 3'600'000}, {"min", 60'000}, {"s", 1000}, {"ms", 1}}};
constexpr std::int64_t LongestSpanMs = 100LL * 365 * 86'400'000; // beyond any run
} // namespace

std::optional<std::int64_t> ParseSpanMs(const QString &text) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,12})(?:\\.(\\d{1,9}))?(ms|s|min|h|d)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    std::int64_t unitMs = 0;
    for (const Unit &unit : Units)
        if (match.captured(3) == QLatin1String(unit.name))
            unitMs = unit.ms;
    const std::int64_t whole = match.captured(1).toLongLong();
    // Compared by division, so that the product below cannot overflow. unitMs is not 0 here, as
    // the pattern admits only units from the table.
    if (whole > LongestSpanMs / unitMs)
        return std::nullopt;
    std::int64_t ms = whole * unitMs;
    // The decimals as a fraction of the unit: they must come to whole milliseconds.
    const QString decimals = match.captured(2);
    std::int64_t scale = 1;
    for (int i = 0; i < decimals.size(); ++i)
        scale *= 10;
    // Nine decimals times the ms of a day still fit in 64 bits. For "1.5s" this is 5 x 1000 = 5000
    // with scale 10, adding 500 ms; "0.0001s" gives 1000 with scale 10000 and is refused.
    const std::int64_t numerator = (decimals.isEmpty() ? 0 : decimals.toLongLong()) * unitMs;
    if (numerator % scale != 0)
        return std::nullopt;
    ms += numerator / scale;
    return ms;
}

QString SpanText(std::int64_t ms) {
    for (const Unit &unit : Units)
        if (ms != 0 && ms % unit.ms == 0)
            return QString::number(ms / unit.ms) + QLatin1Char(' ') + QLatin1String(unit.name);
    return QStringLiteral("0 ms");
}

QString ClockText(std::int64_t ms) {
    // Milliseconds are cut off. 176523000 ms is 176523 s: 2 days, and the remaining 3723 s read
    // 1:02:03.
    const std::int64_t seconds = ms / 1000;
    const std::int64_t days = seconds / 86'400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(seconds / 3600 % 24)
                              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return days > 0 ? QString::number(days) + QStringLiteral("d ") + clock : clock;
}
