#include "platform/CommandLine.h"

#include <windows.h>

#include <shellapi.h> // after windows.h, whose types it uses

// argv holds the command line in the code page, which cannot carry every name: the wide command
// line can.
QStringList CommandLineArguments(int, char *[]) {
    QStringList arguments;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
    return arguments;
}
