// Every route of the network client on the wire: what the test console receives (method, raw
// path, raw query, headers, body) for each operation, in the order of the protocols.

#include "ZuvexCore/V2/Client/NetworkV2.h"
#include "ZuvexCore/V2/Models/AddRuleResponse.h"
#include "ZuvexCore/V2/Models/DispatchRecentResponse.h"
#include "ZuvexCore/V2/Models/FeatureListResponse.h"
#include "ZuvexCore/V2/Models/MailAccountListResponse.h"
#include "ZuvexCore/V2/Models/MailFolderListResponse.h"
#include "ZuvexCore/V2/Models/NotifyTestResponse.h"
#include "ZuvexCore/V2/Models/ProjectListResponse.h"
#include "ZuvexCore/V2/Models/TodoListResponse.h"
#include "ZuvexCore/V2/Models/DecisionListResponse.h"
#include "ZuvexCore/V2/Models/BackgroundListResponse.h"
#include "ZuvexCore/V2/Models/DirectionsBody.h"
#include "ZuvexCore/V2/Models/UsageRulesBody.h"

#include "V2ClientTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace zuvex;
using console::HttpFault;
using console::RecordedRequest;
using console::Response;
using test::sample;

using V2Call = std::function<QCoro::Task<void>(NetworkV2)>;
// Lets QTest keep a V2Call in a data column and QFETCH take it out again. The macro specialises a
// Qt template, so it stands at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(V2Call)

// One operation of the network client, its result dropped.
#define V2CALL(...)                                                                                                    \
    V2Call([](NetworkV2 v2) -> QCoro::Task<void> {                                                                     \
        auto running = v2.__VA_ARGS__;                                                                                 \
        co_await running;                                                                                              \
    })

namespace {

// Works as the expected header and as a switch: routes() parses the body as JSON only for rows
// whose content type equals this value, and compares raw bytes otherwise.
const QByteArray jsonType = "application/json";
const QByteArray octets = "application/octet-stream";
// Marks a request that must carry no Content-Type header at all; routes() turns an empty expected
// type into a check that the header is absent.
const QByteArray none;

// Builds an expected body from a JSON value, here for rows with Cyrillic text. Both sides are
// parsed before comparing, so key order and spacing in the result do not matter.
QByteArray jsonOf(const QJsonValue& value)
{
    return json::serialize(value);
}

// The expectation comes from the encoder itself, so a field renamed there changes the expected
// body too. Rows with their JSON written out, such as w11, are the ones that hold key names fixed.
template<class T>
QByteArray encoded(const T& record)
{
    return json::encodeBytes(record);
}

// The w0 row expects exactly the keys title and direction, so setting another field here means
// extending the JSON of that row. V2CALL takes a single expression, hence a function to fill the
// request first.
V2::FeatureCreateRequest featureCreate()
{
    V2::FeatureCreateRequest r;
    r.title = u"Вход по коду"_s;
    r.direction = u"web"_s;
    return r;
}

// Goes out as {"option":"b"} in w11; whatever else the request may hold must stay out of the body
// while unset.
V2::DecisionAnswerRequest decisionAnswer()
{
    V2::DecisionAnswerRequest r;
    r.option = u"b"_s;
    return r;
}

// Sent by w46, whose body must be exactly {"active":true}.
V2::PresenceBeat beat()
{
    V2::PresenceBeat b;
    b.active = true;
    return b;
}

} // namespace

// Table-driven test: routes_data() describes one request per row and routes() runs once for each
// row. The rows share one running console, so they stay independent only because init() empties it
// in between. A new operation normally needs just a new row.
class TestV2Routes : public QObject
{
    Q_OBJECT

    console::TestConsole m_console;

private Q_SLOTS:
    // Runs once, before any row. A start() result of 0 counts as failure, and a failure here makes
    // QTest skip the rows instead of running them without a console.
    void initTestCase() { QVERIFY(m_console.start() != 0); }

    // QTest calls this before every data row, not just once per test function, which is what
    // separates one row from the next.
    void init()
    {
        m_console.clearRoutes();
        // routes() demands exactly one recorded request, so a request left from the previous row
        // would fail the next one.
        m_console.clearRequests();
        // Each row installs a catch-all answer for "/"; without this the answers of earlier rows
        // would pile up beside the new one.
        m_console.clearFaults();
    }

