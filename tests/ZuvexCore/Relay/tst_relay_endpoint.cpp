/*
 * Checks how text typed as a server address becomes an endpoint, and how that endpoint then yields
 * request URLs, a WebSocket URL and a stored JSON form. A slot with a table runs once for each row
 * built by the slot of the same name ending in _data. Results are mostly compared as fully encoded
 * strings, so a character that is escaped twice, or not at all, fails the row. Ids take their own
 * route: encodePathId escapes them first, and url() must then leave those escapes alone.
 */
#include "ZuvexCore/Relay/RelayEndpoint.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

class TestRelayEndpoint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("baseURL"); // empty: no endpoint
        QTest::newRow("bare host") << u"console.example"_s << u"https://console.example"_s;
        // Blank space at both ends and the closing slash go, the port stays, and https is put in
        // front because no scheme was typed.
        QTest::newRow("host and port, spaces, slash") << u"  console.example:8443/ \n"_s
                                                      << u"https://console.example:8443"_s;
        // A typed scheme is kept, so a plain http address is not raised to https.
        QTest::newRow("http kept") << u"http://192.168.1.5:7777"_s << u"http://192.168.1.5:7777"_s;
        QTest::newRow("path prefix, slashes") << u"console.example/relay///"_s << u"https://console.example/relay"_s;
        QTest::newRow("line breaks") << u"\r\nconsole.example\n"_s << u"https://console.example"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank") << u" \n\t "_s << QString();
        // A scheme without a host is refused just like blank text.
        QTest::newRow("scheme alone") << u"https://"_s << QString();
        // Only blanks at the ends are trimmed; one inside the host makes the whole address
        // invalid.
        QTest::newRow("inner space") << u"console example"_s << QString();
    }

    void fromAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, baseURL);
        const std::optional<RelayEndpoint> endpoint = RelayEndpoint::fromAddress(typed);
        // The early return matters: the checks below dereference the optional, which is empty for
        // these rows.
        if (baseURL.isEmpty()) {
            QVERIFY(!endpoint);
            return;
        }
        QVERIFY(endpoint);
        QCOMPARE(endpoint->baseURL().toString(QUrl::FullyEncoded), baseURL);
        // Parsing the same text twice must give equal endpoints with equal hashes, or one could
        // not be found again as a key in a QHash or QSet.
        QVERIFY(*endpoint == *RelayEndpoint::fromAddress(typed));
        QCOMPARE(qHash(*endpoint), qHash(*RelayEndpoint::fromAddress(typed)));
    }

    void url_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<QueryItem>>("query");
        QTest::addColumn<QString>("expected");
        const QString base = u"https://h.example:8443/relay"_s;
        QTest::newRow("plain") << base << u"/api/projects"_s << QList<QueryItem>{}
                               << u"https://h.example:8443/relay/api/projects"_s;
        // The joint between base and path gets exactly one slash, whether or not the path brings
        // its own.
        QTest::newRow("no leading slash") << base << u"api/projects"_s << QList<QueryItem>{}
                                          << u"https://h.example:8443/relay/api/projects"_s;
        QTest::newRow("space in id, since") << base << u"/api/sessions/a b/events"_s
                                            << QList<QueryItem>{{u"since"_s, u"5"_s}}
                                            << u"https://h.example:8443/relay/api/sessions/a%20b/events?since=5"_s;
        // Characters that divide a query must be escaped inside a value: a bare & would start
        // another item, and many servers read a bare + as a space. The last letter becomes its two
        // UTF-8 bytes, D0 B6.
        QTest::newRow("query value specials") << base << u"/api/studio/file"_s
                                              << QList<QueryItem>{{u"path"_s, u"a+b&c=d e#%ж"_s}}
                                              << u"https://h.example:8443/relay/api/studio/file?path=a%2Bb%26c%3Dd%20e%23%25%D0%B6"_s;
        QTest::newRow("query keeps its set") << base << u"/x"_s
                                             << QList<QueryItem>{{u"p"_s, u"!$'()*,-./:;?@_~"_s}}
                                             << u"https://h.example:8443/relay/x?p=!$'()*,-./:;?@_~"_s;
        // A question mark in the path argument is escaped, so a path can't open a query by itself;
        // a query comes only from the list or the base.
        QTest::newRow("question mark in path") << base << u"/api/a?b"_s << QList<QueryItem>{}
                                               << u"https://h.example:8443/relay/api/a%3Fb"_s;
        QTest::newRow("path specials") << base << u"/a\"`\\#;<>[]^{|}ж"_s << QList<QueryItem>{}
                                       << u"https://h.example:8443/relay/a%22%60%5C%23%3B%3C%3E%5B%5D%5E%7B%7C%7D%D0%B6"_s;
        QTest::newRow("path keeps its set") << base << u"/!$&'()*+,-.:=@_~"_s << QList<QueryItem>{}
                                            << u"https://h.example:8443/relay/!$&'()*+,-.:=@_~"_s;
        // The path is taken as already escaped: %2F stays and does not become %252F. A raw id must
        // therefore go through encodePathId before it is put into a path.
        QTest::newRow("existing escape kept") << base << u"/api/files/a%2Fb"_s << QList<QueryItem>{}
                                              << u"https://h.example:8443/relay/api/files/a%2Fb"_s;
        // No value and an empty value are written differently: nullopt gives the bare name flag,
        // an empty string gives a= with the equals sign.
        QTest::newRow("items in order, bare name") << base << u"/q"_s
                                                   << QList<QueryItem>{{u"b"_s, u"2"_s}, {u"flag"_s, std::nullopt}, {u"a"_s, u""_s}}
                                                   << u"https://h.example:8443/relay/q?b=2&flag&a="_s;
        QTest::newRow("base query kept when none given") << u"https://h.example/r?k=v"_s << u"/x"_s
                                                         << QList<QueryItem>{} << u"https://h.example/r/x?k=v"_s;
        // A non-empty list replaces the base's query instead of adding to it, so k=v is gone here,
        // while the empty list in the row above keeps it.
        QTest::newRow("base query replaced") << u"https://h.example/r?k=v"_s << u"/x"_s
                                             << QList<QueryItem>{{u"n"_s, u"1"_s}} << u"https://h.example/r/x?n=1"_s;
        QTest::newRow("base with trailing slash") << u"https://h.example/r/"_s << u"/x"_s << QList<QueryItem>{}
                                                  << u"https://h.example/r/x"_s;
    }

    void url()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QList<QueryItem>, query);
        QFETCH(QString, expected);
        const RelayEndpoint endpoint{QUrl(base)};
        QCOMPARE(endpoint.url(path, query).toString(QUrl::FullyEncoded), expected);
    }

    void pathIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << u"abc-123"_s << u"abc-123"_s;
        // Slashes are left alone, so a file path used as an id spans several path segments.
        QTest::newRow("slash stays") << u"src/main.cpp"_s << u"src/main.cpp"_s;
        QTest::newRow("percent") << u"100%"_s << u"100%25"_s;
        // The percent sign is escaped even when it looks like part of an escape, so decoding once
        // gives back the exact id: a%252Fb turns into a%2Fb.
        QTest::newRow("escape-looking id") << u"a%2Fb"_s << u"a%252Fb"_s;
        QTest::newRow("space and cyrillic") << u"я b"_s << u"%D1%8F%20b"_s;
        // A segment of one or two dots has a meaning of its own in a URL (stay here, go up), so
        // its dots are escaped too.
        QTest::newRow("dot dot") << u".."_s << u"%2E%2E"_s;
        QTest::newRow("dot") << u"."_s << u"%2E"_s;
        QTest::newRow("climbing") << u"../../admin"_s << u"%2E%2E/%2E%2E/admin"_s;
        // Only a segment that is exactly one or two dots is changed; dots within a longer name
        // stay.
        QTest::newRow("dots inside a name") << u"a..b/.c/..d"_s << u"a..b/.c/..d"_s;
        QTest::newRow("question and hash") << u"a?b#c"_s << u"a%3Fb%23c"_s;
    }

    void pathIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, encoded);
        QCOMPARE(RelayEndpoint::encodePathId(id), encoded);
    }

    // Escapes other than dots pass through url() untouched (QUrl turns %2E back into a dot, which
    // the client refuses to send; see tst_relay_api).
    void encodedIdsSurviveTheUrl()
    {
        const RelayEndpoint endpoint{QUrl(u"http://127.0.0.1:9/r"_s)};
        const QUrl url = endpoint.url(u"/api/files/"_s + RelayEndpoint::encodePathId(u"a b/c%d?"_s) + u"/raw"_s);
        // The percent sign of the id shows up as %25, not %2525, which proves that the text was
        // escaped once over both steps.
        QCOMPARE(url.path(QUrl::FullyEncoded), u"/r/api/files/a%20b/c%25d%3F/raw"_s);
    }

    void webSocketURL_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << u"http://h:80/p?q=1"_s << u"ws://h:80/p?q=1"_s;
        QTest::newRow("https") << u"https://h/p"_s << u"wss://h/p"_s;
        // Only http leads to ws; a scheme that is neither http nor https falls to the encrypted
        // wss.
        QTest::newRow("other scheme") << u"ftp://h"_s << u"wss://h"_s;
    }

    void webSocketURL()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(RelayEndpoint{QUrl(base)}.webSocketURL().toString(QUrl::FullyEncoded), expected);
    }

    // Requests to a typed "HTTP://" go out as plain http, so the stream must use ws as well.
    void upperCaseHttpGivesWs()
    {
        const RelayEndpoint endpoint = *RelayEndpoint::fromAddress(u"HTTP://Console.Local:7777"_s);
        QCOMPARE(endpoint.url(u"/api/x"_s).toString(QUrl::FullyEncoded), u"http://console.local:7777/api/x"_s);
        QCOMPARE(endpoint.webSocketURL().toString(QUrl::FullyEncoded), u"ws://console.local:7777"_s);
    }

    void coding()
    {
        const RelayEndpoint endpoint = *RelayEndpoint::fromAddress(u"http://h.example:81/relay"_s);
        const QJsonValue encoded = json::encode(endpoint);
        // The stored form is an object with the URL as its one member, so a renamed or added
        // member would fail here.
        QCOMPARE(encoded, QJsonValue(QJsonObject{{u"baseURL"_s, u"http://h.example:81/relay"_s}}));
        QVERIFY(json::decode<RelayEndpoint>(encoded) == endpoint);
        // Reading takes the stored URL as it is, trailing slash included.
        QCOMPARE(json::decodeBytes<RelayEndpoint>("{\"baseURL\":\"https://h/x/\"}"_ba).baseURL().toString(),
                 u"https://h/x/"_s);
        // In turn: no member, an empty URL, a host with a space, a number instead of text, and a
        // value that is no object. Each must throw instead of giving an endpoint without a usable
        // URL.
        for (const QByteArray& bad : {"{}"_ba, "{\"baseURL\":\"\"}"_ba, "{\"baseURL\":\"http://h h\"}"_ba,
                                     "{\"baseURL\":5}"_ba, "\"x\""_ba}) {
            QVERIFY_THROWS_EXCEPTION(JsonDecodeError, json::decodeBytes<RelayEndpoint>(bad));
        }
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included below, after the class.
QTEST_GUILESS_MAIN(TestRelayEndpoint)
#include "tst_relay_endpoint.moc"
