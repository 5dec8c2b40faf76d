/*
 * Checks the JSON form of project summaries, project details and the rules, memory and hub models:
 * what is accepted, what is written back and which path an error names. The summary and detail
 * samples are merged once at start-up, and the data rows change one field of the result at a time.
 * coding() finds the function for a row by the type name in it. The remaining tests decode
 * directly, to check values that a round trip alone would not prove, the link between a detail and
 * its summary, and the difference between an absent field and a false or empty one.
 */
#include "ZuvexCore/V2/Models/AddRuleRequest.h"
#include "ZuvexCore/V2/Models/AddRuleResponse.h"
#include "ZuvexCore/V2/Models/HubResponse.h"
#include "ZuvexCore/V2/Models/MemoryListResponse.h"
#include "ZuvexCore/V2/Models/ProjectDetail.h"
#include "ZuvexCore/V2/Models/RulesFileResponse.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2ProjectModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coding_data();
    void coding();
    void detailHoldsItsValues();
    void summaryOfDetailIsTheSummary();
    void absentDiffersFromFalseAndEmpty();
};

namespace {

// This is both a complete ProjectSummary and the first half of the detail sample. It must hold
// only summary keys, because summaryOfDetailIsTheSummary() compares an encoded summary with it
// exactly.
const QByteArray summary = R"({
  "id": "p-shop", "name": "Магазин", "color": "orvel", "weekSharePercent": 37.5, "state": "quiet",
  "quietDays": 4, "path": "/home/irina/shop", "about": "витрина и склад", "hubSlug": "shop",
  "directions": ["витрина", "склад"],
  "counts": {"openFeatures": 3, "shelf": 2, "chats": 14, "hubLinks": 5}
})";

// Holds only the keys that a detail adds to a summary. Many lists pair a full element with a
// sparse one, such as the second memory fact without type, body and checkReason. Cases below
// address elements by index, so adding one at the front would shift them.
const QByteArray detailContents = R"({
  "chats": [
    {"sessionId": "s-41", "title": "Корзина", "lastActiveAt": "2026-03-14T08:12:00+03:00", "sizeMb": 2.4,
     "lastMessage": "Готово, тесты проходят", "folder": "main"},
    {"sessionId": "s-42", "title": "Обзор", "lastActiveAt": "2026-03-13", "sizeMb": 0,
     "lastMessage": "", "folder": "agents"}],
  "serviceChats": [{"title": "Ночная сборка", "lastActiveAt": "2026-03-14T03:00:00Z"}],
  "memory": [
    {"id": "m-1", "title": "Платёжный шлюз", "description": "тестовый режим", "updatedAt": "2026-03-10",
     "type": "факт", "body": "Ключи в .env.test", "needsCheck": true, "checkReason": "ключи сменились"},
    {"id": "m-2", "title": "Стиль", "description": "табы", "updatedAt": "2026-02-01", "needsCheck": false}],
  "rules": {"lineCount": 12, "file": "AGENTS.md", "sections": [
    {"heading": "Правила", "excerpt": "Не трогать миграции", "level": 2,
     "body": "- Не трогать миграции\n- Писать тесты", "items": ["Не трогать миграции", "Писать тесты"]},
    {"heading": "Сборка", "excerpt": "make"}]},
  "history": {"totalCommits": 240, "weekCommits": 9,
    "commits": [{"date": "2026-03-14", "subject": "Корзина: скидки", "hash": "a1b2c3d", "featureId": "f-7"},
                {"date": "2026-03-12", "subject": "Обновить зависимости"}],
    "groups": [{"featureId": "f-7", "title": "Скидки", "branch": "feature/discounts", "firstDate": "2026-03-11",
                "lastDate": "2026-03-14",
                "commits": [{"date": "2026-03-14", "subject": "Корзина: скидки", "hash": "a1b2c3d", "featureId": "f-7"}]}],
    "outside": [{"date": "2026-03-12", "subject": "Обновить зависимости"}]},
  "hub": [{"heading": "Ссылки", "links": [
    {"title": "Прод", "description": "витрина", "external": true, "href": "https://shop.example"},
    {"title": "План", "description": "на квартал", "date": "2026-03-01", "external": false, "href": "docs/plan.md"}]}]
})";

