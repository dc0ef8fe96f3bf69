#include "platform/StandardStreams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode))
        return false;
    // Lines redrawn in place need the console's escape sequences.
    return SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void UseStandardOutputForBytes() {
    _setmode(StandardOutputHandle, _O_BINARY);
}

// Windows has no signal for it: the write fails.
void TakeClosedPipesAsWriteErrors() {}

// The C runtime reports a closed pipe as a mere invalid argument; the system's own error tells
// (Windows says the pipe is being closed, Wine that nobody is at its other end).
bool WriteFoundNoReader(int) {
    const DWORD error = GetLastError();
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
           error == ERROR_PIPE_NOT_CONNECTED;
}
