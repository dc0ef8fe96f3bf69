#include "platform/FileSync.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

bool SyncFileData(QFile &file, QString *reason) {
    const int descriptor = file.handle();
    if (descriptor < 0) {
        *reason = QStringLiteral("the file is not open");
        return false;
    }
    int result = 0;
    do
        result = ::fdatasync(descriptor);
    while (result != 0 && errno == EINTR);
    // EINVAL: a special file (a pipe, a device), which has nothing to synchronise.
    if (result == 0 || errno == EINVAL)
        return true;
    *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}
