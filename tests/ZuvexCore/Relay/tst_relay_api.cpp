/*
 * Drives a relay client over real HTTP against a console that the test itself controls. A test
 * usually registers routes, and sometimes faults, on the console, awaits a client call, then
 * checks the request the console recorded or the RelayError the call ended in. The console runs
 * for the whole class, while init() empties its routes, requests and faults and makes a new fake
 * clock and session, so one test does not see another's traffic. Session timeouts follow the fake
 * clock; console delays and the network itself run in real time.
 */
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Clock.h"

#include "support/TestSupport.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/TestConsole.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;
using console::RecordedRequest;
using console::Response;

namespace {

// QCoro::waitFor hangs on a task that throws; the shared wait rethrows instead.
using zuvex::test::await;

} // namespace

using ConsoleCall = std::function<QCoro::Task<void>(zuvex::RelayAPI*)>;

// The tables below carry errors, answers and even callables in QVariant cells, and each of these
// types needs a metatype for that.
Q_DECLARE_METATYPE(zuvex::RelayError)
Q_DECLARE_METATYPE(zuvex::RelayError::Case)
Q_DECLARE_METATYPE(ConsoleCall)
Q_DECLARE_METATYPE(zuvex::console::Response)

class TestRelayApi : public QObject
{
    Q_OBJECT

    console::TestConsole m_console;
    // Declared before the session, which gets a raw pointer to it: members are destroyed in
    // reverse order, so at the end the session goes first.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<UrlSession> m_session;

    // The address has a path of its own, /relay, so the tests also show that it is kept in front
    // of each call's path. It can be built only once the console has started and has an address.
    RelayEndpoint endpoint() const { return *RelayEndpoint::fromAddress(m_console.baseUrl() + u"/relay"_s); }
    // Three states matter here: a token, an empty token, which is still sent, and no token at all,
    // which makes authorised calls fail. The client borrows the session by pointer and must not
    // outlive it.
    std::unique_ptr<RelayAPI> client(std::optional<QString> token = u"tok-1"_s)
    {
        return std::make_unique<RelayAPI>(endpoint(), token, m_session.get());
    }
    // Gives a blank record when nothing has arrived, so a check for a missing header should stand
    // beside one that proves the request came.
    RecordedRequest lastRequest() const
    {
        const auto all = m_console.requests();
        return all.isEmpty() ? RecordedRequest{} : all.last();
    }

private Q_SLOTS:
    // start() returns the port, and zero means that it failed. One console serves all the tests.
    void initTestCase() { QVERIFY(m_console.start() != 0); }

    // Qt Test calls this before each test function and each table row, so rows start clean too.
    void init()
    {
        m_console.clearRoutes();
        m_console.clearRequests();
        m_console.clearFaults();
        m_clock = std::make_unique<FakeClock>();
        // The first limit is for a time without data, the second for the whole transfer;
        // stalledTransferTimesOut sets its own pair.
        m_session = std::make_unique<UrlSession>(UrlSession::Timeouts{15s, 45s}, m_clock.get());
    }

