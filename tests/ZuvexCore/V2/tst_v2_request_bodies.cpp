/*
 * Checks the JSON bodies of feature, task, plan, to-do and settings requests, along with a few
 * short answers. The coding rows decode a text and encode it again, while encodesOnlyWhatIsSet()
 * starts from objects built in C++ and compares the JSON they give. Together they hold the rule
 * that an unset field is left out, while an empty string, an empty list, zero or false that was
 * set is sent. The last two tests cover numbers that JSON cannot express and the argument order of
 * the to-do constructor.
 */
#include "ZuvexCore/V2/Models/AttachTaskRequest.h"
#include "ZuvexCore/V2/Models/CheckRemarkRequest.h"
#include "ZuvexCore/V2/Models/CheckVerdictRequest.h"
#include "ZuvexCore/V2/Models/DecisionAnswerRequest.h"
#include "ZuvexCore/V2/Models/DirectionRenameRequest.h"
#include "ZuvexCore/V2/Models/DirectionsBody.h"
#include "ZuvexCore/V2/Models/FeatureCreateRequest.h"
#include "ZuvexCore/V2/Models/FeatureMessageRequest.h"
#include "ZuvexCore/V2/Models/FeaturePatchRequest.h"
#include "ZuvexCore/V2/Models/NotifyTestResponse.h"
#include "ZuvexCore/V2/Models/OkResponse.h"
#include "ZuvexCore/V2/Models/PlanItemStartRequest.h"
#include "ZuvexCore/V2/Models/PlanSaveRequest.h"
#include "ZuvexCore/V2/Models/PresenceResponse.h"
#include "ZuvexCore/V2/Models/ProjectCreateRequest.h"
#include "ZuvexCore/V2/Models/TaskPatchRequest.h"
#include "ZuvexCore/V2/Models/TodoCreateRequest.h"
#include "ZuvexCore/V2/Models/TodoMoveRequest.h"
#include "ZuvexCore/V2/Models/TodoSettings.h"
#include "ZuvexCore/V2/Models/UploadedFile.h"
#include "ZuvexCore/V2/Models/UsageRulesBody.h"

#include "V2ModelCheck.h"

#include <limits>

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2RequestBodies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coding_data();
    void coding();
    void encodesOnlyWhatIsSet_data();
    void encodesOnlyWhatIsSet();
    void nonFiniteNumbersAreNotSent();
    void todoIsBuiltFromItsTitleFirst();
};

namespace {

// Mixes filled fields with set but empty ones: previewPath and note are "" and decided is []. In a
// patch these are values to send, so they must survive the round trip and not be dropped like
// absent fields.
const QByteArray patch = R"({"title": "Вход", "direction": "витрина", "state": "review", "position": 2,
  "previewPath": "", "note": "", "card": {"goal": "вход по коду", "decided": [], "questions": ["SMS?"],
  "forbidden": ["пароли"]}, "contextK": 40})";

// Both lists inside the item are present, one filled and one empty. The case below removes
// items.0.brief, so the first item must keep that key.
const QByteArray plan = R"({"items": [{"title": "Форма", "brief": "сверстать", "briefSizeK": 2, "model": "sonnet",
  "files": [{"name": "login.cpp", "dir": "src"}], "extras": []}], "estimatePercent": 4.5})";

// Apart from title, the fields here can be left out, as the shorter to-do rows show. The last test
// also decodes this sample and expects the source kind chat and a false waitingForOwner.
const QByteArray create = R"({"projectId": "p-shop", "title": "Логи", "place": "scheduled", "dueDate": "2026-03-20",
  "doneSummary": "собраны", "leftSummary": "почистить", "waitingForOwner": false,
  "source": {"kind": "chat", "sessionId": "s-1"}})";

// A single rule, not a full body. The rows below put it between the brackets of a rules list, so
// it must stay one complete JSON object.
const QByteArray rule = R"({"id": "r-1", "title": "Стоп", "subtitle": "", "enabled": true, "scope": "day",
  "action": "push", "threshold": 80})";

// Gives the encoded result the exact type QJsonValue, which the "actual" column needs: QTest
// compares the type of streamed data with the declared column type and aborts on a mismatch.
template<class T>
QJsonValue encoded(const T& value)
{
    return json::encode(value);
}

} // namespace

