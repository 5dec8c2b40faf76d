/*
 * Frames of a chat arrive on a Socket, wait in its queue and are taken by receiveLoop, which
 * passes them through handleFrame to the update channel. Live events, catch-up pages and poll
 * pages share m_cursor, so an event that comes by two routes is yielded once. A broken or silent
 * connection leads to reconnect, which drops the socket, waits and calls connect, asking for what
 * follows the cursor. updates() creates the channel and opens the first connection; without a
 * channel, yield discards what it gets. Coroutines that use the stream after a wait first test a
 * LifeGuard watch, since it may be destroyed meanwhile.
 */
#include "ZuvexCore/Live/RelayStream.h"

#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Relay/TransportErrorText.h"
#include "ZuvexCore/Support/Logging.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QWebSocket>

#include <coroutine>
#include <deque>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

namespace {

// Longest stretch of decoding before the event loop gets a turn. It is tested between messages, so
// one large frame can still run past it.
constexpr std::chrono::milliseconds decodeSlice{20};
// What one read of a connection takes in: a catch-up comes in faster than it is decoded, and an
// unbounded read splits out every frame the connection holds in one go, keeping the window waiting.
constexpr qint64 readBufferBytes = 256 * 1024;

QString lostText()
{
    return u"сетевое соединение потеряно"_s;
}

// The failure for breaks the stream itself decides on: silence, a gap that could not be read, a
// requested reconnection. Its code is not authenticationRequired, so reconnect tries again.
RelayStream::Failure connectionLost()
{
    return {RelayStream::Failure::Code::connectionLost, lostText()};
}

// Translates socket errors into network reply errors, because transportErrorText words the latter.
// Errors without a counterpart here become the unknown one.
QNetworkReply::NetworkError asNetworkError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::NetworkError:
        return QNetworkReply::TemporaryNetworkFailureError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// Two codes get error cases of their own; the rest, an empty code included, travel as a server
// error with status 0, as a frame has no HTTP status.
RelayError errorFrameError(const QString& code)
{
    if (code == "unauthorized"_L1)
        return RelayError::unauthorized();
    if (code == "session_is_remote"_L1)
        return RelayError::sessionIsRemote();
    return RelayError::server(0, code);
}

// An empty result means that no usable state was sent: a state frame then yields nothing, while a
// synced frame falls back to idle.
std::optional<SessionState> stateFromWire(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return json::enumFromWire<SessionState>(*text);
}

// An unrecognised type becomes unknown instead of being dropped, so the event still reaches the
// consumer and the numbering keeps no hole.
RelayEventType eventTypeFromWire(const QString& text)
{
    return json::enumFromWire<RelayEventType>(text).value_or(RelayEventType::unknown);
}

} // namespace

// ---- one WebSocket connection

//! A connection and what it received, read by one receive loop. Qt's signals only queue and wake
//! the loop from the event loop, so no handler runs inside QWebSocket's own emissions.
class RelayStream::Socket
{
public:
    // Either text or bytes is filled, and binary tells which. Decoding bytes to text is left to
    // the receive loop.
    struct Message
    {
        bool binary = false;
        QString text;
        QByteArray bytes;
    };

    Socket(QNetworkRequest request, QNetworkAccessManager* manager, Clock* clock);
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket();

    void open();
    //! Drops the connection; the loop waiting on it wakes and finds it no longer current.
    void cancel();

    // A failure counts as ready too, so that the loop wakes for it; messages queued earlier are
    // still taken first.
    bool ready() const { return !m_queue.empty() || m_failure.has_value(); }
    bool hasMessages() const { return !m_queue.empty(); }
    std::optional<Message> take();
    const std::optional<Failure>& failure() const { return m_failure; }

    // Place for the one suspended receive loop. It is emptied before the loop is resumed, so a
    // handle is not resumed twice.
    std::coroutine_handle<> waiter;

private:
    void received(Message message);
    //! Lets the read buffer grow by a piece while a frame fills it whole-less.
    void makeRoomForFrame();
    void fail(Failure failure);
    void wake();
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    //! A refused handshake reaches us only as a generic error: ask the same URL once more over
    //! HTTP and read the status.
    void probeRefusal(Failure original);
    void concludeProbe(const QVariant& status, Failure original);

