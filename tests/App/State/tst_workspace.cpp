/*
 * Tests the Workspace: its tabs and their saved list, the project caches, the open task and the
 * tab set it announces to other devices. One console serves the whole run, while init() builds a
 * fresh store, preferences, notifier and workspace for each test and gives it a token of its own.
 * Routes answer from member containers, so a test shapes the console by filling those and bends
 * single answers with faults. Results are read back from the tabs, the stored preferences and the
 * recorded requests. Most tests restore before opening tabs, because nothing is saved or published
 * until then.
 */
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/State/Notifier.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/Support/Clock.h"
#include "tools/console/HttpFault.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;
using console::HttpFault;
using console::RecordedRequest;
using console::Response;
using console::ScriptedChat;
using console::TestConsole;

namespace {

const QString project = ScriptedChat::projectId; // "Зувекс" in the console's list

// Starts from a scripted session so that the remaining fields are filled in. A null title removes
// the key, while an empty one stays in as "", and the two are different cases for the title rules.
QJsonObject sessionJson(const QString& id, const QString& title, const QString& projectId = project)
{
    QJsonObject json = ScriptedChat::sessions().first();
    json.insert("id"_L1, id);
    json.insert("projectId"_L1, projectId);
    json.insert("lastSeq"_L1, 0);
    json.insert("eventCount"_L1, 0);
    if (title.isNull())
        json.remove("title"_L1);
    else
        json.insert("title"_L1, title);
    return json;
}

QJsonObject taskJson(const QString& id, const QString& status, const QStringList& chats = {},
                     const QString& title = u"Задача"_s)
{
    return QJsonObject{{"id"_L1, id},
                       {"title"_L1, title},
                       {"status"_L1, status},
                       {"summary"_L1, ""_L1},
                       {"remaining"_L1, ""_L1},
                       {"chats"_L1, QJsonArray::fromStringList(chats)},
                       {"createdAt"_L1, 1.0},
                       {"updatedAt"_L1, 2.0},
                       {"file"_L1, ""_L1}};
}

// An empty folder leaves the key out, which stands for a chat in no folder. The title is left out
// only when null, so u""_s gives a chat with an empty title.
QJsonObject chatJson(const QString& id, const QString& folder, const QString& title = {})
{
    QJsonObject json{{"id"_L1, id}};
    if (!folder.isEmpty())
        json.insert("folder"_L1, folder);
    if (!title.isNull())
        json.insert("title"_L1, title);
    return json;
}

ProjectTask taskWith(const QString& id, const QStringList& chats, const QString& title = {})
{
    ProjectTask task;
    task.id = id;
    task.title = title;
    task.status = u"open"_s;
    task.chats = chats;
    return task;
}

RelayProject projectRef(const QString& id, const QString& name = {})
{
    RelayProject p;
    p.id = id;
    p.name = name;
    return p;
}

// Compared byte for byte with what the workspace stores, hence the compact form. QJsonObject sorts
// its keys, so "id" always precedes "title", whatever the order of insertion.
QByteArray savedJson(const QList<std::pair<QString, QString>>& tabs)
{
    QJsonArray array;
    for (const auto& [id, title] : tabs)
        array.append(QJsonObject{{"id"_L1, id}, {"title"_L1, title}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// "id:title" per tab, in order.
QStringList describe(const Workspace& workspace)
{
    QStringList out;
    for (const Workspace::Tab& tab : workspace.tabs())
        out << tab.id + u':' + tab.title;
    return out;
}

QStringList ids(const Workspace& workspace)
{
    QStringList out;
    for (const Workspace::Tab& tab : workspace.tabs())
        out << tab.id;
    return out;
}

QStringList chatIds(const QList<ChatSummary>& chats)
{
    QStringList out;
    for (const ChatSummary& chat : chats)
        out << chat.id;
    return out;
}

} // namespace

class tst_Workspace : public QObject
{
    Q_OBJECT

    TestConsole m_console;
    FakeClock m_netClock; // never advanced: no request times out
    FakeClock m_clock;    // the controllers' waits: never advanced, so nothing retries
    // Shared by all tests, as are the two clocks; the store of each test gets a pointer to it.
    UrlSession m_session{{15s, 45s}, &m_netClock};
    std::shared_ptr<MemoryVault> m_vault;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<MemoryNotificationCenter> m_center;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<RelayStore> m_store;
    std::unique_ptr<Workspace> m_workspace;

    // What the console holds; the routes read these at each request.
    QMap<QString, QJsonObject> m_sessions;
    QJsonArray m_folders;
    QJsonArray m_chats;
    QJsonArray m_tasks;
    // One entry per kind of device, each with its "ids" and an "updatedAt".
    QJsonObject m_tabSets;
    //! Each test signs in with a token of its own: a send of an earlier test's workspace that
    //! reaches the shared console late carries that test's token and is not this test's record.
    int m_run = 0;

    QByteArray ourToken() const { return "tok-" + QByteArray::number(m_run); }
    // Requests without an Authorization header are let through, so one sent while signed out would
    // still be noticed. Those with an earlier test's token are left out.
    QList<RecordedRequest> requests() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : m_console.requests()) {
            const QByteArray auth = r.header("Authorization");
            if (auth.isEmpty() || auth == "Bearer " + ourToken())
                out << r;
        }
        return out;
    }

    Workspace& ws() { return *m_workspace; }

    // Calling it again in a test acts as a restart of the app: the store and the preferences stay,
    // while the tabs and the caches start empty. The new workspace is built before the old one is
    // destroyed.
    void makeWorkspace()
    {
        m_workspace = std::make_unique<Workspace>(m_store.get(), m_preferences.get(), m_notifier.get());
    }
    // Only makes the chat known to the console; no tab opens. A second call with the same id
    // replaces the session, which is how a test renames a chat on the console's side.
    void addSession(const QString& id, const QString& title = {}) { m_sessions.insert(id, sessionJson(id, title)); }
    void restoreNow() { test::await(ws().restore()); }
    bool openNow(const QString& id, std::optional<QString> title = {})
    {
        return test::await(ws().openSession(id, std::move(title)));
    }
    //! The chats exist, the workspace is restored with nothing saved, and they open in this order.
    bool startWith(const QStringList& chats)
    {
        for (const QString& id : chats)
            addSession(id);
        // The restore must come before the opens, since tabs opened earlier are neither saved nor
        // published. After the loop the last chat of the list is the active one.
        restoreNow();
        for (const QString& id : chats)
            if (!openNow(id))
                return false;
        return true;
    }
    // Empty when the key is absent, whereas a saved list without tabs reads "[]". Tests rely on
    // the difference to see whether anything was written.
    std::optional<QByteArray> stored() const { return m_preferences->dataValue(u"zuvex.tabs"_s); }
    std::optional<QString> storedActive() const { return m_preferences->stringValue(u"zuvex.tabs.active"_s); }
    // Gathers the id lists of the tab sets sent so far, oldest first. A set sent under another
    // device than linux adds an extra marker entry, so the caller's comparison fails.
    QList<QStringList> published() const
    {
        QList<QStringList> out;
        for (const RecordedRequest& r : requests()) {
            if (r.method != "PUT" || r.rawPath != "/api/workspace/tabs")
                continue;
            const QJsonObject body = r.json().toObject();
            if (body.value("device"_L1).toString() != "linux"_L1)
                out << QStringList{u"<wrong device>"_s};
            QStringList list;
            for (const QJsonValue& v : body.value("ids"_L1).toArray())
                list << v.toString();
            out << list;
        }
        return out;
    }
    // Sends start as separate tasks: let them reach the console.
    QList<QStringList> publishedSoon(qsizetype count)
    {
        // The predicate ignores the request it is given and counts all sets sent so far. Running
        // out of time is not reported here; the caller's comparison of the returned lists shows
        // what did not come.
        m_console.waitForRequest(
            [&](const RecordedRequest&) { return published().size() >= count; }, 2000);
        QTest::qWait(50); // a send beyond the expected one would land here
        return published();
    }
    // The scripted chat's routes go in first and the ones below take over where they share a path.
    // The handlers capture `this` and look at the members when a request arrives, so a test may
    // change them midway.
    void installRoutes()
    {
        ScriptedChat::install(m_console);
        // An id that was never added answers 404, which the workspace takes as the chat being
        // gone, unlike a 503 or a dead connection.
        m_console.route("GET", u"/api/sessions/{id}"_s, [this](const RecordedRequest& r) {
            const auto found = m_sessions.constFind(r.capture(u"id"_s));
            return found == m_sessions.cend() ? Response::error(404, u"not_found"_s) : Response::json(*found);
        });
        // The chats' histories: what the console's log holds for them (the scripted route knows
        // only its own chat).
        m_console.route("GET", u"/api/sessions/{id}/events"_s, [this](const RecordedRequest& r) {
            const QString id = r.capture(u"id"_s);
            if (!m_sessions.contains(id))
                return Response::error(404, u"not_found"_s);
            // A request without `since` converts to 0 and gets the whole log. lastSeq covers
            // skipped events too: with events 1, 2 and 3 and since=2, the page holds only event 3
            // and lastSeq is 3.
            const qint64 since = r.queryValue("since").toLongLong();
            QJsonArray page;
            qint64 last = 0;
            for (const QJsonObject& event : m_console.events(id)) {
                last = std::max(last, event.value("seq"_L1).toInteger());
                if (event.value("seq"_L1).toInteger() > since)
                    page.append(event);
            }
            return Response::json(QJsonObject{{"lastSeq"_L1, last}, {"state"_L1, "idle"_L1}, {"events"_L1, page}});
        });
        // Opening a chat of a project goes through this POST, while opening by id uses the GET
        // above. Both answer from the same sessions.
        m_console.route("POST", u"/api/projects/{id}/chats/{chat}"_s, [this](const RecordedRequest& r) {
            const auto found = m_sessions.constFind(r.capture(u"chat"_s));
            return found == m_sessions.cend() ? Response::error(404, u"not_found"_s) : Response::json(*found);
        });
        m_console.route("GET", u"/api/projects/{id}/folders"_s,
                        [this](const RecordedRequest&) { return Response::json(QJsonObject{{"folders"_L1, m_folders}}); });
        m_console.route("GET", u"/api/projects/{id}/chats"_s,
                        [this](const RecordedRequest&) { return Response::json(QJsonObject{{"chats"_L1, m_chats}}); });
        m_console.route("GET", u"/api/projects/{id}/tasks"_s,
                        [this](const RecordedRequest&) { return Response::json(QJsonObject{{"tasks"_L1, m_tasks}}); });
        m_console.route("GET", u"/api/workspace/tabs"_s,
                        [this](const RecordedRequest&) { return Response::json(m_tabSets); });
        m_console.route("PUT", u"/api/workspace/tabs"_s,
                        [](const RecordedRequest&) { return Response::json(QJsonObject{{"ok"_L1, true}}); });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_console.start() != 0); }

