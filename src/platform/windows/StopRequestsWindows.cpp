#include "platform/StopRequests.h"

#include <atomic>
#include <chrono>
#include <windows.h>

namespace {
std::atomic<DWORD> stopEvent{~DWORD(0)}; // the console event that asked to stop; none yet
HANDLE wakeUp = nullptr;                 // set when a request comes, to end a wait at once
HANDLE runOver = nullptr; // set when the run has closed its file and said its last line
std::atomic<int> runStatus{0};

// Closing the console, logoff and shutdown end the process as soon as their handler returns,
// with a status of the system's choosing; the system waits 5 s (closing) or 20 s (logoff,
// shutdown) before it ends the process anyway.
constexpr DWORD RunOverWaitMs = 20'000;

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI ConsoleEvent(DWORD event) {
    DWORD none = ~DWORD(0);
    stopEvent.compare_exchange_strong(none, event);
    SetEvent(wakeUp);
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT)
        return TRUE;
    // Returning would end the process at once, maybe in the middle of a row or before the file
    // is synced: the run finishes first, and the process ends here with the run's own status.
    if (WaitForSingleObject(runOver, RunOverWaitMs) == WAIT_OBJECT_0)
        ExitProcess(static_cast<UINT>(runStatus.load()));
    return TRUE;
}
} // namespace

void CatchStopRequests() {
    wakeUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    runOver = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(ConsoleEvent, TRUE);
}

TRequest WaitForRequest(std::int64_t deadlineNs) {
    for (;;) {
        if (stopEvent.load() != ~DWORD(0))
            return TRequest::Stop;
        const std::int64_t left = deadlineNs - SteadyNowNs();
        if (left <= 0)
            return TRequest::None;
        const std::int64_t ms = (left + 999'999) / 1'000'000;
        WaitForSingleObject(wakeUp, static_cast<DWORD>(ms));
    }
}

const char *StopRequestName() {
    switch (stopEvent.load()) {
    case CTRL_C_EVENT:
        return "Ctrl+C";
    case CTRL_BREAK_EVENT:
        return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
        return "the console's closing";
    case CTRL_LOGOFF_EVENT:
        return "logoff";
    case CTRL_SHUTDOWN_EVENT:
        return "shutdown";
    default:
        return "a request";
    }
}

void StopRequestsAnswered(int exitStatus) {
    runStatus = exitStatus;
    if (runOver)
        SetEvent(runOver);
}
