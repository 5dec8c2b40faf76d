/*
 * Runs HybridV2 against a local HTTP test console to check where its answers come from. A read
 * goes to the console first; if the route is missing there, the MockV2 demo answers and the read's
 * section is marked, and a later answer from the console clears the mark. Other failures reach the
 * caller and leave the marks alone. Lead messages and decision answers sent while offline are kept
 * in an Outbox and go out with flushOutbox(). The console is started once, while session, API,
 * outbox, demo and hybrid are rebuilt by init(), so no marks or queued items carry over between
 * rows.
 */
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/V2/Client/V2Failure.h"
#include "ZuvexCore/V2/Hybrid/HybridV2.h"
#include "ZuvexCore/V2/Models/MailFolderListResponse.h"

#include "support/TestSupport.h"
#include "tools/console/TestConsole.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;
using console::HttpFault;
using console::Response;
using Section = HybridV2::Section;

namespace {

using test::await;

// Turns a typed read into one that yields JSON, so that reads with different result types fit into
// one test column. The task is taken by value and so lives in the coroutine's frame until it has
// been awaited.
template<class T>
QCoro::Task<QJsonValue> jsonOf(QCoro::Task<T> task)
{
    T value = co_await task;
    co_return json::encode(value);
}

using HybridRead = std::function<QCoro::Task<QJsonValue>(HybridV2&)>;
using DemoRead = std::function<QJsonValue(const MockV2&)>;

const QString mainBox = u"irina@zuvex.example"_s;

// One fixed UTC moment serves both the demo's clock and the hybrid's stamps, so times can be
// compared exactly.
QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 10, 18), QTime(9, 41, 7), Qt::UTC);
}

// A plain-text 404 without an error code is what counts as a missing route. A 404 that carries a
// code is an ordinary not-found failure and does not bring in the demo.
Response missingRoute()
{
    return Response::bytes("404 page not found\n", "text/plain", 404);
}

// Encodes a default-constructed answer: enough for the client to decode, yet different from the
// demo's content, so a test can tell which side replied.
template<class T>
QJsonValue emptyAnswer()
{
    return json::encode(T{});
}

} // namespace

// Allows the aliases and the enum to travel as test data. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(HybridRead)
Q_DECLARE_METATYPE(DemoRead)
Q_DECLARE_METATYPE(HybridV2::Section)

class TestHybridV2 : public QObject
{
    Q_OBJECT

    console::TestConsole m_console;
    // The session and the network layer get a pointer to this clock. It is declared before them,
    // so it is destroyed after them.
    FakeClock m_clock;
    // The API is handed a raw pointer to this session, so the session has to stay alive for as
    // long as the API is in use.
    std::unique_ptr<UrlSession> m_session;
    std::unique_ptr<RelayAPI> m_api;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Outbox> m_outbox;
    std::optional<MockV2> m_demo;
    std::unique_ptr<HybridV2> m_hybrid;
    // Source of the ids that the hybrid gives to queued items. init() sets it back to 0, so the
    // first id in a test is ID-1.
    int m_ids = 0;

    // Builds a hybrid from whatever API, demo and outbox are current, so all three must exist. Two
    // calls give hybrids with separate marks, unlike copies of one hybrid. The id stamp captures
    // this object and must not outlive it.
    HybridV2 make()
    {
        HybridV2::Stamps stamps{[] { return fixedNow(); }, [this] { return u"ID-%1"_s.arg(++m_ids); }};
        return HybridV2(NetworkV2(*m_api, &m_clock), *m_demo, *m_outbox, stamps);
    }
    // Drops connections for paths under the API prefix until the faults are cleared, which the
    // client reports as being offline.
    void offline() { m_console.addFault(HttpFault::prefix("/relay/api/v2/").drop()); }
    // Gives the target as it was sent, so percent-encoding and the order of query items can be
    // checked. It returns an empty array if nothing has arrived, because last() needs a non-empty
    // list.
    QByteArray lastPathAndQuery() const
    {
        const auto all = m_console.requests();
        return all.isEmpty() ? QByteArray() : all.last().rawTarget();
    }

private Q_SLOTS:
    // Must succeed before init(), which builds the API from the console's address. A failure here
    // ends the run.
    void initTestCase() { QVERIFY(m_console.start() != 0); }