    // QTest finds this table by the _data suffix of its name. Every row must stream its values in
    // the order and with the types of the columns below. That is why the literals end in _ba: a
    // plain C string would be stored as a QString and not fit a QByteArray column.
    void routes_data()
    {
        // The V2CALL lambda captures nothing, so the arguments written in a row are evaluated when
        // routes() runs the call, not while the table is built. Temporary arguments die before the
        // co_await, so an operation that still needs them after suspending must hold its own
        // copies.
        QTest::addColumn<V2Call>("call");
        QTest::addColumn<QByteArray>("method");
        // Still percent-encoded, as it stood on the request line, without the query.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query"); // raw; empty: no "?" at all
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body"); // JSON compared parsed; raw bytes for an upload
        // What the console sends back. It has to suit the result type of the operation, though the
        // result itself is dropped and not checked.
        QTest::addColumn<QByteArray>("reply");

        // ---- reads
        QTest::newRow("r0 capabilities") << V2CALL(capabilities()) << "GET"_ba << "/api/v2/capabilities"_ba << ""_ba << none << ""_ba << sample<V2::Capabilities>();
        QTest::newRow("r1 today") << V2CALL(today()) << "GET"_ba << "/api/v2/today"_ba << ""_ba << none << ""_ba << sample<V2::Today>();
        QTest::newRow("r2 projects") << V2CALL(projects()) << "GET"_ba << "/api/v2/projects"_ba << ""_ba << none << ""_ba << sample<V2::ProjectListResponse>();
        // An id fills exactly one path segment: "a/b c" becomes a%2Fb%20c. An unescaped slash
        // would split it in two, and the space is %20, not a plus sign.
        QTest::newRow("r3 project, slash and space") << V2CALL(project(u"a/b c"_s)) << "GET"_ba << "/api/v2/projects/a%2Fb%20c"_ba << ""_ba << none << ""_ba << sample<V2::ProjectDetail>();
        // An empty id is not stopped on the client. The trailing slash stays, which keeps this
        // path different from the project list in r2.
        QTest::newRow("r3 project, empty id") << V2CALL(project(QString())) << "GET"_ba << "/api/v2/projects/"_ba << ""_ba << none << ""_ba << sample<V2::ProjectDetail>();
        QTest::newRow("r4 features, no query") << V2CALL(features(std::nullopt, std::nullopt)) << "GET"_ba << "/api/v2/features"_ba << ""_ba << none << ""_ba << sample<V2::FeatureListResponse>();
        // The query is compared as raw text, so the order of the parameters is part of the
        // expectation: project first, then state.
        QTest::newRow("r4 features, project then state") << V2CALL(features(u"p1"_s, V2::FeatureState::inProgress)) << "GET"_ba << "/api/v2/features"_ba << "project=p1&state=inProgress"_ba << none << ""_ba << sample<V2::FeatureListResponse>();
        // Escaping works on UTF-8 bytes: U+0436 is the two bytes D0 B6 and so gives two escapes,
        // %D0%B6.
        QTest::newRow("r5 feature, Cyrillic byte by byte") << V2CALL(feature(u"ж"_s)) << "GET"_ba << "/api/v2/features/%D0%B6"_ba << ""_ba << none << ""_ba << sample<V2::Feature>();
        // The unknown value is sent by its name like any other place; it neither drops the
        // parameter nor raises an error.
        QTest::newRow("r6 todos, place unknown") << V2CALL(todos(std::nullopt, V2::TodoPlace::unknown)) << "GET"_ba << "/api/v2/todos"_ba << "place=unknown"_ba << none << ""_ba << sample<V2::TodoListResponse>();
        QTest::newRow("r6 todos, project and place") << V2CALL(todos(u"p 1"_s, V2::TodoPlace::now)) << "GET"_ba << "/api/v2/todos"_ba << "project=p%201&place=now"_ba << none << ""_ba << sample<V2::TodoListResponse>();
        // Colon, at sign, equals, plus and ampersand stay literal inside a path segment. In a
        // query value the last three are escaped, see p9.
        QTest::newRow("r7 todo, kept marks") << V2CALL(todo(u"t:1@x=y+z&w"_s)) << "GET"_ba << "/api/v2/todos/t:1@x=y+z&w"_ba << ""_ba << none << ""_ba << sample<V2::Todo>();
        // False leaves the parameter out instead of sending open=0; the next row shows that true
        // is written as open=1.
        QTest::newRow("r8 decisions, open false") << V2CALL(decisions(std::nullopt, false)) << "GET"_ba << "/api/v2/decisions"_ba << ""_ba << none << ""_ba << sample<V2::DecisionListResponse>();
        QTest::newRow("r8 decisions, open true") << V2CALL(decisions(u"p1"_s, true)) << "GET"_ba << "/api/v2/decisions"_ba << "project=p1&open=1"_ba << none << ""_ba << sample<V2::DecisionListResponse>();
        // These marks must be escaped in a path: a bare ? would begin the query, # a fragment, and
        // % would be read as the start of an escape. So d;1?#% becomes d%3B1%3F%23%25.
        QTest::newRow("r9 decision, escaped marks") << V2CALL(decision(u"d;1?#%"_s)) << "GET"_ba << "/api/v2/decisions/d%3B1%3F%23%25"_ba << ""_ba << none << ""_ba << sample<V2::Decision>();
        QTest::newRow("r10 background") << V2CALL(background(std::nullopt)) << "GET"_ba << "/api/v2/background"_ba << ""_ba << none << ""_ba << sample<V2::BackgroundListResponse>();
        // A given but empty project is not the same as none: std::nullopt in the row above sends
        // no query, while an empty string sends "project=".
        QTest::newRow("r10 background, empty project") << V2CALL(background(QString())) << "GET"_ba << "/api/v2/background"_ba << "project="_ba << none << ""_ba << sample<V2::BackgroundListResponse>();
        QTest::newRow("r11 backgroundProcess") << V2CALL(backgroundProcess(u"b1"_s)) << "GET"_ba << "/api/v2/background/b1"_ba << ""_ba << none << ""_ba << sample<V2::BackgroundProcess>();
        QTest::newRow("r12 usage") << V2CALL(usage()) << "GET"_ba << "/api/v2/usage"_ba << ""_ba << none << ""_ba << sample<V2::Usage>();
        QTest::newRow("r13 mailAccounts") << V2CALL(mailAccounts()) << "GET"_ba << "/api/v2/mail/accounts"_ba << ""_ba << none << ""_ba << sample<V2::MailAccountListResponse>();
        QTest::newRow("r14 mailFolders, one segment") << V2CALL(mailFolders(u"a/b"_s)) << "GET"_ba << "/api/v2/mail/a%2Fb/folders"_ba << ""_ba << none << ""_ba << sample<V2::MailFolderListResponse>();
        // The folder parameter is sent even when empty, because the folder is a plain string
        // argument here and not an optional one.
        QTest::newRow("r15 mailMessages, empty folder") << V2CALL(mailMessages(u"all"_s, QString())) << "GET"_ba << "/api/v2/mail/all/messages"_ba << "folder="_ba << none << ""_ba << sample<V2::MailMessageList>();
        QTest::newRow("r16 mailMessage") << V2CALL(mailMessage(u"acc"_s, u"m 1"_s)) << "GET"_ba << "/api/v2/mail/acc/messages/m%201"_ba << ""_ba << none << ""_ba << sample<V2::MailMessage>();

        // ---- writes
        QTest::newRow("w0 createFeature") << V2CALL(createFeature(u"p1"_s, featureCreate())) << "POST"_ba << "/api/v2/projects/p1/features"_ba << ""_ba << jsonType << jsonOf(QJsonObject{{u"title"_s, u"Вход по коду"_s}, {u"direction"_s, u"web"_s}}) << sample<V2::Feature>();
        QTest::newRow("w1 updateFeature") << V2CALL(updateFeature(u"f/1"_s, V2::FeaturePatchRequest{})) << "PATCH"_ba << "/api/v2/features/f%2F1"_ba << ""_ba << jsonType << encoded(V2::FeaturePatchRequest{}) << sample<V2::Feature>();
        // A POST without a body carries no Content-Type either; the same holds for the other
        // action routes marked none.
        QTest::newRow("w2 startPlan") << V2CALL(startPlan(u"f1"_s)) << "POST"_ba << "/api/v2/features/f1/plan/start"_ba << ""_ba << none << ""_ba << sample<V2::Feature>();
        QTest::newRow("w3 startPlanItem") << V2CALL(startPlanItem(u"f1"_s, 12, V2::PlanItemStartRequest{})) << "POST"_ba << "/api/v2/features/f1/plan/12/start"_ba << ""_ba << jsonType << encoded(V2::PlanItemStartRequest{}) << sample<V2::Feature>();
        // Check numbers go into the path unchanged. Neither 0 nor the -1 of the next row is
        // rejected or clamped on the client.
        QTest::newRow("w4 setVerdict, check 0") << V2CALL(setVerdict(u"f1"_s, 0, V2::CheckVerdict::fix)) << "PATCH"_ba << "/api/v2/features/f1/checks/0"_ba << ""_ba << jsonType << R"({"verdict":"fix"})"_ba << sample<V2::Feature>();
        QTest::newRow("w4 setVerdict, check -1") << V2CALL(setVerdict(u"f1"_s, -1, V2::CheckVerdict::ok)) << "PATCH"_ba << "/api/v2/features/f1/checks/-1"_ba << ""_ba << jsonType << R"({"verdict":"ok"})"_ba << sample<V2::Feature>();
        QTest::newRow("w5 remarkCheck") << V2CALL(remarkCheck(u"f1"_s, 3, u"поправить"_s)) << "POST"_ba << "/api/v2/features/f1/checks/3/remark"_ba << ""_ba << jsonType << jsonOf(QJsonObject{{u"text"_s, u"поправить"_s}}) << sample<V2::Feature>();
        QTest::newRow("w6 postLeadMessage") << V2CALL(postLeadMessage(u"f1"_s, u"hi"_s)) << "POST"_ba << "/api/v2/features/f1/messages"_ba << ""_ba << jsonType << R"({"text":"hi"})"_ba << sample<V2::Feature>();
        QTest::newRow("w7 attachTask") << V2CALL(attachTask(u"f1"_s, V2::AttachTaskRequest{})) << "POST"_ba << "/api/v2/features/f1/tasks"_ba << ""_ba << jsonType << encoded(V2::AttachTaskRequest{}) << sample<V2::Feature>();
        QTest::newRow("w8 savePlan") << V2CALL(savePlan(u"f1"_s, V2::PlanSaveRequest{})) << "PUT"_ba << "/api/v2/features/f1/plan"_ba << ""_ba << jsonType << encoded(V2::PlanSaveRequest{}) << sample<V2::Feature>();
        // A patch with nothing set is still a JSON request: the body is an empty object, not an
        // empty body, and unset fields leave no keys. markTaskDone below uses the same route with
        // only the status filled in.
        QTest::newRow("w9 updateTask") << V2CALL(updateTask(u"f1"_s, u"t1"_s, V2::TaskPatchRequest{})) << "PATCH"_ba << "/api/v2/features/f1/tasks/t1"_ba << ""_ba << jsonType << "{}"_ba << sample<V2::Feature>();
        // The reply is not JSON, yet routes() labels every reply application/json, so an operation
        // that returns raw bytes must finish whatever type the header names. The same goes for p2
        // and p10.
        QTest::newRow("w10 checkImage") << V2CALL(checkImage(u"f1"_s, 12)) << "GET"_ba << "/api/v2/features/f1/checks/12/image"_ba << ""_ba << none << ""_ba << "\x89PNG"_ba;
        QTest::newRow("w11 answerDecision") << V2CALL(answerDecision(u"d1"_s, decisionAnswer())) << "POST"_ba << "/api/v2/decisions/d1/answer"_ba << ""_ba << jsonType << R"({"option":"b"})"_ba << sample<V2::Decision>();
        QTest::newRow("w12 createProject") << V2CALL(createProject(V2::ProjectCreateRequest{})) << "POST"_ba << "/api/v2/projects"_ba << ""_ba << jsonType << encoded(V2::ProjectCreateRequest{}) << sample<V2::ProjectSummary>();
        QTest::newRow("w13 archiveProject, slash") << V2CALL(archiveProject(u"a/b"_s)) << "POST"_ba << "/api/v2/projects/a%2Fb/archive"_ba << ""_ba << none << ""_ba << sample<V2::ProjectSummary>();
        QTest::newRow("w14 unarchiveProject") << V2CALL(unarchiveProject(u"a"_s)) << "POST"_ba << "/api/v2/projects/a/unarchive"_ba << ""_ba << none << ""_ba << sample<V2::ProjectSummary>();
        // An empty list is written out as [] under its key, so saving no directions differs from
        // leaving them out.
        QTest::newRow("w15 saveDirections, empty") << V2CALL(saveDirections(u"p1"_s, {})) << "PUT"_ba << "/api/v2/projects/p1/directions"_ba << ""_ba << jsonType << R"({"directions":[]})"_ba << sample<V2::DirectionsBody>();
        QTest::newRow("w16 renameDirection") << V2CALL(renameDirection(u"p1"_s, u"a"_s, u"b"_s)) << "POST"_ba << "/api/v2/projects/p1/directions/rename"_ba << ""_ba << jsonType << R"({"from":"a","to":"b"})"_ba << sample<V2::DirectionsBody>();
        QTest::newRow("w17 cleanup") << V2CALL(cleanup()) << "GET"_ba << "/api/v2/cleanup"_ba << ""_ba << none << ""_ba << sample<V2::CleanupResponse>();
        QTest::newRow("w18 applyCleanup") << V2CALL(applyCleanup(u"c1"_s)) << "POST"_ba << "/api/v2/cleanup/c1/apply"_ba << ""_ba << none << ""_ba << sample<V2::CleanupApplyResponse>();
        QTest::newRow("w19 sessionMemory") << V2CALL(sessionMemory(u"s1"_s)) << "GET"_ba << "/api/v2/sessions/s1/memory"_ba << ""_ba << none << ""_ba << sample<V2::SessionMemory>();
        QTest::newRow("w20 startMove") << V2CALL(startMove(u"s1"_s)) << "POST"_ba << "/api/v2/sessions/s1/move"_ba << ""_ba << none << ""_ba << sample<V2::SessionMove>();
        QTest::newRow("w21 sessionMove") << V2CALL(sessionMove(u"s1"_s)) << "GET"_ba << "/api/v2/sessions/s1/move"_ba << ""_ba << none << ""_ba << sample<V2::SessionMove>();
        // False sends no scope at all; only true adds scope=all, as the next row shows.
        QTest::newRow("w22 breakdown") << V2CALL(breakdown(u"s1"_s, false)) << "GET"_ba << "/api/v2/sessions/s1/breakdown"_ba << ""_ba << none << ""_ba << sample<V2::SessionBreakdown>();
        QTest::newRow("w22 breakdown, all") << V2CALL(breakdown(u"s1"_s, true)) << "GET"_ba << "/api/v2/sessions/s1/breakdown"_ba << "scope=all"_ba << none << ""_ba << sample<V2::SessionBreakdown>();
        QTest::newRow("w24 split") << V2CALL(split(u"s1"_s)) << "GET"_ba << "/api/v2/sessions/s1/split"_ba << ""_ba << none << ""_ba << sample<V2::SplitProposal>();
        QTest::newRow("w25 applySplit") << V2CALL(applySplit(u"s1"_s, V2::SplitApplyRequest{})) << "POST"_ba << "/api/v2/sessions/s1/split/apply"_ba << ""_ba << jsonType << encoded(V2::SplitApplyRequest{}) << sample<V2::SplitProposal>();
        QTest::newRow("w26 createTodo") << V2CALL(createTodo(u"p1"_s, V2::TodoCreateRequest{})) << "POST"_ba << "/api/v2/projects/p1/todos"_ba << ""_ba << jsonType << encoded(V2::TodoCreateRequest{}) << sample<V2::Todo>();
        QTest::newRow("w27 moveTodo") << V2CALL(moveTodo(u"t1"_s, V2::TodoMoveRequest{})) << "POST"_ba << "/api/v2/todos/t1/move"_ba << ""_ba << jsonType << encoded(V2::TodoMoveRequest{}) << sample<V2::Todo>();
        QTest::newRow("w28 touchTodo") << V2CALL(touchTodo(u"t1"_s)) << "POST"_ba << "/api/v2/todos/t1/touch"_ba << ""_ba << none << ""_ba << sample<V2::Todo>();
        QTest::newRow("w29 completeTodo") << V2CALL(completeTodo(u"t1"_s)) << "POST"_ba << "/api/v2/todos/t1/done"_ba << ""_ba << none << ""_ba << R"({"ok":true})"_ba;
        QTest::newRow("w30 todoSettings") << V2CALL(todoSettings()) << "GET"_ba << "/api/v2/todos/settings"_ba << ""_ba << none << ""_ba << sample<V2::TodoSettings>();
        QTest::newRow("w31 saveTodoSettings") << V2CALL(saveTodoSettings(V2::TodoSettings{})) << "PUT"_ba << "/api/v2/todos/settings"_ba << ""_ba << jsonType << encoded(V2::TodoSettings{}) << sample<V2::TodoSettings>();
        QTest::newRow("w32 usageRules") << V2CALL(usageRules()) << "GET"_ba << "/api/v2/usage/rules"_ba << ""_ba << none << ""_ba << sample<V2::UsageRulesBody>();
        QTest::newRow("w33 saveUsageRules") << V2CALL(saveUsageRules({})) << "PUT"_ba << "/api/v2/usage/rules"_ba << ""_ba << jsonType << R"({"rules":[]})"_ba << sample<V2::UsageRulesBody>();
        QTest::newRow("w34 addProjectRule") << V2CALL(addProjectRule(u"p1"_s, V2::AddRuleRequest{})) << "POST"_ba << "/api/v2/projects/p1/rules"_ba << ""_ba << jsonType << encoded(V2::AddRuleRequest{}) << sample<V2::AddRuleResponse>();
        QTest::newRow("w35 pauseBackground") << V2CALL(pauseBackground(u"b1"_s)) << "POST"_ba << "/api/v2/background/b1/pause"_ba << ""_ba << none << ""_ba << sample<V2::BackgroundActionResponse>();
        QTest::newRow("w36 resumeBackground") << V2CALL(resumeBackground(u"b1"_s)) << "POST"_ba << "/api/v2/background/b1/resume"_ba << ""_ba << none << ""_ba << sample<V2::BackgroundActionResponse>();
        QTest::newRow("w37 dispatch") << V2CALL(dispatch(V2::DispatchRequest{})) << "POST"_ba << "/api/v2/dispatch"_ba << ""_ba << jsonType << encoded(V2::DispatchRequest{}) << sample<V2::DispatchResult>();
        QTest::newRow("w38 dispatchResult") << V2CALL(dispatchResult(u"x"_s)) << "GET"_ba << "/api/v2/dispatch/x"_ba << ""_ba << none << ""_ba << sample<V2::DispatchResult>();
        // An unset project is sent as an explicit null while other unset fields are left out.
        // Parsed comparison keeps that difference: {"projectId":null} does not equal {}.
        QTest::newRow("w39 correctDispatch, null project") << V2CALL(correctDispatch(u"x"_s, u"i/1"_s, V2::DispatchCorrection{})) << "POST"_ba << "/api/v2/dispatch/x/items/i%2F1"_ba << ""_ba << jsonType << R"({"projectId":null})"_ba << sample<V2::DispatchResult>();
        QTest::newRow("w40 confirmDispatch") << V2CALL(confirmDispatch(u"x"_s)) << "POST"_ba << "/api/v2/dispatch/x/confirm"_ba << ""_ba << none << ""_ba << sample<V2::DispatchConfirmResponse>();
        QTest::newRow("w41 cancelDispatch") << V2CALL(cancelDispatch(u"x"_s)) << "POST"_ba << "/api/v2/dispatch/x/cancel"_ba << ""_ba << none << ""_ba << sample<V2::DispatchResult>();
        QTest::newRow("w42 recentDispatches") << V2CALL(recentDispatches()) << "GET"_ba << "/api/v2/dispatch/recent"_ba << ""_ba << none << ""_ba << sample<V2::DispatchRecentResponse>();
        // The file name travels in the query and the content as the raw body. Each Cyrillic letter
        // takes two escapes, so the first one is %D0%BE, and the space is %20. The _ba literal
        // knows its length, so "a\0b" is three bytes and shows that a zero byte does not cut the
        // upload short.
        QTest::newRow("w43 uploadDispatchFile") << V2CALL(uploadDispatchFile(u"отчёт 1.txt"_s, "a\0b"_ba)) << "POST"_ba << "/api/v2/dispatch/files"_ba << "name=%D0%BE%D1%82%D1%87%D1%91%D1%82%201.txt"_ba << octets << "a\0b"_ba << sample<V2::UploadedFile>();
        // Even an empty upload keeps its octet-stream header and the name parameter, unlike the
        // bodiless POSTs such as w2.
        QTest::newRow("w43 uploadDispatchFile, nothing") << V2CALL(uploadDispatchFile(QString(), QByteArray())) << "POST"_ba << "/api/v2/dispatch/files"_ba << "name="_ba << octets << ""_ba << sample<V2::UploadedFile>();
        QTest::newRow("w44 registerDevice") << V2CALL(registerDevice(V2::DeviceRegistration{})) << "POST"_ba << "/api/v2/devices/current"_ba << ""_ba << jsonType << encoded(V2::DeviceRegistration{}) << sample<V2::NotifyDevice>();
        QTest::newRow("w45 unregisterDevice") << V2CALL(unregisterDevice()) << "DELETE"_ba << "/api/v2/devices/current"_ba << ""_ba << none << ""_ba << R"({"ok":true})"_ba;
        QTest::newRow("w46 presence") << V2CALL(presence(beat())) << "POST"_ba << "/api/v2/presence"_ba << ""_ba << jsonType << R"({"active":true})"_ba << R"({"ok":true,"present":true})"_ba;
        QTest::newRow("w47 notifySettings") << V2CALL(notifySettings()) << "GET"_ba << "/api/v2/notify/settings"_ba << ""_ba << none << ""_ba << sample<V2::NotifySettings>();
        QTest::newRow("w48 saveNotifySettings") << V2CALL(saveNotifySettings(V2::NotifySettings{})) << "PUT"_ba << "/api/v2/notify/settings"_ba << ""_ba << jsonType << encoded(V2::NotifySettings{}) << sample<V2::NotifySettings>();
        QTest::newRow("w49 notifyDevices") << V2CALL(notifyDevices()) << "GET"_ba << "/api/v2/notify/devices"_ba << ""_ba << none << ""_ba << sample<V2::NotifyDevicesResponse>();
        // The kind goes into the query even though this is a POST, so there is no body and no
        // Content-Type.
        QTest::newRow("w50 testNotification, unknown") << V2CALL(testNotification(V2::NotifyKind::unknown)) << "POST"_ba << "/api/v2/notify/test"_ba << "kind=unknown"_ba << none << ""_ba << sample<V2::NotifyTestResponse>();
        QTest::newRow("w50 testNotification, permission") << V2CALL(testNotification(V2::NotifyKind::permission)) << "POST"_ba << "/api/v2/notify/test"_ba << "kind=permission"_ba << none << ""_ba << sample<V2::NotifyTestResponse>();
        QTest::newRow("markTaskDone") << V2CALL(markTaskDone(u"f1"_s, u"t1"_s)) << "PATCH"_ba << "/api/v2/features/f1/tasks/t1"_ba << ""_ba << jsonType << R"({"status":"done"})"_ba << sample<V2::Feature>();
        // Shares the route of correctDispatch (w39), with the new project id in the body in place
        // of null.
        QTest::newRow("reassignDispatchItem") << V2CALL(reassignDispatchItem(u"x"_s, u"i"_s, u"p2"_s)) << "POST"_ba << "/api/v2/dispatch/x/items/i"_ba << ""_ba << jsonType << R"({"projectId":"p2"})"_ba << sample<V2::DispatchResult>();
        // All three arguments absent gives the same body as the default correction in w39: only
        // projectId remains, as null.
        QTest::newRow("correctDispatchItem, all absent") << V2CALL(correctDispatchItem(u"x"_s, u"i"_s, std::nullopt, std::nullopt, std::nullopt)) << "POST"_ba << "/api/v2/dispatch/x/items/i"_ba << ""_ba << jsonType << R"({"projectId":null})"_ba << sample<V2::DispatchResult>();
        // Passing unknown is not the same as passing nothing: the kind key appears with "unknown"
        // here but is missing in the row above. The project id stays null beside the new name.
        QTest::newRow("correctDispatchItem, new project") << V2CALL(correctDispatchItem(u"x"_s, u"i"_s, std::nullopt, u"Новый"_s, V2::DispatchKind::unknown)) << "POST"_ba << "/api/v2/dispatch/x/items/i"_ba << ""_ba << jsonType << jsonOf(QJsonObject{{u"projectId"_s, QJsonValue::Null}, {u"newProjectName"_s, u"Новый"_s}, {u"kind"_s, u"unknown"_s}}) << sample<V2::DispatchResult>();

        // ---- personal data
        QTest::newRow("p0 mailMessagePage, offset 0") << V2CALL(mailMessagePage(u"a/b"_s, u"INBOX"_s, 0, 50)) << "GET"_ba << "/api/v2/mail/a%2Fb/messages"_ba << "folder=INBOX&limit=50"_ba << none << ""_ba << sample<V2::MailMessageList>();
        // A positive offset is written between folder and limit, and the raw comparison depends on
        // that place.
        QTest::newRow("p0 mailMessagePage, offset 50") << V2CALL(mailMessagePage(u"a"_s, u"INBOX"_s, 50, 50)) << "GET"_ba << "/api/v2/mail/a/messages"_ba << "folder=INBOX&offset=50&limit=50"_ba << none << ""_ba << sample<V2::MailMessageList>();
        // A negative offset is dropped like 0, but the limit is passed on as given, even -1.
        QTest::newRow("p0 mailMessagePage, negative offset") << V2CALL(mailMessagePage(u"a"_s, u"INBOX"_s, -5, -1)) << "GET"_ba << "/api/v2/mail/a/messages"_ba << "folder=INBOX&limit=-1"_ba << none << ""_ba << sample<V2::MailMessageList>();
        // With three arguments the number is the limit, not the offset: 20 gives limit=20 and no
        // offset.
        QTest::newRow("p0 first page") << V2CALL(mailMessagePage(u"a"_s, u"Sent"_s, 20)) << "GET"_ba << "/api/v2/mail/a/messages"_ba << "folder=Sent&limit=20"_ba << none << ""_ba << sample<V2::MailMessageList>();
        QTest::newRow("p2 mailAttachment") << V2CALL(mailAttachment(u"acc"_s, u"m1"_s, 2)) << "GET"_ba << "/api/v2/mail/acc/messages/m1/attachments/2"_ba << ""_ba << none << ""_ba << "raw"_ba;
        // JSON arrays compare element by element, so this row also proves that the ids keep the
        // caller's order and are not sorted.
        QTest::newRow("p3 setMailAccountOrder") << V2CALL(setMailAccountOrder({u"b"_s, u"a"_s})) << "PUT"_ba << "/api/v2/mail/accounts/order"_ba << ""_ba << jsonType << R"({"ids":["b","a"]})"_ba << sample<V2::MailAccountListResponse>();
        QTest::newRow("p4 replyToMail") << V2CALL(replyToMail(u"a"_s, u"m"_s, u"Спасибо"_s)) << "POST"_ba << "/api/v2/mail/a/messages/m/reply"_ba << ""_ba << jsonType << jsonOf(QJsonObject{{u"text"_s, u"Спасибо"_s}}) << sample<V2::MailReplyResponse>();
        // The absent third argument leaves no key here, in contrast to projectId in w39, which is
        // sent as null.
        QTest::newRow("p5 assignMail, note only") << V2CALL(assignMail(u"a"_s, u"m"_s, std::nullopt, u"срочно"_s)) << "POST"_ba << "/api/v2/mail/a/messages/m/assign"_ba << ""_ba << jsonType << jsonOf(QJsonObject{{u"note"_s, u"срочно"_s}}) << sample<V2::DispatchResult>();
        QTest::newRow("p6 setMailFlags, none") << V2CALL(setMailFlags(u"a"_s, u"m"_s, V2::MailFlagsRequest{})) << "POST"_ba << "/api/v2/mail/a/messages/m/flags"_ba << ""_ba << jsonType << "{}"_ba << R"({"ok":true})"_ba;
        QTest::newRow("p7 moveMail") << V2CALL(moveMail(u"a"_s, u"m"_s, u"Archive"_s)) << "POST"_ba << "/api/v2/mail/a/messages/m/move"_ba << ""_ba << jsonType << R"({"to":"Archive"})"_ba << R"({"ok":true})"_ba;
        // Slashes stay readable in a query value while the space becomes %20, so "/Docs/a b" is
        // sent as /Docs/a%20b.
        QTest::newRow("p8 cloudFolder") << V2CALL(cloudFolder(u"/Docs/a b"_s)) << "GET"_ba << "/api/v2/files"_ba << "path=/Docs/a%20b"_ba << none << ""_ba << sample<V2::CloudFolderResponse>();
        // A bare ampersand would start another parameter, and a plus may be read as a space, so
        // q&x=1+2 is sent as q%26x%3D1%2B2. The slash in path is kept.
        QTest::newRow("p9 searchCloud") << V2CALL(searchCloud(u"q&x=1+2"_s, u"/"_s)) << "GET"_ba << "/api/v2/files/search"_ba << "q=q%26x%3D1%2B2&path=/"_ba << none << ""_ba << sample<V2::CloudSearchResponse>();
        QTest::newRow("p10 downloadCloudFile") << V2CALL(downloadCloudFile(u"/a.txt"_s)) << "GET"_ba << "/api/v2/files/download"_ba << "path=/a.txt"_ba << none << ""_ba << "bytes"_ba;
        QTest::newRow("p11 customSections") << V2CALL(customSections()) << "GET"_ba << "/api/v2/sections"_ba << ""_ba << none << ""_ba << sample<V2::CustomSectionListResponse>();
        QTest::newRow("p12 customSection") << V2CALL(customSection(u"s 1"_s)) << "GET"_ba << "/api/v2/sections/s%201"_ba << ""_ba << none << ""_ba << sample<V2::CustomSectionData>();
        QTest::newRow("p13 access") << V2CALL(access(std::nullopt)) << "GET"_ba << "/api/v2/access"_ba << ""_ba << none << ""_ba << sample<V2::AccessResponse>();
        QTest::newRow("p13 access, empty project") << V2CALL(access(QString())) << "GET"_ba << "/api/v2/access"_ba << "project="_ba << none << ""_ba << sample<V2::AccessResponse>();
        QTest::newRow("p14 payments") << V2CALL(payments()) << "GET"_ba << "/api/v2/payments"_ba << ""_ba << none << ""_ba << sample<V2::PaymentsResponse>();
    }

