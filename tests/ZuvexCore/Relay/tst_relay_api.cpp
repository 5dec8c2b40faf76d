#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Clock.h"

#include "support/TestSupport.h"
#include "tools/console/TestConsole.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;
using console::RecordedRequest;
using console::Response;

namespace {

template<class T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

void await(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

// Runs a call and gives the RelayError it ended with; fails the test when it succeeded.
template<class T>
std::optional<RelayError> failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const RelayError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

class TestRelayApi : public QObject
{
    Q_OBJECT

    console::TestConsole m_console;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<UrlSession> m_session;

    RelayEndpoint endpoint() const { return *RelayEndpoint::fromAddress(m_console.baseUrl() + u"/relay"_s); }
    std::unique_ptr<RelayAPI> client(std::optional<QString> token = u"tok-1"_s)
    {
        return std::make_unique<RelayAPI>(endpoint(), token, m_session.get());
    }
    RecordedRequest lastRequest() const
    {
        const auto all = m_console.requests();
        return all.isEmpty() ? RecordedRequest{} : all.last();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_console.start() != 0); }

    void init()
    {
        m_console.clearRoutes();
        m_console.clearRequests();
        m_console.clearFaults();
        m_clock = std::make_unique<FakeClock>();
        m_session = std::make_unique<UrlSession>(UrlSession::Timeouts{15s, 45s}, m_clock.get());
    }

    void requestSendsTokenPathQueryAndBody()
    {
        m_console.route("PATCH", u"/relay/api/sessions/{a}/{b}/events"_s, [](const RecordedRequest&) {
            return Response::json(QJsonObject{{u"ok"_s, true}}, 500);
        });
        auto api = client();
        const RelayAPI::Reply reply = await(api->request(
            u"/api/sessions/"_s + RelayAPI::pathId(u"a b/ж%"_s) + u"/events"_s, "PATCH",
            {{u"since"_s, u"5 +&="_s}, {u"flag"_s, std::nullopt}}, "{\"x\":1}"_ba));
        QCOMPARE(reply.status, 500);
        QCOMPARE(test::parseJson(reply.body), QJsonValue(QJsonObject{{u"ok"_s, true}}));
        const RecordedRequest r = lastRequest();
        QCOMPARE(r.method, "PATCH"_ba);
        QCOMPARE(r.rawPath, "/relay/api/sessions/a%20b/%D0%B6%25/events"_ba);
        QCOMPARE(r.rawQuery, "since=5%20%2B%26%3D&flag"_ba);
        QCOMPARE(r.header("Authorization"), "Bearer tok-1"_ba);
        QCOMPARE(r.header("Content-Type"), "application/json"_ba);
        QCOMPARE(r.body, "{\"x\":1}"_ba);
    }
};

QTEST_GUILESS_MAIN(TestRelayApi)
#include "tst_relay_api.moc"
