#pragma once

#include "tools/console/SessionFaults.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTcpSocket;
class QWebSocket;

namespace zuvex::console {

//! One open WebSocket of a session: sends the session's frames through its faults.
class SessionSocket : public QObject
{
    Q_OBJECT

public:
    SessionSocket(std::unique_ptr<QWebSocket> webSocket, QTcpSocket* transport, const QString& sessionId,
                  std::shared_ptr<const SessionFaults> faults, QObject* parent = nullptr);
    ~SessionSocket() override;

    const QString& sessionId() const { return m_sessionId; }
    //! Sends the frame of event `seq` unless a fault says otherwise.
    void deliver(qint64 seq, const QByteArray& frame);
    //! Sends text as it is, outside the event numbering.
    void sendRaw(const QByteArray& text);
    //! Applies faults that depend on frames already sent, after the faults changed.
    void reapplyFaults();
    void close(CloseMode mode);
    void abortNow();

Q_SIGNALS:
    void finished();

private:
    void send(const QByteArray& frame);
    void goSilent();
    bool canSend() const;

    std::unique_ptr<QWebSocket> m_webSocket;
    QPointer<QTcpSocket> m_transport;
    QString m_sessionId;
    std::shared_ptr<const SessionFaults> m_faults;
    QHash<qint64, QByteArray> m_held; // by the seq they wait for
    int m_framesSent = 0;
    bool m_silent = false;
    bool m_closing = false;
};

} // namespace zuvex::console
