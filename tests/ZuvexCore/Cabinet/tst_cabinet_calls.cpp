/*
 * Drives the cabinet calls through a RelayAPI client at a test console, checking the request that
 * arrives and the value or RelayError that comes back. A test first registers a route whose
 * handler returns a canned answer, then awaits the call, and then looks at the recorded request or
 * the result. One table of calls feeds three tests: the shape of the request, the passing on of
 * failures, and the behaviour without a token. The remaining tests go deeper into decoding,
 * uploads and error mapping. The console and client are rebuilt before every test row, so routes,
 * recorded requests and the token never leak from one row to the next.
 */
#include "ZuvexCore/Cabinet/ActivityAPI.h"
#include "ZuvexCore/Cabinet/BillingAPI.h"
#include "ZuvexCore/Cabinet/ExchangeAPI.h"
#include "ZuvexCore/Cabinet/GalleryAPI.h"
#include "ZuvexCore/Cabinet/SpendAPI.h"
#include "ZuvexCore/Cabinet/TabsAPI.h"
#include "ZuvexCore/Cabinet/TwoFactorAPI.h"
#include "ZuvexCore/Relay/RelayAPI.h"

#include "support/TestSupport.h"
#include "tools/console/TestConsole.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace zuvex;
using console::RecordedRequest;
using console::Response;

