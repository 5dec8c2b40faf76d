/*
 * Exercises the demo's features and decisions: creating and patching features, planning and
 * starting tasks, judging checks, messages and attached sessions. Work flows one way: savePlan or
 * addCheckRemark puts items into a plan, startPlanItem or startPlan moves them into tasks, and a
 * plan without items disappears. Tests use either shippedDemo, whose ids such as f-menu come from
 * the fixture file, or demoWith, whose feature f1 the test shapes itself. Refusals go through
 * checkFailureRow, which also demands an unchanged state.
 */
#include "DemoCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

V2::FeatureCreateRequest titled(QString title)
{
    V2::FeatureCreateRequest r;
    r.title = std::move(title);
    return r;
}

// Lets a table row set just the fields it is about; the rest stay absent, and updateFeature leaves
// absent fields as they were.
V2::FeaturePatchRequest patchOf(std::function<void(V2::FeaturePatchRequest&)> fill)
{
    V2::FeaturePatchRequest p;
    fill(p);
    return p;
}

// With equal sizes of 1 by default, a plan's estimate falls by an equal share for each item
// started.
V2::PlannedTask item(QString title, QString brief = {}, double size = 1, V2::ModelFamily model = V2::ModelFamily::haiku)
{
    return V2::PlannedTask{std::move(title), std::move(brief), size, model, {}, {}};
}

// A demo of one project whose feature f1 has the given plan, checks, tasks and state.
MockV2 demoWith(std::function<void(V2::Feature&)> shape, std::function<void(V2::Fixtures&)> more = {})
{
    V2::Fixtures f;
    V2::ProjectDetail p;
    p.id = u"p1"_s;
    f.projects = {p};
    V2::Feature x;
    x.id = u"f1"_s;
    x.projectId = u"p1"_s;
    // Set before shape runs, so a test can choose another state. From discussing, starting planned
    // work moves the feature to inProgress.
    x.state = V2::FeatureState::discussing;
    shape(x);
    f.features = {x};
    if (more)
        more(f);
    return MockV2(f, fixedClock());
}

// Keeps the order of the list, which the position tests compare.
QStringList idsOf(const QList<V2::Feature>& list)
{
    QStringList ids;
    for (const auto& f : list)
        ids.append(f.id);
    return ids;
}

} // namespace