    // QTest calls this before every test slot and before every data row, so rows cannot influence
    // each other through routes, recorded requests, faults, marks or the queue.
    void init()
    {
        m_console.clearRoutes();
        m_console.clearRequests();
        m_console.clearFaults();
        m_session = std::make_unique<UrlSession>(UrlSession::Timeouts{15s, 45s}, &m_clock);
        // The address includes a /relay base path, which is why the routes registered in these
        // tests start with it while paths given to the hybrid do not.
        m_api = std::make_unique<RelayAPI>(*RelayEndpoint::fromAddress(m_console.baseUrl() + u"/relay"_s), u"tok-1"_s,
                                           m_session.get());
        m_dir = std::make_unique<QTemporaryDir>();
        // The queue file sits in a temporary folder made for this run of the test, so no earlier
        // queue can be loaded.
        m_outbox = std::make_unique<Outbox>(m_dir->filePath(u"outbox-v2.json"_s));
        m_demo = MockV2::load([] { return fixedNow(); });
        m_ids = 0;
        // Comes last because make() dereferences the API, the demo and the outbox set up above.
        m_hybrid = std::make_unique<HybridV2>(make());
    }

    // Goes from user to used: the hybrid was built from the outbox and the API, and the API from
    // the session. The demo and the temporary folder are left for the next init() to replace.
    void cleanup()
    {
        m_hybrid.reset();
        m_outbox.reset();
        m_api.reset();
        m_session.reset();
    }