namespace {

using Call = std::function<QCoro::Task<void>(RelayAPI&)>;

// Marks a table row whose request must carry no body. Undefined is used because it differs from
// JSON null and from an empty object, both of which would be values to send; requestShape()
// branches on isUndefined().
QJsonValue noBody()
{
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

// QTest stores table cells as QVariant, so the types in addColumn and QFETCH must be known to the
// meta-type system. The macro has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Response)

class tst_cabinet_calls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this pair around every data row, not once per function, so each row starts with
    // no recorded requests and with the token set.
    void init();
    void cleanup();

    void requestShape_data();
    void requestShape();
    // The same rows are reused, so a call added to the requestShape table is also checked for
    // error mapping and for a missing token.
    void failuresPassThrough_data() { requestShape_data(); }
    void failuresPassThrough();
    void noToken_data() { requestShape_data(); }
    void noToken();

    void uploadToInbox_data();
    void uploadToInbox();
    void listEnvelopes_data();
    void listEnvelopes();
    void rawFiles();
    void nowSnapshot();

    void spendAndKeys();
    void saveModelKeysWithoutKeysSendsNothing();
    void deviceTabs_data();
    void deviceTabs();

    void billing_data();
    void billing();
    void billingPlans();

    void twoFactorAnswers();
    void bodyThatCannotBeEncoded();

private:
    // Returns a reference to m_last, so the next call to only() changes what an earlier reference
    // shows. Finish the checks on one request before fetching another.
    const RecordedRequest& only();

    // Declared before the client, so that even without cleanup() the members would be destroyed in
    // the order client, then console.
    std::unique_ptr<console::TestConsole> m_console;
    std::unique_ptr<RelayAPI> m_api;
    RecordedRequest m_last;
};

void tst_cabinet_calls::init()
{
    m_console = std::make_unique<console::TestConsole>();
    // The address is read from the console after it has started. A failed check leaves init() at
    // once with m_api still null, and QTest then skips the test function instead of running it.
    QVERIFY(m_console->start() != 0);
    // The token given here is the one expected later as "Bearer tok" in the Authorization header.
    m_api = std::make_unique<RelayAPI>(RelayEndpoint(QUrl(m_console->baseUrl())), u"tok"_s);
}

void tst_cabinet_calls::cleanup()
{
    // The client goes first, so it never outlives the console it talks to.
    m_api.reset();
    m_console.reset();
}

// Fetches the request a test has just caused. A count other than one gives a warning in the log,
// and the last request is still returned for the comparisons that follow.
const RecordedRequest& tst_cabinet_calls::only()
{
    const QList<RecordedRequest> all = m_console->requests();
    if (all.size() != 1)
        qWarning("expected one request, saw %lld", qint64(all.size()));
    // Copied into a member because the list is local and a reference into it would dangle after
    // the return. An empty list gives a default record, since last() must not be called on it.
    m_last = all.isEmpty() ? RecordedRequest{} : all.last();
    return m_last;
}

// Every call: method, raw target, headers and body as they reach the console.
void tst_cabinet_calls::requestShape_data()
{
    // Cells are streamed into each row in this column order. "route" is the bare path the handler
    // is registered under, while "target" is what must arrive on the wire, query and escapes
    // included.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<Response>("answer");

    // Serves both the inbox and the studio rows: each decoder finds its own array and ignores the
    // other one.
    const Response list = Response::json(QJsonObject{{u"entries"_s, QJsonArray{}}, {u"series"_s, QJsonArray{}}});
    // Given to calls that must not parse the answer. If one of them tried to decode it as JSON,
    // the await would end in a failure.
    const Response nothing = Response::bytes("not json at all", "text/plain");
    // Carries the three flags the billing decoder is given at the least; billing_data() shows that
    // leaving out onTrial is a decoding failure.
    const Response billing =
        Response::json(QJsonObject{{u"blocked"_s, false}, {u"trustPending"_s, false}, {u"onTrial"_s, false}});

    // Each lambda awaits its call and drops the result, which turns tasks of different result
    // types into the one Call type the table can hold. An empty folder must leave out the query
    // altogether.
    QTest::newRow("inbox root") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = ExchangeAPI::inbox(a, QString()); co_await call; })
                                << "GET"_ba << u"/api/inbox"_s << "/api/inbox"_ba << noBody() << list;
    // Escaping of a query value: the space becomes %20 and "&" becomes %26, while "/" stays as it
    // is, so "a b/c&d" arrives as "a%20b/c%26d".
    QTest::newRow("inbox folder") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = ExchangeAPI::inbox(a, u"a b/c&d"_s); co_await call; })
                                  << "GET"_ba << u"/api/inbox"_s << "/api/inbox?path=a%20b/c%26d"_ba << noBody()
                                  << list;
    // A bare "+" may be read as a space by a form decoder, so it must go out as %2B; "=" becomes
    // %3D.
    QTest::newRow("inbox file")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = ExchangeAPI::inboxFile(a, u"x+y=z.txt"_s); co_await call; }) << "GET"_ba
        << u"/api/inbox/file"_s << "/api/inbox/file?path=x%2By%3Dz.txt"_ba << noBody() << nothing;
    // Unlike the inbox listing, an empty path is still sent here, as "path=" with nothing after
    // it.
    QTest::newRow("inbox file, empty path")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = ExchangeAPI::inboxFile(a, QString()); co_await call; }) << "GET"_ba
        << u"/api/inbox/file"_s << "/api/inbox/file?path="_ba << noBody() << nothing;
    // Path and name travel in the JSON body, so the Cyrillic name needs no URL escaping. The body
    // is compared after parsing, so key order and spacing do not matter.
    QTest::newRow("make folder")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = ExchangeAPI::makeInboxFolder(a, u"docs"_s, u"Новая"_s); co_await call; })
        << "POST"_ba << u"/api/inbox/folder"_s << "/api/inbox/folder"_ba
        << QJsonValue(QJsonObject{{u"path"_s, u"docs"_s}, {u"name"_s, u"Новая"_s}}) << nothing;
    // This DELETE names its target in the query and has no body; the "disable" row below is a
    // DELETE that does carry one.
    QTest::newRow("remove")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = ExchangeAPI::removeFromInbox(a, u"my dir & more"_s); co_await call; })
        << "DELETE"_ba << u"/api/inbox"_s << "/api/inbox?path=my%20dir%20%26%20more"_ba << noBody() << nothing;
    QTest::newRow("studio") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = GalleryAPI::studio(a); co_await call; }) << "GET"_ba
                            << u"/api/studio"_s << "/api/studio"_ba << noBody() << list;
    QTest::newRow("studio image")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = GalleryAPI::studioImage(a, u"s1/01.png"_s); co_await call; }) << "GET"_ba
        << u"/api/studio/file"_s << "/api/studio/file?path=s1/01.png"_ba << noBody() << nothing;

    // All three arrays are present because the snapshot decoder rejects an answer without
    // "recent", as nowSnapshot() shows.
    const Response now = Response::json(
        QJsonObject{{u"waiting"_s, QJsonArray{}}, {u"running"_s, QJsonArray{}}, {u"recent"_s, QJsonArray{}}});
    QTest::newRow("now") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = ActivityAPI::now(a); co_await call; }) << "GET"_ba
                         << u"/api/now"_s << "/api/now"_ba << noBody() << now;

    const Response spend = Response::json(QJsonObject{{u"spend"_s, QJsonArray{}}});
    QTest::newRow("spend") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = SpendAPI::spend(a, false); co_await call; }) << "GET"_ba
                           << u"/api/spend"_s << "/api/spend"_ba << noBody() << spend;
    // The flag adds "fresh=1" when true; when false, as in the row above, the parameter is left
    // out rather than sent as 0.
    QTest::newRow("spend fresh") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = SpendAPI::spend(a, true); co_await call; })
                                 << "GET"_ba << u"/api/spend"_s << "/api/spend?fresh=1"_ba << noBody() << spend;
    QTest::newRow("model keys") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = SpendAPI::modelKeys(a); co_await call; })
                                << "GET"_ba << u"/api/old/keys"_s << "/api/old/keys"_ba << noBody()
                                << Response::json(QJsonObject{});
    // The spaces around "g" must survive: the call passes keys on as given and does not trim them.
    QTest::newRow("save both keys")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = SpendAPI::saveModelKeys(a, u" g "_s, u"sk-1"_s); co_await call; })
        << "POST"_ba << u"/api/old/keys"_s << "/api/old/keys"_ba
        << QJsonValue(QJsonObject{{u"gemini"_s, u" g "_s}, {u"openai"_s, u"sk-1"_s}}) << nothing;
    // An empty key is left out of the object instead of being sent as an empty string.
    QTest::newRow("save openai only")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = SpendAPI::saveModelKeys(a, QString(), u"sk-1"_s); co_await call; })
        << "POST"_ba << u"/api/old/keys"_s << "/api/old/keys"_ba << QJsonValue(QJsonObject{{u"openai"_s, u"sk-1"_s}})
        << nothing;
    QTest::newRow("device tabs") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = TabsAPI::deviceTabs(a); co_await call; })
                                 << "GET"_ba << u"/api/workspace/tabs"_s << "/api/workspace/tabs"_ba << noBody()
                                 << Response::json(QJsonObject{});
    // Order and repeats are part of the contract: c2, c1, c2 must arrive as three ids, neither
    // sorted nor merged.
    QTest::newRow("publish tabs")
        << Call([](RelayAPI& a) -> QCoro::Task<void> {
               const QList<QString> ids{u"c2"_s, u"c1"_s, u"c2"_s};
               auto publishTabsCall = TabsAPI::publishTabs(a, u"mac"_s, ids);
               co_await publishTabsCall;
           })
        << "PUT"_ba << u"/api/workspace/tabs"_s << "/api/workspace/tabs"_ba
        << QJsonValue(QJsonObject{{u"device"_s, u"mac"_s}, {u"ids"_s, QJsonArray{u"c2"_s, u"c1"_s, u"c2"_s}}})
        << nothing;
    // An empty list is still a request with "ids":[], in contrast to saveModelKeys, which sends
    // nothing when it has no keys.
    QTest::newRow("publish no tabs")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = TabsAPI::publishTabs(a, u"mac"_s, QList<QString>()); co_await call; }) << "PUT"_ba
        << u"/api/workspace/tabs"_s << "/api/workspace/tabs"_ba
        << QJsonValue(QJsonObject{{u"device"_s, u"mac"_s}, {u"ids"_s, QJsonArray{}}}) << nothing;

    QTest::newRow("billing") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = BillingAPI::billing(a); co_await call; }) << "GET"_ba
                             << u"/api/billing"_s << "/api/billing"_ba << noBody() << billing;
    // "current" is absent from this answer, and the call must still succeed.
    QTest::newRow("billing plans") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = BillingAPI::billingPlans(a); co_await call; })
                                   << "GET"_ba << u"/api/billing/plans"_s << "/api/billing/plans"_ba << noBody()
                                   << Response::json(QJsonObject{{u"plans"_s, QJsonArray{}}});
    QTest::newRow("choose plan")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = BillingAPI::chooseBillingPlan(a, u"pro"_s); co_await call; }) << "POST"_ba
        << u"/api/billing/plan"_s << "/api/billing/plan"_ba << QJsonValue(QJsonObject{{u"plan"_s, u"pro"_s}})
        << nothing;
    // A POST without a body: requestShape() then also demands that there is no Content-Type
    // header.
    QTest::newRow("declare payment") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = BillingAPI::declarePayment(a); co_await call; })
                                     << "POST"_ba << u"/api/billing/paid"_s << "/api/billing/paid"_ba << noBody()
                                     << nothing;

    QTest::newRow("two-factor") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = TwoFactorAPI::twoFactor(a); co_await call; })
                                << "GET"_ba << u"/api/security/2fa"_s << "/api/security/2fa"_ba << noBody()
                                << Response::json(QJsonObject{});
    // The enum value must reach the wire as the word "telegram", not as a number; the next row
    // does the same for "totp".
    QTest::newRow("start telegram")
        << Call([](RelayAPI& a) -> QCoro::Task<void> {
               auto startTwoFactorCall = TwoFactorAPI::startTwoFactor(a, TwoFactorStatus::Method::telegram);
               co_await startTwoFactorCall;
           })
        << "POST"_ba << u"/api/security/2fa/setup"_s << "/api/security/2fa/setup"_ba
        << QJsonValue(QJsonObject{{u"method"_s, u"telegram"_s}}) << Response::json(QJsonObject{});
    QTest::newRow("start totp")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = TwoFactorAPI::startTwoFactor(a, TwoFactorStatus::Method::totp); co_await call; })
        << "POST"_ba << u"/api/security/2fa/setup"_s << "/api/security/2fa/setup"_ba
        << QJsonValue(QJsonObject{{u"method"_s, u"totp"_s}}) << Response::json(QJsonObject{});
    QTest::newRow("confirm") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = TwoFactorAPI::confirmTwoFactor(a, u"123456"_s); co_await call; })
                             << "POST"_ba << u"/api/security/2fa/confirm"_s << "/api/security/2fa/confirm"_ba
                             << QJsonValue(QJsonObject{{u"code"_s, u"123456"_s}}) << Response::json(QJsonObject{});
    // The code is sent as a string, exactly as typed. A number would lose the leading zeros of
    // 0042, and trimming would lose the spaces.
    QTest::newRow("new backup codes")
        << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = TwoFactorAPI::regenerateBackupCodes(a, u" 0042 "_s); co_await call; }) << "POST"_ba
        << u"/api/security/2fa/backup-codes"_s << "/api/security/2fa/backup-codes"_ba
        << QJsonValue(QJsonObject{{u"code"_s, u" 0042 "_s}}) << Response::json(QJsonObject{});
    QTest::newRow("send code") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = TwoFactorAPI::sendTwoFactorCode(a); co_await call; })
                               << "POST"_ba << u"/api/security/2fa/code"_s << "/api/security/2fa/code"_ba << noBody()
                               << nothing;
    // The code that confirms the switch-off goes in the body, so this DELETE must have a JSON
    // Content-Type.
    QTest::newRow("disable") << Call([](RelayAPI& a) -> QCoro::Task<void> { auto call = TwoFactorAPI::disableTwoFactor(a, u"654321"_s); co_await call; })
                             << "DELETE"_ba << u"/api/security/2fa"_s << "/api/security/2fa"_ba
                             << QJsonValue(QJsonObject{{u"code"_s, u"654321"_s}}) << nothing;
}