    QNetworkRequest m_request;
    QNetworkAccessManager* m_manager;
    Clock* m_clock;
    QWebSocket* m_webSocket;
    // Receiver of the signal connections and of the queued wake-ups; destroying it cancels both,
    // so none of them can reach a dead Socket.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    // The connection under the WebSocket, whose read buffer shows how much waits in it.
    QPointer<QAbstractSocket> m_transport;
    std::deque<Message> m_queue;
    // Set once: the first failure stays, and later errors do not overwrite it.
    std::optional<Failure> m_failure;
    std::unique_ptr<Clock::Timer> m_handshakeTimer;
    std::unique_ptr<Clock::Timer> m_probeTimer;
    QPointer<QNetworkReply> m_probe;
    bool m_opened = false;
    // While the HTTP probe runs, errors and disconnection of the WebSocket are ignored, because
    // the probe's answer decides the failure.
    bool m_probing = false;
    bool m_waking = false;
};

RelayStream::Socket::Socket(QNetworkRequest request, QNetworkAccessManager* manager, Clock* clock)
    : m_request(std::move(request))
    , m_manager(manager)
    , m_clock(clock)
    , m_webSocket(new QWebSocket)
{
    // Both limits are needed, since a message may be split over several frames. Going over one
    // closes the connection with CloseCodeTooMuchData, which onDisconnected reports in words of
    // its own.
    m_webSocket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    m_webSocket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    m_webSocket->setReadBufferSize(readBufferBytes);
    QObject* ctx = m_context.get();
    QObject::connect(m_webSocket, &QWebSocket::connected, ctx, [this] {
        m_opened = true;
        m_handshakeTimer.reset();
    });
    QObject::connect(m_webSocket, &QWebSocket::textMessageReceived, ctx, [this](const QString& text) {
        received(Message{false, text, {}});
    });
    QObject::connect(m_webSocket, &QWebSocket::binaryMessageReceived, ctx, [this](const QByteArray& bytes) {
        received(Message{true, {}, bytes});
    });
    QObject::connect(m_webSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), ctx, [this](QAbstractSocket::SocketError e) { onError(e); });
    QObject::connect(m_webSocket, &QWebSocket::disconnected, ctx, [this] { onDisconnected(); });
}

RelayStream::Socket::~Socket()
{
    // The context goes first, so that the abort below cannot call handlers of an object being
    // destroyed. The WebSocket has no parent and is deleted here, through deleteLater, in case one
    // of its own signals is still on the stack.
    m_context.reset();
    m_webSocket->disconnect();
    m_webSocket->abort();
    m_webSocket->deleteLater();
    if (m_probe) {
        m_probe->disconnect();
        m_probe->abort();
        m_probe->deleteLater();
    }
}

void RelayStream::Socket::open()
{
    m_handshakeTimer = m_clock->schedule(handshakeTimeout, [this] {
        if (m_opened || m_failure)
            return;
        // The failure is recorded before the abort: the disconnection that abort brings about then
        // finds m_failure set and cannot replace the timeout.
        fail({Failure::Code::other, transportErrorText(QNetworkReply::TimeoutError)});
        m_webSocket->abort();
    });
    m_webSocket->open(m_request);
    // The connection is the WebSocket's child from here on. Without it no full buffer could be
    // told apart, so reads go uncapped rather than let a large frame wait for ever.
    m_transport = m_webSocket->findChild<QAbstractSocket*>();
    if (!m_transport) {
        m_webSocket->setReadBufferSize(0);
        return;
    }
    // Queued behind the WebSocket's own queued reading of the same bytes, so it looks at what that
    // reading left.
    QObject::connect(m_transport, &QIODevice::readyRead, m_context.get(), [this] { makeRoomForFrame(); },
                     Qt::QueuedConnection);
}

// A frame is taken out of the read buffer only once it is whole there. What the WebSocket's reading
// leaves is the start of a frame; when it fills the buffer, the frame is larger than the buffer and
// would wait there for ever: the buffer grows by a piece at a time until the frame is in, and goes
// back to its size with the next message.
void RelayStream::Socket::makeRoomForFrame()
{
    // With 262144 bytes waiting at that size, the limit becomes 524288, and with 524288 waiting,
    // 786432, enough for a frame of 600000 bytes. A size of 0 means uncapped reading and is left
    // alone.
    const qint64 size = m_webSocket->readBufferSize();
    if (m_transport && size > 0 && m_transport->bytesAvailable() >= size)
        m_webSocket->setReadBufferSize(size + readBufferBytes);
}

