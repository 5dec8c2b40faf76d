#include "ZuvexCore/Support/Apart.h"

#include <QList>
#include <QString>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

// Notes the thread it is destroyed on, unless it was moved from.
struct Witness
{
    std::shared_ptr<std::thread::id> freedOn = std::make_shared<std::thread::id>();
    bool live = true;

    Witness() = default;
    Witness(Witness&& other) noexcept : freedOn(other.freedOn), live(std::exchange(other.live, false)) {}
    Witness& operator=(Witness&&) = delete;
    ~Witness()
    {
        if (live)
            *freedOn = std::this_thread::get_id();
    }
};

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
            QCOMPARE(QString::fromUtf8(e.what()), u"плохая страница"_s);
        }
    }

    void releaseFreesOnAnotherThread()
    {
        std::optional<Witness> value;
        value.emplace();
        const std::shared_ptr<std::thread::id> freedOn = value->freedOn;
        releaseApart(value);
        QVERIFY(*freedOn != std::thread::id());
        QVERIFY(*freedOn != std::this_thread::get_id());
    }
};

QTEST_GUILESS_MAIN(TestApart)
#include "tst_apart.moc"
