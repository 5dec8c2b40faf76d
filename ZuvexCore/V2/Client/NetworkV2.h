#pragma once

#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/V2/Client/V2Actions.h"
#include "ZuvexCore/V2/Client/V2DataSource.h"
#include "ZuvexCore/V2/Client/V2Failure.h"
#include "ZuvexCore/V2/Client/V2Personal.h"
#include "ZuvexCore/V2/Client/V2Request.h"
#include "ZuvexCore/V2/Client/V2Transport.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace zuvex {

class RelayAPI;

//! The network client of the console's /api/v2/ routes: an immutable value over one transport
//! (copies share it). Every operation is one exchange, except the session split, which polls.
//! Operations fail with a V2Failure, or with JsonEncodeError for a body that cannot be written
//! (nothing is sent then). Nothing is retried, cached or queued.
class NetworkV2 final : public V2DataSource, public V2Actions, public V2Personal
{
public:
    //! The answer to starting a session split; well-formedness is all that is read of it.
    struct Started
    {
        std::optional<bool> running;
    };

    //! Ends a session split whose token was cancelled during a pause; never a V2Failure.
    class Cancelled : public std::exception
    {
    public:
        const char* what() const noexcept override { return "cancelled"; }
    };

    using QueryPair = std::pair<QString, std::optional<QString>>;

    //! `clock` runs the split's pauses and deadline (monotonic); `cancel` ends a split in its pause.
    explicit NetworkV2(std::shared_ptr<V2Transport> transport, Clock* clock = Clock::system(),
                       CancellationToken cancel = {});
    //! Over the relay client, which must outlive every copy.
    explicit NetworkV2(RelayAPI& api, Clock* clock = Clock::system(), CancellationToken cancel = {});

    const std::shared_ptr<V2Transport>& transport() const { return m_transport; }

    //! What a path segment keeps as it is: the URL path's characters without "/" (ASCII letters
    //! and digits and ! $ & ' ( ) * + , - . : = _ ~ @). Built once, on first use.
    static const QByteArray& pathSegmentAllowed();
    //! "/api/v2/" and the segments, each percent-encoded on its own ("/" included); a segment that
    //! is exactly "." or ".." is written %2E or %2E%2E.
    static QString path(const QList<QString>& segments);
    //! One item per pair with a value, in order; an empty value is a value.
    static QList<QueryItem> queryItems(const QList<QueryPair>& pairs);

    //! A GET of `path`, its 2xx reply decoded as T.
    template<class T>
    QCoro::Task<T> get(QString path, QList<QueryItem> query) const
    {
        return readAs<T>(m_transport, V2Request{QStringLiteral("GET"), std::move(path), std::move(query), std::nullopt, std::nullopt});
    }

    //! A write of `body` as JSON (encoded before anything is sent), its 2xx reply decoded as T.
    template<class T, class Body>
    QCoro::Task<T> send(QString path, QString method, Body body) const
    {
        return sendAs<T, Body>(m_transport, std::move(path), std::move(method), std::move(body));
    }

    //! Sends one request: a transport failure becomes V2Failure::from, a status outside 200..299
    //! the V2Failure of that reply. The reply of a 2xx status.
    static QCoro::Task<V2Transport::Reply> exchange(std::shared_ptr<V2Transport> transport, V2Request request);
    //! A 2xx body decoded as T; a failure is notRelay for a web page, else decoding.
    template<class T>
    static T decodeReply(const QByteArray& body)
    {
        try {
            return json::decodeBytes<T>(body);
        } catch (const JsonEncodeError&) {
            throw;
        } catch (const JsonDecodeError& e) {
            throw V2Failure(RelayError::fromDecodingFailure(e, body));
        }
    }

    // ---- V2DataSource

