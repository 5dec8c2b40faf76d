// The network client's behaviour over loopback: the failure of every kind of reply, the relay
// transport's two paths, what the operations return, the session split's polling on a fake clock,
// the check image, fetching by address, and the requests that are never sent.

#include "ZuvexCore/V2/Client/NetworkV2.h"
#include "ZuvexCore/V2/Models/DirectionsBody.h"
#include "ZuvexCore/V2/Models/MailFolderListResponse.h"

#include "V2ClientTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;
using console::HttpFault;
using console::RecordedRequest;
using console::Response;
using test::await;
using test::failureOf;

// QTest keeps column values in the meta-type system, so these declarations let both types be data
// columns read back with QFETCH. The macro specialises a Qt template and has to stand at global
// scope, hence the fully qualified names.
Q_DECLARE_METATYPE(zuvex::V2Failure)
Q_DECLARE_METATYPE(zuvex::console::Response)

namespace {

// Builds the error body a failure is expected to carry. An absent message stays nullopt, which is
// distinct from an empty string, and an empty code stands for a reply in which no code was
// recognised. Inside relayTransport a fetched column of the same name hides this function.
V2::APIError body(const QString& code, std::optional<QString> message = std::nullopt)
{
    return V2::APIError(code, std::move(message));
}

// Encodes the real model, with its remaining fields at their defaults, so the reply has the shape
// the client's own decoder expects. The session id matches the s1 in the split routes.
QByteArray proposalJson(const QString& id)
{
    V2::SplitProposal proposal;
    proposal.id = id;
    proposal.sessionId = u"s1"_s;
    return json::encodeBytes(proposal);
}

} // namespace

// One loopback console serves the whole run. Each test sets its replies on it, drives a fresh
// client against it and then reads back what was recorded, so tests stay independent only because
// init() empties the console first.
class TestV2Network : public QObject
{
    Q_OBJECT

    console::TestConsole m_console;

    // Compares the path as it was sent, still percent-encoded and without the query, which is
    // recorded separately. Matches keep the order in which the console recorded them.
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& r : m_console.requests())
            if (r.method == method && r.rawPath == path)
                found.append(r);
        return found;
    }

