/*
 * Runs a RelayStream against a TestConsole on the loopback interface and checks the updates,
 * requests and timing that come out. A test queues events, raw frames or faults on the console,
 * opens the stream, then lets real sockets run while a FakeClock decides when waits expire. What
 * the stream delivers is gathered by the fixture and turned into short strings or sequence
 * numbers, so that whole histories can be compared. Faults have to be set before the event or
 * connection they are meant for. Network results are awaited with QTRY checks, while time limits
 * are approached by moving the fake clock to 1 ms before them and then onto them.
 */
#include "ZuvexCore/Live/RelayStream.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Clock.h"
#include "tools/console/TestConsole.h"

#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::CloseMode;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::TestConsole;

namespace zuvex {
namespace {

// The log messages expected below name the chat as "chat1234", the part before the dash, so a new
// id here means new message texts there.
const QString kChat = u"chat1234-abcd"_s;

// Turns an update into one line of text, so that a test can compare a whole history as a
// QStringList and a mismatch prints readably.
QString describe(const StreamUpdate& u)
{
    switch (u.kind()) {
    case StreamUpdate::Kind::event:
        return u"event "_s + QString::number(u.as<StreamUpdate::Event>()->event.seq);
    case StreamUpdate::Kind::textDelta:
        return u"text "_s + u.as<StreamUpdate::TextDelta>()->text;
    case StreamUpdate::Kind::thinkingDelta:
        return u"thinking "_s + u.as<StreamUpdate::ThinkingDelta>()->text;
    case StreamUpdate::Kind::state:
        return u"state "_s + json::enumToWire(u.as<StreamUpdate::State>()->state);
    case StreamUpdate::Kind::synced: {
        const StreamUpdate::Synced& synced = *u.as<StreamUpdate::Synced>();
        // The suffix appears when `replacedAt` is set: a record ending at 5 under a cursor of 10
        // reads "synced 10 running, log replaced at 5".
        return u"synced "_s + QString::number(synced.lastSeq) + u' ' + json::enumToWire(synced.state)
            + (synced.replacedAt ? u", log replaced at "_s + QString::number(*synced.replacedAt) : QString());
    }
    case StreamUpdate::Kind::connection:
        return u.as<StreamUpdate::Connection>()->live ? u"connection true"_s : u"connection false"_s;
    case StreamUpdate::Kind::failed: {
        const RelayError& e = u.as<StreamUpdate::Failed>()->error;
        if (e.kind() == RelayError::Case::unauthorized)
            return u"failed unauthorized"_s;
        if (e.kind() == RelayError::Case::sessionIsRemote)
            return u"failed remote"_s;
        // Errors that arrive as a frame show status 0 here, as in "failed server 0
        // 'rate_limited'".
        return u"failed server "_s + QString::number(e.status()) + u" '"_s + e.text() + u"'"_s;
    }
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators points out a
    // kind added later.
    return {};
}

// Derives every varying field from `seq`, so a test can predict the content: 9 gives the text "t9"
// and the time stamp 1765000000009.
QJsonObject textEvent(qint64 seq)
{
    return QJsonObject{{u"seq"_s, seq},
                       {u"type"_s, u"text"_s},
                       {u"payload"_s, QJsonObject{{u"text"_s, u"t%1"_s.arg(seq)}}},
                       {u"ts"_s, 1765000000000.0 + double(seq)}};
}

//! Awaits a command and notes that it ended.
QCoro::Task<void> runCommand(QCoro::Task<void> command, bool* done)
{
    // The awaited task lives in this coroutine's frame until it ends. Callers drop the returned
    // task, which QCoro lets run on, so `done` must point to something that outlives the command.
    auto moveCall = std::move(command);
    co_await moveCall;
    *done = true;
}

//! A console with one chat, a stream on a fake clock, and what the stream delivered.
struct Fixture
{
    // The port has to be known before the endpoint is built, and the events route is in place
    // before the stream can ask for it. Connecting waits for `updates()`, which leaves tests room
    // to set faults and fill the log first.
    explicit Fixture(qint64 cursor = 0)
    {
        port = console.start();
        Q_ASSERT(port != 0);
        installEvents();
        stream = std::make_unique<RelayStream>(RelayEndpoint(QUrl(console.baseUrl())), u"tok-1"_s, kChat, cursor,
                                               &session, &clock);
    }

    // Stops and destroys the stream while the session and the clock it points to are still there,
    // then gives the event loop time to finish what was under way.
    ~Fixture()
    {
        if (stream)
            stream->stop();
        updates = StreamUpdates();
        stream.reset();
        // Let dropped sockets and queued wake-ups run so every coroutine ends.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Makes sleeps on the fake clock fall due; 120 s is longer than the 15 s back-off and the
        // 45 s given to the session.
        clock.advance(120s);
        QCoreApplication::processEvents();
    }

    //! The events route: pages of at most `pageSize` events after `since`.
    void installEvents()
    {
        // `eventsStatus` and `pageSize` are read at each request, not at installation, so a test
        // can make the route fail and recover midway.
        console.route("GET", u"/api/sessions/{id}/events"_s, [this](const RecordedRequest& request) {
            if (eventsStatus != 200)
                return Response::error(eventsStatus, eventsStatus == 401 ? u"unauthorized"_s : u"boom"_s);
            // A request without `since` yields 0 here and so reads the log from its start.
            const qint64 since = request.queryValue("since").toLongLong();
            QJsonArray page;
            // Counts over the whole log, not the page. With a log up to 32, `since` 10 and a page
            // size of 3, the answer holds 11 to 13 but gives `lastSeq` 32.
            qint64 last = 0;
            for (const QJsonObject& event : console.events(request.capture(u"id"_s))) {
                const qint64 seq = event.value("seq"_L1).toInteger();
                last = std::max(last, seq);
                if (seq > since && page.size() < pageSize)
                    page.append(event);
            }
            return Response::json(QJsonObject{{u"lastSeq"_s, last}, {u"state"_s, u"running"_s}, {u"events"_s, page}});
        });
    }

    // Subscribing is what starts the connection. Waiting for the console to count the socket means
    // that frames sent after this call have somewhere to go.
    void open()
    {
        updates = stream->updates();
        QVERIFY(QTest::qWaitFor([&] { return console.webSocketCount(kChat) == 1; }));
    }

    // Moves what is pending into `delivered` and describes everything since the start, not just
    // the new part. Repeated calls therefore lose nothing, which lets it stand inside a QTRY
    // check.
    QStringList got()
    {
        while (auto u = updates.take())
            delivered.append(*u);
        QStringList texts;
        for (const StreamUpdate& u : std::as_const(delivered))
            texts.append(describe(u));
        return texts;
    }

    QList<qint64> eventSeqs()
    {
        // Called for its side effect: it brings `delivered` up to date.
        got();
        QList<qint64> seqs;
        for (const StreamUpdate& u : std::as_const(delivered))
            if (const auto* e = u.as<StreamUpdate::Event>())
                seqs.append(e->event.seq);
        return seqs;
    }

    // Tells WebSocket handshakes from plain requests by the recorded flag, and counts over the
    // console's whole life, so tests compare with an earlier count or know the total.
    int count(const QString& route, bool webSocket = false) const
    {
        int n = 0;
        for (const RecordedRequest& r : console.requests())
            if (r.route == route && r.webSocket == webSocket)
                ++n;
        return n;
    }
    // Includes the status probe that follows a refused handshake, so a refused attempt adds 2 and
    // an accepted one adds 1.
    int handshakes() const { return count(u"/ws/session/{id}"_s, true); }
    // Counts reads of the events route whatever their cause: both the periodic polls and the pages
    // that fill a gap.
    int polls() const { return count(u"/api/sessions/{id}/events"_s); }

    //! Lets the network run a little, then moves the clock.
    void step(std::chrono::milliseconds by)
    {
        // Takes in what has already arrived before time moves, so that a message in hand is not
        // mistaken for silence. `processEvents()` does not wait for the network, so callers still
        // use QTRY for replies.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        clock.advance(by);
        // Lets coroutines woken by the new time run, so that their effects, such as polling having
        // begun, can be checked right after the step.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    TestConsole console;
    quint16 port = 0;
    // Declared before the session, which holds its address: members are destroyed in reverse
    // order, so the clock goes last of the two.
    FakeClock clock;
    UrlSession session{{15s, 45s}, &clock};
    // A pointer, because it can be built only once the port is known and must be destroyed in the
    // middle of the destructor.
    std::unique_ptr<RelayStream> stream;
    StreamUpdates updates;
    // Keeps the updates themselves, so that tests can look into payloads after comparing the
    // descriptions.
    QList<StreamUpdate> delivered;
    // Large enough for a refill to fit one page unless a test lowers it.
    int pageSize = 1000;
    int eventsStatus = 200;
};

//! A test console on a thread of its own: it goes on sending while the reader's thread is busy,
//! so that the connection holds a burst when the reader turns back to it.
class ConsoleThread
{
public:
    // The context object is moved to the thread so that work invoked on it runs there. The thread
    // must be started before `run()`, which would otherwise wait for an event loop that is not
    // turning.
    ConsoleThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        // The console is created on its own thread, so that its sockets belong to that thread's
        // event loop.
        run([this] {
            m_console = std::make_unique<TestConsole>();
            m_port = m_console->start();
        });
    }
    ~ConsoleThread()
    {
        // Destroys the console where it lives, while that event loop still runs; after `quit()`
        // nothing would carry out the call.
        run([this] { m_console.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    ConsoleThread(const ConsoleThread&) = delete;
    ConsoleThread& operator=(const ConsoleThread&) = delete;

    //! Runs `work` on the console's thread and waits for it.
    template<class F>
    void run(F work)
    {
        // Blocks until the work is done, which is why callers may capture locals by reference.
        // Calling it from the console's own thread would deadlock.
        QMetaObject::invokeMethod(&m_context, std::move(work), Qt::BlockingQueuedConnection);
    }
    int webSocketCount()
    {
        int n = 0;
        run([&] { n = m_console->webSocketCount(kChat); });
        return n;
    }
    //! Appends `count` events of about `bytes` each after `from`.
    void appendEvents(qint64 from, int count, int bytes)
    {
        run([&] {
            for (qint64 seq = from + 1; seq <= from + count; ++seq) {
                QJsonObject event = textEvent(seq);
                // Replaces the short text. 'ж' takes two bytes in UTF-8, so 2048 bytes come from
                // 1024 characters, with the rest of the event on top.
                event.insert(u"payload"_s, QJsonObject{{u"text"_s, QString(bytes / 2, u'ж')}});
                m_console->appendEvent(kChat, event);
            }
        });
    }
    // The port is set before the constructor returns and not changed later, so it is read without
    // a trip to the other thread.
    QUrl baseUrl() const { return QUrl(u"http://127.0.0.1:"_s + QString::number(m_port)); }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<TestConsole> m_console;
    quint16 m_port = 0;
};

} // namespace

// Holds no state between cases: each one builds its own console, clock and stream. A slot ending
// in `_data` supplies the rows for the slot of the same name without that ending.
class TestRelayStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectsWithCursorAndToken();
    void frames_data();
    void frames();
    void duplicatesAndOrder();
    void gapRefill_data();
    void gapRefill();
    void gapRefillFailureReconnects();
    void reconnectsWithBackoff();
    void firstMessageAfterFailuresResets();
    void watchdogStartsPolling();
    void pollDeliversAboveCursorAndState();
    void pollUnauthorizedStops();
    void heartbeatReconnectsSilentSocket();
    void refusedHandshake_data();
    void refusedHandshake();
    void consoleRestarts();
    void oversizedFrameIsRefused();
    void largeFrameArrivesWhole_data();
    void largeFrameArrivesWhole();
    void burstAfterAPauseIsReadInPieces();
    void framesCheckAfterPrompt();
    void stopEndsEverything();
    void soak();
};

void TestRelayStream::connectsWithCursorAndToken()
{
    // With the cursor at 7 and a log of 1 to 9, the console has just 8 and 9 left to send.
    Fixture f(7);
    for (qint64 seq = 1; seq <= 9; ++seq)
        f.console.appendEvent(kChat, textEvent(seq));
    f.open();
    const RecordedRequest handshake = f.console.requests().constLast();
    QVERIFY(handshake.webSocket);
    QCOMPARE(handshake.rawPath, "/ws/session/chat1234-abcd"_ba);
    QCOMPARE(handshake.queryValue("since"), u"7"_s);
    QCOMPARE(handshake.header("Authorization"), "Bearer tok-1"_ba);
    QTRY_COMPARE(f.eventSeqs(), QList<qint64>({8, 9}));
    const auto* e = f.delivered.constLast().as<StreamUpdate::Event>();
    QCOMPARE(e->event.type, RelayEventType::text);
    QCOMPARE(e->event.ts, 1765000000009.0);
    QCOMPARE((*e->event.payload[u"text"_s]).stringValue(), std::optional<QString>(u"t9"_s));
    // The cursor follows the last delivered event, which is where a reconnection would resume.
    QCOMPARE(f.stream->cursor(), 9);
    QCOMPARE(f.stream->attempt(), 0);
}

// The rows assume the cursor of 10 that `frames()` sets, so 11 is the next event and 10 a repeat.
// An empty `expected` means that the frame yields no update; `undecodable` adds that it must be
// logged as an error.
void TestRelayStream::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("undecodable");

    auto row = [](const char* name, const char* frame, QStringList expected, bool undecodable = false) {
        QTest::newRow(name) << QByteArray(frame) << expected << undecodable;
    };
    row("event", R"({"kind":"event","seq":11,"type":"tool_use","payload":{"a":1},"ts":5})", {u"event 11"_s});
    // An unknown type still goes through and moves the cursor to 11.
    row("event unknown type", R"({"kind":"event","seq":11,"type":"wat"})", {u"event 11"_s});
    row("event without seq", R"({"kind":"event","type":"text"})", {});
    row("event without type", R"({"kind":"event","seq":11})", {});
    row("event at cursor", R"({"kind":"event","seq":10,"type":"text"})", {});
    row("event null payload", R"({"kind":"event","seq":11,"type":"text","payload":null,"ts":null})", {u"event 11"_s});
    // The console's record ends below what it already sent: it started its log anew.
    row("synced below cursor", R"({"kind":"synced","lastSeq":5,"state":"running"})",
        {u"synced 10 running, log replaced at 5"_s, u"connection true"_s});
    row("synced at cursor", R"({"kind":"synced","lastSeq":10,"state":"running"})",
        {u"synced 10 running"_s, u"connection true"_s});
    row("synced above cursor", R"({"kind":"synced","lastSeq":15,"state":"waiting_permission"})",
        {u"synced 15 waiting_permission"_s, u"connection true"_s});
    // Missing fields fall back: the number is the cursor, 10, and the state is idle.
    row("synced without state", R"({"kind":"synced"})", {u"synced 10 idle"_s, u"connection true"_s});
    row("synced unknown state", R"({"kind":"synced","state":"dreaming"})", {u"synced 10 idle"_s, u"connection true"_s});
    row("state", R"({"kind":"state","state":"running"})", {u"state running"_s});
    // An unknown state in a state frame yields nothing, unlike in "synced", where it becomes idle.
    row("state unknown", R"({"kind":"state","state":"dreaming"})", {});
    row("state absent", R"({"kind":"state"})", {});
    row("text delta", R"({"kind":"ephemeral","event":{"type":"text_delta","text":"Пр"}})", {u"text Пр"_s});
    row("text delta without text", R"({"kind":"ephemeral","event":{"type":"text_delta"}})", {u"text "_s});
    // A number in place of the text is taken as its written form.
    row("thinking delta", R"({"kind":"ephemeral","event":{"type":"thinking_delta","text":7}})", {u"thinking 7"_s});
    row("ephemeral state", R"({"kind":"ephemeral","event":{"type":"state","state":"running"}})", {u"state running"_s});
    row("ephemeral state unknown", R"({"kind":"ephemeral","event":{"type":"state","state":"x"}})", {});
    row("ephemeral without type", R"({"kind":"ephemeral","event":{"text":"x"}})", {});
    row("ephemeral not an object", R"({"kind":"ephemeral","event":"text_delta"})", {});
    row("ephemeral other type", R"({"kind":"ephemeral","event":{"type":"usage"}})", {});
    row("error unauthorized", R"({"kind":"error","error":"unauthorized"})", {u"failed unauthorized"_s});
    row("error remote", R"({"kind":"error","error":"session_is_remote"})", {u"failed remote"_s});
    row("error without code", R"({"kind":"error"})", {u"failed server 0 ''"_s});
    row("error other", R"({"kind":"error","error":"rate_limited"})", {u"failed server 0 'rate_limited'"_s});
    row("pong", R"({"kind":"pong"})", {});
    row("tick", R"({"kind":"tick","extra":[1,2]})", {});
    // The kind decides: the `seq` and `type` beside it do not make this an event.
    row("unknown kind", R"({"kind":"hello","seq":99,"type":"text"})", {});
    // From here on the frame as a whole fails to decode. A field of the wrong type lands here,
    // while the same field left out, as in "event without seq", is passed over without an error.
    row("not json", "not json", {}, true);
    row("array", "[1,2]", {}, true);
    row("missing kind", R"({"seq":11,"type":"text"})", {}, true);
    row("seq of wrong type", R"({"kind":"event","seq":"11","type":"text"})", {}, true);
    row("seq with fraction", R"({"kind":"event","seq":11.5,"type":"text"})", {}, true);
    row("state of wrong type", R"({"kind":"state","state":1})", {}, true);
}

void TestRelayStream::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QFETCH(bool, undecodable);

    Fixture f(10);
    f.open();
    // The expected message holds the frame's size in bytes, 8 for "not json". It is registered
    // before sending, and QTest fails the case if the message does not come.
    if (undecodable)
        QTest::ignoreMessage(QtCriticalMsg,
                             qPrintable(u"разговор chat1234: кадр не разобран, %1 байт"_s.arg(frame.size())));
    f.console.sendRawFrame(kChat, frame);
    // A binary copy of a frame is handled like the text; the sentinel closes the case.
    f.console.sendRawFrame(kChat, R"({"kind":"state","state":"error"})");
    // Frames on one socket are handled in order, so once the sentinel's update is here the frame
    // under test is done with. No row produces "state error" itself.
    QTRY_VERIFY(f.got().contains(u"state error"_s));
    QStringList got = f.got();
    got.removeLast();
    QCOMPARE(got, expected);
    // Frames that yield nothing or cannot be decoded are counted too: the tested one and the
    // sentinel make 2.
    QCOMPARE(f.stream->frameCount(), 2);
    // A bad frame costs neither the connection nor an attempt.
    QVERIFY(f.stream->hasSocket());
    QCOMPARE(f.stream->attempt(), 0);
    // `value(0)` gives an empty string for rows that expect nothing, so they skip this block.
    if (expected.value(0) == "event 11"_L1) {
        const RelayEvent& e = f.delivered.first().as<StreamUpdate::Event>()->event;
        QCOMPARE(f.stream->cursor(), 11);
        if (frame.contains("null")) {
            QVERIFY(e.payload.isNull());
            // A null time stamp is replaced by the present time of the real clock, not of the fake
            // one; a minute of slack covers a slow machine.
            QVERIFY(std::abs(e.ts - double(QDateTime::currentMSecsSinceEpoch())) < 60000);
        }
        if (frame.contains("wat"))
            QCOMPARE(e.type, RelayEventType::unknown);
    }
}

void TestRelayStream::duplicatesAndOrder()
{
    Fixture f(10);
    for (qint64 seq = 1; seq <= 10; ++seq)
        f.console.appendEvent(kChat, textEvent(seq));
    f.open();
    // Cursor 10 and frames 10, 11, 11: only 11 goes through.
    f.console.sendRawFrame(kChat, QJsonDocument(textEvent(10)).toJson());
    // The fault is set by number before the event is appended, because it acts when the frame is
    // sent.
    f.console.duplicateFrame(kChat, 11);
    f.console.appendEvent(kChat, textEvent(11));
    // 13 comes before 12: the refill delivers both, the late 12 is a duplicate.
    f.console.swapFrames(kChat, 12, 13);
    f.console.appendEvent(kChat, textEvent(12));
    f.console.appendEvent(kChat, textEvent(13));
    f.console.appendEvent(kChat, textEvent(14));
    QTRY_COMPARE(f.eventSeqs(), QList<qint64>({11, 12, 13, 14}));
    QCOMPARE(f.stream->cursor(), 14);
}

void TestRelayStream::gapRefill_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("pages");
    // `pages` is the gap divided by the page size, rounded up: 2 / 1000 gives 1, 20 / 3 gives 7
    // and 4 / 1 gives 4.
    QTest::newRow("one page") << 1000 << 2 << 1;
    QTest::newRow("page smaller than the gap") << 3 << 20 << 7;
    QTest::newRow("page of one") << 1 << 4 << 4;
}

void TestRelayStream::gapRefill()
{
    QFETCH(int, pageSize);
    QFETCH(int, gap);
    QFETCH(int, pages);
    Fixture f(0);
    f.pageSize = pageSize;
    f.open();
    for (qint64 seq = 1; seq <= 10; ++seq)
        f.console.appendEvent(kChat, textEvent(seq));
    // The cursor has to stand at 10 before the gap, as both the logged range and the first `since`
    // start from it.
    QTRY_COMPARE(f.stream->cursor(), 10);
    // Withholds the frames of the gap while their events stay in the log. For a gap of 20, frames
    // 11 to 30 are missing and 31 is the one that reveals it.
    for (qint64 seq = 11; seq <= 10 + gap; ++seq)
        f.console.skipFrame(kChat, seq);
    QTest::ignoreMessage(QtInfoMsg, qPrintable(u"разговор chat1234: пропуск 11…%1, дочитываю"_s.arg(10 + gap)));
    for (qint64 seq = 11; seq <= 12 + gap; ++seq)
        f.console.appendEvent(kChat, textEvent(seq));
    QList<qint64> all;
    for (qint64 seq = 1; seq <= 12 + gap; ++seq)
        all.append(seq);
    QTRY_COMPARE(f.eventSeqs(), all);
    // The refill stops once the gap is covered. For a gap of 20 in pages of 3, six pages reach 28
    // and the seventh reaches 31; event 32 needs no eighth page.
    QCOMPARE(f.polls(), pages);
    // The request is already recorded, as the page count above shows, so a wait of 0 finds it.
    const RecordedRequest first = *f.console.waitForRequest(
        [](const RecordedRequest& r) { return r.route == "/api/sessions/{id}/events"_L1; }, 0);
    QCOMPARE(first.queryValue("since"), u"10"_s);
    QCOMPARE(f.stream->attempt(), 0);
}

void TestRelayStream::gapRefillFailureReconnects()
{
    Fixture f(0);
    f.open();
    for (qint64 seq = 1; seq <= 3; ++seq)
        f.console.appendEvent(kChat, textEvent(seq));
    QTRY_COMPARE(f.stream->cursor(), 3);
    // Event 5 will reveal that 4 is missing, and the refill then gets a 500.
    f.eventsStatus = 500;
    f.console.skipFrame(kChat, 4);
    QTest::ignoreMessage(QtCriticalMsg, "разговор chat1234: дочитать пропуск не вышло, переподключаюсь с 3");
    f.console.appendEvent(kChat, textEvent(4));
    f.console.appendEvent(kChat, textEvent(5));
    QTRY_VERIFY(f.got().contains(u"connection false"_s));
    QVERIFY(!f.stream->hasSocket());
    // Event 5 is held back: letting it through would move the cursor past 4, and the reconnection
    // would no longer ask for it.
    QCOMPARE(f.stream->cursor(), 3);
    f.eventsStatus = 200;
    // Lifts the skip as well, so that the new socket can carry event 4.
    f.console.clearFaults();
    f.step(500ms);
    // The first socket's handshake and the new one's. The old socket had been accepted, so there
    // is no probe.
    QTRY_COMPARE(f.handshakes(), 2);
    QCOMPARE(f.console.requests().constLast().queryValue("since"), u"3"_s);
    // The watchdog replaced by the new connection polls at once; whichever comes first delivers.
    QTRY_COMPARE(f.eventSeqs(), QList<qint64>({1, 2, 3, 4, 5}));
    QTRY_VERIFY(f.got().contains(u"connection true"_s));
    // Index 3 places the loss after events 1, 2 and 3 and before 4 and 5.
    QCOMPARE(f.got().indexOf(u"connection false"_s), 3);
    QCOMPARE(f.eventSeqs(), QList<qint64>({1, 2, 3, 4, 5}));
}

void TestRelayStream::reconnectsWithBackoff()
{
    Fixture f(0);
    f.open();
    f.console.appendEvent(kChat, textEvent(1));
    QTRY_COMPARE(f.stream->cursor(), 1);
    // Past the 5 s watchdog, so polling seen later comes from the failed attempts.
    f.step(6s); // live for longer than the watchdog
    QVERIFY(!f.stream->isPolling());

    f.console.refuseWebSocket(kChat, 503);
    f.console.closeWebSockets(kChat, CloseMode::Abort);
    QTRY_VERIFY(!f.stream->hasSocket());
    QCOMPARE(f.got().constLast(), u"connection false"_s);
    // Losing the socket counts as the first failure, so the wait at index `i` below ends with
    // `attempt()` at `i + 2`.
    QCOMPARE(f.stream->attempt(), 1);
    QVERIFY(!f.stream->isPolling());

    // Seven failures in a row wait 0.5, 1, 2, 4, 8, 15 and 15 seconds.
    const QList<std::chrono::milliseconds> waits{500ms, 1s, 2s, 4s, 8s, 15s, 15s};
    for (int i = 0; i < waits.size(); ++i) {
        const int before = f.handshakes();
        // One millisecond short of the wait nothing may happen, and the last one starts the
        // attempt, which pins down each length exactly.
        f.step(waits[i] - 1ms);
        QCOMPARE(f.handshakes(), before);
        f.step(1ms);
        QTRY_COMPARE(f.handshakes(), before + 2); // the socket's and the status probe's
        QTRY_COMPARE(f.stream->attempt(), i + 2);
        QVERIFY(f.stream->isPolling()); // from the second attempt on
    }
    // The loss is reported when it happens, not again for each failed attempt.
    QCOMPARE(f.got().count(u"connection false"_s), 1);
    QVERIFY(!f.stream->isStopped());
}

void TestRelayStream::firstMessageAfterFailuresResets()
{
    Fixture f(0);
    // Each refused attempt is answered twice: the socket's handshake and the status probe.
    f.console.refuseWebSocket(kChat, 503, 4);
    f.console.appendEvent(kChat, textEvent(1));
    f.updates = f.stream->updates();
    QTRY_COMPARE(f.stream->attempt(), 1);
    f.step(500ms);
    QTRY_COMPARE(f.stream->attempt(), 2);
    QVERIFY(f.stream->isPolling());
    QTRY_COMPARE(f.eventSeqs(), QList<qint64>({1})); // polled meanwhile
    f.console.appendEvent(kChat, textEvent(2));
    // The second wait is 1 s. By now the four refusals are used up, so this attempt gets through.
    f.step(1s);
    QTRY_COMPARE(f.console.webSocketCount(kChat), 1);
    f.console.sendRawFrame(kChat, R"({"kind":"synced","lastSeq":2,"state":"running"})");
    QTRY_VERIFY(f.got().contains(u"synced 2 running"_s));
    QCOMPARE(f.stream->attempt(), 0);
    QVERIFY(!f.stream->isPolling());
    const QStringList got = f.got();
    const int live = got.indexOf(u"connection true"_s);
    QVERIFY(live >= 0);
    // Event 2 is the first message on the new socket and already turns the connection live. In
    // `frames()` "synced" comes first itself, and there "connection true" follows it.
    QVERIFY(live < got.indexOf(u"synced 2 running"_s));
    QCOMPARE(f.eventSeqs(), QList<qint64>({1, 2}));
}

void TestRelayStream::watchdogStartsPolling()
{
    Fixture f(0);
    // The socket opens but carries no frames, so events can come by polling alone.
    f.console.goSilent(kChat, 0);
    f.console.appendEvent(kChat, textEvent(1));
    f.open();
    // The watchdog is due at 5 s: nothing at 4999 ms, polling 1 ms later.
    f.step(4999ms);
    QVERIFY(!f.stream->isPolling());
    QCOMPARE(f.polls(), 0);
    f.step(1ms);
    QVERIFY(f.stream->isPolling());
    QTRY_COMPARE(f.polls(), 1); // at once
    QTRY_COMPARE(f.eventSeqs(), QList<qint64>({1}));
    f.console.appendEvent(kChat, textEvent(2));
    // Polls are 2 s apart, again checked from just below.
    f.step(1999ms);
    QCOMPARE(f.polls(), 1);
    f.step(1ms);
    QTRY_COMPARE(f.polls(), 2);
    QTRY_COMPARE(f.eventSeqs(), QList<qint64>({1, 2}));
    // Each poll reports the state, even an unchanged one.
    QCOMPARE(f.got().count(u"state running"_s), 2);
    // Polling runs beside the silent socket and does not replace it.
    QVERIFY(f.stream->hasSocket());
}

void TestRelayStream::pollDeliversAboveCursorAndState()
{
    Fixture f(12);
    f.console.goSilent(kChat, 0);
    for (qint64 seq = 12; seq <= 13; ++seq)
        f.console.appendEvent(kChat, textEvent(seq));
    // The route ignores since here: the page holds 12 and 13 while the cursor is 12.
    f.console.route("GET", u"/api/sessions/{id}/events"_s, [&](const RecordedRequest&) {
        QJsonArray page{textEvent(12), textEvent(13)};
        return Response::json(QJsonObject{{u"lastSeq"_s, 13}, {u"state"_s, u"waiting_permission"_s}, {u"events"_s, page}});
    });
    f.open();
    f.step(5s);
    // Event 12 is at the cursor and dropped. The events of a page come before its state.
    QTRY_COMPARE(f.got(), QStringList({u"event 13"_s, u"state waiting_permission"_s}));
    f.step(2s);
    // The second poll returns the same page; with the cursor now at 13 it adds nothing but the
    // state.
    QTRY_COMPARE(f.got(), QStringList({u"event 13"_s, u"state waiting_permission"_s, u"state waiting_permission"_s}));
}

void TestRelayStream::pollUnauthorizedStops()
{
    Fixture f(0);
    f.console.goSilent(kChat, 0);
    // A 401 is final, unlike the 500 in `gapRefillFailureReconnects()`, after which the stream
    // tries again.
    f.eventsStatus = 401;
    f.open();
    f.step(5s);
    QTRY_VERIFY(f.stream->isStopped());
    QCOMPARE(f.got(), QStringList({u"failed unauthorized"_s}));
    // Holds because `got()` has just taken the last update: the sequence ends after the failure.
    QVERIFY(f.updates.atEnd());
    QVERIFY(!f.stream->hasSocket());
}

void TestRelayStream::heartbeatReconnectsSilentSocket()
{
    Fixture f(0);
    // One frame gets through before the silence, so the stream counts as live and the watchdog
    // does not start polling.
    f.console.goSilent(kChat, 1);
    f.console.appendEvent(kChat, textEvent(1));
    f.open();
    QTRY_COMPARE(f.stream->cursor(), 1);
    // 40 s of silence leave the connection alone.
    for (int i = 0; i < 4; ++i)
        f.step(10s);
    QCOMPARE(f.handshakes(), 1);
    // Without this the replacement socket would go silent too.
    f.console.clearFaults();
    QTest::ignoreMessage(QtInfoMsg, "разговор chat1234: переподключение с 1 — сетевое соединение потеряно");
    f.step(10s); // 50 s of silence: reconnect without a back-off wait
    QTRY_COMPARE(f.handshakes(), 2);
    // No "state running" appears, which shows that nothing was polled during the silence.
    QCOMPARE(f.got(), QStringList({u"event 1"_s, u"connection false"_s}));
}

void TestRelayStream::refusedHandshake_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stops");
    // Of these statuses only 401 ends the stream; 503 and 404 are treated as passing trouble and
    // retried.
    QTest::newRow("401") << 401 << true;
    QTest::newRow("503") << 503 << false;
    QTest::newRow("404") << 404 << false;
}

