/*
 * Makes the relay's API calls against a local test console and checks both ends: the request that
 * arrives there and the value or RelayError that comes back. A table row describes a call with the
 * console's answer; calls() or failures() registers that answer as a route, runs the call through
 * client() and compares. The asJson overloads turn results of different types into JSON, so that
 * one table can hold them all. The console is shared by the whole class and counts requests, so
 * init() has to clear it before each test and row.
 */
#include "ZuvexCore/Cabinet/AccessAPI.h"
#include "ZuvexCore/Cabinet/ActivityAPI.h"
#include "ZuvexCore/Cabinet/AssistantAPI.h"
#include "ZuvexCore/Cabinet/AttachmentAPI.h"
#include "ZuvexCore/Cabinet/ExplorerAPI.h"
#include "ZuvexCore/Cabinet/GalleryAPI.h"
#include "ZuvexCore/Cabinet/ProjectAdminAPI.h"
#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"
#include "ZuvexCore/Cabinet/ProjectDocsAPI.h"
#include "ZuvexCore/Cabinet/ScheduleAPI.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Clock.h"

#include "support/TestSupport.h"
#include "tools/console/TestConsole.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;
using console::RecordedRequest;
using console::Response;

namespace {

using Call = std::function<QCoro::Task<QJsonValue>(RelayAPI&)>;


// Every call's result as JSON, so one table compares them all.
template<class T>
QCoro::Task<QJsonValue> asJson(QCoro::Task<T> task)
{
    // The local owns the task within this coroutine's frame, so the awaited call stays alive until
    // its value has arrived.
    auto moveCall = std::move(task);
    T value = co_await moveCall;
    co_return json::encode(value);
}

// A call without a value yields a fixed marker, so its row still has a result to compare; reaching
// it proves that the call ended without throwing. As a plain function it is preferred to the
// template.
QCoro::Task<QJsonValue> asJson(QCoro::Task<void> task)
{
    auto moveCall = std::move(task);
    co_await moveCall;
    co_return QJsonValue(u"(done)"_s);
}

// Text becomes a JSON string directly, without json::encode. For a QString task this overload wins
// over the template, as an equally good match that is no template.
QCoro::Task<QJsonValue> asJson(QCoro::Task<QString> task)
{
    auto moveCall = std::move(task);
    QString text = co_await moveCall;
    co_return QJsonValue(text);
}

// One row of calls_data(): what to call, the request the console must see, what it answers and
// what the caller must get. Rows fill it by position.
struct Exchange
{
    // Takes the client as an argument because the rows are built before the client of the running
    // test exists.
    Call call;
    QByteArray method;
    QByteArray path;                 //!< raw, below the endpoint's base path
    std::optional<QByteArray> query; //!< raw; nullopt: no '?' at all
    std::optional<QByteArray> body;  //!< JSON expected; nullopt: no body and no content type
    Response answer;
    QByteArray result; //!< the call's result as JSON text
};

// Sends the text exactly as given under the JSON content type, without checking it, so rows can
// also answer with text that does not parse.
Response jsonAnswer(const QByteArray& text, int status = 200)
{
    return Response::bytes(text, "application/json", status);
}

// Serves as the answer, as the body to be saved and as the expected result, so it must hold just
// the keys the model writes back.
const QByteArray board =
    R"({"id":"c1","bucket":"todo","text":"Позвонить","note":"","due":"пт","done":false,"ts":"2026-12-01"})";
// Expected back unchanged by the tasks row, so a key the model does not write would make that row
// fail.
const QByteArray task =
    R"({"id":"t1","title":"Вход","status":"open","summary":"s","remaining":"r","chats":["c1"],"createdAt":1,"updatedAt":2,"file":"t1.md"})";
// The project and the session below are compared after reencoded(), so their text need not match
// what the models write.
const QByteArray project =
    R"({"id":"p1","name":"App","path":"/srv/app","isGit":true,"pinned":false,"archived":false,"isDirty":false,)"
    R"("isRemote":false,"sessionCount":2,"activeSessionCount":0})";
const QByteArray session =
    R"({"id":"c1","projectId":"p1","state":"running","permissionMode":"default","lastSeq":4,"eventCount":4,)"
    R"("pendingPermissions":0,"pinned":false,"isRemote":false,"createdAt":1,"updatedAt":2})";

// Gives the JSON that the model T itself writes for this text. Rows using it compare the call's
// result with T's own reading, not with a result spelled out by hand.
template<class T>
QByteArray reencoded(const QByteArray& text)
{
    return json::serialize(json::encode(json::decodeBytes<T>(text)));
}

// The time is too large for 32 bits and ends in 123 ms; it must come back to the last digit, since
// the same text is answer and expected result.
const QByteArray report = R"({"id":"r1","schedule":"s1","at":1700000000123,"ok":true,"summary":"готово"})";

} // namespace

// Qt Test stores row values in a type-erased form, so these types must be known to the meta-type
// system. The macro belongs at global scope, outside the unnamed namespace, and ahead of the first
// use in a column.
Q_DECLARE_METATYPE(Exchange)
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(RelayError::Case)

class tst_assistant_project_calls : public QObject
{
    Q_OBJECT

    console::TestConsole m_console;
    // Declared ahead of the session, which is built with a raw pointer to it: members are
    // destroyed in reverse order, so the session goes first.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<UrlSession> m_session;

    // Builds a client for the console's address plus "/relay", which is why the expected paths
    // start with that prefix. Pass nullopt for a client without a token. It borrows the session of
    // the current test, so it must not be kept beyond that test.
    std::unique_ptr<RelayAPI> client(std::optional<QString> token = u"tok-1"_s)
    {
        return std::make_unique<RelayAPI>(*RelayEndpoint::fromAddress(m_console.baseUrl() + u"/relay"_s), token,
                                          m_session.get());
    }

private Q_SLOTS:
    // Runs once, ahead of the other tests; if the console does not start, Qt Test runs none of
    // them.
    void initTestCase() { QVERIFY(m_console.start() != 0); }

    // Runs before each test function and before each row of a table. Without the clearing, an
    // earlier row's requests would spoil the counts, and its routes or faults could answer for a
    // later one.
    void init()
    {
        m_console.clearRoutes();
        m_console.clearRequests();
        m_console.clearFaults();
        m_clock = std::make_unique<FakeClock>();
        // The session is given the fake clock, and no test here moves it forward.
        m_session = std::make_unique<UrlSession>(UrlSession::Timeouts{15s, 45s}, m_clock.get());
    }

    void calls_data();
    void calls();
    void failures_data();
    void failures();

    void createProject_data();
    void createProject();
    void createProjectRefused();
    void tokenIsRequired();
    void attachFileUploadsWithProgress();
    void attachFileStreamsAnOpenFile();
    void attachImageBase64_data();
    void attachImageBase64();
    void secretsNeverLogged();
};

