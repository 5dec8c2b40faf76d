/*
 * Passes HybridV2's calls on to m_network, one coroutine per call. Each takes its arguments by
 * value, moves them into the m_network method of the same name, keeps the returned task in a local
 * and awaits it. There is no cache, fallback, retry or argument check on this path. No method here
 * calls another, so any order between calls is the caller's to keep. The only shared state is
 * m_network, which each method uses once, before its first suspension.
 */
#include "ZuvexCore/V2/Hybrid/HybridV2.h"

// The writes: every one goes to the console and its answer or failure comes back unchanged.

namespace zuvex {

// Parameters are taken by value so that they live in the coroutine frame; a reference could dangle
// once the coroutine suspends and the caller's variables are gone.
QCoro::Task<V2::Feature> HybridV2::createFeature(QString projectId, V2::FeatureCreateRequest request)
{
    // A QCoro task starts running when it is called, so the network method is already under way
    // before the co_await. Both parameters are moved from here and must not be read afterwards.
    auto sending = m_network.createFeature(std::move(projectId), std::move(request));
    // co_await rethrows what the network task threw. With no try block here, the exception is
    // stored in the returned task and surfaces at the caller's own co_await.
    co_return co_await sending;
}

QCoro::Task<V2::Feature> HybridV2::updateFeature(QString id, V2::FeaturePatchRequest patch)
{
    auto sending = m_network.updateFeature(std::move(id), std::move(patch));
    co_return co_await sending;
}

QCoro::Task<V2::Feature> HybridV2::startPlan(QString featureId)
{
    auto sending = m_network.startPlan(std::move(featureId));
    co_return co_await sending;
}

QCoro::Task<V2::Feature> HybridV2::startPlanItem(QString featureId, qint64 index, V2::PlanItemStartRequest request)
{
    // The index is not range-checked: -1, or one past the end of the plan, is handed to m_network
    // as given.
    auto sending = m_network.startPlanItem(std::move(featureId), index, std::move(request));
    co_return co_await sending;
}

QCoro::Task<V2::Feature> HybridV2::setVerdict(QString featureId, qint64 check, V2::CheckVerdict verdict)
{
    // CheckVerdict is an enum, so this move is a plain copy. CheckVerdict::unknown is not filtered
    // out and goes on like the other values.
    auto sending = m_network.setVerdict(std::move(featureId), check, std::move(verdict));
    co_return co_await sending;
}

QCoro::Task<V2::Feature> HybridV2::remarkCheck(QString featureId, qint64 check, QString text)
{
    auto sending = m_network.remarkCheck(std::move(featureId), check, std::move(text));
    co_return co_await sending;
}

QCoro::Task<V2::Feature> HybridV2::attachTask(QString featureId, V2::AttachTaskRequest request)
{
    // An absent title or model in the request stays absent; no default is filled in here.
    auto sending = m_network.attachTask(std::move(featureId), std::move(request));
    co_return co_await sending;
}

QCoro::Task<V2::Feature> HybridV2::savePlan(QString featureId, V2::PlanSaveRequest request)
{
    auto sending = m_network.savePlan(std::move(featureId), std::move(request));
    co_return co_await sending;
}

QCoro::Task<V2::Feature> HybridV2::updateTask(QString featureId, QString taskId, V2::TaskPatchRequest patch)
{
    // Both ids are QString, so swapping them would still compile; the feature's id has to come
    // first, then the task's.
    auto sending = m_network.updateTask(std::move(featureId), std::move(taskId), std::move(patch));
    co_return co_await sending;
}

QCoro::Task<std::optional<QByteArray>> HybridV2::checkImage(QString featureId, qint64 check)
{
    // The optional passes through as it is: nullopt stays distinct from an image of zero bytes,
    // and neither is turned into an error.
    auto sending = m_network.checkImage(std::move(featureId), check);
    co_return co_await sending;
}

QCoro::Task<V2::ProjectSummary> HybridV2::createProject(V2::ProjectCreateRequest request)
{
    auto sending = m_network.createProject(std::move(request));
    co_return co_await sending;
}

QCoro::Task<V2::ProjectSummary> HybridV2::archiveProject(QString id)
{
    auto sending = m_network.archiveProject(std::move(id));
    co_return co_await sending;
}

QCoro::Task<V2::ProjectSummary> HybridV2::unarchiveProject(QString id)
{
    auto sending = m_network.unarchiveProject(std::move(id));
    co_return co_await sending;
}

QCoro::Task<QList<QString>> HybridV2::saveDirections(QString projectId, QList<QString> directions)
{
    // The list goes on whole and in the caller's order; an empty list or duplicate names are not
    // caught here.
    auto sending = m_network.saveDirections(std::move(projectId), std::move(directions));
    co_return co_await sending;
}

QCoro::Task<QList<QString>> HybridV2::renameDirection(QString projectId, QString from, QString to)
{
    // The old name comes before the new one. All three arguments are QString, so the compiler
    // would not notice a wrong order.
    auto sending = m_network.renameDirection(std::move(projectId), std::move(from), std::move(to));
    co_return co_await sending;
}

QCoro::Task<V2::CleanupResponse> HybridV2::cleanup()
{
    auto sending = m_network.cleanup();
    co_return co_await sending;
}

QCoro::Task<V2::CleanupApplyResponse> HybridV2::applyCleanup(QString id)
{
    // A dry run is an ordinary result, not an exception: callers have to look at applied and
    // dryRun before treating the clean-up as done.
    auto sending = m_network.applyCleanup(std::move(id));
    co_return co_await sending;
}

QCoro::Task<V2::SessionMemory> HybridV2::sessionMemory(QString sessionId)
{
    auto sending = m_network.sessionMemory(std::move(sessionId));
    co_return co_await sending;
}

QCoro::Task<V2::SessionMove> HybridV2::startMove(QString sessionId)
{
    auto sending = m_network.startMove(std::move(sessionId));
    co_return co_await sending;
}

QCoro::Task<V2::SessionMove> HybridV2::sessionMove(QString sessionId)
{
    auto sending = m_network.sessionMove(std::move(sessionId));
    co_return co_await sending;
}

QCoro::Task<V2::SessionBreakdown> HybridV2::breakdown(QString sessionId, bool all)
{
    auto sending = m_network.breakdown(std::move(sessionId), all);
    co_return co_await sending;
}

QCoro::Task<V2::SplitProposal> HybridV2::proposeSplit(QString sessionId)
{
    auto sending = m_network.proposeSplit(std::move(sessionId));
    co_return co_await sending;
}

QCoro::Task<V2::SplitProposal> HybridV2::split(QString sessionId)
{
    // This has the same parameter and result types as proposeSplit, so mixing up the two calls
    // would compile without a warning.
    auto sending = m_network.split(std::move(sessionId));
    co_return co_await sending;
}

QCoro::Task<V2::SplitProposal> HybridV2::applySplit(QString sessionId, V2::SplitApplyRequest request)
{
    auto sending = m_network.applySplit(std::move(sessionId), std::move(request));
    co_return co_await sending;
}

QCoro::Task<V2::Todo> HybridV2::createTodo(QString projectId, V2::TodoCreateRequest request)
{
    auto sending = m_network.createTodo(std::move(projectId), std::move(request));
    co_return co_await sending;
}

QCoro::Task<V2::Todo> HybridV2::moveTodo(QString id, V2::TodoMoveRequest request)
{
    auto sending = m_network.moveTodo(std::move(id), std::move(request));
    co_return co_await sending;
}

QCoro::Task<V2::Todo> HybridV2::touchTodo(QString id)
{
    auto sending = m_network.touchTodo(std::move(id));
    co_return co_await sending;
}

QCoro::Task<void> HybridV2::completeTodo(QString id)
{
    auto sending = m_network.completeTodo(std::move(id));
    // There is no value to return, but the await is still needed: without it this task would
    // finish before the network one, and its failure would never reach the caller.
    co_await sending;
}

QCoro::Task<V2::TodoSettings> HybridV2::todoSettings()
{
    auto sending = m_network.todoSettings();
    co_return co_await sending;
}

QCoro::Task<V2::TodoSettings> HybridV2::saveTodoSettings(V2::TodoSettings settings)
{
    // The result is what m_network answers, not an echo of the argument, which has been moved
    // away; callers should carry on with the returned settings.
    auto sending = m_network.saveTodoSettings(std::move(settings));
    co_return co_await sending;
}

QCoro::Task<QList<V2::UsageRule>> HybridV2::usageRules()
{
    auto sending = m_network.usageRules();
    co_return co_await sending;
}

QCoro::Task<QList<V2::UsageRule>> HybridV2::saveUsageRules(QList<V2::UsageRule> rules)
{
    auto sending = m_network.saveUsageRules(std::move(rules));
    co_return co_await sending;
}

QCoro::Task<V2::ProjectRules> HybridV2::addProjectRule(QString projectId, V2::AddRuleRequest request)
{
    auto sending = m_network.addProjectRule(std::move(projectId), std::move(request));
    co_return co_await sending;
}

QCoro::Task<V2::BackgroundActionResponse> HybridV2::pauseBackground(QString id)
{
    // A response with dryRun set comes back as a normal result, so a finished call alone does not
    // prove that the commands ran.
    auto sending = m_network.pauseBackground(std::move(id));
    co_return co_await sending;
}

QCoro::Task<V2::BackgroundActionResponse> HybridV2::resumeBackground(QString id)
{
    auto sending = m_network.resumeBackground(std::move(id));
    co_return co_await sending;
}

QCoro::Task<V2::DispatchResult> HybridV2::dispatch(V2::DispatchRequest request)
{
    auto sending = m_network.dispatch(std::move(request));
    co_return co_await sending;
}

QCoro::Task<V2::DispatchResult> HybridV2::dispatchResult(QString id)
{
    auto sending = m_network.dispatchResult(std::move(id));
    co_return co_await sending;
}

QCoro::Task<V2::DispatchResult> HybridV2::correctDispatch(QString id, QString itemId, V2::DispatchCorrection correction)
{
    // The dispatch's id goes first and the item's second; both are QString, so only this order
    // keeps them apart.
    auto sending = m_network.correctDispatch(std::move(id), std::move(itemId), std::move(correction));
    co_return co_await sending;
}

QCoro::Task<V2::DispatchConfirmResponse> HybridV2::confirmDispatch(QString id)
{
    // Unlike cancelDispatch, this yields a DispatchConfirmResponse, so the two results cannot
    // share one handler without a conversion.
    auto sending = m_network.confirmDispatch(std::move(id));
    co_return co_await sending;
}

QCoro::Task<V2::DispatchResult> HybridV2::cancelDispatch(QString id)
{
    auto sending = m_network.cancelDispatch(std::move(id));
    co_return co_await sending;
}

QCoro::Task<QList<V2::DispatchRecentItem>> HybridV2::recentDispatches()
{
    auto sending = m_network.recentDispatches();
    co_return co_await sending;
}

QCoro::Task<V2::UploadedFile> HybridV2::uploadDispatchFile(QString name, QByteArray data)
{
    // The file is held in memory as one QByteArray. Moving it hands over the buffer instead of
    // copying the bytes, which leaves nothing here to send a second time.
    auto sending = m_network.uploadDispatchFile(std::move(name), std::move(data));
    co_return co_await sending;
}

QCoro::Task<V2::NotifyDevice> HybridV2::registerDevice(V2::DeviceRegistration registration)
{
    auto sending = m_network.registerDevice(std::move(registration));
    co_return co_await sending;
}

QCoro::Task<void> HybridV2::unregisterDevice()
{
    auto sending = m_network.unregisterDevice();
    // Awaited for completion and errors only, as in completeTodo.
    co_await sending;
}

QCoro::Task<bool> HybridV2::presence(V2::PresenceBeat beat)
{
    auto sending = m_network.presence(std::move(beat));
    // False is an answer from m_network and not a sign of failure; failures arrive as exceptions.
    co_return co_await sending;
}

QCoro::Task<V2::NotifySettings> HybridV2::notifySettings()
{
    auto sending = m_network.notifySettings();
    co_return co_await sending;
}

QCoro::Task<V2::NotifySettings> HybridV2::saveNotifySettings(V2::NotifySettings settings)
{
    auto sending = m_network.saveNotifySettings(std::move(settings));
    co_return co_await sending;
}

QCoro::Task<V2::NotifyDevicesResponse> HybridV2::notifyDevices()
{
    auto sending = m_network.notifyDevices();
    co_return co_await sending;
}

QCoro::Task<QList<V2::PushDelivery>> HybridV2::testNotification(V2::NotifyKind kind)
{
    // An empty list of deliveries is returned like any other and raises no error.
    auto sending = m_network.testNotification(kind);
    co_return co_await sending;
}

QCoro::Task<QByteArray> HybridV2::mailAttachment(QString accountId, QString messageId, qint64 index)
{
    // The index is forwarded unchecked, after the account and message ids, which share one type
    // and depend on their order.
    auto sending = m_network.mailAttachment(std::move(accountId), std::move(messageId), index);
    co_return co_await sending;
}

QCoro::Task<V2::MailAccountListResponse> HybridV2::setMailAccountOrder(QList<QString> ids)
{
    auto sending = m_network.setMailAccountOrder(std::move(ids));
    co_return co_await sending;
}

QCoro::Task<V2::MailReplyResponse> HybridV2::replyToMail(QString accountId, QString messageId, QString text)
{
    auto sending = m_network.replyToMail(std::move(accountId), std::move(messageId), std::move(text));
    co_return co_await sending;
}

QCoro::Task<V2::DispatchResult> HybridV2::assignMail(QString accountId, QString messageId,
                                                     std::optional<QString> projectId, std::optional<QString> note)
{
    // An absent projectId or note is forwarded as nullopt, not as an empty string, so m_network
    // can still tell "not given" from "given but empty".
    auto sending =
        m_network.assignMail(std::move(accountId), std::move(messageId), std::move(projectId), std::move(note));
    co_return co_await sending;
}

QCoro::Task<V2::MailActionResponse> HybridV2::setMailFlags(QString accountId, QString messageId,
                                                           V2::MailFlagsRequest flags)
{
    auto sending = m_network.setMailFlags(std::move(accountId), std::move(messageId), std::move(flags));
    co_return co_await sending;
}

QCoro::Task<V2::MailActionResponse> HybridV2::moveMail(QString accountId, QString messageId, QString to)
{
    // Three QString arguments in a row: account, message, then target. A swapped pair would
    // compile and address the wrong mail.
    auto sending = m_network.moveMail(std::move(accountId), std::move(messageId), std::move(to));
    co_return co_await sending;
}

QCoro::Task<QByteArray> HybridV2::downloadCloudFile(QString path)
{
    // The content arrives as one QByteArray after the whole task has finished, so a large file
    // takes that much memory and no progress is reported.
    auto sending = m_network.downloadCloudFile(std::move(path));
    co_return co_await sending;
}

} // namespace zuvex