// Registers the row's answer, runs the call to its end, and compares the recorded request field by
// field. Awaiting also proves that the answer was accepted, since a decoding error would surface
// there.
void tst_cabinet_calls::requestShape()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, route);
    QFETCH(QByteArray, target);
    QFETCH(QJsonValue, body);
    QFETCH(Response, answer);

    // The handler stays in the console until cleanup(), longer than this function's locals, so it
    // holds its own copy of the answer.
    m_console->route(method, route, [answer](const RecordedRequest&) { return answer; });
    test::await(call(*m_api));

    const RecordedRequest& r = only();
    QCOMPARE(r.method, method);
    // Compared before any decoding, so wrong escaping cannot hide behind a parser that accepts
    // several spellings.
    QCOMPARE(r.rawTarget(), target);
    QCOMPARE(r.header("Authorization"), "Bearer tok"_ba);
    // Without a body the request must not announce a type either; an empty body with a JSON type
    // would be a mismatch.
    if (body.isUndefined()) {
        QVERIFY(r.body.isEmpty());
        QVERIFY(!r.hasHeader("Content-Type"));
    } else {
        QCOMPARE(r.header("Content-Type"), "application/json"_ba);
        QCOMPARE(r.json(), body);
    }
}

// A refusal reaches the caller as the one mapping makes it, unchanged by the call.
void tst_cabinet_calls::failuresPassThrough()
{
    // Expected target, body and success answer are not fetched, because just the failure matters
    // here. Two requests are recorded by the end, which is why only() is not used.
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, route);

    m_console->route(method, route, [](const RecordedRequest&) {
        // A known error code is turned into its readable text, while the status 429 is kept beside
        // it.
        return Response::json(QJsonObject{{u"error"_s, u"too_many_attempts"_s}}, 429);
    });
    const auto failure = test::failureOf<RelayError>(call(*m_api));
    QCOMPARE(failure, RelayError::server(429, u"Слишком много попыток — подождите минуту"_s));

    // Registering the same method and path again puts the new answer in place of the earlier one.
    // A 401 becomes unauthorized() and its text "nope" is dropped.
    m_console->route(method, route, [](const RecordedRequest&) { return Response::error(401, u"nope"_s); });
    QCOMPARE(test::failureOf<RelayError>(call(*m_api)), RelayError::unauthorized());
}