// Rows give method, raw path, query, body, answer and result, in this order. Paths and queries are
// written as they travel, percent-encoded, so the encoding is tested as well.
void tst_assistant_project_calls::calls_data()
{
    QTest::addColumn<Exchange>("exchange");
    // One name for "no query" and "no body"; it converts to either optional of Exchange.
    const std::nullopt_t none = std::nullopt;
    // The marker of the void asJson as JSON text. The quotes belong to it, because results are
    // parsed before they are compared.
    const QByteArray done = "\"(done)\"";

    // Assistant, schedules, search, pages, activity and analytics.
    QTest::newRow("assistantText") << Exchange{[](RelayAPI& a) { return asJson(AssistantAPI::assistantText(a, u"memory"_s)); },
                                               "GET", "/api/old/assistant/memory", none, none,
                                               jsonAnswer(R"({"text":"Хозяин любит чай","extra":1})"),
                                               R"("Хозяин любит чай")"};
    // A missing text reads as the empty string, and so does a null one in the next row; neither is
    // a failure.
    QTest::newRow("assistantText empty") << Exchange{[](RelayAPI& a) { return asJson(AssistantAPI::assistantText(a, u"rules"_s)); },
                                                     "GET", "/api/old/assistant/rules", none, none, jsonAnswer("{}"),
                                                     R"("")"};
    QTest::newRow("assistantText null") << Exchange{[](RelayAPI& a) { return asJson(AssistantAPI::assistantText(a, u"rules"_s)); },
                                                    "GET", "/api/old/assistant/rules", none, none,
                                                    jsonAnswer(R"({"text":null})"), R"("")"};
    // The kind of text goes into the path, the text alone into the body. In the raw literal \n is
    // a JSON escape, which parses to the real line break in the argument.
    QTest::newRow("saveAssistantText")
        << Exchange{[](RelayAPI& a) { return asJson(AssistantAPI::saveAssistantText(a, u"rules"_s, u"Кратко.\nБез воды"_s)); },
                    "POST", "/api/old/assistant/rules", none, R"({"text":"Кратко.\nБез воды"})",
                    Response::json(QJsonObject{{u"ok"_s, true}}), done};
    // The list is taken out of its envelope, and the updated field beside it is dropped.
    QTest::newRow("board") << Exchange{[](RelayAPI& a) { return asJson(AssistantAPI::board(a)); }, "GET",
                                       "/api/old/assistant/board", none, none,
                                       jsonAnswer(R"({"cards":[)" + board + R"(],"updated":5})"), '[' + board + ']'};
    // Saving puts the cards back into the envelope that board() reads them from; the 204 has no
    // body, and none is needed.
    QTest::newRow("saveBoard") << Exchange{[](RelayAPI& a) {
                                               return asJson(AssistantAPI::saveBoard(a, 
                                                   json::decodeBytes<QList<BoardCard>>('[' + board + ']')));
                                           },
                                           "POST", "/api/old/assistant/board", none, R"({"cards":[)" + board + "]}",
                                           Response::empty(204), done};
    // An empty board is sent as an empty list, not left out. The answer is no JSON at all and the
    // call still succeeds: where no value is expected, the content of a successful answer does not
    // matter.
    QTest::newRow("saveBoard empty") << Exchange{[](RelayAPI& a) { return asJson(AssistantAPI::saveBoard(a, {})); }, "POST",
                                                 "/api/old/assistant/board", none, R"({"cards":[]})",
                                                 jsonAnswer("not json at all"), done};
    // The null username is read as unset and so is gone from the result.
    QTest::newRow("known") << Exchange{[](RelayAPI& a) { return asJson(AssistantAPI::known(a)); }, "GET",
                                       "/api/old/assistant/known", none, none,
                                       jsonAnswer(R"({"known":[{"name":"Ann","username":null},{"name":"Bo","relation":"брат"}]})"),
                                       R"([{"name":"Ann"},{"name":"Bo","relation":"брат"}])"};
    // Fields that are not set stay out of the body, so the second person is sent with the name
    // only.
    QTest::newRow("saveKnown") << Exchange{[](RelayAPI& a) {
                                               return asJson(AssistantAPI::saveKnown(a, 
                                                   {KnownPerson{u"Ann"_s, u"ann_b"_s, std::nullopt}, KnownPerson{u"Bo"_s, {}, {}}}));
                                           },
                                           "POST", "/api/old/assistant/known", none,
                                           R"({"known":[{"name":"Ann","username":"ann_b"},{"name":"Bo"}]})",
                                           jsonAnswer("{}"), done};
    QTest::newRow("schedules")
        << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::schedules(a)); }, "GET", "/api/old/schedules", none, none,
                    jsonAnswer(R"({"schedules":[{"id":"s1","project":"p","prompt":"x","kind":"interval","minutes":15,"enabled":true}]})"),
                    R"([{"id":"s1","project":"p","prompt":"x","kind":"interval","minutes":15,"enabled":true}])"};
    // The flag true makes it daily. With no time given 09:00 is sent, and the 30 minutes passed
    // along are not, since they belong to the other kind.
    QTest::newRow("addSchedule daily default")
        << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::addSchedule(a, u"p1"_s, u"сводка"_s, true, {}, 30)); }, "POST",
                    "/api/old/schedules", none, R"({"project":"p1","prompt":"сводка","kind":"daily","time":"09:00"})",
                    jsonAnswer("{}"), done};
    QTest::newRow("addSchedule daily at")
        << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::addSchedule(a, u"p1"_s, u"x"_s, true, u"21:45"_s, {})); }, "POST",
                    "/api/old/schedules", none, R"({"project":"p1","prompt":"x","kind":"daily","time":"21:45"})",
                    jsonAnswer("{}"), done};
    // The mirror case: with false the time is ignored, and missing minutes become 60.
    QTest::newRow("addSchedule interval default")
        << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::addSchedule(a, u"p1"_s, u"x"_s, false, u"09:00"_s, {})); }, "POST",
                    "/api/old/schedules", none, R"({"project":"p1","prompt":"x","kind":"interval","minutes":60})",
                    jsonAnswer("{}"), done};
    QTest::newRow("addSchedule interval 15")
        << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::addSchedule(a, u"p1"_s, u"x"_s, false, {}, 15)); }, "POST",
                    "/api/old/schedules", none, R"({"project":"p1","prompt":"x","kind":"interval","minutes":15})",
                    jsonAnswer("{}"), done};
    // Switching a schedule and removing it share one address. The body decides: enabled here, and
    // "delete": true in the next row, which is a POST as well.
    QTest::newRow("setSchedule") << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::setSchedule(a, u"s1"_s, false)); },
                                             "POST", "/api/old/schedules/update", none,
                                             R"({"id":"s1","enabled":false})", jsonAnswer("{}"), done};
    QTest::newRow("removeSchedule") << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::removeSchedule(a, u"s1"_s)); },
                                                "POST", "/api/old/schedules/update", none,
                                                R"({"id":"s1","delete":true})", jsonAnswer("{}"), done};
    // The space becomes %20, "&" %26 and "+" %2B. A bare "&" would start another parameter, and a
    // bare "+" is commonly read as a space. Cyrillic letters are encoded byte by byte from UTF-8.
    QTest::newRow("search") << Exchange{[](RelayAPI& a) { return asJson(GalleryAPI::search(a, u"кот & пёс+"_s)); }, "GET",
                                        "/api/old/search", "q=%D0%BA%D0%BE%D1%82%20%26%20%D0%BF%D1%91%D1%81%2B", none,
                                        jsonAnswer(R"({"results":[{"project":"p1","chat":"c7","snippet":"кот"}]})"),
                                        R"([{"project":"p1","chat":"c7","snippet":"кот"}])"};
    // An empty search is still sent, with "q=" in the query.
    QTest::newRow("search empty") << Exchange{[](RelayAPI& a) { return asJson(GalleryAPI::search(a, QString())); }, "GET",
                                              "/api/old/search", "q=", none, jsonAnswer(R"({"results":[]})"), "[]"};
    // The page has neither title nor name, so rel becomes its title; mtime 2 in seconds comes out
    // as updatedAt 2000 in milliseconds.
    QTest::newRow("pages") << Exchange{[](RelayAPI& a) { return asJson(GalleryAPI::pages(a)); }, "GET", "/api/old/pages", none,
                                       none,
                                       jsonAnswer(R"({"pages":[{"rel":"r.html","url":"https://x/r","mtime":2}]})"),
                                       R"([{"title":"r.html","url":"https://x/r","updatedAt":2000}])"};
    // The answer is handed on as it came, envelope included; the next row shows that a bare array
    // passes just as well.
    QTest::newRow("activity object") << Exchange{[](RelayAPI& a) { return asJson(ActivityAPI::activity(a)); }, "GET",
                                                 "/api/old/activity", none, none,
                                                 jsonAnswer(R"({"items":[{"id":"c1","title":"T","project":"p","mtime":5}]})"),
                                                 R"({"items":[{"id":"c1","title":"T","project":"p","mtime":5}]})"};
    QTest::newRow("activity array") << Exchange{[](RelayAPI& a) { return asJson(ActivityAPI::activity(a)); }, "GET",
                                                "/api/old/activity", none, none, jsonAnswer(R"([{"id":"c1"}])"),
                                                R"([{"id":"c1"}])"};
    QTest::newRow("analytics") << Exchange{[](RelayAPI& a) { return asJson(ActivityAPI::analytics(a)); }, "GET",
                                           "/api/old/analytics", none, none,
                                           jsonAnswer(R"({"days":[{"d":"2026-12-01","n":3}],"projects":[]})"),
                                           R"({"days":[{"d":"2026-12-01","n":3}],"projects":[]})"};

    // Project documents and memory.
    QTest::newRow("docs") << Exchange{[](RelayAPI& a) { return asJson(ProjectDocsAPI::docs(a, u"my app"_s)); }, "GET",
                                      "/api/projects/my%20app/docs", none, none,
                                      jsonAnswer(R"({"docs":[{"name":"CLAUDE.md","rel":"CLAUDE.md","size":3,"updatedAt":1,"title":"П"}]})"),
                                      R"([{"name":"CLAUDE.md","rel":"CLAUDE.md","size":3,"updatedAt":1,"title":"П"}])"};
    // The slash in the project id stays and makes two path segments; in the query the slash stays
    // too, and the space becomes %20. Only text is read from the answer, so the number in rel does
    // no harm.
    QTest::newRow("doc") << Exchange{[](RelayAPI& a) { return asJson(ProjectDocsAPI::doc(a, u"p/1"_s, u"notes/a b.md"_s)); }, "GET",
                                     "/api/projects/p/1/doc", "path=notes/a%20b.md", none,
                                     jsonAnswer(R"({"text":"# A","rel":5,"file":false})"), R"("# A")"};
    // An empty path is sent as "path=", and a null text reads as empty.
    QTest::newRow("doc null text") << Exchange{[](RelayAPI& a) { return asJson(ProjectDocsAPI::doc(a, u"p"_s, QString())); }, "GET",
                                               "/api/projects/p/doc", "path=", none, jsonAnswer(R"({"text":null})"),
                                               R"("")"};
    // Reading names the document in the query, but saving carries its path in the body and sends
    // no query.
    QTest::newRow("saveDoc") << Exchange{[](RelayAPI& a) { return asJson(ProjectDocsAPI::saveDoc(a, u"p"_s, u"a.md"_s, u"текст"_s)); },
                                         "PUT", "/api/projects/p/doc", none, R"({"path":"a.md","text":"текст"})",
                                         jsonAnswer("{}"), done};
    // The percent sign itself becomes %25; left bare, it would look like the start of an escape.
    QTest::newRow("memory") << Exchange{[](RelayAPI& a) { return asJson(ProjectDocsAPI::memory(a, u"50%"_s)); }, "GET",
                                        "/api/projects/50%25/memory", none, none,
                                        jsonAnswer(R"({"text":"m","file":"CLAUDE.md","exists":true})"), R"("m")"};
    QTest::newRow("memory empty") << Exchange{[](RelayAPI& a) { return asJson(ProjectDocsAPI::memory(a, u"p"_s)); }, "GET",
                                              "/api/projects/p/memory", none, none, jsonAnswer("{}"), R"("")"};
    // An empty text is sent as such, not left out, so memory can be emptied.
    QTest::newRow("saveMemory 204") << Exchange{[](RelayAPI& a) { return asJson(ProjectDocsAPI::saveMemory(a, u"p"_s, QString())); },
                                                "PUT", "/api/projects/p/memory", none, R"({"text":""})",
                                                Response::empty(204), done};

    // A POST without body or content type. The answer is the session itself, with no envelope
    // around it.
    QTest::newRow("reviewMemory") << Exchange{[](RelayAPI& a) { return asJson(ProjectDocsAPI::reviewMemory(a, u"p 1"_s)); }, "POST",
                                              "/api/projects/p%201/memory/review", none, none, jsonAnswer(session),
                                              reencoded<RelaySession>(session)};

    // Project administration.
    QTest::newRow("setProjectArchived")
        << Exchange{[](RelayAPI& a) { return asJson(ProjectAdminAPI::setProjectArchived(a, u"my app"_s, true)); }, "PATCH",
                    "/api/projects/my%20app/archive", none, R"({"archived":true})",
                    jsonAnswer(R"({"projects":[)" + project + "]}"), '[' + reencoded<RelayProject>(project) + ']'};
    // The ids go out in the order given, and the project list from the answer is the result. An
    // empty order, in the next row, still sends its key with an empty list.
    QTest::newRow("setProjectOrder") << Exchange{[](RelayAPI& a) { return asJson(ProjectAdminAPI::setProjectOrder(a, {u"b"_s, u"a"_s})); },
                                                 "PUT", "/api/projects/order", none, R"({"order":["b","a"]})",
                                                 jsonAnswer(R"({"projects":[]})"), "[]"};
    QTest::newRow("setProjectOrder empty") << Exchange{[](RelayAPI& a) { return asJson(ProjectAdminAPI::setProjectOrder(a, {})); },
                                                       "PUT", "/api/projects/order", none, R"({"order":[]})",
                                                       jsonAnswer(R"({"projects":[]})"), "[]"};
    // Like archiving, renaming returns the whole project list from the answer, not only the
    // renamed project.
    QTest::newRow("renameProject") << Exchange{[](RelayAPI& a) { return asJson(ProjectAdminAPI::renameProject(a, u"p1"_s, u"Новое"_s)); },
                                               "PATCH", "/api/projects/p1/rename", none, R"({"name":"Новое"})",
                                               jsonAnswer(R"({"projects":[)" + project + "]}"),
                                               '[' + reencoded<RelayProject>(project) + ']'};

    // Devices, password and GitHub.
    QTest::newRow("devices") << Exchange{[](RelayAPI& a) { return asJson(AccessAPI::devices(a)); }, "GET", "/api/devices", none,
                                         none,
                                         jsonAnswer(R"({"devices":[{"id":"d1","name":"Ноутбук","lastSeenAt":5},{"id":"d2","name":"Тел"}]})"),
                                         R"([{"id":"d1","name":"Ноутбук","lastSeenAt":5},{"id":"d2","name":"Тел"}])"};
    // The space in the device id is encoded, and the empty 204 is enough for success.
    QTest::newRow("forgetDevice") << Exchange{[](RelayAPI& a) { return asJson(AccessAPI::forgetDevice(a, u"d 1"_s)); }, "DELETE",
                                              "/api/devices/d%201", none, none, Response::empty(204), done};
    // The empty new password goes out as it is: the client does not check it, the answer decides.
    QTest::newRow("changePassword empty next")
        << Exchange{[](RelayAPI& a) { return asJson(AccessAPI::changePassword(a, u"old pass"_s, QString())); }, "POST",
                    "/api/password", none, R"({"current":"old pass","next":""})", jsonAnswer(R"({"ok":true})"), done};
    // Only linked is given; the login and scopes of the next row are optional and stay absent from
    // the result.
    QTest::newRow("github unlinked") << Exchange{[](RelayAPI& a) { return asJson(AccessAPI::github(a)); }, "GET", "/api/github",
                                                 none, none, jsonAnswer(R"({"linked":false})"), R"({"linked":false})"};
    QTest::newRow("github linked") << Exchange{[](RelayAPI& a) { return asJson(AccessAPI::github(a)); }, "GET", "/api/github",
                                               none, none,
                                               jsonAnswer(R"({"linked":true,"login":"octo","scopes":["repo"]})"),
                                               R"({"linked":true,"login":"octo","scopes":["repo"]})"};
    QTest::newRow("saveGithubToken") << Exchange{[](RelayAPI& a) { return asJson(AccessAPI::saveGithubToken(a, u"ghp_x"_s)); },
                                                 "POST", "/api/github", none, R"({"token":"ghp_x"})", jsonAnswer("{}"),
                                                 done};
    QTest::newRow("forgetGithub") << Exchange{[](RelayAPI& a) { return asJson(AccessAPI::forgetGithub(a)); }, "DELETE",
                                              "/api/github", none, none, Response::empty(204), done};

    // Tasks, folders and chats.
    QTest::newRow("tasks") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::tasks(a, u"p"_s)); }, "GET",
                                       "/api/projects/p/tasks", none, none,
                                       jsonAnswer(R"({"tasks":[)" + task + "]}"), '[' + task + ']'};
    QTest::newRow("folders") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::folders(a, u"p"_s)); }, "GET",
                                         "/api/projects/p/folders", none, none,
                                         jsonAnswer(R"({"folders":[{"id":"f1","name":"Все","builtin":true}]})"),
                                         R"([{"id":"f1","name":"Все","builtin":true}])"};
    // Three states at once: the unknown "martian" becomes idle, waiting_permission is kept, and
    // the chat without a state stays without one. Fields the console did not send are not made up.
    QTest::newRow("chats") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::chats(a, u"p"_s)); }, "GET",
                                       "/api/projects/p/chats", none, none,
                                       jsonAnswer(R"({"chats":[{"id":"c1","state":"martian"},{"id":"c2","title":"T","folder":"f1","preview":"…","updatedAt":5,"open":true,"state":"waiting_permission"},{"id":"c3"}]})"),
                                       R"([{"id":"c1","state":"idle"},{"id":"c2","title":"T","folder":"f1","preview":"…","updatedAt":5,"open":true,"state":"waiting_permission"},{"id":"c3"}])"};
    // An empty list is a proper result; failures_data() has the case where the list itself is
    // missing.
    QTest::newRow("chats empty") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::chats(a, u"p"_s)); }, "GET",
                                             "/api/projects/p/chats", none, none, jsonAnswer(R"({"chats":[]})"), "[]"};
    // Opening posts to the chat's own address without a body, and the bare session in the answer
    // is the result.
    QTest::newRow("openChat") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::openChat(a, u"p"_s, u"c 1"_s)); }, "POST",
                                          "/api/projects/p/chats/c%201", none, none, jsonAnswer(session),
                                          reencoded<RelaySession>(session)};
    // Folder ids are encoded like project ids, and an empty order is sent as an empty list.
    QTest::newRow("setChatOrder empty")
        << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::setChatOrder(a, u"p"_s, u"f 1"_s, {})); }, "PUT",
                    "/api/projects/p/folders/f%201/order", none, R"({"chats":[]})", jsonAnswer("{}"), done};
    QTest::newRow("setChatOrder")
        << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::setChatOrder(a, u"p"_s, u"f1"_s, {u"c2"_s, u"c1"_s})); }, "PUT",
                    "/api/projects/p/folders/f1/order", none, R"({"chats":["c2","c1"]})", jsonAnswer("{}"), done};
    // As with project ids, a slash in a chat id stays and adds a path segment; the target folder
    // is in the body.
    QTest::newRow("moveChat") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::moveChat(a, u"p"_s, u"c/1"_s, u"f2"_s)); },
                                          "PATCH", "/api/projects/p/chats/c/1/folder", none, R"({"folder":"f2"})",
                                          jsonAnswer("{}"), done};
    QTest::newRow("deleteChat 204") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::deleteChat(a, u"p"_s, u"c 1"_s)); },
                                                "DELETE", "/api/projects/p/chats/c%201", none, none,
                                                Response::empty(204), done};
    // "c%1" has to travel as "c%251" to be decoded to the same id at the other end.
    QTest::newRow("renameChat") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::renameChat(a, u"p"_s, u"c%1"_s, u"Новое"_s)); },
                                            "PATCH", "/api/projects/p/chats/c%251", none, R"({"title":"Новое"})",
                                            jsonAnswer("{}"), done};
    QTest::newRow("renameFolder")
        << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::renameFolder(a, u"p"_s, u"f1"_s, u"Работа"_s)); }, "PATCH",
                    "/api/projects/p/folders/f1", none, R"({"name":"Работа"})", jsonAnswer("{}"), done};
    // Empty parts are sent as empty strings under their keys; createProject(), by contrast, leaves
    // out an empty note.
    QTest::newRow("createTask empty parts")
        << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::createTask(a, u"p"_s, u"Вход"_s, QString(), QString())); }, "POST",
                    "/api/projects/p/tasks", none, R"({"title":"Вход","remaining":"","chatId":""})", jsonAnswer("{}"),
                    done};
    // The flag becomes a word: true is sent as "done", false as "open" in the next row.
    QTest::newRow("setTask done") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::setTask(a, u"p"_s, u"t1"_s, true)); },
                                              "PATCH", "/api/projects/p/tasks/t1", none, R"({"status":"done"})",
                                              jsonAnswer("{}"), done};
    QTest::newRow("setTask open") << Exchange{[](RelayAPI& a) { return asJson(ProjectChatsAPI::setTask(a, u"p"_s, u"t1"_s, false)); },
                                              "PATCH", "/api/projects/p/tasks/t1", none, R"({"status":"open"})",
                                              jsonAnswer("{}"), done};

    // Run reports.
    QTest::newRow("reports") << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::reports(a, 20)); }, "GET", "/api/reports",
                                         "limit=20", none, jsonAnswer(R"({"reports":[)" + report + "]}"),
                                         '[' + report + ']'};
    // The limit is passed on untouched: neither 0 nor the -3 of the next row is clamped or turned
    // down before sending.
    QTest::newRow("reports zero") << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::reports(a, 0)); }, "GET", "/api/reports",
                                              "limit=0", none, jsonAnswer(R"({"reports":[]})"), "[]"};
    QTest::newRow("reports negative") << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::reports(a, -3)); }, "GET",
                                                  "/api/reports", "limit=-3", none, jsonAnswer(R"({"reports":[]})"),
                                                  "[]"};
    // A single report comes without an envelope, unlike the list above.
    QTest::newRow("report") << Exchange{[](RelayAPI& a) { return asJson(ScheduleAPI::report(a, u"r 1"_s)); }, "GET",
                                        "/api/reports/r%201", none, none, jsonAnswer(report), report};

    // Project explorer.
    QTest::newRow("tree root") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::tree(a, u"my app"_s, QString())); }, "GET",
                                           "/api/projects/my%20app/tree", none, none,
                                           jsonAnswer(R"({"entries":[{"name":"src","rel":"src","dir":true}]})"),
                                           R"([{"name":"src","rel":"src","dir":true}])"};
    // A folder is named in the query, while the root above sends no query at all, not even an
    // empty "path=".
    QTest::newRow("tree dir") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::tree(a, u"p"_s, u"src/app"_s)); }, "GET",
                                          "/api/projects/p/tree", "path=src/app", none,
                                          jsonAnswer(R"({"entries":[]})"), "[]"};
    // Here the empty path is sent, unlike in tree(), where it means the root and is left out.
    QTest::newRow("file empty path") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::file(a, u"p"_s, QString())); }, "GET",
                                                 "/api/projects/p/file", "path=", none,
                                                 jsonAnswer(R"({"rel":"","binary":true})"),
                                                 R"({"rel":"","binary":true})"};
    // The elements of changes, a number, a string and an object, come back as they were; nothing
    // requires them to share one shape.
    QTest::newRow("git") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::git(a, u"a/b"_s)); }, "GET",
                                     "/api/projects/a/b/git", none, none,
                                     jsonAnswer(R"({"isGit":true,"branch":"main","changes":[1,"x",{}],"ahead":1})"),
                                     R"({"isGit":true,"branch":"main","changes":[1,"x",{}],"ahead":1})"};
    QTest::newRow("gitLog 80") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::gitLog(a, u"p"_s, 80)); }, "GET",
                                           "/api/projects/p/git/log", "limit=80", none,
                                           jsonAnswer(R"({"commits":[{"hash":"abc","short":"a","when":5}]})"),
                                           R"([{"hash":"abc","short":"a","when":5}])"};
    // A limit of 0 is sent too and is not taken to mean "no limit given".
    QTest::newRow("gitLog 0") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::gitLog(a, u"p"_s, 0)); }, "GET",
                                          "/api/projects/p/git/log", "limit=0", none,
                                          jsonAnswer(R"({"commits":[]})"), "[]"};
    // The hash travels in the query, not in the path, and the answer is the commit itself without
    // an envelope.
    QTest::newRow("commit") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::commit(a, u"p"_s, u"abc"_s)); }, "GET",
                                        "/api/projects/p/git/commit", "hash=abc", none,
                                        jsonAnswer(R"({"hash":"abc","body":"","diff":"+x"})"),
                                        R"({"hash":"abc","body":"","diff":"+x"})"};
    // Only the text under diff is returned. Null and a missing key, in the next two rows, both
    // read as an empty diff.
    QTest::newRow("workDiff") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::workDiff(a, u"p"_s)); }, "GET",
                                          "/api/projects/p/git/diff", none, none,
                                          jsonAnswer(R"({"diff":"--- a\n+++ b"})"), R"("--- a\n+++ b")"};
    QTest::newRow("workDiff null") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::workDiff(a, u"p"_s)); }, "GET",
                                               "/api/projects/p/git/diff", none, none, jsonAnswer(R"({"diff":null})"),
                                               R"("")"};
    QTest::newRow("workDiff empty") << Exchange{[](RelayAPI& a) { return asJson(ExplorerAPI::workDiff(a, u"p"_s)); }, "GET",
                                                "/api/projects/p/git/diff", none, none, jsonAnswer("{}"), R"("")"};
}

