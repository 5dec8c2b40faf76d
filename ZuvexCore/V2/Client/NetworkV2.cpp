/*
 * Turns calls on the console's V2 API into requests under /api/v2/ and their replies into models
 * or raw bytes. path() and queryItems() build the address, and exchange() refuses a path that
 * would lose a segment, sends through the shared transport and turns a status outside 2xx into a
 * V2Failure. Some writes also look at the reply's ok flag, since a 2xx status alone does not mean
 * the console did the work. Lists that arrive wrapped in a response object are unwrapped before
 * they are returned.
 */
#include "ZuvexCore/V2/Client/NetworkV2.h"

#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/V2/Client/LostSegment.h"
#include "ZuvexCore/V2/Models/AddRuleResponse.h"
#include "ZuvexCore/V2/Models/BackgroundListResponse.h"
#include "ZuvexCore/V2/Models/CheckRemarkRequest.h"
#include "ZuvexCore/V2/Models/CheckVerdictRequest.h"
#include "ZuvexCore/V2/Models/DecisionListResponse.h"
#include "ZuvexCore/V2/Models/DirectionRenameRequest.h"
#include "ZuvexCore/V2/Models/DirectionsBody.h"
#include "ZuvexCore/V2/Models/DispatchRecentResponse.h"
#include "ZuvexCore/V2/Models/FeatureListResponse.h"
#include "ZuvexCore/V2/Models/FeatureMessageRequest.h"
#include "ZuvexCore/V2/Models/MailAccountListResponse.h"
#include "ZuvexCore/V2/Models/MailAccountOrderRequest.h"
#include "ZuvexCore/V2/Models/MailAssignRequest.h"
#include "ZuvexCore/V2/Models/MailFolderListResponse.h"
#include "ZuvexCore/V2/Models/MailMoveRequest.h"
#include "ZuvexCore/V2/Models/MailReplyRequest.h"
#include "ZuvexCore/V2/Models/NotifyTestResponse.h"
#include "ZuvexCore/V2/Models/OkResponse.h"
#include "ZuvexCore/V2/Models/PresenceResponse.h"
#include "ZuvexCore/V2/Models/ProjectListResponse.h"
#include "ZuvexCore/V2/Models/TodoListResponse.h"
#include "ZuvexCore/V2/Models/UsageRulesBody.h"

#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Encodes one path segment so that it stays one segment: a slash becomes %2F, a percent sign %25,
// and é, as UTF-8, %C3%A9. Letters, digits and the marks in pathSegmentAllowed() pass as they are.
QString encodeSegment(const QString& segment)
{
    // Dots are in the allowed set, so the loop would leave these two bare. Encoding them does not
    // get them through: exchange() decodes the segments in losesSegment() and refuses the request,
    // so an id of ".." ends in a failure and not in another route.
    if (segment == "."_L1)
        return u"%2E"_s;
    if (segment == ".."_L1)
        return u"%2E%2E"_s;
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = segment.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        if (NetworkV2::pathSegmentAllowed().contains(c)) {
            out.append(c);
        } else {
            // Where char is signed, a byte such as 0xC3 is negative and would give a negative
            // index into hex. As unsigned it splits into 12 and 3, the digits C and 3.
            const auto byte = static_cast<unsigned char>(c);
            out.append('%').append(hex[byte >> 4]).append(hex[byte & 0xF]);
        }
    }
    return QString::fromLatin1(out);
}

QString decimal(qint64 n)
{
    return QString::number(n);
}

// The failure of a write whose reply says {"ok": false}: the console did not do it.
V2Failure notDone(const QByteArray& body)
{
    // Reads the body a second time, now for its reason; callers have already decoded it and seen
    // ok false. A body with neither field, {"ok": false}, gives the code not_ok and no message,
    // and a field that is not a string counts as absent.
    const QJsonValue value = json::parse(body);
    const QJsonObject object = value.toObject();
    const QJsonValue code = object.value("error"_L1);
    const QJsonValue message = object.value("message"_L1);
    return V2Failure(V2::APIError(code.isString() ? code.toString() : u"not_ok"_s,
                                  message.isString() ? std::optional<QString>(message.toString()) : std::nullopt));
}

// A write whose reply decodes as OkResponse and must say ok.
void requireOk(const QByteArray& body)
{
    if (!NetworkV2::decodeReply<V2::OkResponse>(body).ok)
        throw notDone(body);
}

} // namespace

// The clock is a plain pointer that proposeSplit() copies and goes on reading between polls, so it
// must outlive a wait in progress. The transport is shared, and a running exchange holds its own
// reference.
NetworkV2::NetworkV2(std::shared_ptr<V2Transport> transport, Clock* clock, CancellationToken cancel)
    : m_transport(std::move(transport)), m_clock(clock), m_cancel(std::move(cancel))
{
}

