/*
 * Pairs the instant with the offset in force at that same instant, so summer and winter dates each
 * carry their own.
 */
#include "platform/LocalTime.h"

QDateTime LocalDateTime(std::int64_t utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, LocalOffsetSeconds(utcMs));
}
