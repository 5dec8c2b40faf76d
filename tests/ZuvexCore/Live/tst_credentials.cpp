/*
 * Checks that relay credentials keep one exact stored form, and that the in-memory vault and the
 * connection state compare and change as their users expect. Data rows pair credentials with the
 * bytes they must produce, and toJson and fromJson are run against each other in both directions.
 * Malformed texts take two paths: fromJson, which gives an empty optional, and the JSON codec
 * below it, which throws an error naming the field. The vault and state tests work on plain
 * values, so nothing here touches the network.
 */
#include "ZuvexCore/Live/ConnectionState.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayCredentials.h"

#include "support/TestSupport.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

// The token holds quotes and a slash, so the rows built on it exercise escaping. Two samples made
// with different ids differ in deviceId alone, which the equality and vault tests rely on.
RelayCredentials sample(const QString& deviceId = u"dev-1"_s)
{
    return RelayCredentials{RelayEndpoint(QUrl(u"https://console.example.com:8443/base"_s)), u"tok-\"quoted\"/x"_s,
                            deviceId};
}

} // namespace

// Lets the type be a QTest data column, which stores its values by metatype. The macro has to
// stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(zuvex::RelayCredentials)

class TestCredentials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stored text, byte for byte as the vault has always written it (keys in field order, each
    // value as Qt writes it), reads back to the same credentials and is written again unchanged.
    void storedText_data()
    {
        QTest::addColumn<RelayCredentials>("credentials");
        QTest::addColumn<QByteArray>("text");
        // Quotes gain a backslash while the slash stays bare: the token tok-"quoted"/x is stored
        // with \" twice and with /x as it is.
        QTest::newRow("escapes in the token") << sample()
            << QByteArray("{\"endpoint\":{\"baseURL\":\"https://console.example.com:8443/base\"},"
                          "\"token\":\"tok-\\\"quoted\\\"/x\",\"deviceId\":\"dev-1\"}");
        QTest::newRow("control characters and a backslash")
            << RelayCredentials{RelayEndpoint(QUrl(u"http://192.168.1.5:3000"_s)), u"a\\b\tc\u0001"_s, u"d\n"_s}
            << QByteArray("{\"endpoint\":{\"baseURL\":\"http://192.168.1.5:3000\"},\"token\":\"a\\\\b\\tc\\u0001\",\"deviceId\":\"d\\n\"}");
        QTest::newRow("non-ASCII as UTF-8")
            << RelayCredentials{RelayEndpoint(QUrl(u"https://консоль.example/путь"_s)), u"ключ\U0001F511"_s, u"мак"_s}
            << QByteArray("{\"endpoint\":{\"baseURL\":\"https://xn--j1acfdbr3f.example/%D0%BF%D1%83%D1%82%D1%8C\"},"
                          "\"token\":\"ключ🔑\",\"deviceId\":\"мак\"}");
        // Empty is not the same as missing: both texts are written as "" and read back, whereas
        // the decoding rows refuse a text without the key. The row also keeps the brackets of an
        // IPv6 host and the trailing slash.
        QTest::newRow("empty texts")
            << RelayCredentials{RelayEndpoint(QUrl(u"http://[::1]:8080/"_s)), QString(), QString()}
            << QByteArray("{\"endpoint\":{\"baseURL\":\"http://[::1]:8080/\"},\"token\":\"\",\"deviceId\":\"\"}");
    }
    void storedText()
    {
        QFETCH(RelayCredentials, credentials);
        QFETCH(QByteArray, text);
        QCOMPARE(credentials.toJson(), text);
        const std::optional<RelayCredentials> read = RelayCredentials::fromJson(text);
        // A mismatch ends the function here, so the dereference on the next line is reached only
        // when a value was read.
        QCOMPARE(read, std::optional(credentials));
        QCOMPARE(read->toJson(), text);
        // Qt's own writer, the vault's earlier one, gives the same value (with sorted keys).
        QCOMPARE(json::encode(credentials), test::parseJson(text));
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        QTest::newRow("keys in another order, extra key")
            << QByteArray("{\"deviceId\":\"d\",\"extra\":1,\"token\":\"t\",\"endpoint\":{\"baseURL\":\"http://h:1\"}}") << true;
        QTest::newRow("no deviceId") << QByteArray("{\"endpoint\":{\"baseURL\":\"http://h\"},\"token\":\"t\"}") << false;
        QTest::newRow("no token") << QByteArray("{\"endpoint\":{\"baseURL\":\"http://h\"},\"deviceId\":\"d\"}") << false;
        QTest::newRow("no endpoint") << QByteArray("{\"token\":\"t\",\"deviceId\":\"d\"}") << false;
        QTest::newRow("endpoint as a string")
            << QByteArray("{\"endpoint\":\"http://h\",\"token\":\"t\",\"deviceId\":\"d\"}") << false;
        // The JSON is well formed, but the bracket opens an IPv6 host that is not closed, so the
        // URL is invalid and the whole text is refused.
        QTest::newRow("invalid baseURL")
            << QByteArray("{\"endpoint\":{\"baseURL\":\"http://[bad\"},\"token\":\"t\",\"deviceId\":\"d\"}") << false;
        QTest::newRow("token a number")
            << QByteArray("{\"endpoint\":{\"baseURL\":\"http://h\"},\"token\":5,\"deviceId\":\"d\"}") << false;
        QTest::newRow("deviceId null")
            << QByteArray("{\"endpoint\":{\"baseURL\":\"http://h\"},\"token\":\"t\",\"deviceId\":null}") << false;
        QTest::newRow("not JSON") << QByteArray("{endpoint") << false;
        QTest::newRow("an array") << QByteArray("[]") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void decoding()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, reads);
        const std::optional<RelayCredentials> c = RelayCredentials::fromJson(text);
        QCOMPARE(c.has_value(), reads);
        // Rows that must fail have no value to look into.
        if (reads) {
            QCOMPARE(c->endpoint.baseURL(), QUrl(u"http://h:1"_s));
            QCOMPARE(c->token, u"t"_s);
            QCOMPARE(c->deviceId, u"d"_s);
        }
    }

    // The codec names what is wrong, though fromJson turns every failure into nothing.
    void decodingErrors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("no deviceId") << QByteArray("{\"endpoint\":{\"baseURL\":\"http://h\"},\"token\":\"t\"}")
                                     << u"deviceId: missing"_s;
        QTest::newRow("no endpoint") << QByteArray("{\"token\":\"t\",\"deviceId\":\"d\"}") << u"endpoint: missing"_s;
        QTest::newRow("token a number")
            << QByteArray("{\"endpoint\":{\"baseURL\":\"http://h\"},\"token\":5,\"deviceId\":\"d\"}")
            << u"token: expected a string"_s;
        // A null counts as a value of the wrong type, not as an absent key, so the message differs
        // from the "missing" of the first row.
        QTest::newRow("deviceId null")
            << QByteArray("{\"endpoint\":{\"baseURL\":\"http://h\"},\"token\":\"t\",\"deviceId\":null}")
            << u"deviceId: expected a string"_s;
        // The fault lies in the outermost value, so no field name stands before the message.
        QTest::newRow("an array") << QByteArray("[]") << u"expected an object"_s;
    }

    void decodingErrors()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        try {
            json::decodeBytes<RelayCredentials>(text);
            // Reached only when the decoder returns instead of throwing.
            QFAIL("decoding should have failed");
        } catch (const JsonDecodeError& e) {
            QCOMPARE(e.text(), error);
        }
    }

    void equality()
    {
        QCOMPARE(sample(), sample());
        QVERIFY(sample(u"a"_s) != sample(u"b"_s));
        RelayCredentials other = sample();
        other.token = u"other"_s;
        QVERIFY(other != sample());
        // Starts again from the sample, because the token changed above would by itself make the
        // two differ and hide an endpoint left out of the comparison.
        other = sample();
        other.endpoint = RelayEndpoint(QUrl(u"https://console.example.com:8443/other"_s));
        QVERIFY(other != sample());
    }

    void memoryVault()
    {
        MemoryVault empty;
        QCOMPARE(empty.load(), std::nullopt);
        empty.save(sample(u"a"_s));
        QCOMPARE(empty.load(), std::optional(sample(u"a"_s)));
        // The vault holds one item: a second save replaces the first.
        empty.save(sample(u"b"_s));
        QCOMPARE(empty.load(), std::optional(sample(u"b"_s)));
        empty.clear();
        QCOMPARE(empty.load(), std::nullopt);

        MemoryVault seeded(sample());
        // Goes through the base type to check that the overrides are the ones called.
        CredentialsVault& vault = seeded;
        QCOMPARE(vault.load(), std::optional(sample()));
        vault.clear();
        QCOMPARE(vault.load(), std::nullopt);
        // A new vault starts empty whatever the earlier ones held, so instances share nothing.
        QCOMPARE(MemoryVault().load(), std::nullopt);
    }

    void connectionState()
    {
        QCOMPARE(ConnectionState(), ConnectionState::notPaired());
        QCOMPARE(ConnectionState::offline(u"a"_s), ConnectionState::offline(u"a"_s));
        QVERIFY(ConnectionState::offline(u"a"_s) != ConnectionState::offline(u"b"_s));
        // The kind is compared as well as the text: offline without a text is still not the
        // unpaired state.
        QVERIFY(ConnectionState::offline(QString()) != ConnectionState::notPaired());
        const QList<ConnectionState> others{ConnectionState::notPaired(), ConnectionState::connecting(),
                                            ConnectionState::online()};
        for (const ConnectionState& s : others)
            QVERIFY(ConnectionState::offline(u"a"_s) != s);
        QVERIFY(ConnectionState::connecting() != ConnectionState::online());
        QCOMPARE(ConnectionState::offline(u"нет связи"_s).offlineText(), u"нет связи"_s);
        QVERIFY(ConnectionState::online().isOnline());
        QVERIFY(!ConnectionState::connecting().isOnline());
        QVERIFY(!ConnectionState::offline(u"x"_s).isOnline());
        QVERIFY(!ConnectionState::notPaired().isOnline());
    }
};

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