NetworkV2::NetworkV2(RelayAPI& api, Clock* clock, CancellationToken cancel)
    : NetworkV2(std::make_shared<RelayTransport>(api), clock, std::move(cancel))
{
}

const QByteArray& NetworkV2::pathSegmentAllowed()
{
    // Built once, on the first call, and returned by reference from then on. It holds 16 marks, 52
    // letters and 10 digits; /, ?, # and % are left out because, bare, they would end the segment
    // or read as syntax.
    static const QByteArray allowed = [] {
        QByteArray set = "!$&'()*+,-.:=_~@"_ba;
        for (char c = 'a'; c <= 'z'; ++c)
            set.append(c).append(char(c - 'a' + 'A'));
        for (char c = '0'; c <= '9'; ++c)
            set.append(c);
        return set;
    }();
    return allowed;
}

// Fixed words and ids pass through the same encoding, so callers give ids raw: {"features", "a b",
// "plan"} gives /api/v2/features/a%20b/plan. An id that was already encoded would be encoded
// twice, %20 becoming %2520.
QString NetworkV2::path(const QList<QString>& segments)
{
    QStringList encoded;
    encoded.reserve(segments.size());
    for (const QString& segment : segments)
        encoded.append(encodeSegment(segment));
    return u"/api/v2/"_s + encoded.join(u'/');
}

// A pair without a value is dropped whole, which is how optional filters vanish from the request.
// An empty string is a value and stays.
QList<QueryItem> NetworkV2::queryItems(const QList<QueryPair>& pairs)
{
    QList<QueryItem> items;
    for (const auto& [name, value] : pairs)
        if (value)
            items.append(QueryItem{name, *value});
    return items;
}

// Static, with the transport and request taken by value, so the coroutine frame owns what it needs
// after a suspension even if the NetworkV2 is gone.
QCoro::Task<V2Transport::Reply> NetworkV2::exchange(std::shared_ptr<V2Transport> transport, V2Request request)
{
    // A request that would lose a segment is never sent, and says it was refused here: the
    // console never saw it (a "not found" would blame the console).
    if (losesSegment(request.path))
        throw lostSegmentFailure();
    auto sending = transport->send(request);
    std::optional<V2Transport::Reply> reply;
    std::exception_ptr failure;
    try {
        reply = co_await sending;
    } catch (...) {
        // Whatever the transport threw is kept and passed through V2Failure::from() once the
        // handler is over, so callers such as checkImage() can catch V2Failure alone.
        failure = std::current_exception();
    }
    if (failure)
        throw V2Failure::from(failure);
    // Code after an exchange can count on a status from 200 to 299. Others, redirects such as 304
    // included, become a failure carrying the status, the body and the request.
    if (!isSuccess(reply->status))
        throw V2Failure(reply->status, reply->data, request);
    co_return std::move(*reply);
}

// The raw counterpart of the typed reads: the same checks in exchange(), no decoding, and no body
// on the request, whatever the method. completeTodo() and unregisterDevice() use it for writes and
// judge the bytes themselves.
QCoro::Task<QByteArray> NetworkV2::bytes(QString method, QString path, QList<QueryItem> query) const
{
    auto exchanged = exchange(m_transport, V2Request{std::move(method), std::move(path), std::move(query), std::nullopt,
                                                     std::nullopt});
    V2Transport::Reply reply = co_await exchanged;
    co_return std::move(reply.data);
}

// ---- reads

QCoro::Task<V2::Capabilities> NetworkV2::capabilities()
{
    return get<V2::Capabilities>(path({u"capabilities"_s}), {});
}

QCoro::Task<V2::Today> NetworkV2::today()
{
    return get<V2::Today>(path({u"today"_s}), {});
}

QCoro::Task<QList<V2::ProjectSummary>> NetworkV2::projects()
{
    auto reading = get<V2::ProjectListResponse>(path({u"projects"_s}), {});
    co_return (co_await reading).projects;
}

QCoro::Task<V2::ProjectDetail> NetworkV2::project(QString id)
{
    return get<V2::ProjectDetail>(path({u"projects"_s, id}), {});
}

QCoro::Task<QList<V2::Feature>> NetworkV2::features(std::optional<QString> projectId,
                                                    std::optional<V2::FeatureState> state)
{
    // Without a state the text stays empty and queryItems() drops the pair; with neither filter
    // given, the request has no query.
    std::optional<QString> stateText;
    if (state)
        stateText = json::enumToWire(*state);
    auto reading = get<V2::FeatureListResponse>(path({u"features"_s}),
                                                queryItems({{u"project"_s, projectId}, {u"state"_s, stateText}}));
    co_return (co_await reading).features;
}

QCoro::Task<V2::Feature> NetworkV2::feature(QString id)
{
    return get<V2::Feature>(path({u"features"_s, id}), {});
}