    void sectionNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("section"); // -1: no section
        // Generates a row per section, so a newly added section is covered without editing this
        // table. Each name must lead back to its own section.
        for (qsizetype i = 0; i < HybridV2::allSections().size(); ++i) {
            const Section s = HybridV2::allSections().at(i);
            QTest::addRow("%s", qPrintable(HybridV2::nameOf(s))) << HybridV2::nameOf(s) << int(s);
        }
        // Differs from a real section name in its first letter alone, so the lookup must not
        // ignore case.
        QTest::newRow("letter case counts") << u"BackgroundProcess"_s << -1;
        QTest::newRow("empty") << QString() << -1;
        // Several reads can share a section, as the mail reads do; the name of a read is not a
        // section name.
        QTest::newRow("a read's name") << u"mailMessages"_s << -1;
    }
    void sectionNames()
    {
        QFETCH(QString, name);
        QFETCH(int, section);
        const auto found = HybridV2::sectionNamed(name);
        // A missing section is mapped to -1, which lets the found and not-found rows share one
        // comparison.
        QCOMPARE(found ? int(*found) : -1, section);
    }

    // Pins both spelling and order of the sections, so adding, renaming or moving one has to be
    // repeated in this list. A new hybrid has no marks.
    void sectionList()
    {
        const QStringList expected{
            u"capabilities"_s, u"today"_s, u"projects"_s,  u"project"_s,  u"features"_s,   u"feature"_s,
            u"todos"_s,        u"todo"_s,  u"decisions"_s, u"decision"_s, u"background"_s, u"backgroundProcess"_s,
            u"usage"_s,        u"mail"_s,  u"files"_s,     u"sections"_s, u"access"_s,     u"payments"_s};
        QStringList names;
        for (Section s : HybridV2::allSections()) {
            names.append(HybridV2::nameOf(s));
            QVERIFY(!m_hybrid->isMarked(s));
        }
        QCOMPARE(names, expected);
        QVERIFY(m_hybrid->markedSections().isEmpty());
    }

    // Each row describes one read: how to call it, the section it marks, the console route, the
    // console's body with the value expected from it, the matching demo call and the request
    // target that should be sent.
    void choice_data()
    {
        QTest::addColumn<HybridRead>("read");
        QTest::addColumn<Section>("section");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QJsonValue>("consoleBody");
        QTest::addColumn<QJsonValue>("consoleValue"); // what the read gives for that body
        QTest::addColumn<DemoRead>("demo");
        QTest::addColumn<QByteArray>("sentPath");
        using M = const MockV2&;
        // Some reads unwrap the response and return the bare list. Their empty console body
        // therefore becomes an empty array, and their demo column encodes the list member instead
        // of the whole response.
        const QJsonValue noList = QJsonArray();
        // The typed parameters convert the lambdas to std::function before they are streamed. A
        // row accepts only the exact column types, so a raw lambda would not fit.
        auto row = [](const char* name, HybridRead read, Section s, QString pattern, QJsonValue body, QJsonValue value,
                      DemoRead demo, QByteArray sent) {
            QTest::newRow(name) << read << s << pattern << body << value << demo << sent;
        };
        row(
            "capabilities", [](HybridV2& h) { return jsonOf(h.capabilities()); }, Section::capabilities,
            u"/relay/api/v2/capabilities"_s, emptyAnswer<V2::Capabilities>(), emptyAnswer<V2::Capabilities>(),
            [](M d) { return json::encode(d.capabilities()); }, "/relay/api/v2/capabilities");
        row(
            "today", [](HybridV2& h) { return jsonOf(h.today()); }, Section::today, u"/relay/api/v2/today"_s,
            emptyAnswer<V2::Today>(), emptyAnswer<V2::Today>(), [](M d) { return json::encode(d.today()); },
            "/relay/api/v2/today");
        row(
            "projects", [](HybridV2& h) { return jsonOf(h.projects()); }, Section::projects,
            u"/relay/api/v2/projects"_s, emptyAnswer<V2::ProjectListResponse>(), noList,
            [](M d) { return json::encode(d.projects().projects); }, "/relay/api/v2/projects");
        row(
            "project", [](HybridV2& h) { return jsonOf(h.project(u"shop"_s)); }, Section::project,
            u"/relay/api/v2/projects/{id}"_s, emptyAnswer<V2::ProjectDetail>(), emptyAnswer<V2::ProjectDetail>(),
            [](M d) { return json::encode(d.project(u"shop"_s)); }, "/relay/api/v2/projects/shop");
        // Both filters are set, which fixes their order in the query: project, then state.
        row(
            "features", [](HybridV2& h) { return jsonOf(h.features(u"shop"_s, V2::FeatureState::inProgress)); },
            Section::features, u"/relay/api/v2/features"_s, emptyAnswer<V2::FeatureListResponse>(), noList,
            [](M d) { return json::encode(d.features(u"shop"_s, V2::FeatureState::inProgress).features); },
            "/relay/api/v2/features?project=shop&state=inProgress");
        row(
            "feature", [](HybridV2& h) { return jsonOf(h.feature(u"f-menu"_s)); }, Section::feature,
            u"/relay/api/v2/features/{id}"_s, emptyAnswer<V2::Feature>(), emptyAnswer<V2::Feature>(),
            [](M d) { return json::encode(d.feature(u"f-menu"_s)); }, "/relay/api/v2/features/f-menu");
        // An unset project leaves its parameter out of the query altogether instead of sending it
        // empty.
        row(
            "todos", [](HybridV2& h) { return jsonOf(h.todos({}, V2::TodoPlace::shelf)); }, Section::todos,
            u"/relay/api/v2/todos"_s, emptyAnswer<V2::TodoListResponse>(), noList,
            [](M d) { return json::encode(d.todos({}, V2::TodoPlace::shelf).todos); },
            "/relay/api/v2/todos?place=shelf");
        row(
            "todo", [](HybridV2& h) { return jsonOf(h.todo(u"t-shop-1"_s)); }, Section::todo,
            u"/relay/api/v2/todos/{id}"_s, emptyAnswer<V2::Todo>(), emptyAnswer<V2::Todo>(),
            [](M d) { return json::encode(d.todo(u"t-shop-1"_s)); }, "/relay/api/v2/todos/t-shop-1");
        // Asking for open decisions adds open=1; the next row passes false and expects no such
        // parameter rather than open=0.
        row(
            "decisions, open only", [](HybridV2& h) { return jsonOf(h.decisions({}, true)); }, Section::decisions,
            u"/relay/api/v2/decisions"_s, emptyAnswer<V2::DecisionListResponse>(), noList,
            [](M d) { return json::encode(d.decisions({}, true).decisions); }, "/relay/api/v2/decisions?open=1");
        row(
            "decisions, all", [](HybridV2& h) { return jsonOf(h.decisions(u"shop"_s, false)); }, Section::decisions,
            u"/relay/api/v2/decisions"_s, emptyAnswer<V2::DecisionListResponse>(), noList,
            [](M d) { return json::encode(d.decisions(u"shop"_s, false).decisions); },
            "/relay/api/v2/decisions?project=shop");
        row(
            "decision", [](HybridV2& h) { return jsonOf(h.decision(u"d-zone"_s)); }, Section::decision,
            u"/relay/api/v2/decisions/{id}"_s, emptyAnswer<V2::Decision>(), emptyAnswer<V2::Decision>(),
            [](M d) { return json::encode(d.decision(u"d-zone"_s)); }, "/relay/api/v2/decisions/d-zone");
        row(
            "background", [](HybridV2& h) { return jsonOf(h.background({})); }, Section::background,
            u"/relay/api/v2/background"_s, emptyAnswer<V2::BackgroundListResponse>(), noList,
            [](M d) { return json::encode(d.backgroundProcesses({}).processes); }, "/relay/api/v2/background");
        row(
            "background process", [](HybridV2& h) { return jsonOf(h.backgroundProcess(u"bg-links"_s)); },
            Section::backgroundProcess, u"/relay/api/v2/background/{id}"_s, emptyAnswer<V2::BackgroundProcess>(),
            emptyAnswer<V2::BackgroundProcess>(), [](M d) { return json::encode(d.backgroundProcess(u"bg-links"_s)); },
            "/relay/api/v2/background/bg-links");
        row(
            "usage", [](HybridV2& h) { return jsonOf(h.usage()); }, Section::usage, u"/relay/api/v2/usage"_s,
            emptyAnswer<V2::Usage>(), emptyAnswer<V2::Usage>(), [](M d) { return json::encode(d.usage()); },
            "/relay/api/v2/usage");
        row(
            "mail accounts", [](HybridV2& h) { return jsonOf(h.mailAccounts()); }, Section::mail,
            u"/relay/api/v2/mail/accounts"_s, emptyAnswer<V2::MailAccountListResponse>(), noList,
            [](M d) { return json::encode(d.mailAccounts().accounts); }, "/relay/api/v2/mail/accounts");
        // The mailbox id goes into the path with its @ sign unescaped.
        row(
            "mail folders", [](HybridV2& h) { return jsonOf(h.mailFolders(mainBox)); }, Section::mail,
            u"/relay/api/v2/mail/{id}/folders"_s, emptyAnswer<V2::MailFolderListResponse>(), noList,
            [](M d) { return json::encode(d.mailFolders(mainBox)); }, "/relay/api/v2/mail/irina@zuvex.example/folders");
        row(
            "mail messages", [](HybridV2& h) { return jsonOf(h.mailMessages(u"all"_s, u"Inbox"_s)); }, Section::mail,
            u"/relay/api/v2/mail/{id}/messages"_s, emptyAnswer<V2::MailMessageList>(),
            emptyAnswer<V2::MailMessageList>(), [](M d) { return json::encode(d.mailMessages(u"all"_s, u"Inbox"_s)); },
            "/relay/api/v2/mail/all/messages?folder=Inbox");
        row(
            "mail message", [](HybridV2& h) { return jsonOf(h.mailMessage(u"all"_s, u"mail-6"_s)); }, Section::mail,
            u"/relay/api/v2/mail/{id}/messages/{m}"_s, emptyAnswer<V2::MailMessage>(), emptyAnswer<V2::MailMessage>(),
            [](M d) { return json::encode(d.mailMessage(u"all"_s, u"mail-6"_s)); },
            "/relay/api/v2/mail/all/messages/mail-6");
        // Shares its route with the plain message list; the added offset and limit tell the two
        // requests apart.
        row(
            "mail page", [](HybridV2& h) { return jsonOf(h.mailMessagePage(u"all"_s, u"INBOX"_s, 1, 2)); },
            Section::mail, u"/relay/api/v2/mail/{id}/messages"_s, emptyAnswer<V2::MailMessageList>(),
            emptyAnswer<V2::MailMessageList>(),
            [](M d) { return json::encode(d.mailMessagePage(u"all"_s, u"INBOX"_s, 1, 2)); },
            "/relay/api/v2/mail/all/messages?folder=INBOX&offset=1&limit=2");
        // The path has no leading slash and ends in a dot segment, yet must give the same demo
        // folder as the tidy absolute path. The empty last column skips the check of the request
        // target.
        row(
            "cloud folder", [](HybridV2& h) { return jsonOf(h.cloudFolder(u"Документы/./"_s)); }, Section::files,
            u"/relay/api/v2/files"_s, emptyAnswer<V2::CloudFolderResponse>(), emptyAnswer<V2::CloudFolderResponse>(),
            [](M d) { return json::encode(d.cloudFolder(u"/Документы"_s)); }, QByteArray());
        // The spaces around the search text are sent as %20 and not trimmed, while the slash in
        // the path stays unescaped.
        row(
            "cloud search", [](HybridV2& h) { return jsonOf(h.searchCloud(u" PDF "_s, u"/"_s)); }, Section::files,
            u"/relay/api/v2/files/search"_s, emptyAnswer<V2::CloudSearchResponse>(),
            emptyAnswer<V2::CloudSearchResponse>(), [](M d) { return json::encode(d.searchCloud(u" PDF "_s, u"/"_s)); },
            "/relay/api/v2/files/search?q=%20PDF%20&path=/");
        row(
            "custom sections", [](HybridV2& h) { return jsonOf(h.customSections()); }, Section::sections,
            u"/relay/api/v2/sections"_s, emptyAnswer<V2::CustomSectionListResponse>(),
            emptyAnswer<V2::CustomSectionListResponse>(), [](M d) { return json::encode(d.customSections()); },
            "/relay/api/v2/sections");
        row(
            "custom section", [](HybridV2& h) { return jsonOf(h.customSection(u"study"_s)); }, Section::sections,
            u"/relay/api/v2/sections/{id}"_s, emptyAnswer<V2::CustomSectionData>(),
            emptyAnswer<V2::CustomSectionData>(), [](M d) { return json::encode(d.customSection(u"study"_s)); },
            "/relay/api/v2/sections/study");
        row(
            "access", [](HybridV2& h) { return jsonOf(h.access(u"shop"_s)); }, Section::access,
            u"/relay/api/v2/access"_s, emptyAnswer<V2::AccessResponse>(), emptyAnswer<V2::AccessResponse>(),
            [](M d) { return json::encode(d.access(u"shop"_s)); }, "/relay/api/v2/access?project=shop");
        row(
            "payments", [](HybridV2& h) { return jsonOf(h.payments()); }, Section::payments,
            u"/relay/api/v2/payments"_s, emptyAnswer<V2::PaymentsResponse>(), emptyAnswer<V2::PaymentsResponse>(),
            [](M d) { return json::encode(d.payments()); }, "/relay/api/v2/payments");
    }
    // Takes one hybrid through four states in turn: route missing, offline while marked, route
    // present, offline while unmarked. Each step relies on the marks left by the one before.
    void choice()
    {
        QFETCH(HybridRead, read);
        QFETCH(Section, section);
        QFETCH(QString, pattern);
        QFETCH(QJsonValue, consoleBody);
        QFETCH(QJsonValue, consoleValue);
        QFETCH(DemoRead, demo);
        QFETCH(QByteArray, sentPath);
        HybridV2& h = *m_hybrid;
        const QSet<Section> only{section};

        // The console lacks the route: the demo answers and the section is marked.
        m_console.route("GET", pattern, [](const auto&) { return missingRoute(); });
        // The row's demo call goes straight to the demo, bypassing the hybrid, so equality shows
        // that the fallback passes on the demo's answer unchanged.
        QCOMPARE(await(read(h)), demo(*m_demo));
        QCOMPARE(h.markedSections(), only);
        // Has to be read before the offline step, while the last recorded request is still the one
        // just answered.
        if (!sentPath.isEmpty())
            QCOMPARE(lastPathAndQuery(), sentPath);

        // Without a connection the failure comes through and the mark stays.
        offline();
        auto lost = test::failureOf<V2Failure>(read(h));
        QVERIFY(lost && lost->isOffline());
        QCOMPARE(h.markedSections(), only);
        // Without this the connection would still be dropped and the new route could not be
        // reached.
        m_console.clearFaults();

        // The console gains the route: its answer, and the section is no longer marked.
        m_console.route("GET", pattern, [consoleBody](const auto&) { return Response::json(consoleBody); });
        QCOMPARE(await(read(h)), consoleValue);
        QVERIFY(h.markedSections().isEmpty());
        // Guards the test itself: if the demo and the console gave equal values, the comparison
        // above could not show which of them had answered.
        QVERIFY(consoleValue != demo(*m_demo));

        // The same failure again, this time from an unmarked state: being offline neither brings
        // in the demo nor adds a mark.
        offline();
        lost = test::failureOf<V2Failure>(read(h));
        QVERIFY(lost && lost->isOffline());
        QVERIFY(h.markedSections().isEmpty());
    }

    void otherFailuresPassThrough_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<int>("failure");
        // Has the same status as a missing route, but the error code makes it a real answer from
        // the console, so the demo must stay out of it.
        QTest::newRow("not found with a code")
            << Response::error(404, u"not_found"_s) << int(V2Failure::Case::notFound);
        QTest::newRow("signed out") << Response::bytes("no", "text/plain", 401) << int(V2Failure::Case::signedOut);
        QTest::newRow("server") << Response::error(500, u"boom"_s) << int(V2Failure::Case::server);
        QTest::newRow("refused") << Response::error(400, u"bad_request"_s) << int(V2Failure::Case::badRequest);
    }
    // Marks the section through a missing route first, then lets the same read fail in another
    // way. The failure must arrive with its own kind, and the mark must survive, since only a
    // successful answer clears it.
    void otherFailuresPassThrough()
    {
        QFETCH(Response, answer);
        QFETCH(int, failure);
        m_console.route("GET", u"/relay/api/v2/projects/{id}"_s, [](const auto&) { return missingRoute(); });
        // The result is not needed; the call is made for the mark it leaves.
        await(m_hybrid->project(u"shop"_s));
        QVERIFY(m_hybrid->isMarked(Section::project));
        m_console.route("GET", u"/relay/api/v2/projects/{id}"_s, [answer](const auto&) { return answer; });
        const auto error = test::failureOf<V2Failure>(m_hybrid->project(u"shop"_s));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), failure);
        QVERIFY(m_hybrid->isMarked(Section::project));
    }

    // When the route is missing and the demo has no such item either, the caller gets the demo's
    // own APIError with its code and message, not a V2Failure about the route.
    void demoMissReachesTheCallerAsItIs_data()
    {
        QTest::addColumn<HybridRead>("read");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("project") << HybridRead([](HybridV2& h) { return jsonOf(h.project(u"nope"_s)); })
                                 << u"/relay/api/v2/projects/{id}"_s << u"not_found"_s << u"проект не найден"_s;
        QTest::newRow("mailbox of a page")
            << HybridRead([](HybridV2& h) { return jsonOf(h.mailMessagePage(u"x@y"_s, u"INBOX"_s, 0, 5)); })
            << u"/relay/api/v2/mail/{id}/messages"_s << u"not_found"_s << u"ящик не найден"_s;
        QTest::newRow("custom section") << HybridRead([](HybridV2& h) { return jsonOf(h.customSection(u"garage"_s)); })
                                        << u"/relay/api/v2/sections/{id}"_s << u"not_found"_s << u"раздел не найден"_s;
        QTest::newRow("cloud folder") << HybridRead([](HybridV2& h) { return jsonOf(h.cloudFolder(u"/нет"_s)); })
                                      << u"/relay/api/v2/files"_s << u"not_found"_s << u"папка не найден"_s;
        // A search text of blanks is refused by the demo with its own code, so this row covers a
        // refusal that is not a failed lookup.
        QTest::newRow("empty search") << HybridRead([](HybridV2& h) { return jsonOf(h.searchCloud(u"  "_s, u"/"_s)); })
                                      << u"/relay/api/v2/files/search"_s << u"q_required"_s << u"что искать"_s;
    }
    void demoMissReachesTheCallerAsItIs()
    {
        QFETCH(HybridRead, read);
        QFETCH(QString, pattern);
        QFETCH(QString, code);
        QFETCH(QString, message);
        m_console.route("GET", pattern, [](const auto&) { return missingRoute(); });
        // The first round starts with no marks, the second with usage marked. In both the set must
        // be the same after the failed read: a fallback that fails marks nothing and clears
        // nothing.
        for (bool markedBefore : {false, true}) {
            if (markedBefore)
                await(m_hybrid->usage()); // marks another section only
            const QSet<Section> before = m_hybrid->markedSections();
            const auto error = test::failureOf<V2::APIError>(read(*m_hybrid));
            QVERIFY(error);
            QCOMPARE(error->error, code);
            QCOMPARE(error->message, std::optional<QString>(message));
            QCOMPARE(m_hybrid->markedSections(), before);
            // Registered at the end of the first round because the second one starts with a usage
            // read that has to fall back to the demo.
            m_console.route("GET", u"/relay/api/v2/usage"_s, [](const auto&) { return missingRoute(); });
        }
    }

    // The mail reads have one mark between them, and the latest outcome decides. The accounts
    // route is still missing at the end, but the message answered by the console has cleared the
    // mark for the whole section.
    void sharedSectionTakesTheLastMark()
    {
        m_console.route("GET", u"/relay/api/v2/mail/accounts"_s, [](const auto&) { return missingRoute(); });
        m_console.route("GET", u"/relay/api/v2/mail/{id}/messages/{m}"_s,
                        [](const auto&) { return Response::json(emptyAnswer<V2::MailMessage>()); });
        await(m_hybrid->mailAccounts());
        QVERIFY(m_hybrid->isMarked(Section::mail));
        await(m_hybrid->mailMessage(u"all"_s, u"mail-1"_s));
        QVERIFY(!m_hybrid->isMarked(Section::mail));
    }

    void copiesShareTheRecordAndTheDemo()
    {
        m_console.route("GET", u"/relay/api/v2/today"_s, [](const auto&) { return missingRoute(); });
        m_console.route("GET", u"/relay/api/v2/todos/{id}"_s, [](const auto&) { return missingRoute(); });
        // A copy shares its record of marks with the original, whereas a hybrid from make() starts
        // its own, even with the same API and demo.
        HybridV2 copy = *m_hybrid;
        HybridV2 other = make();
        await(copy.today());
        QVERIFY(m_hybrid->isMarked(Section::today));
        QVERIFY(!other.isMarked(Section::today));
        const V2::Todo made = copy.fallback().createTodo(u"shop"_s, V2::TodoCreateRequest(u"Новое"_s));
        QCOMPARE(await(m_hybrid->todo(made.id)).id, made.id);
    }

    // Calls without a demo fallback report the missing route to the caller. This covers two writes
    // and also the notification settings, which are a GET. Nothing is marked, and nothing is
    // queued, because the console did answer.
    void writesNeverUseTheDemo()
    {
        m_console.route("GET", u"/relay/api/v2/notify/settings"_s, [](const auto&) { return missingRoute(); });
        m_console.route("POST", u"/relay/api/v2/mail/{a}/messages/{m}/reply"_s,
                        [](const auto&) { return missingRoute(); });
        m_console.route("POST", u"/relay/api/v2/features/{id}/messages"_s, [](const auto&) { return missingRoute(); });
        // Taken before the calls so that a message slipped into the demo's copy of the feature
        // would show up in the last comparison.
        const QJsonObject demoBefore = json::encode(m_demo->feature(u"f-menu"_s)).toObject();
        auto missing = test::failureOf<V2Failure>(m_hybrid->notifySettings());
        QVERIFY(missing && missing->isRouteMissing());
        missing = test::failureOf<V2Failure>(m_hybrid->replyToMail(u"all"_s, u"mail-1"_s, u"Спасибо"_s));
        QVERIFY(missing && missing->isRouteMissing());
        missing = test::failureOf<V2Failure>(m_hybrid->postLeadMessage(u"f-menu"_s, u"Как дела?"_s));
        QVERIFY(missing && missing->isRouteMissing());
        QVERIFY(m_hybrid->markedSections().isEmpty());
        QCOMPARE(m_outbox->queuedCount(), 0);
        QCOMPARE(json::encode(m_demo->feature(u"f-menu"_s)).toObject(), demoBefore);
    }

    // Whatever goes wrong, the caller gets an empty optional and no exception: once for a dropped
    // connection, once for a server error. The last step shows that a good answer returns the
    // bytes as they came.
    void serverDataNeverFails()
    {
        offline();
        QCOMPARE(await(m_hybrid->serverData(u"/api/v2/files/x"_s)), std::nullopt);
        m_console.clearFaults();
        m_console.route("GET", u"/relay/api/v2/files/x"_s, [](const auto&) { return Response::error(500, u"boom"_s); });
        QCOMPARE(await(m_hybrid->serverData(u"/api/v2/files/x"_s)), std::nullopt);
        m_console.route("GET", u"/relay/api/v2/files/x"_s,
                        [](const auto&) { return Response::bytes("abc", "text/plain"); });
        QCOMPARE(await(m_hybrid->serverData(u"/api/v2/files/x"_s)), std::optional<QByteArray>("abc"));
    }

    void offlineQuestionsAndAnswersAreKept_data()
    {
        QTest::addColumn<HybridRead>("write");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("pattern");
        // The slash in the id has to be escaped as %2F, so that the id remains one path segment
        // and still matches the {id} route when it is sent.
        QTest::newRow("question") << HybridRead([](HybridV2& h) {
            return jsonOf(h.postLeadMessage(u"f/menu"_s, u"Как дела?"_s));
        }) << u"Вопрос по фиче"_s << u"/api/v2/features/f%2Fmenu/messages"_s
                                  << QJsonValue(QJsonObject{{u"text"_s, u"Как дела?"_s}})
                                  << u"/relay/api/v2/features/{id}/messages"_s;
        // With neither option nor text the body is an empty object, and the answer is still queued
        // instead of being refused.
        QTest::newRow("answer with neither")
            << HybridRead([](HybridV2& h) { return jsonOf(h.answerDecision(u"d-zone"_s, {})); })
            << u"Ответ на решение"_s << u"/api/v2/decisions/d-zone/answer"_s << QJsonValue(QJsonObject{})
            << u"/relay/api/v2/decisions/{id}/answer"_s;
        // Fields that are not set are left out of the body rather than written as null.
        QTest::newRow("answer with an option") << HybridRead([](HybridV2& h) {
            return jsonOf(h.answerDecision(u"d-zone"_s, {u"Возим"_s, std::nullopt}));
        }) << u"Ответ на решение"_s << u"/api/v2/decisions/d-zone/answer"_s
                                               << QJsonValue(QJsonObject{{u"option"_s, u"Возим"_s}})
                                               << u"/relay/api/v2/decisions/{id}/answer"_s;
    }
    void offlineQuestionsAndAnswersAreKept()
    {
        QFETCH(HybridRead, write);
        QFETCH(QString, label);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        QFETCH(QString, pattern);
        offline();
        // Sends the same write twice: equal writes are not merged, so two items must be waiting
        // afterwards.
        for (int round = 1; round <= 2; ++round) {
            // A queued write still ends in a failure, but of type OutboxQueued, so the caller can
            // tell "will be sent later" from "lost".
            const auto queued = test::failureOf<OutboxQueued>(write(*m_hybrid));
            QVERIFY(queued);
            QCOMPARE(queued->label, label);
            QCOMPARE(queued->errorDescription(),
                     u"Нет связи: «"_s + label + u"» ждёт в очереди и уйдёт, как только сервер ответит."_s);
        }
        const QList<OutboxItem> kept = m_outbox->queued();
        QCOMPARE(kept.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // The queue keeps the order of the calls, and each item took exactly one id: ID-1,
            // then ID-2.
            QCOMPARE(kept.at(i).id, u"ID-%1"_s.arg(i + 1));
            QCOMPARE(kept.at(i).method, u"POST"_s);
            QCOMPARE(kept.at(i).path, path);
            QCOMPARE(kept.at(i).label, label);
            QCOMPARE(kept.at(i).createdAt, fixedNow());
            // The body is optional, so its presence is checked before the next line dereferences
            // it.
            QVERIFY(kept.at(i).body);
            // Compared as parsed JSON, so key order and spacing in the stored bytes do not matter.
            QCOMPARE(test::parseJson(*kept.at(i).body), body);
        }
        QVERIFY(m_hybrid->markedSections().isEmpty());

        // Back online, the flush sends both through the console's transport.
        m_console.clearFaults();
        // Forgets whatever was recorded while offline, so that the count below covers just the
        // requests made by the flush.
        m_console.clearRequests();
        m_console.route("POST", pattern, [](const auto&) { return Response::json(QJsonObject{}); });
        // The first number is the count of items sent; the queue is empty afterwards.
        QCOMPARE(await(m_hybrid->flushOutbox()), (Outbox::FlushResult{2, 0, 0}));
        QCOMPARE(m_outbox->queuedCount(), 0);
        const auto sent = m_console.requests();
        QCOMPARE(sent.size(), 2);
        // The stored path has no base path; it is added when sending. The escaping is not applied
        // twice: f%2Fmenu goes out as f%2Fmenu, not f%252Fmenu.
        QCOMPARE(sent.last().rawTarget(), (u"/relay"_s + path).toUtf8());
        QCOMPARE(test::parseJson(sent.last().body), body);
    }

    // If the queue file cannot be written, the caller must not be told that the write is waiting.
    // The failure is then the plain offline one, and the item does not stay in the queue.
    void anOfflineWriteThatCannotBeKeptFailsAsOffline()
    {
        // An ordinary file takes the place of the parent folder, so creating the queue file
        // beneath it has to fail.
        const QString blocker = m_dir->filePath(u"blocker"_s);
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a file where the folder should be");
        file.close();
        m_outbox = std::make_unique<Outbox>(blocker + u"/outbox-v2.json"_s);
        // The hybrid from init() was built with the outbox that has just been replaced, so a new
        // one is needed before the next call.
        m_hybrid = std::make_unique<HybridV2>(make());
        offline();
        // Has to be announced before the call that logs it. QTest also fails the test if the
        // warning does not appear, so this checks the logging too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"outbox: the queue could not be written to .*blocker"_s));
        const auto failure = test::failureOf<V2Failure>(m_hybrid->postLeadMessage(u"f-menu"_s, u"Как дела?"_s));
        QVERIFY(failure);
        QVERIFY(failure->isOffline());
        QCOMPARE(m_outbox->queuedCount(), 0);
    }

    // Queuing depends on the server being out of reach, not on the write failing: a 409 is an
    // answer, and sending the same thing again later would not be right. A successful write
    // returns the console's feature and is not queued either.
    void refusedOrAnsweredWritesAreNotKept()
    {
        m_console.route("POST", u"/relay/api/v2/decisions/{id}/answer"_s,
                        [](const auto&) { return Response::error(409, u"conflict"_s); });
        const auto refused = test::failureOf<V2Failure>(m_hybrid->answerDecision(u"d-zone"_s, {u"Возим"_s, {}}));
        QVERIFY(refused);
        QCOMPARE(refused->kind(), V2Failure::Case::conflict);
        QCOMPARE(m_outbox->queuedCount(), 0);

        V2::Feature answered;
        answered.id = u"f-menu"_s;
        m_console.route("POST", u"/relay/api/v2/features/{id}/messages"_s,
                        [answered](const auto&) { return Response::json(json::encode(answered)); });
        QCOMPARE(await(m_hybrid->postLeadMessage(u"f-menu"_s, u"Готово?"_s)), answered);
        QCOMPARE(m_outbox->queuedCount(), 0);
    }

    // Touching a to-do is passed on without the outbox, so offline it fails with a V2Failure and
    // leaves nothing to be sent later.
    void forwardedWritesAreNotKept()
    {
        offline();
        const auto lost = test::failureOf<V2Failure>(m_hybrid->touchTodo(u"t-shop-1"_s));
        QVERIFY(lost && lost->isOffline());
        QCOMPARE(m_outbox->queuedCount(), 0);
    }

    // With nothing queued the flush returns zeros and does not contact the console at all.
    void flushOfAnEmptyOutbox()
    {
        QCOMPARE(await(m_hybrid->flushOutbox()), (Outbox::FlushResult{0, 0, 0}));
        QVERIFY(m_console.requests().isEmpty());
    }
};

// Provides a core application without a GUI, whose event loop the network calls need. As Q_OBJECT
// is used in a .cpp file, its moc output is included right after.
QTEST_GUILESS_MAIN(TestHybridV2)
#include "tst_hybrid_v2.moc"
