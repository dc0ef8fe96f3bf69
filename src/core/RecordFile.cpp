#include "RecordFile.h"

#include "platform/FileSync.h"
#include "platform/StandardStreams.h"

#include <QFileInfo>

bool TRecordFile::Open(const QString &path, QString *reason) {
    return Open(path, Mode::Replace, reason);
}

bool TRecordFile::Open(const QString &path, Mode mode, QString *reason) {
    // A device (/dev/null) has no end to append at: it is written as it is.
    const bool device = QFileInfo::exists(path) && !QFileInfo(path).isFile();
    const QIODevice::OpenMode how = mode == Mode::Replace ? QIODevice::Truncate
                                    : mode == Mode::New   ? QIODevice::NewOnly
                                    : device              ? QIODevice::NotOpen
                                                          : QIODevice::Append;
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | how)) {
        *reason = file.errorString();
        return false;
    }
    wholeLinesEnd = mode == Mode::Append ? file.size() : 0;
    return true;
}

bool TRecordFile::OpenStandardOutput(QString *reason) {
    UseStandardOutputForBytes();
    if (!file.open(StandardOutputHandle, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::DontCloseHandle)) {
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
    if (WriteFoundNoReader(file.handle()))
        *reason = QStringLiteral("the program reading it has ended (a closed pipe)");
    else if (file.error() == QFileDevice::NoError)
        *reason = QStringLiteral("the system accepted only part of a line");
    else
        *reason = file.errorString();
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
