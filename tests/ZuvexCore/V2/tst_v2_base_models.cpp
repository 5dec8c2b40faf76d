/*
 * Checks the JSON coding of the base V2 records, the raw values of the V2 enums and the strict
 * date parser. Slots with a partner ending in _data are table-driven: QtTest runs the partner to
 * fill the rows, then calls the slot once per row. A coding row names its record type, and
 * coding() supplies the function that decodes and encodes that type. The JSON samples are shared
 * constants; rows change one place in a copy, so editing a sample shifts the expected result of
 * many rows.
 */
#include "ZuvexCore/V2/Models/BackgroundProcess.h"
#include "ZuvexCore/V2/Models/Capabilities.h"
#include "ZuvexCore/V2/Models/ChatFolder.h"
#include "ZuvexCore/V2/Models/CheckVerdict.h"
#include "ZuvexCore/V2/Models/ColorToken.h"
#include "ZuvexCore/V2/Models/FeatureState.h"
#include "ZuvexCore/V2/Models/FeatureTaskStatus.h"
#include "ZuvexCore/V2/Models/MessageRole.h"
#include "ZuvexCore/V2/Models/ModelFamily.h"
#include "ZuvexCore/V2/Models/ParseDate.h"
#include "ZuvexCore/V2/Models/ProjectState.h"
#include "ZuvexCore/V2/Models/ScreenLink.h"
#include "ZuvexCore/V2/Models/TodoPlace.h"
#include "ZuvexCore/V2/Models/TodoSource.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2BaseModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coding_data();
    void coding();
    void capabilitiesHoldTheirValues();
    void enumsListTheirCasesInOrder_data();
    void enumsListTheirCasesInOrder();
    void enumsConstructExactly();
    void parsesDates_data();
    void parsesDates();
};

namespace {

// Serves as input and as expected output, so it has to be in the form the encoder gives back. The
// files module has no ready key, which capabilitiesHoldTheirValues() relies on. Its totalBytes is
// 2^53 + 1, the smallest positive integer that a double cannot hold.
const QByteArray capabilities = R"({
  "apiVersion": 2, "mock": false, "serverTime": "2026-03-14T09:30:00+03:00",
  "owner": {"name": "Ирина", "planLabel": "Личный"},
  "tariff": {"id": "personal", "title": "Личный", "subtitle": "до 3 проектов"},
  "modules": {
    "mail": {"enabled": true, "ready": true, "summary": "2 ящика", "accountCount": 2, "importantCount": 5},
    "files": {"enabled": true, "summary": "занято 6 ГБ", "host": "nas.local",
              "usedBytes": 6442450944, "totalBytes": 9007199254740993},
    "computers": {"enabled": false, "ready": false, "summary": "нет", "online": 0, "total": 1},
    "customSections": {"enabled": true, "summary": "1 из 4", "limit": 4, "sections": [
      {"id": "cs-1", "title": "Склад", "subtitle": "остатки", "projectId": "p-shop",
       "icon": "shippingbox", "webUrl": "https://shop.example/stock", "dataPath": "/srv/stock.json"}]}
  }
})";

// Leaves out icon, webUrl and dataPath, so it stands for a section whose optional keys are all
// absent.
const QByteArray customSection = R"({"id": "cs-2", "title": "Отчёты", "subtitle": "", "projectId": "p-1"})";

} // namespace

