/*
 * Covers the usage and today documents in three ways: the texts of their enums, the JSON round
 * trip with its error paths, and the behaviour of the decoded values. Both large fixtures embed
 * the same week object, which is also decoded alone for comparison. Table rows change one or more
 * values by dotted path and expect a normalised document or an exact error; the tests after them
 * check fields, the identity of a running task, rules built in code, and equality that depends on
 * order.
 */
#include "ZuvexCore/V2/Models/Today.h"
#include "ZuvexCore/V2/Models/Usage.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;
using namespace zuvex::V2;

namespace {

// Has to stand above `usage` and `today`: constants in one source file are initialised from top to
// bottom, and both of those append this one.
const QByteArray week = R"({"startsOn": "2026-03-09", "usedPercent": 41.5, "elapsedPercent": 57.1,
  "resetAt": "2026-03-16T00:00:00Z"})";

// The second entries leave out what is optional: usedPercent, consoleUrl and resetAt of a
// subscription, percent of a day, projectId of a project, link of an item, and the last four
// members of a rule. The raw string keeps the backslashes in `\/`, so the JSON parser sees the
// escape and turns it into a plain slash. A subscription's resetAt is free text, unlike the
// timestamp in `week`.
const QByteArray usage = R"({
  "week": )" + week + R"(,
  "subscriptions": [
    {"id": "s-1", "provider": "claude", "title": "Max", "role": "primary", "kind": "subscription",
     "usedPercent": 41.5, "note": "", "consoleUrl": "https:\/\/example.org\/usage", "resetAt": "пн 03:00"},
    {"id": "s-2", "provider": "openai", "title": "Ключ", "role": "extra", "kind": "apiKey", "note": "запас"}],
  "days": [{"date": "2026-03-09", "weekday": "пн", "percent": 12}, {"date": "2026-03-10", "weekday": "вт"}],
  "projects": [
    {"projectId": "p-shop", "name": "Магазин", "color": "orvel", "percent": 30,
     "items": [{"label": "вход", "kind": "session", "percent": 20,
                "link": {"screen": "session", "projectId": "p-shop", "sessionId": "se-1"}},
               {"label": "сборка", "kind": "background", "percent": 10}]},
    {"name": "Прочее", "color": "rest", "percent": 11.5, "items": []}],
  "rules": [
    {"id": "r-1", "title": "Неделя", "subtitle": "80%", "enabled": true, "scope": "subscription",
     "action": "pushAndPause", "threshold": 80, "target": "s-1", "exceeded": false, "current": 41.5},
    {"id": "r-2", "title": "День", "subtitle": "", "enabled": false, "scope": "day", "action": "mail"}]
})";

// The second waiting entry has no projectId, urgent or since, which decodesTheFields() uses to
// tell an unset flag from a false one.
const QByteArray today = R"({
  "generatedAt": "2026-03-14T09:30:00Z",
  "waiting": [{"id": "w-1", "kind": "review", "title": "Вход", "subtitle": "готово к проверке",
               "projectId": "p-shop", "actionLabel": "Проверить", "link": {"screen": "feature", "featureId": "f-1"},
               "urgent": true, "since": "2026-03-14T08:00:00Z"},
              {"id": "w-2", "kind": "mail", "title": "Счёт", "subtitle": "", "actionLabel": "Открыть",
               "link": {"screen": "mail", "messageId": "m-1"}}],
  "running": [{"featureId": "f-1", "taskId": "t-1", "projectId": "p-shop", "title": "Форма",
               "featureTitle": "Вход", "minutes": 14, "costPercent": 2.5}],
  "shelf": {"total": 9, "waitingForOwner": 2, "abandoned": 1, "oldestCreatedAt": "2026-01-02T10:00:00Z"},
  "background": {"running": 1, "sleeping": 3, "paused": 0, "broken": 1},
  "week": )" + week + "}";

} // namespace

