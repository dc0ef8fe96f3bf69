// Empties a file that another program holds open, as a Windows log rotator does after copying it:
// opened for writing while sharing reading and writing (the writer holds it open for writing, so
// nothing less is let through), then cut to nothing.
// Usage: empty_file PATH
// The exit status: 0 when the file was emptied; 1 with the system's words when it was not;
// 2 for a usage error.

#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t **argv) {
    if (argc != 2) {
        std::fwprintf(stderr, L"Usage: empty_file PATH\n");
        return 2;
    }
    const HANDLE file =
        CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || !SetEndOfFile(file)) {
        const DWORD error = GetLastError();
        wchar_t text[512] = L"";
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text, 512, nullptr);
        std::fwprintf(stderr, L"empty_file: %ls: %ls", argv[1], text);
        return 1;
    }
    CloseHandle(file);
    return 0;
}