class TestMockV2Features : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Many rows break two rules at once, such as a blank title for the missing feature "nope". The
    // expected code then fixes which check comes first, so reordering checks fails here even if
    // each one still works.
    void refusals_data()
    {
        addFailureColumns();
        const QString bad = u"bad_request"_s;
        const QString nf = u"not_found"_s;
        QTest::newRow("create: blank title")
            << DemoAction([](auto& d) { d.createFeature(u"shop"_s, titled(u" \n\t"_s)); }) << bad
            << u"нужно название"_s;
        QTest::newRow("create: title before project")
            << DemoAction([](auto& d) { d.createFeature(u"nope"_s, titled(u" "_s)); }) << bad << u"нужно название"_s;
        QTest::newRow("create: no project")
            << DemoAction([](auto& d) { d.createFeature(u"nope"_s, titled(u"Х"_s)); }) << nf << u"проект не найден"_s;
        // Spaces and tabs alone make a blank title; a single line break is accepted, as
        // updateFeature_data shows.
        QTest::newRow("update: blank title")
            << DemoAction([](auto& d) { d.updateFeature(u"f-menu"_s, patchOf([](auto& p) { p.title = u" \t "_s; })); })
            << bad << u"пустое название"_s;
        QTest::newRow("update: no feature")
            << DemoAction([](auto& d) { d.updateFeature(u"nope"_s, patchOf([](auto& p) { p.note = u"x"_s; })); }) << nf
            << u"фича не найден"_s;
        // The number is checked before the feature is looked up, hence bad_request although "nope"
        // does not exist.
        QTest::newRow("start item: negative") << DemoAction([](auto& d) { d.startPlanItem(u"nope"_s, -1, {}, {}); })
                                              << bad << u"номер пункта — целое с нуля"_s;
        QTest::newRow("start item: past the plan")
            << DemoAction([](auto& d) { d.startPlanItem(u"f-menu"_s, 3, {}, {}); }) << nf << u"пункта плана нет"_s;
        // A feature without a plan answers just like an index past the end of one.
        QTest::newRow("start item: no plan")
            << DemoAction([](auto& d) { d.startPlanItem(u"f-login"_s, 0, {}, {}); }) << nf << u"пункта плана нет"_s;
        // The last argument is the title the caller expects at that index. A mismatch means the
        // plan has moved on, and starting whatever stands there now would start the wrong task.
        QTest::newRow("start item: plan changed")
            << DemoAction([](auto& d) { d.startPlanItem(u"f-menu"_s, 0, {}, u"Другое"_s); }) << u"plan_changed"_s
            << u"план изменился — обновите экран"_s;
        QTest::newRow("verdict: unknown")
            << DemoAction([](auto& d) { d.setCheckVerdict(u"nope"_s, 0, V2::CheckVerdict::unknown); }) << bad
            << u"неизвестный вердикт"_s;
        // A negative index is not_found here but bad_request in addCheckRemark; the two calls
        // treat it differently.
        QTest::newRow("verdict: negative index")
            << DemoAction([](auto& d) { d.setCheckVerdict(u"f-menu"_s, -1, V2::CheckVerdict::ok); }) << nf
            << u"пункта проверки нет"_s;
        QTest::newRow("verdict: past the checks")
            << DemoAction([](auto& d) { d.setCheckVerdict(u"f-menu"_s, 2, V2::CheckVerdict::ok); }) << nf
            << u"пункта проверки нет"_s;
        // Three faults in one call: no such feature, a negative number and a blank text. The text
        // is checked first.
        QTest::newRow("remark: no text") << DemoAction([](auto& d) { d.addCheckRemark(u"nope"_s, -1, u" \n "_s); })
                                         << bad << u"нужен текст замечания"_s;
        QTest::newRow("remark: negative") << DemoAction([](auto& d) { d.addCheckRemark(u"f-menu"_s, -1, u"криво"_s); })
                                          << bad << u"номер пункта — целое с нуля"_s;
        QTest::newRow("remark: past the checks")
            << DemoAction([](auto& d) { d.addCheckRemark(u"f-menu"_s, 9, u"криво"_s); }) << nf
            << u"пункта проверки нет"_s;
        QTest::newRow("message: blank") << DemoAction([](auto& d) { d.sendFeatureMessage(u"nope"_s, u" \n"_s); }) << bad
                                        << u"пустая реплика"_s;
        QTest::newRow("message: no feature")
            << DemoAction([](auto& d) { d.sendFeatureMessage(u"nope"_s, u"Привет"_s); }) << nf << u"фича не найден"_s;
        QTest::newRow("attach: no session")
            << DemoAction([](auto& d) { d.attachTask(u"nope"_s, {}); }) << bad << u"нужен sessionId"_s;
        // The session is looked for across features before the target feature itself, so it is
        // reported as taken even though "nope" does not exist.
        QTest::newRow("attach: session taken, any feature") << DemoAction([](auto& d) {
            d.attachTask(u"nope"_s, V2::AttachTaskRequest{u"s-zuvex-login"_s, {}, {}});
        }) << u"exists"_s << u"сессия уже привязана к фиче"_s;
        QTest::newRow("attach: no feature") << DemoAction([](auto& d) {
            d.attachTask(u"nope"_s, V2::AttachTaskRequest{u"s-new"_s, {}, {}});
        }) << nf << u"фича не найден"_s;
        // The first item is good and the second blank: titles are checked through the list, and
        // before the feature is looked up.
        QTest::newRow("plan: a later blank title") << DemoAction([](auto& d) {
            d.savePlan(u"nope"_s, {item(u"Первое"_s), item(u"  "_s)}, 5);
        }) << bad << u"у пункта плана нет названия"_s;
        QTest::newRow("task: unknown status") << DemoAction([](auto& d) {
            V2::TaskPatchRequest p;
            p.status = V2::FeatureTaskStatus::unknown;
            d.updateTask(u"nope"_s, u"x"_s, p);
        }) << bad << u"неизвестный статус"_s;
        QTest::newRow("task: none") << DemoAction([](auto& d) { d.updateTask(u"f-menu"_s, u"f-menu-x"_s, {}); }) << nf
                                    << u"задача не найдена"_s;
        // f-menu has tasks 0 and 1, so the bare number 2 is the first that finds nothing.
        QTest::newRow("task: position past the tasks")
            << DemoAction([](auto& d) { d.updateTask(u"f-menu"_s, u"2"_s, {}); }) << nf << u"задача не найдена"_s;
        QTest::newRow("image: no feature")
            << DemoAction([](auto& d) { d.checkImage(u"nope"_s, 0); }) << nf << u"фича не найден"_s;
        // An option and a text that are both blank count as no answer at all.
        QTest::newRow("answer: nothing") << DemoAction([](auto& d) { d.answerDecision(u"nope"_s, u" "_s, u"\n"_s); })
                                         << bad << u"нужен вариант или текст"_s;
        QTest::newRow("answer: no decision")
            << DemoAction([](auto& d) { d.answerDecision(u"nope"_s, {}, u"да"_s); }) << nf << u"решение не найден"_s;
        // Options are compared with regard to letter case: "возим" is refused where "Возим" is
        // accepted in imageAndDecisions.
        QTest::newRow("answer: option of another case")
            << DemoAction([](auto& d) { d.answerDecision(u"d-zone"_s, u"возим"_s, {}); }) << bad
            << u"такого варианта нет"_s;
    }
    void refusals() { checkFailureRow(shippedDemo()); }

    void createFeature_data()
    {
        QTest::addColumn<V2::FeatureCreateRequest>("request");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QJsonObject>("expected"); // the fields that matter
        V2::FeatureCreateRequest plain = titled(u"  Оплата картой \n"_s);
        // The test sets the counter to 7, and the id is built from the project and the next
        // number, 8.
        QTest::newRow("counted id, defaults") << plain << u"shop-feature-8"_s
                                              << QJsonObject{{u"title"_s, u"Оплата картой"_s},
                                                             {u"direction"_s, u""_s},
                                                             {u"state"_s, u"discussing"_s},
                                                             {u"contextLimitK"_s, 150}};
        V2::FeatureCreateRequest full = titled(u"Оплата"_s);
        // A given id is taken as it is, with its space and slash.
        full.id = u"my id/1"_s;
        full.direction = u"Сайт"_s;
        // An empty path counts as none, so previewPath must be absent in the result.
        full.previewPath = QString();
        // Lists missing from the card patch come out as empty arrays in a new feature.
        full.card = V2::FeatureCardPatch{u"Цель"_s, QList<QString>{u"решено"_s}, {}, {}};
        QTest::newRow("given id, card patch, empty preview")
            << full << u"my id/1"_s
            << QJsonObject{{u"direction"_s, u"Сайт"_s},
                           {u"card"_s,
                            QJsonObject{{u"goal"_s, u"Цель"_s},
                                        {u"decided"_s, QJsonArray{u"решено"_s}},
                                        {u"questions"_s, QJsonArray()},
                                        {u"forbidden"_s, QJsonArray()}}}};
    }
    void createFeature()
    {
        QFETCH(V2::FeatureCreateRequest, request);
        QFETCH(QString, id);
        QFETCH(QJsonObject, expected);
        const MockV2 demo = shippedDemo();
        setSerial(demo, 7);
        const V2::Feature made = demo.createFeature(u"shop"_s, request);
        QCOMPARE(made.id, id);
        QCOMPARE(made.projectId, u"shop"_s);
        const QJsonObject json = encoded(made).toObject();
        // Only the listed keys are compared; defaults that matter to each row are checked below.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(json.value(it.key()), it.value());
        QVERIFY(!made.previewPath && !made.plan && !made.note && !made.leadSessionId);
        QVERIFY(made.tasks.isEmpty() && made.checks.isEmpty() && made.messages.isEmpty());
        QCOMPARE(demo.features({}, {}).features.last(), made);
        // A given id leaves the counter at 7; a counted one moves it to 8.
        QCOMPARE(serialOf(demo), request.id ? 7 : 8);
    }

    void createFeatureTakenIdKeepsTheNumber()
    {
        const MockV2 demo = shippedDemo();
        // Ids are unique across projects: f-login belongs to zuvex, and creating it in shop is
        // refused all the same.
        V2::FeatureCreateRequest r = titled(u"Дубль"_s);
        r.id = u"f-login"_s; // a feature of another project
        // If the call does not fail, value_or supplies an error whose code cannot match, so the
        // comparison fails instead of reading an empty optional.
        QCOMPARE(apiErrorOf([&] { demo.createFeature(u"shop"_s, r); }).value_or(V2::APIError(u"(no failure)"_s)).error,
                 u"exists"_s);
        setSerial(demo, 7);
        demo.createFeature(u"shop"_s, titled(u"Первая"_s));
        V2::FeatureCreateRequest clash = titled(u"Вторая"_s);
        const auto before = stateJson(demo);
        setSerial(demo, 7); // the next counted id is shop-feature-8 again, which exists
        QCOMPARE(
            apiErrorOf([&] { demo.createFeature(u"shop"_s, clash); }).value_or(V2::APIError(u"(no failure)"_s)).message,
            std::optional<QString>(u"такая фича уже есть"_s));
        // The failed call has used up number 8 even so. Another try would therefore ask for
        // shop-feature-9 and not run into the same id again.
        QCOMPARE(serialOf(demo), 8);
        QCOMPARE(stateJson(demo).value(u"features"_s), before.value(u"features"_s));
    }

    void updateFeature_data()
    {
        QTest::addColumn<V2::FeaturePatchRequest>("patch");
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("a title of one line break")
            << patchOf([](auto& p) { p.title = u"\n"_s; }) << QJsonObject{{u"title"_s, u"\n"_s}} << QStringList();
        // Patching stores the title untouched, whereas createFeature trims it.
        QTest::newRow("a title keeps its spaces") << patchOf([](auto& p) { p.title = u"  Меню  "_s; })
                                                  << QJsonObject{{u"title"_s, u"  Меню  "_s}} << QStringList();
        // Values below zero are raised to 0.
        QTest::newRow("negative context")
            << patchOf([](auto& p) { p.contextK = -5; }) << QJsonObject{{u"contextK"_s, 0}} << QStringList();
        // NaN compares false with any number, so a simple test for "below 0" would let it through;
        // it has to end as 0 as well.
        QTest::newRow("NaN context") << patchOf([](auto& p) { p.contextK = std::nan(""); })
                                     << QJsonObject{{u"contextK"_s, 0}} << QStringList();
        // An empty string is different from an absent field: it removes the stored value, while
        // absence keeps it.
        QTest::newRow("empty preview and note clear them") << patchOf([](auto& p) {
            p.previewPath = QString();
            p.note = QString();
        }) << QJsonObject{} << QStringList{u"previewPath"_s, u"note"_s};
        // The card is merged field by field: the goal is replaced, and the three lists stay as the
        // fixtures have them.
        QTest::newRow("goal alone") << patchOf([](auto& p) {
            p.card = V2::FeatureCardPatch{u"Новая цель"_s, {}, {}, {}};
        })
                                    << QJsonObject{{u"card"_s,
                                                    QJsonObject{
                                                        {u"goal"_s, u"Новая цель"_s},
                                                        {u"decided"_s, QJsonArray{u"Цены берём из таблицы меню"_s}},
                                                        {u"questions"_s, QJsonArray{u"Нужны ли калории?"_s}},
                                                        {u"forbidden"_s, QJsonArray{u"Не менять дизайн шапки"_s}}}}}
                                    << QStringList();
        // A patch may set any state, without rules for moving from one to another. updateTask, in
        // contrast, refuses an unknown status.
        QTest::newRow("any state, unknown too") << patchOf([](auto& p) { p.state = V2::FeatureState::unknown; })
                                                << QJsonObject{{u"state"_s, u"unknown"_s}} << QStringList();
        // The direction is stored as an empty string and its key stays, unlike previewPath and
        // note, which vanish.
        QTest::newRow("empty direction") << patchOf([](auto& p) { p.direction = QString(); })
                                         << QJsonObject{{u"direction"_s, u""_s}} << QStringList();
    }
    void updateFeature()
    {
        QFETCH(V2::FeaturePatchRequest, patch);
        QFETCH(QJsonObject, expected);
        QFETCH(QStringList, absent);
        const MockV2 demo = shippedDemo();
        const V2::Feature before = demo.feature(u"f-menu"_s);
        const V2::Feature after = demo.updateFeature(u"f-menu"_s, patch);
        QCOMPARE(demo.feature(u"f-menu"_s), after);
        QJsonObject json = encoded(after).toObject();
        QJsonObject was = encoded(before).toObject();
        // Expected keys are compared and then taken out of both objects, so that what remains must
        // match exactly and a patch touching some other field is caught.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            QCOMPARE(json.value(it.key()), it.value());
            json.remove(it.key());
            was.remove(it.key());
        }
        for (const QString& key : absent) {
            QVERIFY(!json.contains(key));
            // Removing a key that was not there does nothing, so this holds whether or not the
            // fixture had a value.
            was.remove(key);
        }
        QCOMPARE(json, was); // nothing else changed
    }

    void position_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QStringList>("order");
        // Project p1, all in review: a b c, with x of another state between them.
        QTest::newRow("0 goes first of the group") << qint64(0) << QStringList{u"c"_s, u"a"_s, u"x"_s, u"b"_s};
        QTest::newRow("negative counts as 0") << qint64(-3) << QStringList{u"c"_s, u"a"_s, u"x"_s, u"b"_s};
        // Positions count the group without the moved feature, here a and b. So 1 means in front
        // of b, and x, being in another state, is not counted though it stands between them.
        QTest::newRow("1 goes before the second") << qint64(1) << QStringList{u"a"_s, u"x"_s, u"c"_s, u"b"_s};
        // With c taken out the group holds two, so 2 is already past its end.
        QTest::newRow("the group's size goes after the last")
            << qint64(2) << QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s};
        QTest::newRow("far past the group") << qint64(99) << QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s};
    }
    void position()
    {
        QFETCH(qint64, position);
        QFETCH(QStringList, order);
        V2::Fixtures f;
        V2::ProjectDetail p;
        p.id = u"p1"_s;
        f.projects = {p};
        // The order here is the starting order of the list: a, x, b, c.
        for (auto [id, state] : {std::pair{u"a"_s, V2::FeatureState::review},
                                 {u"x"_s, V2::FeatureState::done},
                                 {u"b"_s, V2::FeatureState::review},
                                 {u"c"_s, V2::FeatureState::review}}) {
            V2::Feature x;
            x.id = id;
            x.projectId = u"p1"_s;
            x.state = state;
            f.features.append(x);
        }
        const MockV2 demo(f, fixedClock());
        V2::FeaturePatchRequest patch;
        patch.position = position;
        demo.updateFeature(u"c"_s, patch);
        QCOMPARE(idsOf(demo.features({}, {}).features), order);
    }

    void aLoneFeatureMovesToTheEnd()
    {
        const MockV2 demo = shippedDemo();
        V2::FeaturePatchRequest patch;
        // With no other feature in the group there is no neighbour to stand before, so even
        // position 0 means the end of the whole list.
        patch.position = 0;
        patch.state = V2::FeatureState::review; // f-login alone in review for zuvex
        demo.updateFeature(u"f-login"_s, patch);
        QCOMPARE(idsOf(demo.features({}, {}).features).last(), u"f-login"_s);
    }

    void startingPlanItems()
    {
        const MockV2 demo = demoWith([](V2::Feature& x) {
            x.plan =
                V2::TaskPlan{{item(u"Один"_s, {}, 1, V2::ModelFamily::opus), item(u" Два "_s), item(u"Три"_s)}, 10};
            x.tasks = {
                V2::FeatureTask{u"old"_s, u"Старая"_s, V2::FeatureTaskStatus::done, 1, V2::ModelFamily::haiku, {}, {}}};
        });
        // The expected title is compared after trimming: the extra blanks and tab here still match
        // "Один".
        V2::Feature f = demo.startPlanItem(u"f1"_s, 0, {}, u"  Один\t"_s);
        QCOMPARE(f.state, V2::FeatureState::inProgress);
        // The new id ends in the number of tasks already there, 1 because of "old". The call names
        // no model, so the plan item's own opus is used.
        QCOMPARE(f.tasks.last(),
                 (V2::FeatureTask{u"f1-1"_s, u"Один"_s, V2::FeatureTaskStatus::running, 0, V2::ModelFamily::opus, 0,
                                  std::nullopt}));
        QCOMPARE(f.plan->items.size(), 2);
        // The estimate keeps the share of the items left: 10 × 2 / 3 = 6.67, rounded to 6.7.
        QCOMPARE(f.plan->estimatePercent, 6.7);
        f = demo.startPlanItem(u"f1"_s, 0, V2::ModelFamily::sonnet, {});
        // The title passes into the task untrimmed; savePlan is where titles get trimmed, and this
        // plan came straight from the fixtures.
        QCOMPARE(f.tasks.last().title, u" Два "_s);
        QCOMPARE(f.tasks.last().model, V2::ModelFamily::sonnet);
        // Worked out from the rounded 6.7 and not from the first 10: 6.7 / 2 = 3.35, rounded to
        // 3.4. A third of 10 would give 3.3.
        QCOMPARE(f.plan->estimatePercent, 3.4);
        f = demo.startPlanItem(u"f1"_s, 0, {}, {});
        // Starting the last item removes the plan itself and does not leave an empty one.
        QVERIFY(!f.plan);
        QCOMPARE(f.tasks.size(), 4);
    }

    void startingAFeatureInReviewKeepsItsState()
    {
        const MockV2 demo = demoWith([](V2::Feature& x) {
            x.state = V2::FeatureState::review;
            x.plan = V2::TaskPlan{{item(u"Один"_s)}, 4};
        });
        // Starting work must not pull a feature out of review.
        QCOMPARE(demo.startPlanItem(u"f1"_s, 0, {}, {}).state, V2::FeatureState::review);
    }

    void startPlan()
    {
        const MockV2 demo = demoWith([](V2::Feature& x) {
            x.plan = V2::TaskPlan{{item(u"Один"_s), item(u"Два"_s)}, 8};
            x.tasks = {
                V2::FeatureTask{u"t"_s, u"Было"_s, V2::FeatureTaskStatus::done, 0, V2::ModelFamily::haiku, {}, {}}};
        });
        const V2::Feature f = demo.startPlan(u"f1"_s);
        QVERIFY(!f.plan);
        QCOMPARE(f.state, V2::FeatureState::inProgress);
        QCOMPARE(f.tasks.size(), 3);
        // Numbering goes on from the one existing task and rises by one for each item started.
        QCOMPARE(f.tasks.at(1).id, u"f1-1"_s);
        QCOMPARE(f.tasks.at(2).id, u"f1-2"_s);
        QCOMPARE(f.tasks.at(2).status, V2::FeatureTaskStatus::running);
        // Without a plan nothing changes.
        QCOMPARE(demo.startPlan(u"f1"_s), f);
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("verdicts");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("after");
        // Check 0 is ok already, so this verdict completes the set, and a review with every check
        // ok turns to done.
        QTest::newRow("the last ok closes a review")
            << u"review"_s << QStringList{u"ok"_s, u"pending"_s} << qint64(1) << u"ok"_s << u"done"_s;
        // One fix is enough to reopen the feature, although the other check stays ok.
        QTest::newRow("fix reopens a done feature")
            << u"done"_s << QStringList{u"ok"_s, u"ok"_s} << qint64(0) << u"fix"_s << u"review"_s;
        // Completing the checks closes a feature only from review; work in progress keeps its
        // state.
        QTest::newRow("all ok in progress stays")
            << u"inProgress"_s << QStringList{u"ok"_s, u"pending"_s} << qint64(1) << u"ok"_s << u"inProgress"_s;
        // Check 1 becomes ok, but check 0 still says fix, so the review stays open.
        QTest::newRow("not all ok") << u"review"_s << QStringList{u"fix"_s, u"pending"_s} << qint64(1) << u"ok"_s
                                    << u"review"_s;
    }
    void verdicts()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, verdicts);
        QFETCH(qint64, index);
        QFETCH(QString, verdict);
        QFETCH(QString, after);
        const MockV2 demo = demoWith([&](V2::Feature& x) {
            // Names in the table must be exact wire spellings, since the result is dereferenced
            // directly.
            x.state = *json::enumFromWire<V2::FeatureState>(state);
            for (const QString& v : verdicts)
                x.checks.append(
                    V2::FeatureCheck{u"Проверка"_s, QString(), {}, *json::enumFromWire<V2::CheckVerdict>(v)});
        });
        const V2::Feature f = demo.setCheckVerdict(u"f1"_s, index, *json::enumFromWire<V2::CheckVerdict>(verdict));
        QCOMPARE(json::enumToWire(f.state), after);
        QCOMPARE(json::enumToWire(f.checks.at(qsizetype(index)).verdict), verdict);
    }

    void remarks()
    {
        const QString longTitle = QString(200, u'ж');
        const MockV2 demo = demoWith([&](V2::Feature& x) {
            x.state = V2::FeatureState::done;
            x.checks = {V2::FeatureCheck{u"Фото"_s, u"На телефоне"_s, {}, V2::CheckVerdict::ok},
                        V2::FeatureCheck{longTitle, QString(), {}, V2::CheckVerdict::ok}};
            x.tasks = {
                V2::FeatureTask{u"t"_s, u"Т"_s, V2::FeatureTaskStatus::done, 0, V2::ModelFamily::unknown, {}, {}}};
        });
        // A remark does three things at once: it turns the check from ok to fix, takes the done
        // feature back to review and adds a task to the plan. Runs of blanks inside the text
        // shrink to one.
        V2::Feature f = demo.addCheckRemark(u"f1"_s, 0, u"  криво   стоит\n"_s);
        QCOMPARE(f.state, V2::FeatureState::review);
        QCOMPARE(f.checks.at(0).verdict, V2::CheckVerdict::fix);
        QVERIFY(f.plan);
        // There was no plan, so one is created, with an estimate of 0.
        QCOMPARE(f.plan->estimatePercent, 0.0);
        const V2::PlannedTask& added = f.plan->items.at(0);
        const QString brief = u"исправить: криво стоит\n\nПункт проверки: Фото\nКак проверить: На телефоне"_s;
        QCOMPARE(added.title, u"Исправить: Фото"_s);
        QCOMPARE(added.brief, brief);
        // The size is the brief's length divided by 3000, unrounded: 71 characters give about
        // 0.024. savePlan works differently, with 4000, rounding and a lower bound.
        QCOMPARE(added.briefSizeK, double(brief.size()) / 3000);
        QCOMPARE(added.model, V2::ModelFamily::sonnet); // the last task's model is unknown
        // The same remark again: fix again, no second item.
        f = demo.addCheckRemark(u"f1"_s, 0, u"криво стоит"_s);
        // The text now has single blanks and no edges to trim, yet it equals the first remark once
        // that is cleaned up, so it counts as the same.
        QCOMPARE(f.plan->items.size(), 1);
        f = demo.addCheckRemark(u"f1"_s, 1, u"длинно"_s);
        QCOMPARE(f.plan->items.size(), 2);
        // The prefix and 200 letters make 211 characters, cut to 160.
        QCOMPARE(f.plan->items.at(1).title.size(), 160);
        // This check has no instructions, so the brief leaves out that line instead of ending in
        // an empty one.
        QVERIFY(!f.plan->items.at(1).brief.contains(u"Как проверить"_s));
    }

    void messagesAndTasks()
    {
        const MockV2 demo = shippedDemo();
        V2::Feature f = demo.sendFeatureMessage(u"f-delivery"_s, u"  Где карта?\n"_s);
        QCOMPARE(f.messages.last(), (V2::FeatureMessage{V2::MessageRole::owner, u"Где карта?"_s}));
        QCOMPARE(f.state, V2::FeatureState::discussing);
        f = demo.attachTask(u"f-delivery"_s, V2::AttachTaskRequest{u"s-new"_s, {}, {}});
        // The feature had no tasks, so numbering begins at 0. A missing title becomes "Задача" and
        // a missing model opus.
        QCOMPARE(f.tasks.last(),
                 (V2::FeatureTask{u"f-delivery-0"_s, u"Задача"_s, V2::FeatureTaskStatus::running, 0,
                                  V2::ModelFamily::opus, 0, u"s-new"_s}));
        f = demo.attachTask(u"f-delivery"_s, V2::AttachTaskRequest{u"s-two"_s, QString(), V2::ModelFamily::haiku});
        // An empty title that is given is kept; the default applies only when the title is absent.
        QCOMPARE(f.tasks.last().title, QString());
        QCOMPARE(f.tasks.last().id, u"f-delivery-1"_s);
        // Attaching a session does not move the feature on, unlike starting a plan item, though
        // the task is running.
        QCOMPARE(f.state, V2::FeatureState::discussing);
    }

    void savePlan_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<qsizetype>("briefLength");
        QTest::addColumn<double>("size");
        QTest::newRow("a size of its own") << 2.5 << qsizetype(10) << 2.5;
        // 100 / 4000 is 0.025, which would round to 0.0; the lower bound lifts it to 0.1.
        QTest::newRow("short brief: at least 0.1") << 0.0 << qsizetype(100) << 0.1;
        // A size that is not positive is replaced by one from the brief: 6000 / 4000 = 1.5.
        QTest::newRow("6000 characters") << -1.0 << qsizetype(6000) << 1.5;
        // 4200 / 4000 = 1.05, rounded to one decimal as 1.1.
        QTest::newRow("NaN counts as none") << std::nan("") << qsizetype(4200) << 1.1;
    }
    void savePlan()
    {
        QFETCH(double, given);
        QFETCH(qsizetype, briefLength);
        QFETCH(double, size);
        const MockV2 demo = shippedDemo();
        // The brief is wrapped in a blank and a line break to show that trimming comes before
        // counting. The missing estimate is stored as 0.
        const V2::Feature f = demo.savePlan(
            u"f-delivery"_s, {item(u"  Карта \n"_s, u" "_s + QString(briefLength, u'я') + u"\n"_s, given)}, {});
        QCOMPARE(f.plan->items.at(0).title, u"Карта"_s);
        QCOMPARE(f.plan->items.at(0).brief.size(), briefLength);
        QCOMPARE(f.plan->items.at(0).briefSizeK, size);
        QCOMPARE(f.plan->estimatePercent, 0.0);
        // Saving an empty list removes the plan, whatever estimate comes with it.
        QVERIFY(demo.savePlan(u"f-delivery"_s, {}, 3).plan == std::nullopt);
    }

    void updateTask_data()
    {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<qsizetype>("position");
        QTest::newRow("by id") << u"f-menu-1"_s << qsizetype(1);
        // What follows the prefix is read as an integer, and a plus sign is allowed, so "+0" finds
        // task 0.
        QTest::newRow("by the feature's prefix and number") << u"f-menu-+0"_s << qsizetype(0);
        QTest::newRow("by a bare number") << u"1"_s << qsizetype(1);
    }
    void updateTask()
    {
        QFETCH(QString, taskId);
        QFETCH(qsizetype, position);
        const MockV2 demo = shippedDemo();
        V2::TaskPatchRequest p;
        p.status = V2::FeatureTaskStatus::waiting;
        // A blank title is skipped without an error, and the old one stays.
        p.title = u"  "_s;
        // A negative cost is stored as given, not raised to 0 as contextK is.
        p.costPercent = -4;
        const V2::Feature before = demo.feature(u"f-menu"_s);
        const V2::Feature f = demo.updateTask(u"f-menu"_s, taskId, p);
        const V2::FeatureTask& t = f.tasks.at(position);
        QCOMPARE(t.status, V2::FeatureTaskStatus::waiting);
        QCOMPARE(t.title, before.tasks.at(position).title);
        QCOMPARE(t.costPercent, -4.0);
        // Running minutes are absent for a task that is waiting.
        QCOMPARE(t.runningMinutes, std::nullopt);
        QCOMPARE(t.id, before.tasks.at(position).id);
        // The feature's own cost is kept apart and is not summed up again from its tasks.
        QCOMPARE(f.costPercent, before.costPercent);
        QCOMPARE(f.tasks.size(), before.tasks.size());
    }

    void imageAndDecisions()
    {
        const MockV2 demo = shippedDemo();
        // A bad index gives no image instead of an error; a missing feature is still refused, as
        // the table above shows.
        QCOMPARE(demo.checkImage(u"f-menu"_s, -4), std::nullopt);
        // The option is trimmed before it is matched, and the trimmed form is what gets stored.
        V2::Decision d = demo.answerDecision(u"d-zone"_s, u"  Возим "_s, {});
        QVERIFY(d.answered);
        QCOMPARE(d.answer, std::optional<QString>(u"Возим"_s));
        QCOMPARE(demo.decision(u"d-zone"_s), d);
        // An empty option counts as not given, so the free text becomes the answer and need not be
        // one of the options.
        d = demo.answerDecision(u"d-icon"_s, u""_s, u"Пусть будет синяя"_s);
        QVERIFY(d.answered);
        QCOMPARE(d.answer, std::optional<QString>(u"Пусть будет синяя"_s));
        // Answered again without complaint.
        QVERIFY(demo.answerDecision(u"d-font"_s, u"Оставить"_s, {}).answered);
    }
};

QTEST_GUILESS_MAIN(TestMockV2Features)
#include "tst_mock_v2_features.moc"
