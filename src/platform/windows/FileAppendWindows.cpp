#include "platform/FileAppend.h"

#include "SystemErrorText.h"

#include <QFile>
#include <algorithm>
#include <io.h>
#include <windows.h>

namespace {
HANDLE HandleOf(QFile &file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
}
} // namespace

bool PrepareWritesAtEnd(QFile &file) {
    const HANDLE handle = HandleOf(file);
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

// Qt writes a file at its own position, even in append mode (it only starts at the end). An
// offset of all ones asks the system for the end as it is when the write is made, as a handle
// opened for appending data alone would; the handle keeps its right to cut the file back. The
// write leaves the handle's position right after what it wrote.
qint64 WriteAtEnd(QFile &file, const char *data, qint64 size, qint64 *at, QString *reason) {
    const HANDLE handle = HandleOf(file);
    OVERLAPPED atEnd{};
    atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    const DWORD part = static_cast<DWORD>(std::min<qint64>(size, MAXDWORD));
    LARGE_INTEGER after{};
    if (!WriteFile(handle, data, part, &written, &atEnd) ||
        !SetFilePointerEx(handle, LARGE_INTEGER{}, &after, FILE_CURRENT)) {
        *reason = SystemErrorText(GetLastError());
        return -1;
    }
    *at = after.QuadPart - written;
    return written;
}
