// Writing where a file ends at the moment of the write. Another program may shorten a file while
// it is written (logrotate's copytruncate, "> file"); a write at the offset where the last one
// ended would then leave a run of NUL bytes in front of it.
#pragma once

#include <QtGlobal>

class QFile;
class QString;

// Writes data at the file's end as it is then, in one call to the system: the bytes written
// (fewer when the system took only part), or -1 with the system's reason. The file is a regular
// one, opened with QIODevice::Append (on Linux that is O_APPEND, which does the rest).
qint64 WriteAtEnd(QFile &file, const char *data, qint64 size, QString *reason);
