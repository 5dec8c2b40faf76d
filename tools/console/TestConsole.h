#pragma once

#include "tools/console/HttpFault.h"
#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/RoutePattern.h"
#include "tools/console/SessionFaults.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QHttpServerRequest;
class QTcpSocket;

namespace zuvex::console {

class HttpFrontend;
class SessionSocket;
class WireListener;

//! A fake console on one loopback port: HTTP routes, WebSocket session streams at
//! /ws/session/{id}?since=N, a record of every request, and faults to inject.
//! Lives on the thread that runs its event loop; everything is asynchronous, so a test must let
//! events run (waitForRequest, QTRY_*, a client's own awaiting) for anything to happen.
class TestConsole : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<Response(const RecordedRequest&)>;
    using FrameEncoder = std::function<QByteArray(const QString& sessionId, const QJsonObject& event)>;
    using RequestPredicate = std::function<bool(const RecordedRequest&)>;

    explicit TestConsole(QObject* parent = nullptr);
    ~TestConsole() override;

    // ---- listening

    //! Listens on 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    //! Closes the listener and every open connection, HTTP and WebSocket. Data and routes stay.
    void stop();
    bool isListening() const;
    //! The port of the last successful start().
    quint16 port() const { return m_port; }
    QString baseUrl() const;          //!< "http://127.0.0.1:PORT"
    QString webSocketBaseUrl() const; //!< "ws://127.0.0.1:PORT"

    // ---- routes

    //! Adds a handler; the same method and pattern replace an earlier one. Method "*" takes any.
    //! Of several matching routes the one with more literal segments wins, then the later one.
    //! Unmatched requests get 404 `{"error":"not_found"}`.
    void route(const QByteArray& method, const QString& pattern, Handler handler);
    void clearRoutes();

    // ---- record

    QList<RecordedRequest> requests() const { return m_requests; }
    void clearRequests();
    //! The first recorded request matching, already there or arriving within the timeout
    //! while events run; nullopt on timeout.
    std::optional<RecordedRequest> waitForRequest(const RequestPredicate& predicate, int timeoutMs = 5000);

    // ---- scripted sessions

    //! Appends an event to a session's log, numbering it `seq` = last + 1 when it has no "seq",
    //! and sends it to the session's open sockets. Returns the event as stored.
    QJsonObject appendEvent(const QString& sessionId, QJsonObject event);
    QList<QJsonObject> events(const QString& sessionId) const { return m_sessions.value(sessionId); }
    //! Forgets a session's log (its sockets stay open).
    void resetSession(const QString& sessionId);
    int webSocketCount(const QString& sessionId) const;
    //! Sends text as one frame to the session's open sockets, for malformed-frame cases.
    void sendRawFrame(const QString& sessionId, const QByteArray& text);
    void closeWebSockets(const QString& sessionId, CloseMode mode = CloseMode::Clean);
    //! Replaces how an event becomes a frame; an empty function restores defaultFrame.
    void setFrameEncoder(FrameEncoder encoder);
    //! The event's members with "kind":"event" added: `{"kind":"event","seq":1,"type":"text",...}`
    static QByteArray defaultFrame(const QString& sessionId, const QJsonObject& event);

    // ---- faults

    //! The latest added fault that matches a request applies to it.
    void addFault(const HttpFault& fault);
    void closeSocketAfter(const QString& sessionId, int frames, CloseMode mode = CloseMode::Clean);
    void duplicateFrame(const QString& sessionId, qint64 seq);
    //! The frame never goes over a socket; the event stays in the log.
    void skipFrame(const QString& sessionId, qint64 seq);
    //! Sends the later seq's frame before the earlier one's; the earlier one waits for it.
    void swapFrames(const QString& sessionId, qint64 seqA, qint64 seqB);
    //! After that many frames a socket sends nothing more and answers no ping, but stays open.
    void goSilent(const QString& sessionId, int afterFrames = 0);
    //! Answers handshakes with this status instead of upgrading; `times` -1 means until cleared.
    void refuseWebSocket(const QString& sessionId, int status = 401, int times = -1);
    //! Removes every fault. A socket already silent stays silent.
    void clearFaults();

    // ---- pairing data for the console's own routes

    const QString& pairingCode() const { return m_pairingCode; }
    void setPairingCode(const QString& code) { m_pairingCode = code; }
    const QString& password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }
    //! Eight characters from A-Z and 2-9 without look-alikes, like "ABCD2345".
    static QString generatePairingCode();
    static QString generatePassword();

Q_SIGNALS:
    void requestRecorded(const zuvex::console::RecordedRequest& request);

private:
    struct Route
    {
        QByteArray method;
        RoutePattern pattern;
        Handler handler;
        qint64 order = 0;
    };
    struct ActiveFault
    {
        HttpFault fault;
        std::optional<RoutePattern> pattern;
    };
    struct PendingAnswer
    {
        qint64 requestId = 0;
        std::optional<QByteArray> bytes;
        bool closeAfter = false;
    };
    struct PendingUpgrade
    {
        QString sessionId;
        qint64 since = 0;
        QPointer<QTcpSocket> transport;
    };

    bool onRequest(const QHttpServerRequest& request, QTcpSocket* socket);
    bool onHandshake(RecordedRequest request, QTcpSocket* socket);
    void onWebSocketConnections();
    const Route* matchRoute(RecordedRequest& request) const;
    std::optional<HttpFault> takeFault(const RecordedRequest& request);
    Response runHandler(const Route* route, const RecordedRequest& request) const;
    void record(const RecordedRequest& request);
    void setResponseStatus(qint64 requestId, int status);
    void queueAnswer(QTcpSocket* socket, qint64 requestId);
    //! A dropping or hanging-up fault: the connection ends with nothing written.
    void endUnanswered(QTcpSocket* socket, const HttpFault& fault);
    void completeAnswer(QTcpSocket* socket, qint64 requestId, const QByteArray& bytes, bool closeAfter);
    void refuse(QTcpSocket* socket, const Response& response);
    std::shared_ptr<SessionFaults> faultsOf(const QString& sessionId);
    void changeFaults(const QString& sessionId, const std::function<void(SessionFaults&)>& change);
    QList<QPointer<SessionSocket>> socketsOf(const QString& sessionId) const;
    QByteArray encode(const QString& sessionId, const QJsonObject& event) const;

    std::unique_ptr<HttpFrontend> m_frontend;
    WireListener* m_listener = nullptr; // owned by m_frontend
    bool m_bound = false;
    quint16 m_port = 0;

    QList<Route> m_routes;
    qint64 m_routeOrder = 0;
    QList<ActiveFault> m_httpFaults;
    QHash<QString, std::shared_ptr<SessionFaults>> m_sessionFaults;

    QList<RecordedRequest> m_requests;
    qint64 m_lastRequestId = 0;
    QHash<QTcpSocket*, QList<PendingAnswer>> m_answers;
    QHash<quint16, PendingUpgrade> m_upgrades; // by the client's port

    QHash<QString, QList<QJsonObject>> m_sessions;
    QList<SessionSocket*> m_sockets;
    FrameEncoder m_encoder;

    QString m_pairingCode;
    QString m_password;
};

} // namespace zuvex::console
