// The cabinet sections' states without their widgets, against the test console.

#include "App/State/ActivityState.h"
#include "App/State/AnalyticsState.h"
#include "App/State/AssistantTextState.h"
#include "App/State/BillingState.h"
#include "App/State/BoardState.h"
#include "App/State/GenerationsState.h"
#include "App/State/GithubState.h"
#include "App/State/KnownState.h"
#include "App/State/PagesState.h"
#include "App/State/SearchState.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Support/Clock.h"
#include "tools/console/AccountDesk.h"
#include "tools/console/AssistantDesk.h"
#include "tools/console/HttpFault.h"
#include "tools/console/ScriptedGallery.h"
#include "tools/console/TestConsole.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;

namespace zuvex {

namespace {

// Gives every tested section something to show. Without that, an empty section after a sign-out
// would look the same as one that had nothing to read.
struct Fixture
{
    Fixture()
    {
        console.start();
        account = console::AccountDesk::install(console);
        gallery = console::ScriptedGallery::install(console);
        assistant = console::AssistantDesk::install(console);
        account->github = QJsonObject{{u"linked"_s, true}, {u"login"_s, u"octo"_s}};
        account->analytics = QJsonObject{{u"days"_s, QJsonArray{QJsonObject{{u"date"_s, u"2026-12-19"_s}, {u"out"_s, 7}}}}};
        // One item is enough here, because the checks ask only whether the list is empty.
        console.route("GET", u"/api/old/activity"_s, [](const console::RecordedRequest&) {
            return console::Response::json(QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"id"_s, u"c1"_s}}}}});
        });
        account->billing = QJsonObject{{u"plan"_s, u"Профи"_s}, {u"blocked"_s, false}, {u"trustPending"_s, false},
                                       {u"onTrial"_s, false}};
        gallery->loadDemo();
        assistant->loadDemo();
        assistant->texts[u"memory"_s] = u"Пишет по утрам."_s;
        // Reads the address from the console, so it must come after start(). The store keeps
        // pointers to the clock and the session, which are declared above it and so are destroyed
        // later.
        store = std::make_unique<RelayStore>(
            std::make_shared<MemoryVault>(
                RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s}),
            &clock, &session);
    }

    console::TestConsole console;
    std::shared_ptr<console::AccountDesk> account;
    std::shared_ptr<console::ScriptedGallery> gallery;
    std::shared_ptr<console::AssistantDesk> assistant;
    FakeClock clock;
    // The timeouts run on the fake clock, which no test here advances, so answers held back by the
    // console do not time out.
    UrlSession session{{std::chrono::seconds(15), std::chrono::seconds(45)}, &clock};
    std::unique_ptr<RelayStore> store;

    //! The queries the console was asked, in order.
    QStringList searched() const
    {
        QStringList out;
        // Repeated queries are kept, and the list starts again from nothing after clearRequests().
        for (const console::RecordedRequest& r : console.requests())
            if (r.rawPath == "/api/old/search")
                out.append(r.queryValue("q"));
        return out;
    }
};

//! One section's state, its first read, and whether it shows anything the console gave.
struct Probe
{
    // The two functions below point into this object, so the probe has to live until its load has
    // ended. Moving the probe is fine, as the state stays where it is on the heap.
    std::unique_ptr<SectionState> state;
    // Where the section's first read goes, so that a test can delay exactly that request.
    QByteArray path;
    std::function<QCoro::Task<void>()> load;
    std::function<bool()> showsAnswer;
};

// Callers name the state type themselves, because it cannot be deduced from a lambda passed as a
// std::function.
template <typename State>
Probe probe(std::unique_ptr<State> state, QByteArray path, std::function<bool(const State&)> showsAnswer)
{
    // Taken before the move below, which leaves the unique_ptr empty. Both functions then use this
    // pointer.
    State* raw = state.get();
    return {std::move(state), std::move(path), [raw] { return raw->load(); },
            [raw, showsAnswer] { return showsAnswer(*raw); }};
}

