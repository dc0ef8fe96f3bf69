#include "platform/FileSync.h"

#include "SystemErrorText.h"

#include <QFile>
#include <io.h>
#include <windows.h>

bool SyncFileData(QFile &file, QString *reason) {
    const int descriptor = file.handle();
    const intptr_t handle = descriptor < 0 ? -1 : _get_osfhandle(descriptor);
    if (handle == -1) {
        *reason = QStringLiteral("the file is not open");
        return false;
    }
    // A device (NUL, a console) or a pipe: nothing to put on a disk. Asked to, the system answers
    // with an error of its choosing (Wine: access denied for NUL).
    if (GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_DISK)
        return true;
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(handle)))
        return true;
    const DWORD error = GetLastError();
    // A file system that keeps nothing back to flush.
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_HANDLE)
        return true;
    *reason = SystemErrorText(error);
    return false;
}
