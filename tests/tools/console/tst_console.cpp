/*
 * Checks a TestConsole from the client's side, over real loopback connections: what it records of
 * a request, how it picks a route, how it streams a session's events, and how injected faults
 * change its answers and frames. A test first sets routes, faults or logged events on the console
 * made by init(), then plays the client through a bare QTcpSocket, the shared
 * QNetworkAccessManager or a Client, and compares both ends. Faults have to be in place before the
 * request or frame they act on. Waiting is done with QTRY macros and waitForRequest(), because
 * answers and frames arrive through the event loop. The last test starts the console's executable
 * as a process of its own instead.
 */
#include "support/TestSupport.h"
#include "tools/console/DemoFixture.h"
#include "tools/console/TestConsole.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <csignal>
#include <memory>

using namespace zuvex::console;

namespace {

//! A WebSocket client that keeps every text frame it gets.
struct Client
{
    QWebSocket socket;
    QStringList texts;
    int pongs = 0;

    Client()
    {
        // The lambdas hold `this`. That stays valid because a QWebSocket member makes Client
        // impossible to copy or move, and with the socket as context the connections end when it
        // does.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString& text) { texts.append(text); });
        QObject::connect(&socket, &QWebSocket::pong, &socket, [this] { ++pongs; });
    }

    // Starts the handshake and returns at once; callers wait on connected(), on the frames or on
    // an error signal. An empty `authorization` sends no such header. `url` must already be
    // escaped: session `s/1` is written `s%2F1`.
    void open(const QString& url, const QByteArray& authorization = {})
    {
        QNetworkRequest request(QUrl(url, QUrl::StrictMode));
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization);
        socket.open(request);
    }

    // True only once the handshake has succeeded, so a refused socket never reports it.
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }

    //! seq of each frame in the default format, -1 for any other text.
    QList<qint64> seqs() const
    {
        // Gives one entry per text, so indexes match those of `texts`. Text that is not a JSON
        // object parses to an empty object and lands on -1, as does an event without a
        // whole-number seq: `end` gives -1, an event frame with seq 4 gives 4.
        QList<qint64> result;
        for (const QString& text : texts) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            result.append(frame.value(QLatin1String("kind")).toString() == QLatin1String("event")
                              ? frame.value(QLatin1String("seq")).toInteger(-1)
                              : -1);
        }
        return result;
    }
};

// Carries no seq, which leaves the numbering to the console: it gives the session's next number.
QJsonObject makeEvent(const QString& text)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("assistant_message")}, {QStringLiteral("text"), text}};
}

// The texts start from "1" in every call while seq runs on, so after two calls of three events the
// fourth has text "1" and seq 4.
void appendEvents(TestConsole& console, const QString& sessionId, int count)
{
    for (int i = 0; i < count; ++i)
        console.appendEvent(sessionId, makeEvent(QString::number(i + 1)));
}

// Makes a predicate for waitForRequest() that finds a session's handshake. It compares the decoded
// capture, so `s/1` matches the path /ws/session/s%2F1. The id is captured by value because the
// lambda outlives this call.
auto webSocketTo(const QString& sessionId)
{
    return [sessionId](const RecordedRequest& request) {
        return request.webSocket && request.capture(QStringLiteral("id")) == sessionId;
    };
}

} // namespace

// Qt Test runs the private slots by name: a `_data` slot fills the table for the test it is named
// after, and init() and cleanup() run around each row, so no row sees the routes, faults or event
// log of another.
class TestConsoleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void recordsWireBytes_data();
    void recordsWireBytes();
    void recordsNetworkAccessManagerRequest();
    void routes_data();
    void routes();
    void streamsBacklogThenLiveEvents_data();
    void streamsBacklogThenLiveEvents();
    void framesFollowEncoderAndRawFrames();
    void webSocketFaults_data();
    void webSocketFaults();
    void silentSocketStaysOpenAndMute();
    void refusedHandshakeIsRecorded();
    void httpFaults_data();
    void httpFaults();
    void delayedAnswerIsOvertakenAndKeepsConnectionOrder();
    void restartsOnSamePort();
    void executableServesDemoAndExitsOnSignal();

private:
    QNetworkReply* send(const QByteArray& method, const QByteArray& target, const QByteArray& body = {});
    std::unique_ptr<TestConsole> m_console;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestConsoleTest::init()
{
    m_console = std::make_unique<TestConsole>();
    // A failure here returns before m_network exists; Qt Test then skips the test body, so no test
    // runs with a null pointer.
    QVERIFY(m_console->start() != 0);
    m_network = std::make_unique<QNetworkAccessManager>();
}

void TestConsoleTest::cleanup()
{
    // The replies are children of the manager and go with it, while the console they talk to is
    // still there.
    m_network.reset();
    m_console.reset();
}

