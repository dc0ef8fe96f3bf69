// Local time as the system's zone gives it: the one source for every local time the program
// writes (a recording's rows and its file name, the log), so that they all agree. On Windows that
// is the zone of the system's settings whatever TZ holds: the C runtime reads TZ in a form of its
// own and turns a zone name such as "Asia/Kolkata" into UTC. On Linux it is the C library's
// local time, TZ honoured. Free of widgets.
#pragma once

#include <QDateTime>
#include <cstdint>

// The offset of local time from UTC, in seconds, at an instant (ms since the Unix epoch, UTC).
int LocalOffsetSeconds(std::int64_t utcMs);

// The instant as local date and time, carrying that offset (Qt::OffsetFromUTC).
QDateTime LocalDateTime(std::int64_t utcMs);
