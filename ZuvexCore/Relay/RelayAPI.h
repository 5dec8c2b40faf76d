#pragma once

#include "ZuvexCore/Relay/JSONValue.h"
#include "ZuvexCore/Relay/ModelCatalogue.h"
#include "ZuvexCore/Relay/PermissionDecision.h"
#include "ZuvexCore/Relay/PermissionMode.h"
#include "ZuvexCore/Relay/RelayEndpoint.h"
#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Relay/RelayEvent.h"
#include "ZuvexCore/Relay/RelayProject.h"
#include "ZuvexCore/Relay/RelaySession.h"
#include "ZuvexCore/Relay/SessionState.h"
#include "ZuvexCore/Relay/UsageSnapshot.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkRequest;

namespace zuvex {

//! The HTTP client of one console: its address, the device token, the transport and the chat calls.
//! The cabinet's calls are built on it in ZuvexCore/Cabinet/.
//! Each call is a short coroutine: build the request, await it, hand status and body to
//! decodeAnswer (or checkStatus), return the model. Nothing is retried.
//! The owner keeps the client alive while its calls run.
class RelayAPI
{
public:
    //! The reply of pairing and sign-in.
    struct PairResult
    {
        QString token;
        QString deviceId;
        QString deviceName;
        bool operator==(const PairResult&) const = default;
    };

    struct Identity
    {
        std::optional<QString> console;
        std::optional<bool> client;
        bool operator==(const Identity&) const = default;
    };

    struct Health
    {
        bool ok = false;
        std::optional<QString> service;
        std::optional<qint64> version;
        std::optional<qint64> activeRunners;
        bool operator==(const Health&) const = default;
    };

    //! Status and body of an answer, whatever the status.
    struct Reply
    {
        int status = 0;
        QByteArray body;
    };

    //! Receives the share of an upload's body sent so far, from 0 to 1.
    using Progress = std::function<void(double fraction)>;
    //! A JSON command's body: one object of text members.
    using TextBody = QMap<QString, QString>;

    explicit RelayAPI(RelayEndpoint endpoint, std::optional<QString> deviceToken = std::nullopt,
                      UrlSession* session = UrlSession::quick());
    RelayAPI(const RelayAPI&) = delete;
    RelayAPI& operator=(const RelayAPI&) = delete;
    ~RelayAPI();

    const RelayEndpoint& endpoint() const { return m_endpoint; }
    const std::optional<QString>& deviceToken() const { return m_deviceToken; }
    UrlSession* session() const { return m_session; }
    void update(RelayEndpoint endpoint) { m_endpoint = std::move(endpoint); }
    void update(std::optional<QString> deviceToken) { m_deviceToken = std::move(deviceToken); }

    // ---- pairing, sign-in and probes (no token is sent)

    //! Pairs with a one-time code (sent in upper case); the client keeps the token.
    QCoro::Task<PairResult> pair(QString code, QString deviceName);
    //! Signs in with the cabinet password and, on a second try, the second-factor code.
    QCoro::Task<PairResult> login(QString password, QString deviceName, std::optional<QString> otp,
                                          bool trustDevice);
    QCoro::Task<bool> isClientCabinet();
    QCoro::Task<Health> health();
    //! The name a console at the typed address gives itself; nothing on any failure.
    static QCoro::Task<std::optional<QString>> consoleOwner(QString address, UrlSession* session = UrlSession::quick());

    // ---- generic operations

    //! An authorised request; returns status and body without checking the status.
    QCoro::Task<Reply> request(QString path, QByteArray method, QList<QueryItem> query = {},
                                       std::optional<QByteArray> body = std::nullopt);
    //! Raw bytes as an authorised octet-stream POST; the body of a 2xx answer.
    QCoro::Task<QByteArray> upload(QString path, QList<QueryItem> query, QByteArray data,
                                           Progress progress = {});
    //! The same with the body read from an open device while it goes out.
    QCoro::Task<QByteArray> upload(QString path, QList<QueryItem> query, std::unique_ptr<QIODevice> source,
                                   Progress progress = {});
    //! A JSON command whose answer carries nothing; any 2xx succeeds. Unauthorised, it sends no token
    //! even when the client holds one.
    QCoro::Task<void> sendJSON(QString path, QByteArray method, std::optional<TextBody> body,
                               bool authorized = true);

    // ---- helpers of the calls

    //! An authorised request decoded as T by the one mapping.
    template<class T>
    QCoro::Task<T> fetch(QString path, QByteArray method = "GET", QList<QueryItem> query = {},
                         std::optional<QByteArray> body = std::nullopt)
    {
        auto requestCall = request(std::move(path), std::move(method), std::move(query), std::move(body));
        const Reply reply = co_await requestCall;
        co_return decodeAnswer<T>(reply);
    }