// Sends a request to the console and returns the reply unfinished; the caller waits for
// isFinished(). `target` is appended to a base URL without a trailing slash, so it must start with
// one, and it must already be escaped, since fromEncoded() keeps `%2F` as it stands.
QNetworkReply* TestConsoleTest::send(const QByteArray& method, const QByteArray& target, const QByteArray& body)
{
    QNetworkRequest request(QUrl::fromEncoded(m_console->baseUrl().toUtf8() + target, QUrl::StrictMode));
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = m_network->sendCustomRequest(request, method, body);
    // Ties the reply's life to the manager, so it is freed in cleanup() even when a failed check
    // leaves the test early.
    reply->setParent(m_network.get());
    return reply;
}

// ---- record

void TestConsoleTest::recordsWireBytes_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces"); // written one after another, events running between
    QTest::addColumn<int>("requestCount");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<bool>("hasQuery");
    QTest::addColumn<QByteArray>("rawQuery");
    QTest::addColumn<QByteArray>("headerName"); // looked up in another case
    QTest::addColumn<QByteArray>("headerValue");
    QTest::addColumn<QByteArray>("body");

    // The path and query must come back undecoded: `%2F` read as a slash would add a segment, and
    // `%2E%2E` would become a step up.
    QTest::newRow("escapes stay as sent")
        << QList<QByteArray>{"GET /api/x%2Fy/%2E%2E?q=a%2Bb+c HTTP/1.1\r\nHost: h\r\nX-Trace-Id: Ab%2F\r\n\r\n"} << 1
        << QByteArray("GET") << QByteArray("/api/x%2Fy/%2E%2E") << true << QByteArray("q=a%2Bb+c")
        << QByteArray("x-trace-id") << QByteArray("Ab%2F") << QByteArray();
    // A `?` with nothing after it: hasQuery is true while rawQuery is empty, which tells `/a/?`
    // from `/a/`.
    QTest::newRow("empty query")
        << QList<QByteArray>{"GET /a/? HTTP/1.1\r\nHost: h\r\n\r\n"} << 1
        << QByteArray("GET") << QByteArray("/a/") << true << QByteArray() << QByteArray("HOST") << QByteArray("h")
        << QByteArray();
    // The body `{"text":"hi"}` is 13 bytes long, the number Content-Length gives.
    QTest::newRow("body by length")
        << QList<QByteArray>{"POST /api/sessions/s1/prompt HTTP/1.1\r\nHost: h\r\nAuthorization: Bearer t0k\r\n"
                             "Content-Length: 13\r\n\r\n{\"text\":\"hi\"}"}
        << 1 << QByteArray("POST") << QByteArray("/api/sessions/s1/prompt") << false << QByteArray()
        << QByteArray("authorization") << QByteArray("Bearer t0k") << QByteArray("{\"text\":\"hi\"}");
    // Chunks of 3 and 2 bytes, then the closing one of 0: the recorded body is `abc` and `de`
    // joined, without the chunk sizes.
    QTest::newRow("chunked body")
        << QList<QByteArray>{"PUT /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"}
        << 1 << QByteArray("PUT") << QByteArray("/c") << false << QByteArray() << QByteArray("transfer-encoding")
        << QByteArray("chunked") << QByteArray("abcde");
    // The break falls inside a header's name: `X-Sp` and `lit: yes` must join to X-Split.
    QTest::newRow("head split inside a header")
        << QList<QByteArray>{"DELETE /api/x%2E?k=%41 HTTP/1.1\r\nHost: h\r\nX-Sp", "lit: yes\r\n\r\n"} << 1
        << QByteArray("DELETE") << QByteArray("/api/x%2E") << true << QByteArray("k=%41") << QByteArray("x-split")
        << QByteArray("yes") << QByteArray();
    // The first piece holds a whole GET, the head of a POST and `hel`, 3 of its 5 body bytes; the
    // second brings `lo`. The expected values are those of the POST, the last request recorded.
    QTest::newRow("second of two pipelined, body split")
        << QList<QByteArray>{"GET /first%2E HTTP/1.1\r\nHost: h\r\n\r\nPOST /second%2E?a=%2E HTTP/1.1\r\nHost: h\r\n"
                             "Content-Length: 5\r\n\r\nhel",
                             "lo"}
        << 2 << QByteArray("POST") << QByteArray("/second%2E") << true << QByteArray("a=%2E")
        << QByteArray("content-length") << QByteArray("5") << QByteArray("hello");
}

// Writes through a bare socket, because an HTTP client library would choose its own headers,
// splits and order. The pieces go out exactly as the row gives them.
void TestConsoleTest::recordsWireBytes()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, requestCount);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_console->port());
    QVERIFY(socket.waitForConnected(5000));
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        // Without the flush, Qt could hold the pieces in its write buffer and send them together.
        QVERIFY(socket.waitForBytesWritten(5000));
        QTest::qWait(20); // lets the console read each piece on its own
    }
    QTRY_COMPARE(m_console->requests().size(), requestCount);

    // The checks from here on do not wait: they rely on a request being listed only when its body
    // is complete and its answer settled.
    const RecordedRequest request = m_console->requests().last();
    QTEST(request.method, "method");
    QTEST(request.rawPath, "rawPath");
    QTEST(request.hasQuery, "hasQuery");
    QTEST(request.rawQuery, "rawQuery");
    QFETCH(QByteArray, headerName);
    QVERIFY(request.hasHeader(headerName));
    QTEST(request.header(headerName), "headerValue");
    QTEST(request.body, "body");
    QVERIFY(!request.webSocket);
    // No route is set in this test, so every request falls through to 404.
    QCOMPARE(request.responseStatus, 404);

    // Every request got its answer on the connection.
    QByteArray answers;
    // QTRY_COMPARE evaluates its expression again on each attempt, so `answers` grows by whatever
    // has arrived since the last one. Counting status lines then shows one answer per request, two
    // for the pipelined row.
    QTRY_COMPARE((answers += socket.readAll()).count("HTTP/1.1 404 Not Found"), requestCount);
}

