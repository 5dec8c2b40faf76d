/*
 * Pins down how a SectionState runs its calls: when an answer is applied, when it is dropped, what
 * failure is kept and how often changed is emitted. LinkState exposes the base class's run, send,
 * drop and their trying variants through one read and one change, and counts what reaches its
 * callbacks. Fixture wires it to a test console through a vault, a store and a session. Started
 * keeps the running task and notes its result, so a test can act while the answer is under way.
 * The tests then disturb the call by a fault, a sign-out, a newer run or the state's destruction.
 */
#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/AccessAPI.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Support/Clock.h"
#include "tools/console/AccountDesk.h"
#include "tools/console/HttpFault.h"
#include "tools/console/TestConsole.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;

namespace zuvex {

namespace {

//! The least section state: one read and one change.
class LinkState final : public SectionState
{
public:
    using SectionState::SectionState;

    // The second callback is reached only by an answer that still counts, so `applied` tells an
    // applied answer from one that merely arrived.
    QCoro::Task<bool> load()
    {
        return run<GithubLink>(read, [](RelayAPI& api) { return AccessAPI::github(api); },
                               [this](GithubLink answer) {
                                   link = std::move(answer);
                                   ++applied;
                               });
    }
    void stop() { drop(read); }
    // Hands over no callback for the answer, so unlike tryForget() a successful forget() leaves
    // `applied` alone.
    QCoro::Task<bool> forget()
    {
        return send(change, [](RelayAPI& api) { return AccessAPI::forgetGithub(api); });
    }
    //! A read whose failure is handed over, for a state that goes on after it.
    //! `standIn`: a missing console is no failure but stands for an answer.
    QCoro::Task<bool> tryLoad(bool standIn = false)
    {
        // The callbacks are, in order, the request, the answer's use, the failure's use and the
        // optional answer for a missing console. The result is true for a failure as well, as long
        // as the run was not dropped.
        return tryRun<GithubLink>(
            read, [](RelayAPI& api) { return AccessAPI::github(api); },
            [this](GithubLink answer) {
                link = std::move(answer);
                ++applied;
            },
            [this](QString failure) { handed << failure; }, offlineAnswer(standIn));
    }
    QCoro::Task<bool> tryForget(bool standIn = false)
    {
        return trySend(
            change, [](RelayAPI& api) { return AccessAPI::forgetGithub(api); }, [this] { ++applied; },
            [this](QString failure) { handed << failure; }, offlineAnswer(standIn));
    }
    // Without `standIn` the nullptr becomes an empty std::function, which means that none was
    // given. A missing console is then handled as a failure and lands in `handed`.
    std::function<void()> offlineAnswer(bool standIn)
    {
        return standIn ? std::function<void()>([this] { ++stoodIn; }) : nullptr;
    }

    // Each call has its own record of running, pending and failure, so the read and the change do
    // not disturb each other's flags.
    SectionCall read;
    SectionCall change;
    std::optional<GithubLink> link;
    int applied = 0;
    int stoodIn = 0;
    QStringList handed;
};

// The member order matters on destruction, which runs backwards: the state goes before the store
// it points to, and the store before the session and the clock it was given.
struct Fixture
{
    explicit Fixture(bool paired = true)
    {
        // The console has to listen before the credentials are made, because they carry its base
        // URL.
        port = console.start();
        desk = console::AccountDesk::install(console);
        desk->github = QJsonObject{{u"linked"_s, true}, {u"login"_s, u"octo"_s}};
        auto vault = paired ? std::make_shared<MemoryVault>(RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()),
                                                                           u"tok-1"_s, u"dev-1"_s})
                            : std::make_shared<MemoryVault>();
        store = std::make_unique<RelayStore>(vault, &clock, &session);
        state = std::make_unique<LinkState>(store.get());
    }
    // Counts by method on the exact path /api/github; each comparison adds 1 when it holds and 0
    // otherwise.
    int requests(const QByteArray& method) const
    {
        int n = 0;
        for (const console::RecordedRequest& r : console.requests())
            n += r.method == method && r.rawPath == "/api/github";
        return n;
    }

    console::TestConsole console;
    quint16 port = 0;
    std::shared_ptr<console::AccountDesk> desk;
    FakeClock clock;
    // The two time limits are measured on the fake clock. No test here moves it, so a slow answer
    // is never cut off by a timeout.
    UrlSession session{{std::chrono::seconds(15), std::chrono::seconds(45)}, &clock};
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<LinkState> state;
};

// The slot is taken by value, so the coroutine holds its own share of it and can still write the
// result if the Started object is gone by then.
QCoro::Task<void> keep(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out)
{
    const bool went = co_await task;
    *out = went;
}

//! A started run, kept until it ends, and what it answered.
struct Started
{
    explicit Started(QCoro::Task<bool> task)
        : kept(keep(std::move(task), out))
    {
    }
    // Can be true right after construction: a run that never waits finishes inside the
    // constructor, as happens without a console.
    bool ended() const { return out->has_value(); }
    // Also false while the run is under way, so check ended() first to tell a dropped run from an
    // unfinished one.
    bool went() const { return out->value_or(false); }

