/*
 * Tests a JSON codec driven by type descriptions: described structs, enum tables and per-struct
 * field rules decide how values are read and written. The rule tests take one valid text, change a
 * single member and compare either the failure text, which carries the path to the bad value, or
 * the member after encoding again. There are two ways out, encode, which builds a Qt JSON value,
 * and encodeBytes, which writes text in the described order, and both are held to the same results
 * and errors. The readers and writers of single members, meant for hand-written codecs, come last.
 */
#include "ZuvexCore/Support/Json.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>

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
    // An int beside the qint64 members, so that the range check is seen to follow the member's own
    // type.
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
    // This 3 and the 1.5 of lenientNum differ both from zero and from the 9 and 2.5 in the valid
    // text, so a default that was kept can be told from either.
    qint64 retries = 3;
    std::optional<Inner> inner;
    QByteArray blob;
    double lenientNum = 1.5;
    bool operator==(const Sample&) const = default;
};
// The codec sees only what is listed here, and encodeBytes writes the keys in this order. A member
// added to the struct has to be added to this list as well.
BOOST_DESCRIBE_STRUCT(Sample, (),
                      (flag, name, count, small, ratio, maybe, nullable, color, mood, items, counts, tags, truncated,
                       deviceId, retries, inner, blob, lenientNum))

// Members declared out of alphabetical order, so that sorted keys would show.
struct Ordered
{
    QString zeta;
    qint64 alpha = 0;
    std::optional<double> mid;
    bool beta = false;
    bool operator==(const Ordered&) const = default;
};
BOOST_DESCRIBE_STRUCT(Ordered, (), (zeta, alpha, mid, beta))

struct Holder
{
    QList<Inner> list;
    QMap<QString, qint64> map;
    std::optional<Ordered> ordered;
    // An empty element has to hold its place in a list, so it is written as null, while an empty
    // optional member is normally left out: {1.5, nullopt, 0.0} gives [1.5,null,0].
    QList<std::optional<double>> days;
    bool operator==(const Holder&) const = default;
};
BOOST_DESCRIBE_STRUCT(Holder, (), (list, map, ordered, days))

struct Real
{
    double x = 0;
    bool operator==(const Real&) const = default;
};
BOOST_DESCRIBE_STRUCT(Real, (), (x))

} // namespace jsontest

namespace zuvex {
// With no fallback, an unlisted text fails to decode. The wire text dark_blue differs from the
// enumerator's name, so mixing up the two would show.
template<>
struct JsonEnum<jsontest::Color>
{
    static constexpr JsonEnumCase<jsontest::Color> cases[] = {{jsontest::Color::red, "red"},
                                                              {jsontest::Color::darkBlue, "dark_blue"}};
};
// The fallback makes decoding lenient: an unlisted string becomes unknown, but a value that is not
// a string still fails.
template<>
struct JsonEnum<jsontest::Mood>
{
    static constexpr JsonEnumCase<jsontest::Mood> cases[] = {
        {jsontest::Mood::happy, "happy"}, {jsontest::Mood::sad, "sad"}, {jsontest::Mood::unknown, "unknown"}};
    static constexpr jsontest::Mood fallback = jsontest::Mood::unknown;
};
// deviceId travels as device_id; an empty nullable is written as null instead of being left out;
// truncated drops a fraction instead of refusing it; retries keeps its initial value when the key
// is missing or null; lenientNum keeps its own when the JSON has the wrong type.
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

// Each member gets a value other than its default, so one that the codec skipped would show in the
// round trip. The first item has no note, which covers an absent optional inside a list.
const QByteArray kValid = R"({
  "flag": true, "name": "Проект", "count": 42, "small": 7, "ratio": 0.25,
  "maybe": 5, "nullable": "x", "color": "dark_blue", "mood": "sad",
  "items": [{"n": 1}, {"n": 2, "note": "two"}], "counts": {"a": 1},
  "tags": ["t"], "truncated": 3, "device_id": "dev-1", "retries": 9,
  "inner": {"n": 3}, "blob": "AAEC", "lenientNum": 2.5
})";

