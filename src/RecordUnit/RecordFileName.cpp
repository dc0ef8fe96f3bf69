/*
 * StampedFileName builds the name from this base, extension and instant.
 */
#include "RecordFileName.h"

#include "forms/SaveFile.h"

QString RecordFileName(std::int64_t wallMs) {
    return StampedFileName(QStringLiteral("adcview"), QStringLiteral("csv"), wallMs);
}
