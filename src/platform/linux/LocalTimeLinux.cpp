#include "platform/LocalTime.h"

// Qt's local time is the C library's here, which reads TZ in every form it comes in.
int LocalOffsetSeconds(std::int64_t utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc();
}
