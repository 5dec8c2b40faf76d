#pragma once

#include "ZuvexCore/Cabinet/AttachmentAPI.h"
#include "ZuvexCore/Live/FeedRow.h"
#include "ZuvexCore/Live/RelayCredentials.h"
#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Live/StreamUpdate.h"
#include "ZuvexCore/Live/StreamUpdates.h"
#include "ZuvexCore/Live/SubagentRun.h"
#include "ZuvexCore/Relay/ContextFill.h"
#include "ZuvexCore/Relay/PendingPermission.h"
#include "ZuvexCore/Relay/PendingQuestion.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/Relay/PermissionDecision.h"
#include "ZuvexCore/Relay/PermissionMode.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Relay/RelayEvent.h"
#include "ZuvexCore/Relay/RelaySession.h"
#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Guarded.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zuvex {

class RelayStream;
class UrlSession;

//! The live engine behind one open chat: loads its history, follows its stream, carries the
//! user's commands, reports finished turns and requests, and checks the feed after every turn.
//! Lives on the GUI thread. Once stopped or destroyed, nothing it awaited changes it any more.
class SessionController final : public QObject
{
    Q_OBJECT

public:
    //! The agent's turn has ended.
    struct Finish
    {
        QString sessionId;
        //! The chat's title, or "Разговор" without one.
        QString title;
        //! How the turn ended, in one line.
        QString summary;
        //! The turn ended with an error event.
        bool failed = false;

        bool operator==(const Finish&) const = default;
    };

    //! The agent waits for the user: a permission request or a question.
    struct Attention
    {
        enum class Kind { question, permission };

        QString sessionId;
        QString title;
        Kind kind = Kind::question;
        //! The request to answer.
        QString requestId;
        //! The question, or the tool the agent wants to use.
        QString text;
        //! The answer labels of a question, in order; empty for a permission request.
        QStringList options;

        bool operator==(const Attention&) const = default;
    };

    using FinishHandler = std::function<void(const Finish&)>;
    using AttentionHandler = std::function<void(const Attention&)>;
    //! The wall clock: dates live rows and tells how old an event is.
    using Now = std::function<QDateTime()>;

    //! Requests go through `urlSession`; the pauses between attempts and the stream's waits run on
    //! `clock`. Both must outlive the controller.
    SessionController(RelaySession session, RelayCredentials credentials, UrlSession* urlSession, Clock* clock,
                      QObject* parent = nullptr);
    SessionController(RelaySession session, RelayCredentials credentials, QObject* parent = nullptr);
    ~SessionController() override;

    // ---- observed state

