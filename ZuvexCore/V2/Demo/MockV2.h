#pragma once

#include "ZuvexCore/V2/Demo/MockV2Data.h"
#include "ZuvexCore/V2/Models/APIError.h"
#include "ZuvexCore/V2/Models/AddRuleResponse.h"
#include "ZuvexCore/V2/Models/AttachTaskRequest.h"
#include "ZuvexCore/V2/Models/BackgroundActionResponse.h"
#include "ZuvexCore/V2/Models/BackgroundListResponse.h"
#include "ZuvexCore/V2/Models/CleanupApplyResponse.h"
#include "ZuvexCore/V2/Models/CleanupResponse.h"
#include "ZuvexCore/V2/Models/CloudFolderResponse.h"
#include "ZuvexCore/V2/Models/CloudSearchResponse.h"
#include "ZuvexCore/V2/Models/CustomSectionListResponse.h"
#include "ZuvexCore/V2/Models/DecisionListResponse.h"
#include "ZuvexCore/V2/Models/DeviceRegistration.h"
#include "ZuvexCore/V2/Models/DirectionsBody.h"
#include "ZuvexCore/V2/Models/DispatchConfirmResponse.h"
#include "ZuvexCore/V2/Models/DispatchCorrection.h"
#include "ZuvexCore/V2/Models/DispatchRecentResponse.h"
#include "ZuvexCore/V2/Models/DispatchRequest.h"
#include "ZuvexCore/V2/Models/FeatureCreateRequest.h"
#include "ZuvexCore/V2/Models/FeatureListResponse.h"
#include "ZuvexCore/V2/Models/FeaturePatchRequest.h"
#include "ZuvexCore/V2/Models/MailAccountListResponse.h"
#include "ZuvexCore/V2/Models/MailActionResponse.h"
#include "ZuvexCore/V2/Models/MailFlagsRequest.h"
#include "ZuvexCore/V2/Models/MailMessageList.h"
#include "ZuvexCore/V2/Models/MailReplyResponse.h"
#include "ZuvexCore/V2/Models/NotifyDevicesResponse.h"
#include "ZuvexCore/V2/Models/NotifyKind.h"
#include "ZuvexCore/V2/Models/NotifyTestResponse.h"
#include "ZuvexCore/V2/Models/ProjectCreateRequest.h"
#include "ZuvexCore/V2/Models/ProjectListResponse.h"
#include "ZuvexCore/V2/Models/SessionBreakdown.h"
#include "ZuvexCore/V2/Models/SessionMemory.h"
#include "ZuvexCore/V2/Models/SplitApplyRequest.h"
#include "ZuvexCore/V2/Models/TaskPatchRequest.h"
#include "ZuvexCore/V2/Models/TodoCreateRequest.h"
#include "ZuvexCore/V2/Models/TodoListResponse.h"
#include "ZuvexCore/V2/Models/TodoSettings.h"
#include "ZuvexCore/V2/Models/UploadedFile.h"
#include "ZuvexCore/V2/Models/UsageRulesBody.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zuvex {

//! The current moment in UTC; tests give a fixed one.
using WallClock = std::function<QDateTime()>;

//! The one demo state that every copy of a MockV2 shares, behind one lock.
class MockV2Box final
{
public:
    MockV2Box(MockV2Data data, WallClock clock) : data(std::move(data)), clock(std::move(clock)) {}

    std::mutex lock; // never held across a wait, never taken twice
    MockV2Data data;
    const WallClock clock;
};

//! The demo data source: an in-memory stand-in for the console's V2 routes, built from the demo
//! fixture file. Writes are checked as the console checks them and fail with the console's
//! `APIError` codes and texts, leaving the state unchanged. Copies share one state.
class MockV2
{
public:
    //! The mailbox id that stands for every mailbox.
    static const QString allAccounts;
    //! The resource the demo loads by default.
    static const QString fixturesResource;

    explicit MockV2(V2::Fixtures fixtures, WallClock clock = {});
    //! Loads the fixture resource; fails like loadFixtures().
    static MockV2 load(WallClock clock = {});
    //! The decoded fixture resource. A missing or unreadable resource fails with the APIError
    //! "no_fixtures"; content that does not decode fails with its JsonDecodeError.
    static V2::Fixtures loadFixtures(const QString& resource = fixturesResource);

    const V2::Fixtures& fixtures() const { return m_fixtures; }
    //! The shared demo state; whoever reads or changes it holds its lock.
    const std::shared_ptr<MockV2Box>& state() const { return m_state; }