// Parsed anew for each caller, so a row can change its copy without touching the others.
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
        // The length is given because the data begins with a zero byte; read as a plain C string
        // it would be empty.
        QCOMPARE(s.blob, QByteArray("\x00\x01\x02", 3));
        QCOMPARE(s.lenientNum, 2.5);
        // Encoding gives back the same JSON (compared parsed: a QJsonObject sorts its keys).
        QCOMPARE(json::encode(s), QJsonValue(validObject()));
        QCOMPARE(zuvex::test::parseJson(json::encodeBytes(s)), QJsonValue(validObject()));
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

        // An empty error means that decoding must succeed, and only then is reencoded looked at,
        // so rows that fail leave it out.
        auto row = [](const char* name, const char* key, QByteArray value, const char* error, QByteArray reencoded = {}) {
            QTest::newRow(name) << QString::fromUtf8(key) << value << QString::fromUtf8(error) << reencoded;
        };
        row("missing optional is absent", "maybe", "", "", "absent");
        row("null optional is absent", "maybe", "null", "", "absent");
        row("missing required", "count", "", "count: missing");
        // For a required member null is a value of the wrong type, not a missing key, so the text
        // differs from the row above.
        row("null required", "name", "null", "name: expected a string");
        row("string is not a bool", "flag", "\"true\"", "flag: expected a bool");
        row("number is not a bool", "flag", "1", "flag: expected a bool");
        row("bool is not a number", "count", "true", "count: expected a number");
        row("string is not a number", "count", "\"42\"", "count: expected a number");
        row("number is not a string", "name", "5", "name: expected a string");
        // A double holds whole numbers exactly only up to 2^53. Passing through one would round
        // this to 2^63, which is out of range, so the integer has to be kept as such.
        row("int64 max exact", "count", "9223372036854775807", "", "9223372036854775807");
        row("int64 min exact", "count", "-9223372036854775808", "", "-9223372036854775808");
        row("past int64", "count", "9223372036854775808", "count: integer out of range");
        row("huge double", "count", "1e300", "count: integer out of range");
        row("fraction refused", "count", "1.5", "count: expected an integer");
        // What counts is the value, not the spelling: 2.0 is whole and comes back as 2, whereas
        // 1.5 above is refused.
        row("integral double accepted", "count", "2.0", "", "2");
        // This is 2^31, one more than an int holds, though it would fit the qint64 members.
        row("past int32", "small", "2147483648", "small: integer out of range");
        // The fraction is cut toward zero, not rounded down: 2.9 gives 2, and -2.9 in the next row
        // gives -2.
        row("truncated fraction", "truncated", "2.9", "", "2");
        row("truncated negative fraction", "truncated", "-2.9", "", "-2");
        row("truncate still range checked", "truncated", "1e30", "truncated: integer out of range");
        // 2^63 is the first double past the range: converting it would be undefined.
        row("truncate refuses 2^63", "truncated", "9223372036854775808", "truncated: integer out of range");
        // The lower limit is inclusive, since -2^63 itself fits a qint64. The next double below it
        // is 2048 further down and is the first to be refused.
        row("truncate refuses the double below -2^63", "truncated", "-9223372036854777856",
            "truncated: integer out of range");
        row("integer into double", "ratio", "3", "", "3");
        row("strict enum unknown", "color", "\"green\"", "color: unknown value \"green\"");
        row("strict enum is case-sensitive", "color", "\"Red\"", "color: unknown value \"Red\"");
        row("enum not a string", "color", "1", "color: expected a string");
        row("lenient enum unknown", "mood", "\"ecstatic\"", "", "\"unknown\"");
        row("lenient enum still needs a string", "mood", "2", "mood: expected a string");
        // The error names the JSON key, not the member deviceId.
        row("keyed member missing", "device_id", "", "device_id: missing");
        row("defaulted missing keeps default", "retries", "", "", "3");
        row("defaulted null keeps default", "retries", "null", "", "3");
        // Only a missing key or null brings the default; a wrong type still fails, unlike the
        // lenient member in the next row.
        row("defaulted wrong type fails", "retries", "\"x\"", "retries: expected a number");
        // The failure is swallowed and the member stays at its initial 1.5.
        row("lenient member of wrong type", "lenientNum", "\"x\"", "", "1.5");
        // The path is built from the outside in: the member's name, an index counted from 0 in
        // brackets, then a dot before a nested member. Map entries use the quoted key in brackets,
        // as in counts["b"].
        row("nested member path", "items", "[{\"n\":1},{\"n\":\"x\"}]", "items[1].n: expected a number");
        row("nested optional object path", "inner", "{\"n\":1,\"note\":3}", "inner.note: expected a string");
        row("list element type", "tags", "[\"a\",null]", "tags[1]: expected a string");
        row("map value path", "counts", "{\"a\":1,\"b\":true}", "counts[\"b\"]: expected a number");
        row("object where array expected", "items", "{}", "items: expected an array");
        // QByteArray::fromBase64 skips illegal characters by default, which would turn this text
        // into an empty blob with no error, so the decoder has to check more strictly than that.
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
            // Reached only if nothing was thrown, so a row that expects a failure text must stop
            // here.
            QVERIFY2(error.isEmpty(), "decoding should have failed");
            const QJsonObject again = json::encode(s).toObject();
            if (reencoded == "absent")
                QVERIFY(!again.contains(key));
            else
                QCOMPARE(again.value(key), zuvex::test::parseJson(reencoded));
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), error);
            // what() has to carry the same text as text(), in UTF-8.
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    // The exact text of encodeBytes, and the way back: the text decodes to the value and encodes
    // to itself again.
    void writesExactText_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("decodesToValue");
        QTest::addColumn<QByteArray>("rewritten");
        // A template, because the columns have fixed types while the rows hold values of many.
        // Encoding, decoding and comparing therefore happen here, and only bytes and a bool enter
        // the table. Decoding starts from the expected text, not the written one, so the reader is
        // tested apart from the writer.
        auto row = []<class T>(const char* name, const T& value, QByteArray expected) {
            const T decoded = json::decodeBytes<T>(expected);
            QTest::newRow(name) << json::encodeBytes(value) << expected << (decoded == value)
                                << json::encodeBytes(decoded);
        };
        // UTF-16 stores this character as the two units d83d and de00; left(1) and right(1) below
        // take them apart to make lone halves.
        const QString pair = QString::fromUtf16(u"\U0001F600");

        row("members in described order", Ordered{u"z"_s, 1, 0.5, true},
            "{\"zeta\":\"z\",\"alpha\":1,\"mid\":0.5,\"beta\":true}");
        row("absent optional left out", Ordered{u"z"_s, 1, std::nullopt, false},
            "{\"zeta\":\"z\",\"alpha\":1,\"beta\":false}");
        Sample every = json::decodeBytes<Sample>(kValid);
        // nullable is listed in writeNull, so when empty it must appear as null in its usual
        // place.
        every.nullable.reset();
        row("every kind of member, null where asked", every,
            "{\"flag\":true,\"name\":\"Проект\",\"count\":42,\"small\":7,\"ratio\":0.25,\"maybe\":5,"
            "\"nullable\":null,\"color\":\"dark_blue\",\"mood\":\"sad\","
            "\"items\":[{\"n\":1},{\"n\":2,\"note\":\"two\"}],\"counts\":{\"a\":1},\"tags\":[\"t\"],"
            "\"truncated\":3,\"device_id\":\"dev-1\",\"retries\":9,\"inner\":{\"n\":3},\"blob\":\"AAEC\","
            "\"lenientNum\":2.5}");
        row("empty array and object", Holder{}, "{\"list\":[],\"map\":{},\"days\":[]}");
        // The map is given b first and comes out with a first, because QMap keeps its keys sorted;
        // struct members keep the described order.
        row("nested described types",
            Holder{{{1, u"a"_s}, {2, std::nullopt}},
                   {{u"b"_s, 2}, {u"a"_s, 1}},
                   Ordered{u"q"_s, -3, std::nullopt, true},
                   {1.5, std::nullopt, 0.0}},
            "{\"list\":[{\"n\":1,\"note\":\"a\"},{\"n\":2}],\"map\":{\"a\":1,\"b\":2},"
            "\"ordered\":{\"zeta\":\"q\",\"alpha\":-3,\"beta\":true},"
            "\"days\":[1.5,null,0]}");
        // The second element is a default Ordered: its empty string, zero and false are all
        // written, and only the empty optional is dropped.
        row("top-level list of objects", QList<Ordered>{{u"a"_s, 1, std::nullopt, false}, {}},
            "[{\"zeta\":\"a\",\"alpha\":1,\"beta\":false},{\"zeta\":\"\",\"alpha\":0,\"beta\":false}]");

        row("integer 2^53", Inner{9007199254740992LL, std::nullopt}, "{\"n\":9007199254740992}");
        // No double equals 2^53 + 1, so this row fails if either the writer or the reader passes
        // integers through one.
        row("integer 2^53 + 1", Inner{9007199254740993LL, std::nullopt}, "{\"n\":9007199254740993}");
        row("integer max", Inner{std::numeric_limits<qint64>::max(), std::nullopt}, "{\"n\":9223372036854775807}");
        row("integer min", Inner{std::numeric_limits<qint64>::min(), std::nullopt}, "{\"n\":-9223372036854775808}");
        // The text loses the sign of zero, yet the decoded value still compares equal, since -0.0
        // == 0.0.
        row("double negative zero", Real{-0.0}, "{\"x\":0}");
        // A whole double is written without a point, so the reader must accept an integer where a
        // double is wanted.
        row("integral double", Real{-42.0}, "{\"x\":-42}");
        row("double 2^53", Real{9007199254740992.0}, "{\"x\":9007199254740992}");
        row("double past 2^53", Real{9007199254740994.0}, "{\"x\":9007199254740994}");
        // The form has to match Qt's: a sign after the e for large numbers, and at least two
        // exponent digits, as in 1e-05 below.
        row("double 1e16", Real{1e16}, "{\"x\":1e+16}");
        row("double fraction", Real{0.1}, "{\"x\":0.1}");
        row("double small", Real{1e-5}, "{\"x\":1e-05}");
        row("double time", Real{1765000000000.5}, "{\"x\":1765000000000.5}");
        row("double max", Real{DBL_MAX}, "{\"x\":1.7976931348623157e+308}");
        // The double nearest to zero on the negative side; one digit is enough to read back the
        // same value.
        row("double least", Real{-5e-324}, "{\"x\":-5e-324}");

        // The optional holds a null QString, which is still a value and is written as "". It reads
        // back as equal because Qt compares null and empty strings as equal.
        row("empty string", Inner{0, QString()}, "{\"n\":0,\"note\":\"\"}");
        // The slash goes out unescaped, while the five control characters here use their short
        // escapes.
        row("named escapes", Inner{0, u"\"\\/\b\f\n\r\t"_s}, "{\"n\":0,\"note\":\"\\\"\\\\/\\b\\f\\n\\r\\t\"}");
        row("other control characters", Inner{0, u"\u0001\u001f\u007f"_s}, "{\"n\":0,\"note\":\"\\u0001\\u001f\x7f\"}");
        row("non-ASCII as UTF-8", Inner{0, u"Проект ✓ \u2028"_s},
            "{\"n\":0,\"note\":\"Проект ✓ \xe2\x80\xa8\"}");
        row("surrogate pair as UTF-8", Inner{0, pair}, "{\"n\":0,\"note\":\"\xf0\x9f\x98\x80\"}");
        row("lone high surrogate", Inner{0, pair.left(1) + u"a"_s + pair.left(1)},
            "{\"n\":0,\"note\":\"\\ud83da\\ud83d\"}");
        row("lone low surrogate", Inner{0, pair.right(1)}, "{\"n\":0,\"note\":\"\\ude00\"}");
        // Low before high does not make a pair, so each half is escaped on its own.
        row("reversed pair", Inner{0, pair.right(1) + pair.left(1)}, "{\"n\":0,\"note\":\"\\ude00\\ud83d\"}");
        row("map key escaped", QMap<QString, qint64>{{u"a\"b\n"_s, 1}}, "{\"a\\\"b\\n\":1}");
    }
    void writesExactText()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        QFETCH(bool, decodesToValue);
        QFETCH(QByteArray, rewritten);
        QCOMPARE(written, expected);
        QVERIFY(decodesToValue);
        QCOMPARE(rewritten, expected);
    }

    // The writer's numbers and strings are Qt's, byte for byte: edge cases and many random ones.
    void scalarsAsQtWritesThem_data()
    {
        QTest::addColumn<QJsonArray>("values");
        // The seed is fixed, so a failing value turns up again on the next run.
        QRandomGenerator random(19);

        QJsonArray numbers;
        // Picked around the places where the form of a number can change: both zeros, 1e-4 and
        // 1e-5, 1e15 to 1e17, 2^53, 2^63, 2^64 and the ends of the double range.
        for (double d : {0.0, -0.0, 1.0, -1.0, 0.1, 1e-4, 1e-5, 123.456, 1e15, 1e16, 1e17, 1e21, 1e22, 100.0, 1e6,
                         9007199254740991.0, 9007199254740992.0, 9007199254740994.0, -9007199254740992.0,
                         -9007199254740994.0, 1.8446744073709552e19, -9.2233720368547758e18, DBL_MAX, -DBL_MAX,
                         DBL_MIN, 5e-324, 4503599627370496.5})
            numbers.append(d);
        // Random bit patterns reach the whole range of exponents. Infinities and NaN are dropped
        // because JSON has no form for them, and the loop counts only the numbers kept, so it ends
        // at exactly 3000.
        while (numbers.size() < 3000) {
            const quint64 bits = random.generate64();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            if (std::isfinite(d))
                numbers.append(d);
        }
        // Random bits seldom give whole or short numbers, so these are made on purpose: an integer
        // shifted right by 0 to 63 bits, then divided by a power of two from 1 to 2048, for
        // example 7 / 4 = 1.75.
        for (int i = 0; i < 1000; ++i)
            numbers.append(double(qint64(random.generate64() >> (random.bounded(64)))) / double(1 << random.bounded(12)));
        QTest::newRow("numbers") << numbers;

        // Units from both sides of the limits that matter: 0x1f and 0x20 for control characters,
        // 0x7f and 0x80 as well as 0x7ff and 0x800 for the length in UTF-8, and the surrogates
        // d800 to dfff with their neighbours. Drawn at random, they form whole pairs as well as
        // lone halves.
        const char16_t units[] = {0x00, 0x08, 0x09, 0x0a, 0x0c, 0x0d, 0x1f, 0x20, '"', '\\', '/', 'a', 0x7f, 0x80,
                                  0x7ff, 0x800, 0x2028, 0xd7ff, 0xd800, 0xdbff, 0xdc00, 0xdfff, 0xe000, 0xfffe, 0xffff};
        QJsonArray strings;
        for (int i = 0; i < 2000; ++i) {
            QString s;
            // From 0 to 11 units, so empty strings occur too.
            const int length = random.bounded(12);
            for (int j = 0; j < length; ++j)
                s += QChar(units[random.bounded(int(std::size(units)))]);
            strings.append(s);
        }
        QTest::newRow("strings") << strings;
    }
    void scalarsAsQtWritesThem()
    {
        QFETCH(QJsonArray, values);
        for (const QJsonValue& v : values) {
            // A QJsonDocument is built from an array or an object, not from a bare scalar, so Qt's
            // side wraps the value in an array and ours encodes a list of one.
            const QByteArray qt = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
            const QByteArray ours = v.isString() ? json::encodeBytes(QList<QString>{v.toString()})
                                                 : json::encodeBytes(QList<double>{v.toDouble()});
            QCOMPARE(ours, qt);
        }
    }

    void encodingRules()
    {
        Sample s = json::decodeBytes<Sample>(kValid);
        // Three optionals are emptied, but only nullable has the writeNull rule; the other two
        // must lose their keys altogether.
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
        // Both ways of encoding have to refuse with the same path. The 1.0 in front makes sure
        // that the index is that of the bad element, not simply 0.
        const std::function<void()> encoders[] = {
            [&] { json::encode(QList<double>{1.0, value}); },
            [&] { json::encodeBytes(QList<double>{1.0, value}); },
        };
        for (const auto& encode : encoders) {
            try {
                encode();
                QFAIL("encoding should have failed");
            } catch (const JsonEncodeError& e) {
                QCOMPARE(e.text(), u"[1]: not a finite number"_s);
            }
        }
        try {
            // The optional around the struct and the one around the number add nothing to the
            // path, which consists of member names only.
            json::encodeBytes(Holder{{}, {}, Ordered{u"z"_s, 0, value, false}, {}});
            QFAIL("encoding should have failed");
        } catch (const JsonEncodeError& e) {
            QCOMPARE(e.text(), u"ordered.mid: not a finite number"_s);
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
            // With no member around the list, the path begins with the index itself.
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
        // A parser that admitted bare scalars by putting brackets around the text would read this
        // as the valid array [1, 2], so the comma has a row of its own.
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
            // Only the prefix is fixed; the detail after it may vary.
            QVERIFY2(e.text().startsWith(u"not JSON: "_s), qPrintable(e.text()));
        }
    }

    void enumRawValues()
    {
        QCOMPARE(json::enumFromWire<Color>(u"dark_blue"), Color::darkBlue);
        // Lookup goes by the wire text, so the enumerator's own name is not found.
        QCOMPARE(json::enumFromWire<Color>(u"darkBlue"), std::nullopt);
        // The raw-value constructor never falls back, even for a lenient enum.
        QCOMPARE(json::enumFromWire<Mood>(u"ecstatic"), std::nullopt);
        QCOMPARE(json::enumToWire(Color::darkBlue), u"dark_blue"_s);
        // 7 is no listed case. The lookup itself answers with a null string, while the encoders
        // below turn the same value into an error with its path.
        QVERIFY(json::enumToWire(Color(7)).isNull());
        const std::function<void()> encoders[] = {
            [] { json::encode(QList<Color>{Color::red, Color(7)}); },
            [] { json::encodeBytes(QList<Color>{Color::red, Color(7)}); },
        };
        for (const auto& encode : encoders) {
            try {
                encode();
                QFAIL("encoding should have failed");
            } catch (const JsonEncodeError& e) {
                QCOMPARE(e.text(), u"[1]: enum case without a wire text"_s);
            }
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
        // Hand-written codecs pass for each call what described structs list once in their field
        // rules.
        const zuvex::JsonOptions options{.truncate = truncate};
        QString got;
        try {
            if (optional) {
                // The optional type alone is what allows a missing key or null; a value of the
                // wrong type still throws.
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
            // The reader puts the member's name in front of the path found inside the list: items,
            // then [1].n.
            json::decodeMember<QList<Inner>>(object, "items");
            QFAIL("decoding should have failed");
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), u"items[1].n: expected a number"_s);
        }

        QJsonObject out;
        // Members are added to an object the caller already holds, so one codec can build it up
        // call by call.
        json::encodeMember(out, "ratio", 0.5);
        json::encodeMember(out, "inner", Inner{2, u"x"_s});
        QCOMPARE(out, zuvex::test::parseJson(R"({"ratio":0.5,"inner":{"n":2,"note":"x"}})").toObject());
        try {
            json::encodeMember(out, "values", QList<double>{1.0, std::numeric_limits<double>::infinity()});
            QFAIL("encoding should have failed");
        } catch (const JsonEncodeError& e) {
            QCOMPARE(e.text(), u"values[1]: not a finite number"_s);
        }
        // A member that fails to encode must not leave its key behind in the caller's object.
        QVERIFY(!out.contains(u"values"_s));
        try {
            // Called directly, it gives the same wording as the reader does for a required member
            // that is absent.
            zuvex::json::detail::failMissing("url");
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), u"url: missing"_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