// The same record seen through the client library that the other HTTP tests use. No route is set,
// and the reply is ignored: only what the console noted counts.
void TestConsoleTest::recordsNetworkAccessManagerRequest()
{
    QNetworkRequest request(QUrl::fromEncoded(m_console->baseUrl().toUtf8() + "/api/x%2Fy?q=a%2Bb+c", QUrl::StrictMode));
    request.setRawHeader("Authorization", "Bearer secret");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    m_network->post(request, QByteArray("{\"a\":[1,2]}"));

    const auto recorded = m_console->waitForRequest([](const RecordedRequest& r) { return r.method == "POST"; });
    QVERIFY(recorded);
    // rawTarget() joins path and query again, with the escapes as sent.
    QCOMPARE(recorded->rawTarget(), QByteArray("/api/x%2Fy?q=a%2Bb+c"));
    QCOMPARE(recorded->header("AUTHORIZATION"), QByteArray("Bearer secret"));
    QCOMPARE(recorded->header("content-type"), QByteArray("application/json"));
    QCOMPARE(recorded->json(), zuvex::test::parseJson("{\"a\":[1,2]}"));
    // The query value is decoded, but a bare `+` stays a plus and does not become a space:
    // `a%2Bb+c` gives `a+b+c`.
    QCOMPARE(recorded->queryValue("q"), QStringLiteral("a+b+c"));

    // Nothing sends a PATCH, so this wait must run out and give an empty result; the small limit
    // keeps the test from sitting through the default one.
    QVERIFY(!m_console->waitForRequest([](const RecordedRequest& r) { return r.method == "PATCH"; }, 20));
    m_console->clearRequests();
    QVERIFY(m_console->requests().isEmpty());
}

// ---- routes

void TestConsoleTest::routes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    // The path is split into segments before decoding, so `a%2Fb` is one segment. The handler sees
    // `a/b` as the capture and `a%2Fb` as the raw one.
    QTest::newRow("capture decoded") << QByteArray("POST") << QByteArray("/api/sessions/a%2Fb/prompt") << 200
                                     << QByteArray(R"({"id":"a/b","raw":"a%2Fb"})");
    QTest::newRow("capture UTF-8") << QByteArray("POST") << QByteArray("/api/sessions/%D0%B9%20x/prompt") << 200
                                   << QByteArray(R"({"id":"й x","raw":"%D0%B9%20x"})");
    // Both GET session routes fit this path. The literal one wins although routes() adds it before
    // the capture route, so the more exact pattern counts for more than the later one.
    QTest::newRow("literal beats capture") << QByteArray("GET") << QByteArray("/api/sessions/new") << 200
                                           << QByteArray(R"({"literal":true})");
    QTest::newRow("capture where no literal") << QByteArray("GET") << QByteArray("/api/sessions/old") << 200
                                              << QByteArray(R"({"id":"old"})");
    // Two routes with the same method and pattern: the second, with status 201, takes the place of
    // the first.
    QTest::newRow("later route replaces earlier") << QByteArray("GET") << QByteArray("/api/thing") << 201
                                                  << QByteArray(R"("second")");
    QTest::newRow("any method") << QByteArray("PATCH") << QByteArray("/api/any") << 200 << QByteArray(R"("any")");
    // The path fits a route that exists for POST only; another method gets the plain 404, as an
    // unknown path does.
    QTest::newRow("wrong method") << QByteArray("GET") << QByteArray("/api/sessions/a/prompt") << 404
                                  << QByteArray(R"({"error":"not_found"})");
    // Five segments against a pattern of four: a capture takes exactly one segment.
    QTest::newRow("extra segment") << QByteArray("POST") << QByteArray("/api/sessions/a/b/prompt") << 404
                                   << QByteArray(R"({"error":"not_found"})");
    // A capture does not match an empty segment.
    QTest::newRow("empty segment") << QByteArray("POST") << QByteArray("/api/sessions//prompt") << 404
                                   << QByteArray(R"({"error":"not_found"})");
    // An exception from a handler becomes a 500 answer and does not end the console.
    QTest::newRow("handler throws") << QByteArray("GET") << QByteArray("/api/throws") << 500
                                    << QByteArray(R"({"error":"handler_failed"})");
}

