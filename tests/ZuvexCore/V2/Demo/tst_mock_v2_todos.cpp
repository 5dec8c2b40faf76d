/*
 * Checks how the MockV2 demo answers writes to to-dos, usage rules, project rules and background
 * processes: what it refuses, with which code and message, and what it changes. Table-driven slots
 * take their rows from the slot of the same name ending in _data; the others run a short series of
 * calls in which later checks depend on earlier ones. Demos are built inside the test that uses
 * them, so numbering and stored lists start afresh. Writes change state even through a const demo,
 * so tests read it back from the same object.
 */
#include "DemoCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

using Source = V2::TodoCreateRequest::Source;
using Kind = V2::TodoSource::Kind;

// Leaves place, due day and source unset unless a row passes them, so a row states just the fields
// it is about and the demo's defaults fill the rest.
V2::TodoCreateRequest request(QString title, std::optional<V2::TodoPlace> place = {}, std::optional<QString> due = {},
                              std::optional<Source> source = {})
{
    V2::TodoCreateRequest r(std::move(title));
    r.place = place;
    r.dueDate = std::move(due);
    r.source = std::move(source);
    return r;
}

// Builds a rule that is valid by default. The exceeded flag and current value 12 against threshold
// 10 are set on purpose: usageRules() checks that saving drops these two and keeps the threshold.
V2::UsageRule rule(QString id, V2::UsageRule::Scope scope = V2::UsageRule::Scope::day,
                   V2::UsageRule::Action action = V2::UsageRule::Action::push)
{
    V2::UsageRule r;
    r.id = std::move(id);
    r.title = u"Правило"_s;
    r.scope = scope;
    r.action = action;
    r.threshold = 10;
    r.exceeded = true;
    r.current = 12;
    return r;
}

// Shared by the create and move rows, which must refuse a bad day with the same words.
const QString dueText = u"для «до даты» нужна dueDate в виде ГГГГ-ММ-ДД"_s;

} // namespace

