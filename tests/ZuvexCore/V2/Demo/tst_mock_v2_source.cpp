/*
 * Checks that MockV2Source, which offers the demo as asynchronous tasks, does the same as calling
 * MockV2 directly. A row of the operations table holds two functions, one for each way; both run
 * on fresh demos, and the answers and the resulting states are compared as JSON. Equal ids and
 * stamps can be expected because both demos start from the same fixtures, serial and fixed clock.
 * Two more tests cover errors that travel through a task and writes from several threads to one
 * shared state.
 */
#include "DemoCheck.h"

#include "ZuvexCore/V2/Demo/MockV2Source.h"

#include <thread>

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

// Turns a task of some result type into a task of JSON, so that operations with different results
// fit one table column. The task is taken by value and so lives in the coroutine frame until it
// has been awaited. An operation without a result gives true, and its direct counterpart has to
// return true as well.
template<class T>
QCoro::Task<QJsonValue> jsonOf(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        co_await task;
        co_return QJsonValue(true);
    } else {
        T value = co_await task;
        co_return json::encode(value);
    }
}

using ThroughProtocol = std::function<QCoro::Task<QJsonValue>(MockV2Source&)>;
using Directly = std::function<QJsonValue(const MockV2&)>;

// The direct side's counterpart of jsonOf: both use the same encoder, so a difference in the JSON
// comes from the values and not from the way they were written.
template<class T>
QJsonValue json_(const T& value)
{
    return json::encode(value);
}

} // namespace

// The table stores its values through Qt's meta-type system. The macro specialises a Qt template
// and therefore has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ThroughProtocol)
Q_DECLARE_METATYPE(Directly)

