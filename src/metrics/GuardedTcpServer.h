// A listening socket that keeps hostile clients from the HTTP server behind it: at most so many
// connections at once (more are closed as they arrive), a request bounded in size, and a
// deadline for each request from the connection or the previous answer (a client that sends
// nothing, or too slowly, is dropped).
#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

struct TConnectionLimits {
    int connections = 64;
    qint64 requestBytes = 8 * 1024;
    int requestDeadlineMs = 5'000;
};

class TGuardedTcpServer final : public QTcpServer {
  public:
    explicit TGuardedTcpServer(TConnectionLimits connectionLimits, QObject *parent = nullptr)
        : QTcpServer(parent), limits(connectionLimits) {}

    // The request on this connection is answered: its size and its deadline start again.
    void Answered(QTcpSocket *socket);

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    int LiveConnections();

    TConnectionLimits limits;
    QList<QPointer<QTcpSocket>> connections;
};
