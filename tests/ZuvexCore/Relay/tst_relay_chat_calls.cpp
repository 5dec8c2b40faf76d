/*
 * Drives the relay client call by call against a scripted console and checks the request that goes
 * out, the value decoded from the answer, and the error that a refused, broken or missing answer
 * turns into. A fresh console and a client holding a token are built before every test and data
 * row; the tests wait for the returned tasks and then read back the requests the console recorded.
 * Calls kept in data tables are wrapped as Call, so that calls with different result types fit one
 * column. Expected errors mostly go through test::failureOf, which yields the RelayError or
 * nothing, and faults added to the console replace its scripted answers.
 */
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Cabinet/TabsAPI.h"

#include "support/TestSupport.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace zuvex;
using console::HttpFault;
using console::RecordedRequest;
using console::Response;
using console::ScriptedChat;
using console::TestConsole;

using Call = std::function<QCoro::Task<void>(RelayAPI&)>;
// QTest stores column values by meta type, so Call has to be declared as one before
// addColumn<Call> and QFETCH can carry it from a _data function to its test.
Q_DECLARE_METATYPE(Call)

namespace {

// Turns a task with a result into a task without one. The function is taken by value so that its
// copy lives in the coroutine frame until the call ends, while the client is only referenced and
// has to outlive the task.
template<class T>
QCoro::Task<void> awaitDropping(std::function<QCoro::Task<T>(RelayAPI&)> call, RelayAPI& api)
{
    // The task stays in a named local so that it lives across the suspension. Its result is
    // dropped, but an exception thrown by the call still leaves through co_await and reaches
    // whoever awaits the outer task.
    auto callCall = call(api);
    co_await callCall;
}

// The frame of awaitDropping owns the call: a capturing coroutine lambda would not.
template<class T>
Call discard(std::function<QCoro::Task<T>(RelayAPI&)> call)
{
    // This lambda is no coroutine: it copies the captured function into awaitDropping and returns
    // at once, so the Call object itself may go away while the task is still running.
    return [call](RelayAPI& api) { return awaitDropping<T>(call, api); };
}

// Every call of the chat surface, as one table for the checks that hold for all of them.
QList<std::pair<const char*, Call>> allCalls()
{
    using S = ScriptedChat;
    // Calls that return a value go through discard, and those that already give a void task are
    // stored as they are. The names become data row tags. A call missing from this table is not
    // covered by the no-token and transport checks, and the first entry is also used alone by
    // unexpectedExceptionFailsOnlyItsRow_data.
    return {
        {"projects", discard<QList<RelayProject>>([](RelayAPI& a) { return a.projects(); })},
        {"sessions", discard<QList<RelaySession>>([](RelayAPI& a) { return a.sessions(S::projectId); })},
        {"session", discard<RelaySession>([](RelayAPI& a) { return a.session(S::sessionId); })},
        {"createSession", discard<RelaySession>([](RelayAPI& a) { return a.createSession(S::projectId, u"t"_s); })},
        {"events", discard<RelayAPI::EventPage>([](RelayAPI& a) { return a.events(S::sessionId, 0); })},
        {"catalogue", discard<ModelCatalogue>([](RelayAPI& a) { return a.catalogue(); })},
        {"usage", discard<UsageSnapshot>([](RelayAPI& a) { return a.usage(true); })},
        {"registerForPush", [](RelayAPI& a) { return a.registerForPush(u"apns"_s); }},
        {"prompt", [](RelayAPI& a) { return a.prompt(S::sessionId, u"привет"_s); }},
        {"decide", [](RelayAPI& a) { return a.decide(S::sessionId, u"perm-1"_s, PermissionDecision::allow); }},
        {"answer", [](RelayAPI& a) { return a.answer(S::sessionId, u"q-1"_s, u"Обновить тест"_s); }},
        {"interrupt", [](RelayAPI& a) { return a.interrupt(S::sessionId); }},
        {"compact", [](RelayAPI& a) { return a.compact(S::sessionId); }},
        {"setPermissionMode", [](RelayAPI& a) { return a.setPermissionMode(S::sessionId, PermissionMode::plan); }},
        {"setModel", [](RelayAPI& a) { return a.setModel(S::sessionId, u"opus"_s); }},
        {"setEffort", [](RelayAPI& a) { return a.setEffort(S::sessionId, u"high"_s); }},
    };
}

} // namespace

