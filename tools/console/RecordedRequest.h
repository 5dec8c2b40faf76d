#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

namespace zuvex::console {

//! One HTTP request or WebSocket handshake as the console received it.
//! Method, path, query and headers are the bytes of the wire, before any decoding.
struct RecordedRequest
{
    qint64 id = 0;             //!< serial number, increasing over the console's lifetime
    bool webSocket = false;    //!< a WebSocket handshake rather than a plain request
    QByteArray method;
    QByteArray rawPath;        //!< request target up to '?'
    QByteArray rawQuery;       //!< after '?', without it
    bool hasQuery = false;     //!< the target had a '?', even with nothing after it
    QByteArray httpVersion;    //!< "HTTP/1.1"
    QList<std::pair<QByteArray, QByteArray>> headers; //!< in wire order, names as sent
    QByteArray body;           //!< after transfer decoding
    int responseStatus = 0;    //!< 0 while a delayed answer is pending; 101 for an accepted WebSocket
    QString route;             //!< pattern of the route or WebSocket endpoint that matched, empty if none
    QHash<QString, QByteArray> rawCaptures; //!< {name} segments of the matched pattern, raw

    QByteArray rawTarget() const;
    bool hasHeader(const QByteArray& name) const;
    //! First value of a header, name compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray& name) const;
    //! A {name} capture, percent-decoded as UTF-8.
    QString capture(const QString& name) const;
    QByteArray rawCapture(const QString& name) const;
    //! First query item with this raw name, percent-decoded as UTF-8 ('+' stays '+'); null when absent.
    QString queryValue(const QByteArray& name) const;
    //! Body parsed as JSON of any top-level kind; Undefined when it is not JSON.
    QJsonValue json() const;
};

} // namespace zuvex::console