// Sets the same routes for each row, then sends the row's one request. The order in which they are
// added matters for the rows on precedence and replacement.
void TestConsoleTest::routes()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);

    m_console->route("POST", QStringLiteral("/api/sessions/{id}/prompt"), [](const RecordedRequest& r) {
        return Response::json(QJsonObject{{QStringLiteral("id"), r.capture(QStringLiteral("id"))},
                                          {QStringLiteral("raw"), QString::fromUtf8(r.rawCapture(QStringLiteral("id")))}});
    });
    m_console->route("GET", QStringLiteral("/api/sessions/new"), [](const RecordedRequest&) {
        return Response::json(QJsonObject{{QStringLiteral("literal"), true}});
    });
    m_console->route("GET", QStringLiteral("/api/sessions/{id}"), [](const RecordedRequest& r) {
        return Response::json(QJsonObject{{QStringLiteral("id"), r.capture(QStringLiteral("id"))}});
    });
    m_console->route("GET", QStringLiteral("/api/thing"),
                     [](const RecordedRequest&) { return Response::json(QStringLiteral("first")); });
    m_console->route("GET", QStringLiteral("/api/thing"),
                     [](const RecordedRequest&) { return Response::json(QStringLiteral("second"), 201); });
    m_console->route("*", QStringLiteral("/api/any"),
                     [](const RecordedRequest&) { return Response::json(QStringLiteral("any")); });
    // The return type has to be spelled out: a lambda that only throws would be deduced to return
    // void.
    m_console->route("GET", QStringLiteral("/api/throws"),
                     [](const RecordedRequest&) -> Response { throw std::runtime_error("boom"); });

    QNetworkReply* reply = send(method, target);
    QTRY_VERIFY(reply->isFinished());
    QTEST(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), "status");
    QFETCH(QByteArray, body);
    // Both sides are compared as parsed values, so key order and spacing do not matter.
    // parseJson() is needed because some bodies are bare strings such as `"second"`.
    QCOMPARE(zuvex::test::parseJson(reply->readAll()), zuvex::test::parseJson(body));
    // Holds for the 404 and 500 rows as well: the console's own errors are JSON too.
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), QByteArray("application/json"));
}

// ---- WebSocket stream

void TestConsoleTest::streamsBacklogThenLiveEvents_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("backlog");

    QTest::newRow("no since") << QString() << QList<qint64>{1, 2, 3};
    QTest::newRow("since 0") << QStringLiteral("?since=0") << QList<qint64>{1, 2, 3};
    // `since` is the last seq the client already has, so the backlog starts after it: 2 leaves
    // only 3 of the events 1 to 3.
    QTest::newRow("since 2") << QStringLiteral("?since=2") << QList<qint64>{3};
    QTest::newRow("since last") << QStringLiteral("?since=3") << QList<qint64>{};
    // A `since` past the end of the log gives an empty backlog, not an error, and the live events
    // 4 and 10 still arrive although 4 is below 9.
    QTest::newRow("since beyond") << QStringLiteral("?since=9") << QList<qint64>{};
}

void TestConsoleTest::streamsBacklogThenLiveEvents()
{
    QFETCH(QString, query);
    QFETCH(QList<qint64>, backlog);
    // The slash in the id makes the test cover escaping: the URL below has to carry it as `%2F`.
    const QString session = QStringLiteral("s/1");
    appendEvents(*m_console, session, 3);
    // An event of another session must neither reach this client nor use up a number: the next seq
    // below is still 4.
    m_console->appendEvent(QStringLiteral("other"), makeEvent(QStringLiteral("elsewhere")));

    Client client;
    client.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/session/s%2F1") + query, "Bearer abc");
    QTRY_VERIFY(client.connected());
    // Compared without waiting: the console has to count the socket by the time the client sees
    // the handshake end.
    QCOMPARE(m_console->webSocketCount(session), 1);
    // With an empty backlog this passes at once; a frame sent by mistake would show up in the
    // longer comparison below.
    QTRY_COMPARE(client.seqs(), backlog);

    // appendEvent() returns the event as logged, with its seq filled in.
    const QJsonObject live = m_console->appendEvent(session, makeEvent(QStringLiteral("live")));
    QCOMPARE(live.value(QLatin1String("seq")).toInteger(), 4);
    // An event that brings its own seq keeps it, even when that leaves a gap: 10 follows 4.
    const QJsonObject numbered = m_console->appendEvent(
        session, QJsonObject{{QStringLiteral("seq"), 10}, {QStringLiteral("type"), QStringLiteral("state")}});
    QCOMPARE(numbered.value(QLatin1String("seq")).toInteger(), 10);
    QTRY_COMPARE(client.seqs(), backlog + QList<qint64>({4, 10}));

    // The index skips the backlog to reach the first live frame. With `since=2` the backlog is one
    // frame, so index 1 holds seq 4.
    const QJsonObject frame = QJsonDocument::fromJson(client.texts.at(backlog.size()).toUtf8()).object();
    QJsonObject withoutKind = frame;
    // take() removes `kind` as it reads it; what remains must be the logged event, with nothing
    // else added to the frame.
    QCOMPARE(withoutKind.take(QLatin1String("kind")).toString(), QStringLiteral("event"));
    QCOMPARE(withoutKind, live);
    // Three events, the live one and the numbered one; the log is the same whatever `since` the
    // client asked for.
    QCOMPARE(m_console->events(session).size(), 5);

    // waitForRequest() also finds requests recorded before the call, as this handshake was.
    const auto handshake = m_console->waitForRequest(webSocketTo(session));
    QVERIFY(handshake);
    QCOMPARE(handshake->rawPath, QByteArray("/ws/session/s%2F1"));
    // mid(1) drops the `?`, which is not part of the raw query; an empty query stays empty.
    QCOMPARE(handshake->rawQuery, query.mid(1).toUtf8());
    QCOMPARE(handshake->header("authorization"), QByteArray("Bearer abc"));
    QCOMPARE(handshake->responseStatus, 101);
}

