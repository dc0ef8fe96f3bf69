/*
 * Splits the option's text into host and port, then has the system's parser judge the host. A port
 * alone keeps the preset 127.0.0.1. The port is checked before the host, so when both are wrong
 * the port's error is the one reported. A failure returns with the error set and no address.
 */
#include "ListenAddress.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace {
std::optional<quint16> Port(const QString &text) {
    // At most five characters keep toInt from overflowing, and the digit test refuses a sign that
    // toInt would take, as in +80. Leading zeros pass: 00080 is 80.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}
} // namespace

QString TListenAddress::Text() const {
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shownHost + QLatin1Char(':') + QString::number(port);
}

TListenAddressParse ParseListenAddress(const QString &text) {
    TListenAddressParse parse;
    QString host = QStringLiteral("127.0.0.1");
    QString portText = text;
    enum class TFamily { IPv4, IPv6 } family = TFamily::IPv4;
    if (text.startsWith(QLatin1Char('['))) {
        // For [::1]:9464 the bracket closes at index 4, so the host is the 3 characters from index
        // 1 and the port starts at index 6.
        const qsizetype close = text.indexOf(QStringLiteral("]:"));
        if (close < 0) {
            parse.error = QStringLiteral("an IPv6 address in brackets needs a port after it, as "
                                         "in [::1]:9464");
            return parse;
        }
        host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
        family = TFamily::IPv6;
    } else if (const qsizetype colon = text.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        host = text.left(colon);
        portText = text.mid(colon + 1);
        // Split at its last colon, ::1:9464 leaves ::1 here, so a colon still in the host means an
        // IPv6 address without brackets.
        if (host.contains(QLatin1Char(':'))) {
            parse.error = QStringLiteral("an IPv6 address goes in brackets, as in [::1]:9464");
            return parse;
        }
    }
    const std::optional<quint16> port = Port(portText);
    if (!port) {
        parse.error = QStringLiteral("the port is not a number from 1 to 65535");
        return parse;
    }
    // Numbers only: a name would depend on the resolver at start-up, and could be many addresses.
    // The system's own parser: the address is checked with the other options, before the run.
    const int af = family == TFamily::IPv6 ? AF_INET6 : AF_INET;
    unsigned char binary[sizeof(in6_addr)];
    char canonical[INET6_ADDRSTRLEN];
    const QByteArray hostBytes = host.toLatin1();
    // An empty host, as in :9464, is refused, not taken as loopback.
    if (host.isEmpty() || host.size() != hostBytes.size() ||
        ::inet_pton(af, hostBytes.constData(), binary) != 1 ||
        !::inet_ntop(af, binary, canonical, sizeof canonical)) {
        parse.error = family == TFamily::IPv6
                          ? QStringLiteral("the address in brackets is not an IPv6 address")
                          : QStringLiteral("the address is not an IPv4 address (an IPv6 one goes "
                                           "in brackets)");
        return parse;
    }
    // The host kept is inet_ntop's spelling: 0:0:0:0:0:0:0:1 becomes ::1.
    parse.address = TListenAddress{QString::fromLatin1(canonical), *port};
    return parse;
}