void TestV2RequestBodies::coding_data()
{
    addCodingColumns();
    codes("feature patch", u"FeaturePatchRequest"_s, patch);
    // A patch has no required field, so an empty object is valid input and comes back as an empty
    // object.
    codes("empty feature patch", u"FeaturePatchRequest"_s, "{}");
    codes("unknown state", u"FeaturePatchRequest"_s, R"({"state": "archived"})", R"({"state": "unknown"})");
    // Null in a patch means the same as not mentioning the field. It drops out on encoding and
    // does not disturb the fields beside it.
    codes("null state, other fields kept", u"FeaturePatchRequest"_s, R"({"state": null, "note": "x"})",
          R"({"note": "x"})");
    fails("position with a fraction", u"FeaturePatchRequest"_s, R"({"position": 1.5})",
          u"position: expected an integer"_s);
    // Paths of nested objects are joined with dots, so a wrong goal inside card is reported as
    // card.goal.
    fails("card goal as number", u"FeaturePatchRequest"_s, R"({"card": {"goal": 1}})",
          u"card.goal: expected a string"_s);
    codes("feature create with extra keys", u"FeatureCreateRequest"_s, R"({"title": "Новая", "color": "orvel"})",
          R"({"title": "Новая"})");
    fails("feature create without title", u"FeatureCreateRequest"_s, R"({"direction": "склад"})",
          u"title: missing"_s);
    codes("verdict", u"CheckVerdictRequest"_s, R"({"verdict": "fix"})");
    // Compare the row below: a verdict with an unfamiliar word is accepted as unknown, but a body
    // with no verdict at all is an error.
    codes("unknown verdict", u"CheckVerdictRequest"_s, R"({"verdict": "maybe"})", R"({"verdict": "unknown"})");
    fails("no verdict", u"CheckVerdictRequest"_s, "{}", u"verdict: missing"_s);
    codes("plan", u"PlanSaveRequest"_s, plan);
    fails("plan item without brief", u"PlanSaveRequest"_s, without(plan, u"items.0.brief"_s),
          u"items[0].brief: missing"_s);
    codes("task patch", u"TaskPatchRequest"_s, R"({"status": "paused", "costPercent": 3, "title": "Форма"})");
    codes("attach", u"AttachTaskRequest"_s, R"({"sessionId": "s-1", "model": "opus"})");
    codes("start plan item", u"PlanItemStartRequest"_s, R"({"model": "haiku", "title": "Форма"})");
    codes("remark", u"CheckRemarkRequest"_s, R"({"text": "поправить отступы"})");
    codes("lead message", u"FeatureMessageRequest"_s, R"({"text": "как дела?"})");

    codes("todo create", u"TodoCreateRequest"_s, create);
    codes("unknown place", u"TodoCreateRequest"_s, R"({"title": "x", "place": "later"})",
          R"({"title": "x", "place": "unknown"})");
    // source as a whole may be absent, but once it is given it must have a kind.
    fails("source without kind", u"TodoCreateRequest"_s, without(create, u"source.kind"_s), u"source.kind: missing"_s);
    // A null date is the same as no date here, so the encoded body names only the place.
    codes("move with null date", u"TodoMoveRequest"_s, R"({"place": "next", "dueDate": null})", R"({"place": "next"})");
    fails("move without place", u"TodoMoveRequest"_s, R"({"dueDate": "2026-03-20"})", u"place: missing"_s);
    codes("decision answer", u"DecisionAnswerRequest"_s, R"({"option": "А", "text": "и побыстрее"})");
    codes("project create", u"ProjectCreateRequest"_s, R"({"name": "Сайт", "path": "/srv/site"})");
    codes("directions", u"DirectionsBody"_s, R"({"directions": ["витрина", "склад"]})");
    codes("rename", u"DirectionRenameRequest"_s, R"({"from": "склад", "to": "логистика"})");
    codes("settings", u"TodoSettings"_s, R"({"abandonDays": 14})");
    codes("rules", u"UsageRulesBody"_s, QByteArray(R"({"rules": [)") + rule + "]}");
    // One bad element fails the whole list instead of being skipped, and the error gives its
    // index, rules[0].scope.
    fails("broken rule fails the list", u"UsageRulesBody"_s,
          QByteArray(R"({"rules": [)") + without(rule, u"scope"_s) + "]}", u"rules[0].scope: missing"_s);
    codes("ok false", u"OkResponse"_s, R"({"ok": false})");
    // A number is not taken for a bool, so 1 is refused where true is expected.
    fails("ok as number", u"OkResponse"_s, R"({"ok": 1})", u"ok: expected a bool"_s);
    codes("presence", u"PresenceResponse"_s, R"({"ok": false, "present": true})");
    codes("deliveries", u"NotifyTestResponse"_s,
          R"({"deliveries": [{"deviceId": "d-1", "ok": true}, {"deviceId": "d-2", "ok": false, "reason": "нет токена"}]})");
    codes("no deliveries", u"NotifyTestResponse"_s, R"({"deliveries": []})");
    codes("null reason", u"NotifyTestResponse"_s, R"({"deliveries": [{"deviceId": "d-1", "ok": true, "reason": null}]})",
          R"({"deliveries": [{"deviceId": "d-1", "ok": true}]})");
    fails("deliveries missing", u"NotifyTestResponse"_s, "{}", u"deliveries: missing"_s);
    // 5000000000 is above the 32-bit unsigned limit of 4294967295, so a narrower size field would
    // not give the same number back.
    codes("upload", u"UploadedFile"_s, R"({"file": "uploads/a.png", "name": "a.png", "size": 5000000000})");
}

