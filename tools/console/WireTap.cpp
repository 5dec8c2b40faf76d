#include "tools/console/WireTap.h"

#include <QTcpSocket>

namespace zuvex::console {

WireTap::WireTap(QTcpSocket* socket)
    : QObject(socket)
    , m_socket(socket)
{
    m_connection = connect(socket, &QIODevice::readyRead, this, &WireTap::snapshot);
}

WireTap* WireTap::of(QTcpSocket* socket)
{
    return socket ? socket->findChild<WireTap*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

std::optional<WireHead> WireTap::takeHead()
{
    return std::exchange(m_head, std::nullopt);
}

void WireTap::detach()
{
    disconnect(m_connection);
}

// Qt HttpServer 6.4 reads a request piece by piece inside a QIODevice transaction that starts at
// the request's first byte, commits it when the request is complete, and handles one request per
// readyRead. Running before it on each readyRead, this sees the request from its first byte: with
// no transaction open the unread bytes start there; with one open, a rollback shows them and the
// same transaction is reopened at Qt's reading position.
void WireTap::snapshot()
{
    if (!m_socket->isTransactionStarted()) {
        m_head = parseHead(m_socket->peek(m_socket->bytesAvailable()));
        return;
    }
    if (m_head)
        return;
    const qint64 ahead = m_socket->bytesAvailable();
    m_socket->rollbackTransaction();
    const QByteArray all = m_socket->peek(m_socket->bytesAvailable());
    m_socket->startTransaction();
    m_socket->skip(all.size() - ahead);
    m_head = parseHead(all);
}

std::optional<WireHead> WireTap::parseHead(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().chopped(lines.first().endsWith('\r') ? 1 : 0).split(' ');
    if (requestLine.size() != 3)
        return std::nullopt;
    WireHead head{requestLine[0], requestLine[1], requestLine[2], {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return std::nullopt;
        head.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return head;
}

} // namespace zuvex::console