private Q_SLOTS:
    // A zero from start() means the console is not listening. A failure here makes QTest skip all
    // the test functions, since none can run without it.
    void initTestCase() { QVERIFY(m_console.start() != 0); }

    // QTest runs this before every test function and again before every data row, so a fault or a
    // recorded request from one row cannot reach the next.
    void init()
    {
        // A console that has stopped is started again on the port it had before.
        if (!m_console.isListening())
            QVERIFY(m_console.start(m_console.port()) != 0);
        // Dropping the routes also drops their handlers. Some capture a test's local variables by
        // reference, and those are gone once that test has returned.
        m_console.clearRoutes();
        m_console.clearRequests();
        m_console.clearFaults();
    }

    // Status and body of a non-2xx reply to a read, as the console sends them, to the failure and
    // the text the screens show.
    void replyFailures_data()
    {
        // The text column is compared only for rows that do not expect a decoding failure;
        // decoding rows leave it empty because the end of that text comes from the decoder.
        QTest::addColumn<Response>("reply");
        QTest::addColumn<V2Failure>("expected");
        QTest::addColumn<QString>("text");
        // A missing route is reported by method and path, so this value has to name the very
        // request replyFailures() makes through capabilities().
        const V2Failure missing = V2Failure::routeMissing(u"GET /api/v2/capabilities"_s);
        const QString missingText = u"Сервер ещё не умеет этого — обновите сервер"_s;
        auto raw = [](int status, const QByteArray& bytes) { return Response::bytes(bytes, "application/json", status); };
        // A 404 can mean a missing object or a route the server does not have. A well-formed code
        // in the body selects the first, and the console's message then becomes the text shown.
        // The rows below probe what counts as well-formed: lowercase letters and underscores do,
        // while a capital, digit, hyphen, space or empty code turns the reply into a missing
        // route.
        QTest::newRow("404 not_found with message") << raw(404, R"({"error":"not_found","message":"проект не найден"})")
                                                    << V2Failure::notFound(body(u"not_found"_s, u"проект не найден"_s)) << u"проект не найден"_s;
        QTest::newRow("404 Cyrillic code") << raw(404, R"({"error":"нет_такого"})") << V2Failure::notFound(body(u"нет_такого"_s)) << u"Не найдено на сервере"_s;
        // The first letter is an e followed by the combining accent U+0301, the second a single
        // precomposed character. Both must come through as sent, without normalisation, and the
        // combining mark must not disqualify the code. The literal is not raw because it spells
        // out UTF-8 bytes; each hex escape ends at a character that is not a hex digit.
        QTest::newRow("404 decomposed accent") << raw(404, "{\"error\":\"e\xCC\x81t\xC3\xA9\"}")
                                               << V2Failure::notFound(body(u"e\u0301t\u00e9"_s)) << u"Не найдено на сервере"_s;
        QTest::newRow("404 capital letter") << raw(404, R"({"error":"Not_found"})") << missing << missingText;
        QTest::newRow("404 digit") << raw(404, R"({"error":"e2e"})") << missing << missingText;
        QTest::newRow("404 hyphen") << raw(404, R"({"error":"not-found"})") << missing << missingText;
        QTest::newRow("404 space") << raw(404, R"({"error":"not found"})") << missing << missingText;
        QTest::newRow("404 empty code") << raw(404, R"({"error":""})") << missing << missingText;
        QTest::newRow("404 html") << Response::bytes("<html>nope</html>", "text/html", 404) << missing << missingText;
        QTest::newRow("404 empty body") << raw(404, "") << missing << missingText;
        // A message of the wrong type spoils the whole body, so even the well-formed not_found
        // beside it is not used.
        QTest::newRow("404 message not a string") << raw(404, R"({"error":"not_found","message":3})") << missing << missingText;
        // An empty 409 is still a conflict, and the client supplies the code "conflict" itself.
        // Polling for a session split relies on this, as its tests answer with bodiless 409s.
        QTest::newRow("409 empty") << raw(409, "") << V2Failure::conflict(body(u"conflict"_s)) << u"Уже изменилось — обновите экран"_s;
        // Unlike a 404, a 409 takes a code of any shape, here with capitals and a space, because
        // the status alone already settles the kind of failure.
        QTest::newRow("409 any code") << raw(409, R"({"error":"Busy Now","message":"занято"})")
                                      << V2Failure::conflict(body(u"Busy Now"_s, u"занято"_s)) << u"занято"_s;
        QTest::newRow("400 any code") << raw(400, R"({"error":"Bad Thing"})") << V2Failure::badRequest(body(u"Bad Thing"_s))
                                      << u"Сервер не принял запрос"_s;
        // Without a readable body a 400 is not reported as badRequest: it becomes a server failure
        // with the status and an empty code, and the text falls back to the number.
        QTest::newRow("400 empty: relay mapping") << raw(400, "") << V2Failure::server(400, body(QString()))
                                                  << u"Сервер ответил 400"_s;
        // The status decides alone here. The same body under a 404 would give notFound.
        QTest::newRow("401 any body") << raw(401, R"({"error":"not_found"})") << V2Failure::signedOut()
                                      << u"Срок входа истёк или устройство отвязано — войдите снова"_s;
        QTest::newRow("403 empty") << raw(403, "") << V2Failure::signedOut() << u"Срок входа истёк или устройство отвязано — войдите снова"_s;
        // A code without a message is kept in the failure but not shown; the text names the status
        // instead.
        QTest::newRow("500 snake code") << raw(500, R"({"error":"db_down"})") << V2Failure::server(500, body(u"db_down"_s))
                                        << u"Сервер ответил 500"_s;
        // A phrase is not a code, so it moves into the message and the code stays empty. That is
        // why it appears as the text, while db_down in the row above does not.
        QTest::newRow("500 phrase: relay mapping") << raw(500, R"({"error":"Database Down"})")
                                                   << V2Failure::server(500, body(QString(), u"Database Down"_s)) << u"Database Down"_s;
        QTest::newRow("502 html") << Response::bytes("<html>bad gateway</html>", "text/html", 502)
                                  << V2Failure::server(502, body(QString())) << u"Сервер ответил 502"_s;
        QTest::newRow("503 relay's own code, not snake") << raw(503, R"({"error":"otp_required","method":"totp"})")
                                                         << V2Failure::server(503, body(u"otp_required"_s)) << u"Сервер ответил 503"_s;
        // The capital letter keeps this value from being taken as a code, so it is treated like a
        // phrase and shown as it stands.
        QTest::newRow("422 relay's own code with a digit") << raw(422, R"({"error":"Session_is_remote"})")
                                                           << V2Failure::server(422, body(QString(), u"Session_is_remote"_s)) << u"Session_is_remote"_s;
        // A 2xx reply that does not decode.
        QTest::newRow("200 empty") << raw(200, "") << V2Failure::decoding(QString()) << QString();
        // capabilities() has to return a decoded value, so a success without a body is a failure
        // for it.
        QTest::newRow("204 to a read") << Response::empty(204) << V2Failure::decoding(QString()) << QString();
        // A web page under a success status means the address does not lead to a relay. Leading
        // blanks and a lowercase doctype must not hide it. The 502 page above stays a server
        // failure, since its status is already an error.
        QTest::newRow("200 html with blanks") << Response::bytes("\n  <!doctype html><html></html>", "text/html", 200)
                                              << V2Failure::notRelay()
                                              << u"По этому адресу открывается веб-страница, а не сервер ZUVEX AI. Введите адрес консоли — тот, что открываете в браузере."_s;
    }

    void replyFailures()
    {
        QFETCH(Response, reply);
        QFETCH(V2Failure, expected);
        QFETCH(QString, text);
        // The prefix covers whatever route the call uses, and without times() the fault keeps
        // answering for the rest of the test.
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(reply));
        test::ConsoleClient client(m_console);
        const auto failure = failureOf<V2Failure>(NetworkV2(client.transport).capabilities());
        QVERIFY(failure);
        // Only the kind and the fixed opening of the text are compared here, so a change in the
        // decoder's wording does not break the test.
        if (expected.kind() == V2Failure::Case::decoding) {
            // The decoder's own words follow the fixed part.
            QCOMPARE(failure->kind(), V2Failure::Case::decoding);
            QVERIFY(failure->errorDescription().startsWith(
                u"Сервер ответил в неожиданном виде — возможно, приложение старше сервера. "_s));
            QVERIFY(!failure->text().isEmpty());
        } else {
            QCOMPARE(*failure, expected);
            QCOMPARE(failure->errorDescription(), text);
        }
        // One call makes one request: no failing reply in the table may lead to a silent retry.
        QCOMPARE(m_console.requests().size(), 1);
    }

    // An object without the "projects" key must not pass for a user with no projects. {} fails and
    // the text names the missing key, while {"projects":[]} gives an empty list.
    void listWithoutItsKeyIsDecodingAndEmptyListIsNone()
    {
        test::ConsoleClient client(m_console);
        // Limited to one use, so that the second fault, with the same prefix, answers the second
        // call.
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(Response::json(QJsonObject{})).times(1));
        const auto failure = failureOf<V2Failure>(NetworkV2(client.transport).projects());
        QVERIFY(failure);
        QCOMPARE(failure->kind(), V2Failure::Case::decoding);
        QVERIFY(failure->text().contains(u"projects"_s));
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(Response::json(QJsonObject{{u"projects"_s, QJsonArray{}}})));
        QVERIFY(await(NetworkV2(client.transport).projects()).isEmpty());
    }

    void transportFailures()
    {
        {
            // This client is built with nullopt in place of its sign-in, and the call has to fail
            // before anything reaches the console.
            test::ConsoleClient signedOut(m_console, std::nullopt);
            const auto failure = failureOf<V2Failure>(NetworkV2(signedOut.transport).today());
            QVERIFY(failure);
            QCOMPARE(*failure, V2Failure::signedOut());
            QVERIFY(m_console.requests().isEmpty());
        }
        {
            test::ConsoleClient client(m_console);
            // The connection is dropped without a reply, so there is no status to map. The failure
            // has to be offline, with some detail after the fixed prefix, which the size
            // comparison checks.
            m_console.addFault(HttpFault::prefix("/api/v2/").drop());
            const auto failure = failureOf<V2Failure>(NetworkV2(client.transport).today());
            QVERIFY(failure);
            QVERIFY(failure->isOffline());
            QVERIFY(failure->errorDescription().startsWith(u"Нет связи с сервером: "_s));
            QVERIFY(failure->errorDescription().size() > u"Нет связи с сервером: "_s.size());
        }
    }

    // The relay transport: an upload only for exactly "application/octet-stream" with a body.
    void relayTransport_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<std::optional<QByteArray>>("body");
        QTest::addColumn<std::optional<QString>>("contentType");
        QTest::addColumn<Response>("reply");
        QTest::addColumn<QByteArray>("sentMethod");
        QTest::addColumn<QByteArray>("sentType");
        QTest::addColumn<int>("status");
        // The status is 201 on purpose, as it tells the two paths apart: an ordinary request
        // reports the 201 it received, an upload reports any success here as 200.
        const Response created = Response::json(QJsonObject{{u"file"_s, u"f"_s}}, 201);
        // The type alone does not make an upload. Without a body the request takes the ordinary
        // path, and no Content-Type is sent.
        QTest::newRow("octet-stream without body") << u"POST"_s << std::optional<QByteArray>() << std::optional<QString>(V2Request::binary)
                                                   << Response::empty(204) << "POST"_ba << QByteArray() << 204;
        QTest::newRow("json type is not sent") << u"PUT"_s << std::optional<QByteArray>() << std::optional<QString>(u"application/json"_s)
                                               << Response::empty(204) << "PUT"_ba << QByteArray() << 204;
        // The type is compared exactly, so this spelling takes the ordinary path. The caller's
        // type is then replaced: the body goes out as application/json and the reply's 201 is
        // kept.
        QTest::newRow("letter case differs: ordinary") << u"POST"_s << std::optional<QByteArray>("{}"_ba)
                                                       << std::optional<QString>(u"Application/Octet-Stream"_s) << created << "POST"_ba
                                                       << "application/json"_ba << 201;
        // The upload path ignores the requested method: PUT is recorded as POST, the bytes go
        // unchanged, and 201 comes back as 200.
        QTest::newRow("upload with PUT is posted") << u"PUT"_s << std::optional<QByteArray>("raw"_ba)
                                                   << std::optional<QString>(V2Request::binary) << created << "POST"_ba
                                                   << "application/octet-stream"_ba << 200;
        // On the ordinary path an error status is returned as a plain reply, not thrown, which
        // leaves it to NetworkV2 to choose the failure. Uploads differ, as uploadRefusals shows.
        QTest::newRow("ordinary 500 is a status") << u"GET"_s << std::optional<QByteArray>() << std::optional<QString>()
                                                  << Response::error(500, u"db_down"_s) << "GET"_ba << QByteArray() << 500;
        QTest::newRow("ordinary 404 is a status") << u"DELETE"_s << std::optional<QByteArray>() << std::optional<QString>()
                                                  << Response::error(404, u"x"_s) << "DELETE"_ba << QByteArray() << 404;
    }

    void relayTransport()
    {
        QFETCH(QString, method);
        QFETCH(std::optional<QByteArray>, body);
        QFETCH(std::optional<QString>, contentType);
        QFETCH(Response, reply);
        QFETCH(QByteArray, sentMethod);
        QFETCH(QByteArray, sentType);
        QFETCH(int, status);
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(reply));
        test::ConsoleClient client(m_console);
        // The path arrives already encoded and must go out byte for byte. Decoding would turn
        // a%2Fb%25 into a/b%, adding a segment, and encoding again would give a%252Fb%2525. The
        // query is given unencoded, so "v w" becomes v%20w and not v+w.
        const V2Transport::Reply got = await(client.transport->send(
            V2Request{method, u"/api/v2/x/a%2Fb%25"_s, {{u"k"_s, u"v w"_s}}, body, contentType}));
        QCOMPARE(got.status, status);
        QCOMPARE(got.data, reply.body);
        // value(0) gives an empty record when nothing was sent, so the comparisons below fail
        // instead of reading past the end of the list.
        const RecordedRequest r = m_console.requests().value(0);
        QCOMPARE(r.method, sentMethod);
        QCOMPARE(r.rawPath, "/api/v2/x/a%2Fb%25"_ba);
        QCOMPARE(r.rawQuery, "k=v%20w"_ba);
        QCOMPARE(r.header("Content-Type"), sentType);
        QCOMPARE(r.body, body.value_or(QByteArray()));
    }

    void uploadRefusals_data()
    {
        QTest::addColumn<Response>("reply");
        QTest::addColumn<V2Failure>("expected");
        // The console's code "anything" is dropped and not_found put in its place, whereas an
        // ordinary call would have kept it.
        QTest::newRow("404") << Response::error(404, u"anything"_s) << V2Failure::notFound(body(u"not_found"_s));
        QTest::newRow("401") << Response::error(401, u"x"_s) << V2Failure::signedOut();
        QTest::newRow("500") << Response::json(QJsonObject{{u"message"_s, u"диск полон"_s}}, 500)
                             << V2Failure::server(500, body(QString(), u"диск полон"_s));
    }

    // An upload's refusal comes from the relay client's own mapping.
    void uploadRefusals()
    {
        QFETCH(Response, reply);
        QFETCH(V2Failure, expected);
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(reply));
        test::ConsoleClient client(m_console);
        // The bytes make this a real upload, so a refusal is thrown below NetworkV2 and has to
        // reach the caller as the same V2Failure type other operations use.
        const auto failure = failureOf<V2Failure>(NetworkV2(client.transport).uploadDispatchFile(u"a"_s, "x"_ba));
        QVERIFY(failure);
        QCOMPARE(*failure, expected);
    }

    // Each reply here differs from what was sent or asked for, so a method that echoed its
    // arguments would fail.
    void resultsComeFromTheReply()
    {
        test::ConsoleClient client(m_console);
        NetworkV2 v2(client.transport);
        // An empty list is sent and two directions come back; the caller gets the two.
        m_console.addFault(HttpFault::prefix("/api/v2/projects/p1/directions").respond(
            Response::json(QJsonObject{{u"directions"_s, QJsonArray{u"web"_s, u"ios"_s}}})));
        QCOMPARE(await(v2.saveDirections(u"p1"_s, {})), (QList<QString>{u"web"_s, u"ios"_s}));

        // The reply names account "other" although "acc" was asked for. The folder is still
        // returned, so the account id in the reply is not checked.
        m_console.addFault(HttpFault::prefix("/api/v2/mail/").respond(Response::json(
            QJsonObject{{u"accountId"_s, u"other"_s}, {u"folders"_s, QJsonArray{json::encode(V2::MailFolder{})}}})));
        QCOMPARE(await(v2.mailFolders(u"acc"_s)).size(), 1);

        // The two flags disagree on purpose: the result is "present", while "ok" only says that
        // the call succeeded.
        m_console.addFault(HttpFault::prefix("/api/v2/presence").respond(Response::json(QJsonObject{{u"ok"_s, true}, {u"present"_s, false}})));
        QCOMPARE(await(v2.presence(V2::PresenceBeat{})), false);

        // Over the relay client itself, and in copies that share its transport.
        const NetworkV2 overRelay(*client.api);
        // Copies share one transport, which the pointer comparison proves. The directions fault
        // from above is still active, so the call through a further copy answers with its two
        // entries, whatever was sent.
        const NetworkV2 copy = overRelay;
        QCOMPARE(copy.transport(), overRelay.transport());
        QVERIFY(!await(NetworkV2(copy).saveDirections(u"p1"_s, {u"x"_s})).isEmpty());
    }

    // A write the console answers with {"ok": false} did not happen: it fails, with the console's words.
    void notOkIsAFailure_data()
    {
        // The number selects the call in the switch of notOkIsAFailure(), so the two have to be
        // changed together.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<V2Failure>("expected");
        // When the console gives no code, the client fills in not_ok and treats the refusal as a
        // bad request, although the HTTP status was a success.
        const V2Failure plain = V2Failure::badRequest(body(u"not_ok"_s));
        QTest::newRow("completeTodo") << 0 << R"({"ok":false})"_ba << plain;
        // The console's own code takes part in choosing the kind: item_not_found gives notFound,
        // not badRequest, and the message is kept.
        QTest::newRow("completeTodo, console's code") << 0 << R"({"ok":false,"error":"item_not_found","message":"уже нет"})"_ba
                                                      << V2Failure::notFound(body(u"item_not_found"_s, u"уже нет"_s));
        QTest::newRow("unregisterDevice") << 1 << R"({"ok":false})"_ba << plain;
        // "ok" is judged before "present", so the true here must not be returned as a result.
        QTest::newRow("presence") << 2 << R"({"ok":false,"present":true})"_ba << plain;
        // A message without a code keeps its words and receives the code not_ok.
        QTest::newRow("setMailFlags") << 3 << R"({"ok":false,"message":"ящик только для чтения"})"_ba
                                      << V2Failure::badRequest(body(u"not_ok"_s, u"ящик только для чтения"_s));
        QTest::newRow("moveMail") << 4 << R"({"ok":false})"_ba << plain;
        // A missing "ok" counts neither as success nor as refusal: the reply does not have the
        // expected shape.
        QTest::newRow("completeTodo, no ok: decoding") << 0 << R"({"done":true})"_ba << V2Failure::decoding(QString());
    }

    void notOkIsAFailure()
    {
        QFETCH(int, operation);
        QFETCH(QByteArray, reply);
        QFETCH(V2Failure, expected);
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(Response::bytes(reply, "application/json")));
        test::ConsoleClient client(m_console);
        NetworkV2 v2(client.transport);
        std::optional<V2Failure> failure;
        // A number without a case leaves the failure empty, and the check after the switch then
        // stops the row.
        switch (operation) {
        case 0: failure = failureOf<V2Failure>(v2.completeTodo(u"t1"_s)); break;
        case 1: failure = failureOf<V2Failure>(v2.unregisterDevice()); break;
        case 2: failure = failureOf<V2Failure>(v2.presence(V2::PresenceBeat{})); break;
        case 3: failure = failureOf<V2Failure>(v2.setMailFlags(u"a"_s, u"m"_s, V2::MailFlagsRequest{})); break;
        case 4: failure = failureOf<V2Failure>(v2.moveMail(u"a"_s, u"m"_s, u"Trash"_s)); break;
        }
        QVERIFY(failure);
        if (expected.kind() == V2Failure::Case::decoding)
            QCOMPARE(failure->kind(), V2Failure::Case::decoding);
        else
            QCOMPARE(*failure, expected);
    }

    void checkImage_data()
    {
        QTest::addColumn<Response>("reply");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        // The result separates "no image" from "an image with no bytes". An empty 200 gives a
        // present but empty array, and a 404 gives nullopt, with or without a code. serverData()
        // treats an empty body differently.
        QTest::newRow("picture") << Response::bytes("\x89PNG", "image/png") << std::optional<QByteArray>("\x89PNG"_ba);
        QTest::newRow("empty picture") << Response::bytes("", "image/png") << std::optional<QByteArray>(QByteArray());
        QTest::newRow("404 with a code") << Response::error(404, u"not_found"_s) << std::optional<QByteArray>();
        QTest::newRow("404 plain") << Response::bytes("nope", "text/plain", 404) << std::optional<QByteArray>();
    }

    void checkImage()
    {
        QFETCH(Response, reply);
        QFETCH(std::optional<QByteArray>, expected);
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(reply));
        test::ConsoleClient client(m_console);
        QCOMPARE(await(NetworkV2(client.transport).checkImage(u"f1"_s, 0)), expected);
    }

    // Only a missing image is turned into "nothing". A 500 has to stay a failure, or an outage
    // would look like a check without a picture.
    void checkImageServerErrorFails()
    {
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(Response::error(500, u"db_down"_s)));
        test::ConsoleClient client(m_console);
        const auto failure = failureOf<V2Failure>(NetworkV2(client.transport).checkImage(u"f1"_s, 0));
        QVERIFY(failure);
        QCOMPARE(*failure, V2Failure::server(500, body(u"db_down"_s)));
    }

    // Identifiers "." and ".." are written %2E and %2E%2E, and such a path, which would lose its
    // segment on the way, is refused before anything is sent.
    void dotSegmentsAreNeverSent_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("dot") << u"."_s;
        QTest::newRow("dot dot") << u".."_s;
    }

    void dotSegmentsAreNeverSent()
    {
        QFETCH(QString, id);
        // The path builder itself does not refuse. It escapes ".." to give
        // /api/v2/projects/%2E%2E/archive, but URL rules read %2E%2E as a climb, which would leave
        // /api/v2/archive. The refusal comes later, when the call is made.
        QCOMPARE(NetworkV2::path({u"projects"_s, id, u"archive"_s}),
                 u"/api/v2/projects/"_s + (id == "."_L1 ? u"%2E"_s : u"%2E%2E"_s) + u"/archive"_s);
        test::ConsoleClient client(m_console);
        const auto failure = failureOf<V2Failure>(NetworkV2(client.transport).archiveProject(id));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), V2Failure::Case::badRequest);
        QCOMPARE(failure->errorDescription(),
                 u"Запрос не отправлен: адрес в нём потерял бы часть пути по дороге к серверу"_s);
        QVERIFY(m_console.requests().isEmpty());
    }

    void unencodableBodyIsNeverSent()
    {
        test::ConsoleClient client(m_console);
        V2::PlanSaveRequest plan;
        // JSON has no way to write infinity, so encoding this plan has to fail.
        plan.estimatePercent = std::numeric_limits<double>::infinity();
        bool refused = false;
        try {
            await(NetworkV2(client.transport).savePlan(u"f1"_s, plan));
        } catch (const JsonEncodeError&) {
            // The refusal is a JsonEncodeError, not a V2Failure, so code that catches only
            // V2Failure does not see it.
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(m_console.requests().isEmpty());
    }

    void pathsAndQueries()
    {
        // Each list entry is one segment, so a slash inside it is escaped and cannot start
        // another. An empty list leaves the bare prefix, and an empty last entry leaves a trailing
        // slash.
        QCOMPARE(NetworkV2::path({u"projects"_s, u"a/b c"_s}), u"/api/v2/projects/a%2Fb%20c"_s);
        QCOMPARE(NetworkV2::path({}), u"/api/v2/"_s);
        QCOMPARE(NetworkV2::path({u"a"_s, QString()}), u"/api/v2/a/"_s);
        // These characters may stand in a path segment as they are. The next two rows show what is
        // escaped: delimiters, the percent sign and the space, and other letters byte by byte in
        // UTF-8, so one Cyrillic letter gives two escapes.
        QCOMPARE(NetworkV2::path({u":=+&@!$'()*,-._~"_s}), u"/api/v2/:=+&@!$'()*,-._~"_s);
        QCOMPARE(NetworkV2::path({u";?#% "_s}), u"/api/v2/%3B%3F%23%25%20"_s);
        QCOMPARE(NetworkV2::path({u"ж"_s}), u"/api/v2/%D0%B6"_s);
        // An absent value drops the parameter altogether, while an empty string keeps it with an
        // empty value. The rest stay in the order given.
        const QList<QueryItem> items = NetworkV2::queryItems({{u"project"_s, std::nullopt}, {u"state"_s, u"done"_s}, {u"q"_s, QString()}});
        QCOMPARE(items, (QList<QueryItem>{{u"state"_s, u"done"_s}, {u"q"_s, QString()}}));
    }

    // ---- the session split, on a fake clock

    void splitPollsUntilAProposal()
    {
        // Counts the polls. The first three get a 409, which means "not ready yet", and the fourth
        // gets the proposal.
        int gets = 0;
        m_console.route("POST", u"/api/v2/sessions/s1/split"_s,
                        [](const RecordedRequest&) { return Response::json(QJsonObject{{u"running"_s, true}}); });
        m_console.route("GET", u"/api/v2/sessions/s1/split"_s, [&](const RecordedRequest&) {
            return ++gets <= 3 ? Response::error(409, u"not_ready"_s)
                               : Response::bytes(proposalJson(u"sp1"_s), "application/json");
        });
        test::ConsoleClient client(m_console);
        FakeClock clock;
        NetworkV2 v2(client.transport, &clock);

        std::optional<V2::SplitProposal> proposal;
        bool done = false;
        // The lambda needs a name that outlives the coroutine: its captures live in the lambda
        // object, not in the coroutine frame, and are used after each suspension.
        auto runner = [&]() -> QCoro::Task<void> {
            auto splitting = v2.proposeSplit(u"s1"_s);
            proposal = co_await splitting;
            done = true;
        };
        // The task runs up to its first suspension at once and then goes on from the event loop,
        // so the test can move the clock while the call is in progress.
        QCoro::Task<void> running = runner();
        // The first poll follows the start without a pause, so one GET is recorded while the clock
        // still shows 0. Each round then checks that a poll has ended in a pause and moves the
        // clock by 2999 ms and 1 ms, three seconds in all.
        for (int wait = 1; wait <= 3; ++wait) {
            QVERIFY(test::runUntil([&] { return clock.pending() == 1; })); // paused after a conflict
            QCOMPARE(gets, wait);
            clock.advance(2999ms);
            QCOMPARE(gets, wait); // the pause is taken in full
            clock.advance(1ms);
        }
        QTRY_VERIFY(done);
        QCOMPARE(proposal->id, u"sp1"_s);
        // Three conflicts and one proposal make four polls with three pauses between them, hence
        // 9000 ms. The split is started once, however often it is polled, and its POST has no
        // body.
        QCOMPARE(gets, 4);
        QCOMPARE(clock.now(), 9000ms);
        QCOMPARE(requestsTo("POST", "/api/v2/sessions/s1/split").size(), 1);
        QVERIFY(requestsTo("POST", "/api/v2/sessions/s1/split").first().body.isEmpty());
    }

    // The wait has a limit even if the console answers 409 for good. An empty object is enough to
    // count as a started split.
    void splitEndsAfterThreeMinutes()
    {
        m_console.route("POST", u"/api/v2/sessions/s1/split"_s, [](const RecordedRequest&) { return Response::json(QJsonObject{}); });
        m_console.route("GET", u"/api/v2/sessions/s1/split"_s, [](const RecordedRequest&) { return Response::empty(409); });
        test::ConsoleClient client(m_console);
        FakeClock clock;
        NetworkV2 v2(client.transport, &clock);
        std::optional<V2Failure> failure;
        auto runner = [&]() -> QCoro::Task<void> {
            try {
                auto splitting = v2.proposeSplit(u"s1"_s);
                co_await splitting;
            } catch (const V2Failure& f) {
                failure = f;
            }
        };
        QCoro::Task<void> running = runner();
        while (!failure) {
            // Both conditions are needed: after the last pause the call fails without asking for
            // another, and waiting for a pause alone would time out.
            QVERIFY(test::runUntil([&] { return failure || clock.pending() == 1; }));
            if (!failure)
                clock.advance(3s);
        }
        // Running out of time is reported as offline, with a text of its own, and not as the last
        // conflict received.
        QCOMPARE(*failure, V2Failure::offline(u"раскладка не успела за три минуты — откройте экран ещё раз позже"_s));
        QCOMPARE(clock.now(), 180s);
        // Polls fall at 0, 3, 6 and so on up to 177 seconds, which makes 60. The pause after the
        // last one ends at 180 seconds, and the call gives up there without a 61st.
        QCOMPARE(requestsTo("GET", "/api/v2/sessions/s1/split").size(), 60);
    }

    void splitStopsAtOnce_data()
    {
        QTest::addColumn<Response>("start");
        QTest::addColumn<Response>("poll");
        QTest::addColumn<int>("gets");
        QTest::addColumn<int>("expectedCase");
        // A 409 means "wait" only as the answer to a poll. As the answer to the start it is an
        // ordinary conflict, and no poll follows. Where no poll is expected, the poll column is
        // just a filler.
        QTest::newRow("start refused with 409") << Response::empty(409) << Response::empty(200) << 0 << int(V2Failure::Case::conflict);
        QTest::newRow("start answered with nothing") << Response::bytes("", "application/json") << Response::empty(200) << 0
                                                     << int(V2Failure::Case::decoding);
        // Any of these answers to a poll ends the wait at the first GET, since a conflict alone is
        // a reason to ask again.
        QTest::newRow("poll answered 404") << Response::json(QJsonObject{}) << Response::error(404, u"not_found"_s) << 1
                                           << int(V2Failure::Case::notFound);
        QTest::newRow("poll answered 401") << Response::json(QJsonObject{}) << Response::empty(401) << 1
                                           << int(V2Failure::Case::signedOut);
    }

    void splitStopsAtOnce()
    {
        QFETCH(Response, start);
        QFETCH(Response, poll);
        QFETCH(int, gets);
        QFETCH(int, expectedCase);
        m_console.route("POST", u"/api/v2/sessions/s1/split"_s, [start](const RecordedRequest&) { return start; });
        m_console.route("GET", u"/api/v2/sessions/s1/split"_s, [poll](const RecordedRequest&) { return poll; });
        test::ConsoleClient client(m_console);
        FakeClock clock;
        // Nothing moves this clock, so a call that paused before failing would not finish by
        // itself. The zero time checked below confirms that no pause was taken.
        const auto failure = failureOf<V2Failure>(NetworkV2(client.transport, &clock).proposeSplit(u"s1"_s));
        QVERIFY(failure);
        QCOMPARE(int(failure->kind()), expectedCase);
        QCOMPARE(requestsTo("GET", "/api/v2/sessions/s1/split").size(), gets);
        QCOMPARE(clock.now(), 0ms);
    }

    void splitCancelledInItsPause()
    {
        m_console.route("POST", u"/api/v2/sessions/s1/split"_s, [](const RecordedRequest&) { return Response::json(QJsonObject{}); });
        m_console.route("GET", u"/api/v2/sessions/s1/split"_s, [](const RecordedRequest&) { return Response::empty(409); });
        test::ConsoleClient client(m_console);
        FakeClock clock;
        CancellationToken cancel;
        // The token is handed over at construction, so it covers the operations of this client,
        // and the test keeps its own handle to trigger it.
        NetworkV2 v2(client.transport, &clock, cancel);
        bool cancelled = false;
        bool otherFailure = false;
        auto runner = [&]() -> QCoro::Task<void> {
            try {
                auto splitting = v2.proposeSplit(u"s1"_s);
                // Cancellation arrives as a type of its own, so a caller can tell it from a failed
                // request. The catch-all makes any other exception visible instead of losing it in
                // the task.
                co_await splitting;
            } catch (const NetworkV2::Cancelled&) {
                cancelled = true;
            } catch (...) {
                otherFailure = true;
            }
        };
        QCoro::Task<void> running = runner();
        // Cancelling has to wait until the pause has begun, otherwise the test would interrupt a
        // request instead. The clock is not moved afterwards, so it is the token that wakes the
        // call, and the single GET shows that no poll follows.
        QTRY_COMPARE(clock.pending(), 1);
        cancel.cancel();
        QTRY_VERIFY(cancelled);
        QVERIFY(!otherFailure);
        QCOMPARE(requestsTo("GET", "/api/v2/sessions/s1/split").size(), 1);
    }

    // ---- fetching by address: only the console's own /api/v2/ routes

    void serverDataRefusesOutsideAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("absolute URL") << u"https://avatars.example/u/1.png"_s;
        // The path part looks right, but two leading slashes make the first piece a host name, so
        // a check for "/api/v2/" somewhere in the address would not be enough.
        QTest::newRow("host-relative") << u"//avatars.example/api/v2/x"_s;
        QTest::newRow("scheme without host") << u"http:/api/v2/x"_s;
        QTest::newRow("other route") << u"/api/sessions/s1/events"_s;
        QTest::newRow("not absolute") << u"api/v2/x"_s;
        QTest::newRow("climbing") << u"/api/v2/../sessions"_s;
        // Escaped dots climb just as plain ones do, so the check has to see through the escapes.
        QTest::newRow("escaped climbing") << u"/api/v2/%2E%2E/sessions"_s;
        // Two dots in a row are refused even inside a name, where they would not climb. The rule
        // is stricter than it needs to be for paths and has no exceptions to reason about.
        QTest::newRow("dots anywhere") << u"/api/v2/files/a..b"_s;
        QTest::newRow("dot segment") << u"/api/v2/./x"_s;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s;
    }

    void serverDataRefusesOutsideAddresses()
    {
        QFETCH(QString, url);
        test::ConsoleClient client(m_console);
        const auto failure = failureOf<V2Failure>(NetworkV2(client.transport).serverData(url));
        QVERIFY(failure);
        // Every refused address gives the same failure, whatever the reason, and nothing reaches
        // the console.
        QCOMPARE(*failure, refusedPathFailure());
        QCOMPARE(failure->kind(), V2Failure::Case::badRequest);
        QVERIFY(m_console.requests().isEmpty());
    }

    void serverData_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Response>("reply");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        QTest::newRow("bytes") << u"/api/v2/sections/s1/picture"_s << Response::bytes("img", "image/png")
                               << "/api/v2/sections/s1/picture"_ba << ""_ba << std::optional<QByteArray>("img"_ba);
        // The address is already encoded and is passed on unchanged. Decoding %2F would split the
        // account into two segments, and the query keeps its order and its %20.
        QTest::newRow("escaped slash kept, query passed on") << u"/api/v2/mail/a%2Fb/avatar?size=64&x=a%20b"_s
                                                             << Response::bytes("img", "image/png") << "/api/v2/mail/a%2Fb/avatar"_ba
                                                             << "size=64&x=a%20b"_ba << std::optional<QByteArray>("img"_ba);
        // An empty body counts as nothing here, unlike in checkImage(), where it is a present but
        // empty picture. Both kinds of 404 also give nullopt.
        QTest::newRow("empty body: nothing") << u"/api/v2/x"_s << Response::bytes("", "image/png") << "/api/v2/x"_ba << ""_ba
                                             << std::optional<QByteArray>();
        QTest::newRow("404 with code: nothing") << u"/api/v2/x"_s << Response::error(404, u"not_found"_s) << "/api/v2/x"_ba << ""_ba
                                                << std::optional<QByteArray>();
        QTest::newRow("404 plain: nothing") << u"/api/v2/x"_s << Response::bytes("no", "text/plain", 404) << "/api/v2/x"_ba << ""_ba
                                            << std::optional<QByteArray>();
    }

    void serverData()
    {
        QFETCH(QString, url);
        QFETCH(Response, reply);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(std::optional<QByteArray>, expected);
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(reply));
        test::ConsoleClient client(m_console);
        QCOMPARE(await(NetworkV2(client.transport).serverData(url)), expected);
        const RecordedRequest r = m_console.requests().value(0);
        QCOMPARE(r.method, "GET"_ba);
        QCOMPARE(r.rawPath, path);
        QCOMPARE(r.rawQuery, query);
        // A read has no body, so it must not announce a type for one.
        QVERIFY(!r.hasHeader("Content-Type"));
    }

    // As with checkImage(), a missing resource is an answer but a server error is not, so a 500 is
    // thrown and not returned as nullopt.
    void serverDataServerErrorFails()
    {
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(Response::error(500, u"db_down"_s)));
        test::ConsoleClient client(m_console);
        const auto failure = failureOf<V2Failure>(NetworkV2(client.transport).serverData(u"/api/v2/x"_s));
        QVERIFY(failure);
        QCOMPARE(*failure, V2Failure::server(500, body(u"db_down"_s)));
    }

    // The plain-text 404 carries no code, so it is read as a missing route. The failure names the
    // request as it was sent, with the space in "a b" written as %20.
    void customSectionMissingNamesTheRequest()
    {
        m_console.addFault(HttpFault::prefix("/api/v2/").respond(Response::bytes("not here", "text/plain", 404)));
        test::ConsoleClient client(m_console);
        const auto failure = failureOf<V2Failure>(NetworkV2(client.transport).customSection(u"a b"_s));
        QVERIFY(failure);
        QCOMPARE(*failure, V2Failure::routeMissing(u"GET /api/v2/sections/a%20b"_s));
    }
};

// Runs the tests under a core application without a GUI; its event loop is what drives the
// loopback sockets and the coroutines. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestV2Network)
#include "tst_v2_network.moc"
