/*
 * Drives RelayAPI's pairing, login, identity, health and owner-name calls against a local HTTP
 * console and checks both what goes over the wire and what the caller gets back. One console, one
 * fake clock and one session serve the whole run, and init() rebuilds routes, recorded requests,
 * faults and credentials before every test function and data row. A test then sets its own routes,
 * makes a fresh client and awaits a call, or turns its RelayError into a value with failureOf.
 * Afterwards it reads the console's last recorded request to check path, body and Authorization
 * header. The final test also feeds random bytes straight to the decoder.
 */
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Clock.h"

#include "support/TestSupport.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/TestConsole.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;
using console::RecordedRequest;
using console::Response;

namespace {

// QCoro::waitFor hangs on a task that throws; the shared wait rethrows instead.
using zuvex::test::await;

// Shared with the message handler, which is a plain function pointer and so cannot capture test
// state.
QStringList g_feedLines;
QtMessageHandler g_previousHandler = nullptr;

// Keeps a copy of messages whose category is exactly "zuvex.feed"; the null check comes first
// because a message context may carry no category.
void keepFeedLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "zuvex.feed") == 0)
        g_feedLines.append(message);
    // Everything is passed on, so QTest's own output still works. The pointer must already hold
    // the result of qInstallMessageHandler.
    g_previousHandler(type, context, message);
}

} // namespace

// Lets Response be a QTest data column and be read back by QFETCH. The macro has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(zuvex::console::Response)

class TestRelayPairing : public QObject
{
    Q_OBJECT

    console::TestConsole m_console;
    FakeClock m_clock;
    // Declared after m_clock because it takes that member's address: members are destroyed in
    // reverse order, so the clock outlives the session.
    UrlSession m_session{{15s, 45s}, &m_clock};

    // Each call builds a new client, so a token gained in one test cannot reach another, while the
    // session is shared. The address is dereferenced unchecked, so the console must already be
    // running.
    std::unique_ptr<RelayAPI> client(std::optional<QString> token = std::nullopt)
    {
        return std::make_unique<RelayAPI>(*RelayEndpoint::fromAddress(m_console.baseUrl()), token, &m_session);
    }
    // Returns a copy, which stays the same when later requests arrive. At least one request must
    // have been recorded, since last() needs a non-empty list.
    RecordedRequest lastRequest() const { return m_console.requests().last(); }
    void serveAuthorisedEcho()
    {
        // Answers with an empty object whatever the headers are; tests read the Authorization
        // header from the recorded request themselves.
        m_console.route("GET", u"/api/projects"_s, [](const RecordedRequest&) { return Response::json(QJsonObject{}); });
    }

private Q_SLOTS:
    // Runs once, before the first init(); a port of 0 counts as a failed start and stops the run
    // here.
    void initTestCase() { QVERIFY(m_console.start() != 0); }

    void init()
    {
        m_console.clearRoutes();
        m_console.clearRequests();
        m_console.clearFaults();
        m_console.setPairingCode(u"ABCD2345"_s);
        m_console.setPassword(u"s3cret-пароль"_s);
        console::AuthRoutes::install(m_console);
        serveAuthorisedEcho();
    }

    void pairingSendsUpperCaseCodeAndKeepsToken()
    {
        // Starting with an old token proves two things: pair() does not send it, and success
        // replaces it.
        auto api = client(u"old-token"_s);
        const RelayAPI::PairResult result = await(api->pair(u"abcd2345"_s, u" Ноутбук "_s));
        const RecordedRequest pairing = lastRequest();
        QCOMPARE(pairing.method, "POST"_ba);
        QCOMPARE(pairing.rawPath, "/api/pair"_ba);
        QVERIFY(!pairing.hasQuery);
        QVERIFY(!pairing.hasHeader("Authorization"));
        QCOMPARE(pairing.header("Content-Type"), "application/json"_ba);
        // Whole-object comparison, so an extra key would fail too. The code is upper-cased,
        // abcd2345 to ABCD2345, but the spaces around the device name survive.
        QCOMPARE(pairing.json(), QJsonValue(QJsonObject{{u"code"_s, u"ABCD2345"_s}, {u"deviceName"_s, u" Ноутбук "_s}}));
        QCOMPARE(result.deviceName, u" Ноутбук "_s);
        QVERIFY(result.token.startsWith(u"tok-"_s));
        QCOMPARE(api->deviceToken(), std::optional<QString>(result.token));

        // A second, ordinary call shows that the stored token is the one really sent.
        await(api->request(u"/api/projects"_s, "GET"));
        QCOMPARE(lastRequest().header("Authorization"), "Bearer " + result.token.toUtf8());
    }

