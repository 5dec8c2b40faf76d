/*
 * Runs a SessionController against a local test console over real HTTP and WebSocket, and judges
 * it by its feed, its reports, its log lines and the requests it makes. A Fixture starts the
 * console, answers the events route itself and builds the controller with a fixed wall clock and a
 * timer clock that tests advance by hand. Events appended before startLive() are read as history,
 * while later ones travel over the socket and push() waits for the feed's cursor to reach them.
 * Several tests replay the console's events into a separate SessionFeed and compare its rows with
 * the live ones. Log capture goes through file-wide pointers, so one Fixture at a time may be
 * alive.
 */
#include "ZuvexCore/Live/RelayStream.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::HttpFault;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::ScriptedChat;
using zuvex::console::TestConsole;

namespace zuvex {
namespace {

// The route pattern under which the console records a request. Tests compare against this text, so
// the chat's id does not matter when they count reads.
const QString kEventsRoute = u"/api/sessions/{id}/events"_s;
const QString kChat = ScriptedChat::sessionId;
// The wall time that the controller and the reference feeds are given. An event's age is measured
// against it, so the default ts in ev(), one second earlier, counts as fresh.
const double kNow = ScriptedChat::startTs + 60000;

// A Qt message handler is a plain function with no room for user data, so the living fixture's log
// is reached through this pointer. It is null outside a fixture, and captureLog then only passes
// lines on.
QStringList* g_log = nullptr;
QtMessageHandler g_previous = nullptr;

// Keeps the lines of one logging category and marks each with its level: "E " for critical and "I
// " for every other level, warnings included. The line goes on to the earlier handler either way,
// so the test output still shows it.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_log && context.category && QByteArrayView(context.category) == "zuvex.feed")
        g_log->append((type == QtCriticalMsg ? u"E "_s : u"I "_s) + text);
    if (g_previous)
        g_previous(type, context, text);
}

// Builds an event without a "seq". The console numbers it when it is appended, and a test that
// needs a certain number, or a gap, inserts "seq" itself.
QJsonObject ev(const char* type, QJsonObject payload, double ts = kNow - 1000)
{
    return QJsonObject{{u"type"_s, QString::fromLatin1(type)}, {u"payload"_s, payload}, {u"ts"_s, ts}};
}

QJsonObject textEvent(const QString& text, double ts = kNow - 1000)
{
    return ev("text", {{u"text"_s, text}}, ts);
}

RelaySession scriptedSession()
{
    RelaySession s;
    s.id = kChat;
    s.projectId = ScriptedChat::projectId;
    s.title = u"Пароль с пробелом в форме входа"_s;
    return s;
}

//! A fake clock on which each reading of the time takes a millisecond, so that work that watches
//! the time as it goes runs out of its slice; its timers fire only when advanced.
class TickingClock final : public Clock
{
public:
    // The counter shifts the reading alone. schedule() hands its delay to m_clock as it is, so a
    // timer of 20 ms needs advance(20ms) however often the time was read in between. It is mutable
    // because reading the time is a const call.
    std::chrono::milliseconds now() const override { return m_clock.now() + std::chrono::milliseconds(++m_reads); }
    std::unique_ptr<Timer> schedule(std::chrono::milliseconds delay, Callback callback) override
    {
        return m_clock.schedule(delay, std::move(callback));
    }
    void advance(std::chrono::milliseconds by) { m_clock.advance(by); }

private:
    FakeClock m_clock;
    mutable qint64 m_reads = 0;
};

//! The test console with the scripted chat emptied, a controller for it on a fake clock (or on
//! `liveClock`), and the controller's log lines and reports.
struct Fixture
{
    // The order matters: the scripted chat is installed and then emptied, the events route is set
    // on top of what the installation provides, and the log is captured before the controller
    // exists, so that lines from its construction are kept too. A `liveClock` is held by pointer
    // and has to outlive the fixture.
    explicit Fixture(RelaySession session = scriptedSession(), Clock* liveClock = nullptr)
    {
        port = console.start();
        Q_ASSERT(port != 0);
        ScriptedChat::install(console);
        console.resetSession(kChat);
        // Pages of at most pageSize events in seq order, and scripted failures.
        console.route("GET", kEventsRoute, [this](const RecordedRequest& request) {
            // Counts down one failure per read, before a page is built. With failEvents = 2 the
            // answers are 500, 500 and then a page. Failed reads are recorded like others, so
            // eventSinces() lists them.
            if (failEvents > 0) {
                --failEvents;
                return Response::error(500, u"boom"_s);
            }
            // `since` is exclusive: a page holds events with a greater seq, so a client passes the
            // last number it has. Text that is not a number reads as 0, the start of the record.
            const qint64 since = request.queryValue("since").toLongLong();
            QList<QJsonObject> all = console.events(request.capture(u"id"_s));
            // Tests append low numbers after high ones, and the record then lies out of order.
            // Unsorted, a record of 1, 2, 5, 3, 4 with pages of three would give 1, 2, 5; the next
            // read, since 5, would lose 3 and 4.
            std::sort(all.begin(), all.end(), [](const QJsonObject& a, const QJsonObject& b) {
                return a.value("seq"_L1).toInteger() < b.value("seq"_L1).toInteger();
            });
            QJsonArray page;
            qint64 last = 0;
            for (const QJsonObject& e : std::as_const(all)) {
                const qint64 seq = e.value("seq"_L1).toInteger();
                // Taken over the whole record and not over the page, so the client can tell that
                // more is left: with 25 events and pages of 10, the first page ends at 10 and
                // reports 25.
                last = std::max(last, seq);
                if (seq > since && page.size() < pageSize)
                    page.append(e);
            }
            return Response::json(
                QJsonObject{{u"lastSeq"_s, lastSeq.value_or(last)}, {u"state"_s, state}, {u"events"_s, page}});
        });
        // Set before the handler is installed, so that the first line already finds its list.
        g_log = &log;
        g_previous = qInstallMessageHandler(captureLog);
        // The controller is given plain pointers to urlSession and the clock. The destructor
        // therefore resets it explicitly, while both are still alive.
        controller = std::make_unique<SessionController>(
            std::move(session), RelayCredentials{RelayEndpoint(QUrl(console.baseUrl())), u"tok-1"_s, u"dev-1"_s},
            &urlSession, liveClock ? liveClock : &clock);
        // This is the wall clock for the age of events; pauses and timers run on the Clock passed
        // above. Advancing the timer clock makes no event older.
        controller->setNow([] { return QDateTime::fromMSecsSinceEpoch(qint64(kNow), Qt::UTC); });
        controller->setOnFinish([this](const SessionController::Finish& f) { finishes.append(f); });
        controller->setOnAttention([this](const SessionController::Attention& a) { attentions.append(a); });
    }

    // The controller goes first, so that its handlers can no longer write into the lists. The
    // event loop then delivers what was still queued, and the clock jumps far ahead to fire timers
    // left behind. The log handler is put back last, because those steps may still log and `log`
    // lives until the body ends.
    ~Fixture()
    {
        controller.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        clock.advance(120s);
        QCoreApplication::processEvents();
        qInstallMessageHandler(g_previous);
        g_log = nullptr;
    }

    // A WebSocket handshake is recorded as a request as well, and the flag keeps the two kinds
    // apart. The result is a copy in the order of arrival, so later traffic does not change a list
    // a test already holds.
    QList<RecordedRequest> requestsTo(const QString& route, bool webSocket = false) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : console.requests())
            if (r.route == route && r.webSocket == webSocket)
                out.append(r);
        return out;
    }
    // The chief probe of how the controller reads: the starting point of each read of the events
    // route, in order. It covers history pages, retries, checks, rebuilds and the stream's own
    // filling of gaps, so a test that expects an exact list has to count them all.
    QList<qint64> eventSinces() const
    {
        QList<qint64> out;
        for (const RecordedRequest& r : requestsTo(kEventsRoute))
            out.append(r.queryValue("since").toLongLong());
        return out;
    }
    QList<RecordedRequest> handshakes() const { return requestsTo(u"/ws/session/{id}"_s, true); }

    //! Starts and waits until the stream is connected.
    bool startLive()
    {
        // Waits for the history to be loaded and for the console to count one socket. The
        // controller's own isConnected() is still false at this point; it turns true after a
        // "synced" frame. On a timeout the result is false, so callers wrap it in QVERIFY.
        controller->start();
        return QTest::qWaitFor([&] { return controller->loaded() && console.webSocketCount(kChat) == 1; });
    }
    //! Sends an event over the socket and waits until the feed took it.
    bool push(QJsonObject e)
    {
        // The wait is for the cursor to reach the number the console gave. An event numbered at or
        // below the cursor would satisfy it at once without being taken, so tests that add late
        // events call appendEvent directly.
        const qint64 seq = console.appendEvent(kChat, std::move(e)).value("seq"_L1).toInteger();
        return QTest::qWaitFor([&] { return controller->feed()->cursor() >= seq; });
    }
    void ephemeral(const char* type, const QString& text)
    {
        // Goes out as a raw frame with no seq, so it neither enters the console's record nor moves
        // the cursor. A later read of the record does not find it.
        console.sendRawFrame(kChat, QJsonDocument(QJsonObject{{u"kind"_s, u"ephemeral"_s},
                                                              {u"event"_s, QJsonObject{{u"type"_s, QString::fromLatin1(type)},
                                                                                       {u"text"_s, text}}}})
                                        .toJson(QJsonDocument::Compact));
    }
    void synced()
    {
        // It claims lastSeq 0, so use it while the cursor is still 0: a "synced" below the cursor
        // means to the controller that the console's log was replaced. `state` is pasted into the
        // JSON unescaped and has to be a plain word.
        console.sendRawFrame(kChat, "{\"kind\":\"synced\",\"lastSeq\":0,\"state\":\"" + state.toLatin1() + "\"}");
    }
    // Critical lines with the "E " mark cut off. A test that expects the feed to agree with the
    // console asserts that this list is empty.
    QStringList errorLines() const
    {
        QStringList out;
        for (const QString& l : log)
            if (l.startsWith(u"E "_s))
                out.append(l.mid(2));
        return out;
    }
    //! Lets queued work (such as a verification) run.
    void settle()
    {
        // Several passes, because a queued call may itself post another. No time passes on the
        // fake clock, so timers set there stay pending.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    TestConsole console;
    quint16 port = 0;
    // Declared before urlSession, which takes its address, and before the controller. Members are
    // destroyed in reverse order, so the clock outlives both users.
    FakeClock clock;
    UrlSession urlSession{{15s, 45s}, &clock};
    std::unique_ptr<SessionController> controller;
    QStringList log;
    QList<SessionController::Finish> finishes;
    QList<SessionController::Attention> attentions;
    // The route's lambda reads this and the three settings at the end of the struct on each
    // request, so a test may change them between reads. The default is large enough that a test
    // not about paging gets its history in one page.
    int pageSize = 1000;
    int failEvents = 0;
    // When set, it replaces the true last number in the answer, to imitate a console that promises
    // more than it delivers.
    std::optional<qint64> lastSeq;
    // Sent with each page of events and by synced(). Set it to "running" before startLive() and
    // the controller takes that state from the loaded history.
    QString state = u"idle"_s;
};

} // namespace

