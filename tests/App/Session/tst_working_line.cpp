/*
 * Tests the status line shown while a session works: its word, elapsed time and turning star.
 * Table-driven tests check the static functions of WorkingText and WorkingStar, which turn
 * milliseconds into text and an angle. The widget tests then put a WorkingLine on a FakeClock, so
 * time passes when a test calls advance() and edges can be hit to the millisecond. The controller
 * test replaces the direct setters with events pushed through a local test console, and waits in
 * real time for them to arrive. The last test saves a picture in both looks.
 */
#include "App/Kit/Theme.h"
#include "App/Session/WorkingLine.h"
#include "App/Session/WorkingStar.h"
#include "App/Session/WorkingText.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QJsonArray>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::ScriptedChat;
using zuvex::console::TestConsole;

namespace zuvex {

class TestWorkingLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The word changes every 4 seconds and the cycle is seven words long, so it repeats every 28
    // seconds. The word's position is seconds / 4 modulo 7: 27 s gives 6, the last word, and 28 s
    // gives 0 again.
    void texts_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("question");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("elapsed");
        QTest::newRow("start") << qint64(0) << false << false << u"Думаю"_s << u"0 с"_s;
        QTest::newRow("just under a second") << qint64(999) << false << false << u"Думаю"_s << u"0 с"_s;
        QTest::newRow("3 s") << qint64(3999) << false << false << u"Думаю"_s << u"3 с"_s;
        QTest::newRow("4 s: the next word") << qint64(4000) << false << false << u"Разбираюсь"_s << u"4 с"_s;
        QTest::newRow("27 s: the last word") << qint64(27000) << false << false << u"Выясняю"_s << u"27 с"_s;
        QTest::newRow("28 s: round again") << qint64(28000) << false << false << u"Думаю"_s << u"28 с"_s;
        QTest::newRow("59 s") << qint64(59000) << false << false << u"Думаю"_s << u"59 с"_s;
        // 60 / 4 is 15, and 15 modulo 7 is 1, hence the second word. From here the time is split
        // into minutes and seconds, and the zero seconds are still written.
        QTest::newRow("60 s") << qint64(60000) << false << false << u"Разбираюсь"_s << u"1 мин 0 с"_s;
        // Minutes run past 59 without turning into hours: 3725 s is 62 × 60 + 5. The word is the
        // first one because 3725 / 4 is 931, which is 7 × 133.
        QTest::newRow("3725 s: no hours") << qint64(3725000) << false << false << u"Думаю"_s << u"62 мин 5 с"_s;
        // A negative time counts as 0, so a start later than the clock's present gives the first
        // word and "0 с", not a minus sign.
        QTest::newRow("start in the future") << qint64(-5000) << false << false << u"Думаю"_s << u"0 с"_s;
        // Waiting replaces the cycling word but leaves the count alone. Without it, 9 s would give
        // 9 / 4 = 2, the third word, as the last row shows.
        QTest::newRow("waiting for permission") << qint64(9000) << true << false << u"Жду разрешения"_s << u"9 с"_s;
        QTest::newRow("waiting with a question") << qint64(9000) << true << true << u"Жду вашего ответа"_s
                                                 << u"9 с"_s;
        QTest::newRow("a question alone cycles") << qint64(9000) << false << true << u"Соображаю"_s << u"9 с"_s;
    }
    void texts()
    {
        QFETCH(qint64, ms);
        QFETCH(bool, waiting);
        QFETCH(bool, question);
        QFETCH(QString, status);
        QFETCH(QString, elapsed);
        // Whole seconds are cut down, not rounded: 3999 ms is 3 s. Both texts are built from this
        // one number, so the word and the time change at the same instant.
        const qint64 s = WorkingText::seconds(std::chrono::milliseconds(ms));
        QCOMPARE(WorkingText::status(waiting, question, s), status);
        QCOMPARE(WorkingText::elapsed(s), elapsed);
    }

    // The angle grows by 180 degrees a second and wraps at 360. For 3500 ms that is 630 degrees,
    // shown as 270; a full turn reads 0, not 360.
    void starTurnsOnceInTwoSeconds_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("angle");
        QTest::newRow("0") << qint64(0) << 0.0;
        QTest::newRow("half a second") << qint64(500) << 90.0;
        QTest::newRow("one second") << qint64(1000) << 180.0;
        QTest::newRow("two seconds: a full turn") << qint64(2000) << 0.0;
        QTest::newRow("3.5 s") << qint64(3500) << 270.0;
    }
    void starTurnsOnceInTwoSeconds()
    {
        QFETCH(qint64, ms);
        QFETCH(double, angle);
        QCOMPARE(WorkingStar::angle(std::chrono::milliseconds(ms)), angle);
    }

    //! The line on the fake clock: what it shows as time passes, and that nothing ticks while hidden.
    void ticksOnlyWhileShown()
    {
        FakeClock clock;
        clock.advance(10s); // the clock's origin is not the line's start
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* line = new WorkingLine(&clock);
        layout->addWidget(line);
        // Hidden explicitly before the window is shown; otherwise the layout's child would become
        // visible together with the window and start ticking.
        line->hide();
        window.show();
        QVERIFY(!line->ticking());
        QCOMPARE(clock.pending(), 0);

        line->show();
        QVERIFY(line->ticking());
        QCOMPARE(line->statusText(), u"Думаю"_s);
        QCOMPARE(line->elapsedText(), u"0 с"_s);
        // One millisecond short of the first word change. The next advance of 1 ms lands exactly
        // on 4000 ms, where the word and the seconds must both move.
        clock.advance(3999ms);
        QCOMPARE(line->elapsedText(), u"3 с"_s);
        QCOMPARE(line->statusText(), u"Думаю"_s);
        clock.advance(1ms);
        QCOMPARE(line->statusText(), u"Разбираюсь"_s);
        QCOMPARE(line->elapsedText(), u"4 с"_s);
        const double before = line->starAngle();
        // Half a second is a quarter turn, so the angle cannot have come round to its earlier
        // value.
        clock.advance(500ms);
        QVERIFY(line->starAngle() != before);
        // The line has now been shown for 4000 + 500 + 56000 = 60500 ms, which cuts down to 60 s.
        clock.advance(56s);
        QCOMPARE(line->elapsedText(), u"1 мин 0 с"_s);

        line->setWaiting(true);
        QCOMPARE(line->statusText(), u"Жду разрешения"_s);
        line->setQuestion(true);
        QCOMPARE(line->statusText(), u"Жду вашего ответа"_s);
        // Waiting does not stop the count: 60.5 s plus 5 s reads as 1 minute 5 seconds, while the
        // waiting text stays in place.
        clock.advance(5s);
        QCOMPARE(line->statusText(), u"Жду вашего ответа"_s);
        QCOMPARE(line->elapsedText(), u"1 мин 5 с"_s);
        line->setWaiting(false);

        // Hidden: no timer waits and time passing changes nothing.
        line->hide();
        QVERIFY(!line->ticking());
        QCOMPARE(clock.pending(), 0);
        clock.advance(30s);
        QCOMPARE(line->elapsedText(), u"1 мин 5 с"_s);

        // Shown again: it counts from 0.
        line->show();
        // The test never took back setQuestion(true), yet the first word shows below: a question
        // without waiting does not change the text.
        QVERIFY(line->ticking());
        QCOMPARE(line->elapsedText(), u"0 с"_s);
        QCOMPARE(line->statusText(), u"Думаю"_s);
        clock.advance(2s);
        QCOMPARE(line->elapsedText(), u"2 с"_s);

        // Its window hidden stops its timers too.
        window.hide();
        QVERIFY(!line->ticking());
        QCOMPARE(clock.pending(), 0);
    }

    // Drives the line through a real SessionController: the console appends an event, the
    // controller's feed takes it in, and the line changes without a setter being called.
    void followsTheController()
    {
        TestConsole console;
        QVERIFY(console.start() != 0);
        ScriptedChat::install(console);
        console.resetSession(ScriptedChat::sessionId);
        // The history is replaced by an empty one in the running state with last sequence number
        // 0, so what the line shows later comes from the events pushed below.
        console.route("GET", u"/api/sessions/{id}/events"_s, [](const RecordedRequest&) {
            return Response::json(
                QJsonObject{{u"lastSeq"_s, 0}, {u"state"_s, u"running"_s}, {u"events"_s, QJsonArray{}}});
        });
        FakeClock clock;
        UrlSession urlSession{{15s, 45s}, &clock};
        RelaySession session;
        session.id = ScriptedChat::sessionId;
        session.projectId = ScriptedChat::projectId;
        auto controller = std::make_unique<SessionController>(
            session, RelayCredentials{RelayEndpoint(QUrl(console.baseUrl())), u"tok-1"_s, u"dev-1"_s}, &urlSession,
            &clock);
        {
            // The inner scope destroys the line before the controller, which it follows through a
            // plain pointer.
            WorkingLine line(&clock);
            line.follow(controller.get());
            line.show();
            controller->start();
            // Both conditions matter: the history has been loaded and the console counts one open
            // socket for the session. The events below are pushed after that.
            QTRY_VERIFY(controller->loaded() && console.webSocketCount(ScriptedChat::sessionId) == 1);
            const double ts = ScriptedChat::startTs + 60000;
            // Stamps the event, appends it and waits until the feed's cursor reaches the sequence
            // number the console gave it. The result is false on a timeout, so callers wrap it in
            // QVERIFY.
            const auto push = [&](QJsonObject e) {
                e.insert(u"ts"_s, ts);
                const qint64 seq = console.appendEvent(ScriptedChat::sessionId, e).value("seq"_L1).toInteger();
                return QTest::qWaitFor([&] { return controller->feed()->cursor() >= seq; });
            };
            QVERIFY(push({{u"type"_s, u"permission_request"_s},
                          {u"payload"_s, QJsonObject{{u"requestId"_s, u"p-1"_s}, {u"name"_s, u"Bash"_s}}}}));
            QTRY_VERIFY(line.waiting());
            QCOMPARE(line.statusText(), u"Жду разрешения"_s);
            // The permission request is still open here, so the line has both flags set and the
            // question's text wins.
            QVERIFY(push({{u"type"_s, u"question"_s},
                          {u"payload"_s,
                           QJsonObject{{u"requestId"_s, u"q-1"_s},
                                       {u"questions"_s, QJsonArray{QJsonObject{{u"question"_s, u"Да?"_s}}}}}}}));
            QVERIFY(line.question());
            QCOMPARE(line.statusText(), u"Жду вашего ответа"_s);
        }
        controller.reset();
        // Lets deletions and replies queued by the controller's end run while the URL session, the
        // clock and the console still exist.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Longer than both durations given to UrlSession, 15 s and 45 s, so timers still waiting
        // for them come due before the locals are destroyed.
        clock.advance(120s);
        QCoreApplication::processEvents();
    }

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void shots()
    {
        QFETCH(bool, dark);
        FakeClock clock;
        WorkingLine line(&clock);
        test::useLook(dark ? Appearance::dark : Appearance::light);
        line.setAutoFillBackground(true);
        line.resize(720, line.sizeHint().height());
        line.show();
        // A time that gives a telling picture: 74 s reads "1 мин 14 с", the word is the fifth (74
        // / 4 = 18, modulo 7 is 4), and the star's angle for 74300 ms is 54 degrees, visibly off
        // its start.
        clock.advance(74300ms);
        QCoreApplication::processEvents();
        test::saveShot(&line, u"working-line-"_s + (dark ? u"dark"_s : u"light"_s));
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::TestWorkingLine)
#include "tst_working_line.moc"
