/*
 * Builds time-stamped file names for save dialogs and puts paths and failure reasons into the form
 * messages need.
 */
#include "SaveFile.h"

#include "platform/LocalTime.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

QString ProposedFilePath(const QString &stem, const QString &suffix) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(
        StampedFileName(stem, suffix, QDateTime::currentMSecsSinceEpoch()));
}

QString StampedFileName(const QString &stem, const QString &suffix, std::int64_t wallMs) {
    // Year first and zero-padded, so names with one stem sort by local time; no colons, which
    // Windows forbids in file names.
    const QString stamp = LocalDateTime(wallMs).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return stem + QLatin1Char('-') + stamp + QLatin1Char('.') + suffix;
}

QString NativePath(const QString &path) {
    return QDir::toNativeSeparators(path);
}

QString ReasonSentence(QString reason) {
    // Strips all closing stops before one is added: "Denied" and "Denied." both end as "Denied.".
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason + QLatin1Char('.');
}
