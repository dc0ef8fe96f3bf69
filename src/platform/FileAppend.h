// Writing where a file ends at the moment of the write. Another program may shorten a file while
// it is written (logrotate's copytruncate, "> file"); a write at the offset where the last one
// ended would then leave a run of NUL bytes in front of it.
#pragma once

#include <QtGlobal>

class QFile;
class QString;

// Whether the open file is a regular one on a disk, which other programs can shorten; if so,
// every write through WriteAtEnd goes where the file ends at that moment. False for a device,
// a pipe or a console, which is written as it comes.
bool PrepareWritesAtEnd(QFile &file);

// Writes data at the file's end as it is then, in one call to the system: the bytes written
// (fewer when the system took only part) and, in *at, where in the file they begin; or -1 with
// the system's reason. For a file that PrepareWritesAtEnd accepted.
qint64 WriteAtEnd(QFile &file, const char *data, qint64 size, qint64 *at, QString *reason);
