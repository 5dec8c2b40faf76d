#pragma once

#include "ZuvexCore/Live/StreamUpdates.h"
#include "ZuvexCore/Relay/PermissionDecision.h"
#include "ZuvexCore/Relay/RelayEndpoint.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/Support/Json.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace zuvex {

//! Follows one chat live over the console's WebSocket and turns its frames into updates; refills
//! gaps over HTTP, reconnects with back-off, and polls while the socket is not delivering.
//! Everything runs on the thread that owns the stream; its coroutines end when it is destroyed.
class RelayStream final
{
public:
    //! One WebSocket frame as the console sends it.
    struct Frame
    {
        QString kind;
        std::optional<qint64> seq;
        std::optional<QString> type;
        std::optional<JSONValue> payload;
        std::optional<double> ts;
        std::optional<JSONValue> event;
        std::optional<QString> state;
        std::optional<qint64> lastSeq;
        std::optional<QString> error;
        bool operator==(const Frame&) const = default;
    };

    //! Why a connection ended, as far as the stream cares.
    struct Failure
    {
        enum class Code { connectionLost, authenticationRequired, other };
        Code code = Code::other;
        QString description; //!< for the log
    };

    static constexpr std::chrono::milliseconds watchdogDelay{5000};
    static constexpr std::chrono::milliseconds heartbeatInterval{10000};
    static constexpr std::chrono::milliseconds silenceLimit{45000};
    static constexpr std::chrono::milliseconds pollInterval{2000};
    static constexpr std::chrono::milliseconds framesCheckDelay{4000};
    static constexpr std::chrono::milliseconds handshakeTimeout{60000};
    static constexpr qint64 maxMessageBytes = 32 * 1024 * 1024;

    //! The wait before reconnecting after `attempt` failures (at least 1).
    static std::chrono::milliseconds backoff(qint64 attempt);

    //! HTTP calls go through `session`; the socket's timing and every wait run on `clock`.
    RelayStream(RelayEndpoint endpoint, QString token, QString sessionId, qint64 cursor,
                UrlSession* session = UrlSession::quick(), Clock* clock = Clock::system());
    RelayStream(const RelayStream&) = delete;
    RelayStream& operator=(const RelayStream&) = delete;
    ~RelayStream();

    //! The update sequence; opens the first connection. Called once per stream.
    StreamUpdates updates();
    //! Ends the stream for good; harmless when repeated.
    void stop();
    //! Drops the connection and connects again after the first back-off step (after a wake-up).
    QCoro::Task<void> reconnectNow();

    // ---- commands: each throws the console client's RelayError unchanged

    QCoro::Task<void> sendPrompt(QString text);
    QCoro::Task<void> decidePermission(QString requestId, PermissionDecision decision);
    QCoro::Task<void> answerQuestion(QString requestId, QString answer);
    QCoro::Task<void> interrupt();

    // ---- state, for the owner and for tests

    const QString& sessionId() const { return m_sessionId; }
    qint64 cursor() const { return m_cursor; }
    qint64 attempt() const { return m_attempt; }
    qint64 frameCount() const { return m_frameCount; }
    bool isStopped() const { return m_stopped; }
    bool isPolling() const { return m_pollTask.has_value(); }
    bool hasSocket() const { return bool(m_socket); }
    //! Frames received and not yet read into updates (a catch-up still coming in).
    bool hasBacklog() const;
    //! The URL of the next connection.
    QUrl socketURL() const;

private:
    class Socket;

    void connect();
    QCoro::Task<void> receiveLoop(std::shared_ptr<Socket> socket);
    QCoro::Task<void> handleFrame(QString text, CancellationToken task);
    QCoro::Task<void> handleEvent(Frame frame, CancellationToken task);
    void handleEphemeral(const Frame& frame);
    //! Runs in the caller's task: `task` cut short its back-off wait.
    QCoro::Task<void> reconnect(Failure failure, CancellationToken task);
    QCoro::Task<bool> catchUp(qint64 from);
    //! Yields the events above the cursor, advancing it.
    void deliver(const QList<RelayEvent>& events);
    void yield(StreamUpdate update);

    QCoro::Task<void> watchdog(CancellationToken token);
    void pollIfSilent();
    void startPolling();
    QCoro::Task<void> pollLoop(CancellationToken token);
    QCoro::Task<void> pollOnce();
    void startHeartbeat();
    QCoro::Task<void> heartbeat(CancellationToken token);
    void scheduleFramesCheck();
    QCoro::Task<void> framesCheck(qint64 count);
    QCoro::Task<void> checkFramesArrived(qint64 since);

    //! Cancels the heartbeat, the receive loop, the polling and the watchdog.
    void cancelTasks();
    QString logPrefix() const;

    RelayEndpoint m_endpoint;
    QString m_token;
    QString m_sessionId;
    UrlSession* m_session;
    Clock* m_clock;

    std::shared_ptr<Socket> m_socket;
    qint64 m_cursor;
    std::shared_ptr<StreamUpdates::Channel> m_continuation;
    std::optional<CancellationToken> m_pumpTask;
    std::optional<CancellationToken> m_heartbeatTask;
    qint64 m_attempt = 0;
    bool m_stopped = false;
    // Set from the start of polling until a frame arrives; a stop only cancels it.
    std::optional<CancellationToken> m_pollTask;
    bool m_gotFrame = false;
    std::optional<CancellationToken> m_watchdogTask;
    qint64 m_frameCount = 0;
    std::chrono::milliseconds m_lastFrameAt;

    // The tasks nothing else cancels end with the stream.
    CancellationToken m_lifeToken;
    LifeGuard m_life;
};

BOOST_DESCRIBE_STRUCT(RelayStream::Frame, (), (kind, seq, type, payload, ts, event, state, lastSeq, error))

} // namespace zuvex
