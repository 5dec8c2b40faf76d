/*
 * Sets out the writes and commands as an abstract interface: a caller holds a V2Actions and awaits
 * the task an operation returns, without knowing which implementation answers. Results come back
 * as models, lists, raw bytes, a flag or nothing, and a failure arrives as an exception at the
 * await. The non-virtual shorthands at the end build a patch or correction and go through
 * updateTask or correctDispatch, so an implementation gets them by writing those two. The class
 * holds no state of its own, so it imposes no order of calls itself.
 */
#pragma once

#include "ZuvexCore/V2/Models/AddRuleRequest.h"
#include "ZuvexCore/V2/Models/AttachTaskRequest.h"
#include "ZuvexCore/V2/Models/BackgroundActionResponse.h"
#include "ZuvexCore/V2/Models/CheckVerdict.h"
#include "ZuvexCore/V2/Models/CleanupApplyResponse.h"
#include "ZuvexCore/V2/Models/CleanupResponse.h"
#include "ZuvexCore/V2/Models/Decision.h"
#include "ZuvexCore/V2/Models/DecisionAnswerRequest.h"
#include "ZuvexCore/V2/Models/DeviceRegistration.h"
#include "ZuvexCore/V2/Models/DispatchConfirmResponse.h"
#include "ZuvexCore/V2/Models/DispatchCorrection.h"
#include "ZuvexCore/V2/Models/DispatchKind.h"
#include "ZuvexCore/V2/Models/DispatchRecentItem.h"
#include "ZuvexCore/V2/Models/DispatchRequest.h"
#include "ZuvexCore/V2/Models/DispatchResult.h"
#include "ZuvexCore/V2/Models/Feature.h"
#include "ZuvexCore/V2/Models/FeatureCreateRequest.h"
#include "ZuvexCore/V2/Models/FeaturePatchRequest.h"
#include "ZuvexCore/V2/Models/NotifyDevice.h"
#include "ZuvexCore/V2/Models/NotifyDevicesResponse.h"
#include "ZuvexCore/V2/Models/NotifyKind.h"
#include "ZuvexCore/V2/Models/NotifySettings.h"
#include "ZuvexCore/V2/Models/PlanItemStartRequest.h"
#include "ZuvexCore/V2/Models/PlanSaveRequest.h"
#include "ZuvexCore/V2/Models/PresenceBeat.h"
#include "ZuvexCore/V2/Models/ProjectCreateRequest.h"
#include "ZuvexCore/V2/Models/ProjectRules.h"
#include "ZuvexCore/V2/Models/ProjectSummary.h"
#include "ZuvexCore/V2/Models/PushDelivery.h"
#include "ZuvexCore/V2/Models/SessionBreakdown.h"
#include "ZuvexCore/V2/Models/SessionMemory.h"
#include "ZuvexCore/V2/Models/SessionMove.h"
#include "ZuvexCore/V2/Models/SplitApplyRequest.h"
#include "ZuvexCore/V2/Models/SplitProposal.h"
#include "ZuvexCore/V2/Models/TaskPatchRequest.h"
#include "ZuvexCore/V2/Models/Todo.h"
#include "ZuvexCore/V2/Models/TodoCreateRequest.h"
#include "ZuvexCore/V2/Models/TodoMoveRequest.h"
#include "ZuvexCore/V2/Models/TodoSettings.h"
#include "ZuvexCore/V2/Models/UploadedFile.h"
#include "ZuvexCore/V2/Models/UsageRule.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! Every write and command of the V2 layer, in a fixed order that every implementation keeps.
//! Each may fail: the network client with a V2Failure (or JsonEncodeError for a body that cannot
//! be written), the demo source with a V2::APIError.
class V2Actions
{
public:
    // Virtual so that an implementation can be destroyed through a V2Actions pointer.
    virtual ~V2Actions() = default;

