/*
 * Checks how a chat's context usage turns into words, a level and an arc, first through plain
 * functions and then through the widget. The table-driven tests feed numbers straight to the text
 * and level helpers. The stream test goes the long way: an event appended on a scripted console
 * reaches a SessionController over its web socket, and the gauge that follows this controller
 * picks up the new fill. The last test lays six gauges out in a row and saves a picture for each
 * look.
 */
#include "App/Kit/CountText.h"
#include "App/Kit/Theme.h"
#include "App/Session/ContextGauge.h"
#include "App/Session/ContextGaugeLevel.h"
#include "App/Session/ContextGaugeText.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::ScriptedChat;
using zuvex::console::TestConsole;

namespace zuvex {

using Level = ContextGaugeLevel::Level;

// Qt Test takes the rows for a slot from the slot of the same name ending in _data, so the two
// must be renamed together.
class TestContextGauge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Below 1000 the number stands as it is; then come whole thousands rounded half up, then
    // millions with at most two decimals, a comma and no trailing zeros. 12345678 is 12.345678
    // million, shown as 12,35.
    void countText_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << u"0"_s;
        QTest::newRow("999") << qint64(999) << u"999"_s;
        QTest::newRow("1000") << qint64(1000) << u"1 тыс."_s;
        QTest::newRow("1500 rounds half up") << qint64(1500) << u"2 тыс."_s;
        QTest::newRow("1499") << qint64(1499) << u"1 тыс."_s;
        QTest::newRow("30000") << qint64(30000) << u"30 тыс."_s;
        QTest::newRow("999499") << qint64(999499) << u"999 тыс."_s;
        QTest::newRow("1000000") << qint64(1000000) << u"1 млн"_s;
        QTest::newRow("1250000") << qint64(1250000) << u"1,25 млн"_s;
        QTest::newRow("1500000") << qint64(1500000) << u"1,5 млн"_s;
        QTest::newRow("12345678") << qint64(12345678) << u"12,35 млн"_s;
        // The digit groups are parted by a no-break space, U+00A0; an ordinary space in the
        // expected text would fail the comparison.
        QTest::newRow("2500000000 grouped") << qint64(2500000000) << u"2\u00a0500 млн"_s;
    }
    void countText()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(compactCountText(n), expected);
    }

    // Percent and arc come from the same used/window pair but are limited differently: the percent
    // is rounded to a whole number and stops at 100, while the arc keeps its fraction and stays
    // between 0.02 and 1.0.
    void levels_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("window");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("arc");
        QTest::addColumn<QString>("help");
        QTest::newRow("15%") << qint64(30000) << qint64(200000) << int(Level::calm) << 15 << 0.15
                             << u"Контекст занят на 15% (30 тыс. из 200 тыс.). Места хватает. Нажмите, чтобы сжать."_s;
        QTest::newRow("60%") << qint64(120000) << qint64(200000) << int(Level::rising) << 60 << 0.6
                             << u"Контекст занят на 60% (120 тыс. из 200 тыс.). Скоро стоит сжать. Нажмите, чтобы сжать."_s;
        QTest::newRow("80%") << qint64(160000) << qint64(200000) << int(Level::high) << 80 << 0.8
                             << u"Контекст занят на 80% (160 тыс. из 200 тыс.). Пора сжать: ответы становятся хуже и дороже. Нажмите, чтобы сжать."_s;
        // 1500 of 1000000 is 0.15%, which rounds to 0%, yet the arc is lifted from 0.0015 to its
        // minimum of 0.02.
        QTest::newRow("tiny") << qint64(1500) << qint64(1000000) << int(Level::calm) << 0 << 0.02
                              << u"Контекст занят на 0% (2 тыс. из 1 млн). Места хватает. Нажмите, чтобы сжать."_s;
        // 99.9% rounds to 100% in the text, but the arc stays at 0.999.
        QTest::newRow("999 of 1000") << qint64(999) << qint64(1000) << int(Level::high) << 100 << 0.999
                                     << u"Контекст занят на 100% (999 из 1 тыс.). Пора сжать: ответы становятся хуже и дороже. Нажмите, чтобы сжать."_s;
        // 300000 of 200000 is 150%; percent and arc are both cut to full, while the counts in
        // brackets keep the real figures.
        QTest::newRow("over the window") << qint64(300000) << qint64(200000) << int(Level::high) << 100 << 1.0
                                         << u"Контекст занят на 100% (300 тыс. из 200 тыс.). Пора сжать: ответы становятся хуже и дороже. Нажмите, чтобы сжать."_s;
        // There is no share to compute for a zero or negative window, so it has its own level, 0%
        // and the smallest arc, with the same advice in the help text as calm.
        QTest::newRow("no window") << qint64(500) << qint64(0) << int(Level::noWindow) << 0 << 0.02
                                   << u"Контекст занят на 0% (500 из 0). Места хватает. Нажмите, чтобы сжать."_s;
        QTest::newRow("negative window") << qint64(500) << qint64(-5) << int(Level::noWindow) << 0 << 0.02
                                         << u"Контекст занят на 0% (500 из -5). Места хватает. Нажмите, чтобы сжать."_s;
    }
    void levels()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, window);
        QFETCH(int, level);
        QFETCH(int, percent);
        QFETCH(double, arc);
        QFETCH(QString, help);
        const ContextFill fill{used, window};
        QCOMPARE(int(ContextGaugeLevel::level(fill)), level);
        QCOMPARE(ContextGaugeText::percentText(fill), QString::number(percent) + u'%');
        QCOMPARE(ContextGaugeLevel::arc(fill), arc);
        QCOMPARE(ContextGaugeText::helpText(fill), help);
    }

    void nothingReported()
    {
        QCOMPARE(ContextGaugeText::helpText(std::nullopt), u"Сжать контекст разговора"_s);
        // A gauge that follows nothing carries the bare call to compact as both tooltip and
        // accessible name.
        ContextGauge gauge;
        QCOMPARE(gauge.toolTip(), u"Сжать контекст разговора"_s);
        QCOMPARE(gauge.accessibleName(), u"Сжать контекст разговора"_s);
        QCOMPARE(gauge.sizeHint(), QSize(26, 26));
        QSignalSpy clicks(&gauge, &QAbstractButton::clicked);
        gauge.show();
        QTest::mouseClick(&gauge, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1); // still asks to compact
    }

    //! A context report arrives over the console's stream; the gauge shows it, animates the arc
    //! towards it and asks to compact on a click.
    void followsTheChat()
    {
        TestConsole console;
        QVERIFY(console.start() != 0);
        ScriptedChat::install(console);
        console.resetSession(ScriptedChat::sessionId);
        FakeClock clock;
        UrlSession urlSession{{15s, 45s}, &clock};
        RelaySession session;
        session.id = ScriptedChat::sessionId;
        session.projectId = ScriptedChat::projectId;
        auto controller = std::make_unique<SessionController>(
            session, RelayCredentials{RelayEndpoint(QUrl(console.baseUrl())), u"tok-1"_s, u"dev-1"_s}, &urlSession, &clock);
        ContextGauge gauge;
        gauge.follow(controller.get());
        gauge.show();
        controller->start();
        // The socket has to be open before the first event is appended, so that the reports below
        // arrive over the stream and not with the initial load.
        QVERIFY(QTest::qWaitFor([&] { return controller->loaded() && console.webSocketCount(ScriptedChat::sessionId) == 1; }));
        QVERIFY(!gauge.fill());

        // Appends one chat event carrying the context numbers and waits until the feed's cursor
        // reaches the sequence number the console gave it. The gauge itself may need further turns
        // of the event loop, hence the QTRY checks after each call.
        auto report = [&](qint64 used, qint64 window) {
            const qint64 seq = console.appendEvent(ScriptedChat::sessionId,
                                                   QJsonObject{{u"type"_s, u"text"_s},
                                                               {u"payload"_s, QJsonObject{{u"text"_s, u"Готово"_s},
                                                                                          {u"context"_s, QJsonObject{{u"used"_s, used}, {u"window"_s, window}}}}},
                                                               {u"ts"_s, ScriptedChat::startTs + 1000}})
                                      .value("seq"_L1)
                                      .toInteger();
            return QTest::qWaitFor([&] { return controller->feed()->cursor() >= seq; });
        };
        QVERIFY(report(30000, 200000));
        QTRY_VERIFY(gauge.fill().has_value());
        QCOMPARE(*gauge.fill(), (ContextFill{30000, 200000}));
        QCOMPARE(gauge.shownArc(), 0.15); // the first report draws at once
        QVERIFY(gauge.toolTip().startsWith(u"Контекст занят на 15%"_s));
        QVERIFY(gauge.sizeHint().width() > 26);

        QVERIFY(report(160000, 200000));
        QTRY_COMPARE(*gauge.fill(), (ContextFill{160000, 200000}));
        // Has to stand right after the fill check: with more turns of the event loop the arc
        // reaches 0.8 and this would fail.
        QVERIFY(gauge.shownArc() < 0.8); // on its way
        QTRY_COMPARE(gauge.shownArc(), 0.8);

        QSignalSpy clicks(&gauge, &QAbstractButton::clicked);
        QTest::mouseClick(&gauge, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        // The gauge was given a bare pointer, so it lets go of the controller before the
        // controller is destroyed.
        gauge.follow(nullptr);
        controller.reset();
        // The controller's waits end on the fake clock; let them finish so that no frame outlives the test.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // 120 s is past both the 15 s and the 45 s handed to the UrlSession.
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
        QWidget row;
        test::useLook(dark ? Appearance::dark : Appearance::light);
        row.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&row);
        // No report, the smallest arc, calm, rising, high and over the window, in that order.
        const QList<std::optional<ContextFill>> fills{std::nullopt, ContextFill{1500, 1000000}, ContextFill{30000, 200000},
                                                      ContextFill{120000, 200000}, ContextFill{160000, 200000},
                                                      ContextFill{300000, 200000}};
        for (const std::optional<ContextFill>& fill : fills) {
            auto* gauge = new ContextGauge(&row);
            gauge->setFill(fill);
            layout->addWidget(gauge);
        }
        row.show();
        QCOMPARE(row.findChildren<ContextGauge*>().size(), fills.size());
        test::saveShot(&row, u"context-gauge-"_s + (dark ? u"dark"_s : u"light"_s));
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::TestContextGauge)
#include "tst_context_gauge.moc"