void tst_cabinet_calls::noToken()
{
    QFETCH(Call, call);
    // An empty optional removes the token that init() set. No route is registered, since the call
    // must fail with the same error as a 401 without reaching the console.
    m_api->update(std::optional<QString>());
    QCOMPARE(test::failureOf<RelayError>(call(*m_api)), RelayError::unauthorized());
    QVERIFY(m_console->requests().isEmpty());
}

void tst_cabinet_calls::uploadToInbox_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("target");

    // With an empty folder the "path" parameter is absent and just the name is sent.
    QTest::newRow("root") << QString() << u"a.txt"_s << "/api/inbox/file?name=a.txt"_ba;
    // The name comes before the path, and the raw comparison fixes that order. The slash in the
    // folder stays, the space becomes %20.
    QTest::newRow("folder") << u"docs/in work"_s << u"plan.pdf"_s
                            << "/api/inbox/file?name=plan.pdf&path=docs/in%20work"_ba;
    // Left raw, "&" would end the name early and "=" could split it, so all three signs must be
    // escaped.
    QTest::newRow("name with & + =") << QString() << u"a&b+c=d.txt"_s << "/api/inbox/file?name=a%26b%2Bc%3Dd.txt"_ba;
}

// Sends the same bytes three times: from memory, from an open file with progress, and once more
// from memory against a refusal.
void tst_cabinet_calls::uploadToInbox()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QByteArray, target);

    // Multiplying by 7 and cutting to one byte walks through all 256 values before repeating:
    // index 1 gives 7, index 37 gives 259, which wraps to 3. Zero bytes are included, so a body
    // treated as a C string, cut short or shifted by one byte would not match.
    QByteArray data(70000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    m_console->route("POST", u"/api/inbox/file"_s,
                     [](const RecordedRequest&) { return Response::json(QJsonObject{{u"ok"_s, true}}); });
    test::await(ExchangeAPI::uploadToInbox(*m_api, folder, name, data));

    const RecordedRequest& r = only();
    QCOMPARE(r.method, "POST"_ba);
    QCOMPARE(r.rawTarget(), target);
    QCOMPARE(r.header("Content-Type"), "application/octet-stream"_ba);
    QCOMPARE(r.header("Authorization"), "Bearer tok"_ba);
    QCOMPARE(r.body, data);
    // The reverse of the raw target check: decoding the query must give back the name before
    // escaping.
    QCOMPARE(r.queryValue("name"), name);

    // The same request read from an open file, the share sent rising to the whole.
    m_console->clearRequests();
    // Held by unique_ptr because the upload takes ownership. The pointer is empty after the move,
    // so the file must not be used here again.
    auto file = std::make_unique<QTemporaryFile>();
    QVERIFY(file->open());
    file->write(data);
    // Writing leaves the position at the end of the file, so it is set back to the first byte
    // before the file is handed over.
    QVERIFY(file->seek(0));
    QList<double> shares;
    // The callback appends to a local list by reference; that is valid because await returns after
    // the upload is done, while the list still exists.
    test::await(ExchangeAPI::uploadToInbox(*m_api, folder, name, std::move(file), [&](double f) { shares << f; }));
    // This refills m_last, so from here on "r" above refers to the streamed request too.
    const RecordedRequest& streamed = only();
    QCOMPARE(streamed.rawTarget(), target);
    QCOMPARE(streamed.header("Content-Type"), "application/octet-stream"_ba);
    QCOMPARE(streamed.body, data);
    QVERIFY(!shares.isEmpty());
    // Repeated values are allowed, a step backwards is not. The last report must be the whole,
    // 1.0.
    QVERIFY(std::is_sorted(shares.cbegin(), shares.cend()));
    QCOMPARE(shares.last(), 1.0);

    // A refusal with no error text keeps the status and an empty message.
    m_console->route("POST", u"/api/inbox/file"_s, [](const RecordedRequest&) { return Response::error(413, {}); });
    QCOMPARE(test::failureOf<RelayError>(ExchangeAPI::uploadToInbox(*m_api, folder, name, data)), RelayError::server(413, QString()));
}

