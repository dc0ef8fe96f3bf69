#include "GuardedTcpServer.h"

#include <QTimer>

namespace {
// Per connection: the bytes of the request so far and its deadline.
constexpr char RequestBytesProperty[] = "adcviewRequestBytes";

QTimer *DeadlineOf(QTcpSocket *socket) {
    return socket->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

// Closes at once and frees the socket even where the HTTP server has already let go of it
// (it forgets a connection whose request it cannot parse, without closing it).
void Drop(QTcpSocket *socket) {
    socket->abort();
    socket->deleteLater();
}
} // namespace

int TGuardedTcpServer::LiveConnections() {
    connections.removeIf([](const QPointer<QTcpSocket> &socket) {
        return socket.isNull() || socket->state() == QAbstractSocket::UnconnectedState;
    });
    return static_cast<int>(connections.size());
}

void TGuardedTcpServer::incomingConnection(qintptr descriptor) {
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (LiveConnections() >= limits.connections) {
        Drop(socket);
        return;
    }
    connections.append(socket);

    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    // Connected with the timer as the sender: the HTTP server may drop every connection the
    // socket sends from, and this one must still fire.
    QObject::connect(deadline, &QTimer::timeout, socket, [socket] { Drop(socket); });
    deadline->start(limits.requestDeadlineMs);

    // Connected before the HTTP server's own reader (it connects when it takes the connection),
    // so that an oversized request is dropped before it is buffered any further.
    socket->setProperty(RequestBytesProperty, qint64(0));
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, this] {
        const qint64 bytes =
            socket->property(RequestBytesProperty).toLongLong() + socket->bytesAvailable();
        socket->setProperty(RequestBytesProperty, bytes);
        if (bytes > limits.requestBytes)
            Drop(socket);
    });
    addPendingConnection(socket);
}

void TGuardedTcpServer::Answered(QTcpSocket *socket) {
    socket->setProperty(RequestBytesProperty, qint64(0));
    if (QTimer *deadline = DeadlineOf(socket))
        deadline->start(limits.requestDeadlineMs);
}