void tst_assistant_project_calls::calls()
{
    QFETCH(Exchange, exchange);
    // The handler captures this copy by value, since it stays registered until the next init(),
    // when the row's own variables are gone.
    const Response answer = exchange.answer;
    // Only this method and path are given an answer, so a call that goes elsewhere does not get
    // the row's answer.
    m_console.route(exchange.method, u"/relay"_s + QString::fromUtf8(exchange.path),
                    [answer](const RecordedRequest&) { return answer; });
    auto api = client();
    const QJsonValue result = test::await(exchange.call(*api));
    // Both sides are parsed first, so key order and spacing in the row's text do not matter.
    QCOMPARE(result, test::parseJson(exchange.result));

    const auto all = m_console.requests();
    // Exactly one request: a repeated call or an extra fetch would show here.
    QCOMPARE(all.size(), 1);
    const RecordedRequest& r = all.first();
    QCOMPARE(r.method, exchange.method);
    // The raw path is compared, since a decoded one would look right even if the client had
    // encoded it wrongly.
    QCOMPARE(r.rawPath, "/relay" + exchange.path);
    // Whether there was a "?" is checked on its own, as an empty query and no query are different
    // requests.
    QCOMPARE(r.hasQuery, exchange.query.has_value());
    if (exchange.query)
        QCOMPARE(r.rawQuery, *exchange.query);
    QCOMPARE(r.header("Authorization"), "Bearer tok-1"_ba);
    // Body and content type go together: with a body it must be JSON, without one neither may be
    // there.
    if (exchange.body) {
        QCOMPARE(r.header("Content-Type"), "application/json"_ba);
        QCOMPARE(r.json(), test::parseJson(*exchange.body));
    } else {
        QVERIFY(r.body.isEmpty());
        QVERIFY(!r.hasHeader("Content-Type"));
    }
}