    // The number after each operation is its place in the fixed order, from 0 to 50; inserting one
    // in the middle shifts every number after it. Parameters are taken by value because a
    // coroutine may still need them after the caller's own objects are gone.
    virtual QCoro::Task<V2::Feature> createFeature(QString projectId, V2::FeatureCreateRequest request) = 0;      // 0
    virtual QCoro::Task<V2::Feature> updateFeature(QString id, V2::FeaturePatchRequest patch) = 0;               // 1
    virtual QCoro::Task<V2::Feature> startPlan(QString featureId) = 0;                                           // 2
    // The index is a plain signed 64-bit number, so the type itself does not rule out a negative
    // or too large one.
    virtual QCoro::Task<V2::Feature> startPlanItem(QString featureId, qint64 index,
                                                   V2::PlanItemStartRequest request) = 0;                        // 3
    // The check is named by number, as in remarkCheck and checkImage, not by a string id as tasks
    // are.
    virtual QCoro::Task<V2::Feature> setVerdict(QString featureId, qint64 check, V2::CheckVerdict verdict) = 0;  // 4
    virtual QCoro::Task<V2::Feature> remarkCheck(QString featureId, qint64 check, QString text) = 0;             // 5
    virtual QCoro::Task<V2::Feature> postLeadMessage(QString featureId, QString text) = 0;                       // 6
    virtual QCoro::Task<V2::Feature> attachTask(QString featureId, V2::AttachTaskRequest request) = 0;           // 7
    virtual QCoro::Task<V2::Feature> savePlan(QString featureId, V2::PlanSaveRequest request) = 0;               // 8
    // markTaskDone ends here with a patch that carries only a status, so an implementation must
    // accept a patch whose other members are left at their defaults.
    virtual QCoro::Task<V2::Feature> updateTask(QString featureId, QString taskId, V2::TaskPatchRequest patch) = 0; // 9
    //! The picture bytes as they came; nothing when the console has no picture (or no route).
    virtual QCoro::Task<std::optional<QByteArray>> checkImage(QString featureId, qint64 check) = 0;               // 10
    // Takes the decision's own id and no project or feature id, and gives back the whole decision
    // rather than a bare acknowledgement.
    virtual QCoro::Task<V2::Decision> answerDecision(QString id, V2::DecisionAnswerRequest answer) = 0;          // 11
    virtual QCoro::Task<V2::ProjectSummary> createProject(V2::ProjectCreateRequest request) = 0;                 // 12
    // Returns the same summary type as unarchiveProject and createProject, so a caller can handle
    // all three results alike.
    virtual QCoro::Task<V2::ProjectSummary> archiveProject(QString id) = 0;                                      // 13
    virtual QCoro::Task<V2::ProjectSummary> unarchiveProject(QString id) = 0;                                    // 14
    //! The directions the console answers with, not the ones sent.
    virtual QCoro::Task<QList<QString>> saveDirections(QString projectId, QList<QString> directions) = 0;        // 15
    // Both names are plain strings side by side, so swapped arguments still compile: the old name
    // comes first, then the new one. The result is a list, as for saveDirections, not just the
    // renamed entry.
    virtual QCoro::Task<QList<QString>> renameDirection(QString projectId, QString from, QString to) = 0;        // 16
    virtual QCoro::Task<V2::CleanupResponse> cleanup() = 0;                                                      // 17
    // Takes an id and returns a different type from cleanup, so the two results cannot be
    // exchanged.
    virtual QCoro::Task<V2::CleanupApplyResponse> applyCleanup(QString id) = 0;                                  // 18
    virtual QCoro::Task<V2::SessionMemory> sessionMemory(QString sessionId) = 0;                                 // 19
    // Shares its parameter and result type with sessionMove, so the compiler cannot tell a
    // mistaken call to one from the other; this is the one that starts something.
    virtual QCoro::Task<V2::SessionMove> startMove(QString sessionId) = 0;                                       // 20
    virtual QCoro::Task<V2::SessionMove> sessionMove(QString sessionId) = 0;                                     // 21
    // The flag has no default, so every caller has to choose.
    virtual QCoro::Task<V2::SessionBreakdown> breakdown(QString sessionId, bool all) = 0;                        // 22
    //! Starts the split and waits for its proposal (3 s after each conflict, three minutes at most).
    virtual QCoro::Task<V2::SplitProposal> proposeSplit(QString sessionId) = 0;                                  // 23
    // Has the same signature as proposeSplit, but that one may keep its caller waiting for
    // minutes.
    virtual QCoro::Task<V2::SplitProposal> split(QString sessionId) = 0;                                         // 24
    // Needs a request besides the session id, and answers with a SplitProposal like the two
    // operations before it.
    virtual QCoro::Task<V2::SplitProposal> applySplit(QString sessionId, V2::SplitApplyRequest request) = 0;     // 25
    virtual QCoro::Task<V2::Todo> createTodo(QString projectId, V2::TodoCreateRequest request) = 0;              // 26
    virtual QCoro::Task<V2::Todo> moveTodo(QString id, V2::TodoMoveRequest request) = 0;                         // 27
    virtual QCoro::Task<V2::Todo> touchTodo(QString id) = 0;                                                     // 28
    //! An answer {"ok": false} is a failure, not a success.
    virtual QCoro::Task<void> completeTodo(QString id) = 0;                                                      // 29
    virtual QCoro::Task<V2::TodoSettings> todoSettings() = 0;                                                    // 30
    // Takes and returns the full settings type, not a patch type as updateFeature and updateTask
    // do. The returned value is the one to go on with, as it is the answer to the save.
    virtual QCoro::Task<V2::TodoSettings> saveTodoSettings(V2::TodoSettings settings) = 0;                       // 31
    virtual QCoro::Task<QList<V2::UsageRule>> usageRules() = 0;                                                  // 32
    // Takes a list rather than one rule, unlike addProjectRule, and returns a list of the same
    // type.
    virtual QCoro::Task<QList<V2::UsageRule>> saveUsageRules(QList<V2::UsageRule> rules) = 0;                    // 33
    virtual QCoro::Task<V2::ProjectRules> addProjectRule(QString projectId, V2::AddRuleRequest request) = 0;     // 34
    // Pausing and resuming share one response type, so the caller has to remember which of the two
    // it asked for.
    virtual QCoro::Task<V2::BackgroundActionResponse> pauseBackground(QString id) = 0;                           // 35
    virtual QCoro::Task<V2::BackgroundActionResponse> resumeBackground(QString id) = 0;                          // 36
    // Yields the same result type as dispatchResult, correctDispatch and cancelDispatch, so one
    // handler can serve all four; confirmDispatch is the exception with its own response.
    virtual QCoro::Task<V2::DispatchResult> dispatch(V2::DispatchRequest request) = 0;                           // 37
    virtual QCoro::Task<V2::DispatchResult> dispatchResult(QString id) = 0;                                      // 38
    // Both reassignDispatchItem and correctDispatchItem end here, so a change in how an
    // implementation reads the correction reaches them too. The dispatch id comes before the item
    // id, and both are strings.
    virtual QCoro::Task<V2::DispatchResult> correctDispatch(QString id, QString itemId,
                                                            V2::DispatchCorrection correction) = 0;              // 39
    virtual QCoro::Task<V2::DispatchConfirmResponse> confirmDispatch(QString id) = 0;                            // 40
    virtual QCoro::Task<V2::DispatchResult> cancelDispatch(QString id) = 0;                                      // 41
    virtual QCoro::Task<QList<V2::DispatchRecentItem>> recentDispatches() = 0;                                   // 42
    // The whole content is passed in memory as one byte array, so a large file occupies that much
    // memory while the task runs.
    virtual QCoro::Task<V2::UploadedFile> uploadDispatchFile(QString name, QByteArray data) = 0;                 // 43
    // Returns one device, while unregisterDevice takes no argument: the interface passes no device
    // id for the removal.
    virtual QCoro::Task<V2::NotifyDevice> registerDevice(V2::DeviceRegistration registration) = 0;               // 44
    //! An answer {"ok": false} is a failure, not a success.
    virtual QCoro::Task<void> unregisterDevice() = 0;                                                            // 45
    //! Whether the console counts the owner as present.
    virtual QCoro::Task<bool> presence(V2::PresenceBeat beat) = 0;                                               // 46
    virtual QCoro::Task<V2::NotifySettings> notifySettings() = 0;                                                // 47
    virtual QCoro::Task<V2::NotifySettings> saveNotifySettings(V2::NotifySettings settings) = 0;                 // 48
    virtual QCoro::Task<V2::NotifyDevicesResponse> notifyDevices() = 0;                                          // 49
    // Returns a list of deliveries, so a call that does not throw can still carry several separate
    // outcomes, or none.
    virtual QCoro::Task<QList<V2::PushDelivery>> testNotification(V2::NotifyKind kind) = 0;                      // 50

    // Shorthands over the operations above, the same for every implementation.

    //! updateTask with the status done and nothing else.
    QCoro::Task<V2::Feature> markTaskDone(QString featureId, QString taskId);
    //! correctDispatch moving the item to an existing project.
    QCoro::Task<V2::DispatchResult> reassignDispatchItem(QString dispatchId, QString itemId, QString projectId);
    //! correctDispatch with the three parts as given (an absent part stays absent).
    QCoro::Task<V2::DispatchResult> correctDispatchItem(QString dispatchId, QString itemId,
                                                        std::optional<QString> projectId,
                                                        std::optional<QString> newProjectName,
                                                        std::optional<V2::DispatchKind> kind);
};

} // namespace zuvex
