// Asking the system to put a file's written data on the disk: what each system calls differs.
#pragma once

#include <QString>

class QFile;

// Waits until the data written to the open file is on the storage device. True when it is, or
// when the file is of a kind that holds nothing to put there (a device such as /dev/null);
// otherwise false with the system's reason.
bool SyncFileData(QFile &file, QString *reason);