void TestV2RequestBodies::coding()
{
    // Created on the first row and shared by the later ones. Add a model both here and in
    // coding_data(), under the same name.
    static const QHash<QString, Coder> coders = {
        {u"FeaturePatchRequest"_s, &decodeAndEncode<V2::FeaturePatchRequest>},
        {u"FeatureCreateRequest"_s, &decodeAndEncode<V2::FeatureCreateRequest>},
        {u"CheckVerdictRequest"_s, &decodeAndEncode<V2::CheckVerdictRequest>},
        {u"PlanSaveRequest"_s, &decodeAndEncode<V2::PlanSaveRequest>},
        {u"TaskPatchRequest"_s, &decodeAndEncode<V2::TaskPatchRequest>},
        {u"AttachTaskRequest"_s, &decodeAndEncode<V2::AttachTaskRequest>},
        {u"PlanItemStartRequest"_s, &decodeAndEncode<V2::PlanItemStartRequest>},
        {u"CheckRemarkRequest"_s, &decodeAndEncode<V2::CheckRemarkRequest>},
        {u"FeatureMessageRequest"_s, &decodeAndEncode<V2::FeatureMessageRequest>},
        {u"TodoCreateRequest"_s, &decodeAndEncode<V2::TodoCreateRequest>},
        {u"TodoMoveRequest"_s, &decodeAndEncode<V2::TodoMoveRequest>},
        {u"DecisionAnswerRequest"_s, &decodeAndEncode<V2::DecisionAnswerRequest>},
        {u"ProjectCreateRequest"_s, &decodeAndEncode<V2::ProjectCreateRequest>},
        {u"DirectionsBody"_s, &decodeAndEncode<V2::DirectionsBody>},
        {u"DirectionRenameRequest"_s, &decodeAndEncode<V2::DirectionRenameRequest>},
        {u"TodoSettings"_s, &decodeAndEncode<V2::TodoSettings>},
        {u"UsageRulesBody"_s, &decodeAndEncode<V2::UsageRulesBody>},
        {u"OkResponse"_s, &decodeAndEncode<V2::OkResponse>},
        {u"PresenceResponse"_s, &decodeAndEncode<V2::PresenceResponse>},
        {u"NotifyTestResponse"_s, &decodeAndEncode<V2::NotifyTestResponse>},
        {u"UploadedFile"_s, &decodeAndEncode<V2::UploadedFile>},
    };
    checkCoding(coders);
}

