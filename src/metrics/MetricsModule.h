// On Linux the metrics server lives in a module of its own (adcview-log-metrics.so), loaded only
// when --metrics is given: linked into the program, its code cost runs without --metrics 0.2 MiB
// resident (pages of the program's file brought in beside the code that runs). These are its two
// entry points, looked up by name.
#pragma once

#include "ListenAddress.h"
#include "MetricsState.h"

class TMetricsServer;

inline constexpr char MetricsModuleName[] = "adcview-log-metrics.so";
inline constexpr char StartMetricsServerName[] = "adcview_start_metrics_server";
inline constexpr char StopMetricsServerName[] = "adcview_stop_metrics_server";

// A server listening on the address and serving the state, or none with the reason.
using TStartMetricsServer = TMetricsServer *(*)(const TMetricsState *state,
                                                const TListenAddress *address, QString *reason);
// Stops the server, closing every connection.
using TStopMetricsServer = void (*)(TMetricsServer *server);
