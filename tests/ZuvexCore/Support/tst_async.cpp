/*
 * Tests clocks and the cancellable waiting built on them: a system clock with a replaceable
 * boot-time source, a fake clock that moves only when advanced, sleeps, cancellation tokens and
 * owner lifetime guards. Scheduling returns a handle that owns the wait, and dropping the handle
 * cancels the callback. Sleeps run as coroutines that nobody awaits; their outcome lands in a
 * Sleeper, which has to outlive them. The boot time is one global that the tests only move
 * forward.
 */
#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Clock.h"

#include <QCoroTask>
#include <QTest>

#include <time.h>

using namespace std::chrono_literals;
using namespace zuvex;

namespace {

// Runs a sleep in the background and records how it ended.
struct Sleeper
{
    // Empty while the sleep runs, then true if the time ran out and false if it was cancelled.
    std::optional<bool> result;

    // The body starts at the call and runs to its first suspension, so the wait is already pending
    // when run returns; with a cancelled token the result is already set by then. The caller drops
    // the task, and the resumed body writes through this.
    QCoro::Task<void> run(Clock* clock, std::chrono::milliseconds delay, CancellationToken token)
    {
        auto sleep = sleepFor(clock, delay, std::move(token));
        result = co_await sleep;
    }
};

// Time since boot as the test sets it: a jump forward is a sleep of the machine.
std::chrono::nanoseconds g_boot{1000s};
std::chrono::nanoseconds fakeBoot()
{
    return g_boot;
}

} // namespace

