#include "ZuvexCore/Live/SessionController.h"

#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/RelayStream.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Apart.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/Support/Logging.h"
#include "ZuvexCore/Support/Observed.h"
#include "ZuvexCore/Support/UnicodeText.h"

#include <QMetaObject>
#include <QScopeGuard>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

namespace {

constexpr int historyPageLimit = 60;
constexpr int attemptLimit = 3;
constexpr double freshAgeMs = 120000;
constexpr qsizetype loggedMissingLimit = 12;
// A catch-up of queued updates is applied in batches of at most this many, or of what this much
// time allows, with the event loop's turn between them: one change of the feed per batch.
constexpr qsizetype batchLimit = 5000;
constexpr std::chrono::milliseconds batchBudget{25};
// How soon a check put off by frames still to be read looks again.
constexpr std::chrono::milliseconds checkRetryDelay{20};
// A batch of this many updates is a record coming in (a catch-up), not the chat going on; the
// record has ended once the stream has been this long without another such batch.
constexpr qsizetype catchUpEvents = 64;
constexpr std::chrono::milliseconds catchUpQuiet{50};

QString untitled()
{
    return u"Разговор"_s;
}

// What tells an event from another one given the same number by a console that started its
// log anew. The time is left out: a stream's event without one is dated on arrival.
size_t stampOf(const RelayEvent& event)
{
    return qHash(event.payload, size_t(event.type));
}

} // namespace

SessionController::Resumption SessionController::resumption() const
{
    return Resumption(this, m_life.watch(), m_stops);
}


SessionController::SessionController(RelaySession session, RelayCredentials credentials, UrlSession* urlSession,
                                     Clock* clock, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_feed(new SessionFeed(this))
    , m_credentials(std::move(credentials))
    , m_urlSession(urlSession)
    , m_clock(clock)
    , m_api(std::make_unique<RelayAPI>(m_credentials.endpoint, m_credentials.token, urlSession))
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    m_feed->setState(m_session.state);
}

SessionController::SessionController(RelaySession session, RelayCredentials credentials, QObject* parent)
    : SessionController(std::move(session), std::move(credentials), UrlSession::quick(), Clock::system(), parent)
{
}

SessionController::~SessionController()
{
    // What still waits (a page, a pause, the next update) finds the controller gone; the stream is
    // ended so that the listen loop's wait for updates ends too.
    m_life.release();
    if (m_listenToken)
        m_listenToken->cancel();
    if (m_stream)
        m_stream->stop();
}

void SessionController::setNow(Now now)
{
    m_now = std::move(now);
    m_feed->setNow(m_now);
}

bool SessionController::isWorking() const
{
    const SessionState s = m_feed->state();
    return s == SessionState::running || s == SessionState::waitingPermission;
}

QString SessionController::logPrefix() const
{
    return u"разговор "_s + m_session.id.left(8);
}

quint32 SessionController::tag() const
{
    return quint32(quintptr(this) % 100000);
}

// ---- life cycle

void SessionController::start()
{
    if (m_listenToken)
        return;
    feedLog(logPrefix() + u": лента запущена, контроллер "_s + QString::number(tag())
            + u", курсор "_s + QString::number(m_feed->cursor()));
    CancellationToken token;
    setListenToken(token);
    run(token);
}

void SessionController::stop()
{
    feedLog(logPrefix() + u": лента остановлена, контроллер "_s + QString::number(tag()));
    ++m_stops;
    if (m_listenToken) {
        m_listenToken->cancel();
        setListenToken(std::nullopt);
    }
    std::shared_ptr<RelayStream> stream = m_stream;
    setStream(nullptr);
    setConnected(false);
    // A check that was waiting changes nothing now, so it must not keep later checks out; one put
    // off or asked for before the stop is dropped with it.
    setVerifying(false);
    m_checkRetry.reset();
    m_checkWanted = false;
    releaseHold();
    if (stream)
        stream->stop();
}