void TestConsoleTest::framesFollowEncoderAndRawFrames()
{
    // Replaces the default JSON frame for backlog and live events alike: the event logged before
    // the socket opened arrives as `s:1`.
    m_console->setFrameEncoder([](const QString& sessionId, const QJsonObject& e) {
        return sessionId.toUtf8() + ':' + QByteArray::number(e.value(QLatin1String("seq")).toInteger());
    });
    appendEvents(*m_console, QStringLiteral("s"), 1);
    Client client;
    client.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/session/s"));
    QTRY_VERIFY(client.connected());
    // A raw frame goes out as given, past the encoder, and takes no seq: the event after it is
    // `s:2`. This is how a test sends a client broken text.
    m_console->sendRawFrame(QStringLiteral("s"), "{not json");
    appendEvents(*m_console, QStringLiteral("s"), 1);
    QTRY_COMPARE(client.texts, (QStringList{QStringLiteral("s:1"), QStringLiteral("{not json"), QStringLiteral("s:2")}));
}

// Names the faults in the data table; webSocketFaults() turns each into calls on the console,
// which does not exist yet while the rows are built.
enum class StreamFault { None, CloseAfter, AbortAfter, Duplicate, Skip, Swap, SwapAcrossBacklog };

void TestConsoleTest::webSocketFaults_data()
{
    QTest::addColumn<StreamFault>("fault");
    QTest::addColumn<QList<qint64>>("received");
    QTest::addColumn<bool>("staysOpen");

    // Events 1-3 are in the log before the socket opens, 4-6 come live.
    QTest::newRow("none") << StreamFault::None << QList<qint64>{1, 2, 3, 4, 5, 6} << true;
    // The count covers frames of both kinds: three from the backlog and one live, then the socket
    // closes.
    QTest::newRow("close after 4") << StreamFault::CloseAfter << QList<qint64>{1, 2, 3, 4} << false;
    // The cut falls inside the backlog, so event 3 is never received although it was logged before
    // the client came.
    QTest::newRow("abort after 2") << StreamFault::AbortAfter << QList<qint64>{1, 2} << false;
    QTest::newRow("duplicate 2 and 5") << StreamFault::Duplicate << QList<qint64>{1, 2, 2, 3, 4, 5, 5, 6} << true;
    QTest::newRow("skip 3 and 5") << StreamFault::Skip << QList<qint64>{1, 2, 4, 6} << true;
    QTest::newRow("swap 4 and 5") << StreamFault::Swap << QList<qint64>{1, 2, 3, 5, 4, 6} << true;
    // A swap does not trade places: the lower number is held back and sent right after the higher
    // one. So 2 waits out the rest of the backlog and the live 4 and 5, which gives 1, 3, 4, 5, 2,
    // 6.
    QTest::newRow("swap 2 and 5") << StreamFault::SwapAcrossBacklog << QList<qint64>{1, 3, 4, 5, 2, 6} << true;
}

// Logs three events before the client connects and three after, with one fault set beforehand, and
// compares what arrives with the row. The faults are tied to the session, so they can be set
// before any socket exists.
void TestConsoleTest::webSocketFaults()
{
    QFETCH(StreamFault, fault);
    const QString session = QStringLiteral("faulty");
    switch (fault) {
    case StreamFault::None: break;
    case StreamFault::CloseAfter: m_console->closeSocketAfter(session, 4); break;
    case StreamFault::AbortAfter: m_console->closeSocketAfter(session, 2, CloseMode::Abort); break;
    case StreamFault::Duplicate:
        m_console->duplicateFrame(session, 2);
        m_console->duplicateFrame(session, 5);
        break;
    case StreamFault::Skip:
        m_console->skipFrame(session, 3);
        m_console->skipFrame(session, 5);
        break;
    // The higher number comes first here and second in the next case; in both, the lower one is
    // the frame that arrives late.
    case StreamFault::Swap: m_console->swapFrames(session, 5, 4); break;
    case StreamFault::SwapAcrossBacklog: m_console->swapFrames(session, 2, 5); break;
    }
    appendEvents(*m_console, session, 3);

    Client client;
    // Has to watch before open(): the abort after two frames can drop the connection as soon as it
    // is made.
    QSignalSpy disconnected(&client.socket, &QWebSocket::disconnected);
    client.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/session/faulty"));
    QVERIFY(m_console->waitForRequest(webSocketTo(session)));
    // Either state will do, since a faulty socket may have come and gone before this check first
    // looks.
    QTRY_VERIFY(client.connected() || !disconnected.isEmpty());
    appendEvents(*m_console, session, 3);

    QFETCH(bool, staysOpen);
    QFETCH(QList<qint64>, received);
    if (staysOpen) {
        // A frame sent after the others arrives after them: nothing else is on its way.
        m_console->sendRawFrame(session, "end");
        // One text more than the events expected: the closing `end`.
        QTRY_COMPARE(client.texts.size(), received.size() + 1);
        QCOMPARE(client.texts.last(), QStringLiteral("end"));
        // mid() leaves out the -1 that seqs() gives for `end`.
        QCOMPARE(client.seqs().mid(0, received.size()), received);
        QVERIFY(client.connected());
    } else {
        QTRY_COMPARE(disconnected.size(), 1);
        // Needs no wait: no frame can follow the disconnect.
        QCOMPARE(client.seqs(), received);
        // The console may notice the end of the connection later than the client does, so this one
        // waits.
        QTRY_COMPARE(m_console->webSocketCount(session), 0);
    }
    // Faults touch the frames only. The log keeps all six events, so a client that reconnects can
    // still fetch what it missed.
    QCOMPARE(m_console->events(session).size(), 6);
}

