/*
 * Makes each accepted socket a child of the listener, which is how abortConnections later finds
 * them without keeping a list of its own.
 */
#include "tools/console/WireListener.h"

#include "tools/console/WireTap.h"

#include <QTcpSocket>

namespace zuvex::console {

void WireListener::abortConnections()
{
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly))
        socket->abort();
}

void WireListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The socket becomes the tap's parent and deletes it.
    new WireTap(socket);
    addPendingConnection(socket);
}

} // namespace zuvex::console
