#pragma once

#include "ZuvexCore/Cabinet/BillingStatus.h"
#include "ZuvexCore/Cabinet/BoardCard.h"
#include "ZuvexCore/Cabinet/ChatFolder.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"
#include "ZuvexCore/Cabinet/CommitDetail.h"
#include "ZuvexCore/Cabinet/CommitSummary.h"
#include "ZuvexCore/Cabinet/FileView.h"
#include "ZuvexCore/Cabinet/GitState.h"
#include "ZuvexCore/Cabinet/GithubLink.h"
#include "ZuvexCore/Cabinet/InboxEntry.h"
#include "ZuvexCore/Cabinet/KnownPerson.h"
#include "ZuvexCore/Cabinet/NowSnapshot.h"
#include "ZuvexCore/Cabinet/PairedDevice.h"
#include "ZuvexCore/Cabinet/ProjectDoc.h"
#include "ZuvexCore/Cabinet/ProjectPage.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"
#include "ZuvexCore/Cabinet/RunReport.h"
#include "ZuvexCore/Cabinet/Schedule.h"
#include "ZuvexCore/Cabinet/SearchHit.h"
#include "ZuvexCore/Cabinet/SpendReport.h"
#include "ZuvexCore/Cabinet/StudioSeries.h"
#include "ZuvexCore/Cabinet/TreeEntry.h"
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
    virtual QCoro::Task<void> sendJSON(QString path, QByteArray method, std::optional<TextBody> body);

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
    //! Texts as one JSON array member of such a body.
    static JSONValue textArray(const QList<QString>& texts);

    //! A folder of the exchange; the empty path is its root.
    QCoro::Task<QList<InboxEntry>> inbox(QString path);
    QCoro::Task<QByteArray> inboxFile(QString path);
    QCoro::Task<void> makeInboxFolder(QString path, QString name);
    QCoro::Task<void> removeFromInbox(QString path);
    //! Uploads into the folder `path` (empty: the root) under `name`.
    QCoro::Task<void> uploadToInbox(QString path, QString name, QByteArray data);
    QCoro::Task<QList<StudioSeries>> studio();
    QCoro::Task<QByteArray> studioImage(QString path);
    //! The chats that wait for the owner, run, or just finished, across all projects.
    QCoro::Task<NowSnapshot> now();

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

    // ==== cabinet, second half (ZuvexCore/Cabinet/*Calls.cpp)

    // ---- cabinet: assistant, schedules, search, pages, activity and analytics

    //! One part of the assistant's texts ("memory", "rules"); empty when the answer has none.
    virtual QCoro::Task<QString> assistantText(QString part);
    virtual QCoro::Task<void> saveAssistantText(QString part, QString text);
    virtual QCoro::Task<QList<BoardCard>> board();
    //! Saves the whole board; a card that cannot be encoded throws JsonEncodeError before sending.
    virtual QCoro::Task<void> saveBoard(QList<BoardCard> cards);
    virtual QCoro::Task<QList<KnownPerson>> known();
    virtual QCoro::Task<void> saveKnown(QList<KnownPerson> people);
    virtual QCoro::Task<QList<Schedule>> schedules();
    //! A daily schedule at `time` (09:00 when none) or one every `minutes` (60 when none).
    virtual QCoro::Task<void> addSchedule(QString project, QString prompt, bool daily, std::optional<QString> time,
                                          std::optional<qint64> minutes);
    virtual QCoro::Task<void> setSchedule(QString id, bool enabled);
    virtual QCoro::Task<void> removeSchedule(QString id);
    virtual QCoro::Task<QList<SearchHit>> search(QString query);
    virtual QCoro::Task<QList<ProjectPage>> pages();
    //! The console's loose answers, whole; their readers live with the sections.
    virtual QCoro::Task<JSONValue> activity();
    virtual QCoro::Task<JSONValue> analytics();

    // ---- cabinet: project documents and memory

    virtual QCoro::Task<QList<ProjectDoc>> docs(QString projectId);
    //! A document's text by its `rel`; empty when the answer has none.
    virtual QCoro::Task<QString> doc(QString projectId, QString rel);
    virtual QCoro::Task<void> saveDoc(QString projectId, QString rel, QString text);
    virtual QCoro::Task<QString> memory(QString projectId);
    virtual QCoro::Task<void> saveMemory(QString projectId, QString text);
    //! Asks an agent to review the memory document; the chat it runs in.
    virtual QCoro::Task<RelaySession> reviewMemory(QString projectId);

    // ---- cabinet: project administration (each returns the console's whole list after the change)

    //! Creates a project, then reads the projects afresh; any 2xx counts as created.
    virtual QCoro::Task<QList<RelayProject>> createProject(QString name, std::optional<QString> note);
    virtual QCoro::Task<QList<RelayProject>> setProjectArchived(QString id, bool archived);
    virtual QCoro::Task<QList<RelayProject>> setProjectOrder(QList<QString> ids);
    virtual QCoro::Task<QList<RelayProject>> renameProject(QString id, QString to);

    // ---- cabinet: devices, password and GitHub (secrets travel only in the body, never logged)

    virtual QCoro::Task<QList<PairedDevice>> devices();
    virtual QCoro::Task<void> forgetDevice(QString id);
    virtual QCoro::Task<void> changePassword(QString current, QString next);
    virtual QCoro::Task<GithubLink> github();
    virtual QCoro::Task<void> saveGithubToken(QString token);
    virtual QCoro::Task<void> forgetGithub();

    // ---- cabinet: tasks, folders and chats

    virtual QCoro::Task<QList<ProjectTask>> tasks(QString projectId);
    virtual QCoro::Task<QList<ChatFolder>> folders(QString projectId);
    virtual QCoro::Task<QList<ChatSummary>> chats(QString projectId);
    //! Opens a saved chat as a live session.
    virtual QCoro::Task<RelaySession> openChat(QString projectId, QString chatId);
    virtual QCoro::Task<void> setChatOrder(QString projectId, QString folder, QList<QString> chats);
    virtual QCoro::Task<void> moveChat(QString projectId, QString chatId, QString folder);
    virtual QCoro::Task<void> deleteChat(QString projectId, QString chatId);
    virtual QCoro::Task<void> renameChat(QString projectId, QString chatId, QString title);
    virtual QCoro::Task<void> renameFolder(QString projectId, QString folderId, QString name);
    virtual QCoro::Task<void> createTask(QString projectId, QString title, QString remaining, QString chatId);
    //! Marks a task "done" or "open".
    virtual QCoro::Task<void> setTask(QString projectId, QString taskId, bool done);

    // ---- cabinet: session attachments and run reports

    //! The answer to an upload into a chat.
    struct AttachedFile
    {
        QString file; //!< the stored file's path on the console
        QString name;
        qint64 size = 0;
    };

    //! Uploads raw bytes into a chat, with progress.
    virtual QCoro::Task<AttachedFile> attachFile(QString sessionId, QString name, QByteArray data,
                                                 Progress progress = {});
    //! Sends a file inside a JSON body as Base64; the stored file's path.
    virtual QCoro::Task<QString> attachImage(QString sessionId, QString name, QByteArray data);
    virtual QCoro::Task<QList<RunReport>> reports(qint64 limit);
    virtual QCoro::Task<RunReport> report(QString id);

    // ---- cabinet: project explorer

    //! A directory listing; the empty path is the project's root.
    virtual QCoro::Task<QList<TreeEntry>> tree(QString projectId, QString path);
    virtual QCoro::Task<FileView> file(QString projectId, QString path);
    virtual QCoro::Task<GitState> git(QString projectId);
    virtual QCoro::Task<QList<CommitSummary>> gitLog(QString projectId, qint64 limit);
    virtual QCoro::Task<CommitDetail> commit(QString projectId, QString hash);
    //! The uncommitted changes as diff text; empty when nothing is left uncommitted.
    virtual QCoro::Task<QString> workDiff(QString projectId);

    // ==== end of the cabinet, second half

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

    //! "/api/sessions/<id>" and what follows it.
    static QString sessionPath(const QString& sessionId, const QString& rest = {});
    //! "/api/projects/<id>" and what follows it.
    static QString projectPath(const QString& projectId, const QString& rest = {});
    //! A call whose answer is the console's whole list of projects.
    QCoro::Task<QList<RelayProject>> projectList(QString path, QByteArray method = "GET",
                                                 std::optional<QByteArray> body = std::nullopt);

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
BOOST_DESCRIBE_STRUCT(RelayAPI::AttachedFile, (), (file, name, size))

} // namespace zuvex
