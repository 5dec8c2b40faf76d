#pragma once

#include <QTcpServer>

namespace zuvex::console {

//! The console's listening socket: every accepted socket gets a WireTap before Qt HttpServer sees it.
class WireListener : public QTcpServer
{
    Q_OBJECT

public:
    using QTcpServer::QTcpServer;

    //! Aborts every connection accepted so far.
    void abortConnections();

protected:
    void incomingConnection(qintptr descriptor) override;
};

} // namespace zuvex::console
