/*
 * Serves HTTP and WebSocket clients on one loopback port from scripted routes, per-session event
 * logs and injected faults, recording requests as they arrive. The frontend passes a request to
 * onRequest, which either matches it against routes and faults and answers through a
 * per-connection queue, or sends a WebSocket upgrade to onHandshake. An accepted upgrade is parked
 * under the client's port until onWebSocketConnections pairs it with Qt's QWebSocket and replays
 * the session's log. Session faults sit in objects shared with the open sockets, so changes go
 * through changeFaults, which makes those sockets react at once.
 */
#include "tools/console/TestConsole.h"

#include "tools/console/HttpFrontend.h"
#include "tools/console/SessionSocket.h"
#include "tools/console/WireListener.h"
#include "tools/console/WireTap.h"

#include <QEventLoop>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <exception>

namespace zuvex::console {

namespace {

Q_LOGGING_CATEGORY(consoleLog, "zuvex.console")

const QString kSessionSocketPattern = QStringLiteral("/ws/session/{id}");

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Handlers and faults can set any status, so an unlisted code still needs some text to keep
    // the status line well formed.
    default: return "Status";
    }
}

// Compares whole list items, so "keep-alive, Upgrade" contains "upgrade" but "closed" does not
// count as "close".
bool hasToken(const QByteArray& headerValue, const QByteArray& token)
{
    const QList<QByteArray> parts = headerValue.split(',');
    return std::any_of(parts.cbegin(), parts.cend(), [&](const QByteArray& part) {
        return part.trimmed().compare(token, Qt::CaseInsensitive) == 0;
    });
}

// HTTP/1.1 connections persist unless the client says close, while HTTP/1.0 ones end unless it
// asks for keep-alive. If both tokens are present, close wins.
bool wantsClose(const RecordedRequest& request)
{
    const QByteArray connection = request.header("Connection");
    if (hasToken(connection, "close"))
        return true;
    return request.httpVersion == "HTTP/1.0" && !hasToken(connection, "keep-alive");
}

QByteArray serialize(const Response& response, bool headOnly, bool closeAfter)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    bool hasConnection = false;
    // Headers set by the response go out unchanged. The two flags only prevent a second
    // Content-Length or Connection line, so a length that differs from the body is sent as given.
    for (const auto& [name, value] : response.headers) {
        hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        hasConnection = hasConnection || name.compare("Connection", Qt::CaseInsensitive) == 0;
        out += name + ": " + value + "\r\n";
    }
    // On a connection that stays open, the client needs the length to find the end of the body. A
    // HEAD answer states it too: a 5-byte body gives "Content-Length: 5" with nothing after the
    // blank line.
    if (!hasLength)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (closeAfter && !hasConnection)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!headOnly)
        out += response.body;
    return out;
}

RecordedRequest fromWire(const QHttpServerRequest& request, QTcpSocket* socket)
{
    RecordedRequest recorded;
    QByteArray target;
    WireTap* tap = WireTap::of(socket);
    // The tap holds the request head as it came over the wire, so the path and query are recorded
    // with the client's own escaping.
    if (std::optional<WireHead> head = tap ? tap->takeHead() : std::nullopt) {
        recorded.method = head->method;
        target = head->target;
        recorded.httpVersion = head->version;
        recorded.headers = head->headers;
    } else {
        qCWarning(consoleLog, "the wire bytes of a request were not seen; recording Qt's normalised URL");
        // The enum keys are spelled like "Get", while routes and faults compare against "GET".
        recorded.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                         int(request.method())))
                              .toUpper();
        target = request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        // The version is assumed here, so on this path wantsClose depends on the Connection header
        // alone.
        recorded.httpVersion = "HTTP/1.1";
        recorded.headers = request.headers();
    }
    // Splits at the first question mark only: "/a?x=1?y" gives path "/a" and query "x=1?y". "/a?"
    // has an empty query but still sets hasQuery, unlike "/a".
    const qsizetype question = target.indexOf('?');
    recorded.hasQuery = question >= 0;
    recorded.rawPath = recorded.hasQuery ? target.left(question) : target;
    recorded.rawQuery = recorded.hasQuery ? target.mid(question + 1) : QByteArray();
    recorded.body = request.body();
    return recorded;
}

} // namespace

