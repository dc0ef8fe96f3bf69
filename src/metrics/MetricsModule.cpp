/*
 * Two entry points with unmangled C names create and destroy the metrics server; a started one
 * belongs to the caller until it is handed to the stop function.
 */
#include "MetricsModule.h"

#include "MetricsServer.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) TMetricsServer *
adcview_start_metrics_server(const TMetricsState *state, const TListenAddress *address,
                             QString *reason) {
    auto *server = new TMetricsServer(*state);
    if (server->Start(*address, reason))
        return server;
    delete server;
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) void
adcview_stop_metrics_server(TMetricsServer *server) {
    delete server;
}

// A function looked up by name is called through these types unchecked, so a mismatch has to stop
// the compile here.
static_assert(std::is_same_v<decltype(&adcview_start_metrics_server), TStartMetricsServer>);
static_assert(std::is_same_v<decltype(&adcview_stop_metrics_server), TStopMetricsServer>);
