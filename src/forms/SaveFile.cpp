#include "SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

QString ProposedFilePath(const QString &stem, const QString &suffix) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(folder).filePath(stem + QLatin1Char('-') + stamp + QLatin1Char('.') + suffix);
}

QString NativePath(const QString &path) {
    return QDir::toNativeSeparators(path);
}

QString ReasonSentence(QString reason) {
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason + QLatin1Char('.');
}