// The envelope of each list: its array is required, extra members are ignored.
void tst_cabinet_calls::listEnvelopes_data()
{
    QTest::addColumn<bool>("studio");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("count"); // -1: a decoding failure

    // The unknown member "x" must not disturb decoding, and two entries come out.
    QTest::newRow("inbox entries") << false << R"({"entries":[{"name":"a"},{"name":"b","dir":true}],"x":1})"_ba << 2;
    QTest::newRow("inbox empty") << false << R"({"entries":[]})"_ba << 0;
    QTest::newRow("inbox {}") << false << "{}"_ba << -1;
    QTest::newRow("inbox null") << false << R"({"entries":null})"_ba << -1;
    // The second entry has no name. One bad entry fails the whole list; it is not skipped to
    // return the good one.
    QTest::newRow("inbox bad entry") << false << R"({"entries":[{"name":"a"},{"rel":"b"}]})"_ba << -1;
    // A bare array is refused even though its element is valid: the "entries" wrapper is required.
    QTest::newRow("inbox array") << false << R"([{"name":"a"}])"_ba << -1;
    QTest::newRow("studio series")
        << true << R"({"series":[{"name":"s","prompt":"p","shots":["a"],"count":1,"updatedAt":1,"url":"u"}],"more":[]})"_ba
        << 1;
    QTest::newRow("studio {}") << true << "{}"_ba << -1;
}

void tst_cabinet_calls::listEnvelopes()
{
    QFETCH(bool, studio);
    QFETCH(QByteArray, answer);
    QFETCH(int, count);

    m_console->route("GET", studio ? u"/api/studio"_s : u"/api/inbox"_s,
                     [answer](const RecordedRequest&) { return Response::bytes(answer, "application/json"); });
    // Failure rows check the kind and the start of the message, leaving the detail after it free
    // to differ. The early return is needed because a success check would await a call that fails.
    if (count < 0) {
        const auto failure = studio ? test::failureOf<RelayError>(GalleryAPI::studio(*m_api))
                                    : test::failureOf<RelayError>(ExchangeAPI::inbox(*m_api, QString()));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), RelayError::Case::decoding);
        QVERIFY(failure->readableMessage().startsWith(u"Сервер ответил в неожиданном виде"_s));
        return;
    }
    if (studio) {
        const auto series = test::await(GalleryAPI::studio(*m_api));
        QCOMPARE(series.size(), count);
        // Indexing is valid because the one studio row that gets this far has a single series.
        QCOMPARE(series[0].shots, QList<QString>{u"a"_s});
    } else {
        const auto entries = test::await(ExchangeAPI::inbox(*m_api, QString()));
        QCOMPARE(entries.size(), count);
        if (count == 2) {
            // The source is just {"name":"a"}: the second string falls back to the name, the
            // directory flag to false and both numbers to 0.
            QCOMPARE(entries[0], (InboxEntry{u"a"_s, u"a"_s, false, 0, 0}));
            QVERIFY(entries[1].isDir);
        }
    }
}

void tst_cabinet_calls::rawFiles()
{
    // The space after the colon is deliberate evidence: parsing and writing the JSON again would
    // normally drop it, so equality shows the bytes were passed through despite the JSON type.
    const QByteArray json = R"({"entries": [1, 2]})"_ba;
    m_console->route("GET", u"/api/inbox/file"_s,
                     [json](const RecordedRequest&) { return Response::bytes(json, "application/json"); });
    QCOMPARE(test::await(ExchangeAPI::inboxFile(*m_api, u"a.json"_s)), json);

    // The length is given because the data holds zero bytes: 8 bytes of signature, 4 of length and
    // 4 of "IHDR" make 16. Measured as a C string it would stop after 8.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    m_console->route("GET", u"/api/studio/file"_s,
                     [png](const RecordedRequest&) { return Response::bytes(png, "image/png"); });
    QCOMPARE(test::await(GalleryAPI::studioImage(*m_api, u"s/1.png"_s)), png);

    // An empty 200 answer is a valid empty file, not a failure.
    m_console->route("GET", u"/api/studio/file"_s, [](const RecordedRequest&) { return Response::empty(200); });
    QCOMPARE(test::await(GalleryAPI::studioImage(*m_api, u"s/1.png"_s)), QByteArray());

    m_console->route("GET", u"/api/inbox/file"_s,
                     [](const RecordedRequest&) { return Response::error(404, u"no_such_file"_s); });
    // For this 404 the caller gets notFound(), and the code "no_such_file" does not appear in the
    // error.
    QCOMPARE(test::failureOf<RelayError>(ExchangeAPI::inboxFile(*m_api, u"gone.txt"_s)), RelayError::notFound());
}