QCoro::Task<void> SessionController::run(CancellationToken token)
{
    const Resumption resumed = resumption();
    QCoro::Task<void> history = loadHistory(token);
    co_await history;
    if (!resumed)
        co_return;
    setLoaded(true);
    QCoro::Task<void> listening = listen(token);
    co_await listening;
}

QCoro::Task<std::optional<RelayAPI::EventPage>> SessionController::fetchPage(qint64 since, Resumption resumed,
                                                                            CancellationToken token)
{
    for (int attempt = 1;; ++attempt) {
        QCoro::Task<Guarded<RelayAPI::EventPage>> request = guard(resumed, m_api->events(m_session.id, since));
        Guarded<RelayAPI::EventPage> page = co_await request;
        if (!page.current())
            co_return std::nullopt;
        if (page.succeeded())
            co_return std::move(page.value());
        if (attempt == attemptLimit) {
            reported(this, page);
            co_return std::nullopt;
        }
        // A pause cut short by a stop still counts as done; the check below ends the work then.
        QCoro::Task<bool> pause = sleepFor(m_clock, std::chrono::seconds(attempt), token);
        co_await pause;
        if (!resumed)
            co_return std::nullopt;
    }
}

QCoro::Task<void> SessionController::loadHistory(CancellationToken token)
{
    const Resumption resumed = resumption();
    for (int pages = 0;;) {
        const qint64 since = m_feed->cursor();
        QCoro::Task<std::optional<RelayAPI::EventPage>> fetch = fetchPage(since, resumed, token);
        std::optional<RelayAPI::EventPage> page = co_await fetch;
        if (!resumed)
            co_return;
        if (!page)
            break;
        const qint64 before = m_feed->cursor();
        {
            // The page shows as one change, whatever its number of events.
            const SessionFeed::Batch batch(m_feed);
            for (const RelayEvent& event : page->events)
                m_feed->apply(event);
            m_feed->setState(page->state);
        }
        const qint64 cursor = m_feed->cursor();
        const bool last = page->events.isEmpty() || cursor <= before || cursor >= page->lastSeq;
        // The page was decoded apart (decodeEventPage); freed there too, it leaves the feed's memory whole.
        releaseApart(page);
        if (last)
            break;
        if (++pages == historyPageLimit)
            break;
    }
    m_feed->squeeze();
    returnFreePages();
    setVerifiedUpTo(m_feed->cursor());
    setLiveSeqs({});
    m_liveStamps.clear();
}

QCoro::Task<void> SessionController::listen(CancellationToken token)
{
    const Resumption resumed = resumption();
    // A loop that ends inside a catch-up leaves no hold behind.
    const auto release = qScopeGuard([this, watch = m_life.watch()] {
        if (watch)
            releaseHold();
    });
    // One pass per stream; a console whose log was replaced gets a new one after the rebuild.
    for (;;) {
        std::optional<qint64> replacedAt;
        {
            auto stream = std::make_shared<RelayStream>(m_credentials.endpoint, m_credentials.token, m_session.id,
                                                        m_feed->cursor(), m_urlSession, m_clock);
            setStream(stream);
            StreamUpdates updates = stream->updates();
            stream.reset();
            for (;;) {
                QCoro::Task<std::optional<StreamUpdate>> next = updates.next();
                std::optional<StreamUpdate> update = co_await next;
                if (!resumed || token.isCancelled())
                    co_return;
                if (!update)
                    break;
                const Applied batch = applyBatch(std::move(*update), updates);
                if (!resumed)
                    co_return;
                replacedAt = batch.replacedAt;
                if (replacedAt)
                    break;
                if (batch.cut) {
                    // More is queued: the window gets its turn before the next batch.
                    QCoro::Task<void> turn = yieldToEventLoop();
                    co_await turn;
                    if (!resumed || token.isCancelled())
                        co_return;
                }
            }
        }
        releaseHold();
        if (!replacedAt)
            break;
        feedLogError(logPrefix() + u": журнал сервера заменён — его последний номер "_s + QString::number(*replacedAt)
                + u" меньше курсора "_s + QString::number(m_feed->cursor()) + u"; пересобираю"_s);
        std::shared_ptr<RelayStream> old = m_stream;
        setStream(nullptr);
        setConnected(false);
        if (old)
            old->stop();
        QCoro::Task<void> rebuild = rebuildFeed(resumed, token, Rebuild::replace);
        co_await rebuild;
        if (!resumed || token.isCancelled())
            co_return;
    }
    setStream(nullptr);
    setListenToken(std::nullopt);
    setConnected(false);
}

