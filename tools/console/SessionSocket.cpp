#include "tools/console/SessionSocket.h"

#include <QTcpSocket>
#include <QWebSocket>

namespace zuvex::console {

SessionSocket::SessionSocket(std::unique_ptr<QWebSocket> webSocket, QTcpSocket* transport, const QString& sessionId,
                             std::shared_ptr<const SessionFaults> faults, QObject* parent)
    : QObject(parent)
    , m_webSocket(std::move(webSocket))
    , m_transport(transport)
    , m_sessionId(sessionId)
    , m_faults(std::move(faults))
{
    // A console sends each event as one frame. Qt's default of 512 KiB fragments would cut a large
    // event inside a UTF-8 character, and Qt 6.4's reader then closes the connection (code 1007).
    m_webSocket->setOutgoingFrameSize(QWebSocket::maxOutgoingFrameSize());
    connect(m_webSocket.get(), &QWebSocket::disconnected, this, &SessionSocket::finished);
}

SessionSocket::~SessionSocket()
{
    if (m_webSocket) {
        m_webSocket->disconnect(this);
        m_webSocket->abort();
    }
}

bool SessionSocket::canSend() const
{
    return !m_silent && !m_closing && m_webSocket->state() == QAbstractSocket::ConnectedState;
}

void SessionSocket::deliver(qint64 seq, const QByteArray& frame)
{
    if (!canSend() || m_faults->skipSeqs.contains(seq))
        return;
    for (const auto& [earlier, later] : m_faults->swaps) {
        if (seq == earlier) {
            m_held.insert(later, frame);
            return;
        }
    }
    send(frame);
    if (m_faults->duplicateSeqs.contains(seq) && canSend())
        send(frame);
    if (m_held.contains(seq) && canSend())
        send(m_held.take(seq));
}

void SessionSocket::sendRaw(const QByteArray& text)
{
    if (canSend())
        m_webSocket->sendTextMessage(QString::fromUtf8(text));
}

void SessionSocket::send(const QByteArray& frame)
{
    m_webSocket->sendTextMessage(QString::fromUtf8(frame));
    ++m_framesSent;
    reapplyFaults();
}

void SessionSocket::reapplyFaults()
{
    if (m_closing)
        return;
    if (m_faults->closeAfterFrames && m_framesSent >= *m_faults->closeAfterFrames)
        close(m_faults->closeMode);
    else if (!m_silent && m_faults->silentAfterFrames && m_framesSent >= *m_faults->silentAfterFrames)
        goSilent();
}

// Nothing more is sent from now on; the close itself waits for the event loop because it can be
// due inside Qt's handshake, whose answer is not written out yet.
void SessionSocket::close(CloseMode mode)
{
    if (m_closing)
        return;
    m_closing = true;
    QMetaObject::invokeMethod(
        this,
        [this, mode] {
            if (mode == CloseMode::Clean) {
                m_webSocket->close();
                return;
            }
            m_webSocket->flush();
            m_webSocket->abort();
        },
        Qt::QueuedConnection);
}

void SessionSocket::abortNow()
{
    m_closing = true;
    m_webSocket->abort();
}

// QWebSocket answers pings as it reads; a socket whose bytes nobody reads stays open and mute.
void SessionSocket::goSilent()
{
    m_silent = true;
    if (m_transport)
        QObject::disconnect(m_transport, &QIODevice::readyRead, nullptr, nullptr);
}

} // namespace zuvex::console