// Joins two JSON objects at the top level only. A key present in both takes its value from b, and
// nested objects are replaced whole, not combined. Text that is not an object contributes nothing,
// since toObject() then gives an empty object.
QByteArray merged(const QByteArray& a, const QByteArray& b)
{
    QJsonObject out = parseJson(a).toObject();
    const QJsonObject more = parseJson(b).toObject();
    for (auto it = more.begin(); it != more.end(); ++it)
        out.insert(it.key(), it.value());
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// These constants are computed at start-up from the ones above. Initialisation within one source
// file follows the order of definition, so they must stay below summary and detailContents, or
// merged() would read strings that are not yet constructed.
const QByteArray detailJson = merged(summary, detailContents);
// The smallest detail that still decodes. The lists are present but empty, while the file of the
// rules and the groups and outside lists of the history are left out altogether.
const QByteArray emptyDetail = merged(summary, R"({"chats": [], "serviceChats": [], "memory": [],
    "rules": {"lineCount": 0, "sections": []}, "history": {"commits": []}, "hub": []})");

} // namespace

// The rows go from the whole summary to the whole detail and then to the small models by
// themselves, so a failure in a nested model also shows up in a short row of its own.
void TestV2ProjectModels::coding_data()
{
    addCodingColumns();
    const QString s = u"ProjectSummary"_s;
    codes("summary", s, summary);
    // All three keys are taken out at once, and the output must not bring them back as null or as
    // default values.
    codes("summary without its optionals", s,
          without(without(without(summary, u"quietDays"_s), u"path"_s), u"hubSlug"_s));
    codes("quietDays null is absent", s, withValue(summary, u"quietDays"_s, QJsonValue::Null),
          without(summary, u"quietDays"_s));
    // Both fields are required, but an empty value is valid and must be written back. Leaving
    // either key out is an error, as the rows below show.
    codes("empty about and directions", s,
          withValue(withValue(summary, u"about"_s, u""_s), u"directions"_s, QJsonArray()));
    // The share is a floating-point field, yet a whole number such as 40 is accepted for it.
    // quietDays is stricter: 4.5 is refused as not an integer.
    codes("whole share", s, withValue(summary, u"weekSharePercent"_s, 40));
    // A state or colour that the enum does not know decodes to unknown instead of failing, so one
    // new value does not make the whole project unreadable. The original word is not kept.
    codes("unknown state", s, withValue(summary, u"state"_s, u"frozen"_s),
          withValue(summary, u"state"_s, u"unknown"_s));
    codes("unknown colour", s, withValue(summary, u"color"_s, u"teal"_s),
          withValue(summary, u"color"_s, u"unknown"_s));
    // Keys that the model does not know are ignored and dropped on encoding. The chosen key,
    // chats, belongs to a detail, and this tolerance is what lets a detail be decoded as a
    // summary.
    codes("extra key", s, withValue(summary, u"chats"_s, QJsonArray()), summary);
    fails("no about", s, without(summary, u"about"_s), u"about: missing"_s);
    fails("no directions", s, without(summary, u"directions"_s), u"directions: missing"_s);
    fails("share as text", s, withValue(summary, u"weekSharePercent"_s, u"37.5"_s),
          u"weekSharePercent: expected a number"_s);
    fails("fractional quietDays", s, withValue(summary, u"quietDays"_s, 4.5), u"quietDays: expected an integer"_s);
    fails("a counter missing", s, without(summary, u"counts.hubLinks"_s), u"counts.hubLinks: missing"_s);
    fails("state as number", s, withValue(summary, u"state"_s, 0), u"state: expected a string"_s);
    fails("a direction not text", s, withValue(summary, u"directions.1"_s, 3), u"directions[1]: expected a string"_s);

    const QString d = u"ProjectDetail"_s;
    codes("detailJson", d, detailJson);
    codes("detailJson with empty lists", d, emptyDetail);
    codes("unknown chat folder", d, withValue(detailJson, u"chats.1.folder"_s, u"trash"_s),
          withValue(detailJson, u"chats.1.folder"_s, u"unknown"_s));
    // A summary lacks all the keys that a detail adds, yet the error names just chats: decoding
    // stops at a missing field instead of collecting them.
    fails("summary is no detailJson", d, summary, u"chats: missing"_s);
    fails("chat without sizeMb", d, without(detailJson, u"chats.1.sizeMb"_s), u"chats[1].sizeMb: missing"_s);
    fails("service chat without a time", d, without(detailJson, u"serviceChats.0.lastActiveAt"_s),
          u"serviceChats[0].lastActiveAt: missing"_s);
    fails("history without commits", d, without(detailJson, u"history.commits"_s), u"history.commits: missing"_s);
    // The groups list may be absent, but once it is present its elements are checked in full, and
    // a bad one fails the whole detail.
    fails("group without featureId", d, without(detailJson, u"history.groups.0.featureId"_s),
          u"history.groups[0].featureId: missing"_s);
    fails("broken commit outside groups", d, withValue(detailJson, u"history.outside.0.subject"_s, QJsonValue::Null),
          u"history.outside[0].subject: expected a string"_s);
    fails("rules without sections", d, without(detailJson, u"rules.sections"_s), u"rules.sections: missing"_s);
    fails("memory fact without updatedAt", d, without(detailJson, u"memory.1.updatedAt"_s),
          u"memory[1].updatedAt: missing"_s);
    // Optional does not mean lenient: needsCheck may be absent or null, but the text "false" is
    // refused rather than converted.
    fails("needsCheck as text", d, withValue(detailJson, u"memory.1.needsCheck"_s, u"false"_s),
          u"memory[1].needsCheck: expected a bool"_s);
    fails("link without external", d, without(detailJson, u"hub.0.links.1.external"_s),
          u"hub[0].links[1].external: missing"_s);
    fails("external as text", d, withValue(detailJson, u"hub.0.links.0.external"_s, u"true"_s),
          u"hub[0].links[0].external: expected a bool"_s);
    fails("hub section without heading", d, without(detailJson, u"hub.0.heading"_s), u"hub[0].heading: missing"_s);

    codes("history of commits only", u"ProjectHistory"_s, R"({"commits": [{"date": "2026-03-01", "subject": "x"}]})");
    // The dates here are "a" and "b", which shows that they are carried as plain text and not
    // parsed.
    codes("group without title and branch", u"HistoryGroup"_s,
          R"({"featureId": "f-1", "firstDate": "a", "lastDate": "b", "commits": []})");
    codes("fact with required fields only", u"MemoryFact"_s,
          R"({"id": "m", "title": "t", "description": "d", "updatedAt": "2026-03-01"})");
    codes("section with empty items", u"RulesSection"_s, R"({"heading": "h", "excerpt": "e", "items": []})");
    // Null items are treated as absent, so the key disappears. The row above keeps an empty list
    // as an empty list.
    codes("section with null items", u"RulesSection"_s, R"({"heading": "h", "excerpt": "e", "items": null})",
          R"({"heading": "h", "excerpt": "e"})");
    codes("rules without file", u"ProjectRules"_s, R"({"lineCount": 3, "sections": []})");
    codes("rule request without section", u"AddRuleRequest"_s, R"({"text": "Писать тесты"})");
    // The section name ends in a space on purpose for this check: the text must come back
    // unchanged, without trimming.
    codes("rule request with section", u"AddRuleRequest"_s, R"({"text": "Писать тесты", "section": "Правила "})");
    fails("rule request without text", u"AddRuleRequest"_s, R"({"section": "Правила"})", u"text: missing"_s);
    codes("rule answer", u"AddRuleResponse"_s,
          R"({"rules": {"lineCount": 1, "sections": [{"heading": "Правила", "excerpt": "x", "level": 2,
              "body": "- x", "items": ["x"]}]}})");
    codes("memory list", u"MemoryListResponse"_s,
          R"({"facts": [{"id": "m", "title": "t", "description": "d", "updatedAt": "u", "needsCheck": false}]})");
    codes("rules file", u"RulesFileResponse"_s, R"({"path": "AGENTS.md", "text": "# Правила\n- x\n"})");
    fails("rules file without text", u"RulesFileResponse"_s, R"({"path": "AGENTS.md"})", u"text: missing"_s);
    codes("hub without slug", u"HubResponse"_s, R"({"sections": []})");
    fails("hub without sections", u"HubResponse"_s, R"({"hubSlug": "shop"})", u"sections: missing"_s);
}
void TestV2ProjectModels::coding()
{
    // Built on the first row and reused for the later ones. The key is the text that the data rows
    // carry, so renaming one side alone leaves its rows without a function.
    static const QHash<QString, Coder> coders = {
        {u"ProjectSummary"_s, &decodeAndEncode<V2::ProjectSummary>},
        {u"ProjectDetail"_s, &decodeAndEncode<V2::ProjectDetail>},
        {u"ProjectHistory"_s, &decodeAndEncode<V2::ProjectHistory>},
        {u"HistoryGroup"_s, &decodeAndEncode<V2::HistoryGroup>},
        {u"MemoryFact"_s, &decodeAndEncode<V2::MemoryFact>},
        {u"RulesSection"_s, &decodeAndEncode<V2::RulesSection>},
        {u"ProjectRules"_s, &decodeAndEncode<V2::ProjectRules>},
        {u"AddRuleRequest"_s, &decodeAndEncode<V2::AddRuleRequest>},
        {u"AddRuleResponse"_s, &decodeAndEncode<V2::AddRuleResponse>},
        {u"MemoryListResponse"_s, &decodeAndEncode<V2::MemoryListResponse>},
        {u"RulesFileResponse"_s, &decodeAndEncode<V2::RulesFileResponse>},
        {u"HubResponse"_s, &decodeAndEncode<V2::HubResponse>},
    };
    checkCoding(coders);
}

