// What the system asks of a console program that runs unattended: to stop (Ctrl+C, SIGTERM;
// on Windows also Ctrl+Break, closing the console, logoff, shutdown) or, on Linux, to reopen its
// file (SIGHUP, after logrotate moved it away). A request never interrupts the row in progress:
// it is taken between ticks.
#pragma once

#include <cstdint>

enum class TRequest { None, Stop, Reopen };

// Takes over the requests from the system's default handling; call once, before the run.
void CatchStopRequests();

// Waits until the steady clock (std::chrono::steady_clock, in ns) reaches deadlineNs, or until a
// request comes, whichever is first. A request that came earlier is returned at once.
TRequest WaitForRequest(std::int64_t deadlineNs);

// The name of the request that stopped the run, for the stop line ("SIGTERM", "Ctrl+C").
const char *StopRequestName();

// The run is over: its file is closed and its last line written. A system event that ends the
// process as soon as it is answered (the console's closing, logoff, shutdown on Windows) ends it
// now, with the run's exit status.
void StopRequestsAnswered(int exitStatus);