TestConsole::TestConsole(QObject* parent)
    : QObject(parent)
    , m_frontend(std::make_unique<HttpFrontend>(
          [this](const QHttpServerRequest& request, QTcpSocket* socket) { return onRequest(request, socket); }))
    , m_listener(new WireListener(m_frontend.get()))
    , m_pairingCode(generatePairingCode())
    , m_password(generatePassword())
{
    connect(m_frontend.get(), &QAbstractHttpServer::newWebSocketConnection, this,
            &TestConsole::onWebSocketConnections);
}

TestConsole::~TestConsole()
{
    stop();
    // A QWebSocket must go before the TCP socket under it, which the listener owns.
    qDeleteAll(findChildren<SessionSocket*>(QString(), Qt::FindDirectChildrenOnly));
    // Destroying the frontend takes the listener and its TCP sockets with it, and their destroyed
    // signals run a lambda that edits m_answers. As the first declared member, m_frontend would
    // otherwise be destroyed last, after m_answers.
    m_frontend.reset();
}

// ---- listening

quint16 TestConsole::start(quint16 port)
{
    // A second start() while listening ignores the requested port and returns the current one.
    if (m_listener->isListening())
        return m_port;
    if (!m_listener->listen(QHostAddress::LocalHost, port))
        return 0;
    // The same listener is reused after stop(), so it is bound to the frontend only the first
    // time.
    if (!m_bound) {
        m_frontend->bind(m_listener);
        m_bound = true;
    }
    m_port = m_listener->serverPort();
    return m_port;
}

void TestConsole::stop()
{
    // Closing the listener first keeps new connections out while the existing ones are taken down.
    m_listener->close();
    const QList<SessionSocket*> sockets = std::exchange(m_sockets, {});
    for (SessionSocket* socket : sockets) {
        // Aborting raises finished, so this object disconnects first and does the removal itself.
        // Deletion is deferred because stop() may be running inside a call from that socket.
        socket->disconnect(this);
        socket->abortNow();
        socket->deleteLater();
    }
    m_listener->abortConnections();
    // A delayed answer that comes due later finds no entry and is dropped. Parked upgrades must go
    // as well, because a later client may get the same port number.
    m_answers.clear();
    m_upgrades.clear();
}

bool TestConsole::isListening() const
{
    return m_listener->isListening();
}

QString TestConsole::baseUrl() const
{
    // m_port survives stop(), so the URL keeps naming the last port. Before the first successful
    // start() it names port 0.
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString TestConsole::webSocketBaseUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_port);
}

// ---- routes

void TestConsole::route(const QByteArray& method, const QString& pattern, Handler handler)
{
    // Patterns are compared as text, so two that differ only in a capture name are kept side by
    // side. A replacement gets a new order number and so counts as the latest route in a tie.
    m_routes.erase(std::remove_if(m_routes.begin(), m_routes.end(),
                                  [&](const Route& route) {
                                      return route.method == method && route.pattern.text() == pattern;
                                  }),
                   m_routes.end());
    m_routes.append(Route{method, RoutePattern(pattern), std::move(handler), ++m_routeOrder});
}

void TestConsole::clearRoutes()
{
    m_routes.clear();
}

// Writes the winning pattern and its captures into the request, and leaves both untouched when
// nothing matches. The returned pointer points into m_routes and is good only until the routes
// change.
const TestConsole::Route* TestConsole::matchRoute(RecordedRequest& request) const
{
    const Route* best = nullptr;
    QHash<QString, QByteArray> bestCaptures;
    for (const Route& route : m_routes) {
        // The comparison is exact, so a HEAD request needs a "HEAD" or "*" route; a "GET" route
        // does not serve it.
        if (route.method != "*" && route.method != request.method)
            continue;
        auto captures = route.pattern.match(request.rawPath);
        if (!captures)
            continue;
        // For "/a/b", the pattern "/a/b" with two literals beats "/a/{id}" with one, whichever was
        // added first. Order decides only between equal counts.
        if (!best || route.pattern.literalCount() > best->pattern.literalCount()
            || (route.pattern.literalCount() == best->pattern.literalCount() && route.order > best->order)) {
            best = &route;
            bestCaptures = *captures;
        }
    }
    if (best) {
        request.route = best->pattern.text();
        request.rawCaptures = bestCaptures;
    }
    return best;
}

Response TestConsole::runHandler(const Route* route, const RecordedRequest& request) const
{
    if (!route)
        return Response::error(404, QStringLiteral("not_found"));
    try {
        return route->handler(request);
    } catch (const std::exception&) {
        // No exception crosses the event loop; the client sees a server failure.
        return Response::error(500, QStringLiteral("handler_failed"));
    }
}