class TestMockV2Todos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The last column says whether checkPlace accepts the pair of place and day.
    void places_data()
    {
        QTest::addColumn<V2::TodoPlace>("place");
        QTest::addColumn<std::optional<QString>>("due");
        QTest::addColumn<bool>("passes");
        using P = V2::TodoPlace;
        QTest::newRow("scheduled, a day") << P::scheduled << std::optional<QString>(u"2026-10-20"_s) << true;
        // Begins with a valid day, yet is refused: the whole string has to be a plain day.
        QTest::newRow("scheduled, a date-time")
            << P::scheduled << std::optional<QString>(u"2026-10-20T12:00:00+03:00"_s) << false;
        QTest::newRow("scheduled, another form") << P::scheduled << std::optional<QString>(u"20.10.2026"_s) << false;
        // Has the right shape but names 30 February, so matching the pattern is not enough; the
        // day must exist.
        QTest::newRow("scheduled, a day that is not")
            << P::scheduled << std::optional<QString>(u"2026-02-30"_s) << false;
        QTest::newRow("scheduled, none") << P::scheduled << std::optional<QString>() << false;
        // Outside scheduled the day is not checked, so free text passes here.
        QTest::newRow("shelf, anything") << P::shelf << std::optional<QString>(u"когда-нибудь"_s) << true;
        QTest::newRow("now, none") << P::now << std::optional<QString>() << true;
        // The day is valid, so the refusal can come from the place alone.
        QTest::newRow("unknown") << P::unknown << std::optional<QString>(u"2026-10-20"_s) << false;
    }
    void places()
    {
        QFETCH(V2::TodoPlace, place);
        QFETCH(std::optional<QString>, due);
        QFETCH(bool, passes);
        // apiErrorOf yields an empty optional when the call throws no API error, which is how an
        // accepted pair is recognised.
        const auto error = apiErrorOf([&] { MockV2::checkPlace(place, due); });
        QCOMPARE(!error.has_value(), passes);
        if (error)
            QCOMPARE(error->error, u"bad_request"_s);
    }

    // Each row holds a call, the error code and the exact message. Rows with two faults at once,
    // such as a blank title for a project that does not exist, fix which check comes first: input
    // is judged before anything is looked up.
    void refusals_data()
    {
        // Columns have to exist before the first row is added, or QTest cannot match the row's
        // values to them.
        addFailureColumns();
        const QString bad = u"bad_request"_s;
        const QString nf = u"not_found"_s;
        // A title of whitespace counts as missing because it is trimmed first. The unknown project
        // would give not_found, so bad_request shows that the title is checked earlier.
        QTest::newRow("create: blank title before the project")
            << DemoAction([](auto& d) { d.createTodo(u"nope"_s, request(u" \n"_s)); }) << bad << u"нужно название"_s;
        QTest::newRow("create: unknown place before the project")
            << DemoAction([](auto& d) { d.createTodo(u"nope"_s, request(u"Х"_s, V2::TodoPlace::unknown)); }) << bad
            << u"место — now, next, scheduled или shelf"_s;
        QTest::newRow("create: scheduled with a date-time") << DemoAction([](auto& d) {
            d.createTodo(u"shop"_s, request(u"Х"_s, V2::TodoPlace::scheduled, u"2026-10-20T09:00:00Z"_s));
        }) << bad << dueText;
        // The source has a feature id but no session id. A chat needs the session, and the other
        // id does not make up for it; the next row is the mirror case.
        QTest::newRow("create: chat without session") << DemoAction([](auto& d) {
            d.createTodo(u"shop"_s, request(u"Х"_s, {}, {}, Source{Kind::chat, {}, u"f"_s}));
        }) << bad << u"у дела из разговора нужен source.sessionId"_s;
        QTest::newRow("create: feature without feature") << DemoAction([](auto& d) {
            d.createTodo(u"shop"_s, request(u"Х"_s, {}, {}, Source{Kind::feature, u"s"_s, {}}));
        }) << bad << u"у дела из фичи нужен source.featureId"_s;
        QTest::newRow("create: no project")
            << DemoAction([](auto& d) { d.createTodo(u"nope"_s, request(u"Х"_s)); }) << nf << u"проект не найден"_s;
        // Scheduled without a day is refused although the to-do does not exist either, so the
        // place is checked before the lookup.
        QTest::newRow("move: bad place before the lookup")
            << DemoAction([](auto& d) { d.moveTodo(u"nope"_s, V2::TodoPlace::scheduled, {}); }) << bad << dueText;
        QTest::newRow("move: no to-do") << DemoAction([](auto& d) { d.moveTodo(u"nope"_s, V2::TodoPlace::now, {}); })
                                        << nf << u"дело не найден"_s;
        QTest::newRow("touch: no to-do") << DemoAction([](auto& d) { d.touchTodo(u"nope"_s); }) << nf
                                         << u"дело не найден"_s;
        QTest::newRow("complete: no to-do")
            << DemoAction([](auto& d) { d.completeTodo(u"nope"_s); }) << nf << u"дело не найден"_s;
        // 0 and 366 are the nearest values outside the range 1 to 365; settings() covers the two
        // ends that are accepted.
        QTest::newRow("settings: 0") << DemoAction([](auto& d) { d.saveTodoSettings(0); }) << bad
                                     << u"порог — число дней от 1 до 365"_s;
        QTest::newRow("settings: 366") << DemoAction([](auto& d) { d.saveTodoSettings(366); }) << bad
                                       << u"порог — число дней от 1 до 365"_s;
        // The first rule is valid, so one unknown entry later in the list is enough to refuse the
        // whole list.
        QTest::newRow("rules: unknown action") << DemoAction([](auto& d) {
            d.saveUsageRules({rule(u"a"_s), rule(u"b"_s, V2::UsageRule::Scope::day, V2::UsageRule::Action::unknown)});
        }) << bad << u"незнакомое правило"_s;
        QTest::newRow("rules: unknown scope")
            << DemoAction([](auto& d) { d.saveUsageRules({rule(u"a"_s, V2::UsageRule::Scope::unknown)}); }) << bad
            << u"незнакомое правило"_s;
        // Ids must be unique within one list. Rules without an id are not caught by this, as
        // usageRules() shows.
        QTest::newRow("rules: repeated id") << DemoAction([](auto& d) {
            d.saveUsageRules({rule(u"a"_s), rule(u"a"_s)});
        }) << bad << u"id «a» повторяется"_s;
        QTest::newRow("rule: no text") << DemoAction([](auto& d) { d.addProjectRule(u"nope"_s, u" \n"_s, {}); }) << bad
                                       << u"нужен текст правила"_s;
        QTest::newRow("rule: no project") << DemoAction([](auto& d) { d.addProjectRule(u"nope"_s, u"Правило"_s, {}); })
                                          << nf << u"проект не найден"_s;
        QTest::newRow("pause: no process")
            << DemoAction([](auto& d) { d.pauseBackgroundProcess(u"nope"_s); }) << nf << u"процесс не найден"_s;
        QTest::newRow("resume: no process")
            << DemoAction([](auto& d) { d.resumeBackgroundProcess(u"nope"_s); }) << nf << u"процесс не найден"_s;
    }
    void refusals() { checkFailureRow(shippedDemo()); }

    // Numbers given out during a refused save are not taken back. The first rule has no id and
    // takes number 1, then the second fails on its action: the serial stays at 1 while the stored
    // rules are unchanged.
    void aRefusedRuleKeepsTheNumberItTook()
    {
        const MockV2 demo = shippedDemo();
        const QJsonValue rules = stateJson(demo).value(u"usage"_s);
        QVERIFY(apiErrorOf([&] {
            demo.saveUsageRules(
                {rule(QString()), rule(u"b"_s, V2::UsageRule::Scope::day, V2::UsageRule::Action::unknown)});
        }));
        QCOMPARE(serialOf(demo), 1);
        QCOMPARE(stateJson(demo).value(u"usage"_s), rules);
    }

    // The expected object lists just the fields a row cares about; createTodo() compares those
    // keys and ignores the others, apart from its extra check on dueDate.
    void createTodo_data()
    {
        QTest::addColumn<V2::TodoCreateRequest>("req");
        QTest::addColumn<QJsonObject>("expected");
        const QString today = u"2026-10-18"_s;
        // With nothing but a title the demo trims it, picks the place next, stamps both dates with
        // its own clock's day and labels the source as a task.
        QTest::newRow("defaults") << request(u"  Позвонить \n"_s)
                                  << QJsonObject{
                                         {u"id"_s, u"todo-1"_s},
                                         {u"projectId"_s, u"shop"_s},
                                         {u"title"_s, u"Позвонить"_s},
                                         {u"createdAt"_s, today},
                                         {u"touchedAt"_s, today},
                                         {u"place"_s, u"next"_s},
                                         {u"waitingForOwner"_s, false},
                                         {u"abandoned"_s, false},
                                         {u"source"_s, QJsonObject{{u"kind"_s, u"task"_s}, {u"label"_s, u"задача"_s}}}};
        // The session id is present but empty, which is accepted: the check asks whether it was
        // given, not whether it has text. The day is valid but the place is next, so it must be
        // dropped.
        V2::TodoCreateRequest other =
            request(u"Х"_s, V2::TodoPlace::next, u"2026-10-20"_s, Source{Kind::chat, QString(), {}});
        // Differs from the project passed to createTodo(), which is the one that wins.
        other.projectId = u"zuvex"_s;
        other.waitingForOwner = true;
        other.doneSummary = u"сделано"_s;
        QTest::newRow("a chat with an empty session, the request's own project ignored, date dropped")
            << other
            << QJsonObject{{u"projectId"_s, u"shop"_s},
                           {u"waitingForOwner"_s, true},
                           {u"doneSummary"_s, u"сделано"_s},
                           {u"source"_s,
                            QJsonObject{{u"kind"_s, u"chat"_s}, {u"label"_s, u"разговор"_s}, {u"sessionId"_s, u""_s}}}};
        QTest::newRow("scheduled keeps the day")
            << request(u"Х"_s, V2::TodoPlace::scheduled, u"2026-10-20"_s)
            << QJsonObject{{u"place"_s, u"scheduled"_s}, {u"dueDate"_s, u"2026-10-20"_s}};
        // A day that would be refused for scheduled is accepted here and then thrown away, since
        // shelf keeps no day.
        QTest::newRow("shelf with a bad day")
            << request(u"Х"_s, V2::TodoPlace::shelf, u"потом"_s) << QJsonObject{{u"place"_s, u"shelf"_s}};
        // The label is built from the title of the feature found by its id.
        QTest::newRow("from a feature") << request(u"Х"_s, {}, {}, Source{Kind::feature, {}, u"f-menu"_s})
                                        << QJsonObject{{u"source"_s,
                                                        QJsonObject{{u"kind"_s, u"feature"_s},
                                                                    {u"label"_s, u"фича «Новое меню на сайте»"_s},
                                                                    {u"featureId"_s, u"f-menu"_s}}}};
        // An unknown feature is no error: the id is kept and the label falls back to the bare
        // word.
        QTest::newRow("from a feature nobody has")
            << request(u"Х"_s, {}, {}, Source{Kind::feature, {}, u"f-x"_s})
            << QJsonObject{
                   {u"source"_s,
                    QJsonObject{{u"kind"_s, u"feature"_s}, {u"label"_s, u"фича"_s}, {u"featureId"_s, u"f-x"_s}}}};
    }
    void createTodo()
    {
        QFETCH(V2::TodoCreateRequest, req);
        QFETCH(QJsonObject, expected);
        const MockV2 demo = shippedDemo();
        const V2::Todo made = demo.createTodo(u"shop"_s, req);
        const QJsonObject json = encoded(made).toObject();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(json.value(it.key()), it.value());
        // A key that is absent from the expected object is not compared by the loop, so rows
        // without a due day get their own check that none was stored.
        if (!expected.contains(u"dueDate"_s))
            QVERIFY(!made.dueDate);
        // The new to-do is appended at the end of the unfiltered list, and what is stored equals
        // what was returned.
        QCOMPARE(demo.todos({}, {}).todos.last(), made);
        // The number counts up within one demo, so the second to-do gets 2 after the first took 1.
        QCOMPARE(demo.createTodo(u"shop"_s, request(u"Ещё"_s)).id, u"todo-2"_s);
    }

    // The steps build on each other in one demo, so the final list of ids reflects all of them.
    void moveTouchComplete()
    {
        const MockV2 demo = shippedDemo();
        const V2::Todo scheduled = demo.todo(u"t-shop-3"_s);
        // A day passed along with a place other than scheduled is dropped, and the move does not
        // count as a touch.
        V2::Todo moved = demo.moveTodo(u"t-shop-3"_s, V2::TodoPlace::now, u"2026-12-01"_s);
        QCOMPARE(moved.place, V2::TodoPlace::now);
        QCOMPARE(moved.dueDate, std::nullopt);
        QCOMPARE(moved.touchedAt, scheduled.touchedAt);
        moved = demo.moveTodo(u"t-shop-3"_s, V2::TodoPlace::scheduled, u"2026-12-01"_s);
        QCOMPARE(moved.dueDate, std::optional<QString>(u"2026-12-01"_s));

        // Touching clears the abandoned flag and moves touchedAt to the demo's day, while
        // createdAt stays.
        const V2::Todo touched = demo.touchTodo(u"t-dacha-1"_s);
        QVERIFY(!touched.abandoned);
        QCOMPARE(touched.touchedAt, u"2026-10-18"_s);
        QCOMPARE(touched.createdAt, u"2026-09-20"_s);

        // Completing removes the to-do from the list and keeps the order of the rest, so a second
        // attempt finds nothing.
        demo.completeTodo(u"t-shop-2"_s);
        QStringList ids;
        for (const auto& t : demo.todos({}, {}).todos)
            ids.append(t.id);
        QCOMPARE(ids, (QStringList{u"t-shop-1"_s, u"t-shop-3"_s, u"t-zuvex-1"_s, u"t-dacha-1"_s}));
        // The stand-by error turns a missing failure into a readable mismatch instead of a read
        // from an empty optional.
        QCOMPARE(
            apiErrorOf([&] { demo.completeTodo(u"t-shop-2"_s); }).value_or(V2::APIError(u"(no failure)"_s)).message,
            std::optional<QString>(u"дело не найден"_s));
    }

    // Both ends of the range are accepted, and a later read returns the value saved last.
    void settings()
    {
        const MockV2 demo = shippedDemo();
        QCOMPARE(demo.todoSettings().abandonDays, 7);
        QCOMPARE(demo.saveTodoSettings(1).abandonDays, 1);
        QCOMPARE(demo.saveTodoSettings(365).abandonDays, 365);
        QCOMPARE(demo.todoSettings().abandonDays, 365);
    }

    void usageRules()
    {
        const MockV2 demo = shippedDemo();
        QCOMPARE(demo.usageRules().rules, demo.fixtures().usage.rules);
        // The serial is the last number used, so after 4 the next id made is rule-5.
        setSerial(demo, 4);
        // Empty ids are filled with fresh numbers and do not clash with each other. A single space
        // is not empty: it is kept as it is and takes no number, hence rule-5, a space, rule-6.
        const auto saved = demo.saveUsageRules({rule(QString()), rule(u" "_s), rule(QString())}).rules;
        QCOMPARE(saved.at(0).id, u"rule-5"_s);
        QCOMPARE(saved.at(1).id, u" "_s);
        QCOMPARE(saved.at(2).id, u"rule-6"_s);
        for (const auto& r : saved) {
            QVERIFY(!r.exceeded && !r.current);
            QCOMPARE(r.threshold, 10.0);
        }
        // Usage reports the saved rules in place of the shipped ones, while its other figures,
        // such as the week, stay.
        QCOMPARE(demo.usage().rules, saved);
        QCOMPARE(demo.usage().week, demo.fixtures().usage.week);
        // An empty list is a valid save and clears the rules rather than restoring the shipped
        // ones.
        QVERIFY(demo.saveUsageRules({}).rules.isEmpty());
        QVERIFY(demo.usageRules().rules.isEmpty());
    }

    // Rules added without a heading collect in one section, which is made when the first of them
    // arrives.
    void projectRules()
    {
        const MockV2 demo = shippedDemo();
        const V2::ProjectRules before = demo.project(u"dacha"_s).rules;
        demo.addProjectRule(u"dacha"_s, u"  Поливать утром \n"_s, {});
        const V2::ProjectRules twice = demo.addProjectRule(u"dacha"_s, u"Не трогать насос"_s, {}).rules;
        // Two lines are counted for two rules; the heading of the new section adds none.
        QCOMPARE(twice.lineCount, before.lineCount + 2);
        QCOMPARE(twice.sections.size(), 1);
        const V2::RulesSection& s = twice.sections.at(0);
        QCOMPARE(s.heading, u"Правила"_s);
        // The excerpt stays with the first rule after a second one joins the section.
        QCOMPARE(s.excerpt, u"Поливать утром"_s);
        QCOMPARE(s.level, 2);
        QCOMPARE(s.body, std::optional<QString>(u"- Поливать утром\n- Не трогать насос"_s));
        QCOMPARE(s.items, std::optional(QList<QString>{u"Поливать утром"_s, u"Не трогать насос"_s}));
        QCOMPARE(demo.project(u"dacha"_s).rules, twice);
        // Headings are compared by letter case, so the lower-case spelling opens a second section
        // instead of joining the first.
        const V2::ProjectRules other = demo.addProjectRule(u"dacha"_s, u"Х"_s, u"правила"_s).rules;
        QCOMPARE(other.sections.size(), 2);
        QCOMPARE(other.sections.at(1).heading, u"правила"_s);
        // A section from the file gets the line appended to its body.
        const V2::ProjectRules shop = demo.addProjectRule(u"shop"_s, u"Фото без водяных знаков"_s, {}).rules;
        QVERIFY(shop.sections.at(0).body->endsWith(u"\n- Фото без водяных знаков"_s));
        QCOMPARE(shop.file, std::optional<QString>(u"CLAUDE.md"_s));
    }

    void background()
    {
        const MockV2 demo = shippedDemo();
        V2::BackgroundProcess before = demo.backgroundProcess(u"bg-build"_s);
        V2::BackgroundActionResponse r = demo.resumeBackgroundProcess(u"bg-build"_s);
        QCOMPARE(r.process.status, V2::BackgroundStatus::running);
        QCOMPARE(r.process.pausedAt, std::nullopt);
        QVERIFY(r.commands.isEmpty() && r.dryRun);
        // Resuming changes the status and nothing else, so the earlier copy with that one field
        // adjusted must equal the answer.
        before.status = V2::BackgroundStatus::running;
        QCOMPARE(r.process, before);
        r = demo.pauseBackgroundProcess(u"bg-links"_s);
        QCOMPARE(r.process.status, V2::BackgroundStatus::paused);
        // The stamp comes from the demo's clock, written in UTC to the second.
        QCOMPARE(r.process.pausedAt, std::optional<QString>(u"2026-10-18T09:41:07Z"_s));
        QCOMPARE(demo.backgroundProcess(u"bg-links"_s), r.process);
    }

    // Pausing a paused process is not refused; it replaces the stamp.
    void pausingAgainStampsAnew()
    {
        QDateTime at = fixedNow();
        // The clock reads the local variable by reference, so moving it later moves the demo's
        // time. The variable is declared first and therefore outlives the demo.
        const MockV2 demo(MockV2::loadFixtures(), [&at] { return at; });
        demo.pauseBackgroundProcess(u"bg-links"_s);
        // 61 seconds shift both minutes and seconds: 09:41:07 becomes 09:42:08.
        at = at.addSecs(61);
        QCOMPARE(demo.pauseBackgroundProcess(u"bg-links"_s).process.pausedAt,
                 std::optional<QString>(u"2026-10-18T09:42:08Z"_s));
    }
};

// No GUI application is created. The moc include that follows is needed because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMockV2Todos)
#include "tst_mock_v2_todos.moc"
