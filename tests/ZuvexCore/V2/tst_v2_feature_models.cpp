/*
 * Checks the JSON coding of a feature, the deepest V2 record tested here, with its card, tasks,
 * plan, checks and messages. The rows of coding_data() each edit one of two samples, a full one
 * and a bare one, and coding() runs them through decoding and encoding. Further slots compare
 * decoded values with the sample and make sure that a change deep in the record breaks equality.
 * Both samples double as expected output, so they must stay in the form the encoder gives back.
 */
#include "ZuvexCore/V2/Models/Feature.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2FeatureModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coding_data();
    void coding();
    void featureHoldsItsValues();
    void everyFieldCountsForEquality();
};

namespace {

// Lists hold entries with and without their optional keys: the first task has no runningMinutes,
// the second check no imageKey and the second file no dir. Rows address entries by index, so their
// order must stay as it is.
const QByteArray feature = R"({
  "id": "f-7", "projectId": "p-shop", "direction": "витрина", "title": "Скидки в корзине",
  "state": "inProgress", "costPercent": 12.5, "daysInWork": 3, "contextK": 84.2, "contextLimitK": 150,
  "previewPath": "/preview/f-7.png",
  "card": {"goal": "Скидка по промокоду", "decided": ["только один код на заказ"],
           "questions": ["копить ли бонусы?"], "forbidden": ["менять схему БД"]},
  "tasks": [
    {"id": "f-7-0", "title": "Модель промокода", "status": "done", "costPercent": 4, "model": "opus",
     "sessionId": "s-90"},
    {"id": "f-7-1", "title": "Поле в корзине", "status": "running", "costPercent": 0.8, "model": "sonnet",
     "runningMinutes": 17, "sessionId": "s-91"}],
  "plan": {"estimatePercent": 6.5, "items": [
    {"title": "Тесты корзины", "brief": "Покрыть тестами расчёт скидки", "briefSizeK": 0.01, "model": "haiku",
     "files": [{"name": "cart.py", "dir": "shop/cart"}, {"name": "README.md"}], "extras": ["прогнать линтер"]}]},
  "checks": [
    {"title": "Код применяется", "how": "ввести SALE10", "imageKey": "chk-0", "verdict": "ok"},
    {"title": "Второй код отклоняется", "how": "", "verdict": "pending"}],
  "messages": [
    {"role": "owner", "text": "Давай без бонусов"},
    {"role": "agent", "text": "Принято"},
    {"role": "system", "text": "План обновлён"}],
  "note": "после релиза 2.3",
  "leadSessionId": "s-90"
})";

// Has the required keys only. Empty lists and texts are written out, because a missing one would
// be an error, while plan, note, previewPath and leadSessionId are absent.
const QByteArray bareFeature = R"({
  "id": "f-8", "projectId": "p-shop", "direction": "", "title": "Новая", "state": "discussing",
  "costPercent": 0, "daysInWork": 0, "contextK": 0, "contextLimitK": 150,
  "card": {"goal": "", "decided": [], "questions": [], "forbidden": []},
  "tasks": [], "checks": [], "messages": []
})";

// Gives the output expected when the enum text at path is not a listed one: the full sample with
// "unknown" in that place. Meant for paths of enum fields; a plain text field would come back
// unchanged.
QByteArray unknownAt(const QString& path)
{
    return withValue(feature, path, u"unknown"_s);
}

} // namespace

