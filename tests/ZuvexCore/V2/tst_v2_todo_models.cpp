#include "ZuvexCore/V2/Models/Decision.h"
#include "ZuvexCore/V2/Models/Todo.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2TodoModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coding_data();
    void coding();
    void todoHoldsItsValues();
};

namespace {

const QByteArray todo = R"({
  "id": "todo-12", "projectId": "p-shop", "title": "Проверить возвраты", "createdAt": "2026-03-02",
  "touchedAt": "2026-03-10", "doneSummary": "собраны логи", "leftSummary": "написать сценарий",
  "place": "scheduled", "dueDate": "2026-03-20", "waitingForOwner": true, "abandoned": false,
  "source": {"kind": "chat", "label": "разговор", "sessionId": "s-41"}
})";

// Leaves out both summaries and dueDate. Its source links to a feature instead of a session, so
// between them the two fixtures cover both kinds of link.
const QByteArray bareTodo = R"({
  "id": "todo-13", "projectId": "p-shop", "title": "Почистить логи", "createdAt": "2026-03-02",
  "touchedAt": "2026-03-02", "place": "shelf", "waitingForOwner": false, "abandoned": true,
  "source": {"kind": "feature", "label": "фича «Скидки»", "featureId": "f-7"}
})";

const QByteArray decision = R"({
  "id": "d-3", "projectId": "p-shop", "title": "Какой платёжный шлюз?", "dueText": "до пятницы",
  "why": "нужен договор", "details": "два варианта", "options": ["ЮKassa", "CloudPayments"],
  "urgent": true, "answered": true, "answer": "ЮKassa"
})";

} // namespace

void TestV2TodoModels::coding_data()
{
    addCodingColumns();
    const QString t = u"Todo"_s;
    codes("todo", t, todo);
    codes("todo without its optionals", t, bareTodo);
    // Null counts as absent at the top level and inside `source` alike, and none of the three keys
    // is written back.
    codes("todo with null optionals", t,
          withValue(withValue(withValue(bareTodo, u"dueDate"_s, QJsonValue::Null), u"doneSummary"_s, QJsonValue::Null),
                    u"source.sessionId"_s, QJsonValue::Null),
          bareTodo);
    codes("unknown place", t, withValue(todo, u"place"_s, u"later"_s), withValue(todo, u"place"_s, u"unknown"_s));
    codes("unknown source kind", t, withValue(todo, u"source.kind"_s, u"mail"_s),
          withValue(todo, u"source.kind"_s, u"unknown"_s));
    fails("todo without source", t, without(todo, u"source"_s), u"source: missing"_s);
    fails("source without label", t, without(todo, u"source.label"_s), u"source.label: missing"_s);
    fails("place as number", t, withValue(todo, u"place"_s, 2), u"place: expected a string"_s);
    fails("kind null", t, withValue(todo, u"source.kind"_s, QJsonValue::Null), u"source.kind: expected a string"_s);
    // Flags are not converted from look-alikes: the text "false" and the number 1 are both errors.
    fails("flag as text", t, withValue(todo, u"abandoned"_s, u"false"_s), u"abandoned: expected a bool"_s);
    fails("flag as number", t, withValue(todo, u"waitingForOwner"_s, 1), u"waitingForOwner: expected a bool"_s);
    fails("flag missing", t, without(todo, u"waitingForOwner"_s), u"waitingForOwner: missing"_s);
    fails("touchedAt null", t, withValue(todo, u"touchedAt"_s, QJsonValue::Null), u"touchedAt: expected a string"_s);

    const QString d = u"Decision"_s;
    codes("decision", d, decision);
    // An empty options list is valid and is kept as an empty array, whereas removing the key, as a
    // later row does, is an error.
    codes("open decision without options", d,
          without(withValue(withValue(decision, u"options"_s, QJsonArray()), u"answered"_s, false), u"answer"_s));
    codes("answer null", d, withValue(decision, u"answer"_s, QJsonValue::Null), without(decision, u"answer"_s));
    fails("decision without options", d, without(decision, u"options"_s), u"options: missing"_s);
    // `options.1` replaces the second option, "CloudPayments", and the error gives the same
    // zero-based index.
    fails("option not text", d, withValue(decision, u"options.1"_s, 2), u"options[1]: expected a string"_s);
    fails("urgent missing", d, without(decision, u"urgent"_s), u"urgent: missing"_s);
}

void TestV2TodoModels::coding()
{
    // The strings have to match the model names given to the rows in coding_data().
    static const QHash<QString, Coder> coders = {
        {u"Todo"_s, &decodeAndEncode<V2::Todo>},
        {u"Decision"_s, &decodeAndEncode<V2::Decision>},
    };
    checkCoding(coders);
}

void TestV2TodoModels::todoHoldsItsValues()
{
    const auto t = json::decode<V2::Todo>(parseJson(todo));
    QCOMPARE(t.place, V2::TodoPlace::scheduled);
    QCOMPARE(t.source.kind, V2::TodoSource::Kind::chat);
    QCOMPARE(t.source.sessionId, u"s-41"_s);
    // Members the document lacks must decode to an empty optional, not to an empty string, or the
    // encoder could not tell them apart.
    QCOMPARE(t.source.featureId, std::nullopt);
    QCOMPARE(t.waitingForOwner, true);
    const auto bare = json::decode<V2::Todo>(parseJson(bareTodo));
    QCOMPARE(bare.dueDate, std::nullopt);
    QCOMPARE(bare.abandoned, true);
    QCOMPARE(bare.source.kind, V2::TodoSource::Kind::feature);
    // Removes the answer but leaves `answered` true: decoding does not check the two against each
    // other.
    QCOMPARE(json::decode<V2::Decision>(parseJson(without(decision, u"answer"_s))).answer, std::nullopt);
}

QTEST_GUILESS_MAIN(TestV2TodoModels)
#include "tst_v2_todo_models.moc"