    // Before the task, which is handed it as it starts.
    std::shared_ptr<std::optional<bool>> out = std::make_shared<std::optional<bool>>();
    QCoro::Task<void> kept;
};

} // namespace

class TestSectionState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCurrentAnswerIsAppliedWithOneChange()
    {
        Fixture f;
        QVERIFY(f.state->read.pending()); // it never ran
        QSignalSpy changes(f.state.get(), &SectionState::changed);
        Started load(f.state->load());
        QVERIFY(f.state->read.running());
        QVERIFY(f.state->read.pending());
        // The start is announced at once, before the event loop turns.
        QCOMPARE(changes.size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return load.ended(); }));
        QVERIFY(!f.state->read.running());
        QVERIFY(!f.state->read.pending());
        QVERIFY(!f.state->read.failure());
        QCOMPARE(f.state->applied, 1);
        QCOMPARE(f.state->link->login, std::optional<QString>(u"octo"_s));
        // One change for the start and one for the end. The applied answer and the lowered running
        // flag arrive together, so a listener never sees one without the other.
        QCOMPARE(changes.size(), 2);
    }

    void aFailureIsKeptAndAppliesNothing()
    {
        Fixture f;
        // No times() here: the fault stays on the route until clearFaults(), which is why the
        // second run needs that call first.
        f.console.addFault(HttpFault::route("GET", u"/api/github"_s).respond(503, R"({"error":"занят"})"));
        Started load(f.state->load());
        QVERIFY(QTest::qWaitFor([&] { return load.ended(); }));
        QVERIFY(!f.state->read.running());
        QVERIFY(f.state->read.failure());
        QVERIFY(!f.state->read.failure()->isEmpty());
        QCOMPARE(f.state->applied, 0);

        // The next run starts clean and clears the failure once it goes through.
        f.console.clearFaults();
        Started again(f.state->load());
        QVERIFY(!f.state->read.failure());
        QVERIFY(QTest::qWaitFor([&] { return again.ended(); }));
        QVERIFY(!f.state->read.failure());
        QCOMPARE(f.state->applied, 1);
    }

    void withoutAConsoleNothingIsSent()
    {
        Fixture f(false);
        QSignalSpy changes(f.state.get(), &SectionState::changed);
        Started forget(f.state->forget());
        // No wait is needed, as the run ends within its start. It therefore emits a single change
        // and never shows as running.
        QVERIFY(forget.ended());
        QCOMPARE(changes.size(), 1);
        QVERIFY(f.state->change.failure());
        QVERIFY(!f.state->change.running());
        QCOMPARE(f.requests("DELETE"), 0);
    }

    //! Each case starts a slow read, then moves on before it answers: the answer must change nothing.
    void aLateAnswerIsDropped_data()
    {
        QTest::addColumn<QString>("moveOn");
        QTest::newRow("a newer run began") << u"newer run"_s;
        QTest::newRow("signed out meanwhile") << u"sign-out"_s;
        QTest::newRow("the state went") << u"state went"_s;
    }
    void aLateAnswerIsDropped()
    {
        QFETCH(QString, moveOn);
        Fixture f;
        f.console.addFault(HttpFault::route("GET", u"/api/github"_s).delay(150).times(1));
        Started slow(f.state->load());
        // Taken before the branch that destroys the state. The checks after the wait use it only
        // in the two branches where the state still lives.
        LinkState* state = f.state.get();
        std::optional<Started> newer;
        if (moveOn == u"newer run"_s) {
            f.desk->github = QJsonObject{{u"linked"_s, true}, {u"login"_s, u"newer"_s}};
            newer.emplace(state->load());
        } else if (moveOn == u"sign-out"_s) {
            f.store->signOut();
        } else {
            // The read is in flight when its owner goes. The task must still end, and with false,
            // without touching the destroyed state.
            f.state.reset();
        }
        QVERIFY(QTest::qWaitFor([&] { return slow.ended(); }));
        QVERIFY(!slow.went());
        if (moveOn == u"newer run"_s) {
            QVERIFY(QTest::qWaitFor([&] { return newer->ended(); }));
            QVERIFY(newer->went());
            QCOMPARE(state->applied, 1);
            QCOMPARE(state->link->login, std::optional<QString>(u"newer"_s));
            QVERIFY(!state->read.running());
        } else if (moveOn == u"sign-out"_s) {
            QCOMPARE(state->applied, 0);
            QVERIFY(!state->link);
            // Nothing waits on the dropped read: a section's spinner goes.
            QVERIFY(!state->read.running());
            QVERIFY(!state->read.failure());
        }
        // The dropped read had already reached the console, so it counts as one request and is not
        // repeated; only the newer run adds a second.
        QCOMPARE(f.requests("GET"), moveOn == u"newer run"_s ? 2 : 1);
    }

    //! A run dropped on its way changes nothing when its answer comes, and the call keeps the
    //! failure it had.
    void aDroppedRunChangesNothing()
    {
        Fixture f;
        f.console.addFault(HttpFault::route("GET", u"/api/github"_s).respond(503, R"({"error":"занят"})").times(1));
        Started failed(f.state->load());
        QVERIFY(QTest::qWaitFor([&] { return failed.ended(); }));
        const std::optional<QString> failure = f.state->read.failure();
        QVERIFY(failure);
        // Nothing is running at this point, so dropping the call must leave the earlier failure
        // readable.
        f.state->stop();
        QCOMPARE(f.state->read.failure(), failure);
        f.console.addFault(HttpFault::route("GET", u"/api/github"_s).delay(150).times(1));
        Started slow(f.state->load());
        QVERIFY(f.state->read.running());
        // Made after the run began, so its start is not counted. The one expected change comes
        // from stop(), and the late answer adds none.
        QSignalSpy changes(f.state.get(), &SectionState::changed);
        f.state->stop();
        QVERIFY(!f.state->read.running());
        QCOMPARE(changes.size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return slow.ended(); }));
        QVERIFY(!slow.went());
        QCOMPARE(f.state->applied, 0);
        QCOMPARE(changes.size(), 1);
        QVERIFY(!f.state->read.running());
    }

    //! A tried run counts whenever its answer still counts, a failure included, and hands the
    //! failure over within its one change; a dropped answer neither counts nor hands anything.
    void aTriedRunCountsItsFailure_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("counts");
        QTest::addColumn<int>("applied");
        QTest::addColumn<bool>("handed");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("standIn");
        QTest::addColumn<int>("stoodIn");
        // Seven cases for each of the two calls. Two changes stand for a start and an end; the
        // rows without a console expect one, since such a run ends without ever being under way.
        for (const QString& call : {u"read"_s, u"change"_s}) {
            QTest::addRow("%s answered", qPrintable(call)) << call << u"answered"_s << true << 1 << false << 2 << false << 0;
            QTest::addRow("%s refused", qPrintable(call)) << call << u"refused"_s << true << 0 << true << 2 << false << 0;
            QTest::addRow("%s without a console", qPrintable(call))
                << call << u"no console"_s << true << 0 << true << 1 << false << 0;
            // The dropped answer only stops the call's running.
            QTest::addRow("%s after a sign-out", qPrintable(call))
                << call << u"signed out"_s << false << 0 << false << 2 << false << 0;
            // A stand-in is for a missing console only; a failure still counts as one.
            QTest::addRow("%s without a console, a stand-in given", qPrintable(call))
                << call << u"no console"_s << true << 0 << false << 1 << true << 1;
            QTest::addRow("%s refused, a stand-in given", qPrintable(call))
                << call << u"refused"_s << true << 0 << true << 2 << true << 0;
            QTest::addRow("%s answered, a stand-in given", qPrintable(call))
                << call << u"answered"_s << true << 1 << false << 2 << true << 0;
        }
    }
    void aTriedRunCountsItsFailure()
    {
        QFETCH(QString, call);
        QFETCH(QString, answer);
        Fixture f(answer != u"no console"_s);
        const QByteArray method = call == u"read"_s ? "GET" : "DELETE";
        if (answer == u"refused"_s)
            f.console.addFault(HttpFault::route(method, u"/api/github"_s).respond(503, R"({"error":"занят"})"));
        // The delay holds the answer back for 150 ms, long enough for the sign-out below to come
        // first.
        if (answer == u"signed out"_s)
            f.console.addFault(HttpFault::route(method, u"/api/github"_s).delay(150).times(1));
        QFETCH(bool, standIn);
        QSignalSpy changes(f.state.get(), &SectionState::changed);
        Started run(call == u"read"_s ? f.state->tryLoad(standIn) : f.state->tryForget(standIn));
        if (answer == u"signed out"_s)
            f.store->signOut();
        QVERIFY(QTest::qWaitFor([&] { return run.ended(); }));
        QTEST(run.went(), "counts");
        QTEST(f.state->applied, "applied");
        QFETCH(bool, handed);
        const SectionCall& made = call == u"read"_s ? f.state->read : f.state->change;
        if (handed) {
            QCOMPARE(f.state->handed.size(), 1);
            // The callback gets the very text that the call keeps, so a state can use either.
            QCOMPARE(std::optional<QString>(f.state->handed.first()), made.failure());
        } else {
            // Nothing was handed over, so a run that counts must have kept no failure either; this
            // also covers a missing console with `standIn` given. A dropped run is left out of the
            // check.
            QVERIFY(f.state->handed.isEmpty());
            if (run.went())
                QVERIFY(!made.failure());
        }
        QTEST(int(changes.size()), "changes");
        QVERIFY(!made.running());
        QTEST(f.state->stoodIn, "stoodIn");
        if (answer == u"no console"_s)
            QVERIFY(f.console.requests().isEmpty());
    }
};

} // namespace zuvex

QTEST_GUILESS_MAIN(zuvex::TestSectionState)
#include "tst_section_state.moc"