// Each row gives a call, the answer to it, the kind of RelayError expected and a fragment of its
// text. An empty fragment means the text is not checked.
void tst_assistant_project_calls::failures_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<Response>("answer");
    QTest::addColumn<RelayError::Case>("failure");
    QTest::addColumn<QString>("text");

    using C = RelayError::Case;
    // Named because two rows use it: a list missing from its envelope and a list that is null fail
    // with different texts, and neither passes as an empty list.
    const Call schedules = [](RelayAPI& a) { return asJson(ScheduleAPI::schedules(a)); };
    QTest::newRow("envelope without its array") << schedules << "GET"_ba << "/api/old/schedules"_ba
                                                << jsonAnswer("{}") << C::decoding << u"schedules: нет значения"_s;
    QTest::newRow("envelope array null") << schedules << "GET"_ba << "/api/old/schedules"_ba
                                         << jsonAnswer(R"({"schedules":null})") << C::decoding
                                         << u"schedules: ожидался список"_s;
    // The first card is good, the second has an id only. One bad element fails the list, and the
    // path points at index 1 and its first missing field.
    QTest::newRow("one bad element fails the list")
        << Call([](RelayAPI& a) { return asJson(AssistantAPI::board(a)); }) << "GET"_ba << "/api/old/assistant/board"_ba
        << jsonAnswer(R"({"cards":[)" + board + R"(,{"id":"c2"}]})") << C::decoding << u"cards[1].bucket: нет значения"_s;
    // A web page in place of JSON gets a kind of its own, apart from JSON that cannot be decoded.
    QTest::newRow("html page") << Call([](RelayAPI& a) { return asJson(GalleryAPI::pages(a)); }) << "GET"_ba
                               << "/api/old/pages"_ba
                               << Response::bytes("<!doctype html><html><body>hi</body></html>", "text/html")
                               << C::notRelay << QString();
    // activity() accepts JSON of any shape, as calls_data() shows, but it still has to parse.
    QTest::newRow("activity not json") << Call([](RelayAPI& a) { return asJson(ActivityAPI::activity(a)); }) << "GET"_ba
                                       << "/api/old/activity"_ba << jsonAnswer("{oops") << C::decoding << QString();
    // The message from the console's answer, not the code in its error field, is what must appear
    // in the text.
    QTest::newRow("save refused") << Call([](RelayAPI& a) { return asJson(AssistantAPI::saveAssistantText(a, u"memory"_s, u"x"_s)); })
                                  << "POST"_ba << "/api/old/assistant/memory"_ba
                                  << jsonAnswer(R"({"error":"boom","message":"Диск полон"})", 500) << C::server
                                  << u"Диск полон"_s;
    // A 404 has its own kind, apart from the other refusals, which come out as server.
    QTest::newRow("unknown device") << Call([](RelayAPI& a) { return asJson(AccessAPI::forgetDevice(a, u"d1"_s)); })
                                    << "DELETE"_ba << "/api/devices/d1"_ba << Response::error(404, u"not_found"_s)
                                    << C::notFound << QString();
    // linked is required, while login and scopes may be absent.
    QTest::newRow("github empty object") << Call([](RelayAPI& a) { return asJson(AccessAPI::github(a)); }) << "GET"_ba
                                         << "/api/github"_ba << jsonAnswer("{}") << C::decoding
                                         << u"linked: нет значения"_s;
    // Not found must reach the caller as a failure; an empty list would claim that the project has
    // no tasks.
    QTest::newRow("tasks 404 is no empty list") << Call([](RelayAPI& a) { return asJson(ProjectChatsAPI::tasks(a, u"p"_s)); })
                                                << "GET"_ba << "/api/projects/p/tasks"_ba
                                                << Response::error(404, u"not_found"_s) << C::notFound << QString();
    // Null in a required number is a wrong type, and the path leads through the list to the field.
    QTest::newRow("docs bad element") << Call([](RelayAPI& a) { return asJson(ProjectDocsAPI::docs(a, u"p"_s)); }) << "GET"_ba
                                      << "/api/projects/p/docs"_ba
                                      << jsonAnswer(R"({"docs":[{"name":"a","rel":"a","size":null,"updatedAt":1,"title":"t"}]})")
                                      << C::decoding << u"docs[0].size: ожидалось число"_s;
    QTest::newRow("chats without array") << Call([](RelayAPI& a) { return asJson(ProjectChatsAPI::chats(a, u"p"_s)); }) << "GET"_ba
                                         << "/api/projects/p/chats"_ba << jsonAnswer("{}") << C::decoding
                                         << u"chats: нет значения"_s;
    // An unknown word for a state becomes idle, but a state that is no string fails the whole
    // list.
    QTest::newRow("chat state as number") << Call([](RelayAPI& a) { return asJson(ProjectChatsAPI::chats(a, u"p"_s)); }) << "GET"_ba
                                          << "/api/projects/p/chats"_ba
                                          << jsonAnswer(R"({"chats":[{"id":"c1","state":2}]})") << C::decoding
                                          << u"chats[0].state"_s;
    // A session without an id is refused even though the request itself succeeded; the next row
    // checks the same for a memory review.
    QTest::newRow("opened chat without id") << Call([](RelayAPI& a) { return asJson(ProjectChatsAPI::openChat(a, u"p"_s, u"c1"_s)); })
                                            << "POST"_ba << "/api/projects/p/chats/c1"_ba
                                            << jsonAnswer(R"({"projectId":"p"})") << C::decoding << u"id"_s;
    QTest::newRow("review without id") << Call([](RelayAPI& a) { return asJson(ProjectDocsAPI::reviewMemory(a, u"p"_s)); })
                                       << "POST"_ba << "/api/projects/p/memory/review"_ba
                                       << jsonAnswer(R"({"title":"Проверка памяти"})") << C::decoding << u"id"_s;
    // The "ok" does not help: this call returns the project list, so an answer without it cannot
    // be decoded.
    QTest::newRow("archive without projects")
        << Call([](RelayAPI& a) { return asJson(ProjectAdminAPI::setProjectArchived(a, u"p"_s, false)); }) << "PATCH"_ba
        << "/api/projects/p/archive"_ba << jsonAnswer(R"({"ok":true})") << C::decoding << u"projects: нет значения"_s;
    QTest::newRow("reports without array") << Call([](RelayAPI& a) { return asJson(ScheduleAPI::reports(a, 5)); }) << "GET"_ba
                                           << "/api/reports"_ba << jsonAnswer("{}") << C::decoding
                                           << u"reports: нет значения"_s;
    // The flag is never guessed: a report that does not say whether it went well is refused.
    QTest::newRow("report without ok") << Call([](RelayAPI& a) { return asJson(ScheduleAPI::report(a, u"r1"_s)); }) << "GET"_ba
                                       << "/api/reports/r1"_ba
                                       << jsonAnswer(R"({"id":"r1","schedule":"s","at":1,"summary":"x"})")
                                       << C::decoding << u"ok: нет значения"_s;
    // The saved file's name is the call's whole result, so an answer that has path instead of file
    // fails.
    QTest::newRow("attachImage without file")
        << Call([](RelayAPI& a) { return asJson(AttachmentAPI::attachImage(a, u"s1"_s, u"a.png"_s, "x")); }) << "POST"_ba
        << "/api/sessions/s1/attach"_ba << jsonAnswer(R"({"path":"x"})") << C::decoding << u"file: нет значения"_s;
    // An entry must say whether it is a folder; leaving that out does not make it a file.
    QTest::newRow("tree entry without dir")
        << Call([](RelayAPI& a) { return asJson(ExplorerAPI::tree(a, u"p"_s, QString())); }) << "GET"_ba
        << "/api/projects/p/tree"_ba << jsonAnswer(R"({"entries":[{"name":"a","rel":"a"}]})") << C::decoding
        << u"entries[0].dir: нет значения"_s;
    // The list must stand under commits. A list under another name is not picked up.
    QTest::newRow("log without commits") << Call([](RelayAPI& a) { return asJson(ExplorerAPI::gitLog(a, u"p"_s, 80)); })
                                         << "GET"_ba << "/api/projects/p/git/log"_ba << jsonAnswer(R"({"log":[]})")
                                         << C::decoding << u"commits: нет значения"_s;
    // A 400 counts as server. The answer has a code but no message, so no text is expected.
    QTest::newRow("commit refused") << Call([](RelayAPI& a) { return asJson(ExplorerAPI::commit(a, u"p"_s, u"zzz"_s)); })
                                    << "GET"_ba << "/api/projects/p/git/commit"_ba
                                    << jsonAnswer(R"({"error":"bad_hash"})", 400) << C::server << QString();
}