void TestRelayStream::refusedHandshake()
{
    QFETCH(int, status);
    QFETCH(bool, stops);
    Fixture f(0);
    f.console.refuseWebSocket(kChat, status);
    f.updates = f.stream->updates();
    QTRY_VERIFY(f.got().contains(u"connection false"_s));
    if (stops) {
        QTRY_VERIFY(f.stream->isStopped());
        QCOMPARE(f.got(), QStringList({u"connection false"_s, u"failed unauthorized"_s}));
        QVERIFY(f.updates.atEnd());
        // Twice the longest back-off of 15 s, so a retry still scheduled would show up in the
        // handshake count.
        f.step(30s);
        QCOMPARE(f.handshakes(), 2); // the socket's and the probe's
    } else {
        QVERIFY(!f.stream->isStopped());
        f.console.clearFaults();
        // The first back-off wait.
        f.step(500ms);
        QTRY_COMPARE(f.console.webSocketCount(kChat), 1);
        QCOMPARE(f.got().first(), u"connection false"_s);
        QVERIFY(!f.got().contains(u"failed unauthorized"_s));
        QVERIFY(!f.stream->isStopped());
    }
}

void TestRelayStream::consoleRestarts()
{
    Fixture f(0);
    f.open();
    f.console.appendEvent(kChat, textEvent(1));
    QTRY_COMPARE(f.stream->cursor(), 1);
    f.console.stop();
    QTRY_VERIFY(!f.stream->hasSocket());
    // 6 s in all, enough for the waits of 0.5, 1 and 2 s. How many attempts end in that time
    // depends on the real sockets, hence the lower bound below instead of an exact number.
    for (int i = 0; i < 3; ++i) {
        f.step(2s);
        QTRY_VERIFY(!f.stream->hasSocket());
    }
    QVERIFY(f.stream->attempt() >= 2);
    // The log outlives the stop, so an event appended now is still there for the stream to catch
    // up on.
    f.console.appendEvent(kChat, textEvent(2));
    // The stream keeps the address it was built with, so the console has to come back on the same
    // port.
    QCOMPARE(f.console.start(f.port), f.port);
    f.console.appendEvent(kChat, textEvent(3));
    // Up to 40 s of fake time, more than the 15 s that the longest back-off can take.
    for (int i = 0; i < 10 && f.console.webSocketCount(kChat) == 0; ++i)
        f.step(4s);
    QTRY_COMPARE(f.eventSeqs(), QList<qint64>({1, 2, 3}));
    // Events 2 and 3 may have come by polling before the socket opened past them, and this
    // console sends no "synced": the socket's first frame, a live event, ends the attempts.
    QTRY_COMPARE(f.console.webSocketCount(kChat), 1);
    f.console.appendEvent(kChat, textEvent(4));
    QTRY_COMPARE(f.eventSeqs(), QList<qint64>({1, 2, 3, 4}));
    QTRY_COMPARE(f.stream->attempt(), 0);
}