SessionController::Applied SessionController::applyBatch(StreamUpdate first, StreamUpdates& updates)
{
    const Resumption resumed = resumption();
    Applied result;
    bool catchingUp = false;
    {
        // Held by pointer: a report's handler may close the chat and take the feed with it.
        const SessionFeed::Batch batch(m_feed);
        const std::chrono::milliseconds start = m_clock->now();
        std::optional<StreamUpdate> update = std::move(first);
        qsizetype applied = 0;
        for (;;) {
            if (const auto* synced = update->as<StreamUpdate::Synced>(); synced && synced->replacedAt) {
                result.replacedAt = synced->replacedAt;
                break;
            }
            apply(*update);
            if (!resumed)
                return {};
            if (++applied == batchLimit || m_clock->now() - start >= batchBudget) {
                result.cut = updates.hasQueued();
                break;
            }
            update = updates.take();
            if (!update)
                break;
        }
        // A record coming in passes, batch after batch, through states long gone: the chat's
        // pieces wait for where it ends, which the stream going quiet shows.
        catchingUp = result.cut || applied >= catchUpEvents;
        if (catchingUp)
            m_feed->setStateHeld(true);
    }
    if (!resumed)
        return result;
    if (m_feed->stateHeld()) {
        if (catchingUp)
            m_holdRelease = m_clock->schedule(catchUpQuiet, [this] { releaseHold(); });
        else
            releaseHold();
    }
    // The check after a turn runs on the feed as that turn left it, once what was queued is in: a
    // batch that went on into the next turn, that more updates wait behind, or that frames still
    // wait behind to be read (a catch-up coming in), leaves it to a later turn's end (the check
    // covers everything since its last one).
    if (!result.cut && !result.replacedAt)
        checkAfterTurn();
    return result;
}

void SessionController::releaseHold()
{
    m_holdRelease.reset();
    m_feed->setStateHeld(false);
}

void SessionController::checkAfterTurn()
{
    if (!m_checkWanted || !m_turnEnded)
        return;
    if (m_stream && m_stream->hasBacklog()) {
        // Looked at again shortly: the frames behind may bring no update at all.
        if (!m_checkRetry) {
            m_checkRetry = m_clock->schedule(checkRetryDelay, [this] {
                m_checkRetry.reset();
                checkAfterTurn();
            });
        }
        return;
    }
    m_checkWanted = false;
    // A stop before the posted call runs drops the check with the rest of the stopped work.
    QMetaObject::invokeMethod(
        this,
        [this, stops = m_stops] {
            if (stops == m_stops)
                verifyFeed();
        },
        Qt::QueuedConnection);
}

// ---- applying updates

void SessionController::apply(const StreamUpdate& update)
{
    if (const auto* e = update.as<StreamUpdate::Event>()) {
        applyEvent(e->event);
    } else if (const auto* d = update.as<StreamUpdate::TextDelta>()) {
        m_turnEnded = false;
        m_feed->appendTextDelta(d->text);
    } else if (const auto* t = update.as<StreamUpdate::ThinkingDelta>()) {
        m_turnEnded = false;
        m_feed->appendThinkingDelta(t->text);
    } else if (const auto* s = update.as<StreamUpdate::State>()) {
        m_feed->setState(s->state);
    } else if (const auto* synced = update.as<StreamUpdate::Synced>()) {
        m_feed->setState(synced->state);
        setConnected(true);
    } else if (const auto* c = update.as<StreamUpdate::Connection>()) {
        setConnected(c->live);
    } else if (const auto* f = update.as<StreamUpdate::Failed>()) {
        setLastError(f->error.readableMessage());
    }
}