void RelayStream::Socket::cancel()
{
    // Recording a failure wakes the loop through the context, which is why the context is kept
    // here while the WebSocket's signals to it are cut before the abort. A failure already present
    // is left as it is.
    if (!m_failure)
        fail({Failure::Code::other, transportErrorText(QNetworkReply::OperationCanceledError)});
    m_webSocket->disconnect(m_context.get());
    m_webSocket->abort();
    if (m_probe) {
        m_probe->disconnect();
        m_probe->abort();
    }
}

std::optional<RelayStream::Socket::Message> RelayStream::Socket::take()
{
    if (m_queue.empty())
        return std::nullopt;
    Message message = std::move(m_queue.front());
    m_queue.pop_front();
    return message;
}

void RelayStream::Socket::received(Message message)
{
    // A whole message has come out, so a buffer enlarged for it shrinks back. Without a transport
    // the reads stay uncapped.
    if (m_transport)
        m_webSocket->setReadBufferSize(readBufferBytes);
    m_queue.push_back(std::move(message));
    wake();
}

// Ends both timers, so neither can report a second failure later. The queue is not cleared: what
// came in before the break can still be read.
void RelayStream::Socket::fail(Failure failure)
{
    if (m_failure)
        return;
    m_failure = std::move(failure);
    m_handshakeTimer.reset();
    m_probeTimer.reset();
    wake();
}

void RelayStream::Socket::wake()
{
    // One wake-up on its way serves every message that arrives before it runs.
    if (!waiter || m_waking)
        return;
    m_waking = true;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            // Both the flag and the slot are cleared before resuming, because the loop may suspend
            // again and need a new wake-up before resume() returns.
            m_waking = false;
            if (const auto h = std::exchange(waiter, {}))
                h.resume();
        },
        Qt::QueuedConnection);
}

// A refusal before the handshake completed may hide a rejected login, so it is probed first; other
// errors are final at once.
void RelayStream::Socket::onError(QAbstractSocket::SocketError error)
{
    if (m_failure || m_probing)
        return;
    const Failure failure{Failure::Code::other, transportErrorText(asNetworkError(error))};
    if (!m_opened && error == QAbstractSocket::ConnectionRefusedError)
        probeRefusal(failure);
    else
        fail(failure);
}

