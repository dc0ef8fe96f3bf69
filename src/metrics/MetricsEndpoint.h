// The HTTP side of the metrics: GET and HEAD of /metrics, 404 for any other path, 405 for any
// other method there. Lives in the server's thread.
#pragma once

#include "GuardedTcpServer.h"
#include "MetricsState.h"

#include <QAbstractHttpServer>

class TMetricsEndpoint final : public QAbstractHttpServer {
  public:
    TMetricsEndpoint(const TMetricsState &runState, TGuardedTcpServer &listener)
        : state(runState), guard(listener) {}

  protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

  private:
    void Respond(const QHttpServerRequest &request, QTcpSocket *socket);

    const TMetricsState &state;
    TGuardedTcpServer &guard;
};