void TestRelayStream::oversizedFrameIsRefused()
{
    Fixture f(0);
    f.open();
    f.console.appendEvent(kChat, textEvent(1));
    QTRY_COMPARE(f.stream->cursor(), 1);
    // The padding alone is as long as the limit, so the frame exceeds it by its wrapping. A "tick"
    // is otherwise ignored, which leaves the size as the reason for losing the socket.
    QByteArray huge = R"({"kind":"tick","pad":")";
    huge.append(QByteArray(RelayStream::maxMessageBytes, 'x'));
    huge.append("\"}");
    f.console.sendRawFrame(kChat, huge);
    QTRY_VERIFY_WITH_TIMEOUT(!f.stream->hasSocket(), 30000);
    // Event 1 is the one frame counted; the refused one is not.
    QCOMPARE(f.stream->frameCount(), 1);
    f.console.appendEvent(kChat, textEvent(2));
    f.step(500ms);
    QTRY_COMPARE(f.eventSeqs(), QList<qint64>({1, 2}));
}

void TestRelayStream::largeFrameArrivesWhole_data()
{
    // "слово " is 11 bytes of UTF-8.
    QTest::addColumn<int>("words");
    // 120,000 words of 11 bytes are 1.32 MB; the other rows follow in the same way.
    QTest::newRow("1.3 MB") << 120'000;
    QTest::newRow("2.2 MB") << 200'000;
    QTest::newRow("16.5 MB") << 1'500'000;
}