// A codes() row gives the input and, where it differs, the JSON expected after decoding and
// encoding again. A fails() row gives the exact error text, which starts with the path of the
// offending value.
void TestV2BaseModels::coding_data()
{
    addCodingColumns();
    const QString caps = u"Capabilities"_s;
    codes("capabilities", caps, capabilities);
    // The path beta does not exist in the sample, so withValue() adds it. Decoding ignores keys
    // the record does not have, and encoding therefore cannot bring it back.
    codes("capabilities, unknown key dropped", caps, withValue(capabilities, u"beta"_s, true), capabilities);
    // A null optional is read as absent and an absent optional is not written, so the null
    // disappears instead of coming back as null.
    codes("ready null is absent", caps, withValue(capabilities, u"modules.mail.ready"_s, QJsonValue::Null),
          without(capabilities, u"modules.mail.ready"_s));
    codes("files module without its three optionals", caps,
          without(without(without(capabilities, u"modules.files.host"_s), u"modules.files.usedBytes"_s),
                  u"modules.files.totalBytes"_s));
    // An unlisted text does not fail the record: it becomes the case unknown. The original text is
    // not kept, so "corporate" goes in and "unknown" comes out.
    codes("unknown tariff kind", caps, withValue(capabilities, u"tariff.id"_s, u"corporate"_s),
          withValue(capabilities, u"tariff.id"_s, u"unknown"_s));
    codes("tariff kind \"unknown\" itself", caps, withValue(capabilities, u"tariff.id"_s, u"unknown"_s));
    codes("tariff kind in other letter case", caps, withValue(capabilities, u"tariff.id"_s, u"Personal"_s),
          withValue(capabilities, u"tariff.id"_s, u"unknown"_s));
    // An empty list is a proper value and is written back as an empty array; a list key that is
    // missing altogether fails, as the row "sections missing" shows.
    codes("empty sections", caps, withValue(capabilities, u"modules.customSections.sections"_s, QJsonArray()));
    fails("no tariff", caps, without(capabilities, u"tariff"_s), u"tariff: missing"_s);
    fails("modules lack one", caps, without(capabilities, u"modules.computers"_s),
          u"modules.computers: missing"_s);
    fails("mock as text", caps, withValue(capabilities, u"mock"_s, u"false"_s), u"mock: expected a bool"_s);
    // The fallback to unknown covers texts only. A number or a null in a required enum field is a
    // type error.
    fails("tariff kind as number", caps, withValue(capabilities, u"tariff.id"_s, 1),
          u"tariff.id: expected a string"_s);
    fails("tariff kind null", caps, withValue(capabilities, u"tariff.id"_s, QJsonValue::Null),
          u"tariff.id: expected a string"_s);
    fails("usedBytes as text", caps, withValue(capabilities, u"modules.files.usedBytes"_s, u"6442450944"_s),
          u"modules.files.usedBytes: expected a number"_s);
    // 1.5 passes as a JSON number but not as an integer, so it gets a different message from the
    // text value in the row before.
    fails("usedBytes with a fraction", caps, withValue(capabilities, u"modules.files.usedBytes"_s, 1.5),
          u"modules.files.usedBytes: expected an integer"_s);
    fails("sections missing", caps, without(capabilities, u"modules.customSections.sections"_s),
          u"modules.customSections.sections: missing"_s);
    // The paths given to without() and withValue() write a list index as ".0.", while error paths
    // write it as "[0]".
    fails("one section broken", caps, without(capabilities, u"modules.customSections.sections.0.projectId"_s),
          u"modules.customSections.sections[0].projectId: missing"_s);
    fails("apiVersion null", caps, withValue(capabilities, u"apiVersion"_s, QJsonValue::Null),
          u"apiVersion: expected a number"_s);

    const QString section = u"CustomSection"_s;
    codes("section without its changeable fields", section, customSection);
    codes("section with null icon", section, withValue(customSection, u"icon"_s, QJsonValue::Null), customSection);
    fails("section without projectId", section, without(customSection, u"projectId"_s), u"projectId: missing"_s);

    const QString link = u"ScreenLink"_s;
    codes("link with only screen", link, R"({"screen": "today"})");
    // Sets all nine ids, each to its own text, so an id that is dropped or stored in another's
    // field shows up in the output.
    codes("link with every id", link,
          R"({"screen": "feature", "projectId": "p", "featureId": "f", "taskId": "t", "todoId": "td",
              "decisionId": "d", "backgroundId": "b", "messageId": "m", "sessionId": "s", "requestId": "r"})");
    // The null taskId is dropped while the sessionId beside it survives.
    codes("link with null ids", link, R"({"screen": "x", "taskId": null, "sessionId": "s"})",
          R"({"screen": "x", "sessionId": "s"})");
    fails("link without screen", link, R"({"projectId": "p"})", u"screen: missing"_s);
    fails("link with numeric id", link, R"({"screen": "x", "todoId": 7})", u"todoId: expected a string"_s);
}
void TestV2BaseModels::coding()
{
    // The keys must match the type names used in coding_data(); a row for another record type
    // needs an entry here too.
    static const QHash<QString, Coder> coders = {
        {u"Capabilities"_s, &decodeAndEncode<V2::Capabilities>},
        {u"CustomSection"_s, &decodeAndEncode<V2::CustomSection>},
        {u"ScreenLink"_s, &decodeAndEncode<V2::ScreenLink>},
    };
    checkCoding(coders);
}

