#pragma once

#include "ZuvexCore/Cabinet/BillingStatus.h"
#include "ZuvexCore/Cabinet/InboxEntry.h"
#include "ZuvexCore/Cabinet/SpendReport.h"
#include "ZuvexCore/Cabinet/StudioSeries.h"
#include "ZuvexCore/Cabinet/TwoFactorStatus.h"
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
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class QNetworkRequest;

namespace zuvex {

//! The HTTP client of one console: its address, the device token, and every console call.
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
    virtual ~RelayAPI();

    const RelayEndpoint& endpoint() const { return m_endpoint; }
    const std::optional<QString>& deviceToken() const { return m_deviceToken; }
    UrlSession* session() const { return m_session; }
    void update(RelayEndpoint endpoint) { m_endpoint = std::move(endpoint); }
    void update(std::optional<QString> deviceToken) { m_deviceToken = std::move(deviceToken); }

    // ---- pairing, sign-in and probes (no token is sent)

    //! Pairs with a one-time code (sent in upper case); the client keeps the token.
    virtual QCoro::Task<PairResult> pair(QString code, QString deviceName);
    //! Signs in with the cabinet password and, on a second try, the second-factor code.
    virtual QCoro::Task<PairResult> login(QString password, QString deviceName, std::optional<QString> otp,
                                          bool trustDevice);
    virtual QCoro::Task<bool> isClientCabinet();
    virtual QCoro::Task<Health> health();
    //! The name a console at the typed address gives itself; nothing on any failure.
    static QCoro::Task<std::optional<QString>> consoleOwner(QString address, UrlSession* session = UrlSession::quick());

    // ---- generic operations

    //! An authorised request; returns status and body without checking the status.
    virtual QCoro::Task<Reply> request(QString path, QByteArray method, QList<QueryItem> query = {},
                                       std::optional<QByteArray> body = std::nullopt);
    //! Raw bytes as an authorised octet-stream POST; the body of a 2xx answer.
    virtual QCoro::Task<QByteArray> upload(QString path, QList<QueryItem> query, QByteArray data,
                                           Progress progress = {});
    //! A JSON command whose answer carries nothing; any 2xx succeeds.
    virtual QCoro::Task<void> sendJSON(QString path, QByteArray method, std::optional<TextBody> body,
                                       bool authorized = true);

    // ---- helpers of the calls

    //! An authorised request decoded as T by the one mapping.
    template<class T>
    QCoro::Task<T> fetch(QString path, QByteArray method = "GET", QList<QueryItem> query = {},
                         std::optional<QByteArray> body = std::nullopt)
    {
        const Reply reply = co_await request(std::move(path), std::move(method), std::move(query), std::move(body));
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
        try {
            return json::decodeBytes<T>(reply.body);
        } catch (const JsonDecodeError& e) {
            throw RelayError::fromDecodingFailure(e, reply.body);
        }
    }
    //! Throws fromResponse for a status outside 200..299.
    static void checkStatus(const Reply& reply);
    //! An identifier as one path piece (see RelayEndpoint::encodePathId).
    static QString pathId(const QString& id) { return RelayEndpoint::encodePathId(id); }
    //! A JSON body for a request, as compact bytes; throws JsonEncodeError before anything is sent.
    template<class T>
    static QByteArray jsonBytes(const T& value)
    {
        return json::encodeBytes(value);
    }

    // ---- projects, chats, event pages, models and usage (RelayApiChats.cpp)

    //! One page of a chat's events after a sequence number, with the chat's state at that moment.
    struct EventPage
    {
        qint64 lastSeq = 0;
        SessionState state = SessionState::idle;
        QList<RelayEvent> events; //!< ascending sequence numbers
        bool operator==(const EventPage&) const = default;
    };

    virtual QCoro::Task<QList<RelayProject>> projects();
    virtual QCoro::Task<QList<RelaySession>> sessions(QString projectId);
    virtual QCoro::Task<RelaySession> session(QString id);
    //! Without a title the body is {}; an empty title is still sent.
    virtual QCoro::Task<RelaySession> createSession(QString projectId, std::optional<QString> title = std::nullopt);
    //! The events after `since`; the console decides how many one page holds.
    virtual QCoro::Task<EventPage> events(QString sessionId, qint64 since);
    virtual QCoro::Task<ModelCatalogue> catalogue();
    //! `fresh` asks the console to measure anew.
    virtual QCoro::Task<UsageSnapshot> usage(bool fresh);
    virtual QCoro::Task<void> registerForPush(QString apnsToken);