// A connection that looks alive but has stopped talking: after the second frame the console sends
// nothing more, not even pongs, and does not close the socket.
void TestConsoleTest::silentSocketStaysOpenAndMute()
{
    const QString session = QStringLiteral("quiet");
    m_console->goSilent(session, 2);
    Client client;
    client.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/session/quiet"));
    QTRY_VERIFY(client.connected());
    // No event has been sent yet, so the socket still answers; this shows that the missing pong
    // later is due to the silence.
    client.socket.ping("before");
    QTRY_COMPARE(client.pongs, 1);

    appendEvents(*m_console, session, 4);
    QTRY_COMPARE(client.seqs(), (QList<qint64>{1, 2}));
    // Neither of these may have an effect: the ping gets no pong, and the raw frame is swallowed
    // like events 3 and 4.
    client.socket.ping("after");
    m_console->sendRawFrame(session, "end");
    // An unfaulted socket of another session answers at once; the silent one stays mute.
    Client control;
    control.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/session/loud"));
    QTRY_VERIFY(control.connected());
    control.socket.ping("control");
    QTRY_COMPARE(control.pongs, 1);
    // That nothing arrives cannot be waited for with a QTRY macro, so this leaves time for a late
    // frame or pong to show up before the counts are compared.
    QTest::qWait(50);

    QCOMPARE(client.pongs, 1);
    QCOMPARE(client.seqs(), (QList<qint64>{1, 2}));
    QVERIFY(client.connected());
    QCOMPARE(m_console->webSocketCount(session), 1);
}

