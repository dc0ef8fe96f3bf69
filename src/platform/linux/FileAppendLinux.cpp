#include "platform/FileAppend.h"

#include <QFile>

// Opened with O_APPEND: the system moves every write to the file's end as it is then.
qint64 WriteAtEnd(QFile &file, const char *data, qint64 size, QString *reason) {
    const qint64 written = file.write(data, size);
    if (written < 0)
        *reason = file.errorString();
    return written;
}