QCoro::Task<QList<V2::Todo>> NetworkV2::todos(std::optional<QString> projectId, std::optional<V2::TodoPlace> place)
{
    std::optional<QString> placeText;
    if (place)
        placeText = json::enumToWire(*place);
    auto reading = get<V2::TodoListResponse>(path({u"todos"_s}),
                                             queryItems({{u"project"_s, projectId}, {u"place"_s, placeText}}));
    co_return (co_await reading).todos;
}

QCoro::Task<V2::Todo> NetworkV2::todo(QString id)
{
    return get<V2::Todo>(path({u"todos"_s, id}), {});
}

QCoro::Task<QList<V2::Decision>> NetworkV2::decisions(std::optional<QString> projectId, bool openOnly)
{
    // False sends no parameter at all, not open=0, so the full list is the request without the
    // filter.
    const std::optional<QString> open = openOnly ? std::optional<QString>(u"1"_s) : std::nullopt;
    auto reading = get<V2::DecisionListResponse>(path({u"decisions"_s}),
                                                 queryItems({{u"project"_s, projectId}, {u"open"_s, open}}));
    co_return (co_await reading).decisions;
}

QCoro::Task<V2::Decision> NetworkV2::decision(QString id)
{
    return get<V2::Decision>(path({u"decisions"_s, id}), {});
}

QCoro::Task<QList<V2::BackgroundProcess>> NetworkV2::background(std::optional<QString> projectId)
{
    auto reading = get<V2::BackgroundListResponse>(path({u"background"_s}), queryItems({{u"project"_s, projectId}}));
    co_return (co_await reading).processes;
}

QCoro::Task<V2::BackgroundProcess> NetworkV2::backgroundProcess(QString id)
{
    return get<V2::BackgroundProcess>(path({u"background"_s, id}), {});
}

QCoro::Task<V2::Usage> NetworkV2::usage()
{
    return get<V2::Usage>(path({u"usage"_s}), {});
}

QCoro::Task<QList<V2::MailAccount>> NetworkV2::mailAccounts()
{
    auto reading = get<V2::MailAccountListResponse>(path({u"mail"_s, u"accounts"_s}), {});
    co_return (co_await reading).accounts;
}

QCoro::Task<QList<V2::MailFolder>> NetworkV2::mailFolders(QString accountId)
{
    auto reading = get<V2::MailFolderListResponse>(path({u"mail"_s, accountId, u"folders"_s}), {});
    co_return (co_await reading).folders;
}

QCoro::Task<V2::MailMessageList> NetworkV2::mailMessages(QString accountId, QString folderId)
{
    return get<V2::MailMessageList>(path({u"mail"_s, accountId, u"messages"_s}),
                                    queryItems({{u"folder"_s, folderId}}));
}

QCoro::Task<V2::MailMessage> NetworkV2::mailMessage(QString accountId, QString id)
{
    return get<V2::MailMessage>(path({u"mail"_s, accountId, u"messages"_s, id}), {});
}

// ---- writes

namespace {

// A write without a body: no body and no content type, never an empty JSON object.
V2Request bare(QString method, QString path, QList<QueryItem> query = {})
{
    return V2Request{std::move(method), std::move(path), std::move(query), std::nullopt, std::nullopt};
}

} // namespace


QCoro::Task<V2::Feature> NetworkV2::createFeature(QString projectId, V2::FeatureCreateRequest request)
{
    return send<V2::Feature>(path({u"projects"_s, projectId, u"features"_s}), u"POST"_s, request);
}

QCoro::Task<V2::Feature> NetworkV2::updateFeature(QString id, V2::FeaturePatchRequest patch)
{
    return send<V2::Feature>(path({u"features"_s, id}), u"PATCH"_s, patch);
}

QCoro::Task<V2::Feature> NetworkV2::startPlan(QString featureId)
{
    // A POST to plan/start; startPlanItem() puts the item's index between the two words, as in
    // plan/2/start.
    return readAs<V2::Feature>(m_transport, bare(u"POST"_s, path({u"features"_s, featureId, u"plan"_s, u"start"_s})));
}

QCoro::Task<V2::Feature> NetworkV2::startPlanItem(QString featureId, qint64 index, V2::PlanItemStartRequest request)
{
    return send<V2::Feature>(path({u"features"_s, featureId, u"plan"_s, decimal(index), u"start"_s}), u"POST"_s,
                             request);
}

QCoro::Task<V2::Feature> NetworkV2::setVerdict(QString featureId, qint64 check, V2::CheckVerdict verdict)
{
    V2::CheckVerdictRequest body;
    body.verdict = verdict;
    return send<V2::Feature>(path({u"features"_s, featureId, u"checks"_s, decimal(check)}), u"PATCH"_s, body);
}

QCoro::Task<V2::Feature> NetworkV2::remarkCheck(QString featureId, qint64 check, QString text)
{
    V2::CheckRemarkRequest body;
    body.text = std::move(text);
    return send<V2::Feature>(path({u"features"_s, featureId, u"checks"_s, decimal(check), u"remark"_s}), u"POST"_s,
                             body);
}

