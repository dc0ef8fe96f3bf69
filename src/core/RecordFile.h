// The file a recording writes: each line reaches the system in one unbuffered write, so that a
// program killed at any moment leaves every completed line in the file and never half of one.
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

    // Writes the whole line or, failing that, nothing: a part that did reach the file is cut off
    // again. False with the system's reason.
    bool WriteLine(const QByteArray &line, QString *reason);

    // The written lines onto the disk (see SyncFileData).
    bool Sync(QString *reason);

    // Syncs and closes; what the sync said, as Sync. A closed file stays closed.
    bool Close(QString *reason);

  private:
    QFile file;
    qint64 wholeLinesEnd = 0; // where the last whole line ends
};
