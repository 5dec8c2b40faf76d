/*
 * Adapts the synchronous MockV2 to the coroutine interface its callers await. Every method makes
 * one call on m_demo, sometimes unpacking a request into separate arguments or taking the list out
 * of a response. The methods share that one demo object and keep nothing themselves, so a change
 * made through one is seen by later reads through another. No body awaits anything, so the work is
 * finished by the time the task is returned.
 */
#include "ZuvexCore/V2/Demo/MockV2Source.h"

// The demo answers at once: each operation runs the demo operation and hands over its value or
// its failure.

namespace zuvex {

// A QCoro task starts running when it is called, not when it is awaited, so the demo has already
// been asked by the time the caller holds the task. An exception thrown inside is kept in the task
// and rethrown at co_await.
QCoro::Task<V2::Capabilities> MockV2Source::capabilities()
{
    co_return m_demo.capabilities();
}

QCoro::Task<V2::Today> MockV2Source::today()
{
    co_return m_demo.today();
}

// Only the list leaves this layer; the response object around it is dropped, as in the other
// methods here that return a QList taken from a response.
QCoro::Task<QList<V2::ProjectSummary>> MockV2Source::projects()
{
    co_return m_demo.projects().projects;
}

QCoro::Task<V2::ProjectDetail> MockV2Source::project(QString id)
{
    co_return m_demo.project(id);
}

// Parameters are taken by value, so the coroutine frame owns its copies and the caller's variables
// may go away while the task lives. The two filters are passed on as given, empty or not.
QCoro::Task<QList<V2::Feature>> MockV2Source::features(std::optional<QString> projectId,
                                                       std::optional<V2::FeatureState> state)
{
    co_return m_demo.features(projectId, state).features;
}

QCoro::Task<V2::Feature> MockV2Source::feature(QString id)
{
    co_return m_demo.feature(id);
}

QCoro::Task<QList<V2::Todo>> MockV2Source::todos(std::optional<QString> projectId, std::optional<V2::TodoPlace> place)
{
    co_return m_demo.todos(projectId, place).todos;
}

QCoro::Task<V2::Todo> MockV2Source::todo(QString id)
{
    co_return m_demo.todo(id);
}

// Both filters are applied by the demo, not here, so this layer cannot disagree with it about what
// counts as open.
QCoro::Task<QList<V2::Decision>> MockV2Source::decisions(std::optional<QString> projectId, bool openOnly)
{
    co_return m_demo.decisions(projectId, openOnly).decisions;
}

QCoro::Task<V2::Decision> MockV2Source::decision(QString id)
{
    co_return m_demo.decision(id);
}

QCoro::Task<QList<V2::BackgroundProcess>> MockV2Source::background(std::optional<QString> projectId)
{
    co_return m_demo.backgroundProcesses(projectId).processes;
}

QCoro::Task<V2::BackgroundProcess> MockV2Source::backgroundProcess(QString id)
{
    co_return m_demo.backgroundProcess(id);
}

QCoro::Task<V2::Usage> MockV2Source::usage()
{
    co_return m_demo.usage();
}

QCoro::Task<QList<V2::MailAccount>> MockV2Source::mailAccounts()
{
    co_return m_demo.mailAccounts().accounts;
}

QCoro::Task<QList<V2::MailFolder>> MockV2Source::mailFolders(QString accountId)
{
    co_return m_demo.mailFolders(accountId);
}

QCoro::Task<V2::MailMessageList> MockV2Source::mailMessages(QString accountId, QString folderId)
{
    co_return m_demo.mailMessages(accountId, folderId);
}

QCoro::Task<V2::MailMessage> MockV2Source::mailMessage(QString accountId, QString id)
{
    co_return m_demo.mailMessage(accountId, id);
}

QCoro::Task<V2::Feature> MockV2Source::createFeature(QString projectId, V2::FeatureCreateRequest request)
{
    co_return m_demo.createFeature(projectId, request);
}

QCoro::Task<V2::Feature> MockV2Source::updateFeature(QString id, V2::FeaturePatchRequest patch)
{
    co_return m_demo.updateFeature(id, patch);
}

QCoro::Task<V2::Feature> MockV2Source::startPlan(QString featureId)
{
    co_return m_demo.startPlan(featureId);
}

// The demo takes the fields one by one, model first and then title. Keep that order when the
// request type changes.
QCoro::Task<V2::Feature> MockV2Source::startPlanItem(QString featureId, qint64 index, V2::PlanItemStartRequest request)
{
    co_return m_demo.startPlanItem(featureId, index, request.model, request.title);
}

QCoro::Task<V2::Feature> MockV2Source::setVerdict(QString featureId, qint64 check, V2::CheckVerdict verdict)
{
    co_return m_demo.setCheckVerdict(featureId, check, verdict);
}

QCoro::Task<V2::Feature> MockV2Source::remarkCheck(QString featureId, qint64 check, QString text)
{
    co_return m_demo.addCheckRemark(featureId, check, text);
}

QCoro::Task<V2::Feature> MockV2Source::postLeadMessage(QString featureId, QString text)
{
    co_return m_demo.sendFeatureMessage(featureId, text);
}

QCoro::Task<V2::Feature> MockV2Source::attachTask(QString featureId, V2::AttachTaskRequest request)
{
    co_return m_demo.attachTask(featureId, request);
}

// The estimate travels with the items in one call, so a plan is not saved with the estimate of
// another.
QCoro::Task<V2::Feature> MockV2Source::savePlan(QString featureId, V2::PlanSaveRequest request)
{
    co_return m_demo.savePlan(featureId, request.items, request.estimatePercent);
}

QCoro::Task<V2::Feature> MockV2Source::updateTask(QString featureId, QString taskId, V2::TaskPatchRequest patch)
{
    co_return m_demo.updateTask(featureId, taskId, patch);
}

// An empty optional is an ordinary answer to pass on, distinct from a failure, which arrives as an
// exception.
QCoro::Task<std::optional<QByteArray>> MockV2Source::checkImage(QString featureId, qint64 check)
{
    co_return m_demo.checkImage(featureId, check);
}

// Option and free text are both handed over; choosing between them is left to the demo.
QCoro::Task<V2::Decision> MockV2Source::answerDecision(QString id, V2::DecisionAnswerRequest answer)
{
    co_return m_demo.answerDecision(id, answer.option, answer.text);
}

// Fails with bad_request on a blank name and with exists if another project has the same name in
// different case.
QCoro::Task<V2::ProjectSummary> MockV2Source::createProject(V2::ProjectCreateRequest request)
{
    co_return m_demo.createProject(request);
}

QCoro::Task<V2::ProjectSummary> MockV2Source::archiveProject(QString id)
{
    co_return m_demo.archiveProject(id);
}

// Fails with conflict unless the project is archived, so callers should be ready for an error when
// the state they show is out of date.
QCoro::Task<V2::ProjectSummary> MockV2Source::unarchiveProject(QString id)
{
    co_return m_demo.unarchiveProject(id);
}

// Returns the list as stored, not as sent: blanks and repeats are gone and names are trimmed.
// Callers should show this result instead of their own input.
QCoro::Task<QList<QString>> MockV2Source::saveDirections(QString projectId, QList<QString> directions)
{
    co_return m_demo.setDirections(projectId, directions).directions;
}

// The returned list can be shorter than before, since renaming to an existing direction merges the
// two. Features under the old name follow along, so copies of them held by the caller become
// stale.
QCoro::Task<QList<QString>> MockV2Source::renameDirection(QString projectId, QString from, QString to)
{
    co_return m_demo.renameDirection(projectId, from, to).directions;
}

QCoro::Task<V2::CleanupResponse> MockV2Source::cleanup()
{
    co_return m_demo.cleanupSuggestions();
}

// Marks the suggestion as accepted and leaves projects and chats as they are; an unknown id fails
// with not_found.
QCoro::Task<V2::CleanupApplyResponse> MockV2Source::applyCleanup(QString id)
{
    co_return m_demo.applyCleanup(id);
}

// Answers for any session id, even one the demo has not met, so success here does not show that
// the session exists.
QCoro::Task<V2::SessionMemory> MockV2Source::sessionMemory(QString sessionId)
{
    co_return m_demo.sessionMemory(sessionId);
}

// Despite the name, the returned move is already finished, and calling again returns the same one
// unless it had failed.
QCoro::Task<V2::SessionMove> MockV2Source::startMove(QString sessionId)
{
    co_return m_demo.moveSession(sessionId);
}

// Fails with not_found until startMove has been called for this session, unless the demo data
// already holds a move for it.
QCoro::Task<V2::SessionMove> MockV2Source::sessionMove(QString sessionId)
{
    co_return m_demo.sessionMove(sessionId);
}

QCoro::Task<V2::SessionBreakdown> MockV2Source::breakdown(QString sessionId, bool all)
{
    co_return m_demo.sessionBreakdown(sessionId, all);
}

// Each call builds a new proposal with a new id and overwrites the stored one; use split to read
// it without that effect.
QCoro::Task<V2::SplitProposal> MockV2Source::proposeSplit(QString sessionId)
{
    co_return m_demo.splitSession(sessionId);
}

QCoro::Task<V2::SplitProposal> MockV2Source::split(QString sessionId)
{
    co_return m_demo.splitProposal(sessionId);
}

// Needs a stored proposal, so proposeSplit normally comes first. Items missing from the request
// are marked skipped, and the call fails with bad_request if neither the request nor the proposal
// names a project.
QCoro::Task<V2::SplitProposal> MockV2Source::applySplit(QString sessionId, V2::SplitApplyRequest request)
{
    co_return m_demo.applySplit(sessionId, request.items, request.projectId);
}

QCoro::Task<V2::Todo> MockV2Source::createTodo(QString projectId, V2::TodoCreateRequest request)
{
    co_return m_demo.createTodo(projectId, request);
}

// The due date is passed along with the place even when it is not set.
QCoro::Task<V2::Todo> MockV2Source::moveTodo(QString id, V2::TodoMoveRequest request)
{
    co_return m_demo.moveTodo(id, request.place, request.dueDate);
}

QCoro::Task<V2::Todo> MockV2Source::touchTodo(QString id)
{
    co_return m_demo.touchTodo(id);
}

QCoro::Task<void> MockV2Source::completeTodo(QString id)
{
    m_demo.completeTodo(id);
    // There is no value to return, but this line is still needed: it makes the function a
    // coroutine. Without it the body would be a plain function that has to return a Task itself.
    co_return;
}

QCoro::Task<V2::TodoSettings> MockV2Source::todoSettings()
{
    co_return m_demo.todoSettings();
}

// Only abandonDays is taken from the settings; the answer is what the demo returns, so use that
// rather than the object passed in.
QCoro::Task<V2::TodoSettings> MockV2Source::saveTodoSettings(V2::TodoSettings settings)
{
    co_return m_demo.saveTodoSettings(settings.abandonDays);
}

QCoro::Task<QList<V2::UsageRule>> MockV2Source::usageRules()
{
    co_return m_demo.usageRules().rules;
}

// Hands back the demo's list, which the caller should take as the current one.
QCoro::Task<QList<V2::UsageRule>> MockV2Source::saveUsageRules(QList<V2::UsageRule> rules)
{
    co_return m_demo.saveUsageRules(rules).rules;
}

// Text comes before section in the demo call, and the caller gets the project's rules, not just
// the added one.
QCoro::Task<V2::ProjectRules> MockV2Source::addProjectRule(QString projectId, V2::AddRuleRequest request)
{
    co_return m_demo.addProjectRule(projectId, request.text, request.section).rules;
}

QCoro::Task<V2::BackgroundActionResponse> MockV2Source::pauseBackground(QString id)
{
    co_return m_demo.pauseBackgroundProcess(id);
}

QCoro::Task<V2::BackgroundActionResponse> MockV2Source::resumeBackground(QString id)
{
    co_return m_demo.resumeBackgroundProcess(id);
}

QCoro::Task<V2::DispatchResult> MockV2Source::dispatch(V2::DispatchRequest request)
{
    co_return m_demo.createDispatch(request);
}

QCoro::Task<V2::DispatchResult> MockV2Source::dispatchResult(QString id)
{
    co_return m_demo.dispatchResult(id);
}

// Takes two ids, the dispatch first and then the item inside it; both are QString, so the compiler
// will not notice a swap.
QCoro::Task<V2::DispatchResult> MockV2Source::correctDispatch(QString id, QString itemId,
                                                              V2::DispatchCorrection correction)
{
    co_return m_demo.correctDispatchItem(id, itemId, correction);
}

QCoro::Task<V2::DispatchConfirmResponse> MockV2Source::confirmDispatch(QString id)
{
    co_return m_demo.confirmDispatch(id);
}

QCoro::Task<V2::DispatchResult> MockV2Source::cancelDispatch(QString id)
{
    co_return m_demo.cancelDispatch(id);
}

QCoro::Task<QList<V2::DispatchRecentItem>> MockV2Source::recentDispatches()
{
    co_return m_demo.recentDispatches().items;
}

QCoro::Task<V2::UploadedFile> MockV2Source::uploadDispatchFile(QString name, QByteArray data)
{
    co_return m_demo.uploadDispatchFile(name, data);
}

QCoro::Task<V2::NotifyDevice> MockV2Source::registerDevice(V2::DeviceRegistration registration)
{
    co_return m_demo.registerDevice(registration);
}

QCoro::Task<void> MockV2Source::unregisterDevice()
{
    m_demo.unregisterDevice();
    // Turns this into a coroutine, as in completeTodo.
    co_return;
}

// The beat is split into its two fields, and the demo's bool is passed back unchanged.
QCoro::Task<bool> MockV2Source::presence(V2::PresenceBeat beat)
{
    co_return m_demo.sendPresence(beat.active, beat.idleSeconds);
}

QCoro::Task<V2::NotifySettings> MockV2Source::notifySettings()
{
    co_return m_demo.notifySettings();
}

QCoro::Task<V2::NotifySettings> MockV2Source::saveNotifySettings(V2::NotifySettings settings)
{
    co_return m_demo.saveNotifySettings(settings);
}

QCoro::Task<V2::NotifyDevicesResponse> MockV2Source::notifyDevices()
{
    co_return m_demo.notifyDevices();
}

// Returns only the deliveries from the demo's response.
QCoro::Task<QList<V2::PushDelivery>> MockV2Source::testNotification(V2::NotifyKind kind)
{
    co_return m_demo.sendTestNotification(kind).deliveries;
}

// Offset and limit have the same type, so their order matters; neither is checked or clamped here.
QCoro::Task<V2::MailMessageList> MockV2Source::mailMessagePage(QString accountId, QString folder, qint64 offset,
                                                               qint64 limit)
{
    co_return m_demo.mailMessagePage(accountId, folder, offset, limit);
}

// An empty optional reaches the caller as it is, so it has to be checked before use.
QCoro::Task<std::optional<QByteArray>> MockV2Source::serverData(QString url)
{
    co_return m_demo.serverData(url);
}

QCoro::Task<QByteArray> MockV2Source::mailAttachment(QString accountId, QString messageId, qint64 index)
{
    co_return m_demo.mailAttachment(accountId, messageId, index);
}

QCoro::Task<V2::MailAccountListResponse> MockV2Source::setMailAccountOrder(QList<QString> ids)
{
    co_return m_demo.setMailAccountOrder(ids);
}

QCoro::Task<V2::MailReplyResponse> MockV2Source::replyToMail(QString accountId, QString messageId, QString text)
{
    co_return m_demo.replyToMail(accountId, messageId, text);
}

// Project and note are both optional, and an unset one is forwarded as unset instead of being
// replaced by an empty string.
QCoro::Task<V2::DispatchResult> MockV2Source::assignMail(QString accountId, QString messageId,
                                                         std::optional<QString> projectId, std::optional<QString> note)
{
    co_return m_demo.assignMail(accountId, messageId, projectId, note);
}

QCoro::Task<V2::MailActionResponse> MockV2Source::setMailFlags(QString accountId, QString messageId,
                                                               V2::MailFlagsRequest flags)
{
    co_return m_demo.setMailFlags(accountId, messageId, flags);
}

QCoro::Task<V2::MailActionResponse> MockV2Source::moveMail(QString accountId, QString messageId, QString to)
{
    co_return m_demo.moveMail(accountId, messageId, to);
}

// The path may be written loosely, as the demo normalizes it; the response carries the cleaned
// form, and an unknown folder fails with not_found.
QCoro::Task<V2::CloudFolderResponse> MockV2Source::cloudFolder(QString path)
{
    co_return m_demo.cloudFolder(path);
}

// Searches the given folder and all folders below it; a blank query fails with q_required instead
// of returning everything.
QCoro::Task<V2::CloudSearchResponse> MockV2Source::searchCloud(QString query, QString path)
{
    co_return m_demo.searchCloud(query, path);
}

// The bytes are a short UTF-8 text containing the file's name, so the content does not match the
// type its extension suggests. Folders fail with not_found.
QCoro::Task<QByteArray> MockV2Source::downloadCloudFile(QString path)
{
    co_return m_demo.downloadCloudFile(path);
}

QCoro::Task<V2::CustomSectionListResponse> MockV2Source::customSections()
{
    co_return m_demo.customSections();
}

QCoro::Task<V2::CustomSectionData> MockV2Source::customSection(QString id)
{
    co_return m_demo.customSection(id);
}

// Without a project id the whole access page comes back; with one, files, entries and payments are
// narrowed to that project, and an unknown id gives empty lists, not an error.
QCoro::Task<V2::AccessResponse> MockV2Source::access(std::optional<QString> projectId)
{
    co_return m_demo.access(projectId);
}

QCoro::Task<V2::PaymentsResponse> MockV2Source::payments()
{
    co_return m_demo.payments();
}

} // namespace zuvex