    // Runs one row: prepare the reply, make the call, then hold the single recorded request
    // against the expected columns. A failed QCOMPARE returns from the function at once, so the
    // later checks can rely on the earlier ones.
    void routes()
    {
        // The variable names double as column names, so each must match its addColumn string in
        // routes_data().
        QFETCH(V2Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);

        // Must be in place before the call. It answers by the prefix "/" and not by the expected
        // path, so a request to a wrong route still gets its reply and the mistake shows up in the
        // comparisons below.
        m_console.addFault(HttpFault::prefix("/").respond(Response::bytes(reply, "application/json")));
        test::ConsoleClient client(m_console);
        // Waits for the operation to finish before the request list is read. The client is a local
        // of this function, so its transport outlives the call.
        test::await(call(NetworkV2(client.transport)));

        const QList<RecordedRequest> received = m_console.requests();
        // Catches a repeated or additional request as well as a missing one, and guards first()
        // below, which must not be called on an empty list.
        QCOMPARE(received.size(), 1);
        // Refers into the local list, so it is valid only as long as received lives.
        const RecordedRequest& r = received.first();
        QCOMPARE(r.method, method);
        // Compared before any decoding; once decoded, a%2Fb and a/b would look alike and the
        // escaping rows would prove nothing.
        QCOMPARE(r.rawPath, path);
        // Tells a bare "?" at the end from no query at all, since the raw query is empty in both
        // cases.
        QCOMPARE(r.hasQuery, !query.isEmpty());
        QCOMPARE(r.rawQuery, query);
        // Expected on every row, though no row passes a token: authorisation has to come from the
        // client's transport and not from the single operation.
        QCOMPARE(r.header("Authorization"), "Bearer tok-1"_ba);
        // Checked apart from the value, because an empty header and an absent one would compare as
        // equal in the next line.
        QCOMPARE(r.hasHeader("Content-Type"), !contentType.isEmpty());
        QCOMPARE(r.header("Content-Type"), contentType);
        // JSON is compared by meaning, so key order and spacing are free, while a missing key and
        // a null one still differ. Uploads are compared byte for byte, and so are requests without
        // a body, which must be empty.
        if (contentType == jsonType)
            QCOMPARE(r.json(), test::parseJson(body));
        else
            QCOMPARE(r.body, body);
    }
};

// Runs the class under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestV2Routes)
#include "tst_v2_routes.moc"