// Looks at the decoded fields themselves, because a round trip alone would not notice two fields
// swapped both when reading and when writing.
void TestV2BaseModels::capabilitiesHoldTheirValues()
{
    const auto caps = json::decode<V2::Capabilities>(parseJson(capabilities));
    // 6442450944 is 6 * 1024^3 and does not fit in 32 bits, so the field has to be a wider
    // integer.
    QCOMPARE(caps.modules.files.usedBytes, 6442450944LL);
    QCOMPARE(caps.modules.files.totalBytes, 9007199254740993LL); // beyond a double's exact range
    QCOMPARE(caps.modules.files.ready, std::nullopt);
    QCOMPARE(caps.modules.mail.ready, true);
    QCOMPARE(caps.modules.computers.ready, false);
    QCOMPARE(caps.tariff.id, V2::Tariff::Kind::personal);
    // value(0) gives a default-made section if the list is empty, so a decoding fault ends in a
    // failed comparison and not in an access out of range.
    QCOMPARE(caps.modules.customSections.sections.value(0).dataPath, u"/srv/stock.json"_s);
    // Encoding must keep the integer as well: passed through a double, it would be written as
    // 9007199254740992.
    QCOMPARE(json::serialize(json::encode(caps)).contains("9007199254740993"), true);
}

// The text on the right lists the raw values in order, joined by blanks, with unknown last.
// Renaming, moving or adding a case therefore breaks its row until the text is changed as well.
void TestV2BaseModels::enumsListTheirCasesInOrder_data()
{
    addRawValueColumns();
    QTest::newRow("colour") << rawValues<V2::ColorToken>() << u"orvel tovi zuvex rest unknown"_s;
    QTest::newRow("model family") << rawValues<V2::ModelFamily>() << u"opus sonnet haiku fable unknown"_s;
    QTest::newRow("tariff kind") << rawValues<V2::Tariff::Kind>() << u"personal sandbox unknown"_s;
    QTest::newRow("project state") << rawValues<V2::ProjectState>() << u"active quiet archive unknown"_s;
    QTest::newRow("chat folder") << rawValues<V2::ChatFolder>() << u"main agents archive service unknown"_s;
    QTest::newRow("feature state") << rawValues<V2::FeatureState>() << u"discussing inProgress review done unknown"_s;
    QTest::newRow("task status") << rawValues<V2::FeatureTaskStatus>() << u"done running waiting paused unknown"_s;
    QTest::newRow("verdict") << rawValues<V2::CheckVerdict>() << u"pending ok fix unknown"_s;
    QTest::newRow("role") << rawValues<V2::MessageRole>() << u"owner agent system unknown"_s;
    QTest::newRow("todo place") << rawValues<V2::TodoPlace>() << u"now next scheduled shelf unknown"_s;
    QTest::newRow("todo source") << rawValues<V2::TodoSource::Kind>() << u"task chat feature unknown"_s;
    QTest::newRow("background status") << rawValues<V2::BackgroundStatus>() << u"running sleeping paused broken unknown"_s;
    QTest::newRow("background kind") << rawValues<V2::BackgroundProcess::Kind>()
                                     << u"timer service agents cron claude unknown"_s;
    QTest::newRow("node role") << rawValues<V2::BackgroundProcess::Node::Role>() << u"primary standby unknown"_s;
}

void TestV2BaseModels::enumsListTheirCasesInOrder()
{
    checkRawValues();
}