void tst_assistant_project_calls::failures()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(Response, answer);
    QFETCH(RelayError::Case, failure);
    QFETCH(QString, text);
    m_console.route(method, u"/relay"_s + QString::fromUtf8(path), [answer](const RecordedRequest&) { return answer; });
    auto api = client();
    // Runs the call to its end and hands back the RelayError it threw; the check below keeps the
    // test from reading an absent one.
    const auto error = test::failureOf<RelayError>(call(*api));
    QVERIFY(error);
    QCOMPARE(error->kind(), failure);
    // Looks for a fragment only, so the wording around it may change. The whole text is printed
    // when the check fails.
    if (!text.isEmpty())
        QVERIFY2(error->text().contains(text), qPrintable(error->text()));
    // Holds for rows without an expected text as well: whatever the kind, there must be something
    // to show the user.
    QVERIFY(!error->readableMessage().isEmpty());
    // A failure must not set off a second try, which matters most for the calls that change
    // something.
    QCOMPARE(m_console.requests().size(), 1);
}

void tst_assistant_project_calls::createProject_data()
{
    QTest::addColumn<std::optional<QString>>("note");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Response>("answer");

    // A created project counts whatever the console answers beside its 2xx.
    QTest::newRow("no note, JSON answer") << std::optional<QString>() << R"({"name":"Сайт"})"_ba
                                          << jsonAnswer(R"({"id":"p2"})", 201);
    // An empty note is treated like none: the body has the name only, the same as in the row
    // above.
    QTest::newRow("empty note, empty answer") << std::optional(QString()) << R"({"name":"Сайт"})"_ba
                                              << Response::empty(204);
    QTest::newRow("note, text answer") << std::optional(u"лендинг"_s) << R"({"name":"Сайт","note":"лендинг"})"_ba
                                       << Response::bytes("created", "text/plain");
}