// The objects are built and encoded while the rows are being added, so an exception thrown by an
// encoder would come from this function and not from the row it belongs to.
void TestV2RequestBodies::encodesOnlyWhatIsSet_data()
{
    QTest::addColumn<QJsonValue>("actual");
    QTest::addColumn<QByteArray>("expected");
    V2::FeaturePatchRequest done;
    done.state = V2::FeatureState::done;
    QTest::newRow("patch of the state only") << encoded(done) << QByteArray(R"({"state": "done"})");
    V2::FeaturePatchRequest cleared;
    // An optional that holds a null QString is still set, so the field is sent as "". Leaving note
    // untouched would omit it, which in a patch is a different request.
    cleared.note = QString();
    QTest::newRow("empty note is sent") << encoded(cleared) << QByteArray(R"({"note": ""})");
    // The members are filled by position: the goal is unset and the decided list is set but empty.
    // Only the second one reaches the JSON.
    QTest::newRow("empty decided list is sent")
        << encoded(V2::FeatureCardPatch{std::nullopt, QList<QString>()}) << QByteArray(R"({"decided": []})");
    QTest::newRow("card patch with nothing set") << encoded(V2::FeatureCardPatch{}) << QByteArray("{}");
    QTest::newRow("answer with an option only")
        << encoded(V2::DecisionAnswerRequest{u"А"_s}) << QByteArray(R"({"option": "А"})");
    QTest::newRow("answer with nothing") << encoded(V2::DecisionAnswerRequest{}) << QByteArray("{}");
    QTest::newRow("to-do with its title only")
        << encoded(V2::TodoCreateRequest(u"Логи"_s)) << QByteArray(R"({"title": "Логи"})");
    // The five empty braces leave the arguments between the title and waitingForOwner unset. The
    // false at the end was given, so it is sent, whereas the row above has no such key.
    QTest::newRow("waiting false is sent")
        << encoded(V2::TodoCreateRequest(u"Логи"_s, {}, {}, {}, {}, {}, false))
        << QByteArray(R"({"title": "Логи", "waitingForOwner": false})");
    // directions is a required list and not an optional one, so a default-constructed body still
    // writes the key with an empty array.
    QTest::newRow("no directions") << encoded(V2::DirectionsBody{}) << QByteArray(R"({"directions": []})");
    // Values go in member order, so reordering the fields of UsageRule would break this or change
    // its meaning. Members after the threshold keep their defaults and must not appear in the
    // output.
    const V2::UsageRule built{u"r-1"_s, u"Стоп"_s, QString(), true, V2::UsageRule::Scope::day,
                              V2::UsageRule::Action::push, 80.0};
    QTest::newRow("built rule without the console's fields")
        << encoded(V2::UsageRulesBody{{built}})
        << QByteArray(R"({"rules": [{"id": "r-1", "title": "Стоп", "subtitle": "", "enabled": true, "scope": "day",
                          "action": "push", "threshold": 80}]})");
}

void TestV2RequestBodies::encodesOnlyWhatIsSet()
{
    QFETCH(QJsonValue, actual);
    QFETCH(QByteArray, expected);
    // Compares parsed JSON rather than bytes, so the line break and spaces in an expected text do
    // not matter, and neither does the order of keys.
    QCOMPARE(actual, parseJson(expected));
}

// JSON has no way to write infinity or NaN, so encoding must throw and name the field instead of
// sending some replacement value.
void TestV2RequestBodies::nonFiniteNumbersAreNotSent()
{
    V2::FeaturePatchRequest patchBody;
    patchBody.contextK = std::numeric_limits<double>::infinity();
    try {
        json::encodeBytes(patchBody);
        // Reached only if encodeBytes() returned normally. QFAIL then ends the test; without it, a
        // missing exception would pass unnoticed.
        QFAIL("an infinite size was encoded");
    } catch (const JsonEncodeError& e) {
        QCOMPARE(e.text(), u"contextK: not a finite number"_s);
    }
    // The item list is empty, so the NaN estimate is the only thing in this body that can make the
    // encoding fail.
    const V2::PlanSaveRequest planBody{{}, std::numeric_limits<double>::quiet_NaN()};
    QVERIFY_THROWS_EXCEPTION(JsonEncodeError, json::encodeBytes(planBody));
}

// projectId, title and dueDate are all text, so swapping two arguments would still compile.
// Comparing the members one by one pins the order title, project, place, date.
void TestV2RequestBodies::todoIsBuiltFromItsTitleFirst()
{
    const V2::TodoCreateRequest request(u"Логи"_s, u"p-shop"_s, V2::TodoPlace::scheduled, u"2026-03-20"_s);
    QCOMPARE(request.title, u"Логи"_s);
    QCOMPARE(request.projectId, u"p-shop"_s);
    QCOMPARE(request.place, V2::TodoPlace::scheduled);
    // Arguments left off at the end stay unset instead of becoming an empty source object.
    QCOMPARE(request.source, std::nullopt);
    const auto decoded = json::decode<V2::TodoCreateRequest>(parseJson(create));
    QCOMPARE(decoded.source->kind, V2::TodoSource::Kind::chat);
    // The sample states false explicitly, so the optional must hold false; an empty optional would
    // not compare equal to it.
    QCOMPARE(decoded.waitingForOwner, false);
}

QTEST_GUILESS_MAIN(TestV2RequestBodies)
#include "tst_v2_request_bodies.moc"