// A frame far larger than what one read of the connection takes in is put together across reads.
void TestRelayStream::largeFrameArrivesWhole()
{
    QFETCH(int, words);
    Fixture f(0);
    f.open();
    QJsonObject large = textEvent(1);
    const QString text = u"слово "_s.repeated(words);
    large.insert(u"payload"_s, QJsonObject{{u"text"_s, text}});
    f.console.appendEvent(kChat, large);
    // A small event right behind the large one shows that the end of the large frame was found
    // correctly.
    f.console.appendEvent(kChat, textEvent(2));
    QTRY_COMPARE_WITH_TIMEOUT(f.eventSeqs(), QList<qint64>({1, 2}), 30000);
    // Comparing the whole text also catches a two-byte letter damaged where two reads meet.
    for (const StreamUpdate& u : std::as_const(f.delivered))
        if (const auto* e = u.as<StreamUpdate::Event>(); e && e->event.seq == 1)
            QCOMPARE(e->event.payload.stringValue(u"text"_s), text);
    QVERIFY(f.stream->hasSocket());
}

// A pause leaves the read cap in place: a burst that the connection holds when the reader comes back
// is taken in a piece per turn of the event loop, not all at once.
void TestRelayStream::burstAfterAPauseIsReadInPieces()
{
    constexpr int eventBytes = 2048;
    constexpr int warmUp = 1000;
    constexpr int burst = 3000;
    // Two reads' worth: the cap is 256 KiB.
    constexpr qint64 turnBound = 2 * 256 * 1024 / eventBytes;
    ConsoleThread console;
    FakeClock clock;
    UrlSession session{{15s, 45s}, &clock};
    RelayStream stream(RelayEndpoint(console.baseUrl()), u"tok-1"_s, kChat, 0, &session, &clock);
    StreamUpdates updates = stream.updates();
    // As the fixture does: the stopped stream's last wake-ups run before it goes.
    const auto drain = qScopeGuard([&] {
        stream.stop();
        updates = StreamUpdates();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    });
    QTRY_COMPARE(console.webSocketCount(), 1);
    // Read as it comes, so that the connection's window grows as for a long catch-up.
    console.appendEvents(0, warmUp, eventBytes);
    QTRY_COMPARE_WITH_TIMEOUT(stream.cursor(), qint64(warmUp), 30000);
    QTest::qWait(50);

    console.appendEvents(warmUp, burst, eventBytes);
    // Busy elsewhere while the burst reaches the connection.
    QThread::msleep(300);
    qint64 most = 0;
    QElapsedTimer waited;
    waited.start();
    while (stream.cursor() < warmUp + burst && waited.elapsed() < 30000) {
        // Measures the frames handled in one pass of the event loop and keeps the largest number.
        // The loop is limited by real time, as the fake clock stands still here.
        const qint64 before = stream.frameCount();
        QCoreApplication::processEvents();
        most = std::max(most, stream.frameCount() - before);
        while (updates.take()) {
        }
    }
    QCOMPARE(stream.cursor(), qint64(warmUp + burst));
    // Within the bound the burst takes at least 12 turns, 3000 / 256 rounded up; reading it all at
    // once would show up as one turn near 3000.
    QVERIFY2(most <= turnBound, qPrintable(u"%1 frames in one turn"_s.arg(most)));
    QVERIFY(stream.hasSocket());
}

