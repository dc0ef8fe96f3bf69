#include "MetricsEndpoint.h"

#include "Exposition.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

namespace {
using Status = QHttpServerResponder::StatusCode;

void Answer(QHttpServerResponder &responder, Status status, const QByteArray &contentType,
            const QByteArray &body, bool withBody,
            const QList<std::pair<QByteArray, QByteArray>> &extraHeaders = {}) {
    responder.writeStatusLine(status);
    responder.writeHeader("Content-Type", contentType);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    for (const auto &[name, value] : extraHeaders)
        responder.writeHeader(name, value);
    // The blank line that ends the headers comes with the body, empty for HEAD.
    responder.writeBody(withBody ? body : QByteArray());
}
} // namespace

bool TMetricsEndpoint::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    guard.Answered(socket);
    Respond(request, socket);
    // Qt HTTP Server 6.4 keeps every connection open: one the client asked to close is closed
    // once the answer is out.
    if (request.value("Connection").toLower().contains("close"))
        socket->disconnectFromHost();
    return true;
}

void TMetricsEndpoint::Respond(const QHttpServerRequest &request, QTcpSocket *socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    if (request.url().path() != QLatin1String("/metrics")) {
        Answer(responder, Status::NotFound, "text/plain; charset=utf-8",
               "Not found: try /metrics\n", !head);
        return;
    }
    if (!head && request.method() != QHttpServerRequest::Method::Get) {
        Answer(responder, Status::MethodNotAllowed, "text/plain; charset=utf-8",
               "Only GET and HEAD\n", true, {{"Allow", "GET, HEAD"}});
        return;
    }
    const QByteArray page = ExpositionText(state.Snapshot(), state.Labels());
    Answer(responder, Status::Ok, ExpositionContentType, page, !head);
}

void TMetricsEndpoint::missingHandler(const QHttpServerRequest &, QTcpSocket *) {
    // Never reached: handleRequest answers every request.
}