    //! An authorised request with an optional JSON body whose answer carries nothing.
    QCoro::Task<void> command(QString path, QByteArray method, std::optional<QByteArray> body = std::nullopt,
                              QList<QueryItem> query = {});

    //! The one mapping of an answer: a status outside 200..299 throws fromResponse; a body that does
    //! not decode as T throws fromDecodingFailure.
    template<class T>
    static T decodeAnswer(const Reply& reply)
    {
        checkStatus(reply);
        return decodeBody<T>(reply.body);
    }
    //! The body of an answer already checked, decoded as T; throws fromDecodingFailure.
    template<class T>
    static T decodeBody(const QByteArray& body)
    {
        try {
            return json::decodeBytes<T>(body);
        } catch (const JsonDecodeError& e) {
            throw RelayError::fromDecodingFailure(e, body);
        }
    }
    //! Throws fromResponse for a status outside 200..299.
    static void checkStatus(const Reply& reply);
    //! An identifier as one path piece (see RelayEndpoint::encodePathId).
    static QString pathId(const QString& id) { return RelayEndpoint::encodePathId(id); }
    //! "/api/sessions/<id>" and what follows it.
    static QString sessionPath(const QString& sessionId, const QString& rest = {});
    //! "/api/projects/<id>" and what follows it.
    static QString projectPath(const QString& projectId, const QString& rest = {});
    //! A request body of JSON members; throws JsonEncodeError (a number that is not finite)
    //! rather than sending a body the caller did not mean.
    static QByteArray jsonBody(const JSONValue::Object& members);

    // ---- projects, chats, event pages, models and usage (RelayApiChats.cpp)

    //! One page of a chat's events after a sequence number, with the chat's state at that moment.
    struct EventPage
    {
        qint64 lastSeq = 0;
        SessionState state = SessionState::idle;
        QList<RelayEvent> events; //!< ascending sequence numbers
        bool operator==(const EventPage&) const = default;
    };

    QCoro::Task<QList<RelayProject>> projects();
    QCoro::Task<QList<RelaySession>> sessions(QString projectId);
    QCoro::Task<RelaySession> session(QString id);
    //! Without a title the body is {}; an empty title is still sent.
    QCoro::Task<RelaySession> createSession(QString projectId, std::optional<QString> title = std::nullopt);
    //! The events after `since`; the console decides how many one page holds.
    QCoro::Task<EventPage> events(QString sessionId, qint64 since);
    //! The body of an event page, decoded as events() does: a large one on the apart thread
    //! (runApart), so that the page, once freed by releaseApart, leaves no holes among the blocks
    //! of the feed built from it. Throws fromDecodingFailure.
    static EventPage decodeEventPage(const QByteArray& body);
    QCoro::Task<ModelCatalogue> catalogue();
    //! `fresh` asks the console to measure anew.
    QCoro::Task<UsageSnapshot> usage(bool fresh);
    QCoro::Task<void> registerForPush(QString apnsToken);

    // ---- chat control: commands whose effect arrives through the chat's events
    // (RelayApiSessionControl.cpp)

    QCoro::Task<void> prompt(QString sessionId, QString text);
    QCoro::Task<void> decide(QString sessionId, QString requestId, PermissionDecision decision);
    QCoro::Task<void> answer(QString sessionId, QString requestId, QString text);
    QCoro::Task<void> interrupt(QString sessionId);
    QCoro::Task<void> compact(QString sessionId);
    QCoro::Task<void> setPermissionMode(QString sessionId, PermissionMode mode);
    QCoro::Task<void> setModel(QString sessionId, QString model);
    QCoro::Task<void> setEffort(QString sessionId, QString effort);

private:
    struct Outgoing;

    //! Token-less exchange of pairing, sign-in and the probes: the one mapping included.
    template<class T>
    QCoro::Task<T> exchangeUnauthenticated(QString path, QByteArray method, std::optional<TextBody> body);
    //! With a body, sends it as JSON.
    Outgoing prepare(const QString& path, const QList<QueryItem>& query, QByteArray method, bool authorized,
                     std::optional<QByteArray> body = std::nullopt) const;
    //! Sends and awaits; touches no member of the client after sending.
    static QCoro::Task<Reply> exchange(UrlSession* session, Outgoing outgoing);


    RelayEndpoint m_endpoint;
    std::optional<QString> m_deviceToken;
    UrlSession* m_session;
    LifeGuard m_life;
};

BOOST_DESCRIBE_STRUCT(RelayAPI::PairResult, (), (token, deviceId, deviceName))
BOOST_DESCRIBE_STRUCT(RelayAPI::Identity, (), (console, client))
BOOST_DESCRIBE_STRUCT(RelayAPI::Health, (), (ok, service, version, activeRunners))
BOOST_DESCRIBE_STRUCT(RelayAPI::EventPage, (), (lastSeq, state, events))

} // namespace zuvex