// Sets the two ways from text to enum side by side: enumFromWire() gives nullopt for a text that
// is no raw value, while decode() turns the same kind of text into unknown.
void TestV2BaseModels::enumsConstructExactly()
{
    using V2::ColorToken;
    using V2::ModelFamily;
    QCOMPARE(json::enumFromWire<ColorToken>(u"zuvex"), ColorToken::zuvex);
    // The text "unknown" is itself a raw value, so it gives the case and not nullopt.
    QCOMPARE(json::enumFromWire<ColorToken>(u"unknown"), ColorToken::unknown);
    QCOMPARE(json::enumFromWire<ColorToken>(u"purple"), std::nullopt);
    // The trailing blank is not trimmed, so this is not opus.
    QCOMPARE(json::enumFromWire<ModelFamily>(u"opus "), std::nullopt);
    QCOMPARE(json::decode<ModelFamily>(QJsonValue(u""_s)), ModelFamily::unknown);
    QCOMPARE(json::decode<ModelFamily>(QJsonValue(u"haiku "_s)), ModelFamily::unknown);
    QCOMPARE(json::enumToWire(ModelFamily::fable), u"fable"_s);
}

// An empty utc column marks a text that must be refused; otherwise it holds the same moment
// written in UTC.
void TestV2BaseModels::parsesDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // empty: no value
    // A day without a time stands for 12:00 at UTC+3, which is 09:00 in UTC.
    QTest::newRow("bare day is noon at UTC+3") << u"2026-03-14"_s << u"2026-03-14T09:00:00Z"_s;
    QTest::newRow("zulu") << u"2026-03-14T23:59:58Z"_s << u"2026-03-14T23:59:58Z"_s;
    // 01:30 less three hours is 22:30 on the day before, so the date changes too.
    QTest::newRow("offset") << u"2026-03-14T01:30:00+03:00"_s << u"2026-03-13T22:30:00Z"_s;
    // A negative offset is added: 20:00 plus 5:30 is 01:30 on the next day.
    QTest::newRow("negative offset") << u"2026-03-14T20:00:00-05:30"_s << u"2026-03-15T01:30:00Z"_s;
    QTest::newRow("fractional seconds") << u"2026-03-14T09:00:00.250Z"_s << QString();
    QTest::newRow("no leading zeros") << u"2026-3-14"_s << QString();
    QTest::newRow("no seconds") << u"2026-03-14T09:00Z"_s << QString();
    QTest::newRow("no zone") << u"2026-03-14T09:00:00"_s << QString();
    QTest::newRow("hour-only offset") << u"2026-03-14T09:00:00+03"_s << QString();
    QTest::newRow("offset without colon") << u"2026-03-14T09:00:00+0300"_s << QString();
    QTest::newRow("space for T") << u"2026-03-14 09:00:00Z"_s << QString();
    QTest::newRow("lower-case z") << u"2026-03-14T09:00:00z"_s << QString();
    // As long as a bare day such as 2026-03-14, so length alone cannot tell the two forms apart.
    QTest::newRow("ten characters, a time") << u"09:00:00+3"_s << QString();
    // Has the right shape but names no real day; it must be refused, not carried over into March.
    QTest::newRow("day the month lacks") << u"2026-02-30"_s << QString();
    QTest::newRow("month 13") << u"2026-13-01"_s << QString();
    QTest::newRow("hour 24") << u"2026-03-14T24:00:00Z"_s << QString();
    // Arabic-Indic digits count as digits in Unicode, but only 0 to 9 are accepted.
    QTest::newRow("other digits") << u"٢٠٢٦-٠٣-١٤"_s << QString();
    QTest::newRow("blank around") << u" 2026-03-14"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}
void TestV2BaseModels::parsesDates()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    const std::optional<QDateTime> parsed = V2::parseDate(text);
    // QCOMPARE leaves the slot on a mismatch, so past this line a parsed value exists exactly when
    // the row expects one.
    QCOMPARE(parsed.has_value(), !utc.isEmpty());
    if (parsed)
        QCOMPARE(parsed->toUTC().toString(Qt::ISODate), utc);
}

// The tests need no GUI, so a core application is enough. The moc output included below holds the
// meta-object code of the class, which is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestV2BaseModels)
#include "tst_v2_base_models.moc"