    void init()
    {
        m_console.clearRoutes();
        m_console.clearRequests();
        m_console.clearFaults();
        // A test that stops the console may end before it starts it again. Reusing the port keeps
        // the address the same for the tests that follow.
        if (!m_console.isListening())
            QVERIFY(m_console.start(m_console.port()) != 0);
        installRoutes();
        // Must come before the vault is made, because the credentials below are built from
        // ourToken().
        ++m_run;
        m_sessions.clear();
        m_folders = {};
        m_chats = {};
        m_tasks = {};
        m_tabSets = {};
        m_vault = std::make_shared<MemoryVault>(
            RelayCredentials{*RelayEndpoint::fromAddress(m_console.baseUrl()), QString::fromLatin1(ourToken()), u"dev-1"_s});
        m_preferences = Preferences::inMemory();
        m_center = std::make_unique<MemoryNotificationCenter>();
        m_notifier = std::make_unique<Notifier>(m_center.get(), m_preferences.get());
        // Outside the default quiet hours, whenever the test runs.
        m_notifier->setNow([] { return QDateTime(QDate(2026, 12, 19), QTime(12, 0)); });
        m_store = std::make_unique<RelayStore>(m_vault, &m_clock, &m_session);
        makeWorkspace();
    }

    void cleanup()
    {
        // The workspace goes first, as it holds plain pointers to the store, the preferences and
        // the notifier; the notifier likewise goes before the centre it posts to.
        m_workspace.reset();
        m_store.reset();
        m_notifier.reset();
        m_center.reset();
        // A stopped chat's stream ends in queued calls; after the last test nothing else would run them.
        for (int turn = 0; turn < 8; ++turn) {
            QCoreApplication::sendPostedEvents();
            // Deferred deletions need a call of their own: outside a running event loop, the plain
            // sendPostedEvents() above does not carry them out. The turns repeat because a handled
            // event can queue another.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // ---- save and restore

    void tabsComeBackAfterARestart()
    {
        addSession(u"a"_s);
        addSession(u"b"_s);
        addSession(u"c"_s);
        restoreNow();
        // Restoring with nothing saved already writes the empty list, so the key exists from here
        // on.
        QCOMPARE(stored(), "[]"_ba);
        QVERIFY(openNow(u"a"_s, u"Первый"_s));
        QVERIFY(openNow(u"b"_s));
        QVERIFY(openNow(u"c"_s));
        ws().renameTab(u"c"_s, u"Третий"_s);
        // A rename is saved at once, not only with the next change.
        QCOMPARE(stored(), savedJson({{u"a"_s, u"Первый"_s}, {u"b"_s, u"Разговор"_s}, {u"c"_s, u"Третий"_s}}));
        // Takes a out of a, b, c and puts it after c, which gives b, c, a.
        ws().moveTab(u"a"_s, u"c"_s, true);
        ws().select(u"c"_s);
        QCOMPARE(stored(), savedJson({{u"b"_s, u"Разговор"_s}, {u"c"_s, u"Третий"_s}, {u"a"_s, u"Первый"_s}}));
        QCOMPARE(storedActive(), u"c"_s);

        // The console named one chat meanwhile: its title wins over the saved one.
        addSession(u"a"_s, u"Имя с консоли"_s);
        // The sessions and the preferences survive, so whatever comes back can only stem from the
        // saved list and the console.
        makeWorkspace();
        QVERIFY(ws().tabs().isEmpty());
        restoreNow();
        QCOMPARE(describe(ws()), QStringList({u"b:Разговор"_s, u"c:Третий"_s, u"a:Имя с консоли"_s}));
        QCOMPARE(ws().activeId(), u"c"_s);
        // The notifier learns of the restored active tab as well, without a select() by the user.
        QCOMPARE(m_notifier->visibleSessionId(), u"c"_s);
        for (const Workspace::Tab& tab : ws().tabs())
            QVERIFY(tab.controller->isListening());
    }

    void restoreReopensWhatStillExists_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QStringList>("existing"); // "id:console title"
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("expectedActive");
        QTest::addColumn<QByteArray>("storedAfter");

        const QByteArray ab = savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}});
        QTest::newRow("nothing saved") << QByteArray() << QString() << QStringList() << QStringList() << QString()
                                       << "[]"_ba;
        // A saved active id that matches no tab gives way to the first tab, and that choice is
        // saved in its place.
        QTest::newRow("saved active names neither") << ab << u"x"_s << QStringList{u"a:"_s, u"b:"_s}
                                                    << QStringList{u"a:A"_s, u"b:B"_s} << u"a"_s << ab;
        QTest::newRow("saved active kept") << ab << u"b"_s << QStringList{u"a:"_s, u"b:"_s}
                                           << QStringList{u"a:A"_s, u"b:B"_s} << u"b"_s << ab;
        // a answers 404 and leaves both the tabs and the saved list; b, now first, becomes active.
        QTest::newRow("first chat gone from the console")
            << ab << u"a"_s << QStringList{u"b:"_s} << QStringList{u"b:B"_s} << u"b"_s
            << savedJson({{u"b"_s, u"B"_s}});
        // One unusable element discards the whole list, even though the chat exists on the
        // console.
        QTest::newRow("element without a title: nothing reopened, list replaced")
            << R"([{"id":"a"}])"_ba << QString() << QStringList{u"a:"_s} << QStringList() << QString() << "[]"_ba;
        QTest::newRow("not JSON") << "{oops"_ba << QString() << QStringList{u"a:"_s} << QStringList() << QString()
                                  << "[]"_ba;
        QTest::newRow("extra keys ignored") << R"([{"id":"a","title":"A","pinned":true}])"_ba << QString()
                                            << QStringList{u"a:"_s} << QStringList{u"a:A"_s} << u"a"_s
                                            << savedJson({{u"a"_s, u"A"_s}});
        // The order of preference is the console's title, then the saved one, then the default. a
        // has all but the last and takes the console's, b has only a saved title, and c was saved
        // with an empty one and gets the default.
        QTest::newRow("titles: console, saved, fallback")
            << savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u""_s}}) << QString()
            << QStringList{u"a:С консоли"_s, u"b:"_s, u"c:"_s}
            << QStringList{u"a:С консоли"_s, u"b:B"_s, u"c:Разговор"_s} << u"a"_s
            << savedJson({{u"a"_s, u"С консоли"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"Разговор"_s}});
    }

    void restoreReopensWhatStillExists()
    {
        QFETCH(QByteArray, saved);
        QFETCH(QString, active);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, tabs);
        QFETCH(QString, expectedActive);
        QFETCH(QByteArray, storedAfter);
        // Null means that the key is never written, as on a first start. An empty but non-null
        // value would be stored.
        if (!saved.isNull())
            m_preferences->setData(u"zuvex.tabs"_s, saved);
        if (!active.isNull())
            m_preferences->setString(u"zuvex.tabs.active"_s, active);
        for (const QString& entry : existing) {
            // Everything after the first colon is the title. "a:" yields an empty one, which is
            // turned into null so that the console's answer has no title at all.
            const QString title = entry.section(u':', 1);
            addSession(entry.section(u':', 0, 0), title.isEmpty() ? QString() : title);
        }

        restoreNow();
        QCOMPARE(describe(ws()), tabs);
        QCOMPARE(ws().activeId().value_or(QString()), expectedActive);
        QCOMPARE(stored(), storedAfter);
        QCOMPARE(storedActive().value_or(QString()), expectedActive);
        QVERIFY(ws().restored());
        QVERIFY(!ws().restoring());

        // Once per sign-in, also when tabs were closed in between.
        const auto lookups = [&] {
            // Counts lookups of single chats and leaves their event reads out, since those can
            // also come from listening controllers.
            int n = 0;
            for (const RecordedRequest& r : requests())
                n += r.method == "GET" && r.rawPath.startsWith("/api/sessions/") && !r.rawPath.endsWith("/events");
            return n;
        };
        const int before = lookups();
        // ids() returns a list of its own, so closing tabs does not disturb the loop.
        for (const QString& id : ids(ws()))
            ws().close(id);
        restoreNow();
        QVERIFY(ws().tabs().isEmpty());
        QCOMPARE(lookups(), before);
    }

    // The saved active tab opens, shows and loads its history before the other tabs are asked
    // for; they take their saved places around it.
    void theActiveTabComesFirst()
    {
        m_preferences->setData(u"zuvex.tabs"_s, savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}}));
        m_preferences->setString(u"zuvex.tabs.active"_s, u"b"_s);
        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
            addSession(id);
        // Gives b a history to load, so that its events request has something to fetch before the
        // others start.
        for (int i = 0; i < 3; ++i)
            m_console.appendEvent(u"b"_s, QJsonObject{{"type"_L1, "text"_L1},
                                                      {"payload"_L1, QJsonObject{{"text"_L1, "ответ"_L1}}},
                                                      {"ts"_L1, 1.0}});
        // b's history is slow: nothing of a or c may go out while it loads.
        m_console.addFault(HttpFault::route("GET", u"/api/sessions/b/events"_s).delay(300).times(1));
        // Notes, at each change of the active id, which tabs exist and which is active. The single
        // "b>b" shows that b was on screen alone, and that adding a and c did not move the focus.
        QStringList shown;
        connect(&ws(), &Workspace::activeIdChanged, this, [&] { shown << ids(ws()).join(u',') + u'>' + *ws().activeId(); });

        restoreNow();
        QCOMPARE(ids(ws()), QStringList({u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(ws().activeId(), u"b"_s);
        QCOMPARE(shown, QStringList{u"b>b"_s});
        QStringList asked;
        // The first 14 characters, "/api/sessions/", and the query are cut off, so a history read
        // becomes "b/events" and a lookup just "b".
        for (const RecordedRequest& r : requests())
            if (r.method == "GET" && r.rawPath.startsWith("/api/sessions/"))
                asked << QString::fromUtf8(r.rawPath).section(u'?', 0, 0).mid(14);
        // Only the first three requests are compared. With b's history held back for 300 ms, an
        // early lookup of a would come second instead of third.
        QCOMPARE(asked.mid(0, 3), QStringList({u"b"_s, u"b/events"_s, u"a"_s}));
        QCOMPARE(stored(), savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}}));
        QCOMPARE(storedActive(), u"b"_s);
    }

    void anOfflineStartKeepsTheSavedTabs()
    {
        const QByteArray abc = savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}});
        m_preferences->setData(u"zuvex.tabs"_s, abc);
        m_preferences->setString(u"zuvex.tabs.active"_s, u"b"_s);
        addSession(u"a"_s);
        addSession(u"b"_s);
        addSession(u"c"_s);
        m_console.stop();

        restoreNow();
        // An unanswered lookup does not count as a missing chat: no tab opens, but the ids are
        // kept as unreached and the saved list stays as it was.
        QVERIFY(ws().tabs().isEmpty());
        QCOMPARE(ws().unreached().size(), 3);
        QCOMPARE(stored(), abc);

        // The console comes back: the tabs reopen in their saved order, none taking the focus.
        QVERIFY(m_console.start(m_console.port()) != 0);
        // Clears the record so that the sets checked at the end come only from the time after the
        // console returned.
        m_console.clearRequests();
        // The store's successful refresh is what sets off the retry; the test does not call
        // restore() again.
        test::await(m_store->refresh());
        QTRY_COMPARE(ids(ws()), QStringList({u"a"_s, u"b"_s, u"c"_s}));
        QTRY_VERIFY(!ws().restoring());
        QVERIFY(ws().unreached().isEmpty());
        QCOMPARE(ws().activeId(), u"b"_s);
        QCOMPARE(stored(), abc);
        // Only ever the whole set, also while the tabs come back one by one.
        QCOMPARE(ws().announced(), QList<QString>({u"a"_s, u"b"_s, u"c"_s}));
        QTest::qWait(50);
        // Checks each set that was sent, however many there were. A partial one such as a alone
        // would make the other devices drop the rest.
        for (const QStringList& set : published())
            QCOMPARE(set, QStringList({u"a"_s, u"b"_s, u"c"_s}));
    }

    void aChatOpenedWhileTheConsoleWasAwayKeepsTheFocus()
    {
        m_preferences->setData(u"zuvex.tabs"_s, savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}}));
        m_preferences->setString(u"zuvex.tabs.active"_s, u"b"_s);
        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
            addSession(id);
        m_console.stop();
        restoreNow();
        QVERIFY(m_console.start(m_console.port()) != 0);

        // c is one of the unreached tabs. Opening it by hand gives it the focus, which the saved
        // active tab b must not take back when it returns.
        QVERIFY(openNow(u"c"_s)); // say, from a notification
        test::await(m_store->refresh());
        QTRY_COMPARE(ids(ws()), QStringList({u"a"_s, u"b"_s, u"c"_s}));
        QTRY_VERIFY(!ws().restoring());
        QCOMPARE(ws().activeId(), u"c"_s);
        QCOMPARE(stored(), savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}}));
    }

    void aClosedChatDoesNotComeBack()
    {
        m_preferences->setData(u"zuvex.tabs"_s, savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}}));
        addSession(u"a"_s);
        addSession(u"b"_s);
        m_console.stop();
        restoreNow();
        QVERIFY(m_console.start(m_console.port()) != 0);

        // The user opens one himself; the console answering brings the other back too.
        QVERIFY(openNow(u"b"_s));
        QTRY_COMPARE(ids(ws()), QStringList({u"a"_s, u"b"_s}));
        // b was in the saved list when the app started, so closing it must also take it off
        // whatever the retry works from.
        ws().close(u"b"_s);
        QCOMPARE(stored(), savedJson({{u"a"_s, u"A"_s}}));
        test::await(m_store->refresh());
        // Leaves time for an unwanted reopening, which would happen after the refresh has
        // returned.
        QTest::qWait(100);
        QCOMPARE(ids(ws()), QStringList{u"a"_s});
        QCOMPARE(stored(), savedJson({{u"a"_s, u"A"_s}}));
    }

    void aTabOpenedDuringARetryTakesTheFocus()
    {
        m_preferences->setData(u"zuvex.tabs"_s, savedJson({{u"a"_s, u"A"_s}}));
        addSession(u"a"_s);
        addSession(u"x"_s);
        m_console.stop();
        restoreNow();
        QVERIFY(m_console.start(m_console.port()) != 0);
        // Counts from here on, so the first restore is not included. The later retry runs quietly
        // and must not raise the restoring state again.
        QSignalSpy restoring(&ws(), &Workspace::restoringChanged);
        m_console.addFault(HttpFault::route("GET", u"/api/sessions/a"_s).delay(300));

        test::await(m_store->refresh()); // online: the retry waits on the slow console
        QVERIFY(openNow(u"x"_s));
        // x is opened while a's lookup is still held back. When a arrives it takes its saved place
        // before x but leaves the focus alone.
        QCOMPARE(ws().activeId(), u"x"_s);
        QTRY_COMPARE(ids(ws()), QStringList({u"a"_s, u"x"_s}));
        QCOMPARE(ws().activeId(), u"x"_s);
        QCOMPARE(restoring.size(), 0);
    }

    void theSavedActiveTabWaitsWithTheUnreachedOnes_data()
    {
        QTest::addColumn<bool>("userChooses");
        QTest::newRow("comes back to the front") << false;
        QTest::newRow("the user's choice wins") << true;
    }

    void theSavedActiveTabWaitsWithTheUnreachedOnes()
    {
        QFETCH(bool, userChooses);
        m_preferences->setData(u"zuvex.tabs"_s, savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}}));
        m_preferences->setString(u"zuvex.tabs.active"_s, u"b"_s);
        addSession(u"a"_s);
        addSession(u"b"_s);
        // 503 means that b is unreached rather than gone. a opens alone and is active for now,
        // while the stored active id still names b.
        m_console.addFault(HttpFault::route("GET", u"/api/sessions/b"_s).respond(503, R"({"error":"busy"})"_ba));
        restoreNow();
        QCOMPARE(ids(ws()), QStringList{u"a"_s});
        QCOMPARE(ws().activeId(), u"a"_s);
        QCOMPARE(storedActive(), u"b"_s); // a restart now still remembers b

        // a is active already, yet selecting it counts as the user's choice and replaces b as the
        // tab to come back to.
        if (userChooses)
            ws().select(u"a"_s);
        m_console.clearFaults();
        test::await(m_store->refresh());
        QTRY_COMPARE(ids(ws()), QStringList({u"a"_s, u"b"_s}));
        const QString expected = userChooses ? u"a"_s : u"b"_s;
        QCOMPARE(ws().activeId(), expected);
        QCOMPARE(storedActive(), expected);
    }

    void aSignInRightAfterASignOutRestoresAgain()
    {
        m_preferences->setData(u"zuvex.tabs"_s, savedJson({{u"a"_s, u"A"_s}}));
        addSession(u"a"_s);
        addSession(u"b"_s);
        m_console.addFault(HttpFault::route("GET", u"/api/sessions/{id}"_s).delay(200));
        // The lambda's captures live in the closure object, not in the coroutine's frame, so the
        // closure is kept in a named variable that outlasts the wait.
        auto both = [&]() -> QCoro::Task<void> {
            QCoro::Task<void> first = ws().restore(); // waits on the slow console
            // Comes while the first restore is waiting for its answer. That answer belongs to the
            // old sign-in and must not add a to the tabs of the new one.
            ws().reset();
            m_preferences->setData(u"zuvex.tabs"_s, savedJson({{u"b"_s, u"B"_s}}));
            QCoro::Task<void> second = ws().restore();
            // Both are awaited, so the first restore has to end as well, and the checks below see
            // what is left after it.
            co_await first;
            co_await second;
        };
        test::await(both());
        QVERIFY(ws().restored());
        QCOMPARE(ids(ws()), QStringList{u"b"_s});
        QCOMPARE(stored(), savedJson({{u"b"_s, u"B"_s}}));
    }

    void aChatTheConsoleSaysIsGoneLeavesAndAnUnreachableOneStays()
    {
        m_preferences->setData(u"zuvex.tabs"_s,
                               savedJson({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}}));
        addSession(u"a"_s);
        addSession(u"c"_s);
        m_console.addFault(HttpFault::route("GET", u"/api/sessions/a"_s).respond(503, R"({"error":"busy"})"_ba));
        // b: 404, the console's own answer that it is gone.

        restoreNow();
        QCOMPARE(ids(ws()), QStringList{u"c"_s});
        QCOMPARE(ws().activeId(), u"c"_s);
        // The 404 took b off the list, while the unreached a stays on it although it has no tab.
        QCOMPARE(stored(), savedJson({{u"a"_s, u"A"_s}, {u"c"_s, u"C"_s}}));
        // Other devices are told of a too, and only once: the set goes out whole after the
        // restore, not once per tab.
        QCOMPARE(publishedSoon(1), QList<QStringList>{QStringList({u"a"_s, u"c"_s})});

        // Tabs opened meanwhile keep the unreached one in its place.
        addSession(u"d"_s);
        QVERIFY(openNow(u"d"_s));
        QCOMPARE(stored(), savedJson({{u"a"_s, u"A"_s}, {u"c"_s, u"C"_s}, {u"d"_s, u"Разговор"_s}}));

        m_console.clearFaults();
        test::await(m_store->refresh());
        QTRY_COMPARE(ids(ws()), QStringList({u"a"_s, u"c"_s, u"d"_s}));
        QCOMPARE(ws().activeId(), u"d"_s);
    }

    void nothingIsWrittenBeforeRestore()
    {
        addSession(u"a"_s);
        addSession(u"b"_s);
        QVERIFY(openNow(u"a"_s));
        QVERIFY(openNow(u"b"_s));
        // Opening, moving and closing all work without a restore, but none of them may write.
        // Otherwise the saved tabs would be overwritten before they were read.
        ws().moveTab(u"a"_s, u"b"_s, true);
        ws().close(u"a"_s);
        QVERIFY(!m_preferences->contains(u"zuvex.tabs"_s));
        QVERIFY(!m_preferences->contains(u"zuvex.tabs.active"_s));
        QTest::qWait(50);
        QCOMPARE(published(), QList<QStringList>());
    }

    void selectingTheActiveTabStillSaves()
    {
        QVERIFY(startWith({u"a"_s}));
        // With both keys removed, their presence after select() proves that it wrote them, even
        // though the active id did not change.
        m_preferences->remove(u"zuvex.tabs"_s);
        m_preferences->remove(u"zuvex.tabs.active"_s);
        // Likewise for the notifier: select() must tell it again which chat is visible, while no
        // activeIdChanged is emitted.
        m_notifier->setVisibleSessionId(std::nullopt);
        QSignalSpy activeChanged(&ws(), &Workspace::activeIdChanged);
        ws().select(u"a"_s);
        QCOMPARE(activeChanged.size(), 0);
        QCOMPARE(m_notifier->visibleSessionId(), u"a"_s);
        QCOMPARE(stored(), savedJson({{u"a"_s, u"Разговор"_s}}));
        QCOMPARE(storedActive(), u"a"_s);
    }

    // ---- closing, switching, moving

    void tabOperations_data()
    {
        QTest::addColumn<QString>("active"); // before the operation
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("expectedActive");
        QTest::addColumn<bool>("saves");

        const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
        // Closing the active tab moves the focus to the tab that takes its place, or to the one
        // before it when it was the last: from a, b, c, closing c leads to b and closing b leads
        // to c.
        QTest::newRow("close the active last") << u"c"_s << u"close c"_s << QStringList{u"a"_s, u"b"_s} << u"b"_s << true;
        QTest::newRow("close the active middle") << u"b"_s << u"close b"_s << QStringList{u"a"_s, u"c"_s} << u"c"_s
                                                 << true;
        QTest::newRow("close one not active") << u"a"_s << u"close c"_s << QStringList{u"a"_s, u"b"_s} << u"a"_s
                                              << true;
        QTest::newRow("close unknown") << u"a"_s << u"close x"_s << abc << u"a"_s << false;
        // With no active tab the step is counted from the first one, so +1 leads to b. The next
        // rows show the wrap at both ends.
        QTest::newRow("switch +1, none active") << QString() << u"switch 1"_s << abc << u"b"_s << true;
        QTest::newRow("switch -1 from the first") << u"a"_s << u"switch -1"_s << abc << u"c"_s << true;
        QTest::newRow("switch +1 from the last") << u"c"_s << u"switch 1"_s << abc << u"a"_s << true;
        QTest::newRow("switch -1 from the second") << u"b"_s << u"switch -1"_s << abc << u"a"_s << true;
        QTest::newRow("select index 2") << u"a"_s << u"index 2"_s << abc << u"c"_s << true;
        // An index outside 0 to 2 is ignored rather than wrapped, and nothing is saved.
        QTest::newRow("select index 3") << u"a"_s << u"index 3"_s << abc << u"a"_s << false;
        QTest::newRow("select index -1") << u"a"_s << u"index -1"_s << abc << u"a"_s << false;
        QTest::newRow("move a after c") << u"b"_s << u"move a c after"_s << QStringList{u"b"_s, u"c"_s, u"a"_s}
                                        << u"b"_s << true;
        // a is taken out first, leaving b, c, and then goes in front of c: b, a, c.
        QTest::newRow("move a before c") << u"b"_s << u"move a c before"_s << QStringList{u"b"_s, u"a"_s, u"c"_s}
                                         << u"b"_s << true;
        QTest::newRow("move c before a") << u"b"_s << u"move c a before"_s << QStringList{u"c"_s, u"a"_s, u"b"_s}
                                         << u"b"_s << true;
        // A move onto the tab itself or onto an unknown one leaves the order alone and must not
        // cause a save either.
        QTest::newRow("move onto itself") << u"a"_s << u"move a a after"_s << abc << u"a"_s << false;
        QTest::newRow("move onto unknown") << u"a"_s << u"move a x after"_s << abc << u"a"_s << false;
        QTest::newRow("rename unknown") << u"a"_s << u"rename x"_s << abc << u"a"_s << false;
    }

    void tabOperations()
    {
        QFETCH(QString, active);
        QFETCH(QString, operation);
        QFETCH(QStringList, tabs);
        QFETCH(QString, expectedActive);
        QFETCH(bool, saves);
        QVERIFY(startWith({u"a"_s, u"b"_s, u"c"_s}));
        // Sets the starting point directly. The saved list is removed only afterwards, so whatever
        // this step writes is not mistaken for a save by the operation.
        ws().setActiveId(active.isNull() ? std::nullopt : std::optional(active));
        m_preferences->remove(u"zuvex.tabs"_s);

        // The operation is a small command: the verb first, then its arguments, as in "move a c
        // before".
        const QStringList words = operation.split(u' ');
        if (words[0] == "close"_L1)
            ws().close(words[1]);
        else if (words[0] == "switch"_L1)
            ws().switchTab(words[1].toInt());
        else if (words[0] == "index"_L1)
            ws().selectTab(words[1].toInt());
        else if (words[0] == "move"_L1)
            ws().moveTab(words[1], words[2], words[3] == "after"_L1);
        else if (words[0] == "rename"_L1)
            ws().renameTab(words[1], u"Новое"_s);

        QCOMPARE(ids(ws()), tabs);
        QCOMPARE(ws().activeId().value_or(QString()), expectedActive);
        QCOMPARE(m_preferences->contains(u"zuvex.tabs"_s), saves);
    }

    void closingTheOnlyTabClearsActiveAndTask()
    {
        QVERIFY(startWith({u"a"_s}));
        // A share of the controller is kept, so that it can still be asked whether it stopped
        // listening once its tab is gone.
        std::shared_ptr<SessionController> controller = ws().tabs().first().controller;
        ws().setTask(Workspace::TaskRef{project, taskWith(u"t"_s, {u"a"_s})});
        ws().close(u"a"_s);
        QVERIFY(!ws().activeId());
        QVERIFY(!ws().task());
        QVERIFY(!controller->isListening());
        // With no tab left, the key is removed rather than set to an empty id.
        QVERIFY(!m_preferences->contains(u"zuvex.tabs.active"_s));
    }

    void selectingAChatOutsideTheTaskDropsTheTask()
    {
        QVERIFY(startWith({u"a"_s, u"b"_s}));
        // The task names only a. Selecting a keeps it, and selecting b, which is not among its
        // chats, drops it.
        ws().setTask(Workspace::TaskRef{project, taskWith(u"t"_s, {u"a"_s})});
        ws().select(u"a"_s);
        QVERIFY(ws().task());
        ws().select(u"b"_s);
        QVERIFY(!ws().task());
    }

    void overlappingOpensOfOneChatMakeOneTab()
    {
        addSession(u"a"_s);
        restoreNow();
        // Both routes are slowed because openSession() reads by GET while openChat() uses the
        // POST. All three opens are then under way before any tab exists.
        m_console.addFault(HttpFault::route("GET", u"/api/sessions/{id}"_s).delay(150));
        m_console.addFault(HttpFault::route("POST", u"/api/projects/{id}/chats/{chat}"_s).delay(150));
        const RelayProject owner = projectRef(project, u"Зувекс"_s);
        bool first = false;
        bool second = false;
        auto both = [&]() -> QCoro::Task<void> {
            QCoro::Task<bool> one = ws().openSession(u"a"_s);
            QCoro::Task<bool> two = ws().openSession(u"a"_s);
            QCoro::Task<void> three = ws().openChat(ChatSummary{u"a"_s}, owner);
            first = co_await one;
            second = co_await two;
            co_await three;
        };
        test::await(both());
        // Both calls report success although only one of them made the tab; the other finds the
        // chat open when its answer comes.
        QVERIFY(first && second);
        QCOMPARE(ids(ws()), QStringList{u"a"_s});
    }

    void resetEmptiesTheSignIn()
    {
        QVERIFY(startWith({u"a"_s, u"b"_s}));
        QCOMPARE(publishedSoon(2).last(), QStringList({u"a"_s, u"b"_s}));
        // A copy of the tabs keeps their controllers alive past the reset, so that their listening
        // can be checked afterwards.
        const QList<Workspace::Tab> before = ws().tabs();
        m_chats = QJsonArray{chatJson(u"a"_s, {})};
        test::await(ws().load(project));
        QVERIFY(!ws().chats().isEmpty());
        // The notification is expected with the app in the background. The finish handler is then
        // called by hand, as the controller would do at the end of a turn.
        m_notifier->setAppIsActive(false);
        before.first().controller->onFinish()(SessionController::Finish{u"a"_s, u"A"_s, u"готово"_s, false});
        QTRY_COMPARE(m_center->shown.size(), 1);

        ws().reset();
        QVERIFY(ws().tabs().isEmpty());
        for (const Workspace::Tab& tab : before)
            QVERIFY(!tab.controller->isListening());
        QVERIFY(!ws().activeId());
        QVERIFY(ws().chats().isEmpty() && ws().folders().isEmpty() && ws().tasks().isEmpty());
        QVERIFY(ws().announced().isEmpty());
        QVERIFY(!ws().restored());
        QVERIFY(!m_preferences->contains(u"zuvex.tabs"_s));
        QVERIFY(!m_preferences->contains(u"zuvex.tabs.active"_s));
        QVERIFY(m_center->shown.isEmpty());
        // The two opens sent two sets, so the third is the reset's own: an empty one, which tells
        // the console that nothing is open here any more.
        QCOMPARE(publishedSoon(3).last(), QStringList());
        // The next sign-in finds nothing to reopen.
        restoreNow();
        QVERIFY(ws().tabs().isEmpty());
    }

    void anExpiredSignInKeepsTheSavedList()
    {
        QVERIFY(startWith({u"a"_s, u"b"_s}));
        const QByteArray saved = *stored();
        const std::shared_ptr<SessionController> controller = ws().tabs().first().controller;
        // A 401 on the project list makes the store give up the sign-in. Unlike reset(), this
        // closes the tabs but keeps the saved list and the active id for the next sign-in.
        m_console.addFault(HttpFault::route("GET", u"/api/projects"_s).respond(401, R"({"error":"unauthorized"})"_ba));

        test::await(m_store->refresh());
        QVERIFY(!m_store->isPaired());
        QVERIFY(ws().tabs().isEmpty());
        QVERIFY(!controller->isListening());
        QCOMPARE(stored(), saved);
        QCOMPARE(storedActive(), u"b"_s);
        // Nothing opened while signed out is saved over it.
        QVERIFY(!openNow(u"a"_s));
        QCOMPARE(stored(), saved);
    }

    void tabsReportToTheNotifier()
    {
        QVERIFY(startWith({u"a"_s}));
        QCOMPARE(m_notifier->projectId(u"a"_s), project);
        // A chat without a tab has no known project, so the answer is empty rather than a guess.
        QCOMPARE(m_notifier->projectId(u"zz"_s), std::nullopt);
        m_notifier->setAppIsActive(false);
        const Workspace::Tab& tab = ws().tabs().first();
        tab.controller->onAttention()(SessionController::Attention{u"a"_s, u"Разговор"_s,
                                                                   SessionController::Attention::Kind::question,
                                                                   u"q-1"_s, u"Нужен ответ"_s, {u"Да"_s}});
        QTRY_COMPARE(m_center->shown.size(), 1);
    }

    // A request settled in the window or on another device takes its notification away, so that
    // its buttons answer nothing more; the chat's other requests keep theirs.
    void settledRequestsWithdrawTheirNotification_data()
    {
        QTest::addColumn<QString>("settledBy");
        QTest::newRow("allowed in the window") << u"window"_s;
        QTest::newRow("decided on another device") << u"elsewhere"_s;
    }
    void settledRequestsWithdrawTheirNotification()
    {
        QFETCH(QString, settledBy);
        QVERIFY(startWith({u"a"_s}));
        m_notifier->setAppIsActive(false);
        const Workspace::Tab& tab = ws().tabs().first();
        SessionFeed* feed = tab.controller->feed();
        // Feeds an event in as if the console had sent it. The number is always one past the
        // feed's cursor, so that it continues the sequence.
        auto apply = [feed](const QString& type, const QJsonObject& payload) {
            feed->apply(json::decode<RelayEvent>(QJsonObject{
                {u"seq"_s, feed->cursor() + 1}, {u"type"_s, type}, {u"payload"_s, payload}, {u"ts"_s, 1.7e12}}));
        };
        // Each request is entered twice: as an event, so that it is pending in the feed, and
        // through the attention handler, so that its notification appears.
        for (const QString& id : {u"p-1"_s, u"p-2"_s}) {
            apply(u"permission_request"_s, {{u"requestId"_s, id}, {u"name"_s, u"Bash"_s}});
            tab.controller->onAttention()(SessionController::Attention{
                u"a"_s, u"Разговор"_s, SessionController::Attention::Kind::permission, id, u"Можно?"_s, {}});
        }
        QTRY_COMPARE(m_center->shown.size(), 2);
        QVERIFY(m_center->removed.isEmpty());
        // One row decides through the controller, the other only receives the decision as an
        // event. Both must take back p-1's notification and leave p-2's.
        if (settledBy == u"window"_s)
            test::await(tab.controller->decidePermission(feed->pendingPermissions().first(), PermissionDecision::allow));
        else
            apply(u"permission_decision"_s, {{u"requestId"_s, u"p-1"_s}, {u"decision"_s, u"allow"_s}});
        QCOMPARE(m_center->removed, QStringList{u"attention-p-1"_s});
        QCOMPARE(m_center->shown.size(), 1);
        QCOMPARE(m_center->shown[0].identifier, u"attention-p-2"_s);
    }

    void projectNameFollowsTheStore()
    {
        addSession(u"a"_s);
        addSession(u"b"_s);
        m_sessions[u"b"_s].insert("projectId"_L1, u"gone-project"_s);
        restoreNow();
        QVERIFY(openNow(u"a"_s));
        QVERIFY(openNow(u"b"_s));
        // The store had no project list when the tab opened, so the tab itself holds no name, and
        // the lookup falls back to the project's id.
        QCOMPARE(ws().tabs()[0].projectName, QString());
        QCOMPARE(ws().projectName(ws().tabs()[0]), project);
        // A project unknown to the store is shown by its id.
        QCOMPARE(ws().projectName(ws().tabs()[1]), u"gone-project"_s);
        // After the refresh the lookup finds the name for a tab that is already open. A tab opened
        // from here on carries the name itself.
        test::await(m_store->refresh());
        QCOMPARE(ws().projectName(ws().tabs()[0]), u"Зувекс"_s);
        addSession(u"c"_s);
        QVERIFY(openNow(u"c"_s));
        QCOMPARE(ws().tabs()[2].projectName, u"Зувекс"_s);
    }

    void notPairedOpensNothing()
    {
        // Must go before the store is replaced, as the workspace holds a plain pointer to it.
        m_workspace.reset();
        // The new store is built on the emptied vault, so it starts without a sign-in.
        m_vault->clear();
        m_store = std::make_unique<RelayStore>(m_vault, &m_clock, &m_session);
        makeWorkspace();
        addSession(u"a"_s);
        m_preferences->setData(u"zuvex.tabs"_s, savedJson({{u"a"_s, u"A"_s}}));
        QVERIFY(!openNow(u"a"_s));
        test::await(ws().load(project));
        QVERIFY(ws().chats().isEmpty());
        test::await(ws().openTask(taskWith(u"t"_s, {u"a"_s}), projectRef(project)));
        // The task is taken on although its chat cannot be opened.
        QVERIFY(ws().task());
        QCOMPARE(test::await(ws().takeTabs(u"web"_s)), 0);
        QVERIFY(ws().tabs().isEmpty());
        QVERIFY(requests().isEmpty());
    }

    // ---- project lists

    void loadingAProject_data()
    {
        QTest::addColumn<QString>("failing"); // the request that answers 500
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("chats");
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<bool>("error");

        // The first load brings the old set and the second is the one that fails. Where the old
        // ids remain, a cache was kept instead of being emptied.
        const QStringList oldF{u"old-f"_s}, oldC{u"old-c"_s}, oldT{u"old-t"_s};
        const QStringList newF{u"f1"_s}, newC{u"c1"_s, u"c2"_s}, newT{u"t-open"_s, u"t-Done"_s};
        QTest::newRow("all arrive") << QString() << newF << newC << newT << false;
        // The lists are taken in the order folders, chats, tasks. Failing folders leave all three
        // old; failing chats still let the new folders in but keep the old chats and tasks.
        QTest::newRow("folders fail") << u"folders"_s << oldF << oldC << oldT << true;
        QTest::newRow("chats fail") << u"chats"_s << newF << oldC << oldT << true;
        // Tasks are the exception: their failure is not reported, and their list becomes empty
        // instead of staying old.
        QTest::newRow("tasks fail") << u"tasks"_s << newF << newC << QStringList() << false;
    }

    void loadingAProject()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, chats);
        QFETCH(QStringList, tasks);
        QFETCH(bool, error);
        m_folders = QJsonArray{QJsonObject{{"id"_L1, "old-f"_L1}, {"name"_L1, "Старая"_L1}}};
        m_chats = QJsonArray{chatJson(u"old-c"_s, {})};
        m_tasks = QJsonArray{taskJson(u"old-t"_s, u"open"_s)};
        test::await(ws().load(project));

        m_folders = QJsonArray{QJsonObject{{"id"_L1, "f1"_L1}, {"name"_L1, "Папка"_L1}}};
        m_chats = QJsonArray{chatJson(u"c1"_s, u"f1"_s), chatJson(u"c2"_s, {})};
        // Only the exact status "done" is filtered out. "Done" with a capital passes, so t-Done
        // stays in the list next to t-open.
        m_tasks = QJsonArray{taskJson(u"t-open"_s, u"open"_s), taskJson(u"t-done"_s, u"done"_s),
                             taskJson(u"t-Done"_s, u"Done"_s)};
        if (!failing.isEmpty())
            m_console.addFault(HttpFault::route("GET", u"/api/projects/{id}/"_s + failing)
                                   .respond(500, R"({"error":"boom"})"_ba));
        test::await(ws().load(project));

        QStringList gotFolders;
        for (const ChatFolder& f : ws().folders().value(project))
            gotFolders << f.id;
        QStringList gotTasks;
        for (const ProjectTask& t : ws().tasks().value(project))
            gotTasks << t.id;
        QCOMPARE(gotFolders, folders);
        QCOMPARE(chatIds(ws().chats().value(project)), chats);
        QCOMPARE(gotTasks, tasks);
        QCOMPARE(ws().lastError().has_value(), error);
        if (error)
            QVERIFY(!ws().lastError()->isEmpty());
        QVERIFY(!ws().chats().contains(u"notes"_s));
    }

    void aFailedLoadSaysSoAtOnce()
    {
        m_console.addFault(HttpFault::route("GET", u"/api/projects/{id}/folders"_s).respond(500, "{}"_ba));
        // Holds the chats back for 400 ms, so there is a span in which the folders have failed but
        // the load has not ended.
        m_console.addFault(HttpFault::route("GET", u"/api/projects/{id}/chats"_s).delay(400));
        bool done = false;
        auto loading = [&]() -> QCoro::Task<void> {
            auto wsCall = ws().load(project);
            co_await wsCall;
            done = true;
        };
        QCoro::Task<void> running = loading();
        QTRY_VERIFY(ws().lastError());
        // The error must not wait for the slower request. A load that reported only at its end
        // would already have set `done` here.
        QVERIFY(!done); // the chats are still on their way
        QTRY_VERIFY(done);
        QVERIFY(ws().chats().isEmpty());
    }

    void aSuccessfulLoadClearsTheError()
    {
        // times(1) uses the fault up on the first load, so the second goes through and has to
        // clear the error.
        m_console.addFault(HttpFault::route("GET", u"/api/projects/{id}/folders"_s).respond(500, "{}"_ba).times(1));
        test::await(ws().load(project));
        QVERIFY(ws().lastError());
        test::await(ws().load(project));
        QVERIFY(!ws().lastError());
    }

    void tabsTakeTheirChatsTitles()
    {
        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
            addSession(id);
        restoreNow();
        QVERIFY(openNow(u"a"_s, u"A"_s));
        QVERIFY(openNow(u"b"_s, u"B"_s));
        QVERIFY(openNow(u"c"_s, u"C"_s));
        // Three kinds of title: a new one, an empty one and none at all. Only the first replaces
        // the tab's title, so b and c keep theirs.
        m_chats = QJsonArray{chatJson(u"a"_s, {}, u"Новое имя"_s), chatJson(u"b"_s, {}, u""_s), chatJson(u"c"_s, {})};
        // Removing the saved list shows whether the load writes it again: it does when a title
        // changed, and the second load, with the same titles, does not.
        m_preferences->remove(u"zuvex.tabs"_s);
        test::await(ws().load(project));
        QCOMPARE(describe(ws()), QStringList({u"a:Новое имя"_s, u"b:B"_s, u"c:C"_s}));
        QCOMPARE(stored(), savedJson({{u"a"_s, u"Новое имя"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}}));
        // Unchanged titles write nothing.
        m_preferences->remove(u"zuvex.tabs"_s);
        test::await(ws().load(project));
        QVERIFY(!m_preferences->contains(u"zuvex.tabs"_s));
    }

    void openingChatsAndTasks()
    {
        addSession(u"a"_s, u"Сессия"_s);
        addSession(u"b"_s);
        addSession(u"c"_s, u"Сессия C"_s);
        restoreNow();
        const RelayProject owner = projectRef(project, u"Зувекс"_s);

        test::await(ws().openChat(ChatSummary{u"a"_s, u"Чат"_s}, owner));
        test::await(ws().openChat(ChatSummary{u"b"_s}, owner));
        test::await(ws().openChat(ChatSummary{u"c"_s}, owner));
        // a takes the chat's own title over the session's, b has neither and gets the default, and
        // c has none as a chat and takes the session's.
        QCOMPARE(describe(ws()), QStringList({u"a:Чат"_s, u"b:Разговор"_s, u"c:Сессия C"_s}));
        QCOMPARE(ws().tabs()[0].projectName, u"Зувекс"_s);
        QCOMPARE(ws().activeId(), u"c"_s);
        // Opening a chat that already has a tab only selects it; the count stays at three.
        test::await(ws().openChat(ChatSummary{u"a"_s}, owner));
        QCOMPARE(ws().activeId(), u"a"_s);
        QCOMPARE(ws().tabs().size(), 3);

        // The console answers 404 for this chat, so no tab opens and the failure is kept in
        // lastError().
        test::await(ws().openChat(ChatSummary{u"gone"_s}, owner));
        QCOMPARE(ws().tabs().size(), 3);
        QVERIFY(ws().lastError());

        // A task's last chat that is not cached opens under the task's title.
        addSession(u"t2"_s);
        QSignalSpy taskChanged(&ws(), &Workspace::taskChanged);
        // Of the task's two chats the last one, t2, is opened. Without a cached chat or a session
        // title to go by, the tab is named after the task.
        const ProjectTask task = taskWith(u"t"_s, {u"a"_s, u"t2"_s}, u"Починить вход"_s);
        test::await(ws().openTask(task, owner));
        QCOMPARE(describe(ws()).last(), u"t2:Починить вход"_s);
        QCOMPARE(ws().activeId(), u"t2"_s);
        QCOMPARE(ws().task()->task.id, u"t"_s);
        test::await(ws().openTask(task, owner));
        // Each openTask() announces the task, even the same one again, but the second call finds
        // t2 open and adds no tab.
        QCOMPARE(taskChanged.size(), 2);
        QCOMPARE(ws().tabs().size(), 4);
    }

    void reorderingAFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expected");
        // The list: c1(f) x1(g) c2(f) n1(none) c3(f) n2(none)
        QTest::newRow("two of three named") << u"f"_s << QStringList{u"c3"_s, u"c1"_s}
                                            << QStringList{u"c3"_s, u"x1"_s, u"c1"_s, u"n1"_s, u"c2"_s, u"n2"_s};
        // "agents" stands for the chats that have no folder. n2 and n1 therefore swap the places 4
        // and 6.
        QTest::newRow("no folder is agents") << u"agents"_s << QStringList{u"n2"_s, u"n1"_s}
                                             << QStringList{u"c1"_s, u"x1"_s, u"c2"_s, u"n2"_s, u"c3"_s, u"n1"_s};
        QTest::newRow("empty order") << u"f"_s << QStringList()
                                     << QStringList{u"c1"_s, u"x1"_s, u"c2"_s, u"n1"_s, u"c3"_s, u"n2"_s};
        // Only the first mention counts: c2, then c3, and the second c2 is skipped, so c1 fills
        // the last place and no chat appears twice.
        QTest::newRow("repeated id") << u"f"_s << QStringList{u"c2"_s, u"c3"_s, u"c2"_s}
                                     << QStringList{u"c2"_s, u"x1"_s, u"c3"_s, u"n1"_s, u"c1"_s, u"n2"_s};
        QTest::newRow("unknown folder") << u"zz"_s << QStringList{u"c3"_s}
                                        << QStringList{u"c1"_s, u"x1"_s, u"c2"_s, u"n1"_s, u"c3"_s, u"n2"_s};
    }

    void reorderingAFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        // Reordering a project that was never loaded must not create an entry for it in the cache.
        ws().reorderChats(project, folder, order); // not loaded yet: nothing
        QVERIFY(ws().chats().isEmpty());
        m_chats = QJsonArray{chatJson(u"c1"_s, u"f"_s), chatJson(u"x1"_s, u"g"_s), chatJson(u"c2"_s, u"f"_s),
                             chatJson(u"n1"_s, {}),     chatJson(u"c3"_s, u"f"_s), chatJson(u"n2"_s, {})};
        test::await(ws().load(project));
        // The new order is made in the cache alone. The number of requests must be the same right
        // after it.
        const qsizetype sent = requests().size();
        ws().reorderChats(project, folder, order);
        QCOMPARE(chatIds(ws().chats().value(project)), expected);
        QCOMPARE(requests().size(), sent);
    }

    // ---- tab sets

    void publishingFollowsTheIdList()
    {
        QVERIFY(startWith({u"a"_s, u"b"_s}));
        // One set at a time: the next goes once the console has answered the one before.
        QCOMPARE(publishedSoon(2), QList<QStringList>({QStringList{u"a"_s}, QStringList{u"a"_s, u"b"_s}}));
        // Selecting and renaming leave the ids and their order as they were, so they publish
        // nothing. Only the move does, which makes the third and last set b, a.
        ws().select(u"a"_s);
        ws().renameTab(u"a"_s, u"Другое"_s);
        ws().moveTab(u"a"_s, u"b"_s, true);
        QCOMPARE(publishedSoon(3), QList<QStringList>({QStringList{u"a"_s}, QStringList{u"a"_s, u"b"_s},
                                                       QStringList{u"b"_s, u"a"_s}}));
        QCOMPARE(ws().announced(), QList<QString>({u"b"_s, u"a"_s}));
    }

    // The console keeps the set it handles last. A slow send must not be overtaken: the sets
    // published while it runs wait, only the latest of them goes, and a reset's empty set wins.
    void aStaleTabSetNeverArrivesLast()
    {
        QList<QStringList> handled;
        // Replaces the route from installRoutes() to note the sets in the order they are handled,
        // which with a delay can differ from the order in which they arrive.
        m_console.route("PUT", u"/api/workspace/tabs"_s, [&](const RecordedRequest& r) {
            QStringList list;
            for (const QJsonValue& v : r.json().toObject().value("ids"_L1).toArray())
                list << v.toString();
            handled << list;
            return Response::json(QJsonObject{{"ok"_L1, true}});
        });
        QVERIFY(startWith({u"a"_s}));
        // The set with a alone must be done first. Otherwise it would use up the single delay that
        // is meant for the next one.
        QTRY_COMPARE(handled.size(), 1);
        addSession(u"b"_s);
        addSession(u"c"_s);
        m_console.addFault(HttpFault::route("PUT", u"/api/workspace/tabs"_s).delay(300).times(1));
        QVERIFY(openNow(u"b"_s));
        QVERIFY(m_console.waitForRequest([](const RecordedRequest& r) { return r.method == "PUT"; }));
        QVERIFY(openNow(u"c"_s));
        // c's set is still waiting behind the slow one when the reset comes. The reset's empty set
        // replaces it, so a, b, c is never sent and the order is a, then a and b, then nothing.
        ws().reset();
        QTRY_COMPARE(handled.size(), 3);
        QTest::qWait(50); // a send beyond the expected ones would land here
        QCOMPARE(handled, QList<QStringList>({QStringList{u"a"_s}, QStringList{u"a"_s, u"b"_s}, QStringList{}}));
    }

    void listingOtherDevices()
    {
        m_tabSets = QJsonObject{
            {"mac"_L1, QJsonObject{{"ids"_L1, QJsonArray{"m1"_L1}}, {"updatedAt"_L1, 10}}},
            {"linux"_L1, QJsonObject{{"ids"_L1, QJsonArray{"l1"_L1}}, {"updatedAt"_L1, 99}}},
            {"iphone"_L1, QJsonObject{{"ids"_L1, QJsonArray{}}, {"updatedAt"_L1, 50}}},
            {"web"_L1, QJsonObject{{"ids"_L1, QJsonArray{"w1"_L1, "w2"_L1}}, {"updatedAt"_L1, 30}}},
            {"tablet"_L1, QJsonObject{{"ids"_L1, QJsonArray{"t1"_L1}}, {"updatedAt"_L1, 20}}},
        };
        test::await(ws().loadOtherSets());
        // The own device, linux, and the iphone's empty set are left out. The rest is ordered by
        // updatedAt, newest first: web with 30, tablet with 20, mac with 10. A kind without a name
        // of its own shows as it is.
        const QList<Workspace::OtherSet> expected{{u"web"_s, u"браузера"_s, 2},
                                                  {u"tablet"_s, u"tablet"_s, 1},
                                                  {u"mac"_s, u"мака"_s, 1}};
        QCOMPARE(ws().otherSets(), expected);

        // A failed read keeps the list from before instead of emptying it.
        m_console.addFault(HttpFault::route("GET", u"/api/workspace/tabs"_s).respond(500, "{}"_ba));
        test::await(ws().loadOtherSets());
        QCOMPARE(ws().otherSets(), expected);
    }

    void takingAnotherDevicesTabs()
    {
        addSession(u"w1"_s, u"Из браузера"_s);
        addSession(u"w3"_s);
        addSession(u"own"_s);
        m_tabSets = QJsonObject{
            {"web"_L1, QJsonObject{{"ids"_L1, QJsonArray{"w1"_L1, "w2-gone"_L1, "w3"_L1}}, {"updatedAt"_L1, 1}}}};
        restoreNow();
        QVERIFY(openNow(u"own"_s));
        // Counts the tabs that were really opened: w1 and w3 exist, w2-gone answers 404 and is
        // skipped without stopping the rest. The first one taken gets the focus.
        QCOMPARE(test::await(ws().takeTabs(u"web"_s)), 2);
        QCOMPARE(describe(ws()), QStringList({u"own:Разговор"_s, u"w1:Из браузера"_s, u"w3:Разговор"_s}));
        QCOMPARE(ws().activeId(), u"w1"_s);
        QVERIFY(!ws().restoring());

        ws().select(u"own"_s);
        // Both chats have tabs by now, so nothing is new and the count is 0, yet the focus still
        // moves to w1.
        QCOMPARE(test::await(ws().takeTabs(u"web"_s)), 0);
        QCOMPARE(ws().activeId(), u"w1"_s);
        // The console holds no set for this device, which also gives 0.
        QCOMPARE(test::await(ws().takeTabs(u"iphone"_s)), 0);
    }

    void deviceNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("mac") << u"mac"_s << u"мака"_s;
        QTest::newRow("iphone") << u"iphone"_s << u"телефона"_s;
        QTest::newRow("web") << u"web"_s << u"браузера"_s;
        // A kind outside the known ones is returned unchanged, so a new sort of device still gets
        // a label.
        QTest::newRow("unknown") << u"watch"_s << u"watch"_s;
    }

    void deviceNames()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QCOMPARE(Workspace::deviceName(kind), name);
    }
};

// Needs no GUI application: the tests run on a core event loop, with in-memory preferences and
// notifications.
QTEST_GUILESS_MAIN(tst_Workspace)
#include "tst_workspace.moc"