void TestConsoleTest::refusedHandshakeIsRecorded()
{
    const QString session = QStringLiteral("locked");
    // Answers the next handshake of this session, and just that one, with 401 in place of the
    // upgrade.
    m_console->refuseWebSocket(session, 401, 1);
    appendEvents(*m_console, session, 1);

    Client refused;
    // `error` is both a getter and a signal of QWebSocket; qOverload picks the signal by its
    // argument.
    QSignalSpy errors(&refused.socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
    refused.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/session/locked?since=0"), "Bearer wrong");
    const auto attempt = m_console->waitForRequest(webSocketTo(session));
    QVERIFY(attempt);
    QCOMPARE(attempt->responseStatus, 401);
    QCOMPARE(attempt->header("Authorization"), QByteArray("Bearer wrong"));
    // The console has recorded the refusal before the client hears of it, hence the wait.
    QTRY_VERIFY(!errors.isEmpty());
    QVERIFY(!refused.connected());
    QVERIFY(refused.texts.isEmpty());
    QCOMPARE(m_console->webSocketCount(session), 0);

    // The refusal was for one handshake only.
    Client accepted;
    accepted.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/session/locked"), "Bearer right");
    // Receiving the event proves the connection, so there is no separate check for it. It is also
    // the reason an event was logged before the refusal.
    QTRY_COMPARE(accepted.seqs(), QList<qint64>{1});

    Client elsewhere;
    QSignalSpy elsewhereErrors(&elsewhere.socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
    // A handshake on a path that belongs to no session stream is refused with 404 and recorded
    // like any other request.
    elsewhere.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/nothing-here"));
    QTRY_VERIFY(!elsewhereErrors.isEmpty());
    QCOMPARE(m_console->requests().last().responseStatus, 404);
}

// ---- HTTP faults

void TestConsoleTest::httpFaults_data()
{
    QTest::addColumn<HttpFault>("fault");
    QTest::addColumn<QList<QByteArray>>("targets"); // requested one after another
    QTest::addColumn<QList<int>>("statuses");       // -1: the connection dropped
    QTest::addColumn<QByteArray>("lastBody");

    const Response unavailable = Response::error(503, QStringLiteral("busy"));
    // The fault's pattern covers every id, and having no limit it hits both item requests;
    // `/api/other` still reaches its handler.
    QTest::newRow("route override") << HttpFault::route("GET", QStringLiteral("/api/items/{id}")).respond(unavailable)
                                    << QList<QByteArray>{"/api/items/1", "/api/items/2", "/api/other"}
                                    << QList<int>{503, 503, 200} << QByteArray(R"("other")");
    // The fault is for POST, so a GET of the same path passes it by.
    QTest::newRow("route of another method") << HttpFault::route("POST", QStringLiteral("/api/items/{id}")).respond(unavailable)
                                             << QList<QByteArray>{"/api/items/1"} << QList<int>{200}
                                             << QByteArray(R"({"id":"1"})");
    // The prefix is compared with the path as text, not by segments: `/api/it` covers
    // `/api/items/%2E`.
    QTest::newRow("prefix, raw bytes") << HttpFault::prefix("/api/it").respond(500, "plain failure")
                                       << QList<QByteArray>{"/api/other", "/api/items/%2E"} << QList<int>{200, 500}
                                       << QByteArray("plain failure");
    // The two uses are counted over all matching requests, whatever their paths, so the third one
    // gets its real answer.
    QTest::newRow("next two only") << HttpFault::prefix("/api/").respond(unavailable).times(2)
                                   << QList<QByteArray>{"/api/items/1", "/api/other", "/api/items/3"}
                                   << QList<int>{503, 503, 200} << QByteArray(R"({"id":"3"})");
    // A delay with no answer of its own only postpones the handler, which still sees the request
    // and its capture.
    QTest::newRow("delayed handler") << HttpFault::prefix("/api/items/").delay(20)
                                     << QList<QByteArray>{"/api/items/7"} << QList<int>{200}
                                     << QByteArray(R"({"id":"7"})");
    QTest::newRow("delayed override") << HttpFault::prefix("/api/items/").delay(20).respond(unavailable)
                                      << QList<QByteArray>{"/api/items/7"} << QList<int>{503}
                                      << QByteArray(R"({"error":"busy"})");
    // Not count-limited: QNetworkAccessManager sends a request again once when its connection drops.
    QTest::newRow("drop") << HttpFault::prefix("/api/items/").drop()
                          << QList<QByteArray>{"/api/items/1", "/api/other"} << QList<int>{-1, 200}
                          << QByteArray(R"("other")");
    // The client sees both ways of cutting the connection as RemoteHostClosedError, so both rows
    // expect -1.
    QTest::newRow("hang up") << HttpFault::prefix("/api/items/").hangUp()
                             << QList<QByteArray>{"/api/items/1", "/api/other"} << QList<int>{-1, 200}
                             << QByteArray(R"("other")");
}

// Each target has a working route, so any answer other than 200 comes from the fault. The requests
// go one at a time, each finished before the next, which keeps a count-limited fault predictable.
void TestConsoleTest::httpFaults()
{
    QFETCH(HttpFault, fault);
    QFETCH(QList<QByteArray>, targets);
    QFETCH(QList<int>, statuses);
    m_console->route("GET", QStringLiteral("/api/items/{id}"), [](const RecordedRequest& r) {
        return Response::json(QJsonObject{{QStringLiteral("id"), r.capture(QStringLiteral("id"))}});
    });
    m_console->route("GET", QStringLiteral("/api/other"),
                     [](const RecordedRequest&) { return Response::json(QStringLiteral("other")); });
    m_console->addFault(fault);

    QByteArray lastBody;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        QNetworkReply* reply = send("GET", targets[i]);
        QTRY_VERIFY(reply->isFinished());
        // A dropped connection has no HTTP status, so it is given as -1. Any other network failure
        // would show as 0 and fail the comparison.
        const int status = reply->error() == QNetworkReply::RemoteHostClosedError
            ? -1
            : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QCOMPARE(status, statuses[i]);
        lastBody = reply->readAll();
    }
    QTEST(lastBody, "lastBody");

    // Clearing has to lift faults without a limit too: the first target, which most rows answer
    // with an error or a drop, now gives 200.
    m_console->clearFaults();
    QNetworkReply* reply = send("GET", targets.first());
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
}

void TestConsoleTest::delayedAnswerIsOvertakenAndKeepsConnectionOrder()
{
    m_console->route("GET", QStringLiteral("/slow"), [](const RecordedRequest&) { return Response::json(1); });
    m_console->route("GET", QStringLiteral("/fast"), [](const RecordedRequest&) { return Response::json(2); });
    // Has no count limit, so it delays both requests for /slow in this test.
    m_console->addFault(HttpFault::route("GET", QStringLiteral("/slow")).delay(300));

    // On separate connections the later request is answered first.
    QNetworkReply* slow = send("GET", "/slow");
    // The slow request must have reached the console before the fast one is sent, or being
    // overtaken would prove nothing.
    QVERIFY(m_console->waitForRequest([](const RecordedRequest& r) { return r.rawPath == "/slow"; }));
    QNetworkReply* fast = send("GET", "/fast");
    QTRY_VERIFY(fast->isFinished());
    QVERIFY(!slow->isFinished());
    // The status stays 0 while an answer is pending. It is filled in when the answer goes out, so
    // tests can tell the two apart.
    QCOMPARE(m_console->requests().first().responseStatus, 0);
    QTRY_VERIFY(slow->isFinished());
    QCOMPARE(slow->readAll(), QByteArray("1"));
    QCOMPARE(m_console->requests().first().responseStatus, 200);

    // On one connection answers keep the order of their requests.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_console->port());
    QVERIFY(socket.waitForConnected(5000));
    // Both requests go in one write. The answer to /fast is ready at once but has to wait behind
    // the delayed one, because HTTP/1.1 answers carry nothing that names their request.
    socket.write("GET /slow HTTP/1.1\r\nHost: h\r\n\r\nGET /fast HTTP/1.1\r\nHost: h\r\n\r\n");
    QByteArray answers;
    QTRY_VERIFY((answers += socket.readAll()).count("HTTP/1.1 200 OK") == 2);
    // The bodies `1` and `2` show whose answer is whose: the blank line that ends the head,
    // followed by 2, has to come last.
    QVERIFY(answers.endsWith("\r\n\r\n2"));
    QVERIFY(answers.indexOf("\r\n\r\n1") < answers.indexOf("\r\n\r\n2"));
}

// ---- lifecycle

void TestConsoleTest::restartsOnSamePort()
{
    m_console->route("GET", QStringLiteral("/ping"), [](const RecordedRequest&) { return Response::json(true); });
    appendEvents(*m_console, QStringLiteral("s"), 2);
    const quint16 port = m_console->port();
    QCOMPARE(m_console->baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(port));

    Client client;
    QSignalSpy disconnected(&client.socket, &QWebSocket::disconnected);
    client.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/session/s"));
    QTRY_COMPARE(client.seqs(), (QList<qint64>{1, 2}));

    m_console->stop();
    QVERIFY(!m_console->isListening());
    // stop() also ends the WebSockets that are open, and does not just refuse new connections.
    QTRY_COMPARE(disconnected.size(), 1);
    QCOMPARE(m_console->webSocketCount(QStringLiteral("s")), 0);
    QNetworkReply* refused = send("GET", "/ping");
    QTRY_VERIFY(refused->isFinished());
    QCOMPARE(refused->error(), QNetworkReply::ConnectionRefusedError);

    // Asking for a given port must yield that port, so that URLs handed out earlier work again.
    QCOMPARE(m_console->start(port), port);
    QNetworkReply* reply = send("GET", "/ping");
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->readAll(), QByteArray("true"));

    appendEvents(*m_console, QStringLiteral("s"), 1);
    Client again;
    // The log goes on from before the stop: two events, then one more with seq 3, which is all
    // that `since=2` leaves.
    again.open(m_console->webSocketBaseUrl() + QStringLiteral("/ws/session/s?since=2"));
    QTRY_COMPARE(again.seqs(), QList<qint64>{3});
}

