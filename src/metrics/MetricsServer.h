// The metrics endpoint: an HTTP server (Boost.Beast over Asio) in a thread of its own, so that a
// scrape never delays a tick and a tick never waits for a client. It reads the run's state
// through snapshots.
//
// GET and HEAD of /metrics; 404 for any other path, 405 for any other method there. A malformed
// request gets 400 (431 for a header section over its bound) and its connection is closed. At
// most 64 connections: a new one closes the connection that has waited longest for its request.
// A request must arrive whole within 5 s of the connection or of the previous answer.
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

    class TServer; // the Asio side, in the server's one source file

  private:
    const TMetricsState &state;
    std::unique_ptr<TServer> server;
};