void tst_assistant_project_calls::createProject()
{
    QFETCH(std::optional<QString>, note);
    QFETCH(QByteArray, body);
    QFETCH(Response, answer);
    // Both routes have the same path and differ by method only: the POST gives the row's answer,
    // the GET the list.
    m_console.route("POST", u"/relay/api/projects"_s, [answer](const RecordedRequest&) { return answer; });
    m_console.route("GET", u"/relay/api/projects"_s, [](const RecordedRequest&) {
        return jsonAnswer(R"({"projects":[)" + project + "]}");
    });
    auto api = client();
    // The result must be the list from the GET. None of the POST answers in the table contains it,
    // so it can come from nowhere else.
    const QJsonValue projects = test::await(asJson(ProjectAdminAPI::createProject(*api, u"Сайт"_s, note)));
    QCOMPARE(projects, test::parseJson('[' + reencoded<RelayProject>(project) + ']'));
    const auto all = m_console.requests();
    // Two requests, and their order counts: a list fetched before the POST would lack the new
    // project.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].method, "POST"_ba);
    QCOMPARE(all[0].json(), test::parseJson(body));
    QCOMPARE(all[1].method, "GET"_ba);
    QCOMPARE(all[1].rawPath, "/relay/api/projects"_ba);
}

// The counterpart of createProject(): after a refused POST the list must not be fetched, so a
// single request is expected and no GET route is set.
void tst_assistant_project_calls::createProjectRefused()
{
    m_console.route("POST", u"/relay/api/projects"_s,
                    [](const RecordedRequest&) { return jsonAnswer(R"({"error":"exists","message":"Уже есть"})", 409); });
    auto api = client();
    const auto error = test::failureOf<RelayError>(asJson(ProjectAdminAPI::createProject(*api, u"Сайт"_s, std::nullopt)));
    QVERIFY(error);
    QCOMPARE(error->kind(), RelayError::Case::server);
    QCOMPARE(error->text(), u"Уже есть"_s);
    QCOMPARE(m_console.requests().size(), 1);
}