void TestRelayStream::framesCheckAfterPrompt()
{
    Fixture f(0);
    f.console.route("POST", u"/api/sessions/{id}/prompt"_s, [](const RecordedRequest&) { return Response::json(QJsonObject{}); });
    f.console.route("POST", u"/api/sessions/{id}/permission"_s, [](const RecordedRequest&) { return Response::json(QJsonObject{}); });
    f.open();
    f.console.appendEvent(kChat, textEvent(1));
    QTRY_COMPARE(f.stream->cursor(), 1);
    // Puts the watchdog behind, so that polling seen below can come only from the check after a
    // prompt.
    f.step(6s);

    // No frames check after a decision.
    bool decided = false;
    runCommand(f.stream->decidePermission(u"r1"_s, PermissionDecision::allow), &decided);
    QTRY_VERIFY(decided);
    // Longer than the 4 s of the check, so one scheduled by the decision would have fired.
    f.step(5s);
    QVERIFY(f.stream->hasSocket());
    QVERIFY(!f.stream->isPolling());

    // A prompt with no message within 4 s: polling and a reconnection.
    bool sent = false;
    runCommand(f.stream->sendPrompt(u"привет"_s), &sent);
    QTRY_VERIFY(sent);
    // The text goes out as UTF-8, not as escapes. The prompt is the latest request because nothing
    // polls yet.
    QCOMPARE(f.console.requests().constLast().body, R"({"text":"привет"})"_ba);
    // The check is due 4 s after the prompt: the socket is still there at 3999 ms and gone at
    // 4000.
    f.step(3999ms);
    QVERIFY(f.stream->hasSocket());
    f.step(1ms);
    QVERIFY(f.stream->isPolling());
    QVERIFY(!f.stream->hasSocket());
    QVERIFY(f.got().contains(u"connection false"_s));

    // While polling a prompt schedules no check.
    sent = false;
    runCommand(f.stream->sendPrompt(u"ещё"_s), &sent);
    QTRY_VERIFY(sent);
    QVERIFY(f.stream->isPolling());
}