    //! The day now in Moscow, "yyyy-MM-dd".
    QString todayString() const;
    //! Now in UTC to the second, ISO 8601 with "Z".
    QString nowStamp() const;

    // Reads.
    V2::Capabilities capabilities() const;
    V2::Today today() const;
    V2::ProjectListResponse projects() const;
    V2::ProjectDetail project(const QString& id) const;
    V2::FeatureListResponse features(const std::optional<QString>& projectId,
                                     std::optional<V2::FeatureState> state) const;
    V2::Feature feature(const QString& id) const;
    V2::TodoListResponse todos(const std::optional<QString>& projectId, std::optional<V2::TodoPlace> place) const;
    V2::Todo todo(const QString& id) const;
    V2::DecisionListResponse decisions(const std::optional<QString>& projectId, bool openOnly) const;
    V2::Decision decision(const QString& id) const;
    V2::BackgroundListResponse backgroundProcesses(const std::optional<QString>& projectId) const;
    V2::BackgroundProcess backgroundProcess(const QString& id) const;
    V2::Usage usage() const;
    V2::MailAccountListResponse mailAccounts() const;
    QList<V2::MailFolder> mailFolders(const QString& accountId) const;
    V2::MailMessageList mailMessages(const QString& accountId, const QString& folder) const;
    V2::MailMessage mailMessage(const QString& accountId, const QString& id) const;

    // Features, plans, checks and decisions.
    V2::Feature createFeature(const QString& projectId, const V2::FeatureCreateRequest& request) const;
    V2::Feature updateFeature(const QString& id, const V2::FeaturePatchRequest& patch) const;
    V2::Feature startPlan(const QString& featureId) const;
    V2::Feature startPlanItem(const QString& featureId, qint64 index, std::optional<V2::ModelFamily> model,
                              const std::optional<QString>& title) const;
    V2::Feature setCheckVerdict(const QString& featureId, qint64 index, V2::CheckVerdict verdict) const;
    V2::Feature addCheckRemark(const QString& featureId, qint64 index, const QString& text) const;
    V2::Feature sendFeatureMessage(const QString& featureId, const QString& text) const;
    V2::Feature attachTask(const QString& featureId, const V2::AttachTaskRequest& request) const;
    V2::Feature savePlan(const QString& featureId, const QList<V2::PlannedTask>& items,
                         std::optional<double> estimatePercent) const;
    V2::Feature updateTask(const QString& featureId, const QString& taskId, const V2::TaskPatchRequest& patch) const;
    std::optional<QByteArray> checkImage(const QString& featureId, qint64 index) const;
    V2::Decision answerDecision(const QString& id, const std::optional<QString>& option,
                                const std::optional<QString>& text) const;

    // Projects, directions and clean-up.
    V2::ProjectSummary createProject(const V2::ProjectCreateRequest& request) const;
    V2::ProjectSummary archiveProject(const QString& id) const;
    V2::ProjectSummary unarchiveProject(const QString& id) const;
    V2::DirectionsBody setDirections(const QString& projectId, const QList<QString>& directions) const;
    V2::DirectionsBody renameDirection(const QString& projectId, const QString& from, const QString& to) const;
    V2::CleanupResponse cleanupSuggestions() const;
    V2::CleanupApplyResponse applyCleanup(const QString& id) const;
    //! The candidate id of a new project; may be empty.
    static QString latinSlug(const QString& name);

    // Sessions.
    V2::SessionMemory sessionMemory(const QString& sessionId) const;
    V2::SessionMove moveSession(const QString& sessionId) const;
    V2::SessionMove sessionMove(const QString& sessionId) const;
    V2::SessionBreakdown sessionBreakdown(const QString& sessionId, bool all) const;
    V2::SplitProposal splitSession(const QString& sessionId) const;
    V2::SplitProposal splitProposal(const QString& sessionId) const;
    V2::SplitProposal applySplit(const QString& sessionId, const QList<V2::SplitApplyRequest::Item>& items,
                                 const std::optional<QString>& projectId) const;
    //! A number from 0 to 1000002 made from the id alone.
    static qint64 sessionSeed(const QString& sessionId);