void tst_assistant_project_calls::tokenIsRequired()
{
    // The only client here without a token.
    auto api = client(std::nullopt);
    // Samples from four APIs: a plain save, an empty list, an upload and a read. None may reach
    // the network without a token.
    const QList<Call> calls{
        [](RelayAPI& a) { return asJson(AccessAPI::changePassword(a, u"a"_s, u"b"_s)); },
        [](RelayAPI& a) { return asJson(AssistantAPI::saveBoard(a, {})); },
        [](RelayAPI& a) { return asJson(AttachmentAPI::attachFile(a, u"s"_s, u"n"_s, "x")); },
        [](RelayAPI& a) { return asJson(ExplorerAPI::tree(a, u"p"_s, QString())); },
    };
    for (const Call& call : calls) {
        const auto error = test::failureOf<RelayError>(call(*api));
        QVERIFY(error);
        QCOMPARE(error->kind(), RelayError::Case::unauthorized);
    }
    // No request arrived, so unauthorized was decided by the client itself and was not an answer
    // from the console.
    QVERIFY(m_console.requests().isEmpty());
}

void tst_assistant_project_calls::attachFileUploadsWithProgress()
{
    // The handler answers with what it received: the decoded name and the number of body bytes.
    // The checks on the result thus tell what really arrived.
    m_console.route("POST", u"/relay/api/sessions/{id}/files"_s, [](const RecordedRequest& r) {
        return Response::json(QJsonObject{{u"file"_s, u"uploads/"_s + r.queryValue("name")},
                                          {u"name"_s, r.queryValue("name")},
                                          {u"size"_s, qint64(r.body.size())}});
    });
    auto api = client();
    // 256 * 1024 = 262144 bytes, all alike; the content matters only for the comparison of the
    // body further down.
    const QByteArray data(256 * 1024, 'z');
    QList<double> fractions;
    // asJson() encodes the result and decode reads it back, so the fields also pass through JSON
    // once on the way.
    const auto attached = json::decode<AttachmentAPI::AttachedFile>(test::await(
        asJson(AttachmentAPI::attachFile(*api, u"s 1"_s, u"отчёт & план.pdf"_s, data, [&](double f) { fractions.append(f); }))));
    QCOMPARE(attached.name, u"отчёт & план.pdf"_s);
    QCOMPARE(attached.file, u"uploads/отчёт & план.pdf"_s);
    QCOMPARE(attached.size, qint64(data.size()));
    QVERIFY(!fractions.isEmpty());
    // The last report must be exactly 1.0, so whoever shows progress sees it finish.
    QCOMPARE(fractions.last(), 1.0);

    const RecordedRequest r = m_console.requests().last();
    QCOMPARE(r.rawPath, "/relay/api/sessions/s%201/files"_ba);
    // The "&" in the file name has to be encoded, or the name would end there and the rest would
    // become another parameter.
    QCOMPARE(r.rawQuery, "name=%D0%BE%D1%82%D1%87%D1%91%D1%82%20%26%20%D0%BF%D0%BB%D0%B0%D0%BD.pdf"_ba);
    // The file is sent as plain bytes, and its name travels in the query alone.
    QCOMPARE(r.header("Content-Type"), "application/octet-stream"_ba);
    QCOMPARE(r.body, data);

    // An answer without its size fails with the decoding failure and its Russian text.
    m_console.route("POST", u"/relay/api/sessions/{id}/files"_s, [](const RecordedRequest&) {
        return Response::json(QJsonObject{{u"file"_s, u"f"_s}, {u"name"_s, u"n"_s}});
    });
    // From here on the newly registered handler has to answer in place of the first one; it leaves
    // out size.
    const auto error = test::failureOf<RelayError>(asJson(AttachmentAPI::attachFile(*api, u"s1"_s, u"n"_s, "x")));
    QVERIFY(error);
    QCOMPARE(error->kind(), RelayError::Case::decoding);
    QVERIFY2(error->text().contains(u"size: нет значения"_s), qPrintable(error->text()));
    // The readable message opens with a general sentence, while text() holds the detail about the
    // field.
    QVERIFY(error->readableMessage().startsWith(u"Сервер ответил в неожиданном виде"_s));

    m_console.route("POST", u"/relay/api/sessions/{id}/files"_s,
                    [](const RecordedRequest&) { return Response::error(413, u"too_large"_s); });
    // A refusal by size is of kind server too, so a caller who wants to tell it apart needs the
    // status, which is kept.
    const auto refused = test::failureOf<RelayError>(asJson(AttachmentAPI::attachFile(*api, u"s1"_s, u"n"_s, "x")));
    QVERIFY(refused);
    QCOMPARE(refused->kind(), RelayError::Case::server);
    QCOMPARE(refused->status(), 413);
}