class TestMockV2Source : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each protocol operation runs the demo operation of the same meaning with the same arguments:
    // the two, on two fresh demos, give the same answer.
    void operations_data()
    {
        QTest::addColumn<ThroughProtocol>("protocol");
        QTest::addColumn<Directly>("direct");
        using S = MockV2Source&;
        using M = const MockV2&;
        // The parameter types turn the lambdas into the std::function types of the columns.
        // Streaming a lambda straight into the row would offer QTest a value of another type than
        // the column declares.
        auto row = [](const char* name, ThroughProtocol p, Directly d) { QTest::newRow(name) << p << d; };
        // The source gives the bare list, while the demo wraps it in an answer object, so the
        // direct side picks out the list. Several rows below do the same.
        row(
            "projects", [](S s) { return jsonOf(static_cast<V2DataSource&>(s).projects()); },
            [](M m) { return json_(m.projects().projects); });
        row(
            "features", [](S s) { return jsonOf(s.features(u"shop"_s, V2::FeatureState::review)); },
            [](M m) { return json_(m.features(u"shop"_s, V2::FeatureState::review).features); });
        row(
            "background", [](S s) { return jsonOf(s.background(u"dacha"_s)); },
            [](M m) { return json_(m.backgroundProcesses(u"dacha"_s).processes); });
        row(
            "mail messages", [](S s) { return jsonOf(s.mailMessages(u"all"_s, u"Sent"_s)); },
            [](M m) { return json_(m.mailMessages(u"all"_s, u"Sent"_s)); });
        // The source takes the choices as one request value and the demo takes them as separate
        // arguments. Rows of this shape would show two arguments swapped or one dropped on the
        // way.
        row(
            "start plan item",
            [](S s) {
                return jsonOf(s.startPlanItem(u"f-menu"_s, 1, {V2::ModelFamily::opus, {}}));
            },
            [](M m) { return json_(m.startPlanItem(u"f-menu"_s, 1, V2::ModelFamily::opus, {})); });
        row(
            "verdict", [](S s) { return jsonOf(s.setVerdict(u"f-menu"_s, 1, V2::CheckVerdict::fix)); },
            [](M m) { return json_(m.setCheckVerdict(u"f-menu"_s, 1, V2::CheckVerdict::fix)); });
        row(
            "remark", [](S s) { return jsonOf(s.remarkCheck(u"f-photos"_s, 1, u"опечатка"_s)); },
            [](M m) { return json_(m.addCheckRemark(u"f-photos"_s, 1, u"опечатка"_s)); });
        row(
            "lead message", [](S s) { return jsonOf(s.postLeadMessage(u"f-delivery"_s, u"А"_s)); },
            [](M m) { return json_(m.sendFeatureMessage(u"f-delivery"_s, u"А"_s)); });
        row(
            "save plan",
            [](S s) {
                return jsonOf(s.savePlan(u"f-lists"_s, {{V2::PlannedTask{u"П"_s, {}, 0, {}, {}, {}}}, 4.0}));
            },
            [](M m) {
                return json_(m.savePlan(u"f-lists"_s, {V2::PlannedTask{u"П"_s, {}, 0, {}, {}, {}}}, 4.0));
            });
        row(
            "answer",
            [](S s) {
                return jsonOf(s.answerDecision(u"d-icon"_s, {u"Синюю"_s, u"лучше"_s}));
            },
            [](M m) { return json_(m.answerDecision(u"d-icon"_s, u"Синюю"_s, u"лучше"_s)); });
        row(
            "save directions",
            [](S s) {
                return jsonOf(s.saveDirections(u"shop"_s, {u"б"_s, u"а"_s}));
            },
            [](M m) {
                return json_(m.setDirections(u"shop"_s, {u"б"_s, u"а"_s}).directions);
            });
        row(
            "rename direction", [](S s) { return jsonOf(s.renameDirection(u"shop"_s, u"Сайт"_s, u"Витрина"_s)); },
            [](M m) { return json_(m.renameDirection(u"shop"_s, u"Сайт"_s, u"Витрина"_s).directions); });
        row(
            "breakdown", [](S s) { return jsonOf(s.breakdown(u"abc"_s, true)); },
            [](M m) { return json_(m.sessionBreakdown(u"abc"_s, true)); });
        row(
            "move todo",
            [](S s) {
                return jsonOf(s.moveTodo(u"t-shop-1"_s, {V2::TodoPlace::scheduled, u"2026-11-01"_s}));
            },
            [](M m) { return json_(m.moveTodo(u"t-shop-1"_s, V2::TodoPlace::scheduled, u"2026-11-01"_s)); });
        // The operation returns nothing, so both sides answer true and say little; the comparison
        // of the states in operations() is what shows that the same to-do was completed.
        row(
            "complete todo", [](S s) { return jsonOf(s.completeTodo(u"t-shop-1"_s)); },
            [](M m) {
                m.completeTodo(u"t-shop-1"_s);
                return QJsonValue(true);
            });
        row(
            "todo settings", [](S s) { return jsonOf(s.saveTodoSettings({30})); },
            [](M m) { return json_(m.saveTodoSettings(30)); });
        row(
            "project rule",
            [](S s) {
                return jsonOf(s.addProjectRule(u"shop"_s, {u"Без мата"_s, u"Тон"_s}));
            },
            [](M m) { return json_(m.addProjectRule(u"shop"_s, u"Без мата"_s, u"Тон"_s).rules); });
        // Two steps in one row: the correction needs the ids that the dispatch has just made. On a
        // fresh demo the first serial is 1, so both sides work on "dispatch-1" without the ids
        // being written here.
        row(
            "dispatch and correction",
            [](S s) -> QCoro::Task<QJsonValue> {
                // The lambda is itself a coroutine and holds the source only by reference. That
                // works because operations() keeps the source alive until await() has returned.
                auto made = s.dispatch({u"хлеб"_s, {}, {}});
                const V2::DispatchResult d = co_await made;
                auto corrected = s.correctDispatch(d.id, d.items.at(0).id, {u"dacha"_s, {}, V2::DispatchKind::feature});
                co_return json::encode(co_await corrected);
            },
            [](M m) {
                const auto d = m.createDispatch({u"хлеб"_s, {}, {}});
                return json_(
                    m.correctDispatchItem(d.id, d.items.at(0).id, {u"dacha"_s, {}, V2::DispatchKind::feature}));
            });
        row(
            "presence",
            [](S s) {
                return jsonOf(s.presence({false, 5}));
            },
            [](M m) { return json_(m.sendPresence(false, 5)); });
        // Applying without a proposal is refused, so both sides propose first. The item changes
        // the title of s2 and leaves its kind as proposed.
        row(
            "split apply",
            [](S s) -> QCoro::Task<QJsonValue> {
                auto proposing = s.proposeSplit(u"abc"_s);
                co_await proposing;
                auto applying = s.applySplit(u"abc"_s, {{{u"s2"_s, true, u"Иначе"_s, {}}}, u"zuvex"_s});
                co_return json::encode(co_await applying);
            },
            [](M m) {
                m.splitSession(u"abc"_s);
                return json_(m.applySplit(u"abc"_s, {{u"s2"_s, true, u"Иначе"_s, {}}}, u"zuvex"_s));
            });
        // Called through the V2Personal base with all four arguments; the next row uses the
        // shorter form.
        row(
            "mail page",
            [](S s) { return jsonOf(static_cast<V2Personal&>(s).mailMessagePage(u"all"_s, u"INBOX"_s, 1, 2)); },
            [](M m) { return json_(m.mailMessagePage(u"all"_s, u"INBOX"_s, 1, 2)); });
        // The shorter call leaves out the third argument, and the direct side shows what it stands
        // for: 0.
        row(
            "first mail page", [](S s) { return jsonOf(s.mailMessagePage(u"all"_s, u"INBOX"_s, 2)); },
            [](M m) { return json_(m.mailMessagePage(u"all"_s, u"INBOX"_s, 0, 2)); });
        row(
            "assign mail", [](S s) { return jsonOf(s.assignMail(u"all"_s, u"mail-1"_s, u"dacha"_s, u"Оплатить"_s)); },
            [](M m) { return json_(m.assignMail(u"all"_s, u"mail-1"_s, u"dacha"_s, u"Оплатить"_s)); });
        row(
            "flags",
            [](S s) {
                return jsonOf(s.setMailFlags(u"all"_s, u"mail-1"_s, {true, false}));
            },
            [](M m) {
                return json_(m.setMailFlags(u"all"_s, u"mail-1"_s, {true, false}));
            });
        row(
            "search", [](S s) { return jsonOf(s.searchCloud(u"xlsx"_s, u"/Кофейня"_s)); },
            [](M m) { return json_(m.searchCloud(u"xlsx"_s, u"/Кофейня"_s)); });
        row(
            "access", [](S s) { return jsonOf(s.access(u"zuvex"_s)); },
            [](M m) { return json_(m.access(u"zuvex"_s)); });
    }
    // Runs one row: await() waits for the task's result, then the direct call is made on the
    // second demo. The demos must be separate, since a write on a shared one would be seen by the
    // other side.
    void operations()
    {
        QFETCH(ThroughProtocol, protocol);
        QFETCH(Directly, direct);
        MockV2Source source(shippedDemo());
        const MockV2 other = shippedDemo();
        const QJsonValue answer = await(protocol(source));
        QCOMPARE(answer, direct(other));
        // Equal answers are not enough: an operation could return the right value and store
        // something else. Comparing the whole state also shows a write that only one side made.
        QCOMPARE(stateJson(source.demo()), stateJson(other));
    }

    // An error thrown by the demo must reach the one who awaits the task, with its type, code and
    // message intact. The two calls cover a lookup that finds nothing and an argument that is
    // refused.
    void failuresComeThroughTheTask()
    {
        MockV2Source source(shippedDemo());
        const auto error = failureOf<V2::APIError>(source.feature(u"nope"_s));
        QVERIFY(error);
        QCOMPARE(error->message, std::optional<QString>(u"фича не найден"_s));
        const auto refused = failureOf<V2::APIError>(source.testNotification(V2::NotifyKind::unknown));
        QVERIFY(refused);
        QCOMPARE(refused->error, u"bad_request"_s);
    }

    // Copies on other threads share the one state; the lock keeps every write whole.
    void writesFromManyThreads()
    {
        const MockV2 demo = shippedDemo();
        // A constexpr local can be read in the lambda below without being captured, since only its
        // value is used.
        constexpr int perThread = 50;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([copy = demo, t] {
                for (int i = 0; i < perThread; ++i) {
                    copy.createTodo(u"shop"_s, V2::TodoCreateRequest(u"Дело %1-%2"_s.arg(t).arg(i)));
                    // Reading between the writes lets a listing in one thread meet a creation in
                    // another. The result is not needed.
                    copy.todos({}, {});
                }
            });
        // All threads must have ended before the totals are read. A std::thread destroyed while
        // still joinable would also end the program.
        for (auto& thread : threads)
            thread.join();
        const auto todos = demo.todos({}, {}).todos;
        QSet<QString> ids;
        for (const auto& t : todos)
            ids.insert(t.id);
        // Three signs of a lost or doubled write: two to-dos with the same id, a list shorter than
        // the fixtures plus 4 * 50 = 200, and a serial that did not advance exactly once for each
        // creation.
        QCOMPARE(ids.size(), todos.size());
        QCOMPARE(qsizetype(todos.size()), demo.fixtures().todos.size() + 4 * perThread);
        QCOMPARE(serialOf(demo), 4 * perThread);
    }
};

QTEST_GUILESS_MAIN(TestMockV2Source)
#include "tst_mock_v2_source.moc"