void tst_cabinet_calls::nowSnapshot()
{
    m_console->route("GET", u"/api/now"_s, [](const RecordedRequest&) {
        return Response::bytes(R"({"waiting":[{"id":"c1","projectId":"p","title":"Вопрос","state":"sleeping",
                                   "since":1500.5,"question":"Можно?","updatedAt":2000}],
                                   "running":[],"recent":[]})"_ba,
                               "application/json");
    });
    const NowSnapshot now = test::await(ActivityAPI::now(*m_api));
    QCOMPARE(now.waiting.size(), 1);
    // The state "sleeping" must read as idle rather than fail the snapshot.
    QCOMPARE(now.waiting[0].state, SessionState::idle);
    QCOMPARE(now.waiting[0].question, u"Можно?"_s);
    // The fractional 1500.5 ms is rounded up to 1501; cutting it off would give 1500.
    QCOMPARE(now.waiting[0].sinceDate().toMSecsSinceEpoch(), 1501); // to the nearest millisecond
    // A single waiting session is enough to make the snapshot not quiet, even with the other two
    // lists empty.
    QVERIFY(!now.isQuiet());

    m_console->route("GET", u"/api/now"_s, [](const RecordedRequest&) {
        return Response::json(QJsonObject{{u"waiting"_s, QJsonArray{}}, {u"running"_s, QJsonArray{}}});
    });
    const auto failure = test::failureOf<RelayError>(ActivityAPI::now(*m_api));
    QVERIFY(failure);
    QCOMPARE(failure->kind(), RelayError::Case::decoding);
    // The error text must name the absent member, so a log shows which part of the answer was
    // wrong.
    QVERIFY2(failure->text().contains(u"recent"_s), qPrintable(failure->text()));
}

void tst_cabinet_calls::spendAndKeys()
{
    m_console->route("GET", u"/api/spend"_s, [](const RecordedRequest&) {
        return Response::bytes(R"({"spend":[{"provider":"openai","configured":true,"amount":3.25,"note":""}],
                                   "subscriptions":[{"id":"a","title":"Основной","email":"me@x","windows":[
                                   {"seconds":18000,"usedPercent":12.5,"resetAt":1700000000000}],"note":""}]})"_ba,
                               "application/json");
    });
    const SpendReport report = test::await(SpendAPI::spend(*m_api, true));
    QCOMPARE(report.spend.size(), 1);
    QCOMPARE(report.spend[0].amount, 3.25);
    // The answer has no such member, so the optional part stays empty instead of failing the
    // decode.
    QVERIFY(!report.chatgpt);
    // The label is the title followed by the email in brackets.
    QCOMPARE(report.subscriptions->at(0).label(), u"Основной (me@x)"_s);
    // 18000 seconds divided by 3600 gives the 5 hours in the title.
    QCOMPARE(report.subscriptions->at(0).windows[0].title(), u"Окно 5 часов"_s);
    QCOMPARE(report.subscriptions->at(0).windows[0].resetDate()->toMSecsSinceEpoch(), 1700000000000);

    // An HTML page is reported as notRelay, apart from a decoding failure: it means something
    // other than the relay answered.
    m_console->route("GET", u"/api/spend"_s, [](const RecordedRequest&) {
        return Response::bytes("<!doctype html><html></html>", "text/html");
    });
    QCOMPARE(test::failureOf<RelayError>(SpendAPI::spend(*m_api, false)), RelayError::notRelay());

    // Absent and null both count as "no key set", and the extra "note" is ignored. The string
    // "yes" further down is refused, so leniency covers a lack of value, not a wrong type.
    const QList<std::pair<QByteArray, SpendAPI::ModelKeys>> keys = {
        {"{}", {false, false}},
        {R"({"gemini":true,"openai":null})", {true, false}},
        {R"({"gemini":false,"openai":true,"note":"x"})", {false, true}},
    };
    for (const auto& [answer, expected] : keys) {
        // Each pass replaces the route, so the loop needs no reset between answers.
        m_console->route("GET", u"/api/old/keys"_s,
                         [answer](const RecordedRequest&) { return Response::bytes(answer, "application/json"); });
        QCOMPARE(test::await(SpendAPI::modelKeys(*m_api)), expected);
    }
    m_console->route("GET", u"/api/old/keys"_s, [](const RecordedRequest&) {
        return Response::bytes(R"({"gemini":"yes"})", "application/json");
    });
    QCOMPARE(test::failureOf<RelayError>(SpendAPI::modelKeys(*m_api))->kind(), RelayError::Case::decoding);
}

void tst_cabinet_calls::saveModelKeysWithoutKeysSendsNothing()
{
    m_api->update(std::optional<QString>()); // not even the missing token is noticed
    // No value, a null string and an empty string are all treated as no key. With both keys
    // lacking, the call completes normally before it would need a token.
    test::await(SpendAPI::saveModelKeys(*m_api, std::nullopt, std::nullopt));
    test::await(SpendAPI::saveModelKeys(*m_api, QString(), u""_s));
    QVERIFY(m_console->requests().isEmpty());
}

void tst_cabinet_calls::deviceTabs_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("devices"); // -1: a decoding failure

    // Repeated ids keep their order, a fractional timestamp is accepted, and the unknown "x" is
    // ignored. An empty list of ids still counts as a device.
    QTest::newRow("two devices")
        << R"({"iphone":{"ids":["b","a","b"],"updatedAt":1700000000000.5},"web":{"ids":[],"updatedAt":1,"x":0}})"_ba
        << 2;
    // An empty object means no devices and is a success, while the empty array in the next row has
    // the wrong shape and fails.
    QTest::newRow("none") << "{}"_ba << 0;
    QTest::newRow("array") << "[]"_ba << -1;
    QTest::newRow("no updatedAt") << R"({"web":{"ids":[]}})"_ba << -1;
    // Null does not stand for an empty list here, unlike the null key flag accepted by modelKeys.
    QTest::newRow("ids null") << R"({"web":{"ids":null,"updatedAt":1}})"_ba << -1;
}

