/*
 * Exercises how the demo turns a phrase into a dispatch and what may be done with it afterwards. A
 * dispatch starts as proposed; correctDispatchItem may rewrite its item, then confirmDispatch or
 * cancelDispatch closes it and later changes are refused. Tests that depend on exact projects
 * build a demo with demoOf, the others take shippedDemo and so rely on names and ids in the
 * fixture file, such as shop. The last tests cover uploaded files, devices and notification
 * settings. The clock is fixed, so dates are compared literally.
 */
#include "DemoCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

// The argument order suits the tests, not the struct: the request takes source before projectId.
V2::DispatchRequest phrase(QString text, std::optional<QString> projectId = {},
                           std::optional<V2::DispatchSource> source = {})
{
    return V2::DispatchRequest{std::move(text), source, std::move(projectId)};
}

// Fields left out do not act alike, as correctAndConfirm shows: a missing kind keeps the item's
// kind, a missing project id drops the project.
V2::DispatchCorrection correction(std::optional<QString> projectId, std::optional<QString> name = {},
                                  std::optional<V2::DispatchKind> kind = {})
{
    return V2::DispatchCorrection{std::move(projectId), std::move(name), kind};
}

V2::ProjectDetail projectOf(QString id, QString name, V2::ProjectState state = V2::ProjectState::active)
{
    V2::ProjectDetail p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.state = state;
    return p;
}

// The fixtures are given nothing but these projects, and their order matters: the first one that
// matches a phrase is chosen.
MockV2 demoOf(QList<V2::ProjectDetail> projects)
{
    V2::Fixtures f;
    f.projects = std::move(projects);
    return MockV2(f, fixedClock());
}

} // namespace