    // To-dos, rules and background processes.
    V2::Todo createTodo(const QString& projectId, const V2::TodoCreateRequest& request) const;
    V2::Todo moveTodo(const QString& id, V2::TodoPlace place, const std::optional<QString>& dueDate) const;
    V2::Todo touchTodo(const QString& id) const;
    void completeTodo(const QString& id) const;
    V2::TodoSettings todoSettings() const;
    V2::TodoSettings saveTodoSettings(qint64 abandonDays) const;
    V2::UsageRulesBody usageRules() const;
    V2::UsageRulesBody saveUsageRules(const QList<V2::UsageRule>& rules) const;
    V2::AddRuleResponse addProjectRule(const QString& projectId, const QString& text,
                                       const std::optional<QString>& section) const;
    V2::BackgroundActionResponse pauseBackgroundProcess(const QString& id) const;
    V2::BackgroundActionResponse resumeBackgroundProcess(const QString& id) const;
    //! Fails with "bad_request" for a place the console does not know or a scheduled one without a day.
    static void checkPlace(V2::TodoPlace place, const std::optional<QString>& dueDate);

    // Dispatch, devices and notifications.
    V2::DispatchResult createDispatch(const V2::DispatchRequest& request) const;
    V2::DispatchResult dispatchResult(const QString& id) const;
    V2::DispatchResult correctDispatchItem(const QString& dispatchId, const QString& itemId,
                                           const V2::DispatchCorrection& correction) const;
    V2::DispatchConfirmResponse confirmDispatch(const QString& id) const;
    V2::DispatchResult cancelDispatch(const QString& id) const;
    V2::DispatchRecentResponse recentDispatches() const;
    V2::UploadedFile uploadDispatchFile(const QString& name, const QByteArray& data) const;
    V2::NotifyDevice registerDevice(const V2::DeviceRegistration& registration) const;
    void unregisterDevice() const;
    bool sendPresence(bool active, std::optional<qint64> idleSeconds) const;
    V2::NotifySettings notifySettings() const;
    V2::NotifySettings saveNotifySettings(const V2::NotifySettings& settings) const;
    V2::NotifyDevicesResponse notifyDevices() const;
    V2::NotifyTestResponse sendTestNotification(V2::NotifyKind kind) const;
    //! The folder on the console host where the demo says uploads go.
    static const QString attachmentsFolder;

    // Personal data: mail.
    V2::MailMessageList mailMessagePage(const QString& accountId, const QString& folder, qint64 offset,
                                        qint64 limit) const;
    std::optional<QByteArray> serverData(const QString& url) const;
    QByteArray mailAttachment(const QString& accountId, const QString& messageId, qint64 index) const;
    V2::MailAccountListResponse setMailAccountOrder(const QList<QString>& ids) const;
    V2::MailReplyResponse replyToMail(const QString& accountId, const QString& messageId, const QString& text) const;
    V2::DispatchResult assignMail(const QString& accountId, const QString& messageId,
                                  const std::optional<QString>& projectId, const std::optional<QString>& note) const;
    V2::MailActionResponse setMailFlags(const QString& accountId, const QString& messageId,
                                        const V2::MailFlagsRequest& flags) const;
    V2::MailActionResponse moveMail(const QString& accountId, const QString& messageId, const QString& to) const;
    //! Whether a message lies in the asked folder: by its folder id, or by its folder's role.
    static bool isMessage(const V2::MailMessage& message, const QString& folder,
                          const QMap<QString, QList<V2::MailFolder>>& folders);

    // Personal data: cloud files, custom sections, access and payments.
    V2::CloudFolderResponse cloudFolder(const QString& path) const;
    V2::CloudSearchResponse searchCloud(const QString& query, const QString& path) const;
    QByteArray downloadCloudFile(const QString& path) const;
    V2::CustomSectionListResponse customSections() const;
    V2::CustomSectionData customSection(const QString& id) const;
    V2::AccessResponse access(const std::optional<QString>& projectId) const;
    V2::PaymentsResponse payments() const;
    //! "/" and the path's pieces, empty, "." and ".." pieces dropped.
    static QString normalizedCloudPath(const QString& path);
    //! Whether a cloud folder is the normalised path or lies below it.
    static bool isCloudFolder(const QString& folder, const QString& under);

private:
    //! Runs `work` on the state under the lock.
    template<class F>
    auto locked(F&& work) const
    {
        std::lock_guard guard(m_state->lock);
        return work(m_state->data);
    }
    //! Looks a feature up, lets `change` edit its draft and stores it; a failing change stores nothing.
    V2::Feature editFeature(const QString& id, const std::function<void(V2::Feature::Draft&)>& change) const;
    V2::BackgroundActionResponse setBackgroundPaused(const QString& id, bool paused) const;
    std::optional<qsizetype> messageIndex(const MockV2Data& data, const QString& accountId, const QString& id) const;
    QDateTime now() const;

    V2::Fixtures m_fixtures;
    std::shared_ptr<MockV2Box> m_state;
};

} // namespace zuvex