void tst_cabinet_calls::deviceTabs()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, devices);

    m_console->route("GET", u"/api/workspace/tabs"_s,
                     [answer](const RecordedRequest&) { return Response::bytes(answer, "application/json"); });
    if (devices < 0) {
        QCOMPARE(test::failureOf<RelayError>(TabsAPI::deviceTabs(*m_api))->kind(), RelayError::Case::decoding);
        return;
    }
    const auto tabs = test::await(TabsAPI::deviceTabs(*m_api));
    QCOMPARE(tabs.size(), devices);
    if (devices == 2) {
        // The half millisecond must survive, so the timestamp is kept as a double; a value of this
        // size with .5 is represented exactly.
        QCOMPARE(tabs[u"iphone"_s], (TabsAPI::DeviceTabs{{u"b"_s, u"a"_s, u"b"_s}, 1700000000000.5}));
        QCOMPARE(tabs[u"web"_s].ids, QList<QString>{});
    }
}

void tst_cabinet_calls::billing_data()
{
    QTest::addColumn<Response>("answer");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("failure"); // a RelayError::Case, or -1 when the call succeeds

    // Success is negative so that every RelayError::Case, including one numbered 0, can be told
    // from it by the "failure >= 0" test in billing().
    const int ok = -1;
    QTest::newRow("status") << Response::bytes(R"({"plan":"Про","daysLeft":12,"blocked":true,"trustPending":false,
                                                  "onTrial":false,"price":990})",
                                               "application/json")
                            << true << ok;
    // A 404 is a normal outcome of this call: it succeeds with no status. The next two rows show
    // that neither an unknown nor a known error code changes that.
    QTest::newRow("404 without a code") << Response::bytes("Not Found", "text/plain", 404) << false << ok;
    QTest::newRow("404 with an unknown code") << Response::error(404, u"no_billing"_s) << false << ok;
    QTest::newRow("404 with a known code") << Response::error(404, u"invalid_code"_s) << false << ok;
    QTest::newRow("401") << Response::error(401, u"unauthorized"_s) << false << int(RelayError::Case::unauthorized);
    QTest::newRow("500") << Response::bytes("oops", "text/plain", 500) << false << int(RelayError::Case::server);
    // The page starts with a newline and spaces, so HTML must be recognised past leading blanks.
    QTest::newRow("web page") << Response::bytes("\n  <html><body>hi</body></html>", "text/html") << false
                              << int(RelayError::Case::notRelay);
    // onTrial is absent. A lacking flag is an error and is not read as false.
    QTest::newRow("missing flag") << Response::json(QJsonObject{{u"blocked"_s, false}, {u"trustPending"_s, false}})
                                  << false << int(RelayError::Case::decoding);
}

void tst_cabinet_calls::billing()
{
    QFETCH(Response, answer);
    QFETCH(bool, present);
    QFETCH(int, failure);

    m_console->route("GET", u"/api/billing"_s, [answer](const RecordedRequest&) { return answer; });
    if (failure >= 0) {
        const auto error = test::failureOf<RelayError>(BillingAPI::billing(*m_api));
        QVERIFY(error);
        // The table holds the case as a plain int, so the enum is converted for the comparison.
        QCOMPARE(int(error->kind()), failure);
        return;
    }
    const std::optional<BillingStatus> status = test::await(BillingAPI::billing(*m_api));
    QCOMPARE(status.has_value(), present);
    if (present) {
        // Just the "status" row gets here, so its numbers are fixed: price 990, and 12 days left
        // giving the short text "12 дн." even though blocked is true.
        QCOMPARE(status->price, 990);
        QVERIFY(status->blocked);
        QCOMPARE(status->state().short_, u"12 дн."_s);
    }
}

void tst_cabinet_calls::billingPlans()
{
    m_console->route("GET", u"/api/billing/plans"_s, [](const RecordedRequest&) {
        // The second plan has no "features" and must still decode. Plans keep the order of the
        // answer, so "base" is at index 1.
        return Response::bytes(R"({"plans":[{"id":"pro","title":"Про","price":990,"features":["a"]},
                                            {"id":"base","title":"База","price":490}],"current":"base"})"_ba,
                               "application/json");
    });
    const BillingAPI::BillingPlans plans = test::await(BillingAPI::billingPlans(*m_api));
    QCOMPARE(plans.plans.size(), 2);
    QCOMPARE(plans.plans[1].id, u"base"_s);
    QCOMPARE(plans.current, u"base"_s);

    // A null "current" means no plan is chosen, and an empty list of plans is valid; an object
    // with no "plans" at all, as in the last answer below, is not.
    m_console->route("GET", u"/api/billing/plans"_s, [](const RecordedRequest&) {
        return Response::bytes(R"({"plans":[],"current":null})"_ba, "application/json");
    });
    QCOMPARE(test::await(BillingAPI::billingPlans(*m_api)), (BillingAPI::BillingPlans{{}, std::nullopt}));

    m_console->route("GET", u"/api/billing/plans"_s,
                     [](const RecordedRequest&) { return Response::json(QJsonObject{}); });
    QCOMPARE(test::failureOf<RelayError>(BillingAPI::billingPlans(*m_api))->kind(), RelayError::Case::decoding);

    // Only the billing state reads 404 as "no billing".
    m_console->route("*", u"/api/billing/plan"_s, [](const RecordedRequest&) { return Response::error(404, {}); });
    // "*" takes the place of the method, so the POST from each call finds its route.
    m_console->route("*", u"/api/billing/paid"_s, [](const RecordedRequest&) { return Response::error(404, {}); });
    QCOMPARE(test::failureOf<RelayError>(BillingAPI::chooseBillingPlan(*m_api, u"pro"_s)), RelayError::notFound());
    QCOMPARE(test::failureOf<RelayError>(BillingAPI::declarePayment(*m_api)), RelayError::notFound());
}

