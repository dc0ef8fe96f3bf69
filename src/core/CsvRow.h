// The recording's file format: one header line, then one line per reading. UTF-8, fields quoted
// as RFC 4180 asks, "\n" line ends, and every figure written the same whatever the user's
// regional settings, so that scripts read the file anywhere. Free of widgets.
#pragma once

#include "core/Reading.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// "time,elapsed_s,ch0_counts,ch0_volts,ch1_counts,ch1_volts,error\n"
QByteArray CsvHeader();

// A field as it goes into a line: quoted, its quotes doubled, where it holds a comma, a quote or
// a line break; as it is otherwise.
QString CsvField(const QString &text);

// Local time in ISO 8601 with milliseconds and the offset from UTC, always as +hh:mm or -hh:mm
// ("2026-12-16T09:01:02.345+01:00", "...+00:00" in UTC); the zone as LocalOffsetSeconds gives it.
QString LocalIsoTime(std::int64_t wallMs);
// The same for a given offset from UTC, in seconds.
QString IsoTime(std::int64_t wallMs, int offsetSeconds);

// Seconds with three decimals, the nanoseconds cut to whole milliseconds ("12.345"); "0.000"
// for anything below a millisecond, negative included.
QString ElapsedSeconds(std::int64_t elapsedNs);

// One reading's line: the time text, the elapsed seconds, each channel's count and exact volts
// (seven decimals, "."), an empty error; for a failed scan empty counts and volts and the error
// code. Ends with "\n".
QByteArray CsvRow(const QString &time, std::int64_t elapsedNs, const TReading &reading);
