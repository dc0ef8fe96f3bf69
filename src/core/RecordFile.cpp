#include "RecordFile.h"

#include "platform/FileSync.h"

bool TRecordFile::Open(const QString &path, QString *reason) {
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    wholeLinesEnd = 0;
    return true;
}

bool TRecordFile::IsOpen() const {
    return file.isOpen();
}

bool TRecordFile::WriteLine(const QByteArray &line, QString *reason) {
    const qint64 written = file.write(line);
    if (written == line.size()) {
        wholeLinesEnd += written;
        return true;
    }
    // A write cut short (the disk filled up within the line) leaves no error behind; writing the
    // rest either completes the line or fails with the system's reason.
    if (written > 0) {
        const qint64 rest = file.write(line.constData() + written, line.size() - written);
        if (rest == line.size() - written) {
            wholeLinesEnd += line.size();
            return true;
        }
    }
    *reason = file.errorString();
    if (file.error() == QFileDevice::NoError)
        *reason = QStringLiteral("the system accepted only part of a line");
    // Whatever part of the line reached the file goes again. A device cannot be cut; it has
    // kept nothing of a failed write either.
    if (file.size() > wholeLinesEnd)
        file.resize(wholeLinesEnd);
    return false;
}

bool TRecordFile::Sync(QString *reason) {
    return SyncFileData(file, reason);
}

bool TRecordFile::Close(QString *reason) {
    if (!file.isOpen())
        return true;
    const bool synced = Sync(reason);
    file.close();
    return synced;
}