// Each test or data row builds its own demo, so the id counter starts afresh and the first
// dispatch can be expected as dispatch-1.
class TestMockV2Dispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projectChoice_data()
    {
        QTest::addColumn<QList<V2::ProjectDetail>>("projects");
        QTest::addColumn<V2::DispatchRequest>("request");
        QTest::addColumn<QString>("chosen"); // empty: none
        const auto alpha = projectOf(u"a1"_s, u"Alpha"_s);
        QTest::newRow("name in any case") << QList{alpha} << phrase(u"сделать для ALPHA отчёт"_s) << u"a1"_s;
        // Matching is by substring: "p12" contains "p1", and p1 stands earlier in the list. Order
        // decides, not the longer match.
        QTest::newRow("the first id contained wins")
            << QList{projectOf(u"p1"_s, u"Один"_s), projectOf(u"p12"_s, u"Двенадцать"_s)} << phrase(u"задача для p12"_s)
            << u"p1"_s;
        // The id nope is ignored here, not refused, and Alpha in the text gives a1. A correction
        // is stricter: there an unknown project id fails with bad_project.
        QTest::newRow("an unknown project id leaves it to the text")
            << QList{alpha} << phrase(u"Alpha: звонок"_s, u"nope"_s) << u"a1"_s;
        // The phrase names Alpha on purpose: a choice by text would give a1 instead of b.
        QTest::newRow("a known project id wins")
            << QList{alpha, projectOf(u"b"_s, u"Beta"_s)} << phrase(u"Alpha: звонок"_s, u"b"_s) << u"b"_s;
        // Archived projects can be matched by text, although the clarifying question does not
        // offer them (see options).
        QTest::newRow("an archived project by its name")
            << QList{projectOf(u"old"_s, u"Старьё"_s, V2::ProjectState::archive)} << phrase(u"разобрать старьё"_s)
            << u"old"_s;
        // Only the id stands in this text, and the match still counts in full, with confidence
        // 0.9.
        QTest::newRow("an empty name never matches, its id does")
            << QList{projectOf(u"zz"_s, QString())} << phrase(u"про zz"_s) << u"zz"_s;
        QTest::newRow("nothing named") << QList{alpha} << phrase(u"купить хлеб"_s) << QString();
    }
    void projectChoice()
    {
        QFETCH(QList<V2::ProjectDetail>, projects);
        QFETCH(V2::DispatchRequest, request);
        QFETCH(QString, chosen);
        const MockV2 demo = demoOf(projects);
        const V2::DispatchResult d = demo.createDispatch(request);
        QCOMPARE(d.items.size(), 1);
        const V2::DispatchItem& item = d.items.at(0);
        // A missing project is compared as an empty string, which is how the table writes "none".
        QCOMPARE(item.projectId.value_or(QString()), chosen);
        QCOMPARE(item.kind, V2::DispatchKind::small);
        QVERIFY(!item.corrected);
        // The choice settles the rest of the item: no project means low confidence and a
        // clarifying question, which blocks confirmDispatch until a correction answers it.
        if (chosen.isEmpty()) {
            QCOMPARE(item.confidence, 0.3);
            QCOMPARE(item.reason, u"в фразе нет имени проекта"_s);
            QVERIFY(item.clarify);
            QCOMPARE(item.clarify->question, u"К какому проекту это?"_s);
        } else {
            QCOMPARE(item.confidence, 0.9);
            QCOMPARE(item.reason, u"в фразе названо «"_s + *item.projectName + u"»"_s);
            QVERIFY(!item.clarify);
        }
    }

    void options_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<QStringList>("labels");
        // Of five active projects the first three are offered, and the choice without a project
        // always comes last; with none active it is the sole option.
        QTest::newRow("five active") << 5 << QStringList{u"P0"_s, u"P1"_s, u"P2"_s, u"Без проекта"_s};
        QTest::newRow("none active") << 0 << QStringList{u"Без проекта"_s};
    }
    void options()
    {
        QFETCH(int, active);
        QFETCH(QStringList, labels);
        // The archived project goes in ahead of the active ones, so a list that ignored the state
        // would show it first.
        QList<V2::ProjectDetail> projects{projectOf(u"arch"_s, u"Архив"_s, V2::ProjectState::archive)};
        for (int i = 0; i < active; ++i)
            projects.append(projectOf(u"p%1"_s.arg(i), u"P%1"_s.arg(i)));
        // The phrase must contain no id or name used above: a match would leave clarify empty, and
        // it is dereferenced below.
        const auto d = demoOf(projects).createDispatch(phrase(u"без имени"_s));
        QStringList got;
        for (const auto& o : d.items.at(0).clarify->options)
            got.append(o.label);
        QCOMPARE(got, labels);
        QCOMPARE(d.items.at(0).clarify->options.last().projectId, std::nullopt);
    }

    void theDispatchItself()
    {
        const MockV2 demo = shippedDemo();
        // 100 characters, so the limits show: after trimming, the text keeps all 100 and the title
        // only the first 80.
        const QString text = QString(100, u'ё');
        V2::DispatchResult d = demo.createDispatch(phrase(u"  "_s + text + u"\n"_s));
        // The dispatch takes the next number of the demo's counter, and the item adds its index
        // within the dispatch.
        QCOMPARE(d.id, u"dispatch-1"_s);
        QCOMPARE(d.items.at(0).id, u"dispatch-1-0"_s);
        QCOMPARE(d.items.at(0).text, text);
        QCOMPARE(d.items.at(0).title, QString(80, u'ё'));
        QCOMPARE(d.text, text);
        // The request gave no source, and text is the default.
        QCOMPARE(d.source, V2::DispatchSource::text);
        QCOMPARE(d.state, V2::DispatchState::proposed);
        QCOMPARE(d.engine, V2::DispatchResult::Engine::fallback);
        QCOMPARE(d.createdAt, u"2026-10-18T09:41:07Z"_s);
        QCOMPARE(demo.dispatchResult(d.id), d);
        QCOMPARE(demo.createDispatch(phrase(u"голос"_s, {}, V2::DispatchSource::voice)).source,
                 V2::DispatchSource::voice);
        // An unknown source is stored as it came, unlike an unknown kind or platform, which are
        // refused.
        QCOMPARE(demo.createDispatch(phrase(u"?"_s, {}, V2::DispatchSource::unknown)).source,
                 V2::DispatchSource::unknown);
    }

    void refusals_data()
    {
        addFailureColumns();
        QTest::newRow("blank phrase") << DemoAction([](auto& d) { d.createDispatch(phrase(u" \n\t"_s)); })
                                      << u"text_required"_s << u"Пустая фраза"_s;
        QTest::newRow("no dispatch") << DemoAction([](auto& d) { d.dispatchResult(u"dispatch-9"_s); }) << u"not_found"_s
                                     << u"раскладка не найдена"_s;
        QTest::newRow("correct: no dispatch")
            << DemoAction([](auto& d) { d.correctDispatchItem(u"x"_s, u"x-0"_s, correction({})); }) << u"not_found"_s
            << u"раскладка не найдена"_s;
        QTest::newRow("confirm: no dispatch")
            << DemoAction([](auto& d) { d.confirmDispatch(u"x"_s); }) << u"not_found"_s << u"раскладка не найдена"_s;
        QTest::newRow("cancel: no dispatch")
            << DemoAction([](auto& d) { d.cancelDispatch(u"x"_s); }) << u"not_found"_s << u"раскладка не найдена"_s;
        QTest::newRow("upload: no bytes") << DemoAction([](auto& d) { d.uploadDispatchFile(u"a.pdf"_s, {}); })
                                          << u"bad_request"_s << u"пустой файл"_s;
        // Both values are bad, so the text of the error tells which check runs first.
        QTest::newRow("device: blank bundle before the platform") << DemoAction([](auto& d) {
            d.registerDevice(V2::DeviceRegistration{u" \t"_s, V2::DevicePlatform::unknown, {}, {}});
        }) << u"bad_request"_s << u"нет bundleId"_s;
        QTest::newRow("device: unknown platform") << DemoAction([](auto& d) {
            d.registerDevice(V2::DeviceRegistration{u"app"_s, V2::DevicePlatform::unknown, {}, {}});
        }) << u"bad_request"_s << u"незнакомая платформа"_s;
        QTest::newRow("test push: unknown kind")
            << DemoAction([](auto& d) { d.sendTestNotification(V2::NotifyKind::unknown); }) << u"bad_request"_s
            << u"незнакомый вид"_s;
    }
    // serialMoves stays 0, so a refused phrase must not use up a dispatch number either.
    void refusals() { checkFailureRow(shippedDemo()); }

    // These refusals need the id of a live dispatch, which a static table row cannot know, so they
    // run in a loop over one demo.
    void refusalsOfAProposedStateOnly()
    {
        const MockV2 demo = shippedDemo();
        // "Кофейня" names a project, so the item is clear and its open state is the single thing
        // that cancelling changes for the calls below.
        const auto x = demo.createDispatch(phrase(u"Кофейня: стаканы"_s));
        const QJsonObject before = stateJson(demo);
        struct Row
        {
            std::function<void()> action;
            QString code;
            QString message;
        };
        const QList<Row> rows = {
            {[&] { demo.correctDispatchItem(x.id, u"nope"_s, correction({})); }, u"item_not_found"_s,
             u"дело не найдено"_s},
            {[&] { demo.correctDispatchItem(x.id, x.items.at(0).id, correction({}, {}, V2::DispatchKind::unknown)); },
             u"bad_kind"_s, u"незнакомый вид дела"_s},
            {[&] { demo.correctDispatchItem(x.id, x.items.at(0).id, correction(u"nope"_s)); }, u"bad_project"_s,
             u"такого проекта нет"_s},
        };
        for (const Row& row : rows) {
            const auto error = apiErrorOf(row.action);
            QVERIFY(error);
            QCOMPARE(error->error, row.code);
            QCOMPARE(error->message, std::optional<QString>(row.message));
            // Compared with the same snapshot after each row: a refused correction must not leave
            // the item half changed.
            QCOMPARE(stateJson(demo), before);
        }
        demo.cancelDispatch(x.id);
        const QJsonObject cancelled = stateJson(demo);
        // The state is checked before the item: "nope" does not exist, yet the correction fails
        // with not_proposed and not with item_not_found.
        for (const auto& action :
             QList<std::function<void()>>{[&] { demo.cancelDispatch(x.id); }, [&] { demo.confirmDispatch(x.id); },
                                          [&] { demo.correctDispatchItem(x.id, u"nope"_s, correction({})); }}) {
            const auto error = apiErrorOf(action);
            QVERIFY(error);
            QCOMPARE(error->error, u"not_proposed"_s);
            QCOMPARE(error->message, std::optional<QString>(u"раскладка уже поставлена или отменена"_s));
            QCOMPARE(stateJson(demo), cancelled);
        }
        QVERIFY(demo.recentDispatches().items.isEmpty());
    }

    void correctAndConfirm()
    {
        const MockV2 demo = shippedDemo();
        // No project is named here, so the item carries a question and confirming fails as
        // unclear.
        const auto x = demo.createDispatch(phrase(u"купить хлеб"_s));
        const QString item = x.items.at(0).id;
        const auto unclear = apiErrorOf([&] { demo.confirmDispatch(x.id); });
        QVERIFY(unclear);
        QCOMPARE(unclear->error, u"unclear"_s);
        QCOMPARE(unclear->message, std::optional<QString>(u"сначала ответьте на уточняющий вопрос"_s));

        // A correction with neither project nor name is an answer too: it settles on no project,
        // removes the question and raises the confidence to 1.0. The dispatch stays proposed, so
        // it can be corrected again.
        V2::DispatchResult d = demo.correctDispatchItem(x.id, item, correction({}, {}, V2::DispatchKind::task));
        V2::DispatchItem i = d.items.at(0);
        QCOMPARE(i.kind, V2::DispatchKind::task);
        QVERIFY(!i.clarify && !i.projectId && !i.projectName && i.corrected);
        QCOMPARE(i.confidence, 1.0);
        QCOMPARE(i.reason, u"выбрал владелец"_s);
        QCOMPARE(i.text, x.items.at(0).text);
        QCOMPARE(d.state, V2::DispatchState::proposed);

        // The id outranks the name: "Другое" is dropped and the project's own name is used. No
        // kind is given, so task stays from the correction before.
        d = demo.correctDispatchItem(x.id, item, correction(u"shop"_s, u"Другое"_s));
        QCOMPARE(d.items.at(0).projectName, std::optional<QString>(u"Кофейня"_s));
        QCOMPARE(d.items.at(0).kind, V2::DispatchKind::task);
        // Without an id the earlier shop is cleared, and the given name is kept by itself.
        d = demo.correctDispatchItem(x.id, item, correction({}, u"Новый"_s));
        QCOMPARE(d.items.at(0).projectId, std::nullopt);
        QCOMPARE(d.items.at(0).projectName, std::optional<QString>(u"Новый"_s));

        // The link depends on the item: G3 for this task without a project id, D2 for the small
        // item in shop further down.
        const V2::DispatchConfirmResponse confirmed = demo.confirmDispatch(x.id);
        QCOMPARE(confirmed.dispatch.state, V2::DispatchState::confirmed);
        QCOMPARE(confirmed.links.size(), 1);
        QCOMPARE(confirmed.links.at(0).screen, u"G3"_s);
        QCOMPARE(confirmed.links.at(0).projectId, std::nullopt);
        const auto withProject = demo.createDispatch(phrase(u"Кофейня: стаканы"_s));
        const auto second = demo.confirmDispatch(withProject.id);
        QCOMPARE(second.links.at(0).screen, u"D2"_s);
        QCOMPARE(second.links.at(0).projectId, std::optional<QString>(u"shop"_s));

        // Newest first; the cancelled one never shows.
        demo.cancelDispatch(demo.createDispatch(phrase(u"Кофейня: отменить"_s)).id);
        const auto recent = demo.recentDispatches().items;
        QCOMPARE(recent.size(), 2);
        // On the fixed clock the dispatches share one createdAt, so newest first cannot come from
        // comparing times alone.
        QCOMPARE(recent.at(0).dispatchId, withProject.id);
        QCOMPARE(recent.at(1).dispatchId, x.id);
        QCOMPARE(recent.at(1).projectName, std::optional<QString>(u"Новый"_s));
        QCOMPARE(recent.at(0).createdAt, withProject.createdAt);
        QCOMPARE(demo.features({}, {}).features.size(), demo.fixtures().features.size()); // confirming makes nothing
    }

    void uploads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        // Only the last part of the path becomes the name.
        QTest::newRow("a path") << u"docs/plan.pdf"_s << u"plan.pdf"_s;
        QTest::newRow("empty") << QString() << u"файл"_s;
        // Nothing is left once the slashes are gone, so the default name is used, as for an empty
        // one.
        QTest::newRow("slashes only") << u"///"_s << u"файл"_s;
        // Trailing slashes are dropped before the last part is taken; otherwise the name here
        // would be empty.
        QTest::newRow("a trailing slash") << u"a/b/"_s << u"b"_s;
    }
    void uploads()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        const V2::UploadedFile f = shippedDemo().uploadDispatchFile(name, "12345");
        QCOMPARE(f.name, base);
        QCOMPARE(f.size, 5);
        // The path is folder, date and name joined as they are: for docs/plan.pdf it ends in
        // 2026-10-18-plan.pdf. The folder must therefore end with a slash.
        QCOMPARE(f.file, MockV2::attachmentsFolder + u"2026-10-18-"_s + base);
        QVERIFY(MockV2::attachmentsFolder.startsWith(u'/') && MockV2::attachmentsFolder.endsWith(u'/'));
    }

    void devicesAndNotifications()
    {
        const MockV2 demo = shippedDemo();
        NotifyDevicesAre(demo, {u"sample-mac"_s, u"sample-web"_s}, {});
        QVERIFY(demo.sendTestNotification(V2::NotifyKind::review).deliveries.isEmpty());

        // A lone line break passes as a bundle id and is stored unchanged, whereas the " \t" of
        // the refusals table counts as blank.
        V2::NotifyDevice d = demo.registerDevice(V2::DeviceRegistration{u"\n"_s, V2::DevicePlatform::macos, {}, {}});
        QCOMPARE(d.deviceId, u"this-device"_s);
        QCOMPARE(d.name, u"Это устройство"_s);
        QCOMPARE(d.bundleId, u"\n"_s);
        QVERIFY(!d.pushable && d.present);
        QCOMPARE(d.lastSeenAt, u"2026-10-18T09:41:07Z"_s);
        NotifyDevicesAre(demo, {u"this-device"_s, u"sample-mac"_s, u"sample-web"_s}, {});
        // The device is not a target at this point, yet the test push still reports one delivery
        // for it, marked false because nothing is really sent.
        const auto test = demo.sendTestNotification(V2::NotifyKind::answer).deliveries;
        QCOMPARE(test.size(), 1);
        QCOMPARE(test.at(0), (V2::PushDelivery{u"this-device"_s, false, u"подставные данные: пуш не отправлялся"_s}));

        // Registering again replaces this device: the list keeps three ids and does not grow to
        // four. Being pushable now, it also becomes a target.
        d = demo.registerDevice(V2::DeviceRegistration{u"app"_s, V2::DevicePlatform::ios, QString(), {}});
        QVERIFY(d.pushable);
        NotifyDevicesAre(demo, {u"this-device"_s, u"sample-mac"_s, u"sample-web"_s}, {u"this-device"_s});
        // The second call finds no device to remove and must pass without an error.
        demo.unregisterDevice();
        demo.unregisterDevice();
        NotifyDevicesAre(demo, {u"sample-mac"_s, u"sample-web"_s}, {});

        // The answer repeats the flag, with or without the second argument.
        QVERIFY(!demo.sendPresence(false, 30));
        QVERIFY(demo.sendPresence(true, {}));

        V2::NotifySettings s = demo.notifySettings();
        QVERIFY(s.kinds.review && s.kinds.answer && s.kinds.permission && s.kinds.overspend);
        QVERIFY(s.followPresence && s.skipIphoneOnMac && !s.quietHours);
        s.kinds.overspend = false;
        s.quietHours = V2::NotifySettings::QuietHours{u"23:00"_s, u"08:00"_s};
        QCOMPARE(demo.saveNotifySettings(s), s);
        QCOMPARE(demo.notifySettings(), s);
        // Saving replaces the settings whole and merges nothing: the absent quiet hours must erase
        // the stored 23:00 to 08:00.
        s.quietHours.reset();
        demo.saveNotifySettings(s);
        QCOMPARE(demo.notifySettings().quietHours, std::nullopt);
    }

private:
    // Private and not a slot, so QTest does not run it as a test. By default a failed check
    // returns from this helper alone: the test is marked as failed, but its caller goes on.
    static void NotifyDevicesAre(const MockV2& demo, const QStringList& ids, const QStringList& targets)
    {
        const V2::NotifyDevicesResponse r = demo.notifyDevices();
        QStringList got;
        for (const auto& d : r.devices) {
            got.append(d.deviceId);
            // The samples keep their times with the +03:00 offset, while the registered device
            // gets the clock's UTC time ending in Z.
            if (d.deviceId.startsWith(u"sample-"_s)) {
                QVERIFY(!d.pushable && !d.present);
                QVERIFY(d.lastSeenAt.endsWith(u"+03:00"_s));
            }
        }
        QCOMPARE(got, ids);
        QCOMPARE(r.targetDeviceIds, targets);
    }
};

QTEST_GUILESS_MAIN(TestMockV2Dispatch)
#include "tst_mock_v2_dispatch.moc"
