/*
 * Checks the mock's writes on projects: creating, archiving, editing directions and accepting
 * cleanup suggestions, along with the slugs that new ids are made from. A typical test makes one
 * demo, writes through it, and compares both the returned value and a later read from the same
 * demo. The demo objects are const and still change, because their data sits behind state(),
 * guarded by a lock. Refusals are table rows, and some of them also fix which check comes first.
 */
#include "DemoCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

// An absent path or description stays distinct from a blank one, which a test has to pass
// explicitly.
V2::ProjectCreateRequest named(QString name, std::optional<QString> path = {}, std::optional<QString> about = {})
{
    return V2::ProjectCreateRequest{std::move(name), std::move(path), std::move(about)};
}

// Deals the chats out in turn, even numbers to project a and odd ones to b. With 3 chats, a holds
// 0 and 2 and b holds 1, so a list gathered project by project differs from the order of creation,
// and the tests can tell the two apart.
MockV2 demoWithServiceChats(int count)
{
    V2::Fixtures f;
    V2::ProjectDetail a;
    a.id = u"a"_s;
    a.name = u"А"_s;
    a.state = V2::ProjectState::active;
    // Copied before the loop, so b starts without chats; it also keeps the name of a, which makes
    // the two projects duplicates.
    V2::ProjectDetail b = a;
    b.id = u"b"_s;
    for (int i = 0; i < count; ++i)
        (i % 2 ? b : a).serviceChats.append(V2::ServiceChat{u"Служебный %1"_s.arg(i), QString()});
    f.projects = {a, b};
    return MockV2(f, fixedClock());
}

} // namespace