    void requestSendsTokenPathQueryAndBody()
    {
        // Two placeholders are needed because the slash inside the id stays a separator: "a b/ж%"
        // fills two path segments.
        m_console.route("PATCH", u"/relay/api/sessions/{a}/{b}/events"_s, [](const RecordedRequest&) {
            return Response::json(QJsonObject{{u"ok"_s, true}}, 500);
        });
        auto api = client();
        // The generic request returns its reply whatever the status, so the 500 arrives as a value
        // and not as an exception.
        const RelayAPI::Reply reply = await(api->request(
            u"/api/sessions/"_s + RelayAPI::pathId(u"a b/ж%"_s) + u"/events"_s, "PATCH",
            {{u"since"_s, u"5 +&="_s}, {u"flag"_s, std::nullopt}}, "{\"x\":1}"_ba));
        QCOMPARE(reply.status, 500);
        QCOMPARE(test::parseJson(reply.body), QJsonValue(QJsonObject{{u"ok"_s, true}}));
        const RecordedRequest r = lastRequest();
        QCOMPARE(r.method, "PATCH"_ba);
        // The space becomes %20, the letter its two UTF-8 bytes %D0%B6, and the percent sign %25;
        // the slash is left alone.
        QCOMPARE(r.rawPath, "/relay/api/sessions/a%20b/%D0%B6%25/events"_ba);
        // A space in the query is %20 and not a plus, while a real plus is escaped to %2B so that
        // no server reads it as a space. A parameter without a value is sent as a bare name with
        // no equals sign.
        QCOMPARE(r.rawQuery, "since=5%20%2B%26%3D&flag"_ba);
        QCOMPARE(r.header("Authorization"), "Bearer tok-1"_ba);
        QCOMPARE(r.header("Content-Type"), "application/json"_ba);
        QCOMPARE(r.body, "{\"x\":1}"_ba);
    }

    void noBodyMeansNoContentType()
    {
        m_console.route("GET", u"/relay/api/projects"_s, [](const RecordedRequest&) { return Response::empty(204); });
        m_console.route("POST", u"/relay/api/x"_s, [](const RecordedRequest&) { return Response::empty(204); });
        auto api = client(QString()); // an empty token is still a token
        // The path has no leading slash here and still reaches /relay/api/projects.
        QCOMPARE(await(api->request(u"api/projects"_s, "GET")).status, 204);
        QVERIFY(!lastRequest().hasHeader("Content-Type"));
        // "Bearer " with nothing after it; HTTP drops the trailing space as optional white space.
        QCOMPARE(lastRequest().header("Authorization"), "Bearer"_ba);
        // An empty query and no query differ by a lone question mark, so both are checked.
        QVERIFY(lastRequest().rawQuery.isEmpty() && !lastRequest().hasQuery);
        // No body at all must also mean no Content-Type, even for a POST.
        await(api->sendJSON(u"/api/x"_s, "POST", std::nullopt));
        QVERIFY(!lastRequest().hasHeader("Content-Type"));
        QVERIFY(lastRequest().body.isEmpty());
    }

    void withoutTokenNothingIsSent()
    {
        auto api = client(std::nullopt);
        // Each kind of operation is tried once, since the token check must hold for every way into
        // the client.
        for (auto error : {test::failureOf<RelayError>(api->request(u"/api/projects"_s, "GET")),
                           test::failureOf<RelayError>(api->upload(u"/api/files"_s, {}, "abc"_ba)),
                           test::failureOf<RelayError>(api->sendJSON(u"/api/x"_s, "POST", RelayAPI::TextBody{{u"a"_s, u"b"_s}})),
                           test::failureOf<RelayError>(api->fetch<JSONValue>(u"/api/x"_s)),
                           test::failureOf<RelayError>(api->command(u"/api/x"_s, "DELETE"))}) {
            QVERIFY(error);
            QVERIFY(*error == RelayError::unauthorized());
        }
        // The error has to be raised before anything goes out; a 401 from the console would look
        // the same to the caller but leave a record here.
        QVERIFY(m_console.requests().isEmpty());
    }

