/*
 * Drives a RelayStore over HTTP against two local scripted consoles and checks what it stores,
 * what it signals and what it leaves in its vault. The consoles and the network session live for
 * the whole run, while init gives each test fresh routes, an empty request log and a new vault. A
 * store reads its vault when it is made, so a test that needs a paired store fills the vault
 * first. Answers arrive in real time through the event loop, but polling moves only when a test
 * advances the fake clock. Faults laid over a route change its answer, and the recorded requests
 * show what was sent and in what order.
 */
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Clock.h"

#include "support/TestSupport.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;
using console::HttpFault;
using console::RecordedRequest;
using console::Response;
using console::ScriptedChat;
using test::await;

namespace {

// What lastError holds after a 401 has signed the store out.
const QString expiredText = u"Срок входа истёк или устройство отвязано — войдите снова"_s;

QJsonObject billingAnswer(const QString& plan)
{
    return QJsonObject{{u"plan"_s, plan}, {u"blocked"_s, false}, {u"trustPending"_s, false}, {u"onTrial"_s, false}};
}

// One reply feeds two values of the store, spend() and chatgptUsage(). Only the amount varies, so
// changing it from 1.5 to 2.5 alters the spend and nothing else.
QJsonObject spendAnswer(double amount)
{
    return QJsonObject{
        {u"spend"_s, QJsonArray{QJsonObject{
                         {u"provider"_s, u"openai"_s}, {u"configured"_s, true}, {u"amount"_s, amount}, {u"note"_s, u""_s}}}},
        {u"chatgpt"_s, QJsonObject{{u"connected"_s, true}, {u"plan"_s, u"plus"_s}, {u"windows"_s, QJsonArray{}},
                                   {u"note"_s, u""_s}}}};
}

// Only the id is filled in, since the console's project routes find a project by the id in their
// path.
RelayProject projectWithId(const QString& id)
{
    RelayProject project;
    project.id = id;
    return project;
}

} // namespace

Q_DECLARE_METATYPE(zuvex::console::Response)

class TestRelayStore : public QObject
{
    Q_OBJECT

    console::TestConsole m_console;
    // The console a store moves to, or an older item points at. targets() and count() look at
    // m_console only, so requests sent here do not show up in them.
    console::TestConsole m_other;
    FakeClock m_netClock; // never advanced: no request times out
    FakeClock m_clock;    // the store's polling
    // Must be declared after m_netClock, whose address it takes: members are destroyed in reverse
    // order, so the clock outlives the session. The stores of all tests share it, which means a
    // reply can still be running here after its store is gone.
    UrlSession m_session{{15s, 45s}, &m_netClock};
    // Shared with the store, so a test can look at what was saved or cleared behind the store's
    // back, or change it.
    std::shared_ptr<MemoryVault> m_vault;