// Pairs each section with its path and with a check that is false before the first read and true
// once the console's data has arrived.
Probe probeOf(const QString& section, RelayStore* store)
{
    if (section == u"github"_s)
        return probe<GithubState>(std::make_unique<GithubState>(store), "/api/github",
                                  [](const GithubState& s) { return s.link().has_value(); });
    if (section == u"pages"_s)
        return probe<PagesState>(std::make_unique<PagesState>(store), "/api/old/pages",
                                 [](const PagesState& s) { return !s.items().isEmpty(); });
    if (section == u"generations"_s)
        return probe<GenerationsState>(std::make_unique<GenerationsState>(store), "/api/studio",
                                       [](const GenerationsState& s) { return !s.items().isEmpty(); });
    if (section == u"analytics"_s)
        return probe<AnalyticsState>(std::make_unique<AnalyticsState>(store), "/api/old/analytics",
                                     [](const AnalyticsState& s) { return !s.days().isEmpty(); });
    if (section == u"billing"_s)
        return probe<BillingState>(std::make_unique<BillingState>(store), "/api/billing",
                                   [](const BillingState& s) { return s.billing().has_value(); });
    if (section == u"memory"_s)
        return probe<AssistantTextState>(std::make_unique<AssistantTextState>(store, u"memory"_s),
                                         "/api/old/assistant/memory",
                                         [](const AssistantTextState& s) { return !s.text().isEmpty(); });
    if (section == u"board"_s)
        return probe<BoardState>(std::make_unique<BoardState>(store), "/api/old/assistant/board",
                                 [](const BoardState& s) { return !s.items().isEmpty(); });
    if (section == u"activity"_s)
        return probe<ActivityState>(std::make_unique<ActivityState>(store, nullptr), "/api/old/activity",
                                    [](const ActivityState& s) { return !s.items().isEmpty(); });
    // Reached for "known" and for any name not listed above, so a new section needs its own branch
    // or it would silently test this one.
    return probe<KnownState>(std::make_unique<KnownState>(store), "/api/old/assistant/known",
                             [](const KnownState& s) { return !s.items().isEmpty(); });
}

// Sets the flag once the task has finished. The flag is shared, so it stays valid for the
// coroutine even if the caller has stopped waiting. A task that throws skips the assignment, and
// the wait on the flag then runs out.
QCoro::Task<void> keep(QCoro::Task<void> task, std::shared_ptr<bool> ended)
{
    co_await task;
    *ended = true;
}

//! Runs the task to its end.
bool ended(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    QCoro::Task<void> kept = keep(std::move(task), done);
    // Runs the event loop while it waits, which is what lets the answers arrive. It gives up after
    // Qt's default of five seconds and returns false.
    return QTest::qWaitFor([&] { return *done; });
}

// A hit in the project that the tests use. The chats are set up with a null string in the third
// place, and the state reports that as no value.
SearchHit hit(const QString& chat, const QString& snippet)
{
    return SearchHit{u"zuvex"_s, chat, std::nullopt, snippet};
}

} // namespace

