// A run that serves its metrics while it logs (--metrics).
#pragma once

#include "DeviceChoice.h"
#include "LogOptions.h"
#include "LogReport.h"

// Listens first: an address that cannot be listened on ends the program before the first row,
// with the status ExitOsError. Then the run, as RunLog, and the server stopped after it.
int RunLogWithMetrics(const TLogOptions &options, const TDeviceChoice &choice, TLogReport &report);