QCoro::Task<V2::Feature> NetworkV2::postLeadMessage(QString featureId, QString text)
{
    V2::FeatureMessageRequest body;
    body.text = std::move(text);
    return send<V2::Feature>(path({u"features"_s, featureId, u"messages"_s}), u"POST"_s, body);
}

QCoro::Task<V2::Feature> NetworkV2::attachTask(QString featureId, V2::AttachTaskRequest request)
{
    return send<V2::Feature>(path({u"features"_s, featureId, u"tasks"_s}), u"POST"_s, request);
}

QCoro::Task<V2::Feature> NetworkV2::savePlan(QString featureId, V2::PlanSaveRequest request)
{
    return send<V2::Feature>(path({u"features"_s, featureId, u"plan"_s}), u"PUT"_s, request);
}

QCoro::Task<V2::Feature> NetworkV2::updateTask(QString featureId, QString taskId, V2::TaskPatchRequest patch)
{
    return send<V2::Feature>(path({u"features"_s, featureId, u"tasks"_s, taskId}), u"PATCH"_s, patch);
}

QCoro::Task<std::optional<QByteArray>> NetworkV2::checkImage(QString featureId, qint64 check)
{
    auto reading = bytes(u"GET"_s, path({u"features"_s, featureId, u"checks"_s, decimal(check), u"image"_s}));
    std::optional<QByteArray> picture;
    try {
        picture = co_await reading;
    } catch (const V2Failure& failure) {
        // A missing picture is an answer, not an error: notFound and a missing route both give an
        // empty optional. The bare throw passes other failures on unchanged. An empty body still
        // counts as a picture here, unlike in serverData().
        if (failure.kind() != V2Failure::Case::notFound && !failure.isRouteMissing())
            throw;
    }
    co_return picture;
}

QCoro::Task<V2::Decision> NetworkV2::answerDecision(QString id, V2::DecisionAnswerRequest answer)
{
    return send<V2::Decision>(path({u"decisions"_s, id, u"answer"_s}), u"POST"_s, answer);
}

QCoro::Task<V2::ProjectSummary> NetworkV2::createProject(V2::ProjectCreateRequest request)
{
    return send<V2::ProjectSummary>(path({u"projects"_s}), u"POST"_s, request);
}

QCoro::Task<V2::ProjectSummary> NetworkV2::archiveProject(QString id)
{
    return readAs<V2::ProjectSummary>(m_transport, bare(u"POST"_s, path({u"projects"_s, id, u"archive"_s})));
}

QCoro::Task<V2::ProjectSummary> NetworkV2::unarchiveProject(QString id)
{
    return readAs<V2::ProjectSummary>(m_transport, bare(u"POST"_s, path({u"projects"_s, id, u"unarchive"_s})));
}

QCoro::Task<QList<QString>> NetworkV2::saveDirections(QString projectId, QList<QString> directions)
{
    V2::DirectionsBody body;
    body.directions = std::move(directions);
    // The same body type goes both ways, and the list returned is the one in the console's reply,
    // not the one sent; callers that keep a copy should take this one.
    auto saving = send<V2::DirectionsBody>(path({u"projects"_s, projectId, u"directions"_s}), u"PUT"_s, body);
    co_return (co_await saving).directions;
}

QCoro::Task<QList<QString>> NetworkV2::renameDirection(QString projectId, QString from, QString to)
{
    V2::DirectionRenameRequest body;
    body.from = std::move(from);
    body.to = std::move(to);
    auto renaming =
        send<V2::DirectionsBody>(path({u"projects"_s, projectId, u"directions"_s, u"rename"_s}), u"POST"_s, body);
    co_return (co_await renaming).directions;
}

QCoro::Task<V2::CleanupResponse> NetworkV2::cleanup()
{
    return get<V2::CleanupResponse>(path({u"cleanup"_s}), {});
}

QCoro::Task<V2::CleanupApplyResponse> NetworkV2::applyCleanup(QString id)
{
    return readAs<V2::CleanupApplyResponse>(m_transport, bare(u"POST"_s, path({u"cleanup"_s, id, u"apply"_s})));
}

QCoro::Task<V2::SessionMemory> NetworkV2::sessionMemory(QString sessionId)
{
    return get<V2::SessionMemory>(path({u"sessions"_s, sessionId, u"memory"_s}), {});
}

QCoro::Task<V2::SessionMove> NetworkV2::startMove(QString sessionId)
{
    // The same address as sessionMove(): POST starts the move, GET reads it.
    return readAs<V2::SessionMove>(m_transport, bare(u"POST"_s, path({u"sessions"_s, sessionId, u"move"_s})));
}

QCoro::Task<V2::SessionMove> NetworkV2::sessionMove(QString sessionId)
{
    return get<V2::SessionMove>(path({u"sessions"_s, sessionId, u"move"_s}), {});
}