// Qt Test runs each private slot as a test, once per row when a slot of the same name ending in
// _data exists. No state passes from one row to the next, because init and cleanup run around each
// of them.
class tst_RelayChatCalls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestConsole> m_console;
    // Declared after the console, so that even without cleanup the client would be destroyed
    // before the server it talks to.
    std::unique_ptr<RelayAPI> m_api;

    // Valid only between init and cleanup, since it dereferences the pointer that init fills; the
    // same holds for console().
    RelayAPI& api() { return *m_api; }
    TestConsole& console() { return *m_console; }

    // Gives the request a test has just caused. A count other than one is only a warning, not a
    // failure: with several the last is returned, and with none a default request, which the
    // caller's comparisons then reject. Tests that make more than one checked call clear the
    // recorded requests in between.
    RecordedRequest onlyRequest()
    {
        const QList<RecordedRequest> requests = console().requests();
        if (requests.size() != 1)
            qWarning("expected one request, got %d", int(requests.size()));
        return requests.isEmpty() ? RecordedRequest{} : requests.last();
    }

    // The log up to the open permission request, then the open question.
    void loadOpenRequests()
    {
        // The scripted chat is reset first, so that the log built below starts over instead of
        // being added to the one installed by init.
        console().resetSession(ScriptedChat::sessionId);
        for (const QJsonObject& event : ScriptedChat::eventLog()) {
            const qint64 seq = event.value("seq"_L1).toInteger();
            // Events between the permission request and the question are left out, as are those
            // after the question. That leaves both perm-1 and q-1 waiting, so one prepared chat
            // serves the tests of decide as well as of answer.
            if (seq <= ScriptedChat::permissionRequestSeq || seq == ScriptedChat::questionSeq)
                console().appendEvent(ScriptedChat::sessionId, event);
        }
    }