void RelayStream::Socket::onDisconnected()
{
    if (m_failure || m_probing)
        return;
    if (m_webSocket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        fail({Failure::Code::other, u"кадр больше допустимого размера"_s});
    else
        fail({Failure::Code::other, transportErrorText(QNetworkReply::RemoteHostClosedError)});
}

void RelayStream::Socket::probeRefusal(Failure original)
{
    m_probing = true;
    QUrl url = m_request.url();
    url.setScheme(url.scheme() == "ws"_L1 ? u"http"_s : u"https"_s);
    QNetworkRequest probe(url);
    probe.setRawHeader("Authorization", m_request.rawHeader("Authorization"));
    // A handshake of its own, so that the console answers it as it answered the socket.
    probe.setRawHeader("Upgrade", "websocket");
    probe.setRawHeader("Connection", "Upgrade");
    probe.setRawHeader("Sec-WebSocket-Version", "13");
    // A WebSocket handshake key is 16 random bytes in base64, which makes 24 characters.
    QByteArray key(16, Qt::Uninitialized);
    for (char& c : key)
        c = char(QRandomGenerator::global()->bounded(256));
    probe.setRawHeader("Sec-WebSocket-Key", key.toBase64());
    m_probe = m_manager->get(probe);
    QObject* ctx = m_context.get();
    // Connected to both signals: the status is usually known with the headers, without waiting for
    // a body. Whichever comes first concludes, and m_probing turns the other away.
    auto conclude = [this, original] {
        if (m_probe)
            concludeProbe(m_probe->attribute(QNetworkRequest::HttpStatusCodeAttribute), original);
    };
    QObject::connect(m_probe, &QNetworkReply::metaDataChanged, ctx, conclude);
    QObject::connect(m_probe, &QNetworkReply::finished, ctx, conclude);
    // A probe without an answer must not hold up the stream: after 15 seconds the empty status
    // lets the original failure stand.
    m_probeTimer = m_clock->schedule(15s, [this, original] { concludeProbe({}, original); });
}

void RelayStream::Socket::concludeProbe(const QVariant& status, Failure original)
{
    if (!m_probing)
        return;
    m_probing = false;
    if (QNetworkReply* reply = m_probe.data()) {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
    // A 401 alone becomes authenticationRequired, on which reconnect stops for good. A 503, for
    // example, keeps the original failure, and the stream tries again.
    if (status.isValid() && status.toInt() == 401)
        fail({Failure::Code::authenticationRequired, u"сервер не принял вход (401)"_s});
    else
        fail(std::move(original));
}

namespace {

// Suspends unconditionally and leaves the handle in the socket's slot. That loses no message
// because the loop tests ready() just before, on the thread that also fills the queue.
struct SocketAwaiter
{
    std::coroutine_handle<>* slot;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { *slot = handle; }
    void await_resume() const {}
};

} // namespace

// ---- the stream

std::chrono::milliseconds RelayStream::backoff(qint64 attempt)
{
    if (attempt < 1)
        attempt = 1;
    if (attempt >= 6)
        return 15000ms;
    // Attempts 1 to 5 wait 500, 1000, 2000, 4000 and 8000 ms. From the sixth on the wait stays at
    // 15000 ms, which also keeps the shift small.
    return std::chrono::milliseconds(500LL << (attempt - 1));
}

RelayStream::RelayStream(RelayEndpoint endpoint, QString token, QString sessionId, qint64 cursor, UrlSession* session,
                         Clock* clock)
    : m_endpoint(std::move(endpoint))
    , m_token(std::move(token))
    , m_sessionId(std::move(sessionId))
    , m_session(session)
    , m_clock(clock)
    , m_cursor(cursor)
    , m_lastFrameAt(clock->now())
{
}

RelayStream::~RelayStream()
{
    // Coroutines resumed from here on find the stream gone and end.
    m_life.release();
    m_stopped = true;
    cancelTasks();
    m_lifeToken.cancel();
    // The receive loop holds the socket too, so it outlives this pointer; the wake-up comes later
    // from the event loop, and the loop then finds its watch false.
    if (auto socket = std::exchange(m_socket, nullptr))
        socket->cancel();
    if (auto channel = std::exchange(m_continuation, nullptr))
        StreamUpdates::detach(channel);
}

QString RelayStream::logPrefix() const
{
    return u"разговор "_s + m_sessionId.left(8) + u": "_s;
}

// Built anew for each connection from the current cursor: at cursor 42 it carries since=42, so a
// reconnection continues where delivery stopped.
QUrl RelayStream::socketURL() const
{
    const RelayEndpoint base(m_endpoint.webSocketURL());
    return base.url(u"/ws/session/"_s + RelayAPI::pathId(m_sessionId), {{u"since"_s, QString::number(m_cursor)}});
}

void RelayStream::yield(StreamUpdate update)
{
    if (m_continuation)
        StreamUpdates::yield(m_continuation, std::move(update));
}

bool RelayStream::hasBacklog() const
{
    return m_socket && m_socket->hasMessages();
}

StreamUpdates RelayStream::updates()
{
    if (m_continuation)
        StreamUpdates::detach(m_continuation);
    // The channel may call back after the stream is gone, so the callback tests a watch before it
    // touches the stream.
    const LifeGuard::Watch watch = m_life.watch();
    m_continuation = StreamUpdates::makeChannel([this, watch] {
        if (watch)
            stop();
    });
    StreamUpdates consumer(m_continuation);
    connect();
    return consumer;
}

void RelayStream::connect()
{
    if (m_stopped)
        return;
    QNetworkRequest request(socketURL());
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    m_socket = std::make_shared<Socket>(request, m_session->manager(), m_clock);
    // Both values start afresh with the socket: the watchdog asks whether this connection brought
    // a frame, and the heartbeat must not count silence left over from the previous one.
    m_gotFrame = false;
    m_lastFrameAt = m_clock->now();
    m_socket->open();

    // A watchdog replaced here runs its check at once, against the new socket.
    if (auto old = std::exchange(m_watchdogTask, CancellationToken{}))
        old->cancel();
    watchdog(*m_watchdogTask);

    if (m_pumpTask)
        m_pumpTask->cancel();
    // Must be set before receiveLoop is called: a QCoro task starts running at once, and the loop
    // copies this token in its first steps.
    m_pumpTask = CancellationToken{};
    receiveLoop(m_socket);

    startHeartbeat();
}

QCoro::Task<void> RelayStream::receiveLoop(std::shared_ptr<Socket> socket)
{
    const LifeGuard::Watch watch = m_life.watch();
    const CancellationToken task = *m_pumpTask;
    std::chrono::milliseconds turnStart = m_clock->now();
    while (!m_stopped) {
        while (!socket->ready()) {
            SocketAwaiter awaiter{&socket->waiter};
            co_await awaiter;
            if (!watch)
                co_return;
            turnStart = m_clock->now();
        }
        // A backlog read in one go (a long catch-up) is decoded in slices, with the event loop's
        // turn between them, so that the window and the consumer of the updates keep going.
        if (m_clock->now() - turnStart >= decodeSlice) {
            auto turn = yieldToEventLoop();
            co_await turn;
            if (!watch)
                co_return;
            turnStart = m_clock->now();
            // Goes back to the top, because the stream may have been stopped during that turn.
            continue;
        }
        // The queue is emptied before the failure is looked at, so frames that arrived ahead of
        // the break are not lost.
        std::optional<Socket::Message> message = socket->take();
        if (!message) {
            // If the socket was replaced or dropped, whoever did so is in charge of reconnecting,
            // and a second reconnection from here would compete with it.
            if (!m_stopped && socket == m_socket) {
                Failure failure = *socket->failure();
                auto reconnectCall = reconnect(std::move(failure), task);
                co_await reconnectCall;
            }
            co_return;
        }
        // Leftover messages of a dropped socket are discarded; the next connection asks for events
        // after the cursor anyway.
        if (socket != m_socket)
            co_return;
        // Counted before decoding, so even an unreadable frame proves that the connection
        // delivers.
        m_gotFrame = true;
        ++m_frameCount;
        m_lastFrameAt = m_clock->now();
        // The first frame after a break, not the opened socket, ends the run of attempts: back-off
        // starts over and the consumer hears that the connection is back.
        if (m_attempt != 0) {
            m_attempt = 0;
            yield(StreamUpdate::connection(true));
        }
        // Emptied before cancelling, so that isPolling() is already false when the poll loop
        // wakes. Live frames make polling needless.
        if (auto poll = std::exchange(m_pollTask, std::nullopt))
            poll->cancel();

        // Named: g++ 12 mishandles a temporary argument of an awaited call.
        QString text = message->binary ? QString::fromUtf8(message->bytes) : std::move(message->text);
        message.reset();
        auto handleFrameCall = handleFrame(std::move(text), task);
        co_await handleFrameCall;
        if (!watch)
            co_return;
    }
}

QCoro::Task<void> RelayStream::handleFrame(QString text, CancellationToken task)
{
    Frame frame;
    try {
        frame = json::decodeBytes<Frame>(text.toUtf8());
    } catch (const JsonDecodeError&) {
        // A frame that cannot be read is dropped and the cursor stays. If event 11 is lost this
        // way at cursor 10, event 12 reveals the gap and handleEvent fetches 11 over HTTP.
        qCCritical(feedLog).noquote() << logPrefix() + u"кадр не разобран, "_s
                + QString::number(text.toUtf8().size()) + u" байт"_s;
        co_return;
    }

    if (frame.kind == "event"_L1) {
        auto handleEventCall = handleEvent(std::move(frame), task);
        co_await handleEventCall;
    } else if (frame.kind == "ephemeral"_L1) {
        handleEphemeral(frame);
    } else if (frame.kind == "state"_L1) {
        if (const auto state = stateFromWire(frame.state))
            yield(StreamUpdate::state(*state));
    } else if (frame.kind == "synced"_L1) {
        std::optional<qint64> replacedAt;
        // The cursor moves up, not down. At cursor 50, a lastSeq of 60 moves it to 60; a lastSeq
        // of 30 leaves it at 50 and passes 30 on as replacedAt; 50 changes nothing.
        if (frame.lastSeq && *frame.lastSeq > m_cursor)
            m_cursor = *frame.lastSeq;
        else if (frame.lastSeq && *frame.lastSeq < m_cursor)
            replacedAt = frame.lastSeq;
        yield(StreamUpdate::synced(m_cursor, stateFromWire(frame.state).value_or(SessionState::idle), replacedAt));
        yield(StreamUpdate::connection(true));
    } else if (frame.kind == "error"_L1) {
        yield(StreamUpdate::failed(errorFrameError(frame.error.value_or(QString()))));
    }
    // "pong", "tick" and unknown kinds only count as traffic.
}

QCoro::Task<void> RelayStream::handleEvent(Frame frame, CancellationToken task)
{
    if (!frame.seq || !frame.type)
        co_return;
    const qint64 seq = *frame.seq;
    // Already delivered, by a catch-up or a poll for instance, so it is skipped.
    if (seq <= m_cursor)
        co_return;

    // At cursor 10, event 14 means that 11 to 13 are missing, and they are read first to keep the
    // order. At cursor 0 there is nothing to measure a gap from, so the event is taken as it
    // comes.
    if (m_cursor > 0 && m_cursor + 1 < seq) {
        const LifeGuard::Watch watch = m_life.watch();
        qCInfo(feedLog).noquote() << logPrefix() + u"пропуск "_s + QString::number(m_cursor + 1) + u"…"_s
                + QString::number(seq - 1) + u", дочитываю"_s;
        // The console's page may end before the gap does: read on while pages bring something.
        bool ok = true;
        while (ok && m_cursor < seq - 1) {
            const qint64 before = m_cursor;
            auto catchUpCall = catchUp(m_cursor);
            ok = co_await catchUpCall;
            if (!watch)
                co_return;
            // A page that brought nothing new ends the reading, or the loop would ask for it for
            // ever. The gap is then accepted and the event delivered.
            if (m_cursor == before)
                break;
        }
        // The event in hand is given up without moving the cursor, so the next connection asks for
        // it again together with the gap.
        if (!ok) {
            qCCritical(feedLog).noquote() << logPrefix() + u"дочитать пропуск не вышло, переподключаюсь с "_s
                    + QString::number(m_cursor);
            Failure lost = connectionLost();
            auto reconnectCall = reconnect(std::move(lost), task);
            co_await reconnectCall;
            co_return;
        }
        // The last page may have reached past the gap and delivered this very event.
        if (m_cursor >= seq)
            co_return;
    }

    m_cursor = seq;
    RelayEvent event;
    event.seq = seq;
    event.type = eventTypeFromWire(*frame.type);
    event.payload = frame.payload ? std::move(*frame.payload) : JSONValue();
    // An event without a time gets the local clock's, in milliseconds since the epoch.
    event.ts = frame.ts ? *frame.ts : double(QDateTime::currentMSecsSinceEpoch());
    yield(StreamUpdate::event(std::move(event)));
}

// These pieces carry no sequence number and leave the cursor alone, so one lost in a break is not
// fetched again. A delta without text yields an empty string.
void RelayStream::handleEphemeral(const Frame& frame)
{
    if (!frame.event)
        return;
    const JSONValue& event = *frame.event;
    const std::optional<QString> type = event.stringValue(u"type"_s);
    if (!type)
        return;
    if (*type == "text_delta"_L1) {
        yield(StreamUpdate::textDelta(event.stringValue(u"text"_s).value_or(QString())));
    } else if (*type == "thinking_delta"_L1) {
        yield(StreamUpdate::thinkingDelta(event.stringValue(u"text"_s).value_or(QString())));
    } else if (*type == "state"_L1) {
        if (const auto state = stateFromWire(event.stringValue(u"state"_s)))
            yield(StreamUpdate::state(*state));
    }
}

// Relies on ascending numbers: once 12 is delivered, an 11 further on in the list is skipped as
// old.
void RelayStream::deliver(const QList<RelayEvent>& events)
{
    for (const RelayEvent& event : events) {
        if (m_cursor < event.seq) {
            m_cursor = event.seq;
            yield(StreamUpdate::event(event));
        }
    }
}

// ---- recovery

void RelayStream::cancelTasks()
{
    // These tokens are cancelled but not emptied, so isPolling() can stay true after a stop.
    for (std::optional<CancellationToken>* task : {&m_heartbeatTask, &m_pumpTask, &m_pollTask})
        if (*task)
            (*task)->cancel();
    if (auto watchdog = std::exchange(m_watchdogTask, std::nullopt))
        watchdog->cancel();
}

void RelayStream::stop()
{
    // Set before the tasks are cancelled: a cancelled watchdog still makes its check, and this
    // flag keeps it from starting to poll.
    m_stopped = true;
    cancelTasks();
    if (auto socket = std::exchange(m_socket, nullptr))
        socket->cancel();
    // Taken out of the member first, so a repeated stop() finds no channel to finish.
    if (auto channel = std::exchange(m_continuation, nullptr))
        StreamUpdates::finish(channel);
}

QCoro::Task<void> RelayStream::reconnect(Failure failure, CancellationToken task)
{
    const LifeGuard::Watch watch = m_life.watch();
    qCInfo(feedLog).noquote() << logPrefix() + u"переподключение с "_s + QString::number(m_cursor) + u" — "_s
            + failure.description;
    if (m_heartbeatTask)
        m_heartbeatTask->cancel();
    if (auto socket = std::exchange(m_socket, nullptr))
        socket->cancel();
    // Later failures of the same run stay quiet, so the consumer gets one false and then one true
    // when frames return.
    if (++m_attempt == 1)
        yield(StreamUpdate::connection(false));
    // Repeating a rejected login would not help. The failure is yielded before stop(), which gives
    // up the channel.
    if (failure.code == Failure::Code::authenticationRequired) {
        yield(StreamUpdate::failed(RelayError::unauthorized()));
        stop();
        co_return;
    }
    // A single short break passes without polling; from the second failure on, polling keeps the
    // chat moving while the socket is away.
    if (m_attempt >= 2)
        startPolling();
    const std::chrono::milliseconds wait = backoff(m_attempt);
    auto sleep = sleepFor(m_clock, wait, task);
    co_await sleep;
    if (!watch)
        co_return;
    // A wait cut short also arrives here, so it is m_stopped, not the token, that prevents a
    // connection after stop().
    if (!m_stopped)
        connect();
}

// Reads one page after the given number. True means the request succeeded, even with an empty
// page, so handleEvent compares the cursor to see progress.
QCoro::Task<bool> RelayStream::catchUp(qint64 from)
{
    const LifeGuard::Watch watch = m_life.watch();
    RelayAPI api(m_endpoint, m_token, m_session);
    RelayAPI::EventPage page;
    try {
        auto eventsCall = api.events(m_sessionId, from);
        page = co_await eventsCall;
    } catch (const std::exception&) {
        co_return false;
    }
    if (!watch)
        co_return false;
    deliver(page.events);
    co_return true;
}

QCoro::Task<void> RelayStream::pollOnce()
{
    const LifeGuard::Watch watch = m_life.watch();
    RelayAPI api(m_endpoint, m_token, m_session);
    std::optional<RelayAPI::EventPage> page;
    bool unauthorized = false;
    try {
        auto eventsCall = api.events(m_sessionId, m_cursor);
        page = co_await eventsCall;
    } catch (const RelayError& e) {
        unauthorized = e.kind() == RelayError::Case::unauthorized;
    } catch (const std::exception&) {
    }
    if (!watch)
        co_return;
    // The state is yielded with each page, even one without events. Errors other than unauthorized
    // are passed over, and the next round asks again.
    if (page) {
        deliver(page->events);
        yield(StreamUpdate::state(page->state));
    } else if (unauthorized) {
        yield(StreamUpdate::failed(RelayError::unauthorized()));
        stop();
    }
}

// The token is not tested after the wait, so cancelling brings the check forward instead of
// dropping it.
QCoro::Task<void> RelayStream::watchdog(CancellationToken token)
{
    const LifeGuard::Watch watch = m_life.watch();
    auto sleep = sleepFor(m_clock, watchdogDelay, token);
    co_await sleep;
    if (watch)
        pollIfSilent();
}

void RelayStream::pollIfSilent()
{
    if (!m_gotFrame)
        startPolling();
}

void RelayStream::startPolling()
{
    if (m_stopped || isPolling())
        return;
    // Set before pollLoop, which starts at once and would end if isPolling() were still false.
    m_pollTask = CancellationToken{};
    pollLoop(*m_pollTask);
}

QCoro::Task<void> RelayStream::pollLoop(CancellationToken token)
{
    const LifeGuard::Watch watch = m_life.watch();
    while (true) {
        // The token tells this loop from a newer one: after polling has ended and begun again,
        // isPolling() is true, but the old token stays cancelled.
        if (token.isCancelled() || !watch || m_stopped || !isPolling())
            co_return;
        auto pollOnceCall = pollOnce();
        co_await pollOnceCall;
        if (!watch)
            co_return;
        auto sleep = sleepFor(m_clock, pollInterval, token);
        co_await sleep;
    }
}

void RelayStream::startHeartbeat()
{
    if (m_heartbeatTask)
        m_heartbeatTask->cancel();
    m_heartbeatTask = CancellationToken{};
    heartbeat(*m_heartbeatTask);
}

QCoro::Task<void> RelayStream::heartbeat(CancellationToken token)
{
    const LifeGuard::Watch watch = m_life.watch();
    while (!token.isCancelled()) {
        auto sleep = sleepFor(m_clock, heartbeatInterval, token);
        co_await sleep;
        // A cancelled wait means a reconnection or a stop took over.
        if (!watch || m_stopped || token.isCancelled())
            co_return;
        // With no frame after connecting, the checks at 10 to 40 seconds pass and the one at 50
        // reconnects, as 50 exceeds the limit of 45. Without a socket, a reconnection is already
        // under way.
        if (m_socket && m_clock->now() - m_lastFrameAt > silenceLimit) {
            Failure lost = connectionLost();
            auto reconnectCall = reconnect(std::move(lost), token);
            co_await reconnectCall;
            if (!watch)
                co_return;
        }
    }
}

void RelayStream::scheduleFramesCheck()
{
    if (m_stopped || isPolling())
        return;
    // Takes the count as it stands after the command. While polling runs no check is needed, since
    // answers arrive that way.
    framesCheck(m_frameCount);
}

QCoro::Task<void> RelayStream::framesCheck(qint64 count)
{
    const LifeGuard::Watch watch = m_life.watch();
    // Uses the stream's own token, so a reconnection in between does not cut the wait short.
    auto sleep = sleepFor(m_clock, framesCheckDelay, m_lifeToken);
    co_await sleep;
    if (watch) {
        auto checkCall = checkFramesArrived(count);
        co_await checkCall;
    }
}

QCoro::Task<void> RelayStream::checkFramesArrived(qint64 since)
{
    // One frame of whatever kind since the command is proof enough that the socket works.
    if (m_stopped || isPolling() || m_frameCount != since)
        co_return;
    // Polling starts before the reconnection, so the answer to the command can show up during the
    // back-off.
    startPolling();
    Failure lost = connectionLost();
    auto reconnectCall = reconnect(std::move(lost), m_lifeToken);
    co_await reconnectCall;
}

QCoro::Task<void> RelayStream::reconnectNow()
{
    if (m_stopped)
        co_return;
    // The reconnection then counts as the first attempt: it waits at most 500 ms, reports the lost
    // connection and does not itself start polling.
    m_attempt = 0;
    Failure lost = connectionLost();
    auto reconnectCall = reconnect(std::move(lost), m_lifeToken);
    co_await reconnectCall;
}

// ---- commands

QCoro::Task<void> RelayStream::sendPrompt(QString text)
{
    // A prompt should set frames moving, so a check follows. If the call throws, the exception
    // passes to the caller and no check is scheduled.
    const LifeGuard::Watch watch = m_life.watch();
    RelayAPI api(m_endpoint, m_token, m_session);
    auto promptCall = api.prompt(m_sessionId, text);
    co_await promptCall;
    if (watch)
        scheduleFramesCheck();
}

QCoro::Task<void> RelayStream::decidePermission(QString requestId, PermissionDecision decision)
{
    // Nothing of the stream is used after the wait, so no watch is needed, and no frames check
    // follows.
    RelayAPI api(m_endpoint, m_token, m_session);
    auto decideCall = api.decide(m_sessionId, requestId, decision);
    co_await decideCall;
}

QCoro::Task<void> RelayStream::answerQuestion(QString requestId, QString answer)
{
    const LifeGuard::Watch watch = m_life.watch();
    RelayAPI api(m_endpoint, m_token, m_session);
    auto answerCall = api.answer(m_sessionId, requestId, answer);
    co_await answerCall;
    if (watch)
        scheduleFramesCheck();
}

QCoro::Task<void> RelayStream::interrupt()
{
    RelayAPI api(m_endpoint, m_token, m_session);
    auto interruptCall = api.interrupt(m_sessionId);
    co_await interruptCall;
}

} // namespace zuvex