QCoro::Task<V2::SessionBreakdown> NetworkV2::breakdown(QString sessionId, bool all)
{
    const std::optional<QString> scope = all ? std::optional<QString>(u"all"_s) : std::nullopt;
    return get<V2::SessionBreakdown>(path({u"sessions"_s, sessionId, u"breakdown"_s}),
                                     queryItems({{u"scope"_s, scope}}));
}

// Starts the work with a POST, then asks for the result with GETs of the same path until one
// succeeds. Once polling, it ends in one of four ways: a proposal, a failure other than conflict,
// the time limit, or cancellation during a pause.
QCoro::Task<V2::SplitProposal> NetworkV2::proposeSplit(QString sessionId)
{
    // Copies: the loop outlives nothing of this value but what it holds here.
    const std::shared_ptr<V2Transport> transport = m_transport;
    Clock* const clock = m_clock;
    const CancellationToken cancel = m_cancel;
    const QString splitPath = path({u"sessions"_s, sessionId, u"split"_s});

    auto starting = readAs<Started>(transport, bare(u"POST"_s, splitPath));
    // The decoded answer is not used, but awaiting it matters: a failed start, a conflict
    // included, leaves here before any polling, and the limit below starts counting after the POST
    // is done.
    co_await starting;
    // Elapsed time, so the monotonic clock: a wall-clock change neither ends nor stretches the wait.
    const std::chrono::milliseconds deadline = clock->now() + 180s;
    for (;;) {
        // Checked before each poll, not during one. With instant replies the polls fall at 0, 3, …
        // 177 seconds, 60 in all, and the check at 180 gives up; a slow last request can run past
        // the limit.
        if (clock->now() >= deadline)
            throw V2Failure::offline(u"раскладка не успела за три минуты — откройте экран ещё раз позже"_s);
        auto polling = readAs<V2::SplitProposal>(transport, bare(u"GET"_s, splitPath));
        std::optional<V2::SplitProposal> proposal;
        try {
            proposal = co_await polling;
        } catch (const V2Failure& failure) {
            // A conflict means the proposal is not ready yet, so the loop goes on; other failures
            // end the wait.
            if (failure.kind() != V2Failure::Case::conflict)
                throw;
        }
        if (proposal)
            co_return std::move(*proposal);
        // A false result from the pause is taken as cancellation. The token is not passed to the
        // requests, so within this method a cancel takes effect here and not in the middle of a
        // poll.
        auto pausing = sleepFor(clock, 3s, cancel);
        if (!co_await pausing)
            throw Cancelled();
    }
}

QCoro::Task<V2::SplitProposal> NetworkV2::split(QString sessionId)
{
    // One look without waiting: while the proposal is not ready, the conflict that proposeSplit()
    // swallows reaches the caller.
    return get<V2::SplitProposal>(path({u"sessions"_s, sessionId, u"split"_s}), {});
}

QCoro::Task<V2::SplitProposal> NetworkV2::applySplit(QString sessionId, V2::SplitApplyRequest request)
{
    return send<V2::SplitProposal>(path({u"sessions"_s, sessionId, u"split"_s, u"apply"_s}), u"POST"_s, request);
}

QCoro::Task<V2::Todo> NetworkV2::createTodo(QString projectId, V2::TodoCreateRequest request)
{
    return send<V2::Todo>(path({u"projects"_s, projectId, u"todos"_s}), u"POST"_s, request);
}

QCoro::Task<V2::Todo> NetworkV2::moveTodo(QString id, V2::TodoMoveRequest request)
{
    return send<V2::Todo>(path({u"todos"_s, id, u"move"_s}), u"POST"_s, request);
}

QCoro::Task<V2::Todo> NetworkV2::touchTodo(QString id)
{
    return readAs<V2::Todo>(m_transport, bare(u"POST"_s, path({u"todos"_s, id, u"touch"_s})));
}

QCoro::Task<void> NetworkV2::completeTodo(QString id)
{
    // A 2xx status is not enough: the reply must say ok, or requireOk() throws with the console's
    // reason.
    auto completing = bytes(u"POST"_s, path({u"todos"_s, id, u"done"_s}));
    requireOk(co_await completing);
}

QCoro::Task<V2::TodoSettings> NetworkV2::todoSettings()
{
    return get<V2::TodoSettings>(path({u"todos"_s, u"settings"_s}), {});
}

QCoro::Task<V2::TodoSettings> NetworkV2::saveTodoSettings(V2::TodoSettings settings)
{
    return send<V2::TodoSettings>(path({u"todos"_s, u"settings"_s}), u"PUT"_s, settings);
}

QCoro::Task<QList<V2::UsageRule>> NetworkV2::usageRules()
{
    auto reading = get<V2::UsageRulesBody>(path({u"usage"_s, u"rules"_s}), {});
    co_return (co_await reading).rules;
}

