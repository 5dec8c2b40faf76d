/*
 * Carries the HTTP calls to one console as coroutines. A call has prepare() turn path, query and
 * body into an Outgoing, hands that to the static exchange(), which sends it and enforces the
 * session's time limits, and then checks the status or decodes the body. An HTTP error status
 * leaves exchange() as an ordinary Reply, so the check belongs to the code above it; exchange()
 * itself throws only for timeouts, transport failures and answers without a status. pair() and
 * login() store the token they receive, and later authorised calls send it.
 */
#include "ZuvexCore/Relay/RelayAPI.h"

#include "ZuvexCore/Relay/OneShotBody.h"
#include "ZuvexCore/Relay/TransportErrorText.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/Support/Logging.h"
#include "ZuvexCore/Support/UnicodeText.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

// One request on its way from prepare() to exchange(). It can only be moved, because it owns
// `source`; with neither `source` nor `body` set, an empty body goes out.
struct RelayAPI::Outgoing
{
    QNetworkRequest request;
    QByteArray method;
    std::optional<QByteArray> body;
    std::unique_ptr<QIODevice> source; //!< read as the body goes out, in place of `body`
    Progress progress;
    bool quiet = false; //!< a failure writes no log line (the address probe)
};

RelayAPI::RelayAPI(RelayEndpoint endpoint, std::optional<QString> deviceToken, UrlSession* session)
    : m_endpoint(std::move(endpoint))
    , m_deviceToken(std::move(deviceToken))
    , m_session(session)
{
}

RelayAPI::~RelayAPI()
{
    // pair() and login() hold watches on this guard and consult them before writing m_deviceToken
    // after their await.
    m_life.release();
}

RelayAPI::Outgoing RelayAPI::prepare(const QString& path, const QList<QueryItem>& query, QByteArray method,
                                     bool authorized, std::optional<QByteArray> body) const
{
    Outgoing out;
    const QUrl url = m_endpoint.url(path, query);
    // QUrl turns an escaped dot back into "." (and the server would resolve "..") , so a path
    // with a dot segment, which no console route has, is never sent: no id climbs to another route.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/');
    // Only whole segments count: "/api/sessions/../x" splits into "", "api", "sessions", "..", "x"
    // and is refused, while a segment such as "a..b" passes.
    if (segments.contains("."_L1) || segments.contains(".."_L1))
        throw RelayError::notFound();
    out.request = QNetworkRequest(url);
    // The request's own limit; the session's shorter ones are kept by exchange().
    out.request.setTransferTimeout(60000);
    out.method = std::move(method);
    if (authorized) {
        // A missing token fails here, before anything is sent.
        if (!m_deviceToken)
            throw RelayError::unauthorized();
        out.request.setRawHeader("Authorization", "Bearer " + m_deviceToken->toUtf8());
    }
    // Presence decides, not length: an empty but present body is still labelled as JSON.
    if (body) {
        out.request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
        out.body = std::move(body);
    }
    return out;
}

QString RelayAPI::sessionPath(const QString& sessionId, const QString& rest)
{
    // Only the id is encoded. `rest` is appended as it stands, so it must bring its own leading
    // slash.
    return u"/api/sessions/"_s + pathId(sessionId) + rest;
}

QString RelayAPI::projectPath(const QString& projectId, const QString& rest)
{
    return u"/api/projects/"_s + pathId(projectId) + rest;
}

QByteArray RelayAPI::jsonBody(const JSONValue::Object& members)
{
    // Refusing beats sending "{}" in place of what the caller meant.
    return json::encodeBytes(members);
}

void RelayAPI::checkStatus(const Reply& reply)
{
    if (reply.status < 200 || reply.status > 299)
        throw RelayError::fromResponse(reply.status, reply.body);
}

namespace {

// Frees the reply on every way out of exchange(), throws included. deleteLater() is needed because
// the coroutine can be resumed from inside one of the reply's own signals, where a plain delete
// would destroy the sender; the QPointer covers a reply that was destroyed earlier.
struct DeleteLater
{
    QPointer<QNetworkReply> reply;
    ~DeleteLater()
    {
        if (reply)
            reply->deleteLater();
    }
};

// Errors Qt derives from an HTTP status: the answer itself is what the caller maps.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // A 404, for example, arrives as ContentNotFoundError, which lies inside this range, so its
    // status and body still reach the caller.
    return error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownServerError);
}

} // namespace