void SessionController::applyEvent(const RelayEvent& event)
{
    const LifeGuard::Watch watch = m_life.watch();
    if (event.type == RelayEventType::permissionDecision) {
        if (const std::optional<QString> requestId = event.requestId())
            m_settled.insert(*requestId);
    }
    m_feed->apply(event);
    m_liveStamps.insert(event.seq, stampOf(event));
    if (!m_liveSeqs.contains(event.seq)) {
        m_liveSeqs.insert(event.seq);
        Q_EMIT liveSeqsChanged();
    }
    auditStreamingRows(event);

    // Replays after a long absence change the feed but raise no report.
    const bool fresh = double(m_now().toMSecsSinceEpoch()) - event.ts < freshAgeMs;
    const bool turnEnd = event.type == RelayEventType::result || event.type == RelayEventType::error;
    m_turnEnded = turnEnd;
    if (turnEnd) {
        setQueued({});
        if (fresh)
            reportFinish(event);
        if (!watch)
            return;
        m_checkWanted = true;
    }
    if (fresh && (event.type == RelayEventType::permissionRequest || event.type == RelayEventType::question))
        reportAttention(event);
}

void SessionController::auditStreamingRows(const RelayEvent& event)
{
    const qsizetype streaming = m_feed->streamingRowCount();
    const std::optional<JSONValue> parent = event.payload[u"parentToolUseId"_s];
    const bool topLevel = !(parent && parent->stringValue());
    const QString seq = QString::number(event.seq);
    if (topLevel) {
        if (event.type == RelayEventType::toolResult && event.payload.asObject()) {
            if (const std::optional<JSONValue> idValue = event.payload[u"toolUseId"_s]) {
                if (const std::optional<QString> id = idValue->stringValue(); id && m_feed->hasPendingToolRow(*id))
                    feedLogError(logPrefix() + u": результат "_s + seq + u" не лёг в строку команды "_s + id->right(6));
            }
        }
        if (event.type == RelayEventType::text && streaming > 0)
            feedLogError(logPrefix() + u": после готового текста "_s + seq
                    + u" осталось печатающих строк "_s + QString::number(streaming));
    }
    if (streaming > 1)
        feedLogError(logPrefix() + u": печатающих строк сразу "_s + QString::number(streaming)
                + u" после "_s + seq + u' ' + json::enumToWire(event.type));
}

// ---- reports

SessionController::Finish SessionController::finishReport(const RelaySession& session, const RelayEvent& event)
{
    const QString text = event.payloadString(u"text"_s).value_or(QString());
    // The first non-empty piece between line feeds; a CR LF pair is one character, not a line feed.
    QString first;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= text.size() && first.isEmpty(); ++i) {
        if (i < text.size() && (text.at(i) != u'\n' || (i > 0 && text.at(i - 1) == u'\r')))
            continue;
        first = text.mid(begin, i - begin);
        begin = i + 1;
    }
    const bool failed = event.type == RelayEventType::error;
    QString summary = first;
    if (summary.isEmpty())
        summary = failed ? u"Работа прервалась"_s : u"Готово"_s;
    return Finish{session.id, session.title.value_or(untitled()), summary, failed};
}

