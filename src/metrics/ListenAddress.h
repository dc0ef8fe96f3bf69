// Where the metrics endpoint listens: "[ADDRESS:]PORT". A port alone is the loopback address
// only; any other address (IPv6 in brackets) is listened on only when it is given.
#pragma once

#include <QString>
#include <optional>

struct TListenAddress {
    QString host; // a numeric address, as QHostAddress reads it
    quint16 port = 0;

    // "127.0.0.1:9464", "[::1]:9464"
    QString Text() const;
};

struct TListenAddressParse {
    std::optional<TListenAddress> address;
    QString error; // what is wrong, when there is no address
};

TListenAddressParse ParseListenAddress(const QString &text);