class TestAsync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemClockCountsTheSleep()
    {
        SystemClock clock(&fakeBoot);
        // Time counts from the construction of the clock, not from the 1000 s that the source
        // starts at.
        QCOMPARE(clock.now(), 0ms);
        g_boot += 3600s;
        QCOMPARE(clock.now(), 3600000ms);
        // The real source is the boot-time clock, not the monotonic one that stops in a sleep.
        timespec boot{};
        ::clock_gettime(CLOCK_BOOTTIME, &boot);
        const auto expected = std::chrono::seconds(boot.tv_sec) + std::chrono::nanoseconds(boot.tv_nsec);
        // The two readings are taken one after the other and so differ slightly, hence the margin.
        QVERIFY(std::chrono::abs(SystemClock::bootTime() - expected) < 100ms);
    }

    // Qt timers stop while the machine sleeps; at wake the clock re-checks what it waits for.
    void waitsAreRecheckedAtWake_data()
    {
        QTest::addColumn<int>("delaySeconds");
        QTest::addColumn<int>("sleptMs");
        QTest::addColumn<bool>("endsAtOnce");
        QTest::newRow("due during the sleep") << 10 << 20000 << true;
        // 10 s less the 9950 ms slept leaves 50 ms, well within the 2 s the check allows, while a
        // timer that ignored the sleep would need the full 10 s.
        QTest::newRow("due a moment after the wake") << 10 << 9950 << true;
        // 50 s remain here, so the 200 ms of waiting must not see it end.
        QTest::newRow("still far off") << 60 << 10000 << false;
    }

    void waitsAreRecheckedAtWake()
    {
        QFETCH(int, delaySeconds);
        QFETCH(int, sleptMs);
        QFETCH(bool, endsAtOnce);
        SystemClock clock(&fakeBoot);
        int ended = 0;
        std::unique_ptr<Clock::Timer> wait = clock.schedule(std::chrono::seconds(delaySeconds), [&] { ++ended; });
        // Each row sleeps past this 1 s, so a cancelled wait that the recheck still ran would add
        // 100 to the count.
        std::unique_ptr<Clock::Timer> cancelled = clock.schedule(1s, [&] { ended += 100; });
        cancelled.reset();
        QCOMPARE(clock.pending(), 1);
        g_boot += std::chrono::milliseconds(sleptMs);
        clock.recheckPendingWaits();
        if (endsAtOnce) {
            QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 2000);
        } else {
            QTest::qWait(200);
            QCOMPARE(ended, 0);
        }
        wait.reset();
        QCOMPARE(clock.pending(), 0);
    }

    void fakeClockRunsCallbacksInDueOrder()
    {
        FakeClock clock;
        QList<int> fired;
        QList<std::chrono::milliseconds> at;
        auto t3 = clock.schedule(300ms, [&] { fired << 3; at << clock.now(); });
        auto t1 = clock.schedule(100ms, [&] {
            fired << 1;
            at << clock.now();
            // Scheduled from inside a callback and due within the same advance.
            static std::unique_ptr<Clock::Timer> nested;
            // The handle is static because a local one would cancel the wait as soon as the
            // callback returned. It is due at 100 + 50 = 150 ms, before the 250 ms where the
            // advance stops.
            nested = clock.schedule(50ms, [&] { fired << 15; at << clock.now(); });
        });
        // Due at the same time as t1: ties run in the order they were scheduled, so 1 comes before
        // 2.
        auto t2 = clock.schedule(100ms, [&] { fired << 2; at << clock.now(); });
        auto cancelled = clock.schedule(200ms, [&] { fired << 99; });
        cancelled.reset();

        clock.advance(250ms);
        QCOMPARE(fired, (QList<int>{1, 2, 15}));
        // Inside a callback now() is the time it was due, not the 250 ms the advance ends at.
        QCOMPARE(at, (QList<std::chrono::milliseconds>{100ms, 100ms, 150ms}));
        QCOMPARE(clock.now(), 250ms);
        QCOMPARE(clock.pending(), 1);
        clock.advance(50ms);
        QCOMPARE(fired.last(), 3);
        QCOMPARE(clock.pending(), 0);
    }

    void sleepEndsWhenTimeRunsOut()
    {
        FakeClock clock;
        Sleeper s;
        s.run(&clock, 2000ms, CancellationToken{});
        QVERIFY(!s.result);
        // One millisecond short must not end the sleep; the next advance reaches exactly 2000 ms
        // and resumes it before returning.
        clock.advance(1999ms);
        QVERIFY(!s.result);
        clock.advance(1ms);
        QCOMPARE(s.result, true);
        QCOMPARE(clock.pending(), 0);
    }

    void sleepEndsEarlyOnCancel()
    {
        FakeClock clock;
        CancellationToken token;
        Sleeper s;
        s.run(&clock, 60000ms, token);
        clock.advance(10ms);
        // cancel() resumes the sleeping coroutine before it returns, so the result can be read on
        // the next line.
        token.cancel();
        QCOMPARE(s.result, false);
        // The timer went with it: advancing later resumes nothing twice.
        QCOMPARE(clock.pending(), 0);
        clock.advance(60000ms);
        QCOMPARE(s.result, false);
    }

    void sleepOnCancelledTokenReturnsAtOnce()
    {
        FakeClock clock;
        CancellationToken token;
        token.cancel();
        Sleeper s;
        s.run(&clock, 1000ms, token);
        QCOMPARE(s.result, false);
        QCOMPARE(clock.pending(), 0);
    }

    void cancellationCallbacks()
    {
        CancellationToken token;
        int a = 0, b = 0;
        auto subA = token.onCancel([&] { ++a; });
        {
            auto subB = token.onCancel([&] { ++b; });
        } // unsubscribed
        // Copies share one state, so cancelling the copy cancels the token too, and the second
        // cancel runs no callback again.
        CancellationToken copy = token;
        copy.cancel();
        copy.cancel();
        QCOMPARE(a, 1);
        QCOMPARE(b, 0);
        QVERIFY(token.isCancelled());
        int late = 0;
        // Subscribing to a token that is already cancelled runs the callback at once.
        auto subLate = token.onCancel([&] { ++late; });
        QCOMPARE(late, 1);
    }

    void systemClockSleeps()
    {
        Sleeper s;
        s.run(Clock::system(), 5ms, CancellationToken{});
        // A real timer needs a running event loop, which QTRY_VERIFY provides while it polls.
        QTRY_VERIFY(s.result.has_value());
        QCOMPARE(*s.result, true);
    }

    void lifeGuardDropsWithOwner()
    {
        LifeGuard::Watch watch;
        {
            LifeGuard guard;
            watch = guard.watch();
            QVERIFY(watch.alive());
        }
        QVERIFY(!watch.alive());
        LifeGuard early;
        auto w = early.watch();
        early.release();
        QVERIFY(!w);
        // A watch that was never tied to a guard counts as dead.
        QVERIFY(!LifeGuard::Watch{}.alive());
    }
};

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