std::optional<SessionController::Attention> SessionController::attentionReport(const RelaySession& session,
                                                                               const RelayEvent& event)
{
    if (!event.payload.asObject())
        return std::nullopt;
    const std::optional<QString> requestId = event.requestId();
    if (!requestId)
        return std::nullopt;
    Attention report{session.id, session.title.value_or(untitled()), Attention::Kind::question, *requestId, {}, {}};
    if (event.type == RelayEventType::question) {
        const QList<AgentQuestion> questions = event.questions();
        if (questions.isEmpty()) {
            report.text = u"Агент спрашивает"_s;
        } else {
            report.text = questions.first().question;
            for (const AgentQuestion::Option& option : questions.first().options)
                report.options.append(option.label);
        }
        return report;
    }
    report.kind = Attention::Kind::permission;
    QString raw;
    const std::optional<JSONValue> display = event.payload[u"display"_s];
    if (display && display->asObject()) {
        const std::optional<ToolDisplay> tool = event.toolDisplay();
        raw = tool->title + u' ' + tool->subtitle;
    } else {
        raw = event.payloadString(u"name"_s).value_or(QString());
    }
    report.text = unicode::trimAsciiSpacesAndTabs(raw);
    return report;
}

void SessionController::reportFinish(const RelayEvent& event)
{
    if (!m_onFinish)
        return;
    // A copy: the handler may replace itself.
    const FinishHandler handler = m_onFinish;
    handler(finishReport(m_session, event));
}

void SessionController::reportAttention(const RelayEvent& event)
{
    if (!m_onAttention)
        return;
    if (const std::optional<Attention> report = attentionReport(m_session, event)) {
        const AttentionHandler handler = m_onAttention;
        handler(*report);
    }
}

// ---- feed verification

QCoro::Task<void> SessionController::verifyFeed()
{
    if (m_verifying)
        co_return;
    setVerifying(true);
    const Resumption resumed = resumption();
    const CancellationToken never;
    const qint64 cursor = m_feed->cursor();
    // The rows hanging now: what arrives while the console's record is read is the next turn's.
    const qsizetype hanging = m_feed->hangingRowCount();
    QList<qint64> consoleSeqs;
    // The first number at which the console's event is not the one the feed took from it.
    std::optional<qint64> replacedAt;
    if (m_verifiedUpTo < cursor) {
        qint64 since = m_verifiedUpTo;
        for (;;) {
            QCoro::Task<std::optional<RelayAPI::EventPage>> fetch = fetchPage(since, resumed, never);
            const std::optional<RelayAPI::EventPage> page = co_await fetch;
            if (!resumed)
                co_return;
            if (!page) {
                setVerifying(false);
                co_return;
            }
            for (const RelayEvent& event : page->events) {
                if (event.seq > cursor)
                    continue;
                consoleSeqs.append(event.seq);
                const auto taken = m_liveStamps.constFind(event.seq);
                if (!replacedAt && taken != m_liveStamps.constEnd() && *taken != stampOf(event))
                    replacedAt = event.seq;
            }
            if (page->events.isEmpty())
                break;
            const qint64 last = page->events.last().seq;
            if (since < last && last < cursor)
                since = last;
            else
                break;
        }
    }
    QList<qint64> missing;
    for (qint64 seq : consoleSeqs)
        if (!m_liveSeqs.contains(seq))
            missing.append(seq);
    if (missing.isEmpty() && hanging == 0 && !replacedAt) {
        setVerifiedUpTo(cursor);
        QSet<qint64> later;
        for (qint64 seq : std::as_const(m_liveSeqs))
            if (seq > cursor)
                later.insert(seq);
        setLiveSeqs(std::move(later));
        m_liveStamps.removeIf([cursor](const auto& entry) { return entry.key() <= cursor; });
        setVerifying(false);
        co_return;
    }
    if (replacedAt) {
        feedLogError(logPrefix() + u": журнал сервера заменён — событие "_s + QString::number(*replacedAt)
                + u" не то, что в ленте; пересобираю"_s);
        QCoro::Task<void> rebuild = rebuildFeed(resumed, never, Rebuild::catchUp);
        co_await rebuild;
        if (resumed)
            setVerifying(false);
        co_return;
    }
    QStringList listed;
    for (qint64 seq : missing.first(std::min(missing.size(), loggedMissingLimit)))
        listed.append(QString::number(seq));
    feedLogError(logPrefix() + u": лента разошлась с сервером — не дошло "_s
            + QString::number(missing.size()) + u" ["_s + listed.join(u", "_s) + u"], висящих строк "_s
            + QString::number(hanging) + u"; пересобираю"_s);
    QCoro::Task<void> rebuild = rebuildFeed(resumed, never, Rebuild::catchUp);
    co_await rebuild;
    if (resumed)
        setVerifying(false);
}