class TestV2UsageModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts are one space-separated string per enum, with `unknown` last in each.
    // Adding, renaming or moving an enum value means changing its row here too.
    void rawValuesInOrder_data()
    {
        addRawValueColumns();
        QTest::newRow("provider") << rawValues<Subscription::Provider>() << u"claude openai kimi gemini anthropic unknown"_s;
        QTest::newRow("role") << rawValues<Subscription::Role>() << u"primary spare extra unknown"_s;
        QTest::newRow("subscription kind") << rawValues<Subscription::Kind>() << u"subscription apiKey unknown"_s;
        QTest::newRow("item kind") << rawValues<UsageItem::Kind>() << u"session background other unknown"_s;
        QTest::newRow("scope") << rawValues<UsageRule::Scope>() << u"project background session subscription day unknown"_s;
        QTest::newRow("action") << rawValues<UsageRule::Action>() << u"push pushAndPause move mail unknown"_s;
        QTest::newRow("waiting kind") << rawValues<WaitingKind>() << u"review decision shelf question permission mail unknown"_s;
    }
    void rawValuesInOrder() { checkRawValues(); }

    void coding_data()
    {
        addCodingColumns();
        const QString u = u"Usage"_s;
        codes("usage", u, usage);
        codes("unknown provider", u, withValue(usage, u"subscriptions.0.provider"_s, u"mistral"_s),
              withValue(usage, u"subscriptions.0.provider"_s, u"unknown"_s));
        // Differs from a known provider by one capital letter and still becomes `unknown`.
        codes("capitalised provider", u, withValue(usage, u"subscriptions.0.provider"_s, u"Claude"_s),
              withValue(usage, u"subscriptions.0.provider"_s, u"unknown"_s));
        // A null optional inside a list entry is dropped on encoding; the entry itself stays.
        codes("null usedPercent", u, withValue(usage, u"subscriptions.0.usedPercent"_s, QJsonValue::Null),
              without(usage, u"subscriptions.0.usedPercent"_s));
        codes("unknown scope", u, withValue(usage, u"rules.1.scope"_s, u"week"_s),
              withValue(usage, u"rules.1.scope"_s, u"unknown"_s));
        // Three separate enums fall back within one document, so one unknown word does not stop
        // the others from being read. "apikey" misses "apiKey" by letter case alone.
        codes("unknown role, kind and item kind", u,
              withValue(withValue(withValue(usage, u"subscriptions.1.role"_s, u"main"_s),
                                  u"subscriptions.1.kind"_s, u"apikey"_s),
                        u"projects.0.items.1.kind"_s, u"cron"_s),
              withValue(withValue(withValue(usage, u"subscriptions.1.role"_s, u"unknown"_s),
                                  u"subscriptions.1.kind"_s, u"unknown"_s),
                        u"projects.0.items.1.kind"_s, u"unknown"_s));
        codes("null link", u, withValue(usage, u"projects.0.items.0.link"_s, QJsonValue::Null),
              without(usage, u"projects.0.items.0.link"_s));
        codes("unknown colour", u, withValue(usage, u"projects.1.color"_s, u"magenta"_s),
              withValue(usage, u"projects.1.color"_s, u"unknown"_s));
        fails("subscription without note", u, without(usage, u"subscriptions.1.note"_s),
              u"subscriptions[1].note: missing"_s);
        fails("day without weekday", u, without(usage, u"days.1.weekday"_s), u"days[1].weekday: missing"_s);
        fails("project without items", u, without(usage, u"projects.1.items"_s), u"projects[1].items: missing"_s);
        // An empty object is not taken for an empty list.
        fails("items as object", u, withValue(usage, u"projects.1.items"_s, QJsonObject()),
              u"projects[1].items: expected an array"_s);
        fails("percent as text", u, withValue(usage, u"projects.0.percent"_s, u"30"_s),
              u"projects[0].percent: expected a number"_s);
        // The deepest path in this table: each level, list index or member, puts its own part in
        // front, giving `projects[0].items[0].link.screen`.
        fails("link without screen", u, without(usage, u"projects.0.items.0.link.screen"_s),
              u"projects[0].items[0].link.screen: missing"_s);
        fails("no rules", u, without(usage, u"rules"_s), u"rules: missing"_s);
        fails("rule enabled as text", u, withValue(usage, u"rules.0.enabled"_s, u"yes"_s),
              u"rules[0].enabled: expected a bool"_s);
        fails("week without resetAt", u, without(usage, u"week.resetAt"_s), u"week.resetAt: missing"_s);

        const QString t = u"Today"_s;
        codes("today", t, today);
        codes("nothing waits or runs", t, withValue(withValue(today, u"waiting"_s, QJsonArray()), u"running"_s, QJsonArray()));
        codes("shelf with null oldest", t, withValue(today, u"shelf.oldestCreatedAt"_s, QJsonValue::Null),
              without(today, u"shelf.oldestCreatedAt"_s));
        codes("unknown waiting kind", t, withValue(today, u"waiting.1.kind"_s, u"invoice"_s),
              withValue(today, u"waiting.1.kind"_s, u"unknown"_s));
        // A key the record does not know is ignored and not written back, so the expected document
        // is `today` without the extra id.
        codes("running task with an id key", t, withValue(today, u"running.0.id"_s, u"x-9"_s), today);
        // minutes may be absent, unlike costPercent, whose removal further down is an error.
        codes("running task without minutes", t, without(today, u"running.0.minutes"_s));
        fails("no background", t, without(today, u"background"_s), u"background: missing"_s);
        fails("background lacks broken", t, without(today, u"background.broken"_s), u"background.broken: missing"_s);
        fails("shelf without abandoned", t, without(today, u"shelf.abandoned"_s), u"shelf.abandoned: missing"_s);
        fails("count as text", t, withValue(today, u"shelf.total"_s, u"9"_s), u"shelf.total: expected a number"_s);
        fails("waiting without link", t, without(today, u"waiting.0.link"_s), u"waiting[0].link: missing"_s);
        fails("running without cost", t, without(today, u"running.0.costPercent"_s),
              u"running[0].costPercent: missing"_s);
        fails("no week", t, without(today, u"week"_s), u"week: missing"_s);
    }
    void coding()
    {
        checkCoding({
            {u"Usage"_s, decodeAndEncode<Usage>},
            {u"Today"_s, decodeAndEncode<Today>},
        });
    }

    void decodesTheFields()
    {
        const auto u = json::decodeBytes<Usage>(usage);
        QCOMPARE(u.subscriptions[1].provider, Subscription::Provider::openai);
        QCOMPARE(u.subscriptions[1].kind, Subscription::Kind::apiKey);
        // The subscription has no usedPercent, which must stay distinguishable from zero percent
        // used.
        QCOMPARE(u.subscriptions[1].usedPercent, std::nullopt);
        QCOMPARE(u.days[1].percent, std::nullopt);
        QCOMPARE(u.projects[1].projectId, std::nullopt);
        QCOMPARE(u.projects[0].items[0].link->sessionId, u"se-1"_s);
        QCOMPARE(u.rules[0].action, UsageRule::Action::pushAndPause);
        QCOMPARE(u.rules[0].scope, UsageRule::Scope::subscription);

        const auto t = json::decodeBytes<Today>(today);
        QCOMPARE(t.waiting[0].kind, WaitingKind::review);
        // Without the key the flag is unset, not false.
        QCOMPARE(t.waiting[1].urgent, std::nullopt);
        QCOMPARE(t.background.sleeping, 3);
        // The week inside the larger document must equal the same text decoded by itself.
        QCOMPARE(t.week, json::decodeBytes<UsageWeek>(week));
    }

    // The identity comes from taskId: an `id` of x-9 in the JSON does not replace t-1. It stays
    // the same as the figures change, while equality compares those figures too.
    void runningTaskIsKnownByItsTaskId()
    {
        // `auto` copies the entry, so it outlives the temporary Today it was taken from.
        const auto task = json::decodeBytes<Today>(withValue(today, u"running.0.id"_s, u"x-9"_s)).running[0];
        QCOMPARE(task.id(), u"t-1"_s);
        RunningTask later = task;
        // Moving from 14 to 15 minutes gives the same task with different content, so id() agrees
        // and the comparison does not.
        later.minutes = 15;
        QCOMPARE(later.id(), task.id());
        QVERIFY(later != task);
    }

    void ruleBuiltFromItsEightFields()
    {
        // The initialiser is positional: swapping members in UsageRule could silently change what
        // these values mean. exceeded and current come last and are left out.
        const UsageRule rule{u"r-9"_s, u"Проект"_s, u"50%"_s, true, UsageRule::Scope::project,
                             UsageRule::Action::push, 50.0, u"p-shop"_s};
        // Applied to an optional, `!` asks whether it holds a value, so exceeded set to false
        // would fail here.
        QVERIFY(!rule.exceeded && !rule.current);
        const QJsonValue encoded = json::encode(rule);
        // Neither unset member appears as a key, and the threshold 50.0 equals the JSON number 50.
        QCOMPARE(encoded, parseJson(R"({"id": "r-9", "title": "Проект", "subtitle": "50%", "enabled": true,
                                        "scope": "project", "action": "push", "threshold": 50, "target": "p-shop"})"));
        QCOMPARE(json::decode<UsageRule>(encoded), rule);
        // Stops two members earlier, so threshold and target are unset as well and six keys
        // remain. The empty title and subtitle are still written because they are required.
        const UsageRule bare{u"r-0"_s, u""_s, u""_s, false, UsageRule::Scope::day, UsageRule::Action::mail};
        QCOMPARE(json::encode(bare).toObject().keys(),
                 (QStringList{u"action"_s, u"enabled"_s, u"id"_s, u"scope"_s, u"subtitle"_s, u"title"_s}));
    }

    void rulesOrderCounts()
    {
        const auto u = json::decodeBytes<Usage>(usage);
        Usage swapped = u;
        swapped.rules.swapItemsAt(0, 1);
        QVERIFY(swapped != u);
        // Swapping the same pair again restores the order, so position was the only difference.
        swapped.rules.swapItemsAt(0, 1);
        QCOMPARE(swapped, u);
    }
};

QTEST_GUILESS_MAIN(TestV2UsageModels)
#include "tst_v2_usage_models.moc"