void TestRelayStream::stopEndsEverything()
{
    Fixture f(0);
    f.open();
    f.console.appendEvent(kChat, textEvent(1));
    QTRY_COMPARE(f.stream->cursor(), 1);
    f.stream->stop();
    // A second stop changes nothing.
    f.stream->stop();
    QVERIFY(f.stream->isStopped());
    QVERIFY(!f.stream->hasSocket());
    // The sequence ends once what came before the stop is taken.
    QVERIFY(f.got().contains(u"event 1"_s));
    QVERIFY(f.updates.atEnd());
    QTRY_COMPARE(f.console.webSocketCount(kChat), 0);
    // Longer than the watchdog, the back-off and the heartbeat's silence, so a timer left running
    // would add a handshake or a poll.
    f.step(60s);
    QCOMPARE(f.handshakes(), 1);
    QCOMPARE(f.polls(), 0);

    // Dropping the consumer stops a stream too.
    Fixture g(0);
    g.open();
    // The sequence is the consumer's one hold on the stream; replacing it with an empty one drops
    // it.
    g.updates = StreamUpdates();
    QTRY_VERIFY(g.stream->isStopped());
    QTRY_COMPARE(g.console.webSocketCount(kChat), 0);
}

// Feeds 5000 events through random faults and demands that each arrives exactly once and in order,
// whether by socket, refill or poll.
void TestRelayStream::soak()
{
    constexpr int total = 5000;
    // A fixed seed repeats the same draws in each run, though the timing of the real sockets may
    // still differ.
    QRandomGenerator random(20261219);
    Fixture f(0);
    // Small pages make longer catch-ups take several reads.
    f.pageSize = 50;
    f.open();
    int faults = 0;
    qint64 seq = 0;
    while (seq < total) {
        const int batch = 1 + int(random.bounded(40));
        for (int i = 0; i < batch && seq < total; ++i)
            f.console.appendEvent(kChat, textEvent(++seq));
        // Of 100 values, 10 each go to closing, doubling, skipping and swapping, 5 each to
        // silence, refusal with an abort and broken frames, and 2 to a restart; the other 43
        // inject nothing.
        const int dice = int(random.bounded(100));
        // Faults set by number aim at events not yet appended, from `next` to a few past it, since
        // a frame already sent is beyond their reach.
        const qint64 next = seq + 1;
        if (dice < 10) {
            f.console.closeSocketAfter(kChat, 1 + int(random.bounded(5)),
                                       random.bounded(2) ? CloseMode::Clean : CloseMode::Abort);
            ++faults;
        } else if (dice < 20) {
            f.console.duplicateFrame(kChat, next + random.bounded(10));
            ++faults;
        } else if (dice < 30) {
            f.console.skipFrame(kChat, next + random.bounded(10));
            ++faults;
        } else if (dice < 40) {
            const qint64 a = next + random.bounded(10);
            // The second number is 1 to 3 above the first, so the two always differ.
            f.console.swapFrames(kChat, a, a + 1 + random.bounded(3));
            ++faults;
        } else if (dice < 45) {
            f.console.goSilent(kChat, int(random.bounded(5)));
            ++faults;
        } else if (dice < 50) {
            f.console.refuseWebSocket(kChat, 503, 1);
            f.console.closeWebSockets(kChat, CloseMode::Abort);
            // The refusal and the abort count as two faults.
            faults += 2;
        } else if (dice < 55) {
            f.console.sendRawFrame(kChat, random.bounded(2) ? "{oops" : R"({"kind":"event","seq":"x"})");
            ++faults;
        } else if (dice < 57) {
            f.console.stop();
            f.step(1s);
            f.console.start(f.port);
            ++faults;
        }
        // Steps of 200 to 3199 ms fall on both sides of the shorter back-off waits and the 2 s
        // poll interval.
        f.step(std::chrono::milliseconds(200 + random.bounded(3000)));
        if (random.bounded(8) == 0)
            f.console.clearFaults(); // lets sockets that went silent be replaced by fresh ones
    }
    f.console.clearFaults();
    // With the faults gone, up to 400 s of fake time let the stream catch up; the QTRY check then
    // waits in real time for what is still on its way.
    for (int i = 0; i < 400 && f.stream->cursor() < total; ++i)
        f.step(1s);
    QTRY_COMPARE(f.stream->cursor(), qint64(total));
    const QList<qint64> seqs = f.eventSeqs();
    // Repeats collapse in the set, so its size separates loss from doubling. Delivering 1, 2, 2, 4
    // out of 4 gives three distinct numbers: one lost, one doubled.
    QSet<qint64> unique(seqs.cbegin(), seqs.cend());
    int outOfOrder = 0;
    // An equal neighbour counts as well, so 1, 2, 2, 4 adds one here.
    for (int i = 1; i < seqs.size(); ++i)
        outOfOrder += seqs[i] <= seqs[i - 1];
    // Printed before the final comparison, so the tally is there even when that fails.
    qInfo().noquote() << u"soak: %1 events, %2 faults injected, %3 delivered, %4 lost, %5 doubled, %6 out of order, %7 handshakes, %8 page reads"_s
                             .arg(total).arg(faults).arg(seqs.size()).arg(total - unique.size())
                             .arg(seqs.size() - unique.size()).arg(outOfOrder).arg(f.handshakes()).arg(f.polls());
    QList<qint64> all;
    for (qint64 s = 1; s <= total; ++s)
        all.append(s);
    QCOMPARE(seqs, all);
}

} // namespace zuvex

// Supplies the QCoreApplication whose event loop the sockets and `processEvents()` need. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(zuvex::TestRelayStream)
#include "tst_relay_stream.moc"