// Runs the built executable as a user would and checks its printed lines, one answer and its exit.
// The console made by init() takes no part; only m_network is used from it.
void TestConsoleTest::executableServesDemoAndExitsOnSignal()
{
    QProcess process;
    process.start(QStringLiteral(ZUVEX_CONSOLE_EXECUTABLE),
                  {QStringLiteral("--demo"), QStringLiteral("--pairing-code"), QStringLiteral("ABCD2345"),
                   QStringLiteral("--password"), QStringLiteral("pw-1"), QStringLiteral("--otp"), QStringLiteral("135790")});
    QVERIFY(process.waitForStarted(5000));
    QByteArray out;
    // Output can come in parts, so it is gathered over the attempts until four whole lines are
    // there.
    QTRY_VERIFY((out += process.readAllStandardOutput()).count('\n') >= 4);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // Only the start is compared, because the port is not known beforehand; the whole address is
    // cut out below and used for the request.
    QVERIFY(lines[0].startsWith("address: http://127.0.0.1:"));
    QCOMPARE(lines[1], QByteArray("pairing code: ABCD2345"));
    QCOMPARE(lines[2], QByteArray("password: pw-1"));
    QCOMPARE(lines[3], QByteArray("second factor: 135790"));

    const QByteArray address = lines[0].mid(int(qstrlen("address: ")));
    QNetworkReply* reply = m_network->get(QNetworkRequest(QUrl::fromEncoded(address + "/api/projects", QUrl::StrictMode)));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Compares with the fixture linked into this test, so changing the number of demo projects
    // needs no change here.
    QCOMPARE(zuvex::test::parseJson(reply->readAll())[QLatin1String("projects")].toArray().size(),
             zuvex::console::demo::fixture().value(QLatin1String("projects")).toArray().size());
    reply->deleteLater();

    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(5000));
    // A process that SIGTERM kills outright is reported as CrashExit. NormalExit with code 0
    // therefore shows that the executable caught the signal and shut down by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// Runs on a QCoreApplication, so the test needs no display. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConsoleTest)
#include "tst_console.moc"
