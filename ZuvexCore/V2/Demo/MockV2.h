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

namespace zuvex::V2 {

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

    explicit MockV2(Fixtures fixtures, WallClock clock = {});
    //! Loads the fixture resource; fails like loadFixtures().
    static MockV2 load(WallClock clock = {});
    //! The decoded fixture resource. A missing or unreadable resource fails with the APIError
    //! "no_fixtures"; content that does not decode fails with its JsonDecodeError.
    static Fixtures loadFixtures(const QString& resource = fixturesResource);

    const Fixtures& fixtures() const { return m_fixtures; }
    //! The shared demo state; whoever reads or changes it holds its lock.
    const std::shared_ptr<MockV2Box>& state() const { return m_state; }

    //! The day now in Moscow, "yyyy-MM-dd".
    QString todayString() const;
    //! Now in UTC to the second, ISO 8601 with "Z".
    QString nowStamp() const;

    // Reads.
    Capabilities capabilities() const;
    Today today() const;
    ProjectListResponse projects() const;
    ProjectDetail project(const QString& id) const;
    FeatureListResponse features(const std::optional<QString>& projectId, std::optional<FeatureState> state) const;
    Feature feature(const QString& id) const;
    TodoListResponse todos(const std::optional<QString>& projectId, std::optional<TodoPlace> place) const;
    Todo todo(const QString& id) const;
    DecisionListResponse decisions(const std::optional<QString>& projectId, bool openOnly) const;
    Decision decision(const QString& id) const;
    BackgroundListResponse backgroundProcesses(const std::optional<QString>& projectId) const;
    BackgroundProcess backgroundProcess(const QString& id) const;
    Usage usage() const;
    MailAccountListResponse mailAccounts() const;
    QList<MailFolder> mailFolders(const QString& accountId) const;
    MailMessageList mailMessages(const QString& accountId, const QString& folder) const;
    MailMessage mailMessage(const QString& accountId, const QString& id) const;

    // Features, plans, checks and decisions.
    Feature createFeature(const QString& projectId, const FeatureCreateRequest& request) const;
    Feature updateFeature(const QString& id, const FeaturePatchRequest& patch) const;
    Feature startPlan(const QString& featureId) const;
    Feature startPlanItem(const QString& featureId, qint64 index, std::optional<ModelFamily> model,
                          const std::optional<QString>& title) const;
    Feature setCheckVerdict(const QString& featureId, qint64 index, CheckVerdict verdict) const;
    Feature addCheckRemark(const QString& featureId, qint64 index, const QString& text) const;
    Feature sendFeatureMessage(const QString& featureId, const QString& text) const;
    Feature attachTask(const QString& featureId, const AttachTaskRequest& request) const;
    Feature savePlan(const QString& featureId, const QList<PlannedTask>& items,
                     std::optional<double> estimatePercent) const;
    Feature updateTask(const QString& featureId, const QString& taskId, const TaskPatchRequest& patch) const;
    std::optional<QByteArray> checkImage(const QString& featureId, qint64 index) const;
    Decision answerDecision(const QString& id, const std::optional<QString>& option,
                            const std::optional<QString>& text) const;

    // Projects, directions and clean-up.
    ProjectSummary createProject(const ProjectCreateRequest& request) const;
    ProjectSummary archiveProject(const QString& id) const;
    ProjectSummary unarchiveProject(const QString& id) const;
    DirectionsBody setDirections(const QString& projectId, const QList<QString>& directions) const;
    DirectionsBody renameDirection(const QString& projectId, const QString& from, const QString& to) const;
    CleanupResponse cleanupSuggestions() const;
    CleanupApplyResponse applyCleanup(const QString& id) const;
    //! The candidate id of a new project; may be empty.
    static QString latinSlug(const QString& name);

    // Sessions.
    SessionMemory sessionMemory(const QString& sessionId) const;
    SessionMove moveSession(const QString& sessionId) const;
    SessionMove sessionMove(const QString& sessionId) const;
    SessionBreakdown sessionBreakdown(const QString& sessionId, bool all) const;
    SplitProposal splitSession(const QString& sessionId) const;
    SplitProposal splitProposal(const QString& sessionId) const;
    SplitProposal applySplit(const QString& sessionId, const QList<SplitApplyRequest::Item>& items,
                             const std::optional<QString>& projectId) const;
    //! A number from 0 to 1000002 made from the id alone.
    static qint64 sessionSeed(const QString& sessionId);