// ---- record

void TestConsole::record(const RecordedRequest& request)
{
    // Stored before the signal, so a slot that reads requests() already finds it there.
    m_requests.append(request);
    Q_EMIT requestRecorded(request);
}

void TestConsole::setResponseStatus(qint64 requestId, int status)
{
    // Searches from the newest end, where a pending request usually is. Nothing happens if
    // clearRequests() removed it, and no signal follows, so a copy handed out earlier keeps its
    // old status.
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it) {
        if (it->id == requestId) {
            it->responseStatus = status;
            return;
        }
    }
}

void TestConsole::clearRequests()
{
    m_requests.clear();
}

std::optional<RecordedRequest> TestConsole::waitForRequest(const RequestPredicate& predicate, int timeoutMs)
{
    // No events run between this scan and the connect below, so a request cannot slip through
    // between them.
    for (const RecordedRequest& request : std::as_const(m_requests)) {
        if (predicate(request))
            return request;
    }
    std::optional<RecordedRequest> found;
    QEventLoop loop;
    // The loop is the connection's context, so the lambda and its references to locals are cut off
    // when this function returns. Testing found keeps the first match if more requests arrive
    // before the loop has ended.
    connect(this, &TestConsole::requestRecorded, &loop, [&](const RecordedRequest& request) {
        if (!found && predicate(request)) {
            found = request;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return found;
}

// ---- HTTP

bool TestConsole::onRequest(const QHttpServerRequest& qtRequest, QTcpSocket* socket)
{
    RecordedRequest request = fromWire(qtRequest, socket);
    // Ids start at 1 and keep rising across clearRequests(), so a late answer cannot be credited
    // to a newer request.
    request.id = ++m_lastRequestId;
    // Handshakes skip the routes, the HTTP faults and the answer queue; only the session's own
    // faults apply to them.
    if (request.header("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return onHandshake(std::move(request), socket);

    const Route* route = matchRoute(request);
    // The fault is used up on arrival, even if its effect is delayed or the client leaves before
    // then.
    const std::optional<HttpFault> fault = takeFault(request);
    const bool closeAfter = wantsClose(request);
    const bool headOnly = request.method == "HEAD";
    // The place in the queue is taken before any delay, since completeAnswer sends in queue order
    // and ignores requests that are not queued.
    queueAnswer(socket, request.id);

    if (fault && fault->delayMs > 0) {
        // A delayed request is recorded on arrival without its status, which setResponseStatus
        // adds when the answer is due.
        record(request);
        // The route is looked up again when the answer is due: a test may change routes meanwhile.
        QTimer::singleShot(fault->delayMs, this, [this, request, fault, closeAfter, headOnly, socket = QPointer(socket)]() mutable {
            // The client may have gone during the delay; the QPointer is null once the socket has
            // been deleted.
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                return;
            if (fault->dropConnection || fault->hangUpConnection) {
                endUnanswered(socket, *fault);
                return;
            }
            const Response response = fault->response ? *fault->response : runHandler(matchRoute(request), request);
            setResponseStatus(request.id, response.status);
            completeAnswer(socket, request.id, serialize(response, headOnly, closeAfter), closeAfter);
        });
        return true;
    }
    if (fault && (fault->dropConnection || fault->hangUpConnection)) {
        record(request);
        endUnanswered(socket, *fault);
        return true;
    }
    // A response carried by the fault replaces the handler, which then does not run at all.
    const Response response = fault && fault->response ? *fault->response : runHandler(route, request);
    // Without a delay the status is set before recording, so slots of requestRecorded see it. The
    // handler has run by then and could not find its own request in the record.
    request.responseStatus = response.status;
    record(request);
    completeAnswer(socket, request.id, serialize(response, headOnly, closeAfter), closeAfter);
    return true;
}

void TestConsole::endUnanswered(QTcpSocket* socket, const HttpFault& fault)
{
    // Drops the connection's whole queue, including finished answers still waiting behind an
    // earlier request. Of the two faults, dropConnection wins and discards unsent bytes, while a
    // hang-up lets bytes already written go out first.
    m_answers.remove(socket);
    if (fault.dropConnection)
        socket->abort();
    else
        socket->disconnectFromHost();
}

void TestConsole::queueAnswer(QTcpSocket* socket, qint64 requestId)
{
    // The key is a raw pointer, so the entry must go with the socket; a later socket could be
    // created at the same address.
    if (!m_answers.contains(socket))
        connect(socket, &QObject::destroyed, this, [this, socket] { m_answers.remove(socket); });
    m_answers[socket].append(PendingAnswer{requestId, std::nullopt, false});
}

// Answers leave in the order their requests came, whatever their delays.
void TestConsole::completeAnswer(QTcpSocket* socket, qint64 requestId, const QByteArray& bytes, bool closeAfter)
{
    // No entry means the connection was already ended by a fault, by stop() or by an earlier
    // answer that closed it.
    auto it = m_answers.find(socket);
    if (it == m_answers.end())
        return;
    for (PendingAnswer& answer : *it) {
        if (answer.requestId == requestId) {
            answer.bytes = bytes;
            answer.closeAfter = closeAfter;
        }
    }
    // Sends finished answers from the front and stops at the first unfinished one. If request 8
    // finishes before 7, its bytes wait; once 7 completes, both leave as 7, then 8.
    while (!it->isEmpty() && it->first().bytes) {
        const PendingAnswer answer = it->takeFirst();
        socket->write(*answer.bytes);
        // Answers queued behind a closing one are discarded. The entry is erased before
        // disconnecting because the closing socket's signals may change m_answers and leave the
        // iterator stale.
        if (answer.closeAfter) {
            m_answers.erase(it);
            socket->disconnectFromHost();
            return;
        }
    }
}

// ---- faults

void TestConsole::addFault(const HttpFault& fault)
{
    // takeFault counts down only positive values, so a stored 0 would act without limit, as
    // negative values do.
    if (fault.remaining == 0)
        return;
    ActiveFault active{fault, std::nullopt};
    if (fault.pattern)
        active.pattern = RoutePattern(*fault.pattern);
    m_httpFaults.append(active);
}

std::optional<HttpFault> TestConsole::takeFault(const RecordedRequest& request)
{
    // Walks from the newest fault back. One with remaining 2 serves two matching requests and is
    // removed, after which an older match applies again.
    for (qsizetype i = m_httpFaults.size() - 1; i >= 0; --i) {
        ActiveFault& active = m_httpFaults[i];
        // An empty method matches any request; "*" has no special meaning here, unlike in routes.
        if (!active.fault.method.isEmpty() && active.fault.method != request.method)
            continue;
        const bool matches = active.pattern ? active.pattern->match(request.rawPath).has_value()
                                            : request.rawPath.startsWith(active.fault.pathPrefix);
        if (!matches)
            continue;
        // Copied first because active refers into the list and is invalid after removeAt.
        const HttpFault fault = active.fault;
        if (active.fault.remaining > 0 && --active.fault.remaining == 0)
            m_httpFaults.removeAt(i);
        return fault;
    }
    return std::nullopt;
}

std::shared_ptr<SessionFaults> TestConsole::faultsOf(const QString& sessionId)
{
    // Created on first use and then kept for the life of the console. Sockets share this pointer,
    // so the object must be changed in place, not replaced.
    auto it = m_sessionFaults.find(sessionId);
    if (it == m_sessionFaults.end())
        it = m_sessionFaults.insert(sessionId, std::make_shared<SessionFaults>());
    return *it;
}

void TestConsole::changeFaults(const QString& sessionId, const std::function<void(SessionFaults&)>& change)
{
    change(*faultsOf(sessionId));
    // Open sockets check their counts right away: one that has sent 5 frames closes after
    // closeSocketAfter with 3, without waiting for another event.
    for (const QPointer<SessionSocket>& socket : socketsOf(sessionId)) {
        if (socket)
            socket->reapplyFaults();
    }
}

void TestConsole::closeSocketAfter(const QString& sessionId, int frames, CloseMode mode)
{
    // Each socket counts its own frames from 0, duplicates included and raw frames excluded, so a
    // client that reconnects gets the full count again.
    changeFaults(sessionId, [&](SessionFaults& faults) {
        faults.closeAfterFrames = frames;
        faults.closeMode = mode;
    });
}

void TestConsole::duplicateFrame(const QString& sessionId, qint64 seq)
{
    changeFaults(sessionId, [&](SessionFaults& faults) { faults.duplicateSeqs.insert(seq); });
}

void TestConsole::skipFrame(const QString& sessionId, qint64 seq)
{
    changeFaults(sessionId, [&](SessionFaults& faults) { faults.skipSeqs.insert(seq); });
}

void TestConsole::swapFrames(const QString& sessionId, qint64 seqA, qint64 seqB)
{
    changeFaults(sessionId, [&](SessionFaults& faults) {
        // Sorted so the argument order does not matter: 5 and 3 become (3, 5), and frame 3 is held
        // until 5 has gone out. If 5 is never delivered on a socket, 3 is not sent there either.
        faults.swaps.append({std::min(seqA, seqB), std::max(seqA, seqB)});
    });
}

void TestConsole::goSilent(const QString& sessionId, int afterFrames)
{
    // A count of 0 silences the open sockets at once. When a close is due at the same time, the
    // close wins.
    changeFaults(sessionId, [&](SessionFaults& faults) { faults.silentAfterFrames = afterFrames; });
}

void TestConsole::refuseWebSocket(const QString& sessionId, int status, int times)
{
    // Only handshakes read these values, so sockets already open are unaffected. Passing 0 for
    // times ends a refusal.
    changeFaults(sessionId, [&](SessionFaults& faults) {
        faults.refuseStatus = status;
        faults.refuseRemaining = times;
    });
}

void TestConsole::clearFaults()
{
    // A delayed request carries its own copy of the fault and still acts on it. A frame already
    // held by a swap still goes out after its partner.
    m_httpFaults.clear();
    // Reset in place: open sockets hold these.
    for (const std::shared_ptr<SessionFaults>& faults : std::as_const(m_sessionFaults))
        *faults = SessionFaults{};
}

// ---- WebSocket

bool TestConsole::onHandshake(RecordedRequest request, QTcpSocket* socket)
{
    request.webSocket = true;
    static const RoutePattern sessionSocket(kSessionSocketPattern);
    const auto captures = sessionSocket.match(request.rawPath);
    if (!captures) {
        request.responseStatus = 404;
        record(request);
        refuse(socket, Response::error(404, QStringLiteral("not_found")));
        return false;
    }
    request.route = sessionSocket.text();
    request.rawCaptures = *captures;
    const QString sessionId = request.capture(QStringLiteral("id"));

    const std::shared_ptr<SessionFaults> faults = faultsOf(sessionId);
    // With a count of 2, two handshakes are refused (2 to 1 to 0) and the third is upgraded. A
    // negative count is never reduced.
    if (faults->refuseRemaining != 0) {
        if (faults->refuseRemaining > 0)
            --faults->refuseRemaining;
        request.responseStatus = faults->refuseStatus;
        record(request);
        refuse(socket, Response::error(faults->refuseStatus,
                                       faults->refuseStatus == 401 ? QStringLiteral("unauthorized")
                                                                   : QStringLiteral("refused")));
        return false;
    }

    request.responseStatus = 101;
    record(request);
    // The QWebSocket arrives later through a signal, and its peer port is what links it to this
    // request. A missing or unreadable "since" becomes 0, which replays events numbered from 1.
    m_upgrades.insert(socket->peerPort(),
                      PendingUpgrade{sessionId, request.queryValue("since").toLongLong(), socket});
    if (WireTap* tap = WireTap::of(socket))
        tap->detach();
    return true;
}

// Qt 6.4 closes the socket after a handshake that handleRequest() declined, once what was written
// has gone out.
void TestConsole::refuse(QTcpSocket* socket, const Response& response)
{
    // Written straight to the socket, past the answer queue, and before onHandshake returns false,
    // since only bytes already written go out ahead of the close.
    socket->write(serialize(response, false, true));
    m_frontend->expectRefusal();
}

void TestConsole::onWebSocketConnections()
{
    while (m_frontend->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> webSocket = m_frontend->nextPendingWebSocketConnection();
        if (!webSocket)
            return;
        const PendingUpgrade upgrade = m_upgrades.take(webSocket->peerPort());
        // take() yields an empty upgrade when stop() cleared the entry, and the pointer is null if
        // the TCP socket is gone. Either way no session can be attached.
        if (!upgrade.transport) {
            webSocket->abort();
            continue;
        }
        auto* socket = new SessionSocket(std::move(webSocket), upgrade.transport, upgrade.sessionId,
                                         faultsOf(upgrade.sessionId), this);
        m_sockets.append(socket);
        // Only the first finished signal finds the socket in the list, so it is scheduled for
        // deletion once. Deletion is deferred because the signal comes from the socket itself.
        connect(socket, &SessionSocket::finished, this, [this, socket] {
            if (!m_sockets.removeOne(socket))
                return;
            socket->deleteLater();
        });

        const QPointer<SessionSocket> guard(socket);
        // Runs before the replay so that a limit of 0 frames closes or silences the socket before
        // it sends anything.
        socket->reapplyFaults();
        // Iterates over a copy of the log, so an encoder that adds events cannot upset the loop.
        // With since 3 and events 1 to 5, only 4 and 5 are delivered.
        for (const QJsonObject& event : m_sessions.value(upgrade.sessionId)) {
            const qint64 seq = event.value(QLatin1String("seq")).toInteger();
            if (!guard)
                break;
            if (seq > upgrade.since)
                socket->deliver(seq, encode(upgrade.sessionId, event));
        }
    }
}

// Returns a snapshot of guarded pointers because acting on one socket can remove it or others from
// m_sockets; callers check each pointer before use.
QList<QPointer<SessionSocket>> TestConsole::socketsOf(const QString& sessionId) const
{
    QList<QPointer<SessionSocket>> result;
    for (SessionSocket* socket : m_sockets) {
        if (socket->sessionId() == sessionId)
            result.append(socket);
    }
    return result;
}

int TestConsole::webSocketCount(const QString& sessionId) const
{
    // A socket told to close still counts until its finished signal arrives, and a silent one
    // counts as open.
    return int(socketsOf(sessionId).size());
}

QJsonObject TestConsole::appendEvent(const QString& sessionId, QJsonObject event)
{
    QList<QJsonObject>& log = m_sessions[sessionId];
    if (!event.contains(QLatin1String("seq"))) {
        // Takes the highest number, not the last entry's, because events may bring their own seq:
        // after 1, 5, 3 the next is 6. An empty log starts at 1.
        qint64 last = 0;
        for (const QJsonObject& earlier : std::as_const(log))
            last = std::max(last, earlier.value(QLatin1String("seq")).toInteger());
        event.insert(QStringLiteral("seq"), last + 1);
    }
    // Stored before sending, so the log keeps the event even if a fault skips its frame or no
    // socket is open.
    log.append(event);
    const qint64 seq = event.value(QLatin1String("seq")).toInteger();
    const QByteArray frame = encode(sessionId, event);
    for (const QPointer<SessionSocket>& socket : socketsOf(sessionId)) {
        if (socket)
            socket->deliver(seq, frame);
    }
    return event;
}

void TestConsole::resetSession(const QString& sessionId)
{
    // Numbering restarts at 1 for later events, while the session's faults stay in force.
    m_sessions.remove(sessionId);
}

void TestConsole::sendRawFrame(const QString& sessionId, const QByteArray& text)
{
    // Raw text ignores the skip, swap and duplicate faults and does not add to the frame count,
    // but silent or closing sockets still drop it.
    for (const QPointer<SessionSocket>& socket : socketsOf(sessionId)) {
        if (socket)
            socket->sendRaw(text);
    }
}

void TestConsole::closeWebSockets(const QString& sessionId, CloseMode mode)
{
    // Sending stops at once, but the close itself is queued, so the event loop must run before the
    // client notices.
    for (const QPointer<SessionSocket>& socket : socketsOf(sessionId)) {
        if (socket)
            socket->close(mode);
    }
}

void TestConsole::setFrameEncoder(FrameEncoder encoder)
{
    // The log stores events, not frames, so a new encoder also shapes older events when they are
    // replayed to a later socket.
    m_encoder = std::move(encoder);
}

QByteArray TestConsole::defaultFrame(const QString&, const QJsonObject& event)
{
    // Works on a copy, so the stored event gains no "kind". An event's own "kind" is overwritten
    // in the frame.
    QJsonObject frame = event;
    frame.insert(QStringLiteral("kind"), QStringLiteral("event"));
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

QByteArray TestConsole::encode(const QString& sessionId, const QJsonObject& event) const
{
    return m_encoder ? m_encoder(sessionId, event) : defaultFrame(sessionId, event);
}

// ---- pairing

QString TestConsole::generatePairingCode()
{
    // Leaves out I, O, 0 and 1, which are easily misread. bounded() excludes its upper limit, so
    // with 32 characters the index runs from 0 to 31.
    static const QLatin1String alphabet("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code;
    for (int i = 0; i < 8; ++i)
        code.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return code;
}

QString TestConsole::generatePassword()
{
    // Mixed case also drops the lowercase l, leaving 57 characters to draw from.
    static const QLatin1String alphabet("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 16; ++i)
        password.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return password;
}

} // namespace zuvex::console