    void failedPairingKeepsToken_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<int>("kind");
        QTest::newRow("reply without deviceName")
            << Response::json(QJsonObject{{u"token"_s, u"t"_s}, {u"deviceId"_s, u"d"_s}}) << int(RelayError::Case::decoding);
        QTest::newRow("token of the wrong type")
            << Response::json(QJsonObject{{u"token"_s, 5}, {u"deviceId"_s, u"d"_s}, {u"deviceName"_s, u"n"_s}})
            << int(RelayError::Case::decoding);
        QTest::newRow("wrong code") << Response::error(401, u"invalid_code"_s) << int(RelayError::Case::server);
        QTest::newRow("html page") << Response::bytes("<!doctype html><title>Вход</title>", "text/html")
                                   << int(RelayError::Case::notRelay);
    }

    void failedPairingKeepsToken()
    {
        QFETCH(Response, answer);
        QFETCH(int, kind);
        // Takes the place of the pairing route that init() installed. The answer is captured by
        // value because the handler stays registered after this function's locals are gone.
        m_console.route("POST", u"/api/pair"_s, [=](const RecordedRequest&) { return answer; });
        auto api = client(u"old-token"_s);
        const auto error = test::failureOf<RelayError>(api->pair(u"ABCD2345"_s, u"n"_s));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(api->deviceToken(), std::optional<QString>(u"old-token"_s));
        // The text is checked just for the "wrong code" row, where invalid_code must become a
        // readable sentence.
        if (error->kind() == RelayError::Case::server)
            QCOMPARE(error->readableMessage(), u"Код не подошёл или уже использован"_s);
    }

    void loginBody_data()
    {
        QTest::addColumn<std::optional<QString>>("otp");
        QTest::addColumn<bool>("trustDevice");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonObject plain{{u"password"_s, u"s3cret-пароль"_s}, {u"deviceName"_s, u"Mac"_s}};
        QJsonObject withCode = plain;
        withCode.insert(u"otp"_s, u"123456"_s);
        withCode.insert(u"trustDevice"_s, u"false"_s);
        QJsonObject trusted = withCode;
        trusted.insert(u"trustDevice"_s, u"true"_s);
        // trustDevice is true here, yet the expected body has neither otp nor trustDevice: the
        // flag travels only together with a code.
        QTest::newRow("no otp") << std::optional<QString>() << true << plain;
        // An empty code must be treated like no code at all, not sent as an empty string.
        QTest::newRow("empty otp") << std::optional<QString>(u""_s) << true << plain;
        QTest::newRow("otp, not trusted") << std::optional<QString>(u"123456"_s) << false << withCode;
        QTest::newRow("otp, trusted") << std::optional<QString>(u"123456"_s) << true << trusted;
    }

    void loginBody()
    {
        QFETCH(std::optional<QString>, otp);
        QFETCH(bool, trustDevice);
        QFETCH(QJsonObject, expected);
        console::AuthRoutes::install(m_console, {u"Консоль"_s, u"totp"_s, u"123456"_s});
        auto api = client(u"old"_s);
        // Rows without a code end in a RelayError, but their request has been recorded by then, so
        // the body can be checked either way. Other exceptions still escape and fail the test.
        const auto result = [&]() -> std::optional<RelayAPI::PairResult> {
            try {
                return await(api->login(u"s3cret-пароль"_s, u"Mac"_s, otp, trustDevice));
            } catch (const RelayError&) {
                return std::nullopt;
            }
        }();
        const RecordedRequest r = lastRequest();
        QCOMPARE(r.rawPath, "/api/login"_ba);
        QVERIFY(!r.hasHeader("Authorization"));
        // Compared as parsed JSON: "trustDevice" must be the text "false", not the flag.
        QCOMPARE(r.json().toObject(), expected);
        QCOMPARE(bool(result), otp && !otp->isEmpty());
    }

    // One client goes through the steps in order, and its token state carries over: none after the
    // first refusal, set by the right code, and unchanged by a later wrong password.
    void secondFactorFlow()
    {
        console::AuthRoutes::install(m_console, {u"Консоль"_s, u"telegram"_s, u"777111"_s});
        auto api = client();
        const auto first = test::failureOf<RelayError>(api->login(u"s3cret-пароль"_s, u"Mac"_s, std::nullopt, true));
        QVERIFY(first);
        // The error carries the delivery method given to AuthRoutes above, so the comparison
        // covers "telegram" as well as the kind.
        QVERIFY(*first == RelayError::otpRequired(u"telegram"_s));
        QCOMPARE(first->readableMessage(), u"Нужен код подтверждения"_s);
        QVERIFY(!api->deviceToken());

        const auto wrong = test::failureOf<RelayError>(api->login(u"s3cret-пароль"_s, u"Mac"_s, u"000000"_s, true));
        QVERIFY(wrong);
        QVERIFY(*wrong == RelayError::server(401, u"Код не подошёл — возьмите свежий"_s));

        const RelayAPI::PairResult result = await(api->login(u"s3cret-пароль"_s, u"Mac"_s, u"777111"_s, true));
        QCOMPARE(api->deviceToken(), std::optional<QString>(result.token));
        await(api->request(u"/api/projects"_s, "GET"));
        QCOMPARE(lastRequest().header("Authorization"), "Bearer " + result.token.toUtf8());

        const auto badPassword = test::failureOf<RelayError>(api->login(u"nope"_s, u"Mac"_s, std::nullopt, false));
        QVERIFY(badPassword);
        QVERIFY(*badPassword == RelayError::server(401, u"Пароль не подошёл"_s));
        QCOMPARE(api->deviceToken(), std::optional<QString>(result.token));
    }

    // Just a literal true means a client; a missing key, null and false all give false rather than
    // a decoding error.
    void identityAndHealth_data()
    {
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<bool>("client");
        QTest::newRow("empty object") << "{}"_ba << false;
        QTest::newRow("client null") << "{\"client\":null}"_ba << false;
        QTest::newRow("client false") << "{\"client\":false,\"console\":\"x\"}"_ba << false;
        QTest::newRow("client true") << "{\"client\":true}"_ba << true;
    }

    void identityAndHealth()
    {
        QFETCH(QByteArray, identity);
        QFETCH(bool, client);
        m_console.route("GET", u"/api/identity"_s, [=](const RecordedRequest&) {
            return Response::bytes(identity, "application/json");
        });
        // The local bool named client hides the method, hence this->. The client holds a token so
        // that the missing Authorization header below means something.
        auto api = this->client(u"token"_s);
        QCOMPARE(await(api->isClientCabinet()), client);
        QVERIFY(!lastRequest().hasHeader("Authorization"));
        const RelayAPI::Health health = await(api->health());
        QVERIFY(health.ok);
        QCOMPARE(health.version, std::optional<qint64>(1));
        QCOMPARE(lastRequest().rawPath, "/health"_ba);
        QVERIFY(!lastRequest().hasHeader("Authorization"));
    }

    void healthReplies()
    {
        QByteArray body;
        // Captured by reference, so each assignment to body changes the next reply without a new
        // route. init() drops this route before another test runs.
        m_console.route("GET", u"/health"_s, [&](const RecordedRequest&) { return Response::bytes(body, "application/json"); });
        auto api = client();
        body = "{\"ok\":false}";
        QVERIFY(!await(api->health()).ok);
        body = "{\"service\":\"x\"}";
        const auto missing = test::failureOf<RelayError>(api->health());
        QVERIFY(missing);
        QCOMPARE(missing->kind(), RelayError::Case::decoding);
        QVERIFY(missing->text().contains(u"ok"_s));
        // The Content-Type still says JSON and the page starts with blanks, so notRelay has to
        // come from the body itself.
        body = "\n  <html><body>router login</body></html>";
        const auto page = test::failureOf<RelayError>(api->health());
        QVERIFY(page && *page == RelayError::notRelay());
        // version is an optional integer: leaving it out is one thing, but a fraction such as 1.5
        // fails the whole reply.
        body = "{\"ok\":true,\"version\":1.5}";
        QCOMPARE(test::failureOf<RelayError>(api->health())->kind(), RelayError::Case::decoding);
    }

    void consoleOwner_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("expected"); // null: no name
        QTest::newRow("name") << Response::json(QJsonObject{{u"console"_s, u"  Домашняя\t"_s}}) << u"Домашняя"_s;
        QTest::newRow("line break kept") << Response::json(QJsonObject{{u"console"_s, u"Дом\n \u00A0"_s}}) << u"Дом\n"_s;
        QTest::newRow("null body") << Response::bytes("null", "application/json") << QString();
        // Nothing is left after trimming, and that gives no name instead of an empty one.
        QTest::newRow("only spaces") << Response::json(QJsonObject{{u"console"_s, u" \t \u2003"_s}}) << QString();
        QTest::newRow("no console") << Response::json(QJsonObject{{u"client"_s, true}}) << QString();
        QTest::newRow("401") << Response::error(401, u"unauthorized"_s) << QString();
        QTest::newRow("wrong type") << Response::json(QJsonObject{{u"console"_s, 5}}) << QString();
        QTest::newRow("web page") << Response::bytes("<html></html>", "text/html") << QString();
    }

    void consoleOwner()
    {
        QFETCH(Response, answer);
        QFETCH(QString, expected);
        m_console.route("GET", u"/api/identity"_s, [=](const RecordedRequest&) { return answer; });
        // The address is passed with a leading space, a trailing slash and a line break; the path
        // check below shows they are cleaned off and leave no double slash.
        const std::optional<QString> owner = await(RelayAPI::consoleOwner(u" "_s + m_console.baseUrl() + u"/\n"_s, &m_session));
        if (expected.isNull())
            QVERIFY(!owner);
        else
            QCOMPARE(owner, std::optional<QString>(expected));
        QCOMPARE(lastRequest().rawPath, "/api/identity"_ba);
        QVERIFY(!lastRequest().hasHeader("Authorization"));
    }

    // A failing probe is quiet: it gives nothing and writes no log line.
    void consoleOwnerWithoutAConsole()
    {
        g_feedLines.clear();
        g_previousHandler = qInstallMessageHandler(keepFeedLines);
        // Puts the old handler back on every exit, including the early return of a failing
        // QVERIFY.
        auto restore = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
        QVERIFY(!await(RelayAPI::consoleOwner(u"  \n"_s, &m_session)));
        QVERIFY(!await(RelayAPI::consoleOwner(u"https://"_s, &m_session)));
        // Blank and host-less addresses must be refused before any request; init() emptied the
        // list, so this sees only the two calls above.
        QVERIFY(m_console.requests().isEmpty());
        console::TestConsole gone;
        const quint16 port = gone.start();
        // Starting and stopping a second console yields a port that was just free, where a
        // connection should find no listener.
        gone.stop();
        QVERIFY(!await(RelayAPI::consoleOwner(u"http://127.0.0.1:"_s + QString::number(port), &m_session)));
        // Added once, yet it hits both the probe and the ordinary call further down. The request
        // counts of 1 and then 2 also show that a dropped request is not repeated.
        m_console.addFault(console::HttpFault::route("GET", u"/api/identity"_s).drop());
        QVERIFY(!await(RelayAPI::consoleOwner(m_console.baseUrl(), &m_session)));
        QCOMPARE(m_console.requests().size(), 1);
        QCOMPARE(g_feedLines, QStringList());
        // The same failure on an ordinary call is logged, so the capture sees the log.
        QVERIFY(test::failureOf<RelayError>(client()->isClientCabinet()));
        QCOMPARE(g_feedLines.size(), 1);
        QCOMPARE(m_console.requests().size(), 2);
    }

    // Random answers to the decoding paths: each ends in a value or a RelayError with a text.
    void fuzzAnswers()
    {
        // A fixed seed gives the same bodies on every run, so a failure can be reproduced.
        QRandomGenerator random(777);
        // Fragments of JSON and of the expected keys get further into the decoder than pure noise
        // would; the last two are bytes that do not form valid UTF-8 alone.
        const QByteArray pieces[] = {"{", "}", "[", "]", ",", ":", "\"token\"", "\"deviceId\"", "\"deviceName\"",
                                     "\"ok\"", "\"x\"", "true", "null", "1.5", "-7", "<", " ", "\n", "\"error\"",
                                     "\"otp_required\"", "\xd0", "\xff"};
        int values = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray body;
            // bounded(25) yields 0 to 24 pieces, so empty bodies are covered as well.
            for (int n = random.bounded(25); n > 0; --n)
                body.append(pieces[random.bounded(int(std::size(pieces)))]);
            // About one reply in four gets a status from 300 to 599, as the upper bound is
            // exclusive; the rest get 200.
            const int status = random.bounded(4) == 0 ? random.bounded(300, 600) : 200;
            const RelayAPI::Reply reply{status, body};
            try {
                (void)RelayAPI::decodeAnswer<RelayAPI::PairResult>(reply);
                ++values;
            } catch (const RelayError& e) {
                QVERIFY(!e.readableMessage().isEmpty());
            }
            // Two decodings share one try, so this counts as a value only when both succeed.
            try {
                (void)RelayAPI::decodeAnswer<JSONValue>(reply).displayText();
                (void)RelayAPI::decodeAnswer<std::optional<RelayAPI::Identity>>(reply);
                ++values;
            } catch (const RelayError& e) {
                QVERIFY(!e.readableMessage().isEmpty());
            }
        }
        // Guards against a loop in which every round threw and no successful decoding was ever
        // exercised.
        QVERIFY(values > 0);
        // A few of them over the wire as well.
        QByteArray body;
        m_console.route("GET", u"/health"_s, [&](const RecordedRequest&) { return Response::bytes(body, "text/plain"); });
        auto api = client();
        for (int round = 0; round < 30; ++round) {
            body.clear();
            for (int n = random.bounded(40); n > 0; --n)
                body.append(char(random.bounded(256)));
            try {
                (void)await(api->health());
            } catch (const RelayError& e) {
                // The status is not an error here, so a server kind would be wrong. A body that
                // happens to decode is accepted too.
                QVERIFY(e.kind() == RelayError::Case::decoding || e.kind() == RelayError::Case::notRelay);
            }
        }
    }
};

// Creates a QCoreApplication, enough for the event loop that networking needs, without a GUI. The
// .moc include after it is required because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestRelayPairing)
#include "tst_relay_pairing.moc"
