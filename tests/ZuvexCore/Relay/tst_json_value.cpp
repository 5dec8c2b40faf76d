/*
 * Checks a JSON value type along its whole way: text to value, value to typed readers, and value
 * back to text. A test parses a text with the shared helper or builds a value by hand, then
 * compares readers, encoder, equality or hash with fixed answers. Slots ending in _data fill a
 * table, and the slot of the same name runs once per row. Encode errors are compared by their
 * text, which names the place of the bad number in a bare value or inside a described struct. The
 * last test sends seeded random texts down the same way.
 */
#include "ZuvexCore/Relay/JSONValue.h"

#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;
using namespace zuvex;

// Table cells travel as QVariant, so addColumn and QFETCH need the metatype of this class.
Q_DECLARE_METATYPE(zuvex::JSONValue)

namespace {

// Works in two steps, text to QJsonValue and then decode, so the tables exercise the decoder on
// Qt's own JSON tree and not on raw bytes.
JSONValue parse(const QByteArray& text)
{
    return json::decode<JSONValue>(test::parseJson(text));
}

} // namespace

// A model with a JSON value inside, as event payloads have.
struct Carrier
{
    QString kind;
    // The key is required although its value may be null: memberOfModels expects a missing key to
    // throw and an explicit null to decode to a null value.
    JSONValue payload;
    // Here an explicit null leaves the optional empty instead of holding a null value, and the key
    // may be missing altogether.
    std::optional<JSONValue> extra;
    bool operator==(const Carrier&) const = default;
};
// The names listed here serve as the JSON keys in memberOfModels and as the start of an error path
// such as payload[0]["n"].
BOOST_DESCRIBE_STRUCT(Carrier, (), (kind, payload, extra))

class TestJsonValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesEachCase_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The enum goes through the table as an int, so it needs no metatype of its own.
        QTest::addColumn<int>("kind");
        QTest::newRow("true") << "true"_ba << int(JSONValue::Kind::bool_);
        QTest::newRow("1 is a number") << "1"_ba << int(JSONValue::Kind::number);
        // The kind follows the JSON type and not what the text could be converted to, so quoted
        // "1" and "true" stay strings.
        QTest::newRow("\"1\" is a string") << "\"1\""_ba << int(JSONValue::Kind::string);
        QTest::newRow("\"true\" is a string") << "\"true\""_ba << int(JSONValue::Kind::string);
        QTest::newRow("null") << "null"_ba << int(JSONValue::Kind::null);
        QTest::newRow("array") << "[1,null]"_ba << int(JSONValue::Kind::array);
        QTest::newRow("object") << "{\"a\":[]}"_ba << int(JSONValue::Kind::object);
    }

    void decodesEachCase()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        QCOMPARE(int(parse(text).kind()), kind);
    }

    void roundTrip()
    {
        const QByteArray text = "{\"a\":[1,2.5,null,{\"b\":[[],{}]}],\"c\":null,\"d\":\"x/y\",\"e\":false,\"big\":1e15}"_ba;
        const JSONValue value = parse(text);
        // Both sides are JSON trees, so the place of "big" at the end of the text does not matter;
        // only members and values count.
        QCOMPARE(json::encode(value), test::parseJson(text));
        // A whole double is written without a fraction, 3.0 as 3.
        QCOMPARE(json::encodeBytes(JSONValue(3.0)), "3"_ba);
        QVERIFY(!value[u"a"_s]->asArray()->at(2).asNumber());
        QVERIFY(value[u"a"_s]->asArray()->at(2).isNull());
        // JSON has no form for NaN, so the encoder must throw even when the number sits inside an
        // array.
        QVERIFY_THROWS_EXCEPTION(JsonEncodeError, json::encode(JSONValue(JSONValue::Array{JSONValue(NAN)})));
        // Undefined is Qt's mark for a member that is not there. It must not pass for null, or
        // missing required members would decode silently.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, json::decode<JSONValue>(QJsonValue(QJsonValue::Undefined)));
        // The macro above checks just the exception type; this second run catches it by hand to
        // compare the message.
        try {
            json::decode<JSONValue>(QJsonValue(QJsonValue::Undefined));
            QFAIL("decoding should have failed");
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), u"неизвестное значение JSON"_s);
        }
    }

    // A number that cannot be written is named by its place inside the value.
    void encodeErrorPaths_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QString>("error");
        const JSONValue bad(INFINITY);
        using Array = JSONValue::Array;
        using Object = JSONValue::Object;
        // With nothing around the number the path is empty, and the message stands without a
        // prefix.
        QTest::newRow("top level") << bad << u"not a finite number"_s;
        // Indexes count from zero: the bad number is the second element, hence [1].
        QTest::newRow("array element") << JSONValue(Array{JSONValue(1), bad}) << u"[1]: not a finite number"_s;
        // Keys are quoted and escaped in the path, so the quote inside b"c appears as \" and
        // cannot be taken for the end of the key.
        QTest::newRow("object member") << JSONValue(Object{{u"a"_s, JSONValue(1)}, {u"b\"c"_s, bad}})
                                       << u"[\"b\\\"c\"]: not a finite number"_s;
        // The path reads from the outside in: member "a", then element 1 of its array, then
        // element 0 of the inner array.
        QTest::newRow("nested") << JSONValue(Object{{u"a"_s, JSONValue(Array{JSONValue(), JSONValue(Array{bad})})}})
                                << u"[\"a\"][1][0]: not a finite number"_s;
    }

    void encodeErrorPaths()
    {
        QFETCH(JSONValue, value);
        QFETCH(QString, error);
        try {
            json::encode(value);
            QFAIL("encoding should have failed");
        } catch (const JsonEncodeError& e) {
            QCOMPARE(e.text(), error);
        }
    }

    void memberOfModels()
    {
        const Carrier carrier = json::decodeBytes<Carrier>("{\"kind\":\"k\",\"payload\":{\"n\":[1,\"2\"]},\"extra\":null}"_ba);
        // The element is the string "2", and intValue reads it as the number 2.
        QCOMPARE(carrier.payload[u"n"_s]->asArray()->at(1).intValue(), std::optional<qint64>(2));
        QVERIFY(!carrier.extra);
        QVERIFY(json::decodeBytes<Carrier>("{\"kind\":\"k\",\"payload\":null}"_ba).payload.isNull());
        // Unlike the null payload above, a missing one is an error.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, json::decodeBytes<Carrier>("{\"kind\":\"k\"}"_ba));
        QCOMPARE(json::decode<Carrier>(json::encode(carrier)), carrier);
        try {
            // The member of the struct comes first in the path without brackets, and the path
            // inside the value follows it: payload, element 0, key "n".
            json::encode(Carrier{u"k"_s, JSONValue(JSONValue::Array{JSONValue(JSONValue::Object{{u"n"_s, JSONValue(NAN)}})}),
                                 std::nullopt});
            QFAIL("encoding should have failed");
        } catch (const JsonEncodeError& e) {
            QCOMPARE(e.text(), u"payload[0][\"n\"]: not a finite number"_s);
        }
    }

    void stringValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // null: absent
        QTest::newRow("2.5") << "2.5"_ba << u"2.5"_s;
        QTest::newRow("7") << "7"_ba << u"7"_s;
        QTest::newRow("7.0") << "7.0"_ba << u"7"_s;
        QTest::newRow("-3") << "-3"_ba << u"-3"_s;
        // Large whole numbers are written out in full, so 1e15 becomes a one with fifteen zeros.
        QTest::newRow("1e15") << "1e15"_ba << u"1000000000000000"_s;
        QTest::newRow("-0.125") << "-0.125"_ba << u"-0.125"_s;
        QTest::newRow("12.75") << "12.75"_ba << u"12.75"_s;
        QTest::newRow("0.0001") << "0.0001"_ba << u"0.0001"_s;
        // Small numbers change to exponent form here, with at least two exponent digits: 0.0001 is
        // still written out, 0.00001 becomes 1e-05.
        QTest::newRow("1e-05") << "0.00001"_ba << u"1e-05"_s;
        QTest::newRow("2.5e-07") << "2.5e-7"_ba << u"2.5e-07"_s;
        QTest::newRow("0.1") << "0.1"_ba << u"0.1"_s;
        // The sign of a negative zero is dropped.
        QTest::newRow("-0") << "-0"_ba << u"0"_s;
        QTest::newRow("true") << "true"_ba << u"true"_s;
        // Strings come back as they are, with their outer spaces.
        QTest::newRow("string") << "\"  x \""_ba << u"  x "_s;
        QTest::newRow("null") << "null"_ba << QString();
        QTest::newRow("array") << "[1]"_ba << QString();
        QTest::newRow("object") << "{}"_ba << QString();
    }

    void stringValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        const std::optional<QString> got = parse(text).stringValue();
        // The test is for a null string and not an empty one, so a row may still expect empty text
        // as a real result.
        if (expected.isNull())
            QVERIFY(!got);
        else
            QCOMPARE(got, std::optional<QString>(expected));
    }

    void numberReaders_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<std::optional<double>>("asDouble");
        QTest::addColumn<std::optional<qint64>>("asInt");
        using D = std::optional<double>;
        using I = std::optional<qint64>;
        // The integer reader cuts toward zero: 7.9 gives 7 and -7.9 gives -7, where rounding down
        // would give -8.
        QTest::newRow("string 7.9") << JSONValue(u"7.9"_s) << D(7.9) << I(7);
        QTest::newRow("string -7.9") << JSONValue(u"-7.9"_s) << D(-7.9) << I(-7);
        QTest::newRow("number 2.9") << JSONValue(2.9) << D(2.9) << I(2);
        QTest::newRow("number -2.9") << JSONValue(-2.9) << D(-2.9) << I(-2);
        QTest::newRow("true") << JSONValue(true) << D(1) << I(1);
        QTest::newRow("false") << JSONValue(false) << D(0) << I(0);
        QTest::newRow("word") << JSONValue(u"seven"_s) << D() << I();
        QTest::newRow("empty") << JSONValue(QString()) << D() << I();
        // The whole string has to be a number; a space or letter at either end makes both readers
        // return nothing.
        QTest::newRow("leading space") << JSONValue(u" 7"_s) << D() << I();
        QTest::newRow("trailing space") << JSONValue(u"7 "_s) << D() << I();
        QTest::newRow("trailing letter") << JSONValue(u"7x"_s) << D() << I();
        QTest::newRow("plus sign, exponent") << JSONValue(u"+1.5e2"_s) << D(150) << I(150);
        // Hexadecimal floats are read too: 0x1p4 is 1 times 2 to the 4th, 16.
        QTest::newRow("hex") << JSONValue(u"0x1p4"_s) << D(16) << I(16);
        QTest::newRow("comma is no point") << JSONValue(u"1,5"_s) << D() << I();
        // 1e300 fits a double but is far above the qint64 limit of about 9.2e18, so the integer
        // reader gives nothing instead of a wrapped number.
        QTest::newRow("beyond 64 bits") << JSONValue(1e300) << D(1e300) << I();
        QTest::newRow("null") << JSONValue() << D() << I();
        QTest::newRow("array") << JSONValue(JSONValue::Array{JSONValue(1)}) << D() << I();
    }

    void numberReaders()
    {
        QFETCH(JSONValue, value);
        QFETCH(std::optional<double>, asDouble);
        QFETCH(std::optional<qint64>, asInt);
        QCOMPARE(value.doubleValue(), asDouble);
        QCOMPARE(value.intValue(), asInt);
    }

    void readsInfAndNanWords()
    {
        // These words are strings; JSON itself has no such numbers. doubleValue accepts them, so
        // its callers can receive values that are not finite.
        QVERIFY(std::isinf(*JSONValue(u"inf"_s).doubleValue()));
        QVERIFY(std::isinf(*JSONValue(u"-Infinity"_s).doubleValue()));
        QVERIFY(std::isnan(*JSONValue(u"nan"_s).doubleValue()));
        QVERIFY(!JSONValue(u"nan"_s).intValue());
    }

    void boolAndCaseReaders()
    {
        // A string has no truth value here, not even "true", while a number is true when it is not
        // zero.
        QCOMPARE(JSONValue(u"true"_s).boolValue(), std::nullopt);
        QCOMPARE(JSONValue(0.5).boolValue(), std::optional<bool>(true));
        QCOMPARE(JSONValue(-0.0).boolValue(), std::optional<bool>(false));
        QCOMPARE(JSONValue(0).boolValue(), std::optional<bool>(false));
        QCOMPARE(JSONValue(false).boolValue(), std::optional<bool>(false));
        QVERIFY(!JSONValue().boolValue());
        // Looking up a key in an array, a string or null gives an empty optional and does not
        // throw.
        for (const JSONValue& notObject : {JSONValue(JSONValue::Array{JSONValue(u"a"_s)}), JSONValue(u"a"_s), JSONValue()})
            QVERIFY(!notObject[u"a"_s]);
        QVERIFY(!JSONValue(u"x"_s).asArray());
        // A member that is present but null gives a filled optional holding a null value, which
        // sets it apart from a missing key.
        QCOMPARE(parse("{\"a\":null}")[u"a"_s], std::optional<JSONValue>(JSONValue()));
    }

    void memberReaders()
    {
        const JSONValue value = parse(R"({"s":"7.5","n":2.9,"b":true,"o":{"x":1},"z":null})");
        // The addresses are equal, so member() points at the stored member and not at a copy. The
        // pointer is good only while the value lives unchanged.
        QCOMPARE(value.member(u"o"_s), &value.asObject()->find(u"o"_s).value());
        QVERIFY(!value.member(u"missing"_s));
        QCOMPARE(value.member(u"o"_s)->intValue(u"x"_s), std::optional<qint64>(1));
        QCOMPARE(value.stringValue(u"s"_s), std::optional<QString>(u"7.5"_s));
        QCOMPARE(value.stringValue(u"n"_s), std::optional<QString>(u"2.9"_s));
        QCOMPARE(value.doubleValue(u"s"_s), std::optional<double>(7.5));
        QCOMPARE(value.intValue(u"n"_s), std::optional<qint64>(2));
        QCOMPARE(value.boolValue(u"b"_s), std::optional<bool>(true));
        QCOMPARE(value.boolValue(u"n"_s), std::optional<bool>(true));
        QCOMPARE(value.boolValue(u"s"_s), std::nullopt);
        QCOMPARE(value.stringValue(u"o"_s), std::nullopt);
        // The typed readers give nothing for a null member and for a missing one alike. A caller
        // that must tell them apart needs member(), as checked after the loop.
        for (const QString& key : {u"z"_s, u"missing"_s}) {
            QCOMPARE(value.stringValue(key), std::nullopt);
            QCOMPARE(value.doubleValue(key), std::nullopt);
            QCOMPARE(value.intValue(key), std::nullopt);
            QCOMPARE(value.boolValue(key), std::nullopt);
        }
        QVERIFY(value.member(u"z"_s) && value.member(u"z"_s)->isNull());
        for (const JSONValue& notObject : {JSONValue(JSONValue::Array{JSONValue(1)}), JSONValue(u"s"_s), JSONValue()}) {
            QVERIFY(!notObject.member(u"s"_s));
            QCOMPARE(notObject.stringValue(u"s"_s), std::nullopt);
        }
    }

    void displayText()
    {
        QCOMPARE(JSONValue().displayText(), QString());
        // Array elements are joined by line breaks, and null counts as empty text: "a", "2" and ""
        // give a trailing break.
        QCOMPARE(parse("[\"a\",2,null]").displayText(), u"a\n2\n"_s);
        QCOMPARE(parse("[]").displayText(), QString());
        // A nested array joins its own elements the same way, so the levels run together as lines.
        QCOMPARE(parse("[[1,2],\"x\"]").displayText(), u"1\n2\nx"_s);
        QCOMPARE(parse("2.5").displayText(), u"2.5"_s);
        // An object is shown as indented JSON with sorted keys, "a" before "b" although the text
        // has them the other way. Arrays inside it keep their brackets, and the slash is not
        // escaped.
        QCOMPARE(parse("{\"b\":1,\"a\":{\"z\":[true,null],\"p/q\":\"x/\\\"y\\\"\\n\"},\"c\":[]}").displayText(),
                 u"{\n"
                 u"  \"a\" : {\n"
                 u"    \"p/q\" : \"x/\\\"y\\\"\\n\",\n"
                 u"    \"z\" : [\n"
                 u"      true,\n"
                 u"      null\n"
                 u"    ]\n"
                 u"  },\n"
                 u"  \"b\" : 1,\n"
                 u"  \"c\" : []\n"
                 u"}"_s);
        QCOMPARE(parse("[{\"k\":\"ж\"}]").displayText(), u"{\n  \"k\" : \"ж\"\n}"_s);
        // Infinity cannot be written as JSON, so the text is empty; encode would throw for the
        // same value.
        QCOMPARE(JSONValue(JSONValue::Object{{u"n"_s, JSONValue(INFINITY)}}).displayText(), QString());
    }

    void equalityAndHash()
    {
        const JSONValue a = parse("{\"x\":1,\"y\":[1,2],\"z\":{\"p\":null}}");
        // Same members in another order, and 1.0 for 1: neither may change equality or the hash.
        const JSONValue b = parse("{\"z\":{\"p\":null},\"y\":[1,2],\"x\":1.0}");
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(parse("[1,2]") == parse("[2,1]")));
        QVERIFY(!(JSONValue(1) == JSONValue(true)));
        QVERIFY(!(JSONValue(1) == JSONValue(u"1"_s)));
        // The two zeros differ in their bits but compare equal, so their hashes must agree or a
        // hash lookup would miss one of them.
        QVERIFY(JSONValue(0.0) == JSONValue(-0.0));
        QCOMPARE(qHash(JSONValue(0.0)), qHash(JSONValue(-0.0)));
        // As with plain doubles, a value holding NaN is not equal even to itself.
        QVERIFY(!(JSONValue(NAN) == JSONValue(NAN)));
        QVERIFY(JSONValue() == JSONValue());
        QVERIFY(!(parse("{\"a\":1}") == parse("{\"a\":1,\"b\":null}")));
    }

    // Objects built by hand keep the parsed objects' order, and a later member of a key wins.
    void builtObjects()
    {
        using Object = JSONValue::Object;
        // Key "a" comes twice, with 2 and then 4, and the 4 must stay.
        Object built{{u"z"_s, JSONValue(1)}, {u"a"_s, JSONValue(2)}, {u"m"_s, JSONValue(3)}, {u"a"_s, JSONValue(4)}};
        built.insert(u"b"_s, JSONValue(5));
        // Inserting an existing key replaces its value, 1 by 6, and adds no second entry.
        built.insert(u"z"_s, JSONValue(6));
        QStringList keys;
        for (auto it = built.begin(); it != built.end(); ++it)
            keys.append(it.key());
        QCOMPARE(keys, (QStringList{u"a"_s, u"b"_s, u"m"_s, u"z"_s}));
        QCOMPARE(built.value(u"a"_s), JSONValue(4));
        QCOMPARE(built.value(u"z"_s), JSONValue(6));
        // value() gives a null value for a key that is not there, so contains() is needed to tell
        // it from a stored null.
        QVERIFY(built.value(u"q"_s).isNull() && !built.contains(u"q"_s));
        const JSONValue parsed = parse(R"({"m":3,"z":6,"b":5,"a":4})");
        QCOMPARE(JSONValue(built), parsed);
        QCOMPARE(qHash(JSONValue(built)), qHash(parsed));
        QCOMPARE(json::encodeBytes(JSONValue(built)), R"({"a":4,"b":5,"m":3,"z":6})"_ba);
    }

    // Random JSON texts, half of them with a few bytes damaged: parsing either fails cleanly or
    // gives a value that encodes back to itself and whose readers never throw.
    void fuzzDecoding()
    {
        // A fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(4242);
        // Edge cases among them: an integer above the qint64 range, a double near the top of its
        // range, an escaped NUL and the string "nan".
        const QByteArray scalars[] = {"null", "true", "false", "1", "-0", "2.5e-7", "1e300", "12345678901234567890",
                                      "\"\"", "\"7.5\"", "\"ж\\n\"", "\"\\u0000\"", "\"nan\""};
        std::function<QByteArray(int)> value = [&](int depth) -> QByteArray {
            // Past depth 4 a scalar is forced, which ends the recursion. Above that, half the
            // picks are scalars, a quarter arrays and a quarter objects.
            const int pick = depth > 4 ? 0 : random.bounded(4);
            if (pick == 0 || pick == 1)
                return scalars[random.bounded(int(std::size(scalars)))];
            QByteArrayList parts;
            const int count = random.bounded(4);
            // Keys are drawn from k0, k1 and k2, so an object of up to three members often repeats
            // a key.
            for (int i = 0; i < count; ++i)
                parts << (pick == 2 ? value(depth + 1) : "\"k" + QByteArray::number(random.bounded(3)) + "\":" + value(depth + 1));
            return pick == 2 ? '[' + parts.join(',') + ']' : '{' + parts.join(',') + '}';
        };
        int decoded = 0;
        int refused = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray text = value(0);
            if (random.bounded(2)) {
                // One to three bytes are overwritten or removed. The text may still be valid JSON
                // afterwards, so damage alone does not mean refusal.
                for (int damage = random.bounded(1, 4); damage > 0 && !text.isEmpty(); --damage) {
                    const int at = random.bounded(int(text.size()));
                    if (random.bounded(2))
                        text[at] = char(random.bounded(256));
                    else
                        text.remove(at, 1);
                }
            }
            QJsonValue raw;
            try {
                // Only parsing stands inside the try: an exception from the decoder, a reader or
                // the encoder below escapes and fails the test.
                raw = json::parse(text);
            } catch (const JsonDecodeError&) {
                ++refused;
                continue;
            }
            const JSONValue parsed = json::decode<JSONValue>(raw);
            ++decoded;
            (void)parsed.displayText();
            (void)parsed.stringValue();
            (void)parsed.intValue();
            (void)parsed.boolValue();
            (void)parsed[u"k0"_s];
            // Equality can be asked for because a parsed number is never NaN, which would differ
            // from itself.
            QVERIFY(json::decode<JSONValue>(json::encode(parsed)) == parsed);
        }
        // These floors keep the test from passing emptily, for example if nearly every text were
        // refused. About 1500 of the 3000 rounds are undamaged.
        QVERIFY(decoded > 1000);
        QVERIFY(refused > 300);
    }
};

QTEST_GUILESS_MAIN(TestJsonValue)
#include "tst_json_value.moc"