QCoro::Task<QList<V2::UsageRule>> NetworkV2::saveUsageRules(QList<V2::UsageRule> rules)
{
    V2::UsageRulesBody body;
    body.rules = std::move(rules);
    auto saving = send<V2::UsageRulesBody>(path({u"usage"_s, u"rules"_s}), u"PUT"_s, body);
    co_return (co_await saving).rules;
}

QCoro::Task<V2::ProjectRules> NetworkV2::addProjectRule(QString projectId, V2::AddRuleRequest request)
{
    // One rule goes out, but the reply's rules field is a ProjectRules, and that is what callers
    // get.
    auto adding = send<V2::AddRuleResponse>(path({u"projects"_s, projectId, u"rules"_s}), u"POST"_s, request);
    co_return (co_await adding).rules;
}

QCoro::Task<V2::BackgroundActionResponse> NetworkV2::pauseBackground(QString id)
{
    return readAs<V2::BackgroundActionResponse>(m_transport, bare(u"POST"_s, path({u"background"_s, id, u"pause"_s})));
}

QCoro::Task<V2::BackgroundActionResponse> NetworkV2::resumeBackground(QString id)
{
    return readAs<V2::BackgroundActionResponse>(m_transport, bare(u"POST"_s, path({u"background"_s, id, u"resume"_s})));
}

QCoro::Task<V2::DispatchResult> NetworkV2::dispatch(V2::DispatchRequest request)
{
    return send<V2::DispatchResult>(path({u"dispatch"_s}), u"POST"_s, request);
}

QCoro::Task<V2::DispatchResult> NetworkV2::dispatchResult(QString id)
{
    return get<V2::DispatchResult>(path({u"dispatch"_s, id}), {});
}

QCoro::Task<V2::DispatchResult> NetworkV2::correctDispatch(QString id, QString itemId, V2::DispatchCorrection correction)
{
    return send<V2::DispatchResult>(path({u"dispatch"_s, id, u"items"_s, itemId}), u"POST"_s, correction);
}

QCoro::Task<V2::DispatchConfirmResponse> NetworkV2::confirmDispatch(QString id)
{
    return readAs<V2::DispatchConfirmResponse>(m_transport, bare(u"POST"_s, path({u"dispatch"_s, id, u"confirm"_s})));
}

QCoro::Task<V2::DispatchResult> NetworkV2::cancelDispatch(QString id)
{
    return readAs<V2::DispatchResult>(m_transport, bare(u"POST"_s, path({u"dispatch"_s, id, u"cancel"_s})));
}

QCoro::Task<QList<V2::DispatchRecentItem>> NetworkV2::recentDispatches()
{
    auto reading = get<V2::DispatchRecentResponse>(path({u"dispatch"_s, u"recent"_s}), {});
    co_return (co_await reading).items;
}

QCoro::Task<V2::UploadedFile> NetworkV2::uploadDispatchFile(QString name, QByteArray data)
{
    // The body is the file's raw bytes, marked V2Request::binary, which leaves no place in it for
    // the name; that travels as a query item.
    return readAs<V2::UploadedFile>(m_transport, V2Request{u"POST"_s, path({u"dispatch"_s, u"files"_s}),
                                                           {QueryItem{u"name"_s, name}}, std::move(data),
                                                           V2Request::binary});
}

QCoro::Task<V2::NotifyDevice> NetworkV2::registerDevice(V2::DeviceRegistration registration)
{
    return send<V2::NotifyDevice>(path({u"devices"_s, u"current"_s}), u"POST"_s, registration);
}

QCoro::Task<void> NetworkV2::unregisterDevice()
{
    auto unregistering = bytes(u"DELETE"_s, path({u"devices"_s, u"current"_s}));
    requireOk(co_await unregistering);
}

QCoro::Task<bool> NetworkV2::presence(V2::PresenceBeat beat)
{
    // Encodes the body and calls exchange() directly, because notDone() needs the raw reply. The
    // bool returned is present, not ok: false means the beat was accepted with present false,
    // while a refused beat throws.
    QByteArray body = json::encodeBytes(beat);
    auto exchanged = exchange(m_transport, V2Request{u"POST"_s, path({u"presence"_s}), {}, std::move(body), std::nullopt});
    const V2Transport::Reply reply = co_await exchanged;
    const auto answer = decodeReply<V2::PresenceResponse>(reply.data);
    if (!answer.ok)
        throw notDone(reply.data);
    co_return answer.present;
}

QCoro::Task<V2::NotifySettings> NetworkV2::notifySettings()
{
    return get<V2::NotifySettings>(path({u"notify"_s, u"settings"_s}), {});
}

QCoro::Task<V2::NotifySettings> NetworkV2::saveNotifySettings(V2::NotifySettings settings)
{
    return send<V2::NotifySettings>(path({u"notify"_s, u"settings"_s}), u"PUT"_s, settings);
}