class TestMockV2Projects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slugs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("marks removed") << u"Café Bar 2"_s << u"cafe-bar-2"_s;
        // Letters whose Latin form carries a mark lose it, so я ends as a plain a, while й becomes
        // j.
        QTest::newRow("Cyrillic in Latin") << u"Кофейня на Лесной"_s << u"kofejna-na-lesnoj"_s;
        QTest::newRow("Greek") << u"Αθήνα"_s << u"athena"_s;
        // Nothing is left to build an id from; createProject falls back to a counted id in this
        // case.
        QTest::newRow("punctuation only") << u"!!! ... ???"_s << QString();
        QTest::newRow("runs of separators") << u"--a__b  c--"_s << u"a-b-c"_s;
        QTest::newRow("capitals lower-cased") << u"ZUVEX App"_s << u"zuvex-app"_s;
        QTest::newRow("a decomposed letter") << u"Cafe\u0301"_s << u"cafe"_s;
    }
    void slugs()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(MockV2::latinSlug(name), slug);
    }

    void refusals_data()
    {
        addFailureColumns();
        const QString nf = u"not_found"_s;
        QTest::newRow("create: blank name") << DemoAction([](auto& d) { d.createProject(named(u"  \n"_s)); })
                                            << u"bad_request"_s << u"нужно название"_s;
        QTest::newRow("archive: no project")
            << DemoAction([](auto& d) { d.archiveProject(u"nope"_s); }) << nf << u"проект не найден"_s;
        QTest::newRow("unarchive: no project")
            << DemoAction([](auto& d) { d.unarchiveProject(u"nope"_s); }) << nf << u"проект не найден"_s;
        QTest::newRow("unarchive: active")
            << DemoAction([](auto& d) { d.unarchiveProject(u"shop"_s); }) << u"conflict"_s << u"проект не в архиве"_s;
        QTest::newRow("unarchive: quiet")
            << DemoAction([](auto& d) { d.unarchiveProject(u"dacha"_s); }) << u"conflict"_s << u"проект не в архиве"_s;
        QTest::newRow("directions: no project")
            << DemoAction([](auto& d) { d.setDirections(u"nope"_s, {u"a"_s}); }) << nf << u"проект не найден"_s;
        // Both arguments are wrong here, and bad_request shows that the name is checked before the
        // project is looked up.
        QTest::newRow("rename: blank name before the project")
            << DemoAction([](auto& d) { d.renameDirection(u"nope"_s, u"Сайт"_s, u"   "_s); }) << u"bad_request"_s
            << u"пустое имя направления"_s;
        QTest::newRow("rename: no project")
            << DemoAction([](auto& d) { d.renameDirection(u"nope"_s, u"a"_s, u"b"_s); }) << nf << u"проект не найден"_s;
        // Suggestions are accepted one id at a time; all is not a shortcut for the whole list.
        QTest::newRow("cleanup: no such suggestion")
            << DemoAction([](auto& d) { d.applyCleanup(u"all"_s); }) << nf << u"такого предложения нет"_s;
    }
    void refusals() { checkFailureRow(shippedDemo()); }

    void createProject()
    {
        const MockV2 demo = shippedDemo();
        // Pins the counter so that the counted ids further down are known in advance.
        setSerial(demo, 7);
        const V2::ProjectSummary made = demo.createProject(named(u"  Café Bar 2 "_s, u"   "_s, u"   "_s));
        QCOMPARE(made.id, u"cafe-bar-2"_s);
        QCOMPARE(made.name, u"Café Bar 2"_s);
        QCOMPARE(made.color, V2::ColorToken::rest);
        QCOMPARE(made.state, V2::ProjectState::active);
        QCOMPARE(made.path, std::nullopt);
        QCOMPARE(made.about, QString());
        // A free slug is used as it is and takes no number.
        QCOMPARE(serialOf(demo), 7);
        const V2::ProjectDetail stored = demo.project(u"cafe-bar-2"_s);
        QCOMPARE(stored.summary(), made);
        QCOMPARE(stored.history.totalCommits, 0);
        QCOMPARE(stored.history.weekCommits, 0);
        QVERIFY(!stored.history.groups && !stored.history.outside && !stored.rules.file);
        QCOMPARE(demo.projects().projects.last(), made);

        // The same name in another case: refused, and the number the slug's clash took stays taken.
        const auto twin = apiErrorOf([&] { demo.createProject(named(u"CAFÉ BAR 2"_s)); });
        // QVERIFY leaves the test when no error came, so the lines below may dereference twin.
        QVERIFY(twin);
        QCOMPARE(twin->error, u"exists"_s);
        QCOMPARE(twin->message, std::optional<QString>(u"проект с таким названием уже есть"_s));
        // CAFÉ BAR 2 gives the slug cafe-bar-2 again, so 8 is drawn for a counted id before the
        // names are compared. The refusal does not hand it back, and the next clash gets 9.
        QCOMPARE(serialOf(demo), 8);
        // Without the mark it is another name (lower-casing keeps marks), under a counted id.
        QCOMPARE(demo.createProject(named(u"cafe bar 2"_s)).id, u"project-9"_s);

        const V2::ProjectSummary odd = demo.createProject(named(u"!!!"_s, u" ~/x "_s, u" О проекте "_s));
        QCOMPARE(odd.id, u"project-10"_s);
        QCOMPARE(odd.path, std::optional<QString>(u"~/x"_s));
        QCOMPARE(odd.about, u"О проекте"_s);
    }

    void archiveAndBack()
    {
        const MockV2 demo = shippedDemo();
        const V2::ProjectSummary once = demo.archiveProject(u"dacha"_s);
        QCOMPARE(once.state, V2::ProjectState::archive);
        QCOMPARE(once.quietDays, 12);
        // Archiving twice is no error and changes nothing the second time.
        QCOMPARE(demo.archiveProject(u"dacha"_s), once);
        const V2::ProjectSummary back = demo.unarchiveProject(u"dacha"_s);
        // The project was quiet before it was archived, yet it comes back active and without its
        // count of quiet days: the earlier state is not restored.
        QCOMPARE(back.state, V2::ProjectState::active);
        QCOMPARE(back.quietDays, std::nullopt);
    }

    void directions_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("trimmed, blanks and repeats dropped")
            << QStringList{u" a "_s, QString(), u"a"_s, u"b"_s, u"a"_s} << QStringList{u"a"_s, u"b"_s};
        // The two spellings of é are canonically equal and count as one direction; the spelling
        // that came first is the one stored.
        QTest::newRow("canonical repeats") << QStringList{u"é"_s, u"e\u0301"_s} << QStringList{u"é"_s};
        QTest::newRow("empty list") << QStringList() << QStringList();
    }
    void directions()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, stored);
        const MockV2 demo = shippedDemo();
        QCOMPARE(demo.setDirections(u"shop"_s, given).directions, stored);
        QCOMPARE(demo.project(u"shop"_s).directions, stored);
        QCOMPARE(demo.feature(u"f-menu"_s).direction, u"Сайт"_s); // features keep theirs
    }

    void rename_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("after");
        // The new name is trimmed to b, the list becomes b, b, c, and the repeat is dropped.
        QTest::newRow("into an existing one")
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"a"_s << u" b "_s << QStringList{u"b"_s, u"c"_s};
        // The new name is not added when the old one was not there to replace.
        QTest::newRow("not in the list") << QStringList{u"a"_s, u"b"_s} << u"Сайт"_s << u"Витрина"_s
                                         << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("from is not trimmed") << QStringList{u"a"_s} << u" a"_s << u"z"_s << QStringList{u"a"_s};
    }
    void rename()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, after);
        const MockV2 demo = shippedDemo();
        {
            // The list is put in place directly, without the clean-up that setDirections does. The
            // inner block releases the lock before renameDirection is called, so the test does not
            // hold it across that call.
            std::lock_guard guard(demo.state()->lock);
            demo.state()->data.projects[0].directions = list;
        }
        QCOMPARE(demo.renameDirection(u"shop"_s, from, to).directions, after);
        QCOMPARE(demo.project(u"shop"_s).directions, after);
    }

    void renameReachesTheProjectsFeaturesOnly()
    {
        const MockV2 demo = shippedDemo();
        demo.renameDirection(u"shop"_s, u"Сайт"_s, u" Витрина "_s);
        QCOMPARE(demo.feature(u"f-menu"_s).direction, u"Витрина"_s);
        QCOMPARE(demo.feature(u"f-photos"_s).direction, u"Витрина"_s);
        QCOMPARE(demo.feature(u"f-delivery"_s).direction, u"Доставка"_s);
        // A direction outside the list still renames the features that carry it.
        demo.renameDirection(u"zuvex"_s, u"Вход"_s, u"Авторизация"_s);
        QCOMPARE(demo.feature(u"f-login"_s).direction, u"Авторизация"_s);
        demo.renameDirection(u"zuvex"_s, u"Авторизация"_s, u"Вход"_s);
        // The rename back has restored the name in the list as well as in the feature. The extra
        // parentheses keep the macro from splitting its argument at the comma inside the braces.
        QCOMPARE(demo.project(u"zuvex"_s).directions, (QStringList{u"Вход"_s, u"Списки"_s}));
        QCOMPARE(demo.feature(u"f-login"_s).direction, u"Вход"_s);
    }

    void suggestions_data()
    {
        QTest::addColumn<int>("chats");
        QTest::addColumn<qint64>("count");
        // At most 20 chats are offered, and the count gives the 20 that are listed, not the 25
        // that exist.
        QTest::newRow("25 service chats") << 25 << qint64(20);
        QTest::newRow("none") << 0 << qint64(0);
        QTest::newRow("3") << 3 << qint64(3);
    }
    void suggestions()
    {
        QFETCH(int, chats);
        QFETCH(qint64, count);
        const MockV2 demo = demoWithServiceChats(chats);
        const V2::CleanupResponse r = demo.cleanupSuggestions();
        QVERIFY(!r.applyEnabled);
        // Both suggestions are present even when there are no service chats; the second one then
        // has a count of 0.
        QCOMPARE(r.suggestions.size(), 2);
        QCOMPARE(r.suggestions.at(0).id, u"dup-projects"_s);
        // The two projects share one name, and the pair counts as one duplicate.
        QCOMPARE(r.suggestions.at(0).count, 1);
        const V2::CleanupSuggestion& service = r.suggestions.at(1);
        QCOMPARE(service.kind, V2::CleanupKind::serviceChats);
        QCOMPARE(service.count, count);
        QCOMPARE(service.details.size(), count);
        QCOMPARE(service.subtitle, u"%1 шт."_s.arg(count));
        // The guard keeps at(1) in range when there are no chats. Project a holds 0, 2 and so on,
        // so the second entry is 2; in order of creation it would have been 1.
        if (count > 1) // project a's chats come before project b's
            QCOMPARE(service.details.at(1), u"Служебный 2"_s);
    }

    void applyCleanup()
    {
        const MockV2 demo = shippedDemo();
        const QJsonValue projects = stateJson(demo).value(u"projects"_s);
        const V2::CleanupApplyResponse r = demo.applyCleanup(u"service-chats"_s);
        QVERIFY(r.dryRun && !r.applied);
        QCOMPARE(r.message, u"Подставные данные: ничего не изменено"_s);
        const V2::CleanupResponse after = demo.cleanupSuggestions();
        QCOMPARE(r.wouldDo, QList<QString>{after.suggestions.at(1).will} + after.suggestions.at(1).details);
        QCOMPARE(r.wouldDo.size(), 6); // the will and the fixture's five service chats
        QVERIFY(after.suggestions.at(1).accepted);
        QVERIFY(!after.suggestions.at(0).accepted);
        demo.applyCleanup(u"service-chats"_s);
        // Accepting the same suggestion again does not record its id twice.
        QCOMPARE(stateJson(demo).value(u"cleanupAccepted"_s), QJsonValue(QJsonArray{u"service-chats"_s}));
        QCOMPARE(stateJson(demo).value(u"projects"_s), projects);
    }
};

QTEST_GUILESS_MAIN(TestMockV2Projects)
#include "tst_mock_v2_projects.moc"