QCoro::Task<RelayAPI::Reply> RelayAPI::exchange(UrlSession* session, Outgoing outgoing)
{
    QNetworkAccessManager* manager = session->manager();
    auto* body = outgoing.source ? new OneShotBody(std::move(outgoing.source))
                                 : new OneShotBody(outgoing.body.value_or(QByteArray()));
    QNetworkReply* reply = manager->sendCustomRequest(outgoing.request, outgoing.method, body);
    // Qt reads the body while the upload runs, so it must live as long as the reply; as its child
    // it is freed together with it.
    body->setParent(reply);
    DeleteLater release{reply};
    Clock* clock = session->clock();
    const UrlSession::Timeouts timeouts = session->timeouts();

    // The session's two limits: time without data, and the whole transfer.
    bool timedOut = false;
    QPointer<QNetworkReply> watched(reply);
    auto expire = [watched, &timedOut] {
        if (watched && watched->isRunning()) {
            // Set before abort(), which emits finished() before it returns and may thereby resume
            // the coroutine that reads this flag.
            timedOut = true;
            watched->abort();
        }
    };
    // Both timers refer to `timedOut`, which is declared before them and so outlives them. `whole`
    // is scheduled once, while `idle` is replaced at each sign of progress, so a slow but steady
    // transfer can be ended only by `whole`.
    std::unique_ptr<Clock::Timer> idle = clock->schedule(timeouts.request, expire);
    std::unique_ptr<Clock::Timer> whole = clock->schedule(timeouts.resource, expire);
    // Connections live as long as this frame, not as long as the reply.
    QObject context;
    auto activity = [&] { idle = clock->schedule(timeouts.request, expire); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, &context, activity);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &context,
                     [&, progress = outgoing.progress](qint64 sent, qint64 total) {
                         activity();
                         // An empty body or an unknown size gives a total of 0 or -1, which must
                         // not be divided by. Otherwise 512 of 2048 bytes reports 0.25.
                         if (progress && total > 0)
                             progress(std::min(1.0, double(sent) / double(total)));
                     });

    // A reply that has already finished is read at once, without suspending.
    if (reply->isRunning())
        co_await reply;
    idle.reset();
    whole.reset();

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Has to come before the error checks: abort() leaves OperationCanceledError on the reply,
    // which would otherwise be reported in place of the timeout.
    if (timedOut) {
        if (!outgoing.quiet)
            feedLog(u"console request timed out: "_s + QString::fromLatin1(outgoing.method));
        throw RelayError::transport(transportErrorText(QNetworkReply::TimeoutError));
    }
    // The second half catches errors that fall in the status range although no answer came.
    // ContentReSendError, which a body that cannot be rewound leads to, is one: without a status
    // it counts as a transport failure.
    if (!isStatusError(error) || (error != QNetworkReply::NoError && !status.isValid())) {
        if (!outgoing.quiet)
            feedLog(u"console request failed: "_s + QString::fromLatin1(outgoing.method) + u", network error "_s + QString::number(int(error)));
        throw RelayError::transport(transportErrorText(error));
    }
    // Reached when Qt reports success but there is no HTTP status to hand on.
    if (!status.isValid())
        throw RelayError::transport(u"непонятный ответ"_s);
    co_return Reply{status.toInt(), reply->readAll()};
}

QCoro::Task<RelayAPI::Reply> RelayAPI::request(QString path, QByteArray method, QList<QueryItem> query,
                                               std::optional<QByteArray> body)
{
    // What prepare() throws is kept in the task and surfaces when the caller awaits it. m_session
    // is read before the wait, and nothing after it touches the client.
    Outgoing out = prepare(path, query, std::move(method), true, std::move(body));
    auto sent = exchange(m_session, std::move(out));
    co_return co_await sent;
}

QCoro::Task<QByteArray> RelayAPI::upload(QString path, QList<QueryItem> query, QByteArray data, Progress progress)
{
    // prepare() gets no body here, since it would label one as JSON; the bytes and their own
    // content type are added afterwards.
    Outgoing out = prepare(path, query, "POST"_ba, true);
    out.request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream"_ba);
    out.body = std::move(data);
    out.progress = std::move(progress);
    auto sent = exchange(m_session, std::move(out));
    const Reply reply = co_await sent;
    checkStatus(reply);
    co_return reply.body;
}

QCoro::Task<QByteArray> RelayAPI::upload(QString path, QList<QueryItem> query, std::unique_ptr<QIODevice> source,
                                         Progress progress)
{
    Outgoing out = prepare(path, query, "POST"_ba, true);
    out.request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream"_ba);
    // OneShotBody measures the device from its current position, so bytes already read from it are
    // not sent.
    out.source = std::move(source);
    out.progress = std::move(progress);
    auto sent = exchange(m_session, std::move(out));
    const Reply reply = co_await sent;
    checkStatus(reply);
    co_return reply.body;
}

namespace {

// Keeps absent apart from empty: no map means no JSON content type, while an empty map is still
// encoded and sent as JSON.
std::optional<QByteArray> textBodyBytes(const std::optional<RelayAPI::TextBody>& body)
{
    if (!body)
        return std::nullopt;
    return json::encodeBytes(*body);
}

} // namespace