// A round trip would also pass if two fields were swapped in both directions, so this test looks
// at decoded members one by one.
void TestV2ProjectModels::detailHoldsItsValues()
{
    const auto d = json::decode<V2::ProjectDetail>(parseJson(detailJson));
    QCOMPARE(d.color, V2::ColorToken::orvel);
    QCOMPARE(d.state, V2::ProjectState::quiet);
    // value() returns a default-constructed element when the index is out of range, so a list that
    // is too short shows up as a failed comparison and not as an out-of-range access.
    QCOMPARE(d.chats.value(1).folder, V2::ChatFolder::agents);
    QCOMPARE(d.chats.value(0).sizeMb, 2.4);
    QCOMPARE(d.rules.sections.value(1).items, std::nullopt);
    // The sample lists commit a1b2c3d twice, in the flat list and inside its group. Both copies
    // must decode to equal values, since equality goes by content.
    QCOMPARE(d.history.groups->value(0).commits.value(0), d.history.commits.value(0));
    QCOMPARE(d.hub.value(0).links.value(0).external, true);
    QCOMPARE(d.hub.value(0).links.value(0).href, u"https://shop.example"_s);
}

// Checks the summary of a detail in two ways: against a ProjectSummary decoded from the same JSON,
// which ignores the extra keys, and against the original summary text once encoded. The second
// check would catch detail keys leaking into the output.
void TestV2ProjectModels::summaryOfDetailIsTheSummary()
{
    const auto d = json::decode<V2::ProjectDetail>(parseJson(detailJson));
    QCOMPARE(d.summary(), json::decode<V2::ProjectSummary>(parseJson(detailJson)));
    QCOMPARE(json::encode(d.summary()), parseJson(summary));
}

