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
    const QIODevice::OpenMode how = mode == Mode::Replace ? QIODevice::Truncate
                                    : mode == Mode::New   ? QIODevice::NewOnly
                                    : device              ? QIODevice::NotOpen
                                                          : QIODevice::Append;
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | how)) {
        *reason = file.errorString();
        return false;
    }
    regular = PrepareWritesAtEnd(file);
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

bool TRecordFile::WriteLine(const QByteArray &line, QString *reason) {
    beganAgain = false;
    return regular ? WriteAtTheEnd(line, reason) : WriteAsItComes(line, reason);
}

bool TRecordFile::WriteAtTheEnd(const QByteArray &line, QString *reason) {
    qint64 at = 0;
    if (!WriteWholeAtEnd(line, &at, reason))
        return false;
    // At the very start of a file we had written before: another program emptied it. Rows
    // after a cut elsewhere follow what the cut left.
    if (at == 0 && wholeLinesEnd > 0 && !header.isEmpty()) {
        // The file starts again with the header; the row goes again behind it.
        if (!file.resize(0)) {
            *reason = file.errorString();
            return false;
        }
        if (!WriteWholeAtEnd(header + line, &at, reason))
            return false;
        beganAgain = true;
        wholeLinesEnd = at + header.size() + line.size();
        return true;
    }
    wholeLinesEnd = at + line.size();
    return true;
}

bool TRecordFile::WriteWholeAtEnd(const QByteArray &bytes, qint64 *at, QString *reason) {
    QString failure; // the system's reason, when it gave one
    const qint64 written = WriteAtEnd(file, bytes.constData(), bytes.size(), at, &failure);
    if (written == bytes.size())
        return true;
    // A write cut short (the disk filled up within the line) leaves no error behind; writing the
    // rest either completes the line or fails with the system's reason.
    if (written > 0) {
        qint64 restAt = 0;
        const qint64 rest = WriteAtEnd(file, bytes.constData() + written, bytes.size() - written,
                                       &restAt, &failure);
        if (rest == bytes.size() - written)
            return true;
    }
    *reason =
        failure.isEmpty() ? QStringLiteral("the system accepted only part of a line") : failure;
    // What reached the file of the line goes again: back to where it began, whatever the file
    // held before it, and never past its end.
    if (written > 0 && file.size() > *at)
        file.resize(*at);
    return false;
}

bool TRecordFile::WriteAsItComes(const QByteArray &line, QString *reason) {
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