QCoro::Task<void> SessionController::rebuildFeed(Resumption resumed, CancellationToken token, Rebuild mode)
{
    auto fresh = std::make_unique<SessionFeed>();
    fresh->setNow(m_now);
    qint64 since = fresh->cursor();
    for (int pages = 0;;) {
        QCoro::Task<std::optional<RelayAPI::EventPage>> fetch = fetchPage(since, resumed, token);
        std::optional<RelayAPI::EventPage> page = co_await fetch;
        if (!resumed || !page)
            co_return;
        {
            const SessionFeed::Batch batch(fresh.get());
            for (const RelayEvent& event : page->events)
                fresh->apply(event);
            fresh->setState(page->state);
        }
        const bool empty = page->events.isEmpty();
        const qint64 lastSeq = page->lastSeq;
        releaseApart(page);
        if (empty)
            break;
        // A replaced log's numbers say nothing of the live feed's.
        const qint64 live = mode == Rebuild::replace ? 0 : m_feed->cursor();
        if (since >= fresh->cursor() || fresh->cursor() >= std::max(lastSeq, live) || pages + 1 == historyPageLimit)
            break;
        since = fresh->cursor();
        ++pages;
    }
    if (mode == Rebuild::catchUp && fresh->cursor() < m_feed->cursor())
        co_return;
    m_feed->assign(*fresh);
    fresh.reset();
    returnFreePages();
    setVerifiedUpTo(m_feed->cursor());
    setLiveSeqs({});
    m_liveStamps.clear();
}

// ---- observed setters: notify only on a change

void SessionController::setSession(RelaySession session)
{
    if (replaceValue(m_session, std::move(session)))
        Q_EMIT sessionChanged();
}

void SessionController::setConnected(bool connected)
{
    if (replaceValue(m_isConnected, std::move(connected)))
        Q_EMIT isConnectedChanged();
}

void SessionController::setLoaded(bool loaded)
{
    if (replaceValue(m_loaded, std::move(loaded)))
        Q_EMIT loadedChanged();
}

void SessionController::setLastError(std::optional<QString> error)
{
    if (replaceValue(m_lastError, std::move(error)))
        Q_EMIT lastErrorChanged();
}

void SessionController::setQueued(QStringList queued)
{
    if (replaceValue(m_queued, std::move(queued)))
        Q_EMIT queuedChanged();
}

void SessionController::setLiveSeqs(QSet<qint64> seqs)
{
    if (replaceValue(m_liveSeqs, std::move(seqs)))
        Q_EMIT liveSeqsChanged();
}

void SessionController::setVerifiedUpTo(qint64 cursor)
{
    if (replaceValue(m_verifiedUpTo, std::move(cursor)))
        Q_EMIT verifiedUpToChanged();
}

void SessionController::setVerifying(bool verifying)
{
    if (replaceValue(m_verifying, std::move(verifying)))
        Q_EMIT verifyingChanged();
}

void SessionController::setStream(std::shared_ptr<RelayStream> stream)
{
    m_stream = std::move(stream);
    Q_EMIT streamChanged();
}

void SessionController::setListenToken(std::optional<CancellationToken> token)
{
    const bool was = m_listenToken.has_value();
    m_listenToken = std::move(token);
    if (was != m_listenToken.has_value())
        Q_EMIT listeningChanged();
}

} // namespace zuvex
