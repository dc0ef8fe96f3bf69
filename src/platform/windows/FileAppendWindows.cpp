#include "platform/FileAppend.h"

#include "SystemErrorText.h"

#include <QFile>
#include <algorithm>
#include <io.h>
#include <windows.h>

// Qt writes a file at its own position, even in append mode (it only starts at the end). An
// offset of all ones asks the system for the end as it is when the write is made, as a handle
// opened for appending data alone would; the handle keeps its right to cut the file back.
qint64 WriteAtEnd(QFile &file, const char *data, qint64 size, QString *reason) {
    const intptr_t handle = _get_osfhandle(file.handle());
    if (handle == -1) {
        *reason = QStringLiteral("the file is not open");
        return -1;
    }
    OVERLAPPED atEnd{};
    atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    const DWORD part = static_cast<DWORD>(std::min<qint64>(size, MAXDWORD));
    if (WriteFile(reinterpret_cast<HANDLE>(handle), data, part, &written, &atEnd))
        return written;
    *reason = SystemErrorText(GetLastError());
    return -1;
}
