// Spans of time as the options give them: a number and a unit ("200ms", "1.5s", "10min").
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Milliseconds of "<number><unit>", the number whole or with decimals, the unit one of ms, s,
// min, h and d; nothing when the text is not such a span or is not a whole number of ms.
std::optional<std::int64_t> ParseSpanMs(const QString &text);

// The span in the largest unit that gives a whole number: "200 ms", "5 s", "1 h".
QString SpanText(std::int64_t ms);

// "1:02:03" for hours, minutes and seconds; days as "2d 1:02:03".
QString ClockText(std::int64_t ms);
