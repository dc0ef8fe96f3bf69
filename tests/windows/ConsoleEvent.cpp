// Gives a running console program a console event the way Windows does: a new thread in the
// program at the system's control routine, with the event as its argument; then, for the events
// that end a program (closing, logoff, shutdown), ends it as Windows does once that thread has
// returned or after Windows' time limit. Wine has no way of its own to send these.
// Usage: console_event close|logoff|shutdown|break IMAGE_NAME
// The exit status: 0 when the program ended by itself (or, for break, the event was delivered);
// 1 when the system had to end it; 2 for a usage error or a failed delivery.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <psapi.h>
#include <tlhelp32.h>

namespace {
// As Windows ends a program after its handler has returned: the status of Ctrl+C's default.
constexpr UINT EndedBySystemStatus = 0xC000013A;

struct Event {
    const wchar_t *name;
    DWORD code;
    DWORD limitMs; // how long Windows lets the handler run; 0: it ends nothing
};
constexpr Event Events[] = {{L"close", CTRL_CLOSE_EVENT, 5'000},
                            {L"logoff", CTRL_LOGOFF_EVENT, 20'000},
                            {L"shutdown", CTRL_SHUTDOWN_EVENT, 20'000},
                            {L"break", CTRL_BREAK_EVENT, 0}};

DWORD FindProcess(const wchar_t *imageName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, imageName) == 0)
            found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

// The control routine's address in the other process: the same offset into its copy of the
// system library as into ours.
LPTHREAD_START_ROUTINE ControlRoutineIn(HANDLE process) {
    const wchar_t *const libraries[] = {L"kernelbase.dll", L"kernel32.dll"};
    for (const wchar_t *library : libraries) {
        HMODULE ours = GetModuleHandleW(library);
        FARPROC routine = ours ? GetProcAddress(ours, "CtrlRoutine") : nullptr;
        if (!routine)
            continue;
        HMODULE modules[512];
        DWORD bytes = 0;
        if (!EnumProcessModulesEx(process, modules, sizeof modules, &bytes, LIST_MODULES_ALL))
            return nullptr;
        for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
            wchar_t name[MAX_PATH];
            if (GetModuleBaseNameW(process, modules[i], name, MAX_PATH) &&
                _wcsicmp(name, library) == 0) {
                const auto offset =
                    reinterpret_cast<const char *>(routine) - reinterpret_cast<const char *>(ours);
                return reinterpret_cast<LPTHREAD_START_ROUTINE>(
                    reinterpret_cast<char *>(modules[i]) + offset);
            }
        }
    }
    return nullptr;
}
} // namespace

int wmain(int argc, wchar_t **argv) {
    const Event *event = nullptr;
    for (const Event &candidate : Events)
        if (argc == 3 && std::wcscmp(argv[1], candidate.name) == 0)
            event = &candidate;
    if (!event) {
        std::fprintf(stderr, "usage: console_event close|logoff|shutdown|break IMAGE_NAME\n");
        return 2;
    }
    const DWORD id = FindProcess(argv[2]);
    HANDLE process = id ? OpenProcess(PROCESS_ALL_ACCESS, FALSE, id) : nullptr;
    LPTHREAD_START_ROUTINE routine = process ? ControlRoutineIn(process) : nullptr;
    HANDLE thread =
        routine ? CreateRemoteThread(process, nullptr, 0, routine,
                                     reinterpret_cast<void *>(UINT_PTR(event->code)), 0, nullptr)
                : nullptr;
    if (!thread) {
        std::fprintf(stderr, "console_event: cannot deliver the event to %ls (error %lu)\n",
                     argv[2], GetLastError());
        return 2;
    }
    if (!event->limitMs)
        return 0;
    // The program ends by itself, or its handler returns, or the time runs out. The control
    // routine returns 1 once a handler has taken the event; a thread ended by the program's own
    // exit has the program's status instead.
    HANDLE waits[] = {process, thread};
    const DWORD first = WaitForMultipleObjects(2, waits, FALSE, event->limitMs);
    DWORD threadStatus = 0;
    const bool handlerReturned =
        first == WAIT_OBJECT_0 + 1 && GetExitCodeThread(thread, &threadStatus) && threadStatus == 1;
    if (first == WAIT_OBJECT_0 ||
        (!handlerReturned && WaitForSingleObject(process, event->limitMs) == WAIT_OBJECT_0))
        return 0;
    TerminateProcess(process, EndedBySystemStatus);
    std::fprintf(stderr, "console_event: the handler %s; the program was ended\n",
                 handlerReturned ? "returned" : "ran out of time");
    return 1;
}