    std::unique_ptr<RelayStore> makeStore()
    {
        // The constructor used here reads m_vault straight away, so whatever the store should find
        // has to be saved before this call.
        return std::make_unique<RelayStore>(m_vault, &m_clock, &m_session);
    }
    RelayCredentials credentialsFor(const console::TestConsole& console, const QString& token = u"tok-saved"_s)
    {
        // The optional is dereferenced unchecked, so the console must have an address that
        // fromAddress accepts. The default token comes from no pairing, which lets a test tell
        // saved credentials from freshly issued ones.
        return RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), token, u"dev-saved"_s};
    }
    std::unique_ptr<RelayStore> pairedStore()
    {
        m_vault->save(credentialsFor(m_console));
        return makeStore();
    }
    QList<QByteArray> targets() const
    {
        // Lists method and target in the order the requests were recorded, so tests can check the
        // sequence as well as the content.
        QList<QByteArray> list;
        for (const RecordedRequest& request : m_console.requests())
            list.append(request.method + ' ' + request.rawTarget());
        return list;
    }
    int count(const QByteArray& path) const
    {
        // Compares the path and ignores the method: a POST and a GET on /api/projects both count,
        // which the expected 3 in projectsOnTheConsole depends on.
        int n = 0;
        for (const RecordedRequest& request : m_console.requests())
            n += request.rawPath == path;
        return n;
    }
    // Clears before it installs, because the consoles outlive a single test and routes, faults or
    // recorded requests of the previous one would otherwise carry over.
    void installConsole(console::TestConsole& console)
    {
        console.clearRoutes();
        console.clearRequests();
        console.clearFaults();
        // Tests also type this code in lower case. The console knows only the upper-case form,
        // which is what the store has to send.
        console.setPairingCode(u"ABCD2345"_s);
        console.setPassword(u"пароль"_s);
        console::AuthRoutes::install(console);
        ScriptedChat::install(console);
        console.route("GET", u"/api/billing"_s, [](const RecordedRequest&) { return Response::json(billingAnswer(u"Про"_s)); });
        console.route("GET", u"/api/spend"_s, [](const RecordedRequest&) { return Response::json(spendAnswer(1.5)); });
    }
    void answer(const QByteArray& method, const QString& route, const Response& response)
    {
        // The fault stands in front of the route without removing it, so the ordinary answer is
        // back after clearFaults.
        m_console.addFault(HttpFault::route(method, route).respond(response));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both consoles are started once for the run. A result of 0 means that the start failed,
        // and no test could work then.
        QVERIFY(m_console.start() != 0);
        QVERIFY(m_other.start() != 0);
    }

    // QTest calls this before each test function and again before each data row, so no row sees
    // the requests or the vault of the one before.
    void init()
    {
        installConsole(m_console);
        installConsole(m_other);
        m_vault = std::make_shared<MemoryVault>();
    }

    // ---- creation

    void startsUnpairedOverAnEmptyVault()
    {
        auto store = makeStore();
        QCOMPARE(RelayStore::current(), store.get());
        QCOMPARE(store->connection(), ConnectionState::notPaired());
        QVERIFY(!store->isPaired());
        QVERIFY(!store->api());
        // Without a client each of these calls must still finish: the void ones do nothing and the
        // others give nothing. The checks below make sure that none of them reached the console,
        // left an error or moved the connection state.
        await(store->refresh());
        await(store->refreshUsage(true));
        await(store->loadSessions(ScriptedChat::projectId));
        QCOMPARE(await(store->createSession(ScriptedChat::projectId)), std::nullopt);
        QCOMPARE(await(store->loadSession(ScriptedChat::sessionId)), std::nullopt);
        QVERIFY(m_console.requests().isEmpty());
        QCOMPARE(store->connection(), ConnectionState::notPaired());
        QCOMPARE(store->lastError(), std::nullopt);

        // current() hands out a plain pointer to the live store, so the destructor has to withdraw
        // it or callers would be left with a dangling one.
        store.reset();
        QCOMPARE(RelayStore::current(), nullptr);
    }

    void adoptsSavedCredentialsWithoutACall()
    {
        auto store = pairedStore();
        QVERIFY(store->isPaired());
        // Saved credentials make the store paired but not online: no answer has shown yet that the
        // console takes the token. The first successful refresh makes that step.
        QCOMPARE(store->connection(), ConnectionState::connecting());
        QVERIFY(store->api());
        QCOMPARE(store->api()->deviceToken(), std::optional<QString>(u"tok-saved"_s));
        QCOMPARE(store->deviceId(), std::optional<QString>(u"dev-saved"_s));
        QCOMPARE(store->endpoint(), std::optional<RelayEndpoint>(credentialsFor(m_console).endpoint));
        QVERIFY(m_console.requests().isEmpty());
    }

    // A store made to read its vault later reads it once, when asked, and then signals.
    void readsTheVaultLaterWhenAsked()
    {
        RelayStore store(RelayStore::LoadLater{}, m_vault, &m_clock, &m_session);
        QVERIFY(!store.hasLoadedSaved());
        // Saved after the store was made: seen only if the read is the later one.
        m_vault->save(credentialsFor(m_console));
        QVERIFY(!store.isPaired());
        QCOMPARE(store.connection(), ConnectionState::notPaired());

        // The spies are attached before the read, since a signal sent earlier would be lost to
        // them.
        QSignalSpy loaded(&store, &RelayStore::savedLoaded);
        QSignalSpy credentials(&store, &RelayStore::credentialsChanged);
        store.loadSaved();
        QVERIFY(store.hasLoadedSaved());
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(credentials.size(), 1);
        QCOMPARE(store.deviceId(), std::optional<QString>(u"dev-saved"_s));
        QCOMPARE(store.connection(), ConnectionState::connecting());

        // The vault is emptied between the two calls, so a second read would find nothing and
        // could not leave the store paired. An unchanged pairing and a single signal show that the
        // second call does not read again.
        m_vault->clear();
        store.loadSaved();
        QCOMPARE(loaded.size(), 1);
        QVERIFY(store.isPaired());
        QVERIFY(m_console.requests().isEmpty());
    }

    // A vault that keeps nothing new: what a pairing adopted before the read stands over its
    // older item.
    void aPairingBeforeTheReadStands()
    {
        // save refuses and clear does nothing, so load goes on returning the old item even after a
        // pairing. A store that adopted whatever it read would then jump back to m_other with
        // tok-old.
        struct KeepsOnlyTheOld final : CredentialsVault
        {
            std::optional<RelayCredentials> held;
            std::optional<RelayCredentials> load() override { return held; }
            bool save(const RelayCredentials&) override { return false; }
            void clear() override {}
        };
        auto vault = std::make_shared<KeepsOnlyTheOld>();
        vault->held = credentialsFor(m_other, u"tok-old"_s);
        RelayStore store(RelayStore::LoadLater{}, vault, &m_clock, &m_session);
        await(store.pair(m_console.baseUrl(), u"abcd2345"_s, u"Ноутбук"_s));
        // The vault returned false for this pairing, and the store is paired all the same: what it
        // holds in memory does not depend on the save.
        QVERIFY(store.isPaired());
        const std::optional<RelayCredentials> paired = store.credentials();
        store.loadSaved();
        QCOMPARE(store.credentials(), paired);
        QVERIFY(store.api()->deviceToken() != std::optional<QString>(u"tok-old"_s));
    }

    // ---- pairing and sign-in

    void pairingSavesAdoptsAndRefreshes()
    {
        auto store = makeStore();
        QSignalSpy connection(store.get(), &RelayStore::connectionChanged);
        // Blanks around the address and a slash at its end must not stop the pairing, and the
        // endpoint saved must be the one fromAddress makes of the same text.
        const QString address = u"  "_s + m_console.baseUrl() + u"/ "_s;
        await(store->pair(address, u"abcd2345"_s, u"Ноутбук"_s));

        // The first six calls follow one another: the health check, the pairing, then the refresh
        // beginning with the projects. The order of usage and spend is left open, so those two are
        // only looked up in the list.
        QCOMPARE(targets().mid(0, 6), (QList<QByteArray>{"GET /health", "POST /api/pair", "GET /api/projects",
                                                         "GET /api/models", "GET /api/billing", "GET /api/identity"}));
        QCOMPARE(targets().mid(6).size(), 2);
        QVERIFY(targets().contains("GET /api/usage"));
        QVERIFY(targets().contains("GET /api/spend"));
        const RecordedRequest pairing = m_console.requests().at(1);
        QCOMPARE(pairing.json(), QJsonValue(QJsonObject{{u"code"_s, u"ABCD2345"_s}, {u"deviceName"_s, u"Ноутбук"_s}}));

        const std::optional<RelayCredentials> saved = m_vault->load();
        QVERIFY(saved);
        QCOMPARE(saved->endpoint, *RelayEndpoint::fromAddress(address));
        QVERIFY(saved->token.startsWith(u"tok-"_s));
        // The console builds the id from the number of the pairing request, so the expected value
        // is taken from the recorded request and not written out.
        QCOMPARE(saved->deviceId, u"dev-"_s + QString::number(pairing.id));
        QCOMPARE(store->credentials(), saved);
        // Index 2 is the first call after the pairing. It must already carry the new token, which
        // shows that the credentials were adopted before the refresh began.
        QCOMPARE(m_console.requests().at(2).header("Authorization"), "Bearer " + saved->token.toUtf8());

        QCOMPARE(store->connection(), ConnectionState::online());
        QCOMPARE(connection.count(), 2); // connecting, online
        QCOMPARE(store->projects().size(), 2);
        QVERIFY(store->catalogue());
        QCOMPARE(store->catalogue()->defaults.model, u"sonnet"_s);
        QVERIFY(store->billing());
        QCOMPARE(store->billing()->plan, std::optional<QString>(u"Про"_s));
        QVERIFY(!store->isClientCabinet());
        QVERIFY(store->usage());
        QCOMPARE(store->usage()->subscriptionType, std::optional<QString>(u"max"_s));
        QVERIFY(store->spend());
        QVERIFY(store->chatgptUsage());
        QCOMPARE(store->chatgptUsage()->plan, std::optional<QString>(u"plus"_s));
        QCOMPARE(store->lastError(), std::nullopt);
    }

    void pairingFailures_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("route");
        QTest::addColumn<Response>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");

        // Fills the fault column in rows with an empty route. It is not installed there, but the
        // column needs a value.
        const Response none = Response::empty(204);
        QTest::newRow("blank address") << u"   "_s << u"ABCD2345"_s << QString() << none
                                       << int(RelayError::Case::transport)
                                       << u"Нет связи с сервером: непонятный адрес сервера"_s << 0;
        QTest::newRow("address without a host") << u"http://"_s << u"ABCD2345"_s << QString() << none
                                                << int(RelayError::Case::transport)
                                                << u"Нет связи с сервером: непонятный адрес сервера"_s << 0;
        // Two requests, because the health check passes and only the pairing call is refused.
        QTest::newRow("wrong code") << QString() << u"ZZZZ9999"_s << QString() << none << int(RelayError::Case::server)
                                    << u"Код не подошёл или уже использован"_s << 2;
        QTest::newRow("health refused") << QString() << u"ABCD2345"_s << u"/health"_s
                                        << Response::empty(503) << int(RelayError::Case::server)
                                        << u"Сервер ответил 503"_s << 1;
        // A reply that is no console's answer gets a kind of its own, notRelay, and stops the
        // pairing after the health check, before the code is sent.
        QTest::newRow("a web page instead of a console")
            << QString() << u"ABCD2345"_s << u"/health"_s << Response::bytes("<!doctype html><p>hi", "text/html")
            << int(RelayError::Case::notRelay) << RelayError::notRelay().readableMessage() << 1;
        // The empty text means that the message is not compared. The kind and the two requests are
        // what this row checks.
        QTest::newRow("pairing reply without a token")
            << QString() << u"ABCD2345"_s << u"/api/pair"_s
            << Response::json(QJsonObject{{u"deviceId"_s, u"d"_s}, {u"deviceName"_s, u"n"_s}})
            << int(RelayError::Case::decoding) << QString() << 2;
    }

    void pairingFailures()
    {
        QFETCH(QString, address);
        QFETCH(QString, code);
        QFETCH(QString, route);
        QFETCH(Response, fault);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, requests);
        if (!route.isEmpty())
            answer(route == u"/health"_s ? "GET" : "POST", route, fault);
        // No expected request marks the rows whose address is refused before any call. The store
        // then stays notPaired and signals nothing, while the other rows pass through connecting
        // to offline, which makes two signals.
        const bool badAddress = requests == 0;

        auto store = makeStore();
        QSignalSpy connection(store.get(), &RelayStore::connectionChanged);
        // Only a null address stands for the console's own. The blank one is not null, so it is
        // passed on as typed.
        const std::optional<RelayError> failure =
            test::failureOf<RelayError>(store->pair(address.isNull() ? m_console.baseUrl() : address, code, u"Mac"_s));
        QVERIFY(failure);
        QCOMPARE(int(failure->kind()), kind);
        if (!text.isEmpty())
            QCOMPARE(failure->readableMessage(), text);
        QCOMPARE(m_console.requests().size(), requests);
        QCOMPARE(store->connection(), badAddress ? ConnectionState::notPaired()
                                                 : ConnectionState::offline(failure->readableMessage()));
        QCOMPARE(connection.count(), badAddress ? 0 : 2);
        QCOMPARE(m_vault->load(), std::nullopt);
        QVERIFY(!store->isPaired());
        QVERIFY(!store->api());
        // A failed pairing is thrown to the caller and shown in the connection state, but
        // lastError is left alone.
        QCOMPARE(store->lastError(), std::nullopt);
    }

    void healthThatSaysNotOkStillPasses()
    {
        // The health check passes on an answer of the right shape, whatever its ok field says. The
        // 503 and the web page of pairingFailures_data are what stops it.
        answer("GET", u"/health"_s, Response::json(QJsonObject{{u"ok"_s, false}}));
        auto store = makeStore();
        await(store->pair(m_console.baseUrl(), u"ABCD2345"_s, u"Mac"_s));
        QVERIFY(store->isPaired());
        QCOMPARE(store->connection(), ConnectionState::online());
    }

    void pairingStandsWhenItsRefreshFails()
    {
        // Hits the first call after the pairing, when the credentials are already adopted and
        // saved. pair() then finishes without throwing, and the failure shows only in lastError
        // and in the connection state.
        answer("GET", u"/api/projects"_s, Response::error(500, u"boom"_s));
        auto store = makeStore();
        await(store->pair(m_console.baseUrl(), u"ABCD2345"_s, u"Mac"_s));
        QVERIFY(store->isPaired());
        QVERIFY(m_vault->load());
        QCOMPARE(store->lastError(), std::optional<QString>(u"boom"_s));
        QCOMPARE(store->connection(), ConnectionState::offline(u"boom"_s));
        // The models are asked for after the projects, so a failed project list means that this
        // call is not made.
        QCOMPARE(count("/api/models"), 0);
    }

    void signInWithASecondFactor_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("code");
        QTest::newRow("authenticator") << u"totp"_s << u"123456"_s;
        QTest::newRow("telegram bot") << u"telegram"_s << u"654321"_s;
        // A backup code travels in the same field as the bot's code, so it needs no method of its
        // own.
        QTest::newRow("backup code") << u"telegram"_s << u"k7m2-p9q4"_s;
    }

    void signInWithASecondFactor()
    {
        QFETCH(QString, method);
        QFETCH(QString, code);
        // Replaces the sign-in routes with ones that ask for a second factor. The billing and
        // spend routes go too and are not put back, yet the refresh after the sign-in still has to
        // end online.
        m_console.clearRoutes();
        console::AuthRoutes::install(m_console, {u"Консоль"_s, method, code});
        ScriptedChat::install(m_console);

        auto store = makeStore();
        std::optional<RelayError> failure =
            test::failureOf<RelayError>(store->login(m_console.baseUrl(), u"пароль"_s, u"Mac"_s, std::nullopt, true));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), RelayError::Case::otpRequired);
        // For this kind the error's text is the bare method name, such as totp, and not a message
        // to show. The message for the user is the one in the connection state.
        QCOMPARE(failure->text(), method);
        QCOMPARE(store->connection(), ConnectionState::offline(u"Нужен код подтверждения"_s));
        QCOMPARE(m_vault->load(), std::nullopt);
        QCOMPARE(store->credentials(), std::nullopt);
        // The call asked to trust the device but had no code, and the body holds neither otp nor
        // trustDevice: trust is sent only along with a code.
        QCOMPARE(m_console.requests().last().json(),
                 QJsonValue(QJsonObject{{u"password"_s, u"пароль"_s}, {u"deviceName"_s, u"Mac"_s}}));

        failure =
            test::failureOf<RelayError>(store->login(m_console.baseUrl(), u"пароль"_s, u"Mac"_s, u"000000"_s, false));
        QVERIFY(failure);
        QCOMPARE(failure->readableMessage(), u"Код не подошёл — возьмите свежий"_s);
        QCOMPARE(store->connection(), ConnectionState::offline(u"Код не подошёл — возьмите свежий"_s));
        QVERIFY(!store->isPaired());

        await(store->login(m_console.baseUrl(), u"пароль"_s, u"Mac"_s, code, true));
        // Picks out the sign-in calls by path, because the refresh after the successful one adds
        // more requests and the last recorded request is then not a login.
        const QList<RecordedRequest> logins = [&] {
            QList<RecordedRequest> list;
            for (const RecordedRequest& r : m_console.requests())
                if (r.rawPath == "/api/login")
                    list.append(r);
            return list;
        }();
        QCOMPARE(logins.size(), 3);
        // The trust flag goes out as the text "true", not as a JSON boolean.
        QCOMPARE(logins.last().json(), QJsonValue(QJsonObject{{u"password"_s, u"пароль"_s},
                                                              {u"deviceName"_s, u"Mac"_s},
                                                              {u"otp"_s, code},
                                                              {u"trustDevice"_s, u"true"_s}}));
        QVERIFY(store->isPaired());
        QCOMPARE(m_vault->load(), store->credentials());
        QCOMPARE(store->connection(), ConnectionState::online());
    }

    void signInFailures_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<Response>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The default Response has an empty body, which signInFailures takes to mean no fault: the
        // console's own route refuses this password.
        QTest::newRow("wrong password") << u"нет"_s << Response() << int(RelayError::Case::server)
                                        << u"Пароль не подошёл"_s;
        // This error code gets a kind of its own, while password_not_set below stays an ordinary
        // server error that differs only in its message.
        QTest::newRow("code not delivered") << u"пароль"_s << Response::error(502, u"otp_not_delivered"_s)
                                            << int(RelayError::Case::otpNotDelivered)
                                            << u"Бот не смог прислать код в Telegram — войдите резервным кодом"_s;
        QTest::newRow("no password on the console")
            << u"пароль"_s << Response::error(409, u"password_not_set"_s) << int(RelayError::Case::server)
            << u"На сервере не задан пароль — войдите кодом привязки"_s;
    }

    void signInFailures()
    {
        QFETCH(QString, password);
        QFETCH(Response, fault);
        QFETCH(int, kind);
        QFETCH(QString, text);
        if (!fault.body.isEmpty())
            answer("POST", u"/api/login"_s, fault);
        auto store = makeStore();
        // The store throws the failure and also shows the same message as its offline text, so
        // both places are compared with one column.
        const std::optional<RelayError> failure =
            test::failureOf<RelayError>(store->login(m_console.baseUrl(), password, u"Mac"_s, u"111111"_s, false));
        QVERIFY(failure);
        QCOMPARE(int(failure->kind()), kind);
        QCOMPARE(failure->readableMessage(), text);
        QCOMPARE(store->connection(), ConnectionState::offline(text));
        QCOMPARE(m_vault->load(), std::nullopt);
        QVERIFY(!store->isPaired());
    }

    // ---- refresh, failures and sign-out

    void refreshKeepsOrDropsWhatFailed()
    {
        auto store = pairedStore();
        await(store->refresh());
        QVERIFY(store->catalogue());
        QVERIFY(store->billing());
        const ModelCatalogue catalogue = *store->catalogue();

        // Only the project list decides whether a refresh succeeds. When the three later calls
        // fail, the catalogue keeps its last value without a signal and the billing is dropped,
        // while the store stays online with no error.
        answer("GET", u"/api/models"_s, Response::error(500, u"x"_s));
        answer("GET", u"/api/billing"_s, Response::error(500, u"x"_s));
        answer("GET", u"/api/identity"_s, Response::error(500, u"x"_s));
        QSignalSpy catalogueSpy(store.get(), &RelayStore::catalogueChanged);
        await(store->refresh());
        QCOMPARE(store->catalogue(), std::optional<ModelCatalogue>(catalogue));
        QCOMPARE(catalogueSpy.count(), 0);
        QCOMPARE(store->billing(), std::nullopt);
        QCOMPARE(store->connection(), ConnectionState::online());
        QCOMPARE(store->lastError(), std::nullopt);
        // One call for each of the two refreshes, so the second went on to usage after its three
        // failures.
        QCOMPARE(count("/api/usage"), 2);

        // A console without billing answers 404: no plan, no failure.
        m_console.clearFaults();
        answer("GET", u"/api/billing"_s, Response::error(404, u"not_found"_s));
        await(store->refresh());
        QCOMPARE(store->billing(), std::nullopt);
        QCOMPARE(store->connection(), ConnectionState::online());
    }

    void failedProjectsSkipTheRest()
    {
        auto store = pairedStore();
        answer("GET", u"/api/projects"_s, Response::error(503, u"too_many_attempts"_s));
        await(store->refresh());
        // The project list comes first, and when it fails nothing else is asked for.
        QCOMPARE(targets(), QList<QByteArray>{"GET /api/projects"});
        const QString text = u"Слишком много попыток — подождите минуту"_s;
        QCOMPARE(store->lastError(), std::optional<QString>(text));
        QCOMPARE(store->connection(), ConnectionState::offline(text));
        // A 503 leaves the pairing in place, unlike the 401 of expiredTokenSignsOut, so the next
        // refresh can recover with the same token.
        QVERIFY(store->isPaired());

        m_console.clearFaults();
        await(store->refresh());
        QCOMPARE(store->lastError(), std::nullopt);
        QCOMPARE(store->connection(), ConnectionState::online());
    }

    void expiredTokenSignsOut()
    {
        auto store = pairedStore();
        await(store->refresh());
        // The refresh and the polling give the sign-out something to clear and to stop. Without
        // them the checks below would pass on a store that had never held anything.
        store->startUsagePolling();
        QVERIFY(!store->projects().isEmpty());
        QSignalSpy expired(store.get(), &RelayStore::signedOutOnExpiry);
        answer("GET", u"/api/projects"_s, Response::error(401, u"unauthorized"_s));
        await(store->refresh());

        QCOMPARE(expired.count(), 1);
        QCOMPARE(m_vault->load(), std::nullopt);
        QVERIFY(!store->isPaired());
        QVERIFY(!store->api());
        QVERIFY(store->projects().isEmpty());
        QVERIFY(store->sessions().isEmpty());
        QCOMPARE(store->usage(), std::nullopt);
        QCOMPARE(store->catalogue(), std::nullopt);
        QCOMPARE(store->spend(), std::nullopt);
        QCOMPARE(store->billing(), std::nullopt);
        QCOMPARE(store->connection(), ConnectionState::notPaired());
        // The error outlives the sign-out, since notPaired by itself would not say why the pairing
        // ended.
        QCOMPARE(store->lastError(), std::optional<QString>(expiredText));
        QVERIFY(!store->isUsagePolling());
    }

    void signOutKeepsTheLastErrorAndRepeatsHarmlessly()
    {
        auto store = pairedStore();
        store->handle(RelayError::transport(u"обрыв"_s));
        QCOMPARE(store->lastError(), std::optional<QString>(u"Нет связи с сервером: обрыв"_s));
        QCOMPARE(store->connection(), ConnectionState::offline(u"Нет связи с сервером: обрыв"_s));

        // An exception that is no RelayError is reported by its what() text, without the words
        // about the connection that a transport failure gets.
        store->handle(std::runtime_error("disk full"));
        QCOMPARE(store->lastError(), std::optional<QString>(u"disk full"_s));

        store->signOut();
        // Signing out empties the store but does not touch the last error.
        QCOMPARE(store->lastError(), std::optional<QString>(u"disk full"_s));
        QCOMPARE(store->connection(), ConnectionState::notPaired());

        QSignalSpy api(store.get(), &RelayStore::apiChanged);
        QSignalSpy connection(store.get(), &RelayStore::connectionChanged);
        QSignalSpy credentials(store.get(), &RelayStore::credentialsChanged);
        QSignalSpy projects(store.get(), &RelayStore::projectsChanged);
        QSignalSpy error(store.get(), &RelayStore::lastErrorChanged);
        store->signOut();
        // A repeated sign-out still announces the client once, although there was none. The
        // signals below stay silent because their values do not change.
        QCOMPARE(api.count(), 1);
        // Counts cannot be negative, so a sum of 0 means that each of the four is 0.
        QCOMPARE(connection.count() + credentials.count() + projects.count() + error.count(), 0);
    }

    void equalAnswersNotifyNobody()
    {
        auto store = pairedStore();
        await(store->refresh());
        // The spies come after the first refresh, so they see only what the second one changes.
        // Its answers are the same, and a store that signalled on every answer would be caught
        // here.
        QSignalSpy projects(store.get(), &RelayStore::projectsChanged);
        QSignalSpy catalogue(store.get(), &RelayStore::catalogueChanged);
        QSignalSpy usage(store.get(), &RelayStore::usageChanged);
        QSignalSpy spend(store.get(), &RelayStore::spendChanged);
        QSignalSpy billing(store.get(), &RelayStore::billingChanged);
        QSignalSpy connection(store.get(), &RelayStore::connectionChanged);
        await(store->refresh());
        QCOMPARE(projects.count() + catalogue.count() + usage.count() + spend.count() + billing.count()
                     + connection.count(),
                 0);

        // Changes the amount from 1.5 to 2.5 and leaves the usage reply as it was. One spend
        // signal and no usage signal show that each value is compared by itself.
        m_console.route("GET", u"/api/spend"_s, [](const RecordedRequest&) { return Response::json(spendAnswer(2.5)); });
        await(store->refresh());
        QCOMPARE(spend.count(), 1);
        QCOMPARE(usage.count(), 0);
    }

    // ---- answers of a client the store has left

    void answersAfterSignOutAreDropped()
    {
        auto store = pairedStore();
        // A QCoro task starts running when it is called, so the three calls are under way before
        // signOut takes the client from them. They are awaited afterwards to let them finish, and
        // nothing they bring may be stored.
        QCoro::Task<void> refresh = store->refresh();
        QCoro::Task<void> usage = store->refreshUsage(false);
        QCoro::Task<std::optional<RelaySession>> created = store->createSession(ScriptedChat::projectId);
        store->signOut();
        await(std::move(refresh));
        await(std::move(usage));
        // The caller gets nothing either, because the chat would belong to a console the store has
        // left.
        QCOMPARE(await(std::move(created)), std::nullopt);
        QVERIFY(store->projects().isEmpty());
        QVERIFY(store->sessions().isEmpty());
        QCOMPARE(store->usage(), std::nullopt);
        QCOMPARE(store->spend(), std::nullopt);
        QCOMPARE(store->connection(), ConnectionState::notPaired());
    }

    void lateFailureOfTheOldConsoleLeavesTheNewOneAlone()
    {
        auto store = pairedStore();
        // The old console refuses the token only after the new one has paired.
        m_console.addFault(HttpFault::route("GET", u"/api/projects"_s)
                               .respond(Response::error(401, u"unauthorized"_s))
                               .delay(300));
        // Left running on purpose while the pairing below replaces the client it was started with.
        QCoro::Task<void> stale = store->refresh();
        QCoro::Task<void> pairing = store->pair(m_other.baseUrl(), u"ABCD2345"_s, u"Mac"_s);
        await(std::move(pairing));
        // Makes sure that the two calls really overlapped. Had the old one ended first, the checks
        // below would say nothing about a late answer.
        QVERIFY(!stale.isReady());
        await(std::move(stale));
        // A 401 for the client in use signs out and clears the vault. Coming from the replaced
        // client it must do neither, or the old console would undo the new pairing.
        QVERIFY(store->isPaired());
        QCOMPARE(store->endpoint(), std::optional<RelayEndpoint>(*RelayEndpoint::fromAddress(m_other.baseUrl())));
        QCOMPARE(m_vault->load(), store->credentials());
        QCOMPARE(store->connection(), ConnectionState::online());
        QCOMPARE(store->lastError(), std::nullopt);
        // The old console saw the one stale call and no repeat. The refresh of the new pairing
        // went to m_other, which count() does not look at.
        QCOMPARE(count("/api/projects"), 1);
    }

    // ---- usage and spend

    void usageCarriesFresh_data()
    {
        QTest::addColumn<bool>("fresh");
        QTest::newRow("fresh") << true;
        QTest::newRow("cached") << false;
    }

    void usageCarriesFresh()
    {
        QFETCH(bool, fresh);
        auto store = pairedStore();
        await(store->refreshUsage(fresh));
        // One request for usage and one for spend, and both must carry the same query. A cached
        // read sends no query at all, not fresh=0.
        QCOMPARE(m_console.requests().size(), 2);
        for (const RecordedRequest& request : m_console.requests())
            QCOMPARE(request.rawQuery, fresh ? "fresh=1"_ba : QByteArray());
        QVERIFY(store->usage());
        QVERIFY(store->spend());
    }

    void failedUsageKeepsItsValue()
    {
        auto store = pairedStore();
        await(store->refreshUsage(false));
        const UsageSnapshot usage = *store->usage();
        // The same 401 signs out when it answers a refresh or a chat list. For usage it is passed
        // over: the old value stays and the store remains paired without an error.
        answer("GET", u"/api/usage"_s, Response::error(401, u"unauthorized"_s));
        m_console.route("GET", u"/api/spend"_s, [](const RecordedRequest&) { return Response::json(spendAnswer(9)); });
        QSignalSpy usageSpy(store.get(), &RelayStore::usageChanged);
        QSignalSpy spendSpy(store.get(), &RelayStore::spendChanged);
        await(store->refreshUsage(false));
        QCOMPARE(store->usage(), std::optional<UsageSnapshot>(usage));
        QCOMPARE(usageSpy.count(), 0);
        // The two halves stand apart: the spend of the same round is stored although its usage
        // failed.
        QCOMPARE(spendSpy.count(), 1);
        QCOMPARE(store->spend()->spend.at(0).amount, std::optional<double>(9));
        QVERIFY(store->isPaired());
        // Still connecting after two rounds, one of them fully answered: usage calls do not move
        // the connection state.
        QCOMPARE(store->connection(), ConnectionState::connecting());
        QCOMPARE(store->lastError(), std::nullopt);
    }

    void usageIsStoredBeforeAnEarlierSpend()
    {
        auto store = pairedStore();
        // Holds back the usage reply so that the spend answer comes in first. The order of the
        // signals must follow the store's own sequence and not the order of arrival.
        m_console.addFault(HttpFault::route("GET", u"/api/usage"_s).delay(150));
        QStringList order;
        connect(store.get(), &RelayStore::usageChanged, this, [&] { order << u"usage"_s; });
        connect(store.get(), &RelayStore::spendChanged, this, [&] { order << u"spend"_s; });
        await(store->refreshUsage(false));
        QCOMPARE(order, (QStringList{u"usage"_s, u"spend"_s}));
    }

    void pollingEveryMinute()
    {
        auto store = pairedStore();
        QSignalSpy task(store.get(), &RelayStore::usageTaskChanged);
        store->startUsagePolling();
        QVERIFY(store->isUsagePolling());
        QCOMPARE(task.count(), 1);
        // Waiting for the sleeper matters before each advance: time that passes before the pause
        // has begun would not count towards it, and the next round would come late.
        QTRY_COMPARE(m_clock.pending(), 1); // the first fetch is done, the sleep began
        QCOMPARE(count("/api/usage"), 1);
        QCOMPARE(count("/api/spend"), 1);

        // Tests the edge of the interval: at 59 seconds there are still the two requests of the
        // first round, and one more second starts the next.
        m_clock.advance(59s);
        QCOMPARE(m_console.requests().size(), 2);
        m_clock.advance(1s);
        QTRY_COMPARE(count("/api/spend"), 2);
        QTRY_COMPARE(m_clock.pending(), 1);
        QCOMPARE(count("/api/usage"), 2);

        // A failure does not stop the polling.
        answer("GET", u"/api/usage"_s, Response::error(500, u"x"_s));
        m_clock.advance(60s);
        QTRY_COMPARE(count("/api/spend"), 3);
        QTRY_COMPARE(m_clock.pending(), 1);
        QCOMPARE(store->lastError(), std::nullopt);

        store->stopUsagePolling();
        QVERIFY(!store->isUsagePolling());
        // One signal for the start and one for the stop. The rounds in between send none.
        QCOMPARE(task.count(), 2);
        QCOMPARE(m_clock.pending(), 0); // the sleep ended at once
        m_clock.advance(120s);
        // Three rounds ran in all: the one at the start, the one after a minute and the failed
        // one. The two minutes after the stop add nothing.
        QCOMPARE(count("/api/usage"), 3);
    }

    void aSecondStartReplacesTheFirst()
    {
        auto store = pairedStore();
        store->startUsagePolling();
        // Comes while the first round is still out. That round's requests have been sent, but only
        // the second loop may go on to sleep, so a single sleeper is left.
        store->startUsagePolling();
        QTRY_COMPARE(m_clock.pending(), 1);
        QCOMPARE(count("/api/usage"), 2); // each start fetched once
        m_clock.advance(60s);
        // After a minute the count goes from 2 to 3. If both loops had survived it would reach 4.
        QTRY_COMPARE(count("/api/usage"), 3);
        QTRY_COMPARE(m_clock.pending(), 1);

        QSignalSpy task(store.get(), &RelayStore::usageTaskChanged);
        store->stopUsagePolling();
        // Stopping when nothing is running sends no signal.
        store->stopUsagePolling();
        QCOMPARE(task.count(), 1);
    }

    void pollingWithoutAClientOnlySleeps()
    {
        auto store = makeStore();
        store->startUsagePolling();
        // Checked without waiting: with no client there is no request to wait for, so the loop is
        // asleep before startUsagePolling returns.
        QCOMPARE(m_clock.pending(), 1);
        // Three minutes cover three rounds. The loop must still be there afterwards, with one
        // sleeper and no request sent.
        m_clock.advance(180s);
        QCOMPARE(m_clock.pending(), 1);
        QVERIFY(m_console.requests().isEmpty());
        store->stopUsagePolling();
    }

    void pollingEndsAfterSignOutAndAfterTheStore()
    {
        auto store = pairedStore();
        store->startUsagePolling();
        QTRY_COMPARE(m_clock.pending(), 1);
        store->signOut();
        QCOMPARE(m_clock.pending(), 0);

        // The sign-out cleared the vault, so the credentials are saved again for the next store.
        // Destroying a store does not clear them, and the last store below finds them still there.
        m_vault->save(credentialsFor(m_console));
        store = makeStore();
        store->startUsagePolling();
        QTRY_COMPARE(m_clock.pending(), 1);
        int before = m_console.requests().size();
        store.reset();
        QCOMPARE(m_clock.pending(), 0); // the pause ended with the store
        m_clock.advance(120s);
        QCOMPARE(m_console.requests().size(), before);

        // Gone while the poll's requests are out: their answers land, and no pause follows them.
        store = makeStore();
        // Keeps the usage reply back so that the round is still open when the store is destroyed.
        m_console.addFault(HttpFault::route("GET", u"/api/usage"_s).delay(150));
        const int spent = count("/api/spend");
        store->startUsagePolling();
        // Once the spend request has been recorded the round is known to be out, and no sleeper
        // exists yet because the loop is waiting for its answers.
        QTRY_COMPARE(count("/api/spend"), spent + 1);
        QCOMPARE(m_clock.pending(), 0);
        store.reset();
        // The replies hang on the shared session's manager and not on the store, so they can be
        // watched after the store is gone.
        const auto running = [this] {
            const QList<QNetworkReply*> replies = m_session.manager()->findChildren<QNetworkReply*>();
            return std::any_of(replies.cbegin(), replies.cend(), [](const QNetworkReply* r) { return r->isRunning(); });
        };
        QTRY_VERIFY(!running());
        // Gives the event loop time to deliver what the finished replies set off. A loop that had
        // wrongly gone on would begin its pause here and show up as a sleeper.
        QTest::qWait(20);
        QCOMPARE(m_clock.pending(), 0);
        before = m_console.requests().size();
        m_clock.advance(120s);
        QTest::qWait(20);
        QCOMPARE(m_console.requests().size(), before);
    }

    // ---- projects

    void projectsOnTheConsole()
    {
        // A console whose project list follows the administration calls.
        auto list = std::make_shared<QJsonArray>();
        const auto project = [](const QString& id, const QString& name, bool archived = false) {
            return QJsonObject{{u"id"_s, id},          {u"name"_s, name},        {u"path"_s, u"/srv/"_s + id},
                               {u"isGit"_s, true},     {u"pinned"_s, false},     {u"archived"_s, archived},
                               {u"isDirty"_s, false},  {u"isRemote"_s, false},   {u"sessionCount"_s, 0},
                               {u"activeSessionCount"_s, 0}};
        };
        *list = QJsonArray{project(u"a"_s, u"A"_s), project(u"b"_s, u"B"_s), project(u"c"_s, u"C"_s)};
        const auto answerList = [list] { return Response::json(QJsonObject{{u"projects"_s, *list}}); };
        const auto indexOf = [list](const QString& id) {
            for (qsizetype i = 0; i < list->size(); ++i)
                if (list->at(i).toObject().value(u"id"_s).toString() == id)
                    return i;
            return qsizetype(-1);
        };
        m_console.route("GET", u"/api/projects"_s, [answerList](const RecordedRequest&) { return answerList(); });
        // The new project gets the name it was sent as its id, so a project created under a slug
        // can be found by that slug. The reply holds no list, so the store has to ask for one.
        m_console.route("POST", u"/api/projects"_s, [list, project](const RecordedRequest& r) {
            const QString name = r.json().toObject().value(u"name"_s).toString();
            list->append(project(name, name));
            return Response::json(QJsonObject{{u"ok"_s, true}});
        });
        // An unknown id gives 404, which the ghost project at the end of the test uses. Otherwise
        // the reply is the whole changed list, and the store needs no second call to see the new
        // name.
        m_console.route("PATCH", u"/api/projects/{id}/rename"_s, [list, indexOf, answerList](const RecordedRequest& r) {
            const qsizetype i = indexOf(r.capture(u"id"_s));
            if (i < 0)
                return Response::error(404, u"not_found"_s);
            QJsonObject changed = list->at(i).toObject();
            changed[u"name"_s] = r.json().toObject().value(u"name"_s);
            list->replace(i, changed);
            return answerList();
        });
        m_console.route("PATCH", u"/api/projects/{id}/archive"_s, [list, indexOf, answerList](const RecordedRequest& r) {
            const qsizetype i = indexOf(r.capture(u"id"_s));
            QJsonObject changed = list->at(i).toObject();
            changed[u"archived"_s] = r.json().toObject().value(u"archived"_s);
            list->replace(i, changed);
            return answerList();
        });
        // Accepts an order but does not apply it. The unchanged list it returns lets the test tell
        // the console's answer from the order the store had set by itself.
        m_console.route("PUT", u"/api/projects/order"_s, [answerList](const RecordedRequest&) { return answerList(); });

        auto store = pairedStore();
        await(store->refresh());
        const auto ids = [&] {
            QStringList out;
            for (const RelayProject& p : store->projects())
                out << p.id;
            return out;
        };

        // A name that is its own slug: created, then one refresh.
        m_console.clearRequests();
        await(store->createProject(u"my-project"_s));
        QCOMPARE(m_console.requests().at(0).json(), QJsonValue(QJsonObject{{u"name"_s, u"my-project"_s}}));
        QCOMPARE(count("/api/projects"), 3); // the create, the list it reads, the refresh
        QVERIFY(!targets().contains("PATCH /api/projects/my-project/rename"));
        QVERIFY(ids().contains(u"my-project"_s));

        // A Russian name: created under its slug, then renamed to what was typed.
        m_console.clearRequests();
        await(store->createProject(u"Новый проект"_s));
        QCOMPARE(m_console.requests().at(0).json(), QJsonValue(QJsonObject{{u"name"_s, u"novyy-proekt"_s}}));
        const RecordedRequest rename = m_console.requests().last();
        QCOMPARE(rename.method + ' ' + rename.rawPath, "PATCH /api/projects/novyy-proekt/rename"_ba);
        QCOMPARE(rename.json(), QJsonValue(QJsonObject{{u"name"_s, u"Новый проект"_s}}));
        QCOMPARE(store->projects().last().name, u"Новый проект"_s);
        // The answer to the rename already holds the new list, so creating under a slug does not
        // go through a whole refresh.
        QCOMPARE(count("/api/models"), 0);

        // Nothing usable in the name: no call at all.
        m_console.clearRequests();
        await(store->createProject(u"!!!"_s));
        QVERIFY(m_console.requests().isEmpty());

        // The new order shows at once and stays when the console refuses it.
        answer("PUT", u"/api/projects/order"_s, Response::error(500, u"nope"_s));
        // Not awaited yet, so the check below sees the list before the console can have answered.
        // b and a move to the front, and the other three follow in their old order.
        QCoro::Task<void> ordering = store->saveProjectOrder({u"b"_s, u"a"_s});
        QCOMPARE(ids(), (QStringList{u"b"_s, u"a"_s, u"c"_s, u"my-project"_s, u"novyy-proekt"_s}));
        await(std::move(ordering));
        // Only the ids that were passed in are sent. The positions worked out for the remaining
        // projects stay local.
        QCOMPARE(m_console.requests().last().json(),
                 QJsonValue(QJsonObject{{u"order"_s, QJsonArray{u"b"_s, u"a"_s}}}));
        QCOMPARE(ids(), (QStringList{u"b"_s, u"a"_s, u"c"_s, u"my-project"_s, u"novyy-proekt"_s}));
        // The refused order stays on screen, but the failure is still reported through the
        // connection state.
        QCOMPARE(store->connection(), ConnectionState::offline(u"nope"_s));

        // Unlisted projects keep their order after the listed ones; the answer then decides.
        m_console.clearFaults();
        // The list goes from b, a, c, my-project, novyy-proekt to my-project, b, a, c,
        // novyy-proekt. The console then answers with its own a, b, c, my-project, novyy-proekt,
        // and that replaces it.
        ordering = store->saveProjectOrder({u"my-project"_s});
        QCOMPARE(ids(), (QStringList{u"my-project"_s, u"b"_s, u"a"_s, u"c"_s, u"novyy-proekt"_s}));
        await(std::move(ordering));
        QCOMPARE(ids(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"my-project"_s, u"novyy-proekt"_s}));

        await(store->archiveProject(store->projects().at(1), true));
        QCOMPARE(m_console.requests().last().rawPath, "/api/projects/b/archive"_ba);
        QCOMPARE(m_console.requests().last().json(), QJsonValue(QJsonObject{{u"archived"_s, true}}));
        QVERIFY(store->projects().at(1).archived);

        // The blanks around the name are sent and kept: renaming passes on what was typed, without
        // the slug that creating a project goes through.
        await(store->renameProject(store->projects().at(0), u" Альфа "_s));
        QCOMPARE(m_console.requests().last().json(), QJsonValue(QJsonObject{{u"name"_s, u" Альфа "_s}}));
        QCOMPARE(store->projects().at(0).name, u" Альфа "_s);

        // A failed rename leaves the list as it was.
        const QList<RelayProject> before = store->projects();
        await(store->renameProject(projectWithId(u"ghost"_s), u"x"_s));
        QCOMPARE(store->projects(), before);
        QCOMPARE(store->lastError(), std::optional<QString>(u"Не найдено на сервере"_s));
    }

    void projectActionsWithoutAClientDoNothing()
    {
        auto store = makeStore();
        QSignalSpy projects(store.get(), &RelayStore::projectsChanged);
        // x would be a usable slug, so it is the missing client that stops this call, not the
        // name.
        await(store->createProject(u"x"_s));
        await(store->renameProject(projectWithId(u"a"_s), u"x"_s));
        await(store->saveProjectOrder({u"a"_s}));
        await(store->archiveProject(projectWithId(u"a"_s), true));
        QVERIFY(m_console.requests().isEmpty());
        QCOMPARE(projects.count(), 0);
        QCOMPARE(store->lastError(), std::nullopt);
    }

    // ---- chats

    void loadsAndCreatesChats()
    {
        auto store = pairedStore();
        QSignalSpy sessions(store.get(), &RelayStore::sessionsChanged);
        await(store->loadSessions(ScriptedChat::projectId));
        // A chat list that loads is enough to take the store from connecting to online, without a
        // refresh before it.
        QCOMPARE(store->connection(), ConnectionState::online());
        const QList<RelaySession> loaded = store->sessions().value(ScriptedChat::projectId);
        QVERIFY(!loaded.isEmpty());
        QCOMPARE(sessions.count(), 1);
        QCOMPARE(m_console.requests().last().header("Authorization"), "Bearer tok-saved"_ba);

        await(store->loadSessions(ScriptedChat::projectId));
        QCOMPARE(sessions.count(), 2); // a loaded list always notifies

        const std::optional<RelaySession> created = await(store->createSession(ScriptedChat::projectId));
        QVERIFY(created);
        // Without a title the body is an empty object.
        QCOMPARE(m_console.requests().last().json(), QJsonValue(QJsonObject{}));
        QCOMPARE(store->sessions().value(ScriptedChat::projectId).size(), loaded.size() + 1);
        // A new chat goes to the front of its project's list, and no further call is made to load
        // the list again.
        QCOMPARE(store->sessions().value(ScriptedChat::projectId).first(), *created);

        // No list was loaded for this project, so one is begun with the new chat alone.
        const std::optional<RelaySession> other = await(store->createSession(u"elsewhere"_s, u"Заметки"_s));
        QVERIFY(other);
        QCOMPARE(store->sessions().value(u"elsewhere"_s), QList<RelaySession>{*other});
        // Two loads and two creations, one signal for each.
        QCOMPARE(sessions.count(), 4);
    }

    void fetchingOneChat()
    {
        auto store = pairedStore();
        // Leaves an error and an offline state behind, so the checks below can see that fetching a
        // single chat, found or not, neither clears nor replaces them.
        store->handle(RelayError::transport(u"раньше"_s));
        const ConnectionState before = store->connection();
        const std::optional<RelaySession> known = await(store->loadSession(ScriptedChat::sessionId));
        QVERIFY(known);
        QCOMPARE(known->id, ScriptedChat::sessionId);
        QCOMPARE(await(store->loadSession(u"no-such-chat"_s)), std::nullopt);
        QCOMPARE(store->connection(), before);
        QCOMPARE(store->lastError(), std::optional<QString>(u"Нет связи с сервером: раньше"_s));
        // The chat goes to the caller only and is not added to the store's lists.
        QVERIFY(store->sessions().isEmpty());
    }

    void tellsAGoneChatFromAFailure_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<int>("outcome");
        using Outcome = RelayStore::SessionLookup::Outcome;
        // Only a 404 says that the chat no longer exists. The other rows leave that open, so they
        // must not be taken for it: the console may be busy, the token refused or the reply
        // unreadable.
        QTest::newRow("404") << Response::error(404, u"not_found"_s) << int(Outcome::gone);
        QTest::newRow("503") << Response::error(503, u"busy"_s) << int(Outcome::failed);
        QTest::newRow("401") << Response::error(401, u"unauthorized"_s) << int(Outcome::failed);
        // The id is a number where a chat has a text, so the reply is valid JSON that does not
        // decode as a chat.
        QTest::newRow("not a chat") << Response::json(QJsonObject{{u"id"_s, 5}}) << int(Outcome::failed);
    }

    void tellsAGoneChatFromAFailure()
    {
        QFETCH(Response, answer);
        QFETCH(int, outcome);
        auto store = pairedStore();
        // The data column of the same name hides the member function, so the call needs this->.
        this->answer("GET", u"/api/sessions/{id}"_s, answer);
        const RelayStore::SessionLookup found = await(store->findSession(ScriptedChat::sessionId));
        QCOMPARE(int(found.outcome), outcome);
        QVERIFY(!found.session);
        // Holds for the 401 row too: looking up a chat does not sign the store out.
        QVERIFY(store->isPaired());

        m_console.clearFaults();
        const RelayStore::SessionLookup ok = await(store->findSession(ScriptedChat::sessionId));
        QCOMPARE(int(ok.outcome), int(RelayStore::SessionLookup::Outcome::found));
        QCOMPARE(ok.session->id, ScriptedChat::sessionId);
        // With the console stopped there is no HTTP answer at all, which also has to count as
        // failed and not as gone.
        m_console.stop();
        QCOMPARE(int(await(store->findSession(ScriptedChat::sessionId)).outcome),
                 int(RelayStore::SessionLookup::Outcome::failed));
        // The console was started once for the whole run, so it is brought back for the tests that
        // follow.
        QVERIFY(m_console.start(m_console.port()) != 0);
    }

    void makesControllersOnlyWhenPaired()
    {
        auto store = pairedStore();
        const std::optional<RelaySession> chat = await(store->loadSession(ScriptedChat::sessionId));
        QVERIFY(chat);
        const qsizetype before = m_console.requests().size();
        // Making a controller sends nothing, as the unchanged request count shows. It works from
        // the chat that was passed in.
        const std::unique_ptr<SessionController> controller = store->makeController(*chat);
        QVERIFY(controller);
        QCOMPARE(controller->session().id, ScriptedChat::sessionId);
        QCOMPARE(m_console.requests().size(), before);

        // Has an empty vault of its own, because m_vault would make it paired. The chat is the one
        // that worked above, so only the missing pairing can explain the null result.
        RelayStore unpaired(std::make_shared<MemoryVault>(), &m_clock, &m_session);
        QVERIFY(!unpaired.makeController(*chat));
    }

    void failedChatListIsReported()
    {
        auto store = pairedStore();
        // Loading a chat list treats a 401 as a refresh does, signing out and leaving the expiry
        // message, whereas findSession and refreshUsage leave the pairing alone.
        answer("GET", u"/api/projects/{id}/sessions"_s, Response::error(401, u"unauthorized"_s));
        await(store->loadSessions(ScriptedChat::projectId));
        QVERIFY(!store->isPaired());
        QCOMPARE(store->lastError(), std::optional<QString>(expiredText));
    }
};

// Provides a QCoreApplication, whose event loop the network replies and the awaited tasks need,
// without asking for a display.
QTEST_GUILESS_MAIN(TestRelayStore)
#include "tst_relay_store.moc"
