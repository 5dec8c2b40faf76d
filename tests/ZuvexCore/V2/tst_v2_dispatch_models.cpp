/*
 * Checks how the dispatch records are read from JSON and written back, from the request and the
 * proposed result to the confirmation, the recent list and the correction. The table in
 * coding_data() drives coding(), which pairs each type name with its decode-and-encode function.
 * Two further slots look at decoded fields and at bodies built in code, since a round trip shows
 * neither. The samples are constants, and rows edit copies of them. Most absent optionals are left
 * out of the output, but the projectId of a correction is written as null.
 */
#include "ZuvexCore/V2/Models/DispatchConfirmResponse.h"
#include "ZuvexCore/V2/Models/DispatchCorrection.h"
#include "ZuvexCore/V2/Models/DispatchRecentResponse.h"
#include "ZuvexCore/V2/Models/DispatchRequest.h"
#include "ZuvexCore/V2/Models/DispatchResult.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;
using namespace zuvex::V2;

namespace {

// The two items differ on purpose of coverage: the first has a project and no clarify, the second
// has clarify and no project. The second option also lacks a projectId, so one round trip covers
// these optionals both present and absent.
const QByteArray result = R"({
  "id": "dp-1", "createdAt": "2026-03-14T09:30:00Z", "text": "почини вход и спроси про логотип",
  "source": "voice", "state": "proposed", "engine": "model",
  "items": [
    {"id": "i-1", "text": "почини вход", "title": "Вход", "kind": "task", "projectId": "p-shop",
     "projectName": "Магазин", "reason": "про вход в магазине", "confidence": 0.92, "corrected": false},
    {"id": "i-2", "text": "спроси про логотип", "title": "Логотип", "kind": "question",
     "reason": "проект неясен", "confidence": 0.4, "corrected": true,
     "clarify": {"question": "Для какого проекта?", "options": [
       {"projectId": "p-shop", "label": "Магазин"}, {"label": "Новый проект"}]}}]
})";

// Only the first entry carries projectId and projectName, so the list covers both forms.
const QByteArray recent = R"({"items": [
  {"dispatchId": "dp-1", "itemId": "i-1", "title": "Вход", "kind": "small", "projectId": "p-shop",
   "projectName": "Магазин", "createdAt": "2026-03-14T09:30:00Z"},
  {"dispatchId": "dp-1", "itemId": "i-2", "title": "Логотип", "kind": "feature", "createdAt": "2026-03-14T09:31:00Z"}]})";

} // namespace

