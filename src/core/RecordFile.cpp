#include "RecordFile.h"

#include "platform/FileAppend.h"
#include "platform/FileSync.h"
#include "platform/StandardStreams.h"

#include <QFileInfo>

bool TRecordFile::Open(const QString &path, QString *reason) {
    return Open(path, Mode::Replace, reason);
}

bool TRecordFile::Open(const QString &path, Mode mode, QString *reason) {
    // A device (/dev/null) has no end to append at: it is written as it is.
    const bool device = QFileInfo::exists(path) && !QFileInfo(path).isFile();
    QIODevice::OpenMode how = mode == Mode::Replace ? QIODevice::Truncate
                              : mode == Mode::New   ? QIODevice::NewOnly
                                                    : QIODevice::NotOpen;
    if (!device)
        how |= QIODevice::Append;
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | how)) {
        *reason = file.errorString();
        return false;
    }
    regular = !device;
    wholeLinesEnd = mode == Mode::Append ? file.size() : 0;
    beganAgain = false;
    return true;
}

bool TRecordFile::OpenStandardOutput(QString *reason) {
    UseStandardOutputForBytes();
    if (!file.open(StandardOutputHandle, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::DontCloseHandle)) {
        *reason = file.errorString();
        return false;
    }
    regular = false;
    wholeLinesEnd = 0;
    beganAgain = false;
    return true;
}

bool TRecordFile::IsOpen() const {
    return file.isOpen();
}

void TRecordFile::SetHeader(const QByteArray &line) {
    header = line;
}

qint64 TRecordFile::Write(const char *data, qint64 size, QString *reason) {
    if (regular)
        return WriteAtEnd(file, data, size, reason);
    const qint64 written = file.write(data, size);
    if (written < 0)
        *reason = file.errorString();
    return written;
}

bool TRecordFile::WriteLine(const QByteArray &line, QString *reason) {
    QByteArray bytes = line;
    beganAgain = false;
    if (regular) {
        // Where the file ends now: shorter than we left it when another program cut it. Rows
        // it left there stay; ours follow them, and an emptied file gets its header first.
        const qint64 end = file.size();
        if (end == 0 && wholeLinesEnd > 0 && !header.isEmpty()) {
            bytes = header + line;
            beganAgain = true;
        }
        wholeLinesEnd = end;
    }
    QString failure; // the system's reason, when it gave one
    const qint64 written = Write(bytes.constData(), bytes.size(), &failure);
    if (written == bytes.size()) {
        wholeLinesEnd += written;
        return true;
    }
    // A write cut short (the disk filled up within the line) leaves no error behind; writing the
    // rest either completes the line or fails with the system's reason.
    if (written > 0) {
        const qint64 rest = Write(bytes.constData() + written, bytes.size() - written, &failure);
        if (rest == bytes.size() - written) {
            wholeLinesEnd += bytes.size();
            return true;
        }
    }
    beganAgain = false;
    if (!regular && WriteFoundNoReader(file.handle()))
        *reason = QStringLiteral("the program reading it has ended (a closed pipe)");
    else if (failure.isEmpty())
        *reason = QStringLiteral("the system accepted only part of a line");
    else
        *reason = failure;
    // Whatever part of the line reached the file goes again, and never more than that: the
    // file may have been cut shorter meanwhile. A device cannot be cut; it has kept nothing of a
    // failed write either.
    if (file.size() > wholeLinesEnd)
        file.resize(wholeLinesEnd);
    return false;
}

bool TRecordFile::BeganAgain() const {
    return beganAgain;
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
