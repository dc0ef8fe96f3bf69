// The file a recording writes: each line reaches the system in one unbuffered write, so that a
// program killed at any moment leaves every completed line in the file and never half of one.
// Another program may shorten the file meanwhile (logrotate's copytruncate, "> file"): each line
// goes where the file ends then, and an emptied file starts again with its header.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

class TRecordFile {
  public:
    // Creates the file, or empties an existing one; the path as given. False with the system's
    // reason when it cannot.
    bool Open(const QString &path, QString *reason);
    // Replace as Open above; New refuses a file that exists; Append continues one after its
    // last line, or creates it.
    enum class Mode { Replace, New, Append };
    bool Open(const QString &path, Mode mode, QString *reason);
    // Standard output, kept open by the program when the file closes.
    bool OpenStandardOutput(QString *reason);
    bool IsOpen() const;

    // The line the file begins with: when a line lands at the start of a file that another
    // program emptied, the file is begun again with this line and the line written once more
    // behind it. None by default.
    void SetHeader(const QByteArray &line);

    // Writes the whole line or, failing that, nothing: a part that did reach the file is cut off
    // again. False with the system's reason.
    bool WriteLine(const QByteArray &line, QString *reason);
    // Whether the last line written found the file emptied and began it again after the header.
    bool BeganAgain() const;

    // The written lines onto the disk (see SyncFileData).
    bool Sync(QString *reason);

    // Syncs and closes; what the sync said, as Sync. A closed file stays closed.
    bool Close(QString *reason);

  private:
    // A device, a pipe or standard output: written where it stands.
    bool WriteAsItComes(const QByteArray &line, QString *reason);
    // A regular file: at its end as it is then (see WriteAtEnd).
    bool WriteAtTheEnd(const QByteArray &line, QString *reason);
    // The bytes at the file's end in whole, *at where they begin; or nothing of them (the part
    // that reached the file cut off again), false with the reason.
    bool WriteWholeAtEnd(const QByteArray &bytes, qint64 *at, QString *reason);

    QFile file;
    // A file on a disk, which other programs can shorten; not a device, a pipe or standard output.
    bool regular = false;
    QByteArray header;
    qint64 wholeLinesEnd = 0; // where the last whole line ends
    bool beganAgain = false;
};
