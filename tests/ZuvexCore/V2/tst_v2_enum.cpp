/*
 * Tries out the macros that give a V2 enum its JSON coding, on a small enum in the namespace and
 * another nested in a record. Holder is described to Boost.Describe and then given a codec, so
 * decoding and encoding run through the same path as a real record. One slot feeds it good and bad
 * JSON, the other checks encoding, exact lookup and hashing.
 */
#include "ZuvexCore/Support/JsonRecordCodec.h"
#include "ZuvexCore/V2/Models/V2Enum.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace zuvex::V2 {
enum class Shade { light, darkGrey, unknown };
ZUVEX_V2_ENUM(Shade, light, darkGrey, unknown)

struct Holder
{
    // Nested in the record, so it uses the nested form of the macro, placed inside the struct.
    enum class Kind { personal, sandbox, unknown };
    ZUVEX_V2_NESTED_ENUM(Kind, personal, sandbox, unknown)
    Kind kind = Kind::personal;
    // Optional, so that null can be told apart from a text that is not listed: the first gives no
    // value, the second gives unknown.
    std::optional<Shade> shade;
};
// The empty brackets say that there are no base classes. A field has to be listed here to be seen
// by code that walks the description.
BOOST_DESCRIBE_STRUCT(Holder, (), (kind, shade))
} // namespace zuvex::V2

// Its codec, like that of every V2 record, is compiled in one file: this one.
ZUVEX_JSON_RECORD_CODEC(zuvex::V2::Holder)

using namespace zuvex;
using V2::Holder;
using V2::Shade;

class TestV2Enum : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The shade column holds the enum as an int, with -1 for no value. In rows that expect an
    // error, its 0 is not looked at.
    void decodesLenientlyAndExactly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("shade"); // -1: absent
        QTest::addColumn<QString>("error");
        QTest::newRow("known") << QByteArray(R"({"kind":"sandbox","shade":"darkGrey"})") << int(Shade::darkGrey) << QString();
        QTest::newRow("unknown text") << QByteArray(R"({"kind":"sandbox","shade":"neon"})") << int(Shade::unknown) << QString();
        QTest::newRow("letter case matters") << QByteArray(R"({"kind":"sandbox","shade":"Light"})") << int(Shade::unknown) << QString();
        QTest::newRow("null optional") << QByteArray(R"({"kind":"sandbox","shade":null})") << -1 << QString();
        // 1 is the integer value of darkGrey, but only texts are accepted.
        QTest::newRow("number") << QByteArray(R"({"kind":"sandbox","shade":1})") << 0 << u"shade: expected a string"_s;
        QTest::newRow("null required") << QByteArray(R"({"kind":null})") << 0 << u"kind: expected a string"_s;
    }
    // Rows with and without an error share this body. A decode that succeeds where an error is due
    // stops at the isEmpty() check, and a throw where none is due is compared with an empty text.
    void decodesLenientlyAndExactly()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, shade);
        QFETCH(QString, error);
        try {
            const Holder h = json::decodeBytes<Holder>(json);
            QVERIFY(error.isEmpty());
            QCOMPARE(h.kind, Holder::Kind::sandbox);
            QCOMPARE(h.shade.has_value(), shade >= 0);
            if (h.shade)
                QCOMPARE(int(*h.shade), shade);
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), error);
        }
    }

    void encodesRawValuesAndHashesThem()
    {
        QCOMPARE(json::encodeBytes(Holder{Holder::Kind::unknown, Shade::darkGrey}),
                 QByteArray(R"({"kind":"unknown","shade":"darkGrey"})"));
        QCOMPARE(json::enumFromWire<Shade>(u"light"), Shade::light);
        QCOMPARE(json::enumFromWire<Shade>(u"neon"), std::nullopt);
        // The hash is that of the raw text with the same seed, not that of the integer value.
        QCOMPARE(V2::qHash(Shade::light, 7), qHash(u"light"_s, 7));
        QSet<Shade> set{Shade::light, Shade::light, Shade::unknown};
        // The repeated light is stored once.
        QCOMPARE(set.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestV2Enum)
#include "tst_v2_enum.moc"