    QCoro::Task<V2::Capabilities> capabilities() override;
    QCoro::Task<V2::Today> today() override;
    QCoro::Task<QList<V2::ProjectSummary>> projects() override;
    QCoro::Task<V2::ProjectDetail> project(QString id) override;
    QCoro::Task<QList<V2::Feature>> features(std::optional<QString> projectId,
                                             std::optional<V2::FeatureState> state) override;
    QCoro::Task<V2::Feature> feature(QString id) override;
    QCoro::Task<QList<V2::Todo>> todos(std::optional<QString> projectId, std::optional<V2::TodoPlace> place) override;
    QCoro::Task<V2::Todo> todo(QString id) override;
    QCoro::Task<QList<V2::Decision>> decisions(std::optional<QString> projectId, bool openOnly) override;
    QCoro::Task<V2::Decision> decision(QString id) override;
    QCoro::Task<QList<V2::BackgroundProcess>> background(std::optional<QString> projectId) override;
    QCoro::Task<V2::BackgroundProcess> backgroundProcess(QString id) override;
    QCoro::Task<V2::Usage> usage() override;
    QCoro::Task<QList<V2::MailAccount>> mailAccounts() override;
    QCoro::Task<QList<V2::MailFolder>> mailFolders(QString accountId) override;
    QCoro::Task<V2::MailMessageList> mailMessages(QString accountId, QString folderId) override;
    QCoro::Task<V2::MailMessage> mailMessage(QString accountId, QString id) override;

    // ---- V2Actions

    QCoro::Task<V2::Feature> createFeature(QString projectId, V2::FeatureCreateRequest request) override;
    QCoro::Task<V2::Feature> updateFeature(QString id, V2::FeaturePatchRequest patch) override;
    QCoro::Task<V2::Feature> startPlan(QString featureId) override;
    QCoro::Task<V2::Feature> startPlanItem(QString featureId, qint64 index, V2::PlanItemStartRequest request) override;
    QCoro::Task<V2::Feature> setVerdict(QString featureId, qint64 check, V2::CheckVerdict verdict) override;
    QCoro::Task<V2::Feature> remarkCheck(QString featureId, qint64 check, QString text) override;
    QCoro::Task<V2::Feature> postLeadMessage(QString featureId, QString text) override;
    QCoro::Task<V2::Feature> attachTask(QString featureId, V2::AttachTaskRequest request) override;
    QCoro::Task<V2::Feature> savePlan(QString featureId, V2::PlanSaveRequest request) override;
    QCoro::Task<V2::Feature> updateTask(QString featureId, QString taskId, V2::TaskPatchRequest patch) override;
    QCoro::Task<std::optional<QByteArray>> checkImage(QString featureId, qint64 check) override;
    QCoro::Task<V2::Decision> answerDecision(QString id, V2::DecisionAnswerRequest answer) override;
    QCoro::Task<V2::ProjectSummary> createProject(V2::ProjectCreateRequest request) override;
    QCoro::Task<V2::ProjectSummary> archiveProject(QString id) override;
    QCoro::Task<V2::ProjectSummary> unarchiveProject(QString id) override;
    QCoro::Task<QList<QString>> saveDirections(QString projectId, QList<QString> directions) override;
    QCoro::Task<QList<QString>> renameDirection(QString projectId, QString from, QString to) override;
    QCoro::Task<V2::CleanupResponse> cleanup() override;
    QCoro::Task<V2::CleanupApplyResponse> applyCleanup(QString id) override;
    QCoro::Task<V2::SessionMemory> sessionMemory(QString sessionId) override;
    QCoro::Task<V2::SessionMove> startMove(QString sessionId) override;
    QCoro::Task<V2::SessionMove> sessionMove(QString sessionId) override;
    QCoro::Task<V2::SessionBreakdown> breakdown(QString sessionId, bool all) override;
    QCoro::Task<V2::SplitProposal> proposeSplit(QString sessionId) override;
    QCoro::Task<V2::SplitProposal> split(QString sessionId) override;
    QCoro::Task<V2::SplitProposal> applySplit(QString sessionId, V2::SplitApplyRequest request) override;
    QCoro::Task<V2::Todo> createTodo(QString projectId, V2::TodoCreateRequest request) override;
    QCoro::Task<V2::Todo> moveTodo(QString id, V2::TodoMoveRequest request) override;
    QCoro::Task<V2::Todo> touchTodo(QString id) override;
    QCoro::Task<void> completeTodo(QString id) override;
    QCoro::Task<V2::TodoSettings> todoSettings() override;
    QCoro::Task<V2::TodoSettings> saveTodoSettings(V2::TodoSettings settings) override;
    QCoro::Task<QList<V2::UsageRule>> usageRules() override;
    QCoro::Task<QList<V2::UsageRule>> saveUsageRules(QList<V2::UsageRule> rules) override;
    QCoro::Task<V2::ProjectRules> addProjectRule(QString projectId, V2::AddRuleRequest request) override;
    QCoro::Task<V2::BackgroundActionResponse> pauseBackground(QString id) override;
    QCoro::Task<V2::BackgroundActionResponse> resumeBackground(QString id) override;
    QCoro::Task<V2::DispatchResult> dispatch(V2::DispatchRequest request) override;
    QCoro::Task<V2::DispatchResult> dispatchResult(QString id) override;
    QCoro::Task<V2::DispatchResult> correctDispatch(QString id, QString itemId,
                                                    V2::DispatchCorrection correction) override;
    QCoro::Task<V2::DispatchConfirmResponse> confirmDispatch(QString id) override;
    QCoro::Task<V2::DispatchResult> cancelDispatch(QString id) override;
    QCoro::Task<QList<V2::DispatchRecentItem>> recentDispatches() override;
    QCoro::Task<V2::UploadedFile> uploadDispatchFile(QString name, QByteArray data) override;
    QCoro::Task<V2::NotifyDevice> registerDevice(V2::DeviceRegistration registration) override;
    QCoro::Task<void> unregisterDevice() override;
    QCoro::Task<bool> presence(V2::PresenceBeat beat) override;
    QCoro::Task<V2::NotifySettings> notifySettings() override;
    QCoro::Task<V2::NotifySettings> saveNotifySettings(V2::NotifySettings settings) override;
    QCoro::Task<V2::NotifyDevicesResponse> notifyDevices() override;
    QCoro::Task<QList<V2::PushDelivery>> testNotification(V2::NotifyKind kind) override;

