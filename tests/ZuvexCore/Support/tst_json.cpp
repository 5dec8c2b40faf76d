#include "ZuvexCore/Support/Json.h"

#include "support/TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace jsontest {

enum class Color { red, darkBlue };
enum class Mood { happy, sad, unknown };

struct Inner
{
    qint64 n = 0;
    std::optional<QString> note;
    bool operator==(const Inner&) const = default;
};
BOOST_DESCRIBE_STRUCT(Inner, (), (n, note))

struct Sample
{
    bool flag = false;
    QString name;
    qint64 count = 0;
    int small = 0;
    double ratio = 0;
    std::optional<qint64> maybe;
    std::optional<QString> nullable;
    Color color = Color::red;
    Mood mood = Mood::happy;
    QList<Inner> items;
    QMap<QString, qint64> counts;
    std::optional<QList<QString>> tags;
    qint64 truncated = 0;
    QString deviceId;
    qint64 retries = 3;
    std::optional<Inner> inner;
    QByteArray blob;
    double lenientNum = 1.5;
    bool operator==(const Sample&) const = default;
};
BOOST_DESCRIBE_STRUCT(Sample, (),
                      (flag, name, count, small, ratio, maybe, nullable, color, mood, items, counts, tags, truncated,
                       deviceId, retries, inner, blob, lenientNum))

} // namespace jsontest

namespace zuvex {
template<>
struct JsonEnum<jsontest::Color>
{
    static constexpr JsonEnumCase<jsontest::Color> cases[] = {{jsontest::Color::red, "red"},
                                                              {jsontest::Color::darkBlue, "dark_blue"}};
};
template<>
struct JsonEnum<jsontest::Mood>
{
    static constexpr JsonEnumCase<jsontest::Mood> cases[] = {
        {jsontest::Mood::happy, "happy"}, {jsontest::Mood::sad, "sad"}, {jsontest::Mood::unknown, "unknown"}};
    static constexpr jsontest::Mood fallback = jsontest::Mood::unknown;
};
template<>
struct JsonFields<jsontest::Sample>
{
    static constexpr JsonKey keys[] = {{"deviceId", "device_id"}};
    static constexpr std::string_view writeNull[] = {"nullable"};
    static constexpr std::string_view truncate[] = {"truncated"};
    static constexpr std::string_view defaulted[] = {"retries"};
    static constexpr std::string_view lenient[] = {"lenientNum"};
};
} // namespace zuvex

using namespace jsontest;
using zuvex::JsonDecodeError;
using zuvex::JsonEncodeError;
namespace json = zuvex::json;

namespace {

const QByteArray kValid = R"({
  "flag": true, "name": "Проект", "count": 42, "small": 7, "ratio": 0.25,
  "maybe": 5, "nullable": "x", "color": "dark_blue", "mood": "sad",
  "items": [{"n": 1}, {"n": 2, "note": "two"}], "counts": {"a": 1},
  "tags": ["t"], "truncated": 3, "device_id": "dev-1", "retries": 9,
  "inner": {"n": 3}, "blob": "AAEC", "lenientNum": 2.5
})";

QJsonObject validObject()
{
    return zuvex::test::parseJson(kValid).toObject();
}

} // namespace

class TestJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesEveryKindOfMember()
    {
        const Sample s = json::decodeBytes<Sample>(kValid);
        QCOMPARE(s.flag, true);
        QCOMPARE(s.name, u"Проект"_s);
        QCOMPARE(s.count, 42);
        QCOMPARE(s.color, Color::darkBlue);
        QCOMPARE(s.mood, Mood::sad);
        QCOMPARE(s.items, (QList<Inner>{{1, std::nullopt}, {2, u"two"_s}}));
        QCOMPARE(s.counts.value(u"a"_s), 1);
        QCOMPARE(s.deviceId, u"dev-1"_s);
        QCOMPARE(s.retries, 9);
        QCOMPARE(s.blob, QByteArray("\x00\x01\x02", 3));
        QCOMPARE(s.lenientNum, 2.5);
        // Encoding gives back the same JSON (compared parsed, keys are sorted).
        QCOMPARE(json::encode(s), QJsonValue(validObject()));
        QCOMPARE(json::decode<Sample>(json::encode(s)), s);
    }

    // One member of a valid object is replaced (or removed, when the JSON is empty); the row says
    // what the decoding gives: the failure text, or the member's JSON after encoding again
    // ("absent" when the encoder leaves it out).
    void memberRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("reencoded");

        auto row = [](const char* name, const char* key, QByteArray value, const char* error, QByteArray reencoded = {}) {
            QTest::newRow(name) << QString::fromUtf8(key) << value << QString::fromUtf8(error) << reencoded;
        };
        row("missing optional is absent", "maybe", "", "", "absent");
        row("null optional is absent", "maybe", "null", "", "absent");
        row("missing required", "count", "", "count: missing");
        row("null required", "name", "null", "name: expected a string");
        row("string is not a bool", "flag", "\"true\"", "flag: expected a bool");
        row("number is not a bool", "flag", "1", "flag: expected a bool");
        row("bool is not a number", "count", "true", "count: expected a number");
        row("string is not a number", "count", "\"42\"", "count: expected a number");
        row("number is not a string", "name", "5", "name: expected a string");
        row("int64 max exact", "count", "9223372036854775807", "", "9223372036854775807");
        row("int64 min exact", "count", "-9223372036854775808", "", "-9223372036854775808");
        row("past int64", "count", "9223372036854775808", "count: integer out of range");
        row("huge double", "count", "1e300", "count: integer out of range");
        row("fraction refused", "count", "1.5", "count: expected an integer");
        row("integral double accepted", "count", "2.0", "", "2");
        row("past int32", "small", "2147483648", "small: integer out of range");
        row("truncated fraction", "truncated", "2.9", "", "2");
        row("truncated negative fraction", "truncated", "-2.9", "", "-2");
        row("truncate still range checked", "truncated", "1e30", "truncated: integer out of range");
        // 2^63 is the first double past the range: converting it would be undefined.
        row("truncate refuses 2^63", "truncated", "9223372036854775808", "truncated: integer out of range");
        row("truncate refuses the double below -2^63", "truncated", "-9223372036854777856",
            "truncated: integer out of range");
        row("integer into double", "ratio", "3", "", "3");
        row("strict enum unknown", "color", "\"green\"", "color: unknown value \"green\"");
        row("strict enum is case-sensitive", "color", "\"Red\"", "color: unknown value \"Red\"");
        row("enum not a string", "color", "1", "color: expected a string");
        row("lenient enum unknown", "mood", "\"ecstatic\"", "", "\"unknown\"");
        row("lenient enum still needs a string", "mood", "2", "mood: expected a string");
        row("keyed member missing", "device_id", "", "device_id: missing");
        row("defaulted missing keeps default", "retries", "", "", "3");
        row("defaulted null keeps default", "retries", "null", "", "3");
        row("defaulted wrong type fails", "retries", "\"x\"", "retries: expected a number");
        row("lenient member of wrong type", "lenientNum", "\"x\"", "", "1.5");
        row("nested member path", "items", "[{\"n\":1},{\"n\":\"x\"}]", "items[1].n: expected a number");
        row("nested optional object path", "inner", "{\"n\":1,\"note\":3}", "inner.note: expected a string");
        row("list element type", "tags", "[\"a\",null]", "tags[1]: expected a string");
        row("map value path", "counts", "{\"a\":1,\"b\":true}", "counts[\"b\"]: expected a number");
        row("object where array expected", "items", "{}", "items: expected an array");
        row("bad base64", "blob", "\"@@\"", "blob: expected base64 text");
    }

    void memberRules()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, error);
        QFETCH(QByteArray, reencoded);

        QJsonObject object = validObject();
        if (value.isEmpty())
            object.remove(key);
        else
            object.insert(key, zuvex::test::parseJson(value));

        try {
            const Sample s = json::decode<Sample>(object);
            QVERIFY2(error.isEmpty(), "decoding should have failed");
            const QJsonObject again = json::encode(s).toObject();
            if (reencoded == "absent")
                QVERIFY(!again.contains(key));
            else
                QCOMPARE(again.value(key), zuvex::test::parseJson(reencoded));
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), error);
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void encodingRules()
    {
        Sample s = json::decodeBytes<Sample>(kValid);
        s.nullable.reset();
        s.maybe.reset();
        s.tags.reset();
        const QJsonObject o = json::encode(s).toObject();
        QVERIFY(o.contains(u"nullable"_s));
        QVERIFY(o.value(u"nullable"_s).isNull());
        QVERIFY(!o.contains(u"maybe"_s));
        QVERIFY(!o.contains(u"tags"_s));
        QCOMPARE(o.value(u"color"_s), QJsonValue(u"dark_blue"_s));
        QCOMPARE(o.value(u"device_id"_s), QJsonValue(u"dev-1"_s));
        QVERIFY(!o.contains(u"deviceId"_s));
    }

    void nonFiniteNumbersRefuseToEncode_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }
    void nonFiniteNumbersRefuseToEncode()
    {
        QFETCH(double, value);
        Sample s;
        s.items = {Inner{}};
        s.ratio = value;
        QVERIFY_THROWS_EXCEPTION(JsonEncodeError, json::encode(s));
        try {
            json::encode(QList<double>{1.0, value});
            QFAIL("encoding should have failed");
        } catch (const JsonEncodeError& e) {
            QCOMPARE(e.text(), u"[1]: not a finite number"_s);
        }
    }

    void topLevelArraysAndScalars()
    {
        QCOMPARE(json::decodeBytes<QList<qint64>>("[1, 2, 3]"), (QList<qint64>{1, 2, 3}));
        QCOMPARE(json::decodeBytes<qint64>(" 12 "), 12);
        QCOMPARE(json::decodeBytes<QString>("\"hi\""), u"hi"_s);
        QCOMPARE(json::decodeBytes<bool>("false"), false);
        QCOMPARE(json::decodeBytes<std::optional<qint64>>("null"), std::nullopt);
        QCOMPARE(json::encodeBytes(qint64(12)), QByteArray("12"));
        QCOMPARE(json::encodeBytes(u"a\"b"_s), QByteArray("\"a\\\"b\""));
        QCOMPARE(json::encodeBytes(QList<Inner>{{1, std::nullopt}}), QByteArray("[{\"n\":1}]"));
        QCOMPARE(json::decodeBytes<QList<Inner>>("[{\"n\":1}]"), (QList<Inner>{{1, std::nullopt}}));
        try {
            json::decodeBytes<QList<Inner>>("[{\"n\":1},{}]");
            QFAIL("decoding should have failed");
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), u"[1].n: missing"_s);
        }
    }

    void malformedText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank") << QByteArray(" \n ");
        QTest::newRow("html") << QByteArray("<html><body>hi</body></html>");
        QTest::newRow("truncated object") << QByteArray("{\"n\": 1");
        QTest::newRow("two scalars") << QByteArray("1 2");
        QTest::newRow("two scalars with comma") << QByteArray("1, 2");
        QTest::newRow("trailing garbage") << QByteArray("{\"n\":1} x");
        QTest::newRow("bare word") << QByteArray("nope");
    }
    void malformedText()
    {
        QFETCH(QByteArray, text);
        try {
            json::parse(text);
            QFAIL("parsing should have failed");
        } catch (const JsonDecodeError& e) {
            QVERIFY2(e.text().startsWith(u"not JSON: "_s), qPrintable(e.text()));
        }
    }

    void enumRawValues()
    {
        QCOMPARE(json::enumFromWire<Color>(u"dark_blue"), Color::darkBlue);
        QCOMPARE(json::enumFromWire<Color>(u"darkBlue"), std::nullopt);
        // The raw-value constructor never falls back, even for a lenient enum.
        QCOMPARE(json::enumFromWire<Mood>(u"ecstatic"), std::nullopt);
        QCOMPARE(json::enumToWire(Color::darkBlue), u"dark_blue"_s);
        QVERIFY(json::enumToWire(Color(7)).isNull());
        try {
            json::encode(QList<Color>{Color::red, Color(7)});
            QFAIL("encoding should have failed");
        } catch (const JsonEncodeError& e) {
            QCOMPARE(e.text(), u"[1]: enum case without a wire text"_s);
        }
    }

    // The member readers of hand-written codecs: the row gives the member's JSON (empty: no such
    // key) and the failure text, or the value read ("absent" for an empty optional).
    void decodeMember_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("optional");
        QTest::addColumn<bool>("truncate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("required present") << "4"_ba << false << false << u"4"_s;
        QTest::newRow("required missing") << ""_ba << false << false << u"k: missing"_s;
        QTest::newRow("required null") << "null"_ba << false << false << u"k: expected a number"_s;
        QTest::newRow("required wrong type") << "\"4\""_ba << false << false << u"k: expected a number"_s;
        QTest::newRow("fraction refused") << "2.9"_ba << false << false << u"k: expected an integer"_s;
        QTest::newRow("fraction truncated") << "2.9"_ba << false << true << u"2"_s;
        QTest::newRow("optional missing") << ""_ba << true << false << u"absent"_s;
        QTest::newRow("optional null") << "null"_ba << true << false << u"absent"_s;
        QTest::newRow("optional wrong type") << "true"_ba << true << false << u"k: expected a number"_s;
        QTest::newRow("optional truncated") << "-2.9"_ba << true << true << u"-2"_s;
    }
    void decodeMember()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, optional);
        QFETCH(bool, truncate);
        QFETCH(QString, expected);
        QJsonObject object{{u"other"_s, 1}};
        if (!value.isEmpty())
            object.insert(u"k"_s, zuvex::test::parseJson(value));
        const zuvex::JsonOptions options{.truncate = truncate};
        QString got;
        try {
            if (optional) {
                const std::optional<qint64> n = json::decodeMember<std::optional<qint64>>(object, "k", options);
                got = n ? QString::number(*n) : u"absent"_s;
            } else {
                got = QString::number(json::decodeMember<qint64>(object, "k", options));
            }
        } catch (const JsonDecodeError& e) {
            got = e.text();
        }
        QCOMPARE(got, expected);
    }

    void memberPathsOfHandWrittenCodecs()
    {
        const QJsonObject object = zuvex::test::parseJson(R"({"items":[{"n":1},{"n":"x"}]})").toObject();
        try {
            json::decodeMember<QList<Inner>>(object, "items");
            QFAIL("decoding should have failed");
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), u"items[1].n: expected a number"_s);
        }

        QJsonObject out;
        json::encodeMember(out, "ratio", 0.5);
        json::encodeMember(out, "inner", Inner{2, u"x"_s});
        QCOMPARE(out, zuvex::test::parseJson(R"({"ratio":0.5,"inner":{"n":2,"note":"x"}})").toObject());
        try {
            json::encodeMember(out, "values", QList<double>{1.0, std::numeric_limits<double>::infinity()});
            QFAIL("encoding should have failed");
        } catch (const JsonEncodeError& e) {
            QCOMPARE(e.text(), u"values[1]: not a finite number"_s);
        }
        QVERIFY(!out.contains(u"values"_s));
        try {
            zuvex::json::detail::failMissing("url");
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), u"url: missing"_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
