/*
 * Tests guarded(), which awaits a call and pairs its outcome, a value or an exception, with the
 * answer of a predicate asked when the call has ended. The outcome counts as succeeded or failed
 * only if the predicate then says yes. One coroutine makes two such calls in turn, with and
 * without a value, and the test steps through them by advancing a fake clock 10 ms for each.
 */
#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/Support/Guarded.h"

#include <QCoroTask>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;
using namespace zuvex;

namespace {

// A call that ends when the test advances the clock: with a value, or with a failure.
QCoro::Task<int> later(Clock* clock, bool fails)
{
    // No one else holds this token, so only the clock can end the sleep.
    auto sleep = sleepFor(clock, 10ms, CancellationToken());
    co_await sleep;
    if (fails)
        throw std::runtime_error("refused");
    co_return 42;
}

QCoro::Task<void> nothingLater(Clock* clock, bool fails)
{
    auto call = later(clock, fails);
    co_await call;
}

} // namespace

class TestGuarded : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answerCountsOnlyWhileTheOwnerStaysOn_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("movedOn");
        QTest::newRow("value, still on") << false << false;
        QTest::newRow("failure, still on") << true << false;
        QTest::newRow("value, moved on meanwhile") << false << true;
        QTest::newRow("failure, moved on meanwhile") << true << true;
    }

    void answerCountsOnlyWhileTheOwnerStaysOn()
    {
        QFETCH(bool, fails);
        QFETCH(bool, movedOn);
        FakeClock clock;
        bool on = true;
        int asked = 0;
        const auto stillOn = [&] {
            ++asked;
            return on;
        };
        std::optional<Guarded<int>> answer;
        std::optional<Guarded<void>> done;
        // The coroutine body reaches its captures through the lambda object, so the lambda is kept
        // in a local that outlives the coroutine.
        auto run = [&]() -> QCoro::Task<void> {
            auto call = guarded(later(&clock, fails), stillOn);
            answer.emplace(co_await call);
            // Starts only after the first call has ended, so its 10 ms run from there and need a
            // second advance.
            auto command = guarded(nothingLater(&clock, fails), stillOn);
            done.emplace(co_await command);
        };
        auto running = run();
        // The owner is asked once the call has ended, not when it starts.
        QCOMPARE(asked, 0);
        // Changed while the first call is under way; a predicate asked at the start would still
        // have said yes.
        on = !movedOn;
        clock.advance(10ms);
        QVERIFY(answer);
        QCOMPARE(asked, 1);
        QCOMPARE(answer->current(), !movedOn);
        QCOMPARE(answer->failed(), fails && !movedOn);
        QCOMPARE(answer->succeeded(), !fails && !movedOn);
        // The exception is kept even when the owner has moved on, although failed() is then false.
        QCOMPARE(bool(answer->failure()), fails);
        if (answer->succeeded())
            QCOMPARE(answer->value(), 42);

        clock.advance(10ms);
        QVERIFY(done);
        QCOMPARE(asked, 2);
        QCOMPARE(done->succeeded(), !fails && !movedOn);
        QCOMPARE(done->failed(), fails && !movedOn);
    }

    void droppedIsNeverCurrent()
    {
        const auto none = Guarded<int>::dropped();
        QVERIFY(!none.current());
        QVERIFY(!none.failed());
        QVERIFY(!none.succeeded());
    }
};

QTEST_GUILESS_MAIN(TestGuarded)
#include "tst_guarded.moc"