// Rows run from accepted input to failures. A bad enum text is accepted as unknown wherever it
// stands, while a missing key or a value of the wrong JSON type fails the whole feature.
void TestV2FeatureModels::coding_data()
{
    addCodingColumns();
    const QString f = u"Feature"_s;
    codes("feature", f, feature);
    codes("feature with empty lists and no optionals", f, bareFeature);
    // The four nested calls add one null each to the bare sample, and encoding must give the bare
    // sample back with none of them.
    codes("null optionals are absent", f,
          withValue(withValue(withValue(withValue(bareFeature, u"plan"_s, QJsonValue::Null), u"note"_s, QJsonValue::Null),
                              u"previewPath"_s, QJsonValue::Null),
                    u"leadSessionId"_s, QJsonValue::Null),
          bareFeature);
    // Only the exact raw value inProgress counts, so the spelling with an underscore is unknown.
    codes("unknown state", f, withValue(feature, u"state"_s, u"in_progress"_s), unknownAt(u"state"_s));
    codes("unknown task status", f, withValue(feature, u"tasks.1.status"_s, u"Running"_s),
          unknownAt(u"tasks.1.status"_s));
    codes("unknown task model", f, withValue(feature, u"tasks.0.model"_s, u"gpt"_s), unknownAt(u"tasks.0.model"_s));
    codes("unknown planned model", f, withValue(feature, u"plan.items.0.model"_s, u""_s),
          unknownAt(u"plan.items.0.model"_s));
    codes("unknown verdict", f, withValue(feature, u"checks.1.verdict"_s, u"later"_s), unknownAt(u"checks.1.verdict"_s));
    codes("unknown role", f, withValue(feature, u"messages.2.role"_s, u"bot"_s), unknownAt(u"messages.2.role"_s));
    codes("runningMinutes null", f, withValue(feature, u"tasks.1.runningMinutes"_s, QJsonValue::Null),
          without(feature, u"tasks.1.runningMinutes"_s));
    // Null in a record inside a list inside the optional plan is treated like null at the top: the
    // key is dropped.
    codes("file without dir", f, withValue(feature, u"plan.items.0.files.0.dir"_s, QJsonValue::Null),
          without(feature, u"plan.items.0.files.0.dir"_s));
    // A plan with no items is still a plan; it must come back with its estimate and an empty list,
    // not vanish like a null one.
    codes("plan with no items", f, withValue(feature, u"plan.items"_s, QJsonArray()));
    fails("no tasks", f, without(feature, u"tasks"_s), u"tasks: missing"_s);
    fails("card without forbidden", f, without(feature, u"card.forbidden"_s), u"card.forbidden: missing"_s);
    fails("state null", f, withValue(feature, u"state"_s, QJsonValue::Null), u"state: expected a string"_s);
    fails("role as number", f, withValue(feature, u"messages.0.role"_s, 0), u"messages[0].role: expected a string"_s);
    fails("verdict as bool", f, withValue(feature, u"checks.0.verdict"_s, true), u"checks[0].verdict: expected a string"_s);
    // daysInWork takes whole numbers only, whereas contextK in the same sample is 84.2.
    fails("fractional days", f, withValue(feature, u"daysInWork"_s, 3.5), u"daysInWork: expected an integer"_s);
    fails("context as text", f, withValue(feature, u"contextK"_s, u"84"_s), u"contextK: expected a number"_s);
    fails("task without model", f, without(feature, u"tasks.0.model"_s), u"tasks[0].model: missing"_s);
    fails("plan without estimate", f, without(feature, u"plan.estimatePercent"_s), u"plan.estimatePercent: missing"_s);
    fails("planned task without files", f, without(feature, u"plan.items.0.files"_s),
          u"plan.items[0].files: missing"_s);
    // The error names each step down, with the index of both lists, so that the second file of the
    // first planned task can be found.
    fails("file without name", f, without(feature, u"plan.items.0.files.1.name"_s),
          u"plan.items[0].files[1].name: missing"_s);
    // Entries in a list of texts are checked one by one, and the error path ends with the index of
    // the bad one.
    fails("extra not text", f, withValue(feature, u"plan.items.0.extras.0"_s, 1),
          u"plan.items[0].extras[0]: expected a string"_s);
    // Null stands for absent in an optional field, but a list entry of plain text has no absent
    // form, so here it is an error.
    fails("a decided item null", f, withValue(feature, u"card.decided.0"_s, QJsonValue::Null),
          u"card.decided[0]: expected a string"_s);
    fails("check without how", f, without(feature, u"checks.1.how"_s), u"checks[1].how: missing"_s);
    fails("message without text", f, without(feature, u"messages.1.text"_s), u"messages[1].text: missing"_s);
}

// Only one type is tested, but the rows still name it, so the map is needed to find its function.
void TestV2FeatureModels::coding()
{
    static const QHash<QString, Coder> coders = {{u"Feature"_s, &decodeAndEncode<V2::Feature>}};
    checkCoding(coders);
}

// Compares single fields with the sample, which a round trip cannot replace: a value put in the
// wrong field and read back from there would pass unseen.
void TestV2FeatureModels::featureHoldsItsValues()
{
    const auto f = json::decode<V2::Feature>(parseJson(feature));
    QCOMPARE(f.state, V2::FeatureState::inProgress);
    QCOMPARE(f.contextLimitK, 150.0);
    QCOMPARE(f.tasks.size(), 2);
    // The first task has no running time and the second has 17, so the absence is not carried from
    // one entry to the next.
    QCOMPARE(f.tasks[0].runningMinutes, std::nullopt);
    QCOMPARE(f.tasks[1].runningMinutes, 17);
    QCOMPARE(f.tasks[1].status, V2::FeatureTaskStatus::running);
    QCOMPARE(f.plan->items.value(0).model, V2::ModelFamily::haiku);
    // Taken out as a list so that its size can be checked before at(1), which must not be called
    // beyond the end.
    const QList<V2::PlanFile> files = f.plan->items.value(0).files;
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(1).name, u"README.md"_s);
    QCOMPARE(files.at(1).dir, std::nullopt);
    QCOMPARE(f.checks.value(1).imageKey, std::nullopt);
    QCOMPARE(f.checks.value(1).verdict, V2::CheckVerdict::pending);
    QCOMPARE(f.messages.value(2).role, V2::MessageRole::system);
}

// Changes a copy in one place at a time and expects it to differ from the original, once at the
// top level and once deep in the plan.
void TestV2FeatureModels::everyFieldCountsForEquality()
{
    const auto f = json::decode<V2::Feature>(parseJson(feature));
    auto other = f;
    QCOMPARE(other, f);
    other.leadSessionId = u"s-91"_s; // the one field replaced in place
    QVERIFY(other != f);
    // Starts again from an equal copy; otherwise the changed leadSessionId would make the next
    // check pass by itself.
    other = f;
    // README.md has no dir in the sample, so this sets an empty text against an absent one, four
    // levels down, and the two must not be equal.
    other.plan->items[0].files[1].dir = u""_s;
    QVERIFY(other != f);
}

QTEST_GUILESS_MAIN(TestV2FeatureModels)
#include "tst_v2_feature_models.moc"