private Q_SLOTS:
    // The order matters: the console has to be listening before its base URL is read, and the
    // client is built from that URL. When a check fails here, Qt Test skips the test function for
    // that row.
    void init()
    {
        m_console = std::make_unique<TestConsole>();
        QVERIFY(m_console->start() != 0);
        ScriptedChat::install(*m_console);
        // The token is the one the header checks look for, as "Bearer tok-1".
        m_api = std::make_unique<RelayAPI>(RelayEndpoint(QUrl(m_console->baseUrl())), u"tok-1"_s);
    }

    // Runs after each row, failed ones included, and takes the client down while its server still
    // exists.
    void cleanup()
    {
        m_api.reset();
        m_console.reset();
    }

    void listsProjectsAndChats()
    {
        const QList<RelayProject> projects = QCoro::waitFor(api().projects());
        // The expected list is decoded straight from the scripted JSON, so this compares the trip
        // through HTTP with a direct decode; the two checks below pin the content itself.
        QCOMPARE(projects, json::decode<QList<RelayProject>>(ScriptedChat::projects().value("projects"_L1)));
        QCOMPARE(projects.size(), 2);
        QCOMPARE(projects[1].id, u"notes"_s);
        RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, "GET"_ba);
        QCOMPARE(request.rawTarget(), "/api/projects"_ba);
        QCOMPARE(request.header("Authorization"), "Bearer tok-1"_ba);
        // A GET must carry neither a body nor a Content-Type that would announce one.
        QVERIFY(request.body.isEmpty() && !request.hasHeader("Content-Type"));

        // Without this the next onlyRequest would also count the projects request and warn.
        console().clearRequests();
        const QList<RelaySession> sessions = QCoro::waitFor(api().sessions(ScriptedChat::projectId));
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(sessions[0].id, ScriptedChat::sessionId);
        // The scripted events are numbered from 1 without gaps, so the last number equals the
        // count of events.
        QCOMPARE(sessions[0].lastSeq, ScriptedChat::eventLog().size());
        QVERIFY(sessions[1].isReadOnly());
        QCOMPARE(onlyRequest().rawTarget(), "/api/projects/zuvex/sessions"_ba);

        console().clearRequests();
        const RelaySession one = QCoro::waitFor(api().session(ScriptedChat::remoteSessionId));
        // A chat fetched alone has to equal its entry in the project's list, so both answers must
        // decode to the same fields.
        QCOMPARE(one, sessions[1]);
        QCOMPARE(onlyRequest().rawTarget(), "/api/sessions/s-remote"_ba);
    }

    // Ids go into the path percent-encoded exactly once. A space becomes %20 and a percent sign
    // %25, while a slash inside an id is kept as a path separator.
    void idsAreEncodedOnce()
    {
        // The route is registered under the encoded path, so the call succeeds only if "my proj/x"
        // arrives as "my%20proj/x", with its slash untouched.
        console().route("GET", u"/api/projects/my%20proj/x/sessions"_s,
                        [](const RecordedRequest&) { return Response::json(QJsonObject{{u"sessions"_s, QJsonArray()}}); });
        QCOMPARE(QCoro::waitFor(api().sessions(u"my proj/x"_s)), QList<RelaySession>());
        QCOMPARE(onlyRequest().rawPath, "/api/projects/my%20proj/x/sessions"_ba);

        console().clearRequests();
        // The id "50%" is the telling case: encoded once it is "50%25", encoded twice it would be
        // "50%2525", and left alone it would be a broken escape.
        const std::optional<RelayError> missing = test::failureOf<RelayError>(discard<RelaySession>([](RelayAPI& a) {
            return a.session(u"50%"_s);
        })(api()));
        // If the call did not fail, server stands in for the kind, which differs from notFound and
        // so fails the comparison without touching an empty optional.
        QCOMPARE(missing ? missing->kind() : RelayError::Case::server, RelayError::Case::notFound);
        QCOMPARE(onlyRequest().rawPath, "/api/sessions/50%25"_ba);

        console().clearRequests();
        // The chat does not exist, so a failure is expected; the point is that a POST path with a
        // suffix is encoded in the same way as the GET path above.
        QVERIFY(test::failureOf<RelayError>(api().prompt(u"a b"_s, u"x"_s)));
        QCOMPARE(onlyRequest().rawPath, "/api/sessions/a%20b/prompt"_ba);
    }

    // Separates a title that is absent from one that is present but empty: the first leaves the
    // key out of the body, the second sends it as an empty string.
    void createsChats_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no title") << std::optional<QString>() << "{}"_ba;
        QTest::newRow("empty title") << std::optional(QString()) << R"({"title":""})"_ba;
        QTest::newRow("title") << std::optional(u"Новый разговор"_s) << R"({"title":"Новый разговор"})"_ba;
    }

    void createsChats()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(QByteArray, body);
        const RelaySession created = QCoro::waitFor(api().createSession(ScriptedChat::projectId, title));
        QCOMPARE(created.id, u"s-new-1"_s);
        QCOMPARE(created.projectId, ScriptedChat::projectId);
        // Compared as optionals, so a missing title that came back as an empty one would fail
        // here.
        QCOMPARE(created.title, title);
        const RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, "POST"_ba);
        QCOMPARE(request.rawTarget(), "/api/projects/zuvex/sessions"_ba);
        QCOMPARE(request.json(), test::parseJson(body));
        // With no title the exact bytes are checked as well, so the request has to carry an empty
        // object and not an empty body.
        if (!title)
            QCOMPARE(request.body, "{}"_ba);
        QCOMPARE(request.header("Content-Type"), "application/json"_ba);
    }

    // Reads the chat from the start, from near the end and from its very end, which pins since as
    // exclusive: a page holds the events numbered above it.
    void readsEventPages()
    {
        const QList<QJsonObject> log = ScriptedChat::eventLog();
        const RelayAPI::EventPage all = QCoro::waitFor(api().events(ScriptedChat::sessionId, 0));
        QCOMPARE(onlyRequest().rawTarget(), "/api/sessions/s-login/events?since=0"_ba);
        QCOMPARE(all.lastSeq, log.size());
        QCOMPARE(all.state, SessionState::idle);
        QCOMPARE(all.events.size(), log.size());
        // Each event has to match a direct decode of its scripted JSON, in the same order as in
        // the log.
        for (qsizetype i = 0; i < log.size(); ++i)
            QCOMPARE(all.events[i], json::decode<RelayEvent>(log[i]));

        // The scripted chat reads as the later screens expect.
        const RelayEvent& permission = all.events[ScriptedChat::permissionRequestSeq - 1];
        QCOMPARE(permission.type, RelayEventType::permissionRequest);
        QCOMPARE(permission.requestId(), u"perm-1"_s);
        QCOMPARE(permission.toolDisplay(), (ToolDisplay{ToolKind::edit, u"login.ts"_s, u"src"_s}));
        // Sequence numbers start at 1 and list indexes at 0, so an event numbered n sits at n - 1.
        const RelayEvent& question = all.events[ScriptedChat::questionSeq - 1];
        QCOMPARE(question.questions().size(), 1);
        QCOMPARE(question.questions()[0].options.size(), 2);
        const RelayEvent& result = all.events.last();
        QCOMPARE(result.type, RelayEventType::result);
        QCOMPARE(result.contextFill(), (ContextFill{48211, 200000}));
        QCOMPARE(result.resultTokens(), 20444);
        QCOMPARE(result.resultCost(), 0.1834);
        // Index 11 is the event numbered 12, and index 8 below is the event numbered 9; inserting
        // events earlier in the script would shift both.
        QVERIFY(all.events[11].isError());
        QCOMPARE(all.events[8].editStats(), (RelayEvent::EditStats{1, 1}));

        console().clearRequests();
        const RelayAPI::EventPage tail = QCoro::waitFor(api().events(ScriptedChat::sessionId, 19));
        QCOMPARE(onlyRequest().queryValue("since"), u"19"_s);
        // since=19 leaves out event 19 itself, so the two events left are 20 and 21.
        QCOMPARE(tail.events.size(), 2);
        QCOMPARE(tail.events[0].seq, 20);

        // Asking from the last number gives an empty page that still reports lastSeq, so a reader
        // that is up to date keeps its position.
        const RelayAPI::EventPage none = QCoro::waitFor(api().events(ScriptedChat::sessionId, log.size()));
        QVERIFY(none.events.isEmpty());
        QCOMPARE(none.lastSeq, log.size());
    }

    // The bodies are put together from a shared beginning and end, so the small and the large page
    // differ only in the length of the tool output.
    void largePagesDecodeAsSmallOnes_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray events = "\"events\":[{\"seq\":1,\"type\":\"user\",\"payload\":{\"text\":\"привет\"},"
                                  "\"ts\":1765000000000},{\"seq\":2,\"type\":\"tool_result\",\"payload\":"
                                  "{\"toolUseId\":\"t1\",\"content\":\"";
        // This time stamp has a fraction while the first event's has none, so both forms of number
        // pass through the decoder.
        const QByteArray end = "\",\"isError\":false},\"ts\":1765000000731.5}]";
        // Past the size from which a page is decoded on a thread of its own.
        const QByteArray large = QString(u"строка вывода\\n"_s).repeated(6000).toUtf8();
        // The long text repeats 27 bytes of UTF-8 6000 times, 162000 bytes in all. Its line break
        // is the two characters of a JSON escape, so the body stays valid JSON.
        QTest::newRow("small page") << "{\"lastSeq\":2,\"state\":\"running\"," + events + "ok" + end + "}";
        QTest::newRow("large page") << "{\"lastSeq\":2,\"state\":\"running\"," + events + large + end + "}";
        // The ending is left off, so the body stops inside an open string, as it would if the
        // connection broke during the transfer.
        QTest::newRow("large page cut short") << "{\"lastSeq\":2,\"state\":\"running\"," + events + large;
        // Well-formed JSON whose lastSeq is a string, so it parses and fails only when read as an
        // event page.
        QTest::newRow("large page of the wrong shape") << "{\"lastSeq\":\"два\",\"state\":\"running\"," + events + large + end + "}";
    }

    // Uses decodeBody as the reference for decodeEventPage: for the same bytes both must give an
    // equal page or both must fail with the same message.
    void largePagesDecodeAsSmallOnes()
    {
        QFETCH(QByteArray, body);
        std::optional<RelayAPI::EventPage> expected;
        std::optional<RelayError> expectedFailure;
        try {
            expected = RelayAPI::decodeBody<RelayAPI::EventPage>(body);
        } catch (const RelayError& e) {
            expectedFailure = e;
        }
        try {
            const RelayAPI::EventPage page = RelayAPI::decodeEventPage(body);
            // Reaching this line means the page decoder accepted the body, which is wrong if the
            // reference refused it.
            QVERIFY2(expected, "decoded a body that does not decode");
            QCOMPARE(page, *expected);
            QCOMPARE(page.events.size(), 2);
        } catch (const RelayError& e) {
            // The opposite case: the page decoder failed where the reference succeeded, and its
            // message is shown as the reason.
            QVERIFY2(expectedFailure, qPrintable(e.readableMessage()));
            // A page cut short on its way is a failure of the connection.
            const bool cut = QByteArray(QTest::currentDataTag()).contains("cut short");
            // The kind is stated here and not taken from the reference, so the two decoders cannot
            // pass by agreeing on the wrong one.
            QCOMPARE(e.kind(), cut ? RelayError::Case::transport : RelayError::Case::decoding);
            QCOMPARE(e.readableMessage(), expectedFailure->readableMessage());
        }
    }

    void readsModelsAndUsage()
    {
        const ModelCatalogue catalogue = QCoro::waitFor(api().catalogue());
        QCOMPARE(onlyRequest().rawTarget(), "/api/models"_ba);
        // Having no model and having an unknown one are different cases: the first resolves to a
        // named model, while an id outside the catalogue gets the label for the default.
        QCOMPARE(catalogue.displayNameForModel(std::nullopt), u"Sonnet"_s);
        QCOMPARE(catalogue.displayNameForModel(u"gpt"_s), u"По умолчанию"_s);
        QCOMPARE(catalogue.owner, u"demo"_s);

        console().clearRequests();
        const UsageSnapshot stored = QCoro::waitFor(api().usage(false));
        const RecordedRequest plain = onlyRequest();
        QCOMPARE(plain.rawTarget(), "/api/usage"_ba);
        // Without fresh the query must be missing altogether, not sent with a value that means no.
        QVERIFY(!plain.hasQuery);
        QCOMPARE(stored.binding()->status, u"allowed_warning"_s);

        console().clearRequests();
        // Asking for fresh figures changes the request only; the script answers with the same
        // snapshot, so equality shows that both forms are decoded alike.
        QCOMPARE(QCoro::waitFor(api().usage(true)), stored);
        QCOMPARE(onlyRequest().rawQuery, "fresh=1"_ba);
    }

    void registersPushToken()
    {
        QCoro::waitFor(api().registerForPush(u"0a1b2c"_s));
        const RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, "POST"_ba);
        QCOMPARE(request.rawTarget(), "/api/devices/apns"_ba);
        QCOMPARE(request.json(), test::parseJson(R"({"apnsToken":"0a1b2c"})"));
        // The console answers 204, so the call has to finish without an answer body to decode.
        QCOMPARE(request.responseStatus, 204);
    }

    // One row per command, with the exact method, path and body expected. Changes of mode, model
    // and effort are all a PATCH of the chat itself with a single key, while the other commands
    // POST to a path of their own.
    void controlCalls_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body"); // empty: no body at all
        // The lambdas capture a copy, because they run in controlCalls after this function has
        // returned.
        const QString id = ScriptedChat::sessionId;
        // Text made of spaces alone is sent as it stands, neither trimmed nor refused by the
        // client.
        QTest::newRow("prompt of spaces") << Call([id](RelayAPI& a) { return a.prompt(id, u"   "_s); }) << "POST"_ba
                                          << "/api/sessions/s-login/prompt"_ba << R"({"text":"   "})"_ba;
        // The spelling on the wire is not uniform: allowAlways is sent as allow_always, but the
        // mode dontAsk further down keeps its capital letter.
        QTest::newRow("allow always")
            << Call([id](RelayAPI& a) { return a.decide(id, u"perm-1"_s, PermissionDecision::allowAlways); })
            << "POST"_ba << "/api/sessions/s-login/permission"_ba << R"({"requestId":"perm-1","decision":"allow_always"})"_ba;
        QTest::newRow("deny") << Call([id](RelayAPI& a) { return a.decide(id, u"perm-1"_s, PermissionDecision::deny); })
                              << "POST"_ba << "/api/sessions/s-login/permission"_ba
                              << R"({"requestId":"perm-1","decision":"deny"})"_ba;
        QTest::newRow("answer") << Call([id](RelayAPI& a) { return a.answer(id, u"q-1"_s, u"Обновить тест"_s); })
                                << "POST"_ba << "/api/sessions/s-login/answer"_ba
                                << R"({"requestId":"q-1","answer":"Обновить тест"})"_ba;
        QTest::newRow("interrupt") << Call([id](RelayAPI& a) { return a.interrupt(id); }) << "POST"_ba
                                   << "/api/sessions/s-login/interrupt"_ba << QByteArray();
        QTest::newRow("compact") << Call([id](RelayAPI& a) { return a.compact(id); }) << "POST"_ba
                                 << "/api/sessions/s-login/compact"_ba << QByteArray();
        QTest::newRow("mode dontAsk")
            << Call([id](RelayAPI& a) { return a.setPermissionMode(id, PermissionMode::dontAsk); }) << "PATCH"_ba
            << "/api/sessions/s-login"_ba << R"({"permissionMode":"dontAsk"})"_ba;
        QTest::newRow("mode default")
            << Call([id](RelayAPI& a) { return a.setPermissionMode(id, PermissionMode::default_); }) << "PATCH"_ba
            << "/api/sessions/s-login"_ba << R"({"permissionMode":"default"})"_ba;
        QTest::newRow("model") << Call([id](RelayAPI& a) { return a.setModel(id, u"opus"_s); }) << "PATCH"_ba
                               << "/api/sessions/s-login"_ba << R"({"model":"opus"})"_ba;
        // An empty effort is sent as an empty string, so the key stays in the body and is not
        // dropped as if no value had been given.
        QTest::newRow("empty effort") << Call([id](RelayAPI& a) { return a.setEffort(id, QString()); }) << "PATCH"_ba
                                      << "/api/sessions/s-login"_ba << R"({"effort":""})"_ba;
    }

    void controlCalls()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        // The decide and answer rows need perm-1 and q-1 to be open. The log is loaded into the
        // console directly and not through the client, so onlyRequest still sees just the call
        // under test.
        loadOpenRequests();
        const std::optional<RelayError> failure = test::failureOf<RelayError>(call(api()));
        QVERIFY2(!failure, failure ? failure->what() : "");
        const RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.rawTarget(), path);
        QCOMPARE(request.header("Authorization"), "Bearer tok-1"_ba);
        // An empty column stands for a command without a body, which must not announce a content
        // type either.
        if (body.isEmpty()) {
            QVERIFY(request.body.isEmpty());
            QVERIFY(!request.hasHeader("Content-Type"));
        } else {
            QCOMPARE(request.json(), test::parseJson(body));
            QCOMPARE(request.header("Content-Type"), "application/json"_ba);
        }
    }

    // Commands return nothing themselves, so their effect is read back from the event log and from
    // the chat.
    void commandsTakeEffectThroughEvents()
    {
        loadOpenRequests();
        QCoro::waitFor(api().decide(ScriptedChat::sessionId, u"perm-1"_s, PermissionDecision::allow));
        QCoro::waitFor(api().prompt(ScriptedChat::sessionId, u"Спасибо"_s));
        QCoro::waitFor(api().setModel(ScriptedChat::sessionId, u"opus"_s));
        // Reading from the question's number skips the prepared log and leaves what the commands
        // added: the decision and the prompt. The change of model adds no event and shows only in
        // the chat itself, two checks below.
        const RelayAPI::EventPage page = QCoro::waitFor(api().events(ScriptedChat::sessionId, ScriptedChat::questionSeq));
        QCOMPARE(page.events.size(), 2);
        QCOMPARE(page.events[0].type, RelayEventType::permissionDecision);
        QCOMPARE(page.events[1].text(), u"Спасибо"_s);
        QCOMPARE(QCoro::waitFor(api().session(ScriptedChat::sessionId)).model, u"opus"_s);
        // Deciding the same request again is refused.
        const std::optional<RelayError> again =
            test::failureOf<RelayError>(api().decide(ScriptedChat::sessionId, u"perm-1"_s, PermissionDecision::deny));
        QVERIFY(again);
        QCOMPARE(again->text(), u"Вопрос уже закрыт — агент получил ответ или пошёл дальше"_s);
    }

    void emptySuccessIsSuccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("204") << 204;
        QTest::newRow("200") << 200;
        QTest::newRow("202") << 202;
    }

    // A success without a body has to count as success whatever its 2xx status, since these
    // commands have no result to decode.
    void emptySuccessIsSuccess()
    {
        QFETCH(int, status);
        // The prefix covers the paths of all three calls below, two POSTs and one PATCH.
        console().addFault(HttpFault::prefix("/api/sessions/").respond(Response::empty(status)));
        QVERIFY(!test::failureOf<RelayError>(api().prompt(ScriptedChat::sessionId, u"x"_s)));
        QVERIFY(!test::failureOf<RelayError>(api().interrupt(ScriptedChat::sessionId)));
        QVERIFY(!test::failureOf<RelayError>(api().setEffort(ScriptedChat::sessionId, u"low"_s)));
    }

    void refusals_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const Call answer = [](RelayAPI& a) { return a.answer(ScriptedChat::sessionId, u"q-1"_s, u"да"_s); };
        const QString closed = u"Вопрос уже закрыт — агент получил ответ или пошёл дальше"_s;
        // The same error code comes with three statuses and must give the same text each time, so
        // the message follows the code in the body and not the HTTP status.
        for (int status : {409, 400, 500})
            QTest::addRow("not pending %d", status) << answer << status << R"({"error":"request_not_pending"})"_ba
                                                    << int(RelayError::Case::server) << closed;
        QTest::newRow("not running") << Call([](RelayAPI& a) { return a.prompt(ScriptedChat::sessionId, u"x"_s); })
                                     << 409 << R"({"error":"session_not_running"})"_ba << int(RelayError::Case::server)
                                     << u"Разговор уже не работает — откройте его и напишите заново"_s;
        QTest::newRow("expired token") << Call([](RelayAPI& a) { return a.compact(ScriptedChat::sessionId); }) << 401
                                       << R"({"error":"unauthorized"})"_ba << int(RelayError::Case::unauthorized)
                                       << QString();
    }

    void refusals()
    {
        QFETCH(Call, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The fault answers in place of the script, so the result depends only on how the client
        // reads this status and body.
        console().addFault(HttpFault::prefix("/api/").respond(status, body));
        const std::optional<RelayError> failure = test::failureOf<RelayError>(call(api()));
        QVERIFY(failure);
        QCOMPARE(int(failure->kind()), kind);
        QCOMPARE(failure->text(), text);
    }

    // The console keeps one tab set per device kind, as the workspace publishes it and reads the
    // others' back; a body it cannot keep is refused and changes nothing.
    void keepsEachDevicesTabSet()
    {
        const QList<QString> both{ScriptedChat::sessionId, ScriptedChat::remoteSessionId};
        // The third entry publishes for linux again with one chat instead of two, so the set read
        // back shows whether a later publish replaces the earlier one or is merged into it.
        for (const auto& [device, ids] : {std::pair{u"linux"_s, both}, std::pair{u"web"_s, both},
                                          std::pair{u"linux"_s, QList<QString>{ScriptedChat::remoteSessionId}}}) {
            const std::optional<RelayError> failure = test::failureOf<RelayError>(TabsAPI::publishTabs(api(), device, ids));
            QVERIFY2(!failure, qPrintable(failure ? failure->readableMessage() : QString()));
        }
        QMap<QString, TabsAPI::DeviceTabs> sets = test::await(TabsAPI::deviceTabs(api()));
        // QMap returns its keys sorted, so this order does not depend on the order of publishing.
        QCOMPARE(sets.keys(), (QList<QString>{u"linux"_s, u"web"_s}));
        QCOMPARE(sets.value(u"linux"_s).ids, QList<QString>{ScriptedChat::remoteSessionId});
        QCOMPARE(sets.value(u"web"_s).ids, both);
        QVERIFY(sets.value(u"linux"_s).updatedAt > 0);

        // Four bodies that cannot be kept: no device, an empty device, ids that are not a list,
        // and a list with a number in it. They are sent through command as raw bytes, since
        // publishTabs takes a typed list of strings.
        for (const QByteArray& body : {R"({"ids":["a"]})"_ba, R"({"device":"","ids":[]})"_ba,
                                       R"({"device":"web","ids":"a"})"_ba, R"({"device":"web","ids":["a",1]})"_ba}) {
            const std::optional<RelayError> failure =
                test::failureOf<RelayError>(api().command(u"/api/workspace/tabs"_s, "PUT"_ba, body));
            QVERIFY2(failure, body.constData());
            QCOMPARE(failure->status(), 400);
        }
        // Two of the refused bodies name web, so its set is read again to show that neither
        // replaced it, and the count shows that no further device was added.
        sets = test::await(TabsAPI::deviceTabs(api()));
        QCOMPARE(sets.value(u"web"_s).ids, both);
        QCOMPARE(sets.size(), 2);
    }

    void remoteChatRefusesCommands()
    {
        // This is the chat that listsProjectsAndChats finds to be read-only. The refusal has a
        // kind of its own, so a caller can tell it from other server errors.
        const std::optional<RelayError> failure =
            test::failureOf<RelayError>(api().prompt(ScriptedChat::remoteSessionId, u"x"_s));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), RelayError::Case::sessionIsRemote);
    }

    // The expected text is the path to the first value that does not fit followed by the reason,
    // such as "events[1].type" for the second event of a page.
    void undecodableAnswers_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const Call events = discard<RelayAPI::EventPage>([](RelayAPI& a) { return a.events(ScriptedChat::sessionId, 0); });
        const Call projects = discard<QList<RelayProject>>([](RelayAPI& a) { return a.projects(); });
        const Call usage = discard<UsageSnapshot>([](RelayAPI& a) { return a.usage(false); });
        const int decoding = int(RelayError::Case::decoding);
        // The first event is valid and the second has a number as its type, so one bad event fails
        // the whole page and the index in the message is 1.
        QTest::newRow("malformed event")
            << events
            << R"({"lastSeq":2,"state":"running","events":[{"seq":1,"type":"text","payload":{},"ts":1},
                  {"seq":2,"type":3,"payload":{},"ts":2}]})"_ba
            << decoding << u"events[1].type: ожидалась строка"_s;
        QTest::newRow("event without ts")
            << events << R"({"lastSeq":1,"state":"idle","events":[{"seq":1,"type":"text","payload":{}}]})"_ba
            << decoding << u"events[0].ts: нет значения"_s;
        QTest::newRow("page without lastSeq")
            << events << R"({"state":"idle","events":[{"seq":1,"type":"text","payload":null,"ts":1}]})"_ba << decoding
            << u"lastSeq: нет значения"_s;
        QTest::newRow("empty projects object") << projects << "{}"_ba << decoding << u"projects: нет значения"_s;
        QTest::newRow("project missing a key")
            << projects << R"({"projects":[{"id":"p","name":"n","path":"/"}]})"_ba << decoding
            << u"projects[0].isGit: нет значения"_s;
        QTest::newRow("usage without measuredAt") << usage << "{}"_ba << decoding << u"measuredAt: нет значения"_s;
        // The body is served as application/json like the others, so the HTML has to be recognised
        // from its content. It gives notRelay and not a decoding error, and the row states no text
        // to look for.
        QTest::newRow("web page") << projects << "<!doctype html><html></html>"_ba << int(RelayError::Case::notRelay)
                                  << QString();
    }

    void undecodableAnswers()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        console().addFault(HttpFault::prefix("/api/").respond(Response::bytes(body, "application/json")));
        const std::optional<RelayError> failure = test::failureOf<RelayError>(call(api()));
        QVERIFY(failure);
        QCOMPARE(int(failure->kind()), kind);
        // Only the beginning is compared, so the message may go on with further detail after the
        // path and reason.
        QVERIFY2(failure->text().startsWith(text), qPrintable(failure->text()));
    }

    // Contrasts with undecodableAnswers: a wrong seq, type or ts fails the page, but a payload of
    // an unexpected shape only makes the accessors for its parts return empty values.
    void wrongShapedPayloadsDecode()
    {
        console().addFault(HttpFault::prefix("/api/").respond(Response::bytes(
            R"({"lastSeq":3,"state":"waiting_permission","events":[
                {"seq":1,"type":"tool_use","payload":{"display":5,"edit":"3/2","questions":{"a":1}},"ts":1},
                {"seq":2,"type":"question","payload":["questions"],"ts":2},
                {"seq":3,"type":"brand_new","payload":"text","ts":3}]})",
            "application/json")));
        const RelayAPI::EventPage page = QCoro::waitFor(api().events(ScriptedChat::sessionId, 0));
        QCOMPARE(page.state, SessionState::waitingPermission);
        // A display that is a number instead of an object falls back to the kind other with both
        // strings empty.
        QCOMPARE(page.events[0].toolDisplay(), (ToolDisplay{ToolKind::other, QString(), QString()}));
        QVERIFY(!page.events[0].editStats());
        QVERIFY(page.events[0].questions().isEmpty() && page.events[1].questions().isEmpty());
        // A type that is a string but not a known one becomes unknown, so newer event kinds do not
        // break the page; a type that is not a string is an error.
        QCOMPARE(page.events[2].type, RelayEventType::unknown);
        QCOMPARE(page.events[2].text(), QString());
    }

    // The rows come from allCalls and are used by transportFailure too, so a call added to that
    // table gets both checks.
    void withoutTokenNothingIsSent_data()
    {
        QTest::addColumn<Call>("call");
        for (const auto& [name, call] : allCalls())
            QTest::newRow(name) << call;
    }

    void withoutTokenNothingIsSent()
    {
        QFETCH(Call, call);
        // Built without a token but with the address of a running console, so a request that went
        // out anyway would be recorded.
        RelayAPI anonymous(RelayEndpoint(QUrl(console().baseUrl())));
        const std::optional<RelayError> failure = test::failureOf<RelayError>(call(anonymous));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), RelayError::Case::unauthorized);
        // Lets the event loop run for a moment, so a request sent in spite of the missing token
        // has a chance to arrive before the list is checked.
        QTest::qWait(10);
        QVERIFY(console().requests().isEmpty());
    }

    // Qt Test 6.4 ends the program when an exception leaves a test function: a call that fails
    // with something other than a RelayError fails its own row, and the rows after it still run.
    void unexpectedExceptionFailsOnlyItsRow_data()
    {
        QTest::addColumn<Call>("call");
        // The co_return is never reached, but it makes the lambda a coroutine, so the exception is
        // kept in the task and comes out when the task is awaited. Without it the throw would
        // leave the lambda at once, before failureOf could handle it.
        QTest::newRow("another exception") << Call([](RelayAPI&) -> QCoro::Task<void> {
            throw std::runtime_error("not a console failure");
            co_return;
        });
        // The first entry is the projects call, which without a token fails with a RelayError and
        // so shows the ordinary path beside the unexpected one.
        QTest::newRow("a console failure") << allCalls().first().second;
    }

    void unexpectedExceptionFailsOnlyItsRow()
    {
        QFETCH(Call, call);
        RelayAPI anonymous(RelayEndpoint(QUrl(console().baseUrl())));
        const bool other = qstrcmp(QTest::currentDataTag(), "another exception") == 0;
        // Applies only to the row with this tag and is used up by the next check, which is the
        // failure reported inside failureOf. No other check may be put between this line and that
        // call. Continue lets the comparison after it run as well.
        QEXPECT_FAIL("another exception", "reported as the row's failure", Continue);
        const std::optional<RelayError> failure = test::failureOf<RelayError>(call(anonymous));
        // A RelayError is handed back, while any other exception leaves the optional empty once it
        // has been reported.
        QCOMPARE(failure.has_value(), !other);
    }

    void transportFailure_data()
    {
        withoutTokenNothingIsSent_data();
    }

    void transportFailure()
    {
        QFETCH(Call, call);
        // The client already holds the console's address, so stopping the console here leaves
        // every call with nothing listening at the other end.
        console().stop();
        const std::optional<RelayError> failure = test::failureOf<RelayError>(call(api()));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), RelayError::Case::transport);
    }
};

// Runs the tests with a QCoreApplication and no GUI, which is enough for the event loop that the
// awaited tasks and the local console depend on.
QTEST_GUILESS_MAIN(tst_RelayChatCalls)
#include "tst_relay_chat_calls.moc"