    // To-dos, rules and background processes.
    Todo createTodo(const QString& projectId, const TodoCreateRequest& request) const;
    Todo moveTodo(const QString& id, TodoPlace place, const std::optional<QString>& dueDate) const;
    Todo touchTodo(const QString& id) const;
    void completeTodo(const QString& id) const;
    TodoSettings todoSettings() const;
    TodoSettings saveTodoSettings(qint64 abandonDays) const;
    UsageRulesBody usageRules() const;
    UsageRulesBody saveUsageRules(const QList<UsageRule>& rules) const;
    AddRuleResponse addProjectRule(const QString& projectId, const QString& text,
                                   const std::optional<QString>& section) const;
    BackgroundActionResponse pauseBackgroundProcess(const QString& id) const;
    BackgroundActionResponse resumeBackgroundProcess(const QString& id) const;
    //! Fails with "bad_request" for a place the console does not know or a scheduled one without a day.
    static void checkPlace(TodoPlace place, const std::optional<QString>& dueDate);

    // Dispatch, devices and notifications.
    DispatchResult createDispatch(const DispatchRequest& request) const;
    DispatchResult dispatchResult(const QString& id) const;
    DispatchResult correctDispatchItem(const QString& dispatchId, const QString& itemId,
                                       const DispatchCorrection& correction) const;
    DispatchConfirmResponse confirmDispatch(const QString& id) const;
    DispatchResult cancelDispatch(const QString& id) const;
    DispatchRecentResponse recentDispatches() const;
    UploadedFile uploadDispatchFile(const QString& name, const QByteArray& data) const;
    NotifyDevice registerDevice(const DeviceRegistration& registration) const;
    void unregisterDevice() const;
    bool sendPresence(bool active, std::optional<qint64> idleSeconds) const;
    NotifySettings notifySettings() const;
    NotifySettings saveNotifySettings(const NotifySettings& settings) const;
    NotifyDevicesResponse notifyDevices() const;
    NotifyTestResponse sendTestNotification(NotifyKind kind) const;
    //! The folder on the console host where the demo says uploads go.
    static const QString attachmentsFolder;

    // Personal data: mail.
    MailMessageList mailMessagePage(const QString& accountId, const QString& folder, qint64 offset, qint64 limit) const;
    std::optional<QByteArray> serverData(const QString& url) const;
    QByteArray mailAttachment(const QString& accountId, const QString& messageId, qint64 index) const;
    MailAccountListResponse setMailAccountOrder(const QList<QString>& ids) const;
    MailReplyResponse replyToMail(const QString& accountId, const QString& messageId, const QString& text) const;
    DispatchResult assignMail(const QString& accountId, const QString& messageId,
                              const std::optional<QString>& projectId, const std::optional<QString>& note) const;
    MailActionResponse setMailFlags(const QString& accountId, const QString& messageId,
                                    const MailFlagsRequest& flags) const;
    MailActionResponse moveMail(const QString& accountId, const QString& messageId, const QString& to) const;
    //! Whether a message lies in the asked folder: by its folder id, or by its folder's role.
    static bool isMessage(const MailMessage& message, const QString& folder,
                          const QMap<QString, QList<MailFolder>>& folders);

    // Personal data: cloud files, custom sections, access and payments.
    CloudFolderResponse cloudFolder(const QString& path) const;
    CloudSearchResponse searchCloud(const QString& query, const QString& path) const;
    QByteArray downloadCloudFile(const QString& path) const;
    CustomSectionListResponse customSections() const;
    CustomSectionData customSection(const QString& id) const;
    AccessResponse access(const std::optional<QString>& projectId) const;
    PaymentsResponse payments() const;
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
    Feature editFeature(const QString& id, const std::function<void(Feature::Draft&)>& change) const;
    BackgroundActionResponse setBackgroundPaused(const QString& id, bool paused) const;
    std::optional<qsizetype> messageIndex(const MockV2Data& data, const QString& accountId, const QString& id) const;
    QDateTime now() const;

    Fixtures m_fixtures;
    std::shared_ptr<MockV2Box> m_state;
};

} // namespace zuvex::V2