    const RelaySession& session() const { return m_session; }
    //! The clock its waits run on, which the chat screen's own timing shares.
    Clock* clock() const { return m_clock; }
    //! The chat's rows and everything reduced from its events; its own signals say what changed.
    SessionFeed* feed() const { return m_feed; }
    bool isConnected() const { return m_isConnected; }
    //! The history load has ended, successfully or not.
    bool loaded() const { return m_loaded; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    //! Prompts handed over while the agent was working; only shown, never sent again.
    const QStringList& queued() const { return m_queued; }
    //! Seqs applied from the stream since the last check point.
    const QSet<qint64>& liveSeqs() const { return m_liveSeqs; }
    //! The feed cursor up to which the feed was last confirmed against the console.
    qint64 verifiedUpTo() const { return m_verifiedUpTo; }
    bool verifying() const { return m_verifying; }
    const RelayCredentials& credentials() const { return m_credentials; }
    RelayAPI& api() const { return *m_api; }
    //! The stream of the running listen loop, or null.
    RelayStream* stream() const { return m_stream.get(); }
    //! The history load or the listen loop runs.
    bool isListening() const { return m_listenToken.has_value(); }

    const FinishHandler& onFinish() const { return m_onFinish; }
    void setOnFinish(FinishHandler handler) { m_onFinish = std::move(handler); }
    const AttentionHandler& onAttention() const { return m_onAttention; }
    void setOnAttention(AttentionHandler handler) { m_onAttention = std::move(handler); }

    void setNow(Now now);

    // ---- views of the feed

    const QList<FeedRow>& rows() const { return m_feed->rows(); }
    const QList<SubagentRun>& agents() const { return m_feed->agents(); }
    QList<FeedRow> topLevelRows() const { return m_feed->topLevelRows(); }
    QList<FeedRow> childRows(const QString& parentId) const { return m_feed->childRows(parentId); }
    std::optional<SubagentRun> agent(const QString& id) const { return m_feed->agent(id); }
    const QList<PendingPermission>& pendingPermissions() const { return m_feed->pendingPermissions(); }
    const std::optional<PendingQuestion>& pendingQuestion() const { return m_feed->pendingQuestion(); }
    SessionState state() const { return m_feed->state(); }
    const std::optional<ContextFill>& context() const { return m_feed->context(); }
    //! The agent is running or waits for a permission.
    bool isWorking() const;

    // ---- life cycle

    //! Loads the history, then follows the stream; does nothing while that already runs.
    void start();
    //! Ends the listen loop and the stream; the feed and the rest of the state stay.
    void stop();

    // ---- commands: none throws, a failure lands in lastError

    //! Restarts the stream's socket, or starts listening when nothing runs.
    void reconnect();
    //! True when the prompt reached the console.
    QCoro::Task<bool> send(QString text);
    QCoro::Task<void> decidePermission(PendingPermission permission, PermissionDecision decision);
    QCoro::Task<void> answerQuestion(PendingQuestion question, QString answer);
    QCoro::Task<void> interrupt();
    QCoro::Task<void> setModel(QString model);
    QCoro::Task<void> setEffort(QString effort);
    QCoro::Task<void> setPermissionMode(PermissionMode mode);
    QCoro::Task<void> compact();
    //! Uploads a file into the chat; nothing on failure.
    QCoro::Task<std::optional<AttachmentAPI::AttachedFile>> uploadFile(QString name, QByteArray data,
                                                                  RelayAPI::Progress progress = {});
    //! The same, reading an open file as it goes out.
    QCoro::Task<std::optional<AttachmentAPI::AttachedFile>> uploadFile(QString name, std::unique_ptr<QIODevice> source,
                                                                  RelayAPI::Progress progress = {});
    //! Sends a file inside a JSON body; the server path of the stored file, or nothing on failure.
    QCoro::Task<std::optional<QString>> attachFile(QString name, QByteArray data);

    //! Compares the feed with the console's record since the last check point and rebuilds it
    //! when something is missing or hanging. At most one runs at a time.
    QCoro::Task<void> verifyFeed();

    // ---- reports

    //! The report of the event that ended a turn.
    static Finish finishReport(const RelaySession& session, const RelayEvent& event);
    //! The report of a permission request or a question; nothing without a usable request id.
    static std::optional<Attention> attentionReport(const RelaySession& session, const RelayEvent& event);

Q_SIGNALS:
    void sessionChanged();
    void isConnectedChanged();
    void loadedChanged();
    void lastErrorChanged();
    void queuedChanged();
    void liveSeqsChanged();
    void verifiedUpToChanged();
    void verifyingChanged();
    void streamChanged();
    void listeningChanged();

private:
    //! Whether a coroutine that began before a wait may still touch the controller.
    //! "Still alive and not stopped since I began", checked after every co_await.
    class Resumption
    {
    public:
        Resumption(const SessionController* controller, LifeGuard::Watch watch, quint64 stops)
            : m_controller(controller)
            , m_watch(std::move(watch))
            , m_stops(stops)
        {
        }

        //! The controller still exists and was not stopped since the coroutine began.
        bool ok() const { return m_watch.alive() && m_controller->m_stops == m_stops; }
        explicit operator bool() const { return ok(); }

    private:
        const SessionController* m_controller;
        LifeGuard::Watch m_watch;
        quint64 m_stops;
    };

    //! What one batch of stream updates came to.
    struct Applied
    {
        //! The console's last number, below the cursor: its log was replaced.
        std::optional<qint64> replacedAt;
        //! The batch stopped at its bound with more updates queued.
        bool cut = false;
    };
    //! How a rebuilt feed is taken: only once it caught up with the live one, or whatever it holds
    //! (the console's log was replaced, so the live feed's numbers are stale).
    enum class Rebuild { catchUp, replace };

    QCoro::Task<void> run(CancellationToken token);
    QCoro::Task<void> loadHistory(CancellationToken token);
    QCoro::Task<void> listen(CancellationToken token);
    //! Applies `first` and what is queued behind it, as one change of the feed, within a bound.
    Applied applyBatch(StreamUpdate first, StreamUpdates& updates);
    //! Starts the check after a turn when one ended with the last update applied and nothing
    //! more is on its way to be applied.
    void checkAfterTurn();
    void apply(const StreamUpdate& update);
    void applyEvent(const RelayEvent& event);
    void auditStreamingRows(const RelayEvent& event);
    void reportFinish(const RelayEvent& event);
    void reportAttention(const RelayEvent& event);
    QCoro::Task<void> rebuildFeed(Resumption resumption, CancellationToken token, Rebuild mode);
    //! One event page with up to three attempts; nothing after the third failure (lastError set) or
    //! when the controller may no longer be touched.
    QCoro::Task<std::optional<RelayAPI::EventPage>> fetchPage(qint64 since, Resumption resumption,
                                                              CancellationToken token);
    //! A settings change followed by a reload of the chat.
    QCoro::Task<void> changeSetting(std::function<QCoro::Task<void>(RelayAPI&)> change);
    //! A command through the stream when there is one, else through api.
    QCoro::Task<void> sendCommand(std::function<QCoro::Task<void>(RelayStream&)> viaStream,
                                  std::function<QCoro::Task<void>(RelayAPI&)> viaApi);
    Resumption resumption() const;
    //! `call`, guarded: its answer counts only while `resumed` holds.
    template<class T>
    static QCoro::Task<Guarded<T>> guard(Resumption resumed, QCoro::Task<T> call)
    {
        return guarded(std::move(call), [resumed] { return resumed.ok(); });
    }
    //! True when the answer is current and succeeded; a current failure becomes lastError.
    template<class T>
    static bool reported(SessionController* self, const Guarded<T>& answer)
    {
        // Static: the answer of a controller that died meanwhile must not call a member of it.
        if (answer.failed())
            self->setLastError(RelayError::failureText(answer.failure()));
        return answer.succeeded();
    }

    void setSession(RelaySession session);
    void setConnected(bool connected);
    void setLoaded(bool loaded);
    void setLastError(std::optional<QString> error);
    void setQueued(QStringList queued);
    void setLiveSeqs(QSet<qint64> seqs);
    void setVerifiedUpTo(qint64 cursor);
    void setVerifying(bool verifying);
    void setStream(std::shared_ptr<RelayStream> stream);
    void setListenToken(std::optional<CancellationToken> token);

    //! Announces the feed's state as a catch-up left it (SessionFeed::setStateHeld).
    void releaseHold();
    QString logPrefix() const;
    //! Pairs the start and stop lines of one controller in the log.
    quint32 tag() const;

    RelaySession m_session;
    SessionFeed* m_feed;
    bool m_isConnected = false;
    bool m_loaded = false;
    std::optional<QString> m_lastError;
    QStringList m_queued;
    FinishHandler m_onFinish;
    AttentionHandler m_onAttention;
    QSet<qint64> m_liveSeqs;
    // The stamp of each event of m_liveSeqs, to tell it from another the console gives that number.
    QHash<qint64, size_t> m_liveStamps;
    std::unique_ptr<Clock::Timer> m_holdRelease;
    qint64 m_verifiedUpTo = 0;
    bool m_verifying = false;
    RelayCredentials m_credentials;
    UrlSession* m_urlSession;
    Clock* m_clock;
    std::unique_ptr<RelayAPI> m_api;
    // Shared with a command that awaits the stream, so that stop() cannot pull it away mid-call.
    std::shared_ptr<RelayStream> m_stream;
    std::optional<CancellationToken> m_listenToken;
    Now m_now;
    // Requests the console settled with a decision event; an answer that fails is put back only
    // when its request is not among them.
    QSet<QString> m_settled;
    // A turn ended since the last check was started; the last update applied ended one.
    bool m_checkWanted = false;
    bool m_turnEnded = false;
    // A check put off by frames still to be read looks again when this fires.
    std::unique_ptr<Clock::Timer> m_checkRetry;
    // Counts stop() calls: a coroutine that began before a stop changes nothing after it.
    quint64 m_stops = 0;
    LifeGuard m_life;
};

} // namespace zuvex
