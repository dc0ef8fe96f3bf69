#include "RecordFileName.h"

#include "platform/LocalTime.h"

QString RecordFileName(std::int64_t wallMs) {
    return QStringLiteral("adcview-") +
           LocalDateTime(wallMs).toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".csv");
}
