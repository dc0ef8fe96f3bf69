// The metrics endpoint: an HTTP server in a thread of its own, so that a scrape never delays a
// tick and a tick never waits for a client. It reads the run's state through snapshots.
#pragma once

#include "ListenAddress.h"
#include "MetricsState.h"

#include <QString>
#include <memory>

class TMetricsServer {
  public:
    explicit TMetricsServer(const TMetricsState &state);
    ~TMetricsServer(); // stops the thread, closing every connection

    // Listens on the address and serves from then on; false with the reason when it cannot.
    bool Start(const TListenAddress &address, QString *reason);

  private:
    class TThread;
    const TMetricsState &state;
    std::unique_ptr<TThread> thread;
};