void TestV2ProjectModels::absentDiffersFromFalseAndEmpty()
{
    // Appends extra to an object that is still open and then closes it, so extra must be empty or
    // start with a comma. With "" the result is a fact without needsCheck.
    const auto fact = [](const char* extra) {
        return json::decode<V2::MemoryFact>(
            parseJson(QByteArray(R"({"id": "m", "title": "t", "description": "d", "updatedAt": "u")") + extra + "}"));
    };
    // needsCheck has three states: absent, false and true. Absent and false must stay unequal,
    // while null, checked below, is the same as absent.
    QVERIFY(fact("") != fact(R"(, "needsCheck": false)"));
    QVERIFY(fact(R"(, "needsCheck": true)") != fact(R"(, "needsCheck": false)"));
    QCOMPARE(fact(R"(, "needsCheck": null)"), fact(""));

    const auto section = [](const char* extra) {
        return json::decode<V2::RulesSection>(
            parseJson(QByteArray(R"({"heading": "h", "excerpt": "e")") + extra + "}"));
    };
    // A section whose items are absent is not equal to one with an empty list. Storing a plain
    // list instead of an optional one would make the two the same.
    QVERIFY(section("") != section(R"(, "items": [])"));
    QCOMPARE(section(R"(, "items": [])").items, QList<QString>());
}

QTEST_GUILESS_MAIN(TestV2ProjectModels)
#include "tst_v2_project_models.moc"
