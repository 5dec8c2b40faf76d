/*
 * Lets a second launch find the first over a local socket and ask it to come forward. The later
 * process connects, writes one short message and reports that it handed over; the listening
 * process reads the message and emits a signal. Calling handOver() before listen() matters:
 * listen() removes a socket file it cannot bind, on the understanding that nobody answered there.
 */
#include "App/Shell/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

const QByteArray raiseMessage = "raise\n"_ba;

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), m_path(runtimeFolder() + u'/' + name)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver()
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    // Blocks for at most half a second; with no listener the connect fails and the launch carries
    // on as the first.
    if (!socket.waitForConnected(500))
        return false;
    socket.write(raiseMessage);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Only this user may reach the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // A socket left by a copy that ended without removing it: nobody answered handOver().
        QLocalServer::removeServer(m_path);
        if (!m_server->listen(m_path))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The match is on "raise" without its newline, and other data raises nothing,
                // though either way the connection is then closed.
                if (socket->readAll().contains(raiseMessage.trimmed()))
                    Q_EMIT raiseRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

} // namespace zuvex
