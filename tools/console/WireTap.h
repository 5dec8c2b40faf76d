#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <optional>
#include <utility>

class QTcpSocket;

namespace zuvex::console {

//! Request line and headers of one request, as the bytes came.
struct WireHead
{
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

//! Watches a server socket so that the console learns the exact request line and headers of the
//! request Qt HttpServer is about to hand over: QHttpServerRequest only offers a normalised URL
//! (it turns "%2E%2E" into "..").
class WireTap : public QObject
{
    Q_OBJECT

public:
    //! Must be attached before anyone else connects to the socket's readyRead.
    explicit WireTap(QTcpSocket* socket);

    static WireTap* of(QTcpSocket* socket);
    //! The head of the request being handled now; each head is given out once.
    std::optional<WireHead> takeHead();
    //! Stops watching, for a socket that now carries WebSocket frames.
    void detach();

    static std::optional<WireHead> parseHead(const QByteArray& bytes);

private:
    void snapshot();

    QTcpSocket* m_socket;
    std::optional<WireHead> m_head;
    QMetaObject::Connection m_connection;
};

} // namespace zuvex::console