    void unauthorizedCommandSendsNoToken_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::newRow("client holds a token") << std::optional<QString>(u"tok-1"_s);
        QTest::newRow("client without a token") << std::optional<QString>();
    }

    void unauthorizedCommandSendsNoToken()
    {
        QFETCH(std::optional<QString>, token);
        m_console.route("PUT", u"/relay/api/open"_s, [](const RecordedRequest&) { return Response::empty(204); });
        auto api = client(token);
        // The last argument turns authorisation off. The call then works without a token, and a
        // token the client does hold is not sent.
        await(api->sendJSON(u"/api/open"_s, "PUT", RelayAPI::TextBody{{u"a"_s, u"1"_s}, {u"b"_s, u"ж"_s}}, false));
        QCOMPARE(m_console.requests().size(), 1);
        QVERIFY(!lastRequest().hasHeader("Authorization"));
        QCOMPARE(lastRequest().header("Content-Type"), "application/json"_ba);
        QCOMPARE(lastRequest().json(), QJsonValue(QJsonObject{{u"a"_s, u"1"_s}, {u"b"_s, u"ж"_s}}));
        // Authorised by default.
        if (token) {
            // Runs only for the row with a token, because the default call without one would end
            // in unauthorized.
            await(api->sendJSON(u"/api/open"_s, "PUT", std::nullopt));
            QCOMPARE(lastRequest().header("Authorization"), "Bearer tok-1"_ba);
        }
    }

    void commandsAcceptAny2xx_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("204 empty") << 204 << QByteArray();
        // Commands judge by the status alone: a body that is not JSON must not turn a success into
        // a decoding error.
        QTest::newRow("200 any body") << 200 << "<html>not json"_ba;
        QTest::newRow("201 json") << 201 << "{\"x\":1}"_ba;
    }

    void commandsAcceptAny2xx()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Captures by value, because the console keeps the handler and runs it later.
        m_console.route("POST", u"/relay/api/cmd"_s, [=](const RecordedRequest&) {
            return Response::bytes(body, "text/plain", status);
        });
        auto api = client();
        await(api->sendJSON(u"/api/cmd"_s, "POST", RelayAPI::TextBody{}));
        await(api->command(u"/api/cmd"_s, "POST", "{}"_ba));
        // Counts the arrivals, so that success cannot come from a call that sent nothing.
        QCOMPARE(m_console.requests().size(), 2);
    }

    // Every failure the wire can produce ends in its RelayError, whichever generic operation ran.
    void failuresMapToRelayErrors_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<RelayError>("expected");
        // This code in the body selects an error of its own in place of the general server error
        // for the status.
        QTest::newRow("409 session_is_remote") << Response::error(409, u"session_is_remote"_s) << RelayError::sessionIsRemote();
        // The status decides here; the code in the body makes no difference to the resulting
        // error.
        QTest::newRow("401") << Response::error(401, u"token_revoked"_s) << RelayError::unauthorized();
        QTest::newRow("404") << Response::json(QJsonObject{{u"message"_s, u"x"_s}}, 404) << RelayError::notFound();
        // A plain text body gives no message, so the error holds the status and an empty string,
        // not the raw text.
        QTest::newRow("413 upload too big") << Response::bytes("Payload Too Large", "text/plain", 413)
                                            << RelayError::server(413, QString());
        // When the body has both a code and a message, the message is the one kept for the user.
        QTest::newRow("500 message") << Response::json(QJsonObject{{u"error"_s, u"boom"_s}, {u"message"_s, u"Упало"_s}}, 500)
                                     << RelayError::server(500, u"Упало"_s);
    }

    void failuresMapToRelayErrors()
    {
        QFETCH(Response, answer);
        QFETCH(RelayError, expected);
        // The star matches any method, since the four operations below use POST, GET and DELETE on
        // the same path.
        m_console.route("*", u"/relay/api/thing"_s, [=](const RecordedRequest&) { return answer; });
        auto api = client();
        for (auto error : {test::failureOf<RelayError>(api->upload(u"/api/thing"_s, {}, "x"_ba)),
                           test::failureOf<RelayError>(api->sendJSON(u"/api/thing"_s, "POST", std::nullopt)),
                           test::failureOf<RelayError>(api->fetch<JSONValue>(u"/api/thing"_s)),
                           test::failureOf<RelayError>(api->command(u"/api/thing"_s, "DELETE"))}) {
            QVERIFY(error);
            // The messages are compared first because QCOMPARE prints both of them; the equality
            // below then covers the rest of the error.
            QCOMPARE(error->readableMessage(), expected.readableMessage());
            QVERIFY(*error == expected);
        }
        // The generic request hands the refusal back instead.
        QCOMPARE(await(api->request(u"/api/thing"_s, "GET")).status, answer.status);
    }

    void answersThatDoNotDecode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<RelayError::Case>("kind");
        using C = RelayError::Case;
        // Blank space before the markup must not hide it: the answer is still known as a web page,
        // such as a login form, and not as a broken relay answer.
        QTest::newRow("html after blank lines") << "  \n<!DOCTYPE html><html><body>login</body></html>"_ba << C::notRelay;
        // Valid JSON of the wrong shape: "ok" is a string where the model wants a bool.
        QTest::newRow("wrong shape") << "{\"ok\":\"yes\"}"_ba << C::decoding;
        QTest::newRow("not JSON") << "ok"_ba << C::decoding;
        QTest::newRow("empty") << QByteArray() << C::decoding;
        // Cut short on its way: the connection failed, whatever the versions.
        QTest::newRow("truncated JSON") << "{\"ok\":tr"_ba << C::transport;
        // Both large bodies are 4 MiB, 4 shifted left by 20 bits, and must end in the same errors
        // as the short ones.
        QTest::newRow("huge garbage") << QByteArray(4 << 20, 'z') << C::decoding;
        QTest::newRow("huge html") << "<html>" + QByteArray(4 << 20, 'z') << C::notRelay;
    }

    void answersThatDoNotDecode()
    {
        QFETCH(QByteArray, body);
        QFETCH(RelayError::Case, kind);
        // Every row is served as text/html, yet just the rows with markup expect notRelay, so the
        // body decides and not the content type.
        m_console.route("GET", u"/relay/api/h"_s, [=](const RecordedRequest&) { return Response::bytes(body, "text/html"); });
        auto api = client();
        const auto error = test::failureOf<RelayError>(api->fetch<RelayAPI::Health>(u"/api/h"_s));
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        // The decoding message goes on with details that differ by row, so only its start is
        // compared, while the other two are fixed.
        if (kind == RelayError::Case::notRelay)
            QVERIFY(*error == RelayError::notRelay());
        else if (kind == RelayError::Case::decoding)
            QVERIFY(error->readableMessage().startsWith(u"Сервер ответил в неожиданном виде — возможно, приложение старше сервера. "_s));
        else
            QCOMPARE(error->readableMessage(), u"Нет связи с сервером: ответ сервера пришёл не целиком"_s);
    }

    void transportFailures()
    {
        auto api = client();
        // A dropped connection.
        m_console.route("GET", u"/relay/api/drop"_s, [](const RecordedRequest&) { return Response::empty(204); });
        // The route above would answer 204; the fault comes before it and cuts the connection
        // instead.
        m_console.addFault(console::HttpFault::route("GET", u"/relay/api/drop"_s).drop());
        auto dropped = test::failureOf<RelayError>(api->request(u"/api/drop"_s, "GET"));
        QVERIFY(dropped);
        QCOMPARE(dropped->kind(), RelayError::Case::transport);
        // Only the beginning is fixed, since the reason after it depends on how the connection
        // ended.
        QVERIFY(dropped->readableMessage().startsWith(u"Нет связи с сервером: "_s));

        // Nobody listens on the port.
        console::TestConsole gone;
        // Starting and stopping a console yields a port that was just free, so a connection to it
        // is refused at once and no timeout is needed.
        const quint16 port = gone.start();
        gone.stop();
        // The same client is pointed at the dead port, which shows that an endpoint can change
        // without a new client.
        api->update(*RelayEndpoint::fromAddress(u"http://127.0.0.1:"_s + QString::number(port)));
        auto refused = test::failureOf<RelayError>(api->request(u"/api/x"_s, "GET"));
        QVERIFY(refused);
        QCOMPARE(refused->readableMessage(), u"Нет связи с сервером: сервер не принимает соединение"_s);

        // A stored address of a scheme that is not HTTP.
        api->update(RelayEndpoint(QUrl(u"ftp://127.0.0.1:"_s + QString::number(port))));
        auto unknown = test::failureOf<RelayError>(api->request(u"/api/x"_s, "GET"));
        QVERIFY(unknown);
        QCOMPARE(unknown->kind(), RelayError::Case::transport);
        QVERIFY(!unknown->text().isEmpty());
    }

    // The console reads the request and the connection ends unanswered: the network layer must
    // not send it again (a prompt twice, two projects, an upload stored twice), on a connection
    // kept alive from an earlier call or on a fresh one, whether the console resets or closes it.
    void noRequestIsSentTwice_data()
    {
        QTest::addColumn<ConsoleCall>("call");
        QTest::addColumn<QByteArray>("path");
        // A kept-alive connection matters because network layers commonly repeat a request when a
        // reused connection turns out to be closed.
        QTest::addColumn<bool>("keptAlive");
        QTest::addColumn<bool>("reset");
        const QList<std::tuple<const char*, QByteArray, ConsoleCall>> calls{
            {"GET", "/relay/api/once", [](RelayAPI* api) -> QCoro::Task<void> {
                 // The client comes in as a parameter, which a coroutine copies into its frame; a
                 // capture would live only as long as the lambda object. The wrapper also drops
                 // the reply, since the table holds calls that return nothing.
                 auto task = api->request(u"/api/once"_s, "GET");
                 co_await task;
             }},
            {"POST with JSON", "/relay/api/once", [](RelayAPI* api) {
                 return api->sendJSON(u"/api/once"_s, "POST", RelayAPI::TextBody{{u"text"_s, u"привет"_s}});
             }},
            {"POST without body", "/relay/api/once", [](RelayAPI* api) {
                 return api->sendJSON(u"/api/once"_s, "POST", std::nullopt);
             }},
            {"PUT", "/relay/api/once", [](RelayAPI* api) { return api->command(u"/api/once"_s, "PUT", "{\"a\":1}"_ba); }},
            {"PATCH", "/relay/api/once", [](RelayAPI* api) {
                 return api->sendJSON(u"/api/once"_s, "PATCH", RelayAPI::TextBody{{u"model"_s, u"m"_s}});
             }},
            {"DELETE", "/relay/api/once", [](RelayAPI* api) { return api->command(u"/api/once"_s, "DELETE"); }},
            {"upload with progress", "/relay/api/once", [](RelayAPI* api) -> QCoro::Task<void> {
                 // A body of 64 KiB with a progress callback takes the upload path, where sending
                 // twice would store the file twice.
                 auto task = api->upload(u"/api/once"_s, {}, QByteArray(64 << 10, 'u'), [](double) {});
                 co_await task;
             }},
            {"pairing, no token", "/relay/api/pair", [](RelayAPI* api) -> QCoro::Task<void> {
                 // Pairing carries no token and has its own path, so it gets the same check
                 // separately.
                 auto task = api->pair(u"ABCD2345"_s, u"ноутбук"_s);
                 co_await task;
             }},
        };
        // Eight calls, each on a fresh or reused connection and each reset or closed, make 32
        // rows.
        for (const auto& [name, path, call] : calls) {
            for (bool keptAlive : {false, true}) {
                for (bool reset : {false, true}) {
                    QTest::addRow("%s, %s connection, %s", name, keptAlive ? "kept-alive" : "fresh",
                                  reset ? "reset" : "closed")
                        << call << path << keptAlive << reset;
                }
            }
        }
    }

    void noRequestIsSentTwice()
    {
        QFETCH(ConsoleCall, call);
        QFETCH(QByteArray, path);
        QFETCH(bool, keptAlive);
        QFETCH(bool, reset);
        m_console.route("*", u"/relay/api/warm"_s, [](const RecordedRequest&) { return Response::empty(204); });
        // The answer has the fields that pairing needs to decode. The other calls ignore the body,
        // so one route serves every row.
        m_console.route("*", QString::fromLatin1(path), [](const RecordedRequest&) {
            return Response::json(QJsonObject{{u"token"_s, u"t"_s}, {u"deviceId"_s, u"d"_s}, {u"deviceName"_s, u"n"_s}});
        });
        auto api = client();
        // A finished call leaves its connection open in the session, and the call under test can
        // then reuse it.
        if (keptAlive)
            QCOMPARE(await(api->request(u"/api/warm"_s, "GET")).status, 204);
        // The empty method lets the fault apply to every method in the table; the path keeps it
        // away from the warm-up call.
        const console::HttpFault fault = console::HttpFault::route("", QString::fromLatin1(path));
        // drop() gives the reset and hangUp() the orderly close. Each works on a copy, as the
        // shared fault is const.
        m_console.addFault(reset ? console::HttpFault(fault).drop() : console::HttpFault(fault).hangUp());
        auto sentTo = [&] {
            return std::count_if(m_console.requests().cbegin(), m_console.requests().cend(),
                                 [&](const RecordedRequest& r) { return r.rawPath == path; });
        };

        const auto error = test::failureOf<RelayError>(call(api.get()));
        QVERIFY(error);
        QCOMPARE(error->kind(), RelayError::Case::transport);
        // The user sees the same message for a reset and for a close, on either kind of
        // connection.
        QCOMPARE(error->readableMessage(), u"Нет связи с сервером: сервер закрыл соединение"_s);
        // Nothing is left to arrive later.
        QTest::qWait(50);
        // The count is taken after a real wait of 50 ms, so that a repeat sent in the background
        // would have had time to show up.
        QCOMPARE(sentTo(), 1);

        // The same client carries on normally, and its next call arrives once.
        m_console.clearFaults();
        auto again = call(api.get());
        await(std::move(again));
        // The total includes the failed request: one from before and exactly one from this call.
        QCOMPARE(sentTo(), 2);
    }

    // The session's limits run on its clock: the console holds its answer, the fake clock moves.
    void stalledTransferTimesOut_data()
    {
        QTest::addColumn<int>("idleSeconds");
        QTest::addColumn<int>("wholeSeconds");
        QTest::addColumn<int>("limit");
        // The idle limit of 15 s is below the 45 s for the whole transfer, so it must be the one
        // that ends the call.
        QTest::newRow("no data for 15 s") << 15 << 45 << 15;
        // With the idle limit at 100 s only the limit on the whole transfer can fire, at 45 s.
        QTest::newRow("whole transfer over 45 s") << 100 << 45 << 45;
    }

    void stalledTransferTimesOut()
    {
        QFETCH(int, idleSeconds);
        QFETCH(int, wholeSeconds);
        QFETCH(int, limit);
        // Replaces the session from init() with the limits of this row. It has to come before
        // client(), which takes the session's pointer.
        m_session = std::make_unique<UrlSession>(
            UrlSession::Timeouts{std::chrono::seconds(idleSeconds), std::chrono::seconds(wholeSeconds)}, m_clock.get());
        m_console.route("*", u"/relay/api/up"_s, [](const RecordedRequest&) { return Response::empty(204); });
        // The delay is 20 s of real time, far longer than the test takes, so no answer can arrive
        // before the fake clock runs out.
        m_console.addFault(console::HttpFault::route("", u"/relay/api/up"_s).delay(20000));
        auto api = client();
        // Upload progress counts as data, so the idle limit is shown on a plain request.
        QCoro::Task<QByteArray> task = limit == idleSeconds
            ? [](RelayAPI* api) -> QCoro::Task<QByteArray> { auto call = api->request(u"/api/up"_s, "GET"); co_return (co_await call).body; }(api.get())
            : api->upload(u"/api/up"_s, {}, QByteArray(1000, 'u'));
        // The request must have reached the console before the clock moves, so that the limits are
        // already running and the advance counts against them.
        QVERIFY(m_console.waitForRequest([](const RecordedRequest& r) { return r.rawPath == "/relay/api/up"; }));
        // Stops one second short, at 14 or 44 s, where the call must still be waiting. The next
        // second brings it exactly to the limit.
        m_clock->advance(std::chrono::seconds(limit - 1));
        // Lets a timeout that fired too early be delivered, otherwise the check below could pass
        // just because the event loop had not run.
        QCoreApplication::processEvents();
        QVERIFY(!task.isReady());
        m_clock->advance(1s);
        const auto error = test::failureOf<RelayError>(std::move(task));
        QVERIFY(error);
        QCOMPARE(error->readableMessage(), u"Нет связи с сервером: сервер не ответил вовремя"_s);
    }

    void uploadReportsProgress()
    {
        m_console.route("POST", u"/relay/api/files"_s, [](const RecordedRequest& r) {
            // Answers with the number of bytes received, so the client's view of the upload can be
            // checked against what it sent.
            return Response::json(QJsonObject{{u"size"_s, qint64(r.body.size())}});
        });
        auto api = client();
        // 24 MiB is large enough to go out in many chunks. The first byte of each 4096-byte block
        // is set to the block number modulo 256, so a lost or swapped block shows up in the
        // comparison with the received body.
        QByteArray data(24 << 20, '\0');
        for (qsizetype i = 0; i < data.size(); i += 4096)
            data[i] = char(i / 4096);
        QList<double> fractions;
        const QByteArray answer = await(api->upload(u"/api/files"_s, {{u"name"_s, u"a b.bin"_s}}, data,
                                                    [&](double f) { fractions.append(f); }));
        QCOMPARE(test::parseJson(answer), QJsonValue(QJsonObject{{u"size"_s, qint64(data.size())}}));
        const RecordedRequest r = lastRequest();
        QCOMPARE(r.rawQuery, "name=a%20b.bin"_ba);
        QCOMPARE(r.header("Content-Type"), "application/octet-stream"_ba);
        QCOMPARE(r.header("Authorization"), "Bearer tok-1"_ba);
        QVERIFY(r.body == data);
        // Qt reports at most every 100 ms, but always the first chunk and the end: on a fast
        // loopback the whole upload can fit between the two.
        QVERIFY2(fractions.size() >= 2, qPrintable(QString::number(fractions.size())));
        // The first report has to come before the end, otherwise a single report at completion
        // would pass for progress.
        QVERIFY(fractions.first() < 1);
        QCOMPARE(fractions.last(), 1.0);
        // Fractions lie above 0 and up to 1 and never go back; equal neighbours are allowed.
        for (qsizetype i = 0; i < fractions.size(); ++i) {
            QVERIFY(fractions[i] > 0 && fractions[i] <= 1);
            QVERIFY(i == 0 || fractions[i] >= fractions[i - 1]);
        }
    }

    void endpointChangeAffectsLaterCallsOnly()
    {
        console::TestConsole other;
        QVERIFY(other.start());
        m_console.route("GET", u"/relay/api/slow"_s, [](const RecordedRequest&) { return Response::empty(204); });
        // The 300 ms hold keeps this call under way while the endpoint and the token change below.
        m_console.addFault(console::HttpFault::route("GET", u"/relay/api/slow"_s).delay(300));
        // The other console has no /relay in its address, so the same kind of call arrives there
        // as plain /api/next.
        other.route("GET", u"/api/next"_s, [](const RecordedRequest&) { return Response::empty(204); });
        auto api = client();
        // A QCoro task starts running when it is created and not when it is awaited, so this call
        // takes the old address and token before the updates.
        auto slow = api->request(u"/api/slow"_s, "GET");
        api->update(*RelayEndpoint::fromAddress(other.baseUrl()));
        api->update(std::optional<QString>(u"tok-2"_s));
        QCOMPARE(await(api->request(u"/api/next"_s, "GET")).status, 204);
        // Awaited after the later call has finished, which shows that the update neither cancels
        // nor redirects a call already under way.
        QCOMPARE(await(std::move(slow)).status, 204);
        QCOMPARE(lastRequest().rawPath, "/relay/api/slow"_ba);
        // Each console saw just its own token: tok-1 went with the earlier call, tok-2 with the
        // later one.
        QCOMPARE(lastRequest().header("Authorization"), "Bearer tok-1"_ba);
        QCOMPARE(other.requests().size(), 1);
        QCOMPARE(other.requests().first().header("Authorization"), "Bearer tok-2"_ba);
    }

    void redirectsStayOnTheOrigin()
    {
        // A second console on another port counts as another origin, even on the same host.
        console::TestConsole elsewhere;
        QVERIFY(elsewhere.start());
        elsewhere.route("*", u"/steal"_s, [](const RecordedRequest&) { return Response::empty(204); });
        // The address is read when the handler runs, and elsewhere is already started by then.
        m_console.route("GET", u"/relay/api/away"_s, [&](const RecordedRequest&) {
            return Response::empty(302).withHeader("Location", (elsewhere.baseUrl() + u"/steal"_s).toUtf8());
        });
        m_console.route("GET", u"/relay/api/moved"_s, [](const RecordedRequest&) {
            return Response::empty(302).withHeader("Location", "/relay/api/here");
        });
        m_console.route("GET", u"/relay/api/here"_s, [](const RecordedRequest&) {
            return Response::json(QJsonObject{{u"ok"_s, true}});
        });
        auto api = client();
        const auto error = test::failureOf<RelayError>(api->request(u"/api/away"_s, "GET"));
        QVERIFY(error);
        QCOMPARE(error->kind(), RelayError::Case::transport);
        // The redirect must not be followed at all, so the token in the Authorization header does
        // not reach the other origin.
        QVERIFY(elsewhere.requests().isEmpty());

        // A Location without a host stays on the same origin and is followed, so the decoded
        // answer comes from /relay/api/here.
        QVERIFY(await(api->fetch<RelayAPI::Health>(u"/api/moved"_s)).ok);
        QCOMPARE(lastRequest().rawPath, "/relay/api/here"_ba);
        // The second request needs the token as well, or the redirect target would refuse it on a
        // real relay.
        QCOMPARE(lastRequest().header("Authorization"), "Bearer tok-1"_ba);
    }

    void dotSegmentIdsAreNeverSent_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("..") << u".."_s;
        QTest::newRow(".") << u"."_s;
        // pathId keeps slashes, so this id puts several dot segments into the path at once.
        QTest::newRow("climbing") << u"../../admin"_s;
    }

    void dotSegmentIdsAreNeverSent()
    {
        QFETCH(QString, id);
        auto api = client();
        // Left in the path, dot segments would be folded by URL rules: /api/sessions/../events
        // becomes /api/events, and the climbing id leads to /admin/events, a quite different
        // resource.
        const auto error =
            test::failureOf<RelayError>(api->request(u"/api/sessions/"_s + RelayAPI::pathId(id) + u"/events"_s, "GET"));
        QVERIFY(error);
        // Such an id cannot name a session, so the caller gets the same error as for one that does
        // not exist.
        QVERIFY(*error == RelayError::notFound());
        // Shows that the refusal came from the client itself and not as a 404 from the console.
        QVERIFY(m_console.requests().isEmpty());
    }
};

// A core application is enough: the client, console and coroutines need an event loop but no
// windows.
QTEST_GUILESS_MAIN(TestRelayApi)
#include "tst_relay_api.moc"