// The tests shape the console's answers with faults: a delay holds an answer back, respond()
// replaces it, and times(1) limits the fault to one request. A search or load runs up to its first
// wait as soon as it is called, so a test can check the state or sign out while the answer is
// still on its way.
class TestCabinetStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    //! A read answered after a sign-out shows nothing of the account that asked; the same read
    //! answered in time shows what it brought, so the check can tell.
    void aLateReadShowsNothing_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("signOut");
        // Nine sections with two rows each make 18 runs. The row answered in time proves that the
        // probe can see data at all.
        for (const QString& section : {u"github"_s, u"pages"_s, u"generations"_s, u"analytics"_s, u"billing"_s,
                                       u"memory"_s, u"board"_s, u"known"_s, u"activity"_s}) {
            QTest::addRow("%s answered in time", qPrintable(section)) << section << false;
            QTest::addRow("%s answered after a sign-out", qPrintable(section)) << section << true;
        }
    }
    void aLateReadShowsNothing()
    {
        QFETCH(QString, section);
        QFETCH(bool, signOut);
        Fixture f;
        // Declared after the fixture and so destroyed before it, while the store its state points
        // to still exists.
        Probe p = probeOf(section, f.store.get());
        // The 150 milliseconds keep the answer back long enough for the sign-out below to come
        // first.
        f.console.addFault(HttpFault::prefix(p.path, "GET").delay(150).times(1));
        auto ended = std::make_shared<bool>(false);
        // The request starts here, with the credentials still in place, so the sign-out falls
        // between the question and the answer.
        QCoro::Task<void> kept = keep(p.load(), ended);
        if (signOut)
            f.store->signOut();
        // The load has to end after a sign-out too. Checking earlier would prove nothing, since
        // the answer might still arrive.
        QVERIFY(QTest::qWaitFor([&] { return *ended; }));
        QCOMPARE(p.showsAnswer(), !signOut);
    }

    //! A list read again shows what that read found: a failed read's text goes once a later read
    //! goes through, or once there is no console left to ask.
    void aListShowsItsLastRead_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("signOut");
        for (const QString& section : {u"pages"_s, u"generations"_s}) {
            QTest::addRow("%s read again", qPrintable(section)) << section << false;
            QTest::addRow("%s after a sign-out", qPrintable(section)) << section << true;
        }
    }
    void aListShowsItsLastRead()
    {
        QFETCH(QString, section);
        QFETCH(bool, signOut);
        Fixture f;
        // Works for both list states. Each has its own Shown type, so it is taken from the state
        // that was passed in. A failed check leaves only this lambda, which is why the call to it
        // is the last step of the test.
        auto readTwice = [&](auto& state, const QByteArray& path) {
            using Shown = typename std::remove_reference_t<decltype(state)>::Shown;
            // Only the first read fails, so the second one gets the console's real list. The error
            // text in the body is what failure() has to return.
            f.console.addFault(HttpFault::prefix(path, "GET").respond(500, R"({"error":"нет связи"})").times(1));
            QVERIFY(ended(state.load()));
            QCOMPARE(state.failure(), std::optional<QString>(u"нет связи"_s));
            QCOMPARE(state.shown(), Shown::failure);
            // With no credentials left, the second load has nobody to ask. It must still end,
            // clear the old failure and show the list as empty.
            if (signOut)
                f.store->signOut();
            QVERIFY(ended(state.load()));
            QCOMPARE(state.failure(), std::nullopt);
            QCOMPARE(state.shown(), signOut ? Shown::empty : Shown::items);
            QCOMPARE(state.items().isEmpty(), signOut);
        };
        if (section == u"pages"_s) {
            PagesState state(f.store.get());
            readTwice(state, "/api/old/pages");
        } else {
            GenerationsState state(f.store.get());
            readTwice(state, "/api/studio");
        }
    }

    //! Only the last search started shows: an earlier answer or failure that lands after it is
    //! dropped; a failure shows until a search that asks again, and a short query leaves it.
    void searchNumbering()
    {
        Fixture f;
        // "кот" occurs in both snippets and "котик" only in the second, so a list holding c2 alone
        // can only be the answer to the later search.
        f.gallery->chats = {{u"zuvex"_s, u"c1"_s, QString(), u"кот на крыше"_s},
                            {u"zuvex"_s, u"c2"_s, QString(), u"котик спит"_s}};
        SearchState state(f.store.get());
        QVERIFY(ended(state.search(u" к\t"_s))); // one letter after trimming: nothing asked
        QCOMPARE(state.shown(u" к\t"_s), SearchState::Shown::nothingFound);
        QVERIFY(f.searched().isEmpty());

        // The first round lets the late answer succeed and the second makes it fail; neither may
        // touch what the newer search shows.
        for (const bool failsLate : {false, true}) {
            auto late = HttpFault::route("GET", u"/api/old/search"_s).delay(300).times(1);
            f.console.addFault(failsLate ? late.respond(500, R"({"error":"нет связи"})") : late);
            auto first = std::make_shared<bool>(false);
            QCoro::Task<void> firstTask = keep(state.search(u"  кот "_s), first);
            // Waits until the console has the first query. Otherwise the second search could use
            // up the single delayed answer, and the order under test would be reversed.
            QTRY_COMPARE(f.searched().value(0), u"кот"_s);
            // In the second round the hits of the first are still held, but a running search shows
            // the spinner instead.
            QCOMPARE(state.shown(u"кот"_s), SearchState::Shown::spinner);
            QVERIFY(ended(state.search(u"котик"_s)));
            QCOMPARE(state.hits(), QList<SearchHit>{hit(u"c2"_s, u"котик спит"_s)});
            QVERIFY(QTest::qWaitFor([&] { return *first; }));
            // The same check as before the wait, now that the late answer has landed.
            QCOMPARE(state.hits(), QList<SearchHit>{hit(u"c2"_s, u"котик спит"_s)});
            QVERIFY(!state.failure());
            QCOMPARE(state.shown(u"котик"_s), SearchState::Shown::hits);
            f.console.clearFaults();
            // Without this the next round would find the old "кот" in first place and go on before
            // its own request had arrived.
            f.console.clearRequests();
        }

        f.console.addFault(HttpFault::route("GET", u"/api/old/search"_s).respond(500, R"({"error":"упал"})").times(1));
        QVERIFY(ended(state.search(u"пёс"_s)));
        QCOMPARE(state.failure(), std::optional<QString>(u"упал"_s));
        // A failed search leaves the earlier hits in place, though the failure is what shows.
        QCOMPARE(state.hits(), QList<SearchHit>{hit(u"c2"_s, u"котик спит"_s)});
        // One letter asks nothing. It empties the hits but keeps the failure, as the two checks
        // below expect.
        QVERIFY(ended(state.search(u"п"_s)));
        QCOMPARE(state.shown(u"п"_s), SearchState::Shown::failure);
        QVERIFY(state.hits().isEmpty());
        auto again = std::make_shared<bool>(false);
        QCoro::Task<void> againTask = keep(state.search(u"пёс"_s), again);
        // The failure goes as soon as the new search starts, before any answer.
        QVERIFY(!state.failure());
        // Lets the search end while the state it works on still exists.
        QVERIFY(QTest::qWaitFor([&] { return *again; }));
    }

    void searchAsksFromTwoCharacters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("asked"); // null: the console is not asked
        QTest::newRow("two letters") << u"ко"_s << u"ко"_s;
        QTest::newRow("two letters padded") << u" \tко "_s << u"ко"_s;
        QTest::newRow("one letter") << u"к"_s << QString();
        QTest::newRow("one letter padded") << u"  к\t"_s << QString();
        // Characters, not UTF-16 units: one emoji is two units.
        QTest::newRow("one emoji") << u"😀"_s << QString();
        // Two characters but four UTF-16 units. A check on QString::size() would pass this row,
        // and would also let the single emoji through.
        QTest::newRow("two emoji") << u"😀😀"_s << u"😀😀"_s;
    }
    void searchAsksFromTwoCharacters()
    {
        QFETCH(QString, query);
        QFETCH(QString, asked);
        Fixture f;
        SearchState state(f.store.get());
        auto done = std::make_shared<bool>(false);
        QCoro::Task<void> task = keep(state.search(query), done);
        // Checked before the event loop runs, so the choice to ask or not must be made within the
        // call itself.
        QCOMPARE(state.searching(), !asked.isNull());
        QVERIFY(QTest::qWaitFor([&] { return *done; }));
        // The console must get the trimmed text, and exactly once.
        QCOMPARE(f.searched(), asked.isNull() ? QStringList() : QStringList{asked});
    }

    //! Cleared while a search is on its way: its answer never fills the empty field's list, and
    //! the spinner does not wait for it.
    void searchSupersededByShortQuery()
    {
        Fixture f;
        f.gallery->chats = {{u"zuvex"_s, u"c1"_s, QString(), u"кот на крыше"_s}};
        f.console.addFault(HttpFault::route("GET", u"/api/old/search"_s).delay(200).times(1));
        SearchState state(f.store.get());
        auto asked = std::make_shared<bool>(false);
        // The answer is held for 200 milliseconds, so this search is still running when the empty
        // one replaces it.
        QCoro::Task<void> task = keep(state.search(u"кот"_s), asked);
        QVERIFY(state.searching());
        QVERIFY(ended(state.search(QString())));
        QVERIFY(!state.searching());
        // Waits for the old answer to land, since only then can the checks below show that it was
        // dropped.
        QVERIFY(QTest::qWaitFor([&] { return *asked; }));
        QCOMPARE(f.searched(), QStringList{u"кот"_s});
        // An empty field shows an empty list of hits, unlike a single letter, which shows that
        // nothing was found.
        QCOMPARE(state.shown(QString()), SearchState::Shown::hits);
        QVERIFY(state.hits().isEmpty());
    }

    void trimming_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces and tabs") << u" \tкот\t "_s << u"кот"_s;
        // Only spaces and tabs are taken off. QString::trimmed() would remove the line breaks as
        // well, so it cannot stand in for this method.
        QTest::newRow("line breaks stay") << u"\nкот\n"_s << u"\nкот\n"_s;
        QTest::newRow("inside stays") << u"кот  пёс"_s << u"кот  пёс"_s;
        QTest::newRow("blank") << u"  "_s << QString();
    }
    void trimming()
    {
        QFETCH(QString, query);
        QFETCH(QString, trimmed);
        // The method is static, so this test needs neither a console nor a store.
        QCOMPARE(SearchState::trimmed(query), trimmed);
    }
};

} // namespace zuvex

// The states use no widgets, so an application without a GUI is enough. It still supplies the
// event loop that the requests and waits need.
QTEST_GUILESS_MAIN(zuvex::TestCabinetStates)
#include "tst_cabinet_states.moc"