QCoro::Task<void> RelayAPI::sendJSON(QString path, QByteArray method, std::optional<TextBody> body, bool authorized)
{
    Outgoing out = prepare(path, {}, std::move(method), authorized, textBodyBytes(body));
    auto sent = exchange(m_session, std::move(out));
    const Reply reply = co_await sent;
    checkStatus(reply);
}

QCoro::Task<void> RelayAPI::command(QString path, QByteArray method, std::optional<QByteArray> body,
                                    QList<QueryItem> query)
{
    // Goes through request(), so it needs a token; sendJSON() is the variant that can do without.
    auto requestCall = request(std::move(path), std::move(method), std::move(query), std::move(body));
    const Reply reply = co_await requestCall;
    checkStatus(reply);
}

// Passes false for `authorized`, so no Authorization header is added even when the client holds a
// token.
template<class T>
QCoro::Task<T> RelayAPI::exchangeUnauthenticated(QString path, QByteArray method, std::optional<TextBody> body)
{
    Outgoing out = prepare(path, {}, std::move(method), false, textBodyBytes(body));
    auto sent = exchange(m_session, std::move(out));
    const Reply reply = co_await sent;
    co_return decodeAnswer<T>(reply);
}

QCoro::Task<RelayAPI::PairResult> RelayAPI::pair(QString code, QString deviceName)
{
    const LifeGuard::Watch alive = m_life.watch();
    const TextBody body{{u"code"_s, code.toUpper()}, {u"deviceName"_s, deviceName}};
    auto exchange = exchangeUnauthenticated<PairResult>(u"/api/pair"_s, "POST"_ba, body);
    PairResult result = co_await exchange;
    // The client may have been destroyed during the wait, so its token is written only if the
    // watch still holds. The caller gets the result either way.
    if (alive)
        m_deviceToken = result.token;
    co_return result;
}

QCoro::Task<RelayAPI::PairResult> RelayAPI::login(QString password, QString deviceName, std::optional<QString> otp,
                                                  bool trustDevice)
{
    const LifeGuard::Watch alive = m_life.watch();
    TextBody body{{u"password"_s, password}, {u"deviceName"_s, deviceName}};
    // An empty code counts as none, and `trustDevice` travels only together with a code; without
    // one its value is dropped.
    if (otp && !otp->isEmpty()) {
        body.insert(u"otp"_s, *otp);
        // Text, not a JSON flag: the console reads it so.
        body.insert(u"trustDevice"_s, trustDevice ? u"true"_s : u"false"_s);
    }
    auto exchange = exchangeUnauthenticated<PairResult>(u"/api/login"_s, "POST"_ba, body);
    PairResult result = co_await exchange;
    // As in pair(), the member may be touched only while the client still exists.
    if (alive)
        m_deviceToken = result.token;
    co_return result;
}

QCoro::Task<bool> RelayAPI::isClientCabinet()
{
    auto exchange = exchangeUnauthenticated<Identity>(u"/api/identity"_s, "GET"_ba, std::nullopt);
    const Identity identity = co_await exchange;
    // An answer without the `client` member counts as false; a failed request still throws.
    co_return identity.client.value_or(false);
}

QCoro::Task<RelayAPI::Health> RelayAPI::health()
{
    auto exchange = exchangeUnauthenticated<Health>(u"/health"_s, "GET"_ba, std::nullopt);
    co_return co_await exchange;
}

QCoro::Task<std::optional<QString>> RelayAPI::consoleOwner(QString address, UrlSession* session)
{
    const std::optional<RelayEndpoint> endpoint = RelayEndpoint::fromAddress(address);
    if (!endpoint)
        co_return std::nullopt;
    // A temporary client without a token, needed for its endpoint in prepare(). It lives in this
    // coroutine's frame.
    RelayAPI probe(*endpoint, std::nullopt, session);
    std::optional<Identity> identity;
    // prepare() is inside the block as well, so a refused path ends like a failed request or an
    // unreadable answer: with no name.
    try {
        Outgoing out = probe.prepare(u"/api/identity"_s, {}, "GET"_ba, false);
        out.quiet = true;
        auto sent = exchange(session, std::move(out));
        const Reply reply = co_await sent;
        identity = decodeAnswer<std::optional<Identity>>(reply);
    } catch (const RelayError&) {
        co_return std::nullopt;
    }
    // A missing identity, a missing `console` and a name of blanks alone all become an empty
    // string here and end as nothing.
    QString name = identity ? identity->console.value_or(QString()) : QString();
    name = unicode::trimUnicodeSpacesAndTabs(name);
    if (name.isEmpty())
        co_return std::nullopt;
    co_return name;
}

} // namespace zuvex