// The same call, given an open device instead of bytes in memory. Body, length and progress must
// come out as if the data had been passed whole.
void tst_assistant_project_calls::attachFileStreamsAnOpenFile()
{
    m_console.route("POST", u"/relay/api/sessions/{id}/files"_s, [](const RecordedRequest& r) {
        return Response::json(QJsonObject{{u"file"_s, u"uploads/"_s + r.queryValue("name")},
                                          {u"name"_s, r.queryValue("name")},
                                          {u"size"_s, qint64(r.body.size())}});
    });
    auto api = client();
    // 3 * 1024 * 1024 = 3145728 bytes, or 768 blocks of 4096.
    QByteArray data(3 * 1024 * 1024, 'a');
    // Marks the start of each block with the next letter: offset 0 gets a, 4096 gets b, and after
    // 26 blocks, at 106496, it is a again. Swapped neighbouring blocks therefore break the
    // comparison of the body.
    for (qsizetype i = 0; i < data.size(); i += 4096)
        data[i] = char('a' + (i / 4096) % 26);
    QTemporaryFile file;
    QVERIFY(file.open());
    QCOMPARE(file.write(data), qint64(data.size()));
    // Closing writes out what is still buffered before the file is opened again by name. The
    // temporary file object must stay in scope, as it deletes the file when destroyed.
    file.close();

    auto source = std::make_unique<QFile>(file.fileName());
    // The device is handed over already open for reading.
    QVERIFY(source->open(QIODevice::ReadOnly));
    QList<double> fractions;
    // Ownership of the device moves into the call, so source is empty afterwards and must not be
    // used.
    const auto attached = json::decode<AttachmentAPI::AttachedFile>(test::await(asJson(AttachmentAPI::attachFile(
        *api, u"s1"_s, u"журнал.log"_s, std::unique_ptr<QIODevice>(std::move(source)), [&](double f) { fractions.append(f); }))));
    QCOMPARE(attached.size, qint64(data.size()));
    QCOMPARE(m_console.requests().last().body, data);
    // The length is stated up front and equals the file's size, so the console knows how much to
    // expect.
    QCOMPARE(m_console.requests().last().header("Content-Length"), QByteArray::number(data.size()));
    QVERIFY(!fractions.isEmpty());
    QCOMPARE(fractions.last(), 1.0);
    // Progress may repeat a value but must not go back.
    QVERIFY(std::is_sorted(fractions.cbegin(), fractions.cend()));
}

// The lengths cover the three cases of base64, which turns 3 bytes into 4 characters and pads the
// rest with "=".
void tst_assistant_project_calls::attachImageBase64_data()
{
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("empty") << QByteArray();
    // One byte gives two characters and two pads, "YQ=="; "ab" in the next row gives "YWI=", and
    // "abc" gives "YWJj" without any.
    QTest::newRow("one byte pads twice") << "a"_ba;
    QTest::newRow("two bytes pad once") << "ab"_ba;
    QTest::newRow("three bytes") << "abc"_ba;
    // 1000 + 2 = 1002 bytes make 334 groups, so 1336 characters, far beyond the 76 at which MIME
    // base64 breaks lines. The length 2 is spelled out because the literal starts with a zero
    // byte, where a plain C string would end.
    QTest::newRow("binary past a line") << QByteArray(1000, '\xff') + QByteArray("\x00\x01", 2);
}

void tst_assistant_project_calls::attachImageBase64()
{
    QFETCH(QByteArray, data);
    m_console.route("POST", u"/relay/api/sessions/s1/attach"_s, [](const RecordedRequest&) {
        return Response::json(QJsonObject{{u"file"_s, u"att/1.png"_s}});
    });
    auto api = client();
    // The result is the file name alone, taken out of the answer.
    QCOMPARE(test::await(asJson(AttachmentAPI::attachImage(*api, u"s1"_s, u"1.png"_s, data))), QJsonValue(u"att/1.png"_s));
    const QJsonObject body = m_console.requests().last().json().toObject();
    // The body has just these two keys, also for empty data, where data is an empty string and not
    // absent.
    QCOMPARE(body.keys(), (QStringList{u"data"_s, u"name"_s}));
    const QString text = body.value("data"_L1).toString();
    // Full groups of four mean that the padding was not dropped.
    QCOMPARE(text.size() % 4, 0);
    QVERIFY(!text.contains(u'\n') && !text.contains(u'\r'));
    // Must equal Qt's default encoding, the standard alphabet with padding; the line below also
    // decodes it back to the bytes put in.
    QCOMPARE(text.toLatin1(), data.toBase64());
    QCOMPARE(QByteArray::fromBase64(text.toLatin1()), data);
}

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own. The test clears it before use.
QStringList g_messages;

// Keeps the text only. While it is installed, messages are gathered here and not printed.
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages.append(message);
}

} // namespace

// Takes two calls that carry secrets through two different failures, a refusal by the console and
// a dropped connection, and searches both the log and the messages meant for the user.
void tst_assistant_project_calls::secretsNeverLogged()
{
    const QString password = u"s3cret-pass"_s;
    const QString next = u"n3w-pass"_s;
    const QString token = u"ghp_T0KEN"_s;
    m_console.route("POST", u"/relay/api/password"_s,
                    [](const RecordedRequest&) { return Response::error(403, u"wrong_password"_s); });
    // No route is needed for this address: the fault drops the connection, so the client gets no
    // answer at all and reports transport.
    m_console.addFault(console::HttpFault::route("POST", u"/relay/api/github"_s).drop());

    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    // Switches on all zuvex categories, so that messages normally filtered out are searched too.
    QLoggingCategory::setFilterRules(u"zuvex.*=true"_s);
    auto api = client();
    const auto refused = test::failureOf<RelayError>(asJson(AccessAPI::changePassword(*api, password, next)));
    const auto dropped = test::failureOf<RelayError>(asJson(AccessAPI::saveGithubToken(*api, token)));
    // Put back before the first check, because a failing QVERIFY leaves the function at once and
    // the collector would otherwise stay installed for whatever runs next.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    // Both calls must have failed; the code below reads both errors, and a call that succeeded
    // would not have taken the path under test.
    QVERIFY(refused && dropped);
    // Confirms that the fault really struck and that this was no ordinary refusal.
    QCOMPARE(dropped->kind(), RelayError::Case::transport);
    for (const QString& m : std::as_const(g_messages))
        QVERIFY2(!m.contains(password) && !m.contains(next) && !m.contains(token), qPrintable(m));
    // The message shown to the user must not repeat the input either, whichever way the call
    // failed.
    for (const auto& e : {*refused, *dropped})
        QVERIFY(!e.readableMessage().contains(password) && !e.readableMessage().contains(token));
}

QTEST_GUILESS_MAIN(tst_assistant_project_calls)
#include "tst_assistant_project_calls.moc"