QCoro::Task<V2::NotifyDevicesResponse> NetworkV2::notifyDevices()
{
    return get<V2::NotifyDevicesResponse>(path({u"notify"_s, u"devices"_s}), {});
}

QCoro::Task<QList<V2::PushDelivery>> NetworkV2::testNotification(V2::NotifyKind kind)
{
    // The kind goes in the query and the request stays without a body. The deliveries in the reply
    // are returned as they are; a failed one among them is not turned into an exception.
    auto testing = readAs<V2::NotifyTestResponse>(
        m_transport, bare(u"POST"_s, path({u"notify"_s, u"test"_s}), {QueryItem{u"kind"_s, json::enumToWire(kind)}}));
    co_return (co_await testing).deliveries;
}

// ---- personal data

QCoro::Task<V2::MailMessageList> NetworkV2::mailMessagePage(QString accountId, QString folder, qint64 offset,
                                                            qint64 limit)
{
    // The first page carries no offset: 0 and negative values are dropped, while 50 gives
    // offset=50. The limit is sent as given, without a range check.
    const std::optional<QString> offsetText = offset >= 1 ? std::optional<QString>(decimal(offset)) : std::nullopt;
    return get<V2::MailMessageList>(
        path({u"mail"_s, accountId, u"messages"_s}),
        queryItems({{u"folder"_s, folder}, {u"offset"_s, offsetText}, {u"limit"_s, decimal(limit)}}));
}

// Fetches an address that arrives already written, such as /api/v2/files?path=a%20b. It is checked
// both decoded and as written, and the written path is then sent without another pass through
// path(), which would turn %20 into %2520. A refused address throws before a request is built.
QCoro::Task<std::optional<QByteArray>> NetworkV2::serverData(QString url)
{
    // Only the console's own V2 routes: no host, no scheme, no climbing out of /api/v2/.
    const QUrl reference(url, QUrl::StrictMode);
    // The authority can be empty, so a leading // is tested apart from the host.
    if (!reference.isValid() || !reference.isRelative() || !reference.host().isEmpty()
        || reference.toString().startsWith("//"_L1))
        throw refusedPathFailure();
    // Decoded first, so that %2e%2e is caught like a plain "..". The test looks for two dots
    // anywhere, so a name such as a..b is refused too.
    const QString decodedPath = reference.path(QUrl::FullyDecoded);
    // The path ends at the first ? or #, or at the end of the text. In
    // /api/v2/files?path=a%20b#top that is 13, and the query below is the 10 characters between
    // the two marks, path=a%20b.
    const qsizetype end = std::min(url.indexOf(u'?') < 0 ? url.size() : url.indexOf(u'?'),
                                   url.indexOf(u'#') < 0 ? url.size() : url.indexOf(u'#'));
    const QString writtenPath = url.left(end);
    if (!decodedPath.startsWith("/api/v2/"_L1) || decodedPath.contains(".."_L1) || !isSafeV2Path(writtenPath))
        throw refusedPathFailure();

    QList<QueryItem> query;
    // With a query present the ? comes before any #, so end is the position of the ?. A ? inside a
    // fragment does not count as one.
    if (reference.hasQuery()) {
        const QString written = url.mid(end + 1, (url.indexOf(u'#') < 0 ? url.size() : url.indexOf(u'#')) - end - 1);
        for (const QString& pair : written.split(u'&', Qt::SkipEmptyParts)) {
            // Split at the first =, so a=b=c gives the value b=c. A bare flag has no value, a= has
            // an empty one. Just the value is percent-decoded, and a plus sign stays a plus.
            const qsizetype equals = pair.indexOf(u'=');
            if (equals < 0)
                query.append(QueryItem{pair, std::nullopt});
            else
                query.append(QueryItem{pair.left(equals), QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8())});
        }
    }
    auto reading = bytes(u"GET"_s, writtenPath, std::move(query));
    std::optional<QByteArray> data;
    try {
        data = co_await reading;
    } catch (const V2Failure& failure) {
        if (failure.kind() != V2Failure::Case::notFound && !failure.isRouteMissing())
            throw;
    }
    // An empty body is treated like a missing resource, so callers that get data can rely on at
    // least one byte.
    if (data && data->isEmpty())
        data.reset();
    co_return data;
}

QCoro::Task<QByteArray> NetworkV2::mailAttachment(QString accountId, QString messageId, qint64 index)
{
    // Unlike in checkImage(), a missing attachment is not softened: notFound reaches the caller as
    // a failure.
    return bytes(u"GET"_s, path({u"mail"_s, accountId, u"messages"_s, messageId, u"attachments"_s, decimal(index)}));
}

QCoro::Task<V2::MailAccountListResponse> NetworkV2::setMailAccountOrder(QList<QString> ids)
{
    V2::MailAccountOrderRequest body;
    body.ids = std::move(ids);
    return send<V2::MailAccountListResponse>(path({u"mail"_s, u"accounts"_s, u"order"_s}), u"PUT"_s, body);
}

