#include "platform/StopRequests.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr int Requests[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t reopenRequested = 0;
int wakeUp[2] = {-1, -1}; // a byte in this pipe ends a wait: a request came

void Caught(int signal) {
    const int saved = errno;
    if (signal == SIGHUP)
        reopenRequested = 1;
    else
        stopSignal = signal;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// A signal that comes between looking at the flags and starting to wait leaves its byte in the
// pipe, so the wait ends at once: none is lost. Calls the signal interrupts are restarted, so a
// row in progress is written whole.
void CatchStopRequests() {
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        wakeUp[0] = wakeUp[1] = -1;
    struct sigaction action = {};
    action.sa_handler = Caught;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : Requests)
        sigaction(signal, &action, nullptr);
}

// A tick's wait is one system call: the pipe is read only when a signal has put a byte in it.
TRequest WaitForRequest(std::int64_t deadlineNs) {
    for (;;) {
        if (stopSignal != 0)
            return TRequest::Stop;
        if (reopenRequested != 0) {
            reopenRequested = 0;
            return TRequest::Reopen;
        }
        const std::int64_t left = deadlineNs - SteadyNowNs();
        if (left <= 0)
            return TRequest::None;
        // Whole milliseconds, rounded up: never woken before the deadline.
        const std::int64_t ms = (left + 999'999) / 1'000'000;
        pollfd request{wakeUp[0], POLLIN, 0};
        if (::poll(&request, 1, static_cast<int>(ms < 3'600'000 ? ms : 3'600'000)) > 0 &&
            (request.revents & POLLIN) != 0) {
            char bytes[16];
            while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
            }
        }
    }
}

const char *StopRequestName() {
    switch (stopSignal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "a signal";
    }
}

void StopRequestsAnswered(int) {}
