/*
 * Checks that runApart runs a callable on a thread other than the caller's, blocks until it has
 * finished and hands back its result or its exception, and that releaseApart destroys a value on
 * another thread. The callables write to locals captured by reference, which the tests read right
 * after the call, so they depend on that wait. A per-thread counter shows that successive calls
 * land on one worker, and a destructor that notes its thread shows where a value died.
 */
#include "ZuvexCore/Support/Apart.h"

#include <QList>
#include <QString>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

// Notes the thread it is destroyed on, unless it was moved from.
struct Witness
{
    // Shared so that a copy of the pointer can still be read after the Witness is gone. A default
    // id belongs to no running thread and means not destroyed yet.
    std::shared_ptr<std::thread::id> freedOn = std::make_shared<std::thread::id>();
    bool live = true;

    Witness() = default;
    // Both objects point at the same note, but only the new one stays live, so destroying the
    // moved-from shell writes nothing.
    Witness(Witness&& other) noexcept : freedOn(other.freedOn), live(std::exchange(other.live, false)) {}
    Witness& operator=(Witness&&) = delete;
    ~Witness()
    {
        if (live)
            *freedOn = std::this_thread::get_id();
    }
};

thread_local int callsServedHere = 0;

} // namespace

class TestApart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workRunsOnAnotherThreadAndIsAwaited()
    {
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id ranOn;
        int runs = 0;
        const QList<QString> result = runApart([&] {
            ranOn = std::this_thread::get_id();
            ++runs;
            return QList<QString>{u"а"_s, u"b"_s};
        });
        QCOMPARE(result, (QList<QString>{u"а"_s, u"b"_s}));
        QCOMPARE(runs, 1);
        QVERIFY(ranOn != std::thread::id());
        QVERIFY(ranOn != caller);

        bool done = false;
        runApart([&] { done = std::this_thread::get_id() != caller; });
        QVERIFY(done);
    }

    // The decode arena stays warm only while one thread serves every piece of work. Thread ids
    // are reused once a thread ends, so a count kept per thread tells them apart.
    void oneThreadServesEveryCall()
    {
        const int first = runApart([] { return ++callsServedHere; });
        const int second = runApart([] { return ++callsServedHere; });
        QCOMPARE(second, first + 1);
        // The test's own copy of the counter is untouched, so none of the work ran inline on the
        // calling thread.
        QCOMPARE(callsServedHere, 0);

        // Work that hands work on does not wait for itself.
        const int nested = runApart([] { return runApart([] { return ++callsServedHere; }); });
        QCOMPARE(nested, second + 1);
    }

    void callersOnSeveralThreadsEachGetTheirOwnResult()
    {
        constexpr int callers = 4;
        constexpr int callsEach = 200;
        // Each thread writes only its own element, so no lock is needed; the totals are read after
        // the joins.
        std::vector<int> wrong(callers, 0);
        std::vector<std::thread> threads;
        for (int caller = 0; caller < callers; ++caller) {
            threads.emplace_back([caller, &wrong] {
                for (int call = 0; call < callsEach; ++call) {
                    // Each caller and call has its own number, 0 to 799, so a result handed to the
                    // wrong caller would show: caller 2, call 5 expects 405.
                    const int expected = caller * callsEach + call;
                    if (runApart([expected] { return QString::number(expected); }) != QString::number(expected))
                        ++wrong[caller];
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(wrong, std::vector<int>(callers, 0));
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<bool>("returnsValue");
        QTest::newRow("work with a result") << true;
        QTest::newRow("work without one") << false;
    }

    void failuresReachTheCaller()
    {
        QFETCH(bool, returnsValue);
        try {
            if (returnsValue)
                (void)runApart([]() -> int { throw std::invalid_argument("плохая страница"); });
            else
                runApart([] { throw std::invalid_argument("плохая страница"); });
            QFAIL("nothing was thrown");
        } catch (const std::invalid_argument& e) {
            // Both the exception's type and its UTF-8 text must survive the crossing between
            // threads.
            QCOMPARE(QString::fromUtf8(e.what()), u"плохая страница"_s);
        }
    }

    void releaseFreesOnAnotherThread()
    {
        std::optional<Witness> value;
        value.emplace();
        const std::shared_ptr<std::thread::id> freedOn = value->freedOn;
        releaseApart(value);
        // The note is read with no further waiting, so the value must already be destroyed when
        // releaseApart returns.
        QVERIFY(*freedOn != std::thread::id());
        QVERIFY(*freedOn != std::this_thread::get_id());
    }
};

QTEST_GUILESS_MAIN(TestApart)
#include "tst_apart.moc"
