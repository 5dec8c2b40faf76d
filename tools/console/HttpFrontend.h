#pragma once

#include <QAbstractHttpServer>
#include <QLoggingCategory>

#include <functional>

namespace zuvex::console {

//! Qt HttpServer without its router: every request and every WebSocket handshake goes to one callback.
//! For a handshake, returning true lets Qt upgrade the socket; returning false closes it after
//! whatever the callback wrote.
class HttpFrontend : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using RequestHandler = std::function<bool(const QHttpServerRequest&, QTcpSocket*)>;

    explicit HttpFrontend(RequestHandler handler, QObject* parent = nullptr);

    //! Silences Qt's "WebSocket received but no slots connected" warning that follows a refusal.
    void expectRefusal();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void endRefusal();

    RequestHandler m_handler;
    QLoggingCategory::CategoryFilter m_previousFilter = nullptr;
};

} // namespace zuvex::console
