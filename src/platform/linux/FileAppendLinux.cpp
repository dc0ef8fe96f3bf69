#include "platform/FileAppend.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_APPEND: the system moves every write to the file's end as it is then.
bool PrepareWritesAtEnd(QFile &file) {
    const int descriptor = file.handle();
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags != -1 && ::fcntl(descriptor, F_SETFL, flags | O_APPEND) == 0;
}

qint64 WriteAtEnd(QFile &file, const char *data, qint64 size, qint64 *at, QString *reason) {
    const qint64 written = file.write(data, size);
    if (written < 0) {
        *reason = file.errorString();
        return written;
    }
    // The write left the file's offset right after what it wrote, wherever another program had
    // moved the end to.
    *at = ::lseek(file.handle(), 0, SEEK_CUR) - written;
    return written;
}