    // ---- V2Personal

    using V2Personal::mailMessagePage;
    QCoro::Task<V2::MailMessageList> mailMessagePage(QString accountId, QString folder, qint64 offset,
                                                     qint64 limit) override;
    QCoro::Task<std::optional<QByteArray>> serverData(QString url) override;
    QCoro::Task<QByteArray> mailAttachment(QString accountId, QString messageId, qint64 index) override;
    QCoro::Task<V2::MailAccountListResponse> setMailAccountOrder(QList<QString> ids) override;
    QCoro::Task<V2::MailReplyResponse> replyToMail(QString accountId, QString messageId, QString text) override;
    QCoro::Task<V2::DispatchResult> assignMail(QString accountId, QString messageId, std::optional<QString> projectId,
                                               std::optional<QString> note) override;
    QCoro::Task<V2::MailActionResponse> setMailFlags(QString accountId, QString messageId,
                                                     V2::MailFlagsRequest flags) override;
    QCoro::Task<V2::MailActionResponse> moveMail(QString accountId, QString messageId, QString to) override;
    QCoro::Task<V2::CloudFolderResponse> cloudFolder(QString path) override;
    QCoro::Task<V2::CloudSearchResponse> searchCloud(QString query, QString path) override;
    QCoro::Task<QByteArray> downloadCloudFile(QString path) override;
    QCoro::Task<V2::CustomSectionListResponse> customSections() override;
    QCoro::Task<V2::CustomSectionData> customSection(QString id) override;
    QCoro::Task<V2::AccessResponse> access(std::optional<QString> projectId) override;
    QCoro::Task<V2::PaymentsResponse> payments() override;

private:
    template<class T>
    static QCoro::Task<T> readAs(std::shared_ptr<V2Transport> transport, V2Request request)
    {
        auto exchanged = exchange(std::move(transport), std::move(request));
        const V2Transport::Reply reply = co_await exchanged;
        co_return decodeReply<T>(reply.data);
    }

    template<class T, class Body>
    static QCoro::Task<T> sendAs(std::shared_ptr<V2Transport> transport, QString path, QString method, Body body)
    {
        QByteArray bytes = json::encodeBytes(body); // JsonEncodeError passes on unchanged; nothing is sent
        auto reading = readAs<T>(std::move(transport),
                                 V2Request{std::move(method), std::move(path), {}, std::move(bytes), std::nullopt});
        co_return co_await reading;
    }

    //! A request without a body, the reply's body bytes as they came.
    QCoro::Task<QByteArray> bytes(QString method, QString path, QList<QueryItem> query = {}) const;

    std::shared_ptr<V2Transport> m_transport;
    Clock* m_clock;
    CancellationToken m_cancel;
};

BOOST_DESCRIBE_STRUCT(NetworkV2::Started, (), (running))

} // namespace zuvex