// Qt Test calls each private slot as a test, once per row when a slot of the same name ending in
// _data supplies rows. A failed QVERIFY or QCOMPARE returns from the slot, so later lines may rely
// on what was checked, such as a size before an index. The tests that need a console build their
// own Fixture and share no state.
class TestSessionController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Filter rules apply before a message handler sees a line. Without this one, the info lines
    // that startTwiceStopAndStartAgain reads might not reach captureLog.
    void initTestCase() { QLoggingCategory::setFilterRules(u"zuvex.feed.info=true"_s); }

    // ---- a whole turn over HTTP and WebSocket

    void scriptedTurnEndsWithTheConsolesFeed()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QCOMPARE(f.eventSinces(), QList<qint64>{0});
        QCOMPARE(f.handshakes().last().queryValue("since"), u"0"_s);
        f.synced();
        QTRY_VERIFY(f.controller->isConnected());

        const QList<QJsonObject> script = ScriptedChat::eventLog();
        // The owner's prompt goes out through the stream and comes back as the chat's first event.
        QVERIFY(QCoro::waitFor(f.controller->send(u"  Почему форма входа не принимает пароль с пробелом в конце? \n"_s)));
        // The prompt is not pushed by the test: the console writes it as event 1 on receiving the
        // POST, and the cursor shows that it came back over the socket.
        QTRY_COMPARE(f.controller->feed()->cursor(), 1);

        // Starts at 1 because event 0 is the prompt that send() has just produced. Pushing it as
        // well would put it in the record twice.
        for (qsizetype i = 1; i < script.size(); ++i) {
            QJsonObject e = script[i];
            // The script's numbers are dropped so that the console assigns its own. The new times
            // lie within five seconds of kNow and rise by a millisecond per event, which keeps
            // each one fresh enough to be reported.
            e.remove(u"seq"_s);
            e.insert(u"ts"_s, kNow - 5000 + double(i));
            const QString type = e.value("type"_L1).toString();
            if (type == "permission_decision"_L1) {
                // Answered by the user: the console writes the decision event itself.
                QCOMPARE(f.controller->pendingPermissions().size(), 1);
                // Read before the decision is sent. The request leaves the pending list without
                // waiting for the event, so only a cursor past this value proves that the
                // console's decision event arrived. The script's own copy is skipped, or the log
                // would hold two decisions.
                const qint64 before = f.controller->feed()->cursor();
                QCoro::waitFor(f.controller->decidePermission(f.controller->pendingPermissions().first(),
                                                              PermissionDecision::allow));
                QVERIFY(f.controller->pendingPermissions().isEmpty());
                QTRY_VERIFY(f.controller->feed()->cursor() > before);
                continue;
            }
            if (type == "text"_L1) {
                const QString text = e.value("payload"_L1).toObject().value("text"_L1).toString();
                // The text is first typed in two pieces and then sent whole. The final event has
                // to replace the typed row; if it added another, the row count would differ from
                // the reference feed, which sees no deltas.
                f.ephemeral("text_delta", text.left(5));
                f.ephemeral("text_delta", text.mid(5));
            }
            QVERIFY2(f.push(e), qPrintable(type));
            if (type == "question"_L1) {
                QVERIFY(f.controller->pendingQuestion());
                QCoro::waitFor(f.controller->answerQuestion(*f.controller->pendingQuestion(), u" Обновить тест "_s));
                QVERIFY(!f.controller->pendingQuestion());
            }
        }
        // The check after the result is queued, so `verifying` may still be false because it has
        // not begun. The first wait can pass too early; settle() lets the queued check start and
        // the second wait sees it end.
        QTRY_VERIFY(!f.controller->verifying());
        f.settle();
        QTRY_VERIFY(!f.controller->verifying());

        // The live feed is the feed of the console's whole record, and it was confirmed as such.
        SessionFeed reference;
        // The reference feed gets the same fixed time as the live one, so that a difference
        // between them can come only from the events.
        reference.setNow([] { return QDateTime::fromMSecsSinceEpoch(qint64(kNow), Qt::UTC); });
        for (const QJsonObject& e : f.console.events(kChat))
            reference.apply(json::decode<RelayEvent>(e));
        // Comparing sizes first keeps the index below within both lists.
        QCOMPARE(f.controller->rows().size(), reference.rows().size());
        for (qsizetype i = 0; i < reference.rows().size(); ++i) {
            QCOMPARE(f.controller->rows()[i].kind(), reference.rows()[i].kind());
            if (const auto* a = reference.rows()[i].as<FeedRow::Assistant>())
                QCOMPARE(f.controller->rows()[i].as<FeedRow::Assistant>()->text, a->text);
        }
        QCOMPARE(f.controller->rows().last().kind(), FeedRow::Kind::result);
        // The check point has reached the cursor, so the check compared the whole turn with the
        // console's record and accepted it. Equal rows alone would not show that the check ran.
        QCOMPARE(f.controller->verifiedUpTo(), f.controller->feed()->cursor());
        QVERIFY(f.errorLines().isEmpty());
        QCOMPARE(f.controller->feed()->hangingRowCount(), 0);
        QCOMPARE(f.controller->lastError(), std::nullopt);

        // Exactly one report although the result was read again by the check: events that arrive
        // through a read of the record are not announced.
        QCOMPARE(f.finishes.size(), 1);
        QCOMPARE(f.finishes[0], (SessionController::Finish{kChat, u"Пароль с пробелом в форме входа"_s,
                                                            u"Пароль с пробелом в конце теперь принимается."_s, false}));
        QCOMPARE(f.attentions.size(), 2);
        QCOMPARE(f.attentions[0].kind, SessionController::Attention::Kind::permission);
        QCOMPARE(f.attentions[0].requestId, u"perm-1"_s);
        QCOMPARE(f.attentions[0].text, u"login.ts src"_s);
        QCOMPARE(f.attentions[1].kind, SessionController::Attention::Kind::question);
        QCOMPARE(f.attentions[1].text, u"Что сделать со старым тестом?"_s);
        QCOMPARE(f.attentions[1].options, (QStringList{u"Обновить тест"_s, u"Удалить тест"_s}));

        // The commands on the wire.
        const QList<RecordedRequest> prompts = f.requestsTo(u"/api/sessions/{id}/prompt"_s);
        QCOMPARE(prompts.size(), 1);
        // The prompt was sent with spaces and a line feed around it; the wire carries it trimmed.
        // The answer to the question is trimmed in the same way below.
        QCOMPARE(prompts[0].json(), QJsonValue(QJsonObject{{u"text"_s, u"Почему форма входа не принимает пароль с пробелом в конце?"_s}}));
        QCOMPARE(prompts[0].header("Authorization"), QByteArray("Bearer tok-1"));
        const QList<RecordedRequest> decisions = f.requestsTo(u"/api/sessions/{id}/permission"_s);
        QCOMPARE(decisions.size(), 1);
        QCOMPARE(decisions[0].json(), QJsonValue(QJsonObject{{u"requestId"_s, u"perm-1"_s}, {u"decision"_s, u"allow"_s}}));
        const QList<RecordedRequest> answers = f.requestsTo(u"/api/sessions/{id}/answer"_s);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0].json(), QJsonValue(QJsonObject{{u"requestId"_s, u"q-1"_s}, {u"answer"_s, u"Обновить тест"_s}}));
        // History, then one verification read after the result.
        QCOMPARE(f.eventSinces().first(), 0);
        // A lower bound is enough here. The exact reads after a turn are pinned in
        // verificationInStep.
        QVERIFY(f.eventSinces().size() >= 2);
    }

    // ---- history

    void historyPaging_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("requests");
        QTest::addColumn<qint64>("cursor");
        // An empty chat still costs one read, since the answer is what tells the controller that
        // there is nothing to load.
        QTest::newRow("no events") << 0 << 10 << 1 << qint64(0);
        QTest::newRow("one page reaching lastSeq") << 7 << 10 << 1 << qint64(7);
        // The cursor goes 10, 20, 25, and the third page reaches the reported lastSeq of 25, so no
        // fourth read is made to find an empty page.
        QTest::newRow("pages until lastSeq") << 25 << 10 << 3 << qint64(25);
        // The load stops after 60 reads even though more is promised: 60 pages of 10 bring the
        // cursor to 600 of 700. The stream then asks for what follows 600.
        QTest::newRow("full pages forever stop at 60") << 700 << 10 << 60 << qint64(600);
        QTest::newRow("long pages") << 2400 << 1000 << 3 << qint64(2400);
    }

    void historyPaging()
    {
        QFETCH(int, events);
        QFETCH(int, pageSize);
        QFETCH(int, requests);
        QFETCH(qint64, cursor);
        Fixture f;
        f.pageSize = pageSize;
        // Appended before the controller starts, so all of it is history. The times are ten
        // minutes old, well beyond the limit for reports.
        for (int i = 0; i < events; ++i)
            f.console.appendEvent(kChat, textEvent(u"t"_s + QString::number(i), kNow - 600000));
        QSignalSpy appended(f.controller->feed(), &SessionFeed::rowsAppended);
        QVERIFY(f.startLive());
        // Pages with rows are counted by rounding up: 25 events in pages of 10 give (25 + 9) / 10
        // = 3. With no events it is 9 / 10 = 0, although one read was made; with 700 the 60 reads
        // are the smaller number.
        QCOMPARE(f.eventSinces().size(), requests);
        // Each page that brought rows shows as one change, however many rows it brought.
        QCOMPARE(appended.size(), std::min<qsizetype>(requests, (events + pageSize - 1) / pageSize));
        // Each text event makes one row and numbers run from 1 without gaps, so the row count
        // equals the cursor.
        QCOMPARE(f.controller->rows().size(), cursor);
        QCOMPARE(f.controller->feed()->cursor(), cursor);
        // History comes from the console's own record and counts as verified at once. Live events
        // are different: their numbers stay in liveSeqs until a check confirms them.
        QCOMPARE(f.controller->verifiedUpTo(), cursor);
        QVERIFY(f.controller->liveSeqs().isEmpty());
        QCOMPARE(f.handshakes().size(), 1);
        QCOMPARE(f.handshakes()[0].queryValue("since"), QString::number(cursor));
        QCOMPARE(f.controller->lastError(), std::nullopt);
        // History never reports.
        QVERIFY(f.finishes.isEmpty());
    }

    void historyPageWithoutProgressEndsTheLoad()
    {
        Fixture f;
        // With pages of two, three events and a claimed end of 50, the reported lastSeq can never
        // be reached. A page that brings nothing new has to end the load, or it would repeat the
        // read since 3 until the page limit.
        f.pageSize = 2;
        f.lastSeq = 50; // the console claims more than it serves
        for (int i = 0; i < 3; ++i)
            f.console.appendEvent(kChat, textEvent(u"t"_s));
        QVERIFY(f.startLive());
        // 0 -> 2, 2 -> 3, then a page of nothing new.
        QCOMPARE(f.eventSinces(), (QList<qint64>{0, 2, 3}));
        QCOMPARE(f.controller->feed()->cursor(), 3);
    }

    void historyRetriesOnTheClock_data()
    {
        QTest::addColumn<int>("failures");
        QTest::newRow("twice, then a page") << 2;
        QTest::newRow("three times") << 3;
    }

    void historyRetriesOnTheClock()
    {
        QFETCH(int, failures);
        Fixture f;
        f.state = u"running"_s;
        f.console.appendEvent(kChat, textEvent(u"old"_s));
        // Both rows use the same two pauses and make three reads. With two failures the third read
        // succeeds; with three the controller gives up, shows the error and goes on to the stream.
        f.failEvents = failures;
        QSignalSpy loaded(f.controller.get(), &SessionController::loadedChanged);
        f.controller->start();
        QTRY_COMPARE(f.eventSinces().size(), 1);
        // Real time for the failed answer to arrive and the pause to be set on the fake clock.
        // Advancing earlier would move a clock with no timer on it, and the later counts would be
        // off.
        QTest::qWait(30);
        f.clock.advance(999ms);
        QTest::qWait(30);
        QCOMPARE(f.eventSinces().size(), 1); // the first pause is one second
        f.clock.advance(1ms);
        QTRY_COMPARE(f.eventSinces().size(), 2);
        QTest::qWait(30);
        f.clock.advance(1999ms);
        QTest::qWait(30);
        QCOMPARE(f.eventSinces().size(), 2); // the second pause is two seconds
        f.clock.advance(1ms);
        QTRY_COMPARE(f.eventSinces().size(), 3);
        QTRY_VERIFY(f.controller->loaded());
        // The load is announced once, after the last try, whether it succeeded or not. The failed
        // tries before it announce nothing.
        QCOMPARE(loaded.size(), 1);
        // Each try asks from 0 again, because a failed read moves nothing.
        QCOMPARE(f.eventSinces(), (QList<qint64>{0, 0, 0}));
        QTRY_COMPARE(f.console.webSocketCount(kChat), 1); // the stream opens either way
        if (failures == 3) {
            // The cursor is not checked in this branch: the stream opens from 0 and may bring the
            // event that the history could not.
            QCOMPARE(f.controller->lastError(), std::optional(RelayError::server(500, u"boom"_s).readableMessage()));
            QCOMPARE(f.controller->verifiedUpTo(), 0); // nothing came from the history
        } else {
            QCOMPARE(f.controller->lastError(), std::nullopt);
            QCOMPARE(f.controller->feed()->cursor(), 1);
            QCOMPARE(f.controller->state(), SessionState::running);
        }
    }

    // ---- life cycle

    void startTwiceStopAndStartAgain()
    {
        Fixture f;
        f.console.appendEvent(kChat, textEvent(u"a"_s));
        QVERIFY(f.startLive());
        // The second start() has to be a no-op: no new log line and no second read.
        const qsizetype lines = f.log.size();
        f.controller->start();
        QCOMPARE(f.log.size(), lines);
        QCOMPARE(f.eventSinces().size(), 1);

        // Stopping drops the stream and the connection but keeps what was loaded. `loaded` stays
        // true, so a screen does not fall back to its loading state.
        f.controller->stop();
        QVERIFY(!f.controller->isListening());
        QVERIFY(!f.controller->stream());
        QVERIFY(!f.controller->isConnected());
        QVERIFY(f.controller->loaded());
        QTRY_COMPARE(f.console.webSocketCount(kChat), 0);
        QVERIFY(f.log.last().startsWith(u"I разговор s-login: лента остановлена, контроллер "_s));
        // The last word of the line marks the controller. The later start line must carry the same
        // mark, which shows that one controller was stopped and started again.
        const QString tag = f.log.last().section(u' ', -1);

        f.console.appendEvent(kChat, textEvent(u"b"_s));
        QSignalSpy loaded(f.controller.get(), &SessionController::loadedChanged);
        // `loaded` is already true, so this waits for the socket alone. That suffices, because the
        // history read comes before the handshake: it starts at the old cursor 1, takes "b", and
        // the stream opens from 2.
        QVERIFY(f.startLive());
        QCOMPARE(f.log.filter(u"лента запущена"_s).last(),
                 u"I разговор s-login: лента запущена, контроллер "_s + tag + u", курсор 1"_s);
        QCOMPARE(f.eventSinces(), (QList<qint64>{0, 1}));
        QCOMPARE(f.handshakes().last().queryValue("since"), u"2"_s);
        QCOMPARE(loaded.size(), 0);
    }

    void stopDuringHistoryChangesNothing()
    {
        Fixture f;
        f.console.appendEvent(kChat, textEvent(u"a"_s));
        // One failure leaves the controller in its pause before the retry, with neither a request
        // nor a socket open. That is the moment at which the stop has to take hold.
        f.failEvents = 1;
        f.controller->start();
        QTRY_COMPARE(f.eventSinces().size(), 1);
        QTest::qWait(30);
        f.controller->stop();
        // Far beyond the first pause of one second, so a retry that survived the stop would show
        // up as a second read.
        f.clock.advance(5s);
        QTest::qWait(50);
        // The stopped run neither retried, nor marked the load done, nor opened a stream.
        QCOMPARE(f.eventSinces().size(), 1);
        QVERIFY(!f.controller->loaded());
        QCOMPARE(f.handshakes().size(), 0);
        QCOMPARE(f.controller->lastError(), std::nullopt);
    }

    void destroyedWhileWaiting()
    {
        Fixture f;
        // The answer is held back for 100 ms and the controller is destroyed while it is awaited.
        // The wait of 200 ms lets the answer arrive with nobody to take it, and the clock then
        // passes the pauses a retry would use.
        f.console.addFault(HttpFault::route("GET", kEventsRoute).delay(100));
        f.controller->start();
        QTRY_COMPARE(f.eventSinces().size(), 1);
        f.controller.reset();
        QTest::qWait(200);
        f.clock.advance(10s);
        QTest::qWait(20);
        QCOMPARE(f.handshakes().size(), 0);
    }

    void reconnectWithoutAStreamStarts()
    {
        Fixture f;
        f.controller->reconnect();
        QVERIFY(f.controller->isListening());
        QTRY_COMPARE(f.console.webSocketCount(kChat), 1);
        // With a stream, only its socket comes back; the stream stays the same.
        QTRY_VERIFY(f.controller->stream());
        // The pointer serves only for comparison: the same address after the second reconnect
        // shows that the stream object was kept and just its socket was opened anew.
        RelayStream* stream = f.controller->stream();
        f.controller->reconnect();
        QTest::qWait(30);
        // The reconnect may wait on the fake clock, so the second handshake needs time to pass
        // there.
        f.clock.advance(1s);
        QTRY_COMPARE(f.handshakes().size(), 2);
        QCOMPARE(f.controller->stream(), stream);
    }

    // ---- live updates

    void liveUpdates()
    {
        Fixture f;
        QVERIFY(f.startLive());
        // A socket alone is not yet a connection for the controller: the "synced" frame sent next
        // makes it one.
        QVERIFY(!f.controller->isConnected());
        f.synced();
        QTRY_VERIFY(f.controller->isConnected());
        QSignalSpy errors(f.controller.get(), &SessionController::lastErrorChanged);
        // The same failure twice gives one change signal, since the text shown stays the same. The
        // error carries status 0 because it came in a frame and not in an HTTP answer.
        f.console.sendRawFrame(kChat, "{\"kind\":\"error\",\"error\":\"boom\"}");
        f.console.sendRawFrame(kChat, "{\"kind\":\"error\",\"error\":\"boom\"}");
        QTRY_VERIFY(f.controller->lastError());
        QTest::qWait(30);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(*f.controller->lastError(), RelayError::server(0, u"boom"_s).readableMessage());
        QVERIFY(f.controller->isListening()); // a failure does not end the loop

        f.console.sendRawFrame(kChat, "{\"kind\":\"state\",\"state\":\"running\"}");
        QTRY_COMPARE(f.controller->state(), SessionState::running);
        QVERIFY(f.controller->isWorking());
        // Waiting for a permission still counts as working. This matters to send(), which queues a
        // prompt while the agent is busy.
        f.console.sendRawFrame(kChat, "{\"kind\":\"state\",\"state\":\"waiting_permission\"}");
        QTRY_COMPARE(f.controller->state(), SessionState::waitingPermission);
        QVERIFY(f.controller->isWorking());
        // lastSeq 0 equals the cursor, so this is an ordinary "synced" that carries the state, not
        // a sign of a replaced log.
        f.console.sendRawFrame(kChat, "{\"kind\":\"synced\",\"lastSeq\":0,\"state\":\"idle\"}");
        QTRY_COMPARE(f.controller->state(), SessionState::idle);
        QVERIFY(!f.controller->isWorking());
        QVERIFY(f.controller->isConnected());
        QCOMPARE(f.controller->feed()->cursor(), 0);
    }

    void freshAndOldEvents_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("reported");
        // The limit is strict: an age of 119999 ms is reported and 120000 ms is not. An event from
        // the future has a negative age and passes, so a console whose clock runs ahead still gets
        // its reports through.
        QTest::newRow("a second") << 1000.0 << true;
        QTest::newRow("just under two minutes") << 119999.0 << true;
        QTest::newRow("in the future") << -60000.0 << true;
        QTest::newRow("exactly two minutes") << 120000.0 << false;
        QTest::newRow("three minutes") << 180000.0 << false;
    }

    void freshAndOldEvents()
    {
        QFETCH(double, age);
        QFETCH(bool, reported);
        Fixture f;
        f.state = u"running"_s;
        QVERIFY(f.startLive());
        const double ts = kNow - age;
        QVERIFY(f.push(ev("permission_request", {{u"requestId"_s, u"p-1"_s}, {u"name"_s, u"Bash"_s}}, ts)));
        QVERIFY(f.push(ev("question", {{u"requestId"_s, 7}}, ts)));
        // Age decides about the report alone. An old request still waits for an answer and has to
        // be shown in the feed.
        QCOMPARE(f.controller->feed()->pendingPermissions().size(), 1); // the feed takes them either way
        QCOMPARE(f.attentions.size(), reported ? 2 : 0);
        if (reported) {
            QCOMPARE(f.attentions[0].text, u"Bash"_s);
            // The id was sent as the number 7 and is reported as text. The question brought no
            // list of questions, hence the general wording in its report.
            QCOMPARE(f.attentions[1].requestId, u"7"_s);
            QCOMPARE(f.attentions[1].text, u"Агент спрашивает"_s);
        }
        // The agent waits for an answer and so counts as working, which puts the prompt in the
        // queue. The result below has to empty the queue at any age, or an old result would leave
        // the prompt shown as waiting for good.
        QVERIFY(QCoro::waitFor(f.controller->send(u"ещё"_s)));
        QCOMPARE(f.controller->queued(), QStringList{u"ещё"_s});
        QVERIFY(f.push(ev("result", {{u"text"_s, u"итог"_s}}, ts)));
        QVERIFY(f.controller->queued().isEmpty());
        QCOMPARE(f.finishes.size(), reported ? 1 : 0);
        // A verification runs whatever the age.
        const qsizetype reads = f.eventSinces().size();
        // `reads` is taken right after the result was applied, while the check is still to come,
        // so exactly one more read is expected.
        QTRY_COMPARE(f.eventSinces().size(), reads + 1);
        QTRY_VERIFY(!f.controller->verifying());
    }

    void streamingRowAudit()
    {
        Fixture f;
        QVERIFY(f.startLive());
        // A typed row that its final text replaces leaves nothing to report.
        f.ephemeral("text_delta", u"печатаю"_s);
        // Wait for the typed row before sending the final text; otherwise the text might arrive
        // first and there would be nothing to replace.
        QTRY_VERIFY(!f.controller->rows().isEmpty() && f.controller->rows().last().as<FeedRow::Assistant>());
        QVERIFY(f.push(textEvent(u"напечатал"_s)));
        // A tool use sent twice: its result fills the second row and leaves the first hanging.
        const QJsonObject toolUse = ev("tool_use", {{u"name"_s, u"Bash"_s}, {u"toolUseId"_s, u"toolu-abcdef123456"_s}});
        QVERIFY(f.push(toolUse));
        QVERIFY(f.push(toolUse));
        // A nested result is not audited.
        QVERIFY(f.push(ev("tool_result", {{u"toolUseId"_s, u"toolu-abcdef123456"_s}, {u"parentToolUseId"_s, u"x"_s},
                                             {u"content"_s, u"ok"_s}})));
        // The nested result carries the same toolUseId but also a parent, so it passes without a
        // line although both tool rows are still open.
        QVERIFY(f.errorLines().isEmpty());
        // The log line names the event's number, so it is worked out beforehand: the console gives
        // the next event the cursor plus one.
        const qint64 seq = f.controller->feed()->cursor() + 1;
        QVERIFY(f.push(ev("tool_result", {{u"toolUseId"_s, u"toolu-abcdef123456"_s}, {u"content"_s, u"ok"_s}})));
        // The line shows the last six characters of the tool use id: "toolu-abcdef123456" becomes
        // 123456.
        QCOMPARE(f.errorLines(), QStringList{u"разговор s-login: результат "_s + QString::number(seq)
                                             + u" не лёг в строку команды 123456"_s});
    }

    // A backlog that reaches the socket at once is applied in a few batches, each one change of
    // the feed, with the rows, their order and the audit's lines of applying event by event.
    void socketCatchUpInBatches()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QSignalSpy appended(f.controller->feed(), &SessionFeed::rowsAppended);
        QList<QJsonObject> sent;
        qint64 lonely = 0;
        // Appends without waiting for the feed, so that frames pile up at the socket. The stored
        // copy, with its number, is kept for the reference feed.
        const auto send = [&](QJsonObject e) { sent.append(f.console.appendEvent(kChat, std::move(e))); };
        const QJsonObject doubled = ev("tool_use", {{u"name"_s, u"Bash"_s}, {u"toolUseId"_s, u"toolu-double000042"_s}});
        for (int turn = 0; turn < 300; ++turn) {
            const QString tool = u"toolu-"_s + QString::number(turn);
            send(ev("user", {{u"text"_s, u"вопрос "_s + QString::number(turn)}}));
            send(ev("thinking", {{u"text"_s, u"думаю"_s}}));
            send(ev("tool_use", {{u"name"_s, u"Read"_s}, {u"toolUseId"_s, tool}}));
            send(ev("tool_result", {{u"toolUseId"_s, tool}, {u"content"_s, u"вывод"_s}}));
            send(textEvent(u"ответ "_s + QString::number(turn)));
            // The doubled tool use sits in the middle of the backlog, so its result is audited
            // inside the catch-up and not at its edge. Turns 0 to 150 make 151 x 5 = 755 events
            // and three more follow, so the result is number 758.
            if (turn == 150) {
                send(doubled);
                send(doubled);
                send(ev("tool_result", {{u"toolUseId"_s, u"toolu-double000042"_s}, {u"content"_s, u"ok"_s}}));
                lonely = sent.last().value("seq"_L1).toInteger();
            }
        }
        const qint64 last = sent.last().value("seq"_L1).toInteger();
        // 1503 events are waiting, so the timeout is longer than the default.
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->feed()->cursor(), last, 30000);

        SessionFeed reference;
        reference.setNow([] { return QDateTime::fromMSecsSinceEpoch(qint64(kNow), Qt::UTC); });
        for (const QJsonObject& e : std::as_const(sent))
            reference.apply(json::decode<RelayEvent>(e));
        // Whole rows are compared here, not just kinds and texts: applying in batches must leave
        // no trace in the feed.
        QCOMPARE(f.controller->rows(), reference.rows());
        // On average more than twenty rows must arrive per change; with 1200 rows that would mean
        // fewer than 60 changes. One change per event would fail this by far.
        QVERIFY2(appended.size() * 20 < reference.rows().size(), qPrintable(QString::number(appended.size())));
        QCOMPARE(f.errorLines(), QStringList{u"разговор s-login: результат "_s + QString::number(lonely)
                                             + u" не лёг в строку команды 000042"_s});
    }

    // A record that reaches the socket in batches passes through states long gone: the chat's
    // state and question are announced once, as the record leaves them, when the stream goes
    // quiet; an event at the chat's pace after that is announced at once.
    void catchUpAnnouncesWhereItEnds()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QSignalSpy appended(f.controller->feed(), &SessionFeed::rowsAppended);
        QSignalSpy state(f.controller->feed(), &SessionFeed::stateChanged);
        QSignalSpy question(f.controller->feed(), &SessionFeed::pendingQuestionChanged);
        QCOMPARE(f.controller->state(), SessionState::idle);
        qint64 last = 0;
        // Keeps the number of the latest question, so that the wait below knows where the record
        // ends.
        const auto ask = [&](int turn) {
            const QString id = u"q"_s + QString::number(turn);
            last = f.console.appendEvent(kChat, ev("question", {{u"requestId"_s, id}})).value("seq"_L1).toInteger();
        };
        // Each turn opens a question and closes it with a result, so announcing every step would
        // give thousands of changes. The question after the loop stays open, and its state is the
        // one that has to be announced.
        for (int turn = 0; turn < 1500; ++turn) {
            ask(turn);
            f.console.appendEvent(kChat, textEvent(u"ответ "_s + QString::number(turn)));
            f.console.appendEvent(kChat, ev("result", {}));
        }
        ask(1500);
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->feed()->cursor(), last, 30000);
        // Makes sure the record really came in more than one batch. In a single batch the silence
        // checked next would prove little.
        QVERIFY2(appended.size() > 1, qPrintable(QString::number(appended.size())));
        // The signals are held back while the value is already current: state() answers
        // waitingPermission before anyone has been told.
        QCOMPARE(state.size(), 0);
        QCOMPARE(question.size(), 0);
        QCOMPARE(f.controller->state(), SessionState::waitingPermission);
        // Quiet is measured on the controller's clock, which has stood still during the catch-up.
        // Without this step the held announcement would not come.
        f.clock.advance(50ms);
        QTRY_COMPARE(state.size(), 1);
        QCOMPARE(question.size(), 1);
        QCOMPARE(f.controller->pendingQuestion()->requestId, u"q1500"_s);

        QVERIFY(f.push(ev("result", {})));
        // No time was advanced since the push, so this change was announced at once and not held
        // back like the catch-up.
        QCOMPARE(state.size(), 2);
        QCOMPARE(f.controller->state(), SessionState::idle);
    }

    // A console that restarted with a shorter log and numbers new events from where that log
    // ends: the chat is rebuilt from its record, and what comes next is taken, not dropped as
    // already seen. It says so with a "synced" below the cursor, or its record differs from the
    // events the feed took under the same numbers.
    void consoleStartedItsLogAnew_data()
    {
        QTest::addColumn<bool>("syncedBelow");
        QTest::addColumn<QString>("line");
        // Five events were taken and the console comes back with three. A "synced" naming 3 is
        // below the cursor 5, which a log that only grows cannot produce.
        QTest::newRow("synced below the cursor")
            << true << u"разговор s-login: журнал сервера заменён — его последний номер 3 меньше курсора 5; пересобираю"_s;
        // Here the new log has grown past the old cursor, so the numbers alone look normal. Event
        // 4 was "два" in the feed and is "заново" in the record, and this difference gives the new
        // log away.
        QTest::newRow("other events under the same numbers")
            << false << u"разговор s-login: журнал сервера заменён — событие 4 не то, что в ленте; пересобираю"_s;
    }

    void consoleStartedItsLogAnew()
    {
        QFETCH(bool, syncedBelow);
        QFETCH(QString, line);
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(ev("user", {{u"text"_s, u"один"_s}})));
        QVERIFY(f.push(textEvent(u"ответ один"_s)));
        QVERIFY(f.push(ev("result", {})));
        // Three events are confirmed before the restart. The next two are taken live and lie above
        // this check point, so they are the ones the new log contradicts.
        QTRY_COMPARE(f.controller->verifiedUpTo(), 3);
        QTRY_VERIFY(!f.controller->verifying());
        // A turn under way when the console goes down; its restart loses it.
        QVERIFY(f.push(ev("user", {{u"text"_s, u"два"_s}})));
        QVERIFY(f.push(textEvent(u"смотрю"_s)));
        // Copied before the reset, with their numbers, so that the restarted console holds events
        // 1 to 3 exactly as the feed knows them.
        const QList<QJsonObject> kept = f.console.events(kChat).mid(0, 3);
        f.console.stop();
        f.console.resetSession(kChat);
        for (const QJsonObject& e : kept)
            f.console.appendEvent(kChat, e);
        // The same port as before, because the controller's endpoint is fixed and it has to find
        // the console there again.
        QCOMPARE(f.console.start(f.port), f.port);
        // Four events make numbers 4 to 7, put in the log before the socket is back. Events 4 and
        // 5 fall at or below the cursor the client will ask from; the result at 7 ends a turn and
        // so brings a check.
        if (!syncedBelow) {
            f.console.appendEvent(kChat, ev("user", {{u"text"_s, u"заново"_s}}));
            f.console.appendEvent(kChat, textEvent(u"новый ответ"_s));
            f.console.appendEvent(kChat, textEvent(u"и ещё"_s));
            f.console.appendEvent(kChat, ev("result", {}));
        }
        // Wait until the lost socket has been counted as attempt 1, so that the pause is already
        // set when the clock moves. backoff(1) is the length of that first pause.
        QTRY_COMPARE(f.controller->stream()->attempt(), 1);
        f.clock.advance(RelayStream::backoff(1));
        QTRY_COMPARE(f.console.webSocketCount(kChat), 1);
        // The client still asks from its old cursor: at the handshake it does not yet know that
        // the log changed.
        QCOMPARE(f.handshakes().last().queryValue("since"), u"5"_s);
        if (syncedBelow)
            f.console.sendRawFrame(kChat, R"({"kind":"synced","lastSeq":3,"state":"idle"})");
        QTRY_COMPARE(f.errorLines(), QStringList{line});
        QTRY_VERIFY(!f.controller->verifying());
        if (syncedBelow) {
            // A new stream follows the rebuilt feed from its own cursor.
            QTRY_COMPARE(f.handshakes().last().queryValue("since"), u"3"_s);
            QTRY_COMPARE(f.console.webSocketCount(kChat), 1);
            // After the rebuild the console gives this event number 4, a number the old feed had
            // already seen. It has to be taken; judged by the old cursor 5 it would be dropped.
            QVERIFY(f.push(ev("user", {{u"text"_s, u"снова"_s}})));
        }
        SessionFeed reference;
        reference.setNow([] { return QDateTime::fromMSecsSinceEpoch(qint64(kNow), Qt::UTC); });
        for (const QJsonObject& e : f.console.events(kChat))
            reference.apply(json::decode<RelayEvent>(e));
        QTRY_COMPARE(f.controller->rows(), reference.rows());
        QCOMPARE(f.controller->feed()->cursor(), reference.cursor());
        // In the first case the rebuild read three events and the fourth came live afterwards, not
        // yet checked. In the second the rebuild read all seven.
        QCOMPARE(f.controller->verifiedUpTo(), syncedBelow ? 3 : 7);
    }

    // ---- reports

    void finishReport_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("failed");
        // The summary is the first non-empty piece of the text when it is split at line feeds.
        // Empty pieces at the start are passed over, so two line feeds before "Итог" do no harm.
        QTest::newRow("leading line feeds") << u"result"_s << QJsonObject{{u"text"_s, u"\n\nИтог\nдальше"_s}}
                                            << u"Итог"_s << false;
        // Without a usable piece a general wording is taken, one for a result and another for an
        // error.
        QTest::newRow("no text") << u"result"_s << QJsonObject{} << u"Готово"_s << false;
        QTest::newRow("only line feeds") << u"result"_s << QJsonObject{{u"text"_s, u"\n\n"_s}} << u"Готово"_s << false;
        QTest::newRow("error without text") << u"error"_s << QJsonObject{} << u"Работа прервалась"_s << true;
        QTest::newRow("error with a line") << u"error"_s << QJsonObject{{u"text"_s, u"Сбой"_s}} << u"Сбой"_s << true;
        // A piece of spaces is not empty and is neither trimmed nor passed over, so the summary is
        // the two spaces.
        QTest::newRow("spaces count") << u"result"_s << QJsonObject{{u"text"_s, u"  \nx"_s}} << u"  "_s << false;
        QTest::newRow("CRLF does not split") << u"result"_s << QJsonObject{{u"text"_s, u"a\r\nb"_s}} << u"a\r\nb"_s
                                             << false;
        // CR LF counts as one character, not as a line feed, so it does not split. From
        // "\n\r\nb\nc" the first line feed leaves an empty piece, and the next piece runs to the
        // line feed before "c": "\r\nb".
        QTest::newRow("CRLF after a line feed") << u"result"_s << QJsonObject{{u"text"_s, u"\n\r\nb\nc"_s}}
                                                << u"\r\nb"_s << false;
        QTest::newRow("lone CR does not split") << u"error"_s << QJsonObject{{u"text"_s, u"a\rb\n\nc"_s}} << u"a\rb"_s
                                                << true;
    }

    void finishReport()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, payload);
        QFETCH(QString, summary);
        QFETCH(bool, failed);
        // The time is 0, decades before now, and a report is still made. Freshness is not decided
        // in this function, so a caller has to check it.
        const RelayEvent e = json::decode<RelayEvent>(
            QJsonObject{{u"seq"_s, 1}, {u"type"_s, type}, {u"payload"_s, payload}, {u"ts"_s, 0}});
        RelaySession session = scriptedSession();
        SessionController::Finish f = SessionController::finishReport(session, e);
        QCOMPARE(f.summary, summary);
        QCOMPARE(f.failed, failed);
        QCOMPARE(f.sessionId, kChat);
        QCOMPARE(f.title, *session.title);
        // A missing title gets the general name, while a title that is present but empty is kept
        // as it is. Merging the two cases would change what is shown for a chat with an empty
        // title.
        session.title.reset();
        QCOMPARE(SessionController::finishReport(session, e).title, u"Разговор"_s);
        session.title = QString();
        QCOMPARE(SessionController::finishReport(session, e).title, QString());
    }

    void attentionReport_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonValue>("payload");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("requestId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("options");
        // A request may hold several questions, but a report has room for one: the first question
        // and the labels of its options are used, and header and descriptions are left out.
        const QJsonArray two{QJsonObject{{u"question"_s, u"Первый?"_s}, {u"header"_s, u"H"_s},
                                         {u"options"_s, QJsonArray{QJsonObject{{u"label"_s, u"да"_s}, {u"description"_s, u"d"_s}},
                                                                   QJsonObject{{u"label"_s, u"нет"_s}}}}},
                             QJsonObject{{u"question"_s, u"Второй?"_s}, {u"options"_s, QJsonArray{}}}};
        QTest::newRow("question, first of two")
            << u"question"_s << QJsonValue(QJsonObject{{u"requestId"_s, u"q"_s}, {u"questions"_s, two}}) << true
            << u"q"_s << u"Первый?"_s << QStringList{u"да"_s, u"нет"_s};
        QTest::newRow("question without questions")
            << u"question"_s << QJsonValue(QJsonObject{{u"requestId"_s, u"q"_s}, {u"questions"_s, QJsonArray{}}})
            << true << u"q"_s << u"Агент спрашивает"_s << QStringList{};
        QTest::newRow("permission, empty subtitle")
            << u"permission_request"_s
            << QJsonValue(QJsonObject{{u"requestId"_s, u"p"_s}, {u"name"_s, u"Edit"_s},
                                      {u"display"_s, QJsonObject{{u"kind"_s, u"edit"_s}, {u"title"_s, u"a.ts"_s}, {u"subtitle"_s, u""_s}}}})
            << true << u"p"_s << u"a.ts"_s << QStringList{};
        // Tabs and spaces go from both ends, while the line feed inside stays: "\t Bash\nrm \t"
        // becomes "Bash\nrm".
        QTest::newRow("permission, tabs trimmed, line breaks kept")
            << u"permission_request"_s
            << QJsonValue(QJsonObject{{u"requestId"_s, u"p"_s}, {u"name"_s, u"\t Bash\nrm \t"_s}})
            << true << u"p"_s << u"Bash\nrm"_s << QStringList{};
        QTest::newRow("permission without display or name")
            << u"permission_request"_s << QJsonValue(QJsonObject{{u"requestId"_s, u"p"_s}}) << true << u"p"_s
            << QString() << QStringList{};
        // Ids may come as numbers or booleans and are turned into text: 42 gives "42" and not
        // "42.0", 42.5 keeps its fraction and true gives "true".
        QTest::newRow("request id 42") << u"permission_request"_s << QJsonValue(QJsonObject{{u"requestId"_s, 42}})
                                       << true << u"42"_s << QString() << QStringList{};
        QTest::newRow("request id 42.5") << u"permission_request"_s << QJsonValue(QJsonObject{{u"requestId"_s, 42.5}})
                                         << true << u"42.5"_s << QString() << QStringList{};
        QTest::newRow("request id true") << u"question"_s << QJsonValue(QJsonObject{{u"requestId"_s, true}}) << true
                                         << u"true"_s << u"Агент спрашивает"_s << QStringList{};
        // Without a usable id no report is made, since an answer has to name the request it
        // belongs to. Null, an object and a payload that is not an object are treated alike.
        QTest::newRow("no request id") << u"question"_s << QJsonValue(QJsonObject{{u"name"_s, u"x"_s}}) << false
                                       << QString() << QString() << QStringList{};
        QTest::newRow("request id null") << u"question"_s << QJsonValue(QJsonObject{{u"requestId"_s, QJsonValue()}})
                                         << false << QString() << QString() << QStringList{};
        QTest::newRow("request id an object")
            << u"question"_s << QJsonValue(QJsonObject{{u"requestId"_s, QJsonObject{}}}) << false << QString()
            << QString() << QStringList{};
        QTest::newRow("payload not an object") << u"question"_s << QJsonValue(QJsonArray{1}) << false << QString()
                                               << QString() << QStringList{};
    }

    void attentionReport()
    {
        QFETCH(QString, type);
        QFETCH(QJsonValue, payload);
        QFETCH(bool, made);
        QFETCH(QString, requestId);
        QFETCH(QString, text);
        QFETCH(QStringList, options);
        const RelayEvent e = json::decode<RelayEvent>(
            QJsonObject{{u"seq"_s, 1}, {u"type"_s, type}, {u"payload"_s, payload}, {u"ts"_s, 0}});
        RelaySession session = scriptedSession();
        session.title.reset();
        const std::optional<SessionController::Attention> a = SessionController::attentionReport(session, e);
        QCOMPARE(a.has_value(), made);
        // Leave before `a` is read: it is empty in these rows. The check above has already made
        // sure that it is empty exactly when it should be.
        if (!made)
            return;
        QCOMPARE(a->kind, type == "question"_L1 ? SessionController::Attention::Kind::question
                                                : SessionController::Attention::Kind::permission);
        QCOMPARE(a->requestId, requestId);
        QCOMPARE(a->text, text);
        QCOMPARE(a->options, options);
        QCOMPARE(a->title, u"Разговор"_s);
        QCOMPARE(a->sessionId, kChat);
    }

    void noHandlersStillEmptyTheQueue()
    {
        Fixture f;
        // With no handlers set, the end of a turn still has its own duties: the queue is emptied
        // and a check is run. Neither may depend on somebody listening.
        f.controller->setOnFinish({});
        f.controller->setOnAttention({});
        f.state = u"running"_s;
        QVERIFY(f.startLive());
        QVERIFY(QCoro::waitFor(f.controller->send(u"a"_s)));
        QCOMPARE(f.controller->queued().size(), 1);
        const qsizetype reads = f.eventSinces().size();
        QVERIFY(f.push(ev("result", {})));
        QVERIFY(f.controller->queued().isEmpty());
        QTRY_COMPARE(f.eventSinces().size(), reads + 1);
    }

    // ---- commands

    void sendTrimsQueuesAndFails()
    {
        Fixture f;
        // Without a listen task the prompt goes through the controller's own client.
        QVERIFY(!QCoro::waitFor(f.controller->send(u"   \n "_s)));
        // A blank prompt is refused without a request and without an error, so pressing send on an
        // empty field changes nothing on screen.
        QCOMPARE(f.requestsTo(u"/api/sessions/{id}/prompt"_s).size(), 0);
        QCOMPARE(f.controller->lastError(), std::nullopt);

        // Sets the state by hand, since no console has told the controller that the agent is busy.
        // Without it the prompts would not be queued.
        f.controller->feed()->setState(SessionState::running);
        // A QCoro task starts running when it is called and returns at its first suspension. The
        // queue can therefore be checked here while the request is still under way.
        QCoro::Task<bool> first = f.controller->send(u"  привет \n"_s);
        QCOMPARE(f.controller->queued(), QStringList{u"привет"_s}); // before the console answers
        QVERIFY(QCoro::waitFor(std::move(first)));
        QVERIFY(f.controller->isListening()); // a successful send starts listening
        QVERIFY(QCoro::waitFor(f.controller->send(u"привет"_s)));
        // Equal texts are not merged: two prompts were accepted, so two entries wait.
        QCOMPARE(f.controller->queued(), (QStringList{u"привет"_s, u"привет"_s}));
        QCOMPARE(f.requestsTo(u"/api/sessions/{id}/prompt"_s)[0].json(),
                 QJsonValue(QJsonObject{{u"text"_s, u"привет"_s}}));

        // This failure has no count and applies to every prompt until clearFaults().
        f.console.addFault(HttpFault::route("POST", u"/api/sessions/{id}/prompt"_s).respond(Response::error(503, u"busy"_s)));
        QVERIFY(QCoro::waitFor(f.controller->send(u"другое"_s)) == false);
        // The failed text was taken out again and the accepted ones stay. Removal goes by text,
        // which is why the next failure, with a text equal to both entries, empties the queue.
        QCOMPARE(f.controller->queued(), (QStringList{u"привет"_s, u"привет"_s}));
        QVERIFY(!QCoro::waitFor(f.controller->send(u"привет"_s)));
        QVERIFY(f.controller->queued().isEmpty()); // every equal entry leaves
        QCOMPARE(f.controller->lastError(), std::optional(RelayError::server(503, u"busy"_s).readableMessage()));

        // A successful send clears an earlier failure; an idle agent queues nothing.
        f.console.clearFaults();
        f.controller->feed()->setState(SessionState::idle);
        QVERIFY(QCoro::waitFor(f.controller->send(u"ок"_s)));
        QCOMPARE(f.controller->lastError(), std::nullopt);
        QVERIFY(f.controller->queued().isEmpty());
    }

    void sendToARemoteChat()
    {
        RelaySession remote = scriptedSession();
        remote.id = ScriptedChat::remoteSessionId;
        remote.isRemote = true;
        // The agent is busy, so a local chat would queue the prompt. The remote check has to come
        // before the queue and before any request; the assertions below find both untouched.
        remote.state = SessionState::running;
        Fixture f(remote);
        QVERIFY(!QCoro::waitFor(f.controller->send(u"текст"_s)));
        QCOMPARE(f.controller->lastError(), std::optional(u"Задача идёт в терминале на компьютере — она только на чтение"_s));
        QVERIFY(f.controller->queued().isEmpty());
        QVERIFY(f.console.requests().isEmpty());
        QVERIFY(!f.controller->isListening());
    }

    void decisionRemovesAtOnceAndComesBackOnFailure()
    {
        Fixture f;
        f.state = u"running"_s;
        QVERIFY(f.startLive());
        QVERIFY(f.push(ev("permission_request", {{u"requestId"_s, u"p-1"_s}, {u"name"_s, u"Bash"_s}})));
        QCOMPARE(f.controller->state(), SessionState::waitingPermission);
        // A copy, because the entry leaves the list with the first decision and the same request
        // is used for three calls.
        const PendingPermission p = f.controller->pendingPermissions().first();

        // The console refuses: the request is put back and the agent waits again.
        f.console.addFault(HttpFault::route("POST", u"/api/sessions/{id}/permission"_s).respond(Response::error(500, u"x"_s)).times(1));
        // The request has been removed by the time the call returns, before the console answers.
        // With no request left the agent counts as running again; the failure then restores both.
        QCoro::Task<void> failing = f.controller->decidePermission(p, PermissionDecision::deny);
        QVERIFY(f.controller->pendingPermissions().isEmpty());
        QCOMPARE(f.controller->state(), SessionState::running);
        QCoro::waitFor(std::move(failing));
        QCOMPARE(f.controller->pendingPermissions().size(), 1);
        QCOMPARE(f.controller->state(), SessionState::waitingPermission);
        QVERIFY(f.controller->lastError());

        // The console took it: removed for good, and the decision event arrives.
        QCoro::waitFor(f.controller->decidePermission(p, PermissionDecision::allowAlways));
        QVERIFY(f.controller->pendingPermissions().isEmpty());
        QCOMPARE(f.requestsTo(u"/api/sessions/{id}/permission"_s).last().json(),
                 QJsonValue(QJsonObject{{u"requestId"_s, u"p-1"_s}, {u"decision"_s, u"allow_always"_s}}));
        // Event 1 is the request and event 2 the decision the console wrote. The refused first try
        // left no event.
        QTRY_COMPARE(f.controller->feed()->cursor(), 2);

        // A late second try of a settled request: refused, and nothing comes back.
        QCoro::waitFor(f.controller->decidePermission(p, PermissionDecision::allow));
        QVERIFY(f.controller->pendingPermissions().isEmpty());
        QCOMPARE(f.controller->lastError(), std::optional(RelayError::fromResponse(409, "{\"error\":\"request_not_pending\"}").readableMessage()));
    }

    void answerQuestion()
    {
        Fixture f;
        f.state = u"running"_s;
        QVERIFY(f.startLive());
        QVERIFY(f.push(ev("question", {{u"requestId"_s, u"q-9"_s},
                                          {u"questions"_s, QJsonArray{QJsonObject{{u"question"_s, u"?"_s}}}}})));
        // Copied for the same reason as a permission: the pending question is cleared while an
        // answer is on its way.
        const PendingQuestion q = *f.controller->pendingQuestion();
        QCoro::waitFor(f.controller->answerQuestion(q, u" \n "_s));
        // A blank answer is ignored before anything is cleared, so the question stays open and no
        // request is made.
        QVERIFY(f.controller->pendingQuestion());
        QCOMPARE(f.requestsTo(u"/api/sessions/{id}/answer"_s).size(), 0);

        // The console fails: the question comes back and the agent waits again.
        f.console.addFault(HttpFault::route("POST", u"/api/sessions/{id}/answer"_s).respond(Response::error(500, u"x"_s)).times(1));
        QCoro::waitFor(f.controller->answerQuestion(q, u"да"_s));
        QCOMPARE(f.requestsTo(u"/api/sessions/{id}/answer"_s).size(), 1);
        QCOMPARE(f.controller->lastError(), std::optional(RelayError::server(500, u"x"_s).readableMessage()));
        QVERIFY(f.controller->pendingQuestion());
        QCOMPARE(f.controller->state(), SessionState::waitingPermission);

        QCoro::waitFor(f.controller->answerQuestion(q, u" да "_s));
        QVERIFY(!f.controller->pendingQuestion());
        QCOMPARE(f.requestsTo(u"/api/sessions/{id}/answer"_s).last().json(),
                 QJsonValue(QJsonObject{{u"requestId"_s, u"q-9"_s}, {u"answer"_s, u"да"_s}}));
    }

    // The console settles the request elsewhere while this device's answer is on its way and then
    // fails: the request must not come back, or the user would answer a settled request again.
    void settledMeanwhileIsNotPutBack_data()
    {
        QTest::addColumn<bool>("question");
        QTest::newRow("question") << true;
        QTest::newRow("permission") << false;
    }

    void settledMeanwhileIsNotPutBack()
    {
        QFETCH(bool, question);
        Fixture f;
        f.state = u"running"_s;
        QVERIFY(f.startLive());
        // Both kinds run through the same steps; only the route and the call differ.
        const QString route = question ? u"/api/sessions/{id}/answer"_s : u"/api/sessions/{id}/permission"_s;
        QVERIFY(f.push(question ? ev("question", {{u"requestId"_s, u"r-1"_s},
                                                  {u"questions"_s, QJsonArray{QJsonObject{{u"question"_s, u"?"_s}}}}})
                                : ev("permission_request", {{u"requestId"_s, u"r-1"_s}, {u"name"_s, u"Bash"_s}})));
        // The failure is held back for 200 ms, so that the decision event can overtake it on the
        // socket.
        f.console.addFault(HttpFault::route("POST", route).respond(Response::error(500, u"x"_s)).delay(200).times(1));
        QCoro::Task<void> failing = question
            ? f.controller->answerQuestion(*f.controller->pendingQuestion(), u"да"_s)
            : f.controller->decidePermission(f.controller->pendingPermissions().first(), PermissionDecision::deny);
        // The request must have reached the console before the decision is pushed. Otherwise the
        // test could settle the request before the answer was even sent.
        QVERIFY(f.console.waitForRequest([&](const RecordedRequest& r) { return r.route == route; }));
        // A decision event closes a question as well as a permission: it is matched by the request
        // id, and this one event serves both rows.
        QVERIFY(f.push(ev("permission_decision", {{u"requestId"_s, u"r-1"_s}, {u"decision"_s, u"allow"_s}})));
        QCoro::waitFor(std::move(failing));
        // The failure is still shown to the user; just the request stays away.
        QCOMPARE(f.controller->lastError(), std::optional(RelayError::server(500, u"x"_s).readableMessage()));
        QVERIFY(!f.controller->pendingQuestion());
        QVERIFY(f.controller->pendingPermissions().isEmpty());
    }

    void interruptAndSettings()
    {
        Fixture f;
        f.controller->feed()->setState(SessionState::running);
        QVERIFY(QCoro::waitFor(f.controller->send(u"a"_s)));
        f.controller->stop(); // commands now go through the controller's own client
        f.console.addFault(HttpFault::route("POST", u"/api/sessions/{id}/interrupt"_s).respond(Response::error(500, u"x"_s)).times(1));
        QCoro::waitFor(f.controller->interrupt());
        // A refused interrupt leaves the queue as it was, since the agent goes on and will still
        // come to the prompt. Only an accepted one clears it.
        QCOMPARE(f.controller->queued(), QStringList{u"a"_s});
        QVERIFY(f.controller->lastError());
        QCoro::waitFor(f.controller->interrupt());
        QVERIFY(f.controller->queued().isEmpty());

        QSignalSpy sessions(f.controller.get(), &SessionController::sessionChanged);
        QCoro::waitFor(f.controller->setModel(u"opus"_s));
        QCOMPARE(f.controller->session().model, std::optional(u"opus"_s));
        // One change signal for one setting, although the controller both sends the change and
        // reads the session again.
        QCOMPARE(sessions.size(), 1);
        QCoro::waitFor(f.controller->setEffort(u"high"_s));
        QCOMPARE(f.controller->session().effort, std::optional(u"high"_s));
        QCoro::waitFor(f.controller->setPermissionMode(PermissionMode::plan));
        QCOMPARE(f.controller->session().permissionMode, PermissionMode::plan);
        QList<QJsonValue> bodies;
        // Reloads use the same route with GET, so the method has to be checked. Each PATCH carries
        // just the changed field and leaves the others alone.
        for (const RecordedRequest& r : f.requestsTo(u"/api/sessions/{id}"_s))
            if (r.method == "PATCH")
                bodies.append(r.json());
        QCOMPARE(bodies, (QList<QJsonValue>{QJsonObject{{u"model"_s, u"opus"_s}}, QJsonObject{{u"effort"_s, u"high"_s}},
                                            QJsonObject{{u"permissionMode"_s, u"plan"_s}}}));

        // The change succeeds, the reload fails: the old value stays on screen.
        f.console.addFault(HttpFault::route("GET", u"/api/sessions/{id}"_s).respond(Response::error(502, u"gw"_s)).times(1));
        // The model on screen comes from the reload and not from the value sent. With the reload
        // failing, "opus" stays, although the console has already accepted "haiku".
        QCoro::waitFor(f.controller->setModel(u"haiku"_s));
        QCOMPARE(f.controller->session().model, std::optional(u"opus"_s));
        QCOMPARE(f.controller->lastError(), std::optional(RelayError::server(502, u"gw"_s).readableMessage()));

        f.console.addFault(HttpFault::route("POST", u"/api/sessions/{id}/compact"_s).respond(Response::error(500, u"c"_s)).times(1));
        QCoro::waitFor(f.controller->compact());
        QCOMPARE(f.controller->lastError(), std::optional(RelayError::server(500, u"c"_s).readableMessage()));
        QVERIFY(QCoro::waitFor(f.controller->send(u"b"_s)));
        QCOMPARE(f.controller->lastError(), std::nullopt);
        QCoro::waitFor(f.controller->compact());
        QCOMPARE(f.controller->lastError(), std::nullopt);
    }

    void uploads()
    {
        RelaySession odd = scriptedSession();
        // An id with letters outside ASCII and a space, to show that it is escaped in the path.
        odd.id = u"чат 1"_s;
        Fixture f(odd);
        f.console.route("POST", u"/api/sessions/{id}/files"_s, [](const RecordedRequest& r) {
            // A good status with a body that lacks the expected fields. The upload must then
            // return nothing and set an error instead of a half-filled file.
            if (r.queryValue("name") == "bad.txt"_L1)
                return Response::json(QJsonObject{{u"nope"_s, 1}});
            return Response::json(QJsonObject{{u"file"_s, u"/srv/f/"_s + r.queryValue("name")},
                                              {u"name"_s, r.queryValue("name")},
                                              {u"size"_s, r.body.size()}});
        });
        f.console.route("POST", u"/api/sessions/{id}/attach"_s, [](const RecordedRequest& r) {
            return Response::json(QJsonObject{{u"file"_s, u"/srv/img/"_s + r.json()[u"name"_s].toString()}});
        });
        double sent = 0;
        const std::optional<AttachmentAPI::AttachedFile> file = QCoro::waitFor(
            f.controller->uploadFile(u"a b.txt"_s, QByteArray(1000, 'x'), [&](double fraction) { sent = fraction; }));
        QVERIFY(file);
        QCOMPARE(file->file, u"/srv/f/a b.txt"_s);
        QCOMPARE(file->size, 1000);
        // The last progress report is the full fraction, so a progress bar ends at its end.
        QCOMPARE(sent, 1.0);
        const RecordedRequest upload = f.requestsTo(u"/api/sessions/{id}/files"_s).first();
        // The id as UTF-8 in percent form: the first letter becomes %D1%87 and the space %20. The
        // slashes between the parts stay as they are.
        QCOMPARE(upload.rawPath, QByteArray("/api/sessions/%D1%87%D0%B0%D1%82%201/files"));
        QCOMPARE(f.controller->lastError(), std::nullopt);

        QCOMPARE(QCoro::waitFor(f.controller->uploadFile(u"bad.txt"_s, "x")), std::nullopt);
        QVERIFY(f.controller->lastError());

        QCOMPARE(QCoro::waitFor(f.controller->attachFile(u"p.png"_s, "png")), std::optional(u"/srv/img/p.png"_s));
        f.console.addFault(HttpFault::route("POST", u"/api/sessions/{id}/attach"_s).respond(Response::error(413, u"too_big"_s)));
        QCOMPARE(QCoro::waitFor(f.controller->attachFile(u"p.png"_s, "png")), std::nullopt);
        QCOMPARE(f.controller->lastError(), std::optional(RelayError::server(413, u"too_big"_s).readableMessage()));
    }

    // ---- verification

    // A turn that ends while frames still wait to be read puts its check off on the controller's
    // clock; a stop drops the check put off, and one asked for just before the stop.
    void checkAfterTurnAndStop_data()
    {
        QTest::addColumn<bool>("framesBehind");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("put off, then run") << true << false;
        QTest::newRow("put off, then stopped") << true << true;
        QTest::newRow("asked for, then stopped") << false << true;
    }

    void checkAfterTurnAndStop()
    {
        QFETCH(bool, framesBehind);
        QFETCH(bool, stopped);
        // Declared before the fixture, which holds its address, so it is destroyed after it. Each
        // reading costs a millisecond, so the controller runs out of its time slice while frames
        // are still waiting.
        TickingClock ticking;
        Fixture f(scriptedSession(), &ticking);
        QVERIFY(f.startLive());
        f.synced();
        QTRY_VERIFY(f.controller->isConnected());
        if (stopped && !framesBehind) {
            // Posted while the turn's end is applied, so it runs before the check asked for then.
            connect(f.controller.get(), &SessionController::liveSeqsChanged, f.controller.get(), [&f] {
                // Number 2 is the result. The stop is posted while that event is being applied and
                // so stands in the event queue ahead of the check; called directly, it would stop
                // the controller in the middle of applying.
                if (f.controller->liveSeqs().contains(2))
                    QMetaObject::invokeMethod(f.controller.get(), [&f] { f.controller->stop(); }, Qt::QueuedConnection);
            });
        }
        f.console.appendEvent(kChat, textEvent(u"a"_s));
        f.console.appendEvent(kChat, ev("result", {}));
        if (framesBehind) {
            // Frames that bring no update: the reader takes them after the turn's end is applied.
            for (int i = 0; i < 60; ++i)
                f.console.sendRawFrame(kChat, R"({"kind":"tick"})");
        }
        QTRY_COMPARE(f.controller->feed()->cursor(), 2);
        if (stopped && framesBehind)
            f.controller->stop();
        // Time passes for the event loop but not on the controller's clock.
        QTest::qWait(60);
        // Only the history read so far. In the rows with frames behind, the check waits on the
        // controller's clock, which 60 ms of real time do not move.
        QCOMPARE(f.eventSinces().size(), 1);
        QVERIFY(!f.controller->verifying());

        ticking.advance(20ms);
        if (stopped) {
            f.settle();
            QTest::qWait(30);
            QCOMPARE(f.eventSinces().size(), 1);
            // The check was dropped and not merely late: after the advance there is still no read,
            // and the check point has not moved.
            QCOMPARE(f.controller->verifiedUpTo(), 0);
        } else {
            QTRY_COMPARE(f.controller->verifiedUpTo(), 2);
            // History read from 0, then the check from 0: it starts at the check point, not at the
            // cursor 2, because it has to compare what came live.
            QCOMPARE(f.eventSinces(), (QList<qint64>{0, 0}));
            QTRY_VERIFY(!f.controller->verifying());
            QVERIFY(f.errorLines().isEmpty());
        }
    }

    void verificationInStep()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(textEvent(u"a"_s)));
        QVERIFY(f.push(ev("result", {})));
        QTRY_COMPARE(f.controller->verifiedUpTo(), 2);
        QTRY_VERIFY(!f.controller->verifying());
        QCOMPARE(f.eventSinces(), (QList<qint64>{0, 0}));
        // Confirmed numbers leave the set, so the next check compares only what came after this
        // one.
        QVERIFY(f.controller->liveSeqs().isEmpty());
        QVERIFY(f.errorLines().isEmpty());

        // Nothing new since the check point: no request at all.
        QCoro::waitFor(f.controller->verifyFeed());
        QCOMPARE(f.eventSinces().size(), 2);
    }

    void driftedFeedIsRebuilt()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(textEvent(u"один"_s)));
        QVERIFY(f.push(textEvent(u"два"_s)));
        QJsonObject skipped = textEvent(u"пять"_s);
        // The jump from 2 to 5 leaves a gap that the record cannot fill yet, since it holds no 3
        // or 4 at this time.
        skipped.insert(u"seq"_s, 5);
        QVERIFY(f.push(skipped));
        // The console's log changes behind the client's back: events 3 and 4 appear below the cursor.
        for (qint64 seq : {3, 4}) {
            QJsonObject late = textEvent(u"поздно "_s + QString::number(seq));
            late.insert(u"seq"_s, seq);
            f.console.appendEvent(kChat, late);
        }
        const qsizetype rowsBefore = f.controller->rows().size();
        QVERIFY(f.push(ev("result", {{u"text"_s, u"итог"_s}})));
        QTRY_COMPARE(f.errorLines().size(), 1);
        QCOMPARE(f.errorLines()[0],
                 u"разговор s-login: лента разошлась с сервером — не дошло 2 [3, 4], висящих строк 0; пересобираю"_s);
        QTRY_VERIFY(!f.controller->verifying());
        // Events 3 and 4 and the result, which is number 6, each add a row.
        QCOMPARE(f.controller->rows().size(), rowsBefore + 3);
        QCOMPARE(f.controller->verifiedUpTo(), 6);
        QVERIFY(f.controller->liveSeqs().isEmpty());
        // The rebuild read the whole record from 0.
        QCOMPARE(f.eventSinces().last(), 0);
    }

    // The live feed moves past what the console's record holds while the rebuild reads it: the
    // rebuilt feed is behind and is dropped, the live one and its check point stay.
    void rebuildBehindTheLiveFeedIsDropped()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(textEvent(u"один"_s)));
        QJsonObject three = textEvent(u"три"_s);
        // Leaves out number 2, which is added to the record afterwards and so becomes the event
        // the check misses.
        three.insert(u"seq"_s, 3);
        QVERIFY(f.push(three));
        QJsonObject two = textEvent(u"два"_s);
        two.insert(u"seq"_s, 2);
        f.console.appendEvent(kChat, two);
        // Slows the next two reads, the check and the first read of the rebuild. This gives event
        // 5 time to arrive in between.
        f.console.addFault(HttpFault::route("GET", kEventsRoute).delay(200).times(2));
        QVERIFY(f.push(ev("result", {})));
        // Live, and not (yet) in the console's record.
        QJsonObject ahead = textEvent(u"пять"_s);
        ahead.insert(u"seq"_s, 5);
        // Sent as a raw frame in the console's usual form, so the feed takes it like a real event
        // while the record still ends at 4.
        f.console.sendRawFrame(kChat, TestConsole::defaultFrame(kChat, ahead));
        QTRY_COMPARE(f.controller->feed()->cursor(), 5);
        QTRY_COMPARE(f.errorLines().size(), 1);
        QCOMPARE(f.errorLines()[0],
                 u"разговор s-login: лента разошлась с сервером — не дошло 1 [2], висящих строк 0; пересобираю"_s);
        QTRY_VERIFY(!f.controller->verifying());
        // The stream refilled its gap from 1; then the check from 0 and the rebuild from 0 and from 4.
        QCOMPARE(f.eventSinces().mid(2), (QList<qint64>{0, 0, 4}));
        QCOMPARE(f.controller->feed()->cursor(), 5);
        // The check point stays at 0, since nothing was confirmed, and number 5 stays among the
        // live ones. A later check will therefore look at the same stretch again.
        QCOMPARE(f.controller->verifiedUpTo(), 0);
        QVERIFY(f.controller->liveSeqs().contains(5));
    }

    void hangingRowIsRebuilt()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(ev("tool_use", {{u"name"_s, u"Bash"_s}, {u"toolUseId"_s, u"t-1"_s}})));
        // Neither tool use gets a result, but the line below counts one hanging row: the Agent one
        // is left out of the count.
        QVERIFY(f.push(ev("tool_use", {{u"name"_s, u"Agent"_s}, {u"toolUseId"_s, u"t-2"_s}})));
        QVERIFY(f.push(ev("result", {})));
        QTRY_COMPARE(f.errorLines().size(), 1);
        // No event is missing here; the open row alone is enough to cause a rebuild.
        QCOMPARE(f.errorLines()[0],
                 u"разговор s-login: лента разошлась с сервером — не дошло 0 [], висящих строк 1; пересобираю"_s);
        QTRY_VERIFY(!f.controller->verifying());
        // The rebuilt feed caught up (a tie favours it) and became the check point.
        QCOMPARE(f.controller->verifiedUpTo(), 3);
    }

    // The agent goes on while the check reads the console's record: a row of the next turn that
    // is still open then is no sign of a lost event.
    void theNextTurnDuringTheCheckIsNotHanging()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(textEvent(u"a"_s)));
        // Holds the check's read for 300 ms, long enough for the next turn to begin.
        f.console.addFault(HttpFault::route("GET", kEventsRoute).delay(300).times(1));
        QVERIFY(f.push(ev("result", {})));
        QTRY_VERIFY(f.controller->verifying());
        QVERIFY(f.push(ev("tool_use", {{u"name"_s, u"Bash"_s}, {u"toolUseId"_s, u"t-next"_s}})));
        QTRY_VERIFY(!f.controller->verifying());
        QCOMPARE(f.errorLines(), QStringList());
        // The check confirms up to the result at 2, where the turn ended. Number 3 belongs to the
        // next turn and waits in the set for the next check.
        QCOMPARE(f.controller->verifiedUpTo(), 2);
        QCOMPARE(f.controller->liveSeqs(), QSet<qint64>{3});
    }

    void manyMissingAreListedUpToTwelve()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QJsonObject far = textEvent(u"далеко"_s);
        // The feed jumps straight to 31, and the 30 numbers below are then put into the record
        // behind its back.
        far.insert(u"seq"_s, 31);
        QVERIFY(f.push(far));
        for (qint64 seq = 1; seq <= 30; ++seq) {
            QJsonObject late = textEvent(u"x"_s);
            late.insert(u"seq"_s, seq);
            f.console.appendEvent(kChat, late);
        }
        // No turn has ended, so the check is asked for directly. The wait covers the rebuild too,
        // which is why the rows can be read right after it.
        QCoro::waitFor(f.controller->verifyFeed());
        // The count gives all 30, while the list stops at the twelfth number to keep the log line
        // short.
        QCOMPARE(f.errorLines().size(), 1);
        QCOMPARE(f.errorLines()[0], u"разговор s-login: лента разошлась с сервером — не дошло 30 "
                                    "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], висящих строк 0; пересобираю"_s);
        QCOMPARE(f.controller->rows().size(), 31);
    }

    void verificationFailuresAndOverlap()
    {
        Fixture f;
        QVERIFY(f.startLive());
        QVERIFY(f.push(textEvent(u"a"_s)));
        // Enough failures for all three tries of one check. The pauses between them are one and
        // two seconds, as for the history.
        f.failEvents = 3;
        QVERIFY(f.push(ev("result", {})));
        // The history read and the first failed try. The check now waits on the clock and still
        // counts as running.
        QTRY_COMPARE(f.eventSinces().size(), 2);
        QVERIFY(f.controller->verifying());
        // A second turn's end while the first check waits starts no second check.
        QVERIFY(f.push(ev("error", {{u"text"_s, u"упало"_s}})));
        f.settle();
        QTest::qWait(30);
        QCOMPARE(f.eventSinces().size(), 2);
        QCOMPARE(f.finishes.size(), 2);
        QVERIFY(f.finishes[1].failed);
        f.clock.advance(1s);
        QTRY_COMPARE(f.eventSinces().size(), 3);
        QTest::qWait(30);
        f.clock.advance(2s);
        QTRY_VERIFY(!f.controller->verifying());
        // One history read and three tries. A second check started by the error event would have
        // raised the number.
        QCOMPARE(f.eventSinces().size(), 4);
        QVERIFY(f.controller->lastError());
        // A console that cannot be read is no proof that the feed is wrong: nothing is logged as a
        // mismatch and nothing is rebuilt. The check point stays at 0 and the text, the result and
        // the error stay in the set for a later check.
        QVERIFY(f.errorLines().isEmpty());
        QCOMPARE(f.controller->verifiedUpTo(), 0);
        QCOMPARE(f.controller->liveSeqs().size(), 3);
    }

};

} // namespace zuvex

// Runs the tests with an event loop but without a GUI application. The .moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(zuvex::TestSessionController)
#include "tst_session_controller.moc"