    // ---- chat control: commands whose effect arrives through the chat's events
    // (RelayApiSessionControl.cpp)

    virtual QCoro::Task<void> prompt(QString sessionId, QString text);
    virtual QCoro::Task<void> decide(QString sessionId, QString requestId, PermissionDecision decision);
    virtual QCoro::Task<void> answer(QString sessionId, QString requestId, QString text);
    virtual QCoro::Task<void> interrupt(QString sessionId);
    virtual QCoro::Task<void> compact(QString sessionId);
    virtual QCoro::Task<void> setPermissionMode(QString sessionId, PermissionMode mode);
    virtual QCoro::Task<void> setModel(QString sessionId, QString model);
    virtual QCoro::Task<void> setEffort(QString sessionId, QString effort);

    // ---- end of chat calls

    // ---- cabinet: file exchange, studio, now, spend, keys, workspace tabs, billing, two-factor
    // (implemented in ZuvexCore/Cabinet/)

    //! The open tabs that one device saved on the console.
    struct DeviceTabs
    {
        QList<QString> ids; //!< chat ids in the device's tab order
        double updatedAt = 0;
        bool operator==(const DeviceTabs&) const = default;
    };

    //! Which keys of outside AI services the console holds; the keys themselves never come back.
    struct ModelKeys
    {
        bool gemini = false;
        bool openai = false;
        bool operator==(const ModelKeys&) const = default;
    };

    struct BillingPlans
    {
        QList<BillingPlan> plans;
        std::optional<QString> current; //!< the id of the plan the account is on
        bool operator==(const BillingPlans&) const = default;
    };

    //! A request body of JSON members; throws JsonEncodeError (a number that is not finite)
    //! rather than sending a body the caller did not mean.
    static QByteArray jsonBody(const JSONValue::Object& members);

    //! A folder of the exchange; the empty path is its root.
    QCoro::Task<QList<InboxEntry>> inbox(QString path);
    QCoro::Task<QByteArray> inboxFile(QString path);
    QCoro::Task<void> makeInboxFolder(QString path, QString name);
    QCoro::Task<void> removeFromInbox(QString path);
    //! Uploads into the folder `path` (empty: the root) under `name`.
    QCoro::Task<void> uploadToInbox(QString path, QString name, QByteArray data);
    QCoro::Task<QList<StudioSeries>> studio();
    QCoro::Task<QByteArray> studioImage(QString path);

    //! `fresh` asks the console to measure again rather than answer from its cache.
    QCoro::Task<SpendReport> spend(bool fresh);
    QCoro::Task<ModelKeys> modelKeys();
    //! Sends only the keys given and not empty; with none, sends nothing.
    QCoro::Task<void> saveModelKeys(std::optional<QString> gemini, std::optional<QString> openai);
    //! Every device's saved tabs, by device kind ("mac", "iphone", "web", ...).
    QCoro::Task<QMap<QString, DeviceTabs>> deviceTabs();
    QCoro::Task<void> publishTabs(QString device, QList<QString> ids);

    //! The account's billing state; nothing when the console has no billing (it answers 404).
    QCoro::Task<std::optional<BillingStatus>> billing();
    QCoro::Task<BillingPlans> billingPlans();
    QCoro::Task<void> chooseBillingPlan(QString planId);
    QCoro::Task<void> declarePayment();

    QCoro::Task<TwoFactorStatus> twoFactor();
    QCoro::Task<TwoFactorSetup> startTwoFactor(TwoFactorStatus::Method method);
    //! Finishes the set-up; returns the backup codes.
    QCoro::Task<QList<QString>> confirmTwoFactor(QString code);
    QCoro::Task<QList<QString>> regenerateBackupCodes(QString code);
    QCoro::Task<void> sendTwoFactorCode();
    QCoro::Task<void> disableTwoFactor(QString code);

private:
    //! The body of a 2xx answer to a GET of one file, as received.
    QCoro::Task<QByteArray> fileBytes(QString path, QString filePath);

public:
    // ---- end of the cabinet

private:
    struct Outgoing;

    //! Token-less exchange of pairing, sign-in and the probes: the one mapping included.
    template<class T>
    QCoro::Task<T> exchangeUnauthenticated(QString path, QByteArray method, std::optional<TextBody> body);
    Outgoing prepare(const QString& path, const QList<QueryItem>& query, QByteArray method, bool authorized) const;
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
BOOST_DESCRIBE_STRUCT(RelayAPI::DeviceTabs, (), (ids, updatedAt))

} // namespace zuvex