QCoro::Task<V2::MailReplyResponse> NetworkV2::replyToMail(QString accountId, QString messageId, QString text)
{
    V2::MailReplyRequest body;
    body.text = std::move(text);
    return send<V2::MailReplyResponse>(path({u"mail"_s, accountId, u"messages"_s, messageId, u"reply"_s}), u"POST"_s,
                                       body);
}

QCoro::Task<V2::DispatchResult> NetworkV2::assignMail(QString accountId, QString messageId,
                                                      std::optional<QString> projectId, std::optional<QString> note)
{
    // Both values are passed on as given; whether a project or a note is required is not checked
    // here.
    V2::MailAssignRequest body;
    body.projectId = std::move(projectId);
    body.note = std::move(note);
    return send<V2::DispatchResult>(path({u"mail"_s, accountId, u"messages"_s, messageId, u"assign"_s}), u"POST"_s,
                                    body);
}

namespace {

// A mail action the console says it did not do is a failure, with the console's words.
QCoro::Task<V2::MailActionResponse> mailAction(std::shared_ptr<V2Transport> transport, V2Request request)
{
    // A free coroutine with its arguments by value, so it does not depend on the NetworkV2 that
    // started it. The raw reply is kept past decoding because notDone() reads the reason from it.
    auto exchanged = NetworkV2::exchange(std::move(transport), std::move(request));
    const V2Transport::Reply reply = co_await exchanged;
    V2::MailActionResponse answer = NetworkV2::decodeReply<V2::MailActionResponse>(reply.data);
    if (!answer.ok)
        throw notDone(reply.data);
    co_return answer;
}

} // namespace

QCoro::Task<V2::MailActionResponse> NetworkV2::setMailFlags(QString accountId, QString messageId,
                                                            V2::MailFlagsRequest flags)
{
    QByteArray body = json::encodeBytes(flags);
    return mailAction(m_transport, V2Request{u"POST"_s, path({u"mail"_s, accountId, u"messages"_s, messageId, u"flags"_s}),
                                             {}, std::move(body), std::nullopt});
}

QCoro::Task<V2::MailActionResponse> NetworkV2::moveMail(QString accountId, QString messageId, QString to)
{
    V2::MailMoveRequest move;
    move.to = std::move(to);
    QByteArray body = json::encodeBytes(move);
    return mailAction(m_transport, V2Request{u"POST"_s, path({u"mail"_s, accountId, u"messages"_s, messageId, u"move"_s}),
                                             {}, std::move(body), std::nullopt});
}

QCoro::Task<V2::CloudFolderResponse> NetworkV2::cloudFolder(QString path)
{
    // The parameter hides the static path(), hence the qualified name. The folder's path is a
    // query value and not a row of segments, so its slashes stay inside one value.
    return get<V2::CloudFolderResponse>(NetworkV2::path({u"files"_s}), queryItems({{u"path"_s, path}}));
}

QCoro::Task<V2::CloudSearchResponse> NetworkV2::searchCloud(QString query, QString path)
{
    return get<V2::CloudSearchResponse>(NetworkV2::path({u"files"_s, u"search"_s}),
                                        queryItems({{u"q"_s, query}, {u"path"_s, path}}));
}

QCoro::Task<QByteArray> NetworkV2::downloadCloudFile(QString path)
{
    return bytes(u"GET"_s, NetworkV2::path({u"files"_s, u"download"_s}), queryItems({{u"path"_s, path}}));
}

QCoro::Task<V2::CustomSectionListResponse> NetworkV2::customSections()
{
    return get<V2::CustomSectionListResponse>(path({u"sections"_s}), {});
}

QCoro::Task<V2::CustomSectionData> NetworkV2::customSection(QString id)
{
    return get<V2::CustomSectionData>(path({u"sections"_s, id}), {});
}

QCoro::Task<V2::AccessResponse> NetworkV2::access(std::optional<QString> projectId)
{
    return get<V2::AccessResponse>(path({u"access"_s}), queryItems({{u"project"_s, projectId}}));
}

QCoro::Task<V2::PaymentsResponse> NetworkV2::payments()
{
    return get<V2::PaymentsResponse>(path({u"payments"_s}), {});
}

bool losesSegment(const QString& path)
{
    const QStringList segments = path.split(u'/');
    for (const QString& segment : segments) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == "."_L1 || decoded == ".."_L1)
            return true;
    }
    return false;
}

// The kind matters as much as the text: checkImage() and serverData() turn notFound into an empty
// result, so a notFound here would pass for missing data. badRequest goes through them to the
// caller.
V2Failure lostSegmentFailure()
{
    return V2Failure::badRequest(
        V2::APIError(u"invalid_path"_s, u"Запрос не отправлен: адрес в нём потерял бы часть пути по дороге к серверу"_s));
}

} // namespace zuvex