class TestV2DispatchModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the wire text and order of the dispatch enums. The expected text joins the raw values
    // with blanks and ends with unknown, so a new case needs its row changed.
    void rawValuesInOrder_data()
    {
        addRawValueColumns();
        QTest::newRow("kind") << rawValues<DispatchKind>() << u"feature task small question unknown"_s;
        QTest::newRow("source") << rawValues<DispatchSource>() << u"text voice unknown"_s;
        QTest::newRow("state") << rawValues<DispatchState>() << u"proposed confirmed cancelled unknown"_s;
        QTest::newRow("engine") << rawValues<DispatchResult::Engine>() << u"model fallback unknown"_s;
    }
    void rawValuesInOrder() { checkRawValues(); }

    // Rows made with codes() state what comes back after decoding and encoding, and rows made with
    // fails() state the error with its path. An index is written ".0." in the path to edit and
    // "[0]" in the error.
    void coding_data()
    {
        addCodingColumns();
        const QString res = u"DispatchResult"_s;
        codes("result", res, result);
        codes("unknown item kind", res, withValue(result, u"items.0.kind"_s, u"epic"_s),
              withValue(result, u"items.0.kind"_s, u"unknown"_s));
        // Two fallbacks in one record: "archived" is not a listed state, and "Model" differs from
        // "model" in its first letter, which is enough to make it unknown.
        codes("unknown state and engine", res,
              withValue(withValue(result, u"state"_s, u"archived"_s), u"engine"_s, u"Model"_s),
              withValue(withValue(result, u"state"_s, u"unknown"_s), u"engine"_s, u"unknown"_s));
        // Null and a missing key mean the same for this optional object, and the output has no
        // clarify key at all.
        codes("null clarification", res, withValue(result, u"items.1.clarify"_s, QJsonValue::Null),
              without(result, u"items.1.clarify"_s));
        codes("no items", res, withValue(result, u"items"_s, QJsonArray()));
        fails("no items key", res, without(result, u"items"_s), u"items: missing"_s);
        fails("confidence as text", res, withValue(result, u"items.0.confidence"_s, u"0.9"_s),
              u"items[0].confidence: expected a number"_s);
        fails("kind as number", res, withValue(result, u"items.0.kind"_s, 1), u"items[0].kind: expected a string"_s);
        // The path in the error goes through two lists and the optional object between them, so
        // the faulty option can be found from the message alone.
        fails("option without label", res, without(result, u"items.1.clarify.options.1.label"_s),
              u"items[1].clarify.options[1].label: missing"_s);
        fails("clarification without options", res, without(result, u"items.1.clarify.options"_s),
              u"items[1].clarify.options: missing"_s);
        // A flag such as corrected has no default: leaving it out fails the record and is not read
        // as false.
        fails("item without corrected", res, without(result, u"items.0.corrected"_s),
              u"items[0].corrected: missing"_s);

        const QString confirm = u"DispatchConfirmResponse"_s;
        // Splices the edited result into the surrounding text as the dispatch object, so the
        // nested record is the same sample with only its state changed to confirmed.
        const QByteArray confirmed = R"({"dispatch": )" + withValue(result, u"state"_s, u"confirmed"_s)
            + R"(, "links": [{"screen": "feature", "projectId": "p-shop", "featureId": "f-3"}]})";
        codes("confirmation", confirm, confirmed);
        fails("confirmation without links", confirm, without(confirmed, u"links"_s), u"links: missing"_s);
        fails("link without screen", confirm, without(confirmed, u"links.0.screen"_s), u"links[0].screen: missing"_s);

        const QString rec = u"DispatchRecentResponse"_s;
        codes("recent", rec, recent);
        fails("recent item without itemId", rec, without(recent, u"items.1.itemId"_s), u"items[1].itemId: missing"_s);

        const QString req = u"DispatchRequest"_s;
        codes("request", req, R"({"text": "сделай", "source": "text", "projectId": "p-1"})");
        // The null source is dropped, and the projectId that was not given is not written either.
        codes("request with text only", req, R"({"text": "сделай", "source": null})", R"({"text": "сделай"})");
        fails("request without text", req, R"({"source": "text"})", u"text: missing"_s);

        const QString cor = u"DispatchCorrection"_s;
        codes("correction", cor, R"({"projectId": "p-1", "newProjectName": "Новый", "kind": "feature"})");
        // Unlike the optionals of the other records here, an absent projectId is written out as
        // null, while an absent newProjectName is left out.
        codes("correction with kind only", cor, R"({"kind": "small"})", R"({"projectId": null, "kind": "small"})");
        // Even a correction with nothing set has one key in its body.
        codes("empty correction", cor, R"({})", R"({"projectId": null})");
        fails("project as number", cor, R"({"projectId": 3})", u"projectId: expected a string"_s);
    }
    // Each type named in coding_data() needs its entry in this map.
    void coding()
    {
        checkCoding({
            {u"DispatchResult"_s, decodeAndEncode<DispatchResult>},
            {u"DispatchConfirmResponse"_s, decodeAndEncode<DispatchConfirmResponse>},
            {u"DispatchRecentResponse"_s, decodeAndEncode<DispatchRecentResponse>},
            {u"DispatchRequest"_s, decodeAndEncode<DispatchRequest>},
            {u"DispatchCorrection"_s, decodeAndEncode<DispatchCorrection>},
        });
    }

    // Reads straight from bytes with decodeBytes() and compares fields against the sample, which
    // would reveal two fields swapped in both directions of coding.
    void decodesTheFields()
    {
        const auto r = json::decodeBytes<DispatchResult>(result);
        QCOMPARE(r.source, DispatchSource::voice);
        QCOMPARE(r.state, DispatchState::proposed);
        QCOMPARE(r.engine, DispatchResult::Engine::model);
        // The size comes first because QCOMPARE leaves the slot on a mismatch, so the indexing
        // below is not reached with a shorter list.
        QCOMPARE(r.items.size(), 2);
        QCOMPARE(r.items[0].kind, DispatchKind::task);
        QCOMPARE(r.items[0].confidence, 0.92);
        QVERIFY(!r.items[0].clarify);
        QCOMPARE(r.items[1].clarify->options.size(), 2);
        // The option for a new project has only a label, so its projectId must be absent and not
        // an empty text.
        QCOMPARE(r.items[1].clarify->options[1].projectId, std::nullopt);
        QCOMPARE(r.items[1].clarify->options[1].label, u"Новый проект"_s);
    }

    void buildsBodies()
    {
        // Request bodies are built from all their fields; what is left out starts absent.
        QCOMPARE(json::encode(DispatchRequest{u"сделай"_s}), parseJson(R"({"text": "сделай"})"));
        // Naming just newProjectName leaves projectId and kind absent. Of these two, only
        // projectId then appears in the body.
        DispatchCorrection correction{.newProjectName = u"Склад"_s};
        // Compares JSON values, where the order of keys plays no part; the order is checked on the
        // bytes below.
        QCOMPARE(json::encode(correction), parseJson(R"({"projectId": null, "newProjectName": "Склад"})"));
        // Written in field order, the null first.
        QCOMPARE(json::encodeBytes(correction), QByteArray("{\"projectId\":null,\"newProjectName\":\"Склад\"}"));
        // Once set, the id takes the place of the null under the same key.
        correction.projectId = u"p-2"_s;
        QCOMPARE(json::encode(correction), parseJson(R"({"projectId": "p-2", "newProjectName": "Склад"})"));
    }
};

QTEST_GUILESS_MAIN(TestV2DispatchModels)
#include "tst_v2_dispatch_models.moc"