void tst_cabinet_calls::twoFactorAnswers()
{
    m_console->route("GET", u"/api/security/2fa"_s, [](const RecordedRequest&) {
        return Response::bytes(R"({"enabled":true,"method":"telegram","backupCodesLeft":7})", "application/json");
    });
    // The answer has no fourth value, so that field must come back as an empty optional.
    QCOMPARE(test::await(TwoFactorAPI::twoFactor(*m_api)), (TwoFactorStatus{true, TwoFactorStatus::Method::telegram, 7, std::nullopt}));

    m_console->route("POST", u"/api/security/2fa/setup"_s, [](const RecordedRequest&) {
        return Response::bytes(R"({"secret":"JBSWY3DP","uri":"otpauth://totp/x?secret=JBSWY3DP"})", "application/json");
    });
    const TwoFactorSetup setup = test::await(TwoFactorAPI::startTwoFactor(*m_api, TwoFactorStatus::Method::totp));
    QCOMPARE(setup.secret, u"JBSWY3DP"_s);
    // With no "sent" in the answer the flag is false, while the secret is read as given.
    QVERIFY(!setup.sent);

    // No member and an empty array both give an empty list. The codes z1, a2, m3 are out of
    // alphabetical order, so sorting them would be noticed.
    const QList<std::pair<QByteArray, QList<QString>>> answers = {
        {"{}", {}},
        {R"({"backupCodes":[]})", {}},
        {R"({"enabled":true,"backupCodes":["z1","a2","m3"]})", {u"z1"_s, u"a2"_s, u"m3"_s}},
    };
    for (const auto& [answer, codes] : answers) {
        // One handler is registered on both routes, because confirming and regenerating read the
        // codes from the same kind of answer.
        auto reply = [answer](const RecordedRequest&) { return Response::bytes(answer, "application/json"); };
        m_console->route("POST", u"/api/security/2fa/confirm"_s, reply);
        m_console->route("POST", u"/api/security/2fa/backup-codes"_s, reply);
        QCOMPARE(test::await(TwoFactorAPI::confirmTwoFactor(*m_api, u"1"_s)), codes);
        QCOMPARE(test::await(TwoFactorAPI::regenerateBackupCodes(*m_api, u"1"_s)), codes);
    }

    m_console->route("POST", u"/api/security/2fa/confirm"_s, [](const RecordedRequest&) {
        // The known code selects the readable text, and the error remains a server case with
        // status 400.
        return Response::json(QJsonObject{{u"error"_s, u"invalid_otp"_s}}, 400);
    });
    QCOMPARE(test::failureOf<RelayError>(TwoFactorAPI::confirmTwoFactor(*m_api, u"000000"_s)),
             RelayError::server(400, u"Код не подошёл — возьмите свежий"_s));
    m_console->route("POST", u"/api/security/2fa/code"_s, [](const RecordedRequest&) {
        // This code has an error case of its own, so the caller sees otpNotDelivered() rather than
        // a general server error with status 502.
        return Response::json(QJsonObject{{u"error"_s, u"otp_not_delivered"_s}}, 502);
    });
    QCOMPARE(test::failureOf<RelayError>(TwoFactorAPI::sendTwoFactorCode(*m_api)), RelayError::otpNotDelivered());
    m_console->route("GET", u"/api/security/2fa"_s, [](const RecordedRequest&) {
        // A number where the method word belongs is a decoding failure and is not taken as an
        // index into the enum.
        return Response::bytes(R"({"enabled":true,"method":2})", "application/json");
    });
    QCOMPARE(test::failureOf<RelayError>(TwoFactorAPI::twoFactor(*m_api))->kind(), RelayError::Case::decoding);
}

// A body that cannot be written fails before anything is sent, instead of going out as "{}".
void tst_cabinet_calls::bodyThatCannotBeEncoded()
{
    // First the sound case: a number, a nested array and a default JSONValue, which must be
    // written as null.
    const JSONValue::Object sound{{u"a"_s, JSONValue(1.5)},
                                  {u"list"_s, JSONValue(JSONValue::Array{JSONValue(u"x"_s), JSONValue()})}};
    QCOMPARE(test::parseJson(RelayAPI::jsonBody(sound)),
             QJsonValue(QJsonObject{{u"a"_s, 1.5}, {u"list"_s, QJsonArray{u"x"_s, QJsonValue::Null}}}));
    // An empty object legitimately encodes as "{}", so that text cannot double as a sign of
    // failure; hence the exception below.
    QCOMPARE(RelayAPI::jsonBody({}), "{}"_ba);

    // JSON has no way to write infinity or NaN. Each is placed one object down, beside a valid
    // member, so the encoder has to look inside nested values and give up the whole body.
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const JSONValue::Object inner{{u"deep"_s, JSONValue(bad)}};
        const JSONValue::Object body{{u"ok"_s, JSONValue(u"x"_s)}, {u"n"_s, JSONValue(inner)}};
        QVERIFY_THROWS_EXCEPTION(JsonEncodeError, RelayAPI::jsonBody(body));
    }
}

// Runs the tests with an event loop, which the network calls need, but without a display. The
// include after it brings in the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(tst_cabinet_calls)
#include "tst_cabinet_calls.moc"
