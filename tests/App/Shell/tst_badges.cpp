/*
 * Checks the toolbar's status badges, first on their own and then inside a main window. The tests
 * of a single badge work out its look or label from a made-up state, with no console involved. The
 * toolbar tests serve usage and billing answers from the test console, refresh the store, read the
 * badges and open the limits panel; the longer one goes on to a lost connection and a sign-out.
 * The snapshot and JSON helpers share the same reset times, and screenshots are saved in both
 * appearances.
 */
#include "App/Cabinet/LimitBar.h"
#include "App/Cabinet/LimitsPanel.h"
#include "App/Cabinet/PlanBadge.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/PulseDot.h"
#include "App/Shell/ConnectionBadge.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/RefreshButton.h"
#include "App/Shell/ShellFixture.h"
#include "App/Shell/ToolbarBadges.h"
#include "App/Shell/UsageBadge.h"
#include "support/Shots.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;

// Makes the types usable as test data columns. The macro has to stand outside any namespace and
// before the first addColumn that uses the type.
Q_DECLARE_METATYPE(zuvex::ConnectionState)
Q_DECLARE_METATYPE(zuvex::UsageSnapshot)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace zuvex {

namespace {

// A reset at 14:30 in Moscow, where the tests run, on 19 December 2026.
const double kReset1430 =
    double(QDateTime(QDate(2026, 12, 19), QTime(11, 30), Qt::UTC).toMSecsSinceEpoch());

// Leaves a window unset when its argument is empty, which is not the same as a window at 0. The
// weekly window resets 86400000 ms, one day, after the five-hour one, and the measurement lies an
// hour before the first reset.
UsageSnapshot snapshot(std::optional<double> fiveHour, std::optional<double> sevenDay)
{
    UsageSnapshot s;
    if (fiveHour)
        s.fiveHour = UsageWindow{*fiveHour, kReset1430, u"allowed"_s};
    if (sevenDay)
        s.sevenDay = UsageWindow{*sevenDay, kReset1430 + 86400000.0, u"allowed"_s};
    s.measuredAt = kReset1430 - 3600000.0;
    return s;
}

// The console's JSON counterpart of `snapshot`: utilization is a share, so 0.42 shows as 42%, and
// times are in milliseconds since the epoch.
QJsonObject usageAnswer(double fiveHour, double sevenDay)
{
    auto window = [](double u, double reset) {
        return QJsonObject{{u"utilization"_s, u}, {u"resetAt"_s, reset}, {u"status"_s, u"allowed"_s}};
    };
    return QJsonObject{{u"fiveHour"_s, window(fiveHour, kReset1430)},
                       {u"sevenDay"_s, window(sevenDay, kReset1430 + 86400000.0)},
                       {u"representativeClaim"_s, u"seven_day"_s},
                       {u"measuredAt"_s, kReset1430 - 3600000.0}};
}

// Only the day count varies; the paid-until date stays the same whatever `daysLeft` says, so a
// test tells its answer apart by the days.
QJsonObject billingAnswer(int daysLeft)
{
    return QJsonObject{{u"plan"_s, u"Команда"_s}, {u"paidUntil"_s, u"2026-12-24"_s}, {u"daysLeft"_s, daysLeft},
                       {u"blocked"_s, false}, {u"trustPending"_s, false}, {u"onTrial"_s, false}};
}

} // namespace

class TestBadges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectionLook_data()
    {
        QTest::addColumn<ConnectionState>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("online") << ConnectionState::online() << u"на связи"_s << true;
        QTest::newRow("connecting") << ConnectionState::connecting() << u"подключаюсь"_s << false;
        QTest::newRow("not paired") << ConnectionState::notPaired() << u"не привязано"_s << false;
        // Here the state's own message becomes the badge text; the other states have fixed words.
        QTest::newRow("offline shows its message")
            << ConnectionState::offline(u"Нет связи с сервером: соединение отклонено"_s)
            << u"Нет связи с сервером: соединение отклонено"_s << false;
    }
    void connectionLook()
    {
        QFETCH(ConnectionState, state);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const ConnectionBadge::Look look = ConnectionBadge::look(state);
        QCOMPARE(look.text, text);
        // Connecting and not paired share the danger tone with offline; online alone is ok.
        QCOMPARE(look.tone, ok ? ConnectionBadge::Tone::ok : ConnectionBadge::Tone::danger);
        // Only the online dot pulses.
        QCOMPARE(look.pulses, ok);

        // A live badge has to agree with the computed look in its words, its dot and the theme's
        // current colours.
        ConnectionBadge badge(state);
        badge.show();
        QCOMPARE(badge.label()->text(), text);
        QCOMPARE(badge.dot()->alive(), ok);
        QCOMPARE(badge.dot()->ticking(), ok);
        const Tokens t = Theme::tokens();
        QCOMPARE(badge.dot()->color(), ok ? t.ok : t.danger);
    }

    void longOfflineMessageOneLine()
    {
        const QString message = u"Нет связи с сервером: узел console.example.ru не ответил за отведённое время, "
                                u"проверьте адрес и сеть"_s;
        ConnectionBadge badge(ConnectionState::offline(message));
        badge.show();
        // Lets the badge take its preferred width; at that width the label has to hold the whole
        // message in one line, neither wrapped nor cut short.
        badge.adjustSize();
        QCOMPARE(badge.label()->shownLines(badge.label()->width()).size(), 1);
        QCOMPARE(badge.label()->shownLines(badge.label()->width()).value(0), message);
    }

    void usageLabel_data()
    {
        QTest::addColumn<UsageSnapshot>("usage");
        QTest::addColumn<std::optional<QString>>("percent");
        QTest::addColumn<std::optional<QString>>("caption");
        QTest::addColumn<std::optional<QString>>("weekly");
        QTest::addColumn<bool>("alarm");
        using Text = std::optional<QString>;
        // 0.4 percent rounds to 0, and at 0% the caption leaves out the reset time although the
        // snapshot has one.
        QTest::newRow("0.004 is 0: no reset time")
            << snapshot(0.004, std::nullopt) << Text(u"0%"_s) << Text(u"5 ч"_s) << Text() << false;
        // 11:30 UTC reads as 14:30 only in a zone three hours ahead, so this row and the others
        // with a reset time depend on the zone the tests run in.
        QTest::newRow("0.42 with its reset")
            << snapshot(0.42, std::nullopt) << Text(u"42%"_s) << Text(u"5 ч · сброс 14:30"_s) << Text() << false;
        // Together with the next row this brackets the alarm limit: 0.85 is calm, 0.86 is not.
        QTest::newRow("0.85 and 0.30 stay calm")
            << snapshot(0.85, 0.30) << Text(u"85%"_s) << Text(u"5 ч · сброс 14:30"_s) << Text(u"· неделя 30%"_s) << false;
        QTest::newRow("0.86 in five hours is red")
            << snapshot(0.86, 0.30) << Text(u"86%"_s) << Text(u"5 ч · сброс 14:30"_s) << Text(u"· неделя 30%"_s) << true;
        // Either window can raise the alarm: the five-hour one stands at only 10% here.
        QTest::newRow("0.86 in the week is red")
            << snapshot(0.10, 0.86) << Text(u"10%"_s) << Text(u"5 ч · сброс 14:30"_s) << Text(u"· неделя 86%"_s) << true;
        // 85.5 percent is shown as 86% and is already in alarm, so the limit lies above 0.85 and
        // no higher than this value.
        QTest::newRow("0.855 rounds to 86, red")
            << snapshot(0.855, std::nullopt) << Text(u"86%"_s) << Text(u"5 ч · сброс 14:30"_s) << Text() << true;
        // The dot joins the weekly part to the five-hour part and goes when that part is missing.
        QTest::newRow("the week alone, without the leading dot")
            << snapshot(std::nullopt, 0.37) << Text() << Text() << Text(u"неделя 37%"_s) << false;
        QTest::newRow("neither: the clock alone") << snapshot(std::nullopt, std::nullopt) << Text() << Text() << Text() << false;
    }
    void usageLabel()
    {
        QFETCH(UsageSnapshot, usage);
        QFETCH(std::optional<QString>, percent);
        QFETCH(std::optional<QString>, caption);
        QFETCH(std::optional<QString>, weekly);
        QFETCH(bool, alarm);
        // Worked out from the snapshot alone, with no badge built.
        const UsageBadge::Label label = UsageBadge::label(usage);
        QCOMPARE(label.fiveHourPercent, percent);
        QCOMPARE(label.fiveHourCaption, caption);
        QCOMPARE(label.weekly, weekly);
        QCOMPARE(label.alarm, alarm);
    }

    //! The toolbar against the console: the badges come with the store's first refresh, follow
    //! its usage polling, open the plan and the limits panel, and go with a sign-out.
    void toolbar()
    {
        test::ShellFixture f;
        // The route below captures this by reference, so assigning to it later changes what the
        // console answers next.
        QJsonObject usage = usageAnswer(0.42, 0.30);
        f.console.route("GET", u"/api/usage"_s, [&usage](const RecordedRequest&) { return Response::json(usage); });
        f.console.route("GET", u"/api/spend"_s,
                        [](const RecordedRequest&) { return Response::json(QJsonObject{{u"spend"_s, QJsonArray{}}}); });
        f.console.route("GET", u"/api/billing"_s, [](const RecordedRequest&) { return Response::json(billingAnswer(5)); });
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()));
        auto* badges = window->findChild<ToolbarBadges*>();
        QVERIFY(badges);
        // Before the first refresh: the connection only.
        QCOMPARE(badges->connection()->label()->text(), u"подключаюсь"_s);
        QVERIFY(!badges->plan());
        QVERIFY(!badges->usage());

        // The window already exists, so the badges have to follow the store's change and cannot
        // rely on what it held at construction.
        test::await(f.store->refresh());
        QCOMPARE(badges->connection()->label()->text(), u"на связи"_s);
        QVERIFY(badges->connection()->dot()->alive());
        QVERIFY(badges->plan() && badges->plan()->isVisible());
        QCOMPARE(PlanBadge::stateText(badges->plan()->billing()), u"· 5 дн."_s);
        QVERIFY(badges->usage() && badges->usage()->isVisible());
        QCOMPARE(badges->usage()->label(badges->usage()->usage()).fiveHourPercent, std::optional<QString>(u"42%"_s));
        // In the toolbar's order: the connection after the logo, then plan, usage and the buttons.
        const auto x = [window](QWidget* w) { return w->mapTo(window, QPoint(0, 0)).x(); };
        // Positions are compared in the window's coordinates, because a widget's own x counts from
        // its parent.
        QVERIFY(x(badges->plan()) < x(badges->usage()));
        QVERIFY(x(badges->usage()) < x(window->refreshButton()));
        QVERIFY(x(badges->connection()) < x(badges->plan()));
        test::saveShot(window->findChild<QWidget*>(u"toolbar"_s), u"toolbar-dark"_s);

        // The next poll brings a fuller window: the line turns red.
        usage = usageAnswer(0.91, 0.30);
        // Nothing moves the fake clock here, so a poll has to come within the five seconds that
        // `until` allows.
        f.store->startUsagePolling();
        QVERIFY(f.until([&] { return badges->usage()->label(badges->usage()->usage()).alarm; }));
        QCOMPARE(badges->usage()->label(badges->usage()->usage()).fiveHourPercent, std::optional<QString>(u"91%"_s));

        // The plan badge opens the settings at the plan.
        QSignalSpy settings(window, &MainWindow::settingsRequested);
        QTest::mouseClick(badges->plan(), Qt::LeftButton);
        QCOMPARE(settings.size(), 1);
        QCOMPARE(f.preferences->stringValue(MainWindow::settingsSectionKey), u"plan"_s);

        // The usage badge opens the limits panel with the store's figures; Escape closes it.
        UsageBadge* badge = badges->usage();
        QTest::mouseClick(badge, Qt::LeftButton);
        QVERIFY(badge->showing());
        QVERIFY(f.until([&] { return badge->popover() && badge->popover()->isVisible(); }));
        LimitsPanel* panel = badge->panel();
        QVERIFY(panel);
        QCOMPARE(badge->popover()->width(), 344);
        QStringList percents;
        // findChildren returns hidden bars too, so those not visible within the panel are skipped.
        // The rest must come with the five-hour window first, then the week.
        for (const LimitBar* bar : panel->findChildren<LimitBar*>())
            if (bar->isVisibleTo(panel))
                percents.append(LimitBar::percentText(bar->spent()));
        QCOMPARE(percents, (QStringList{u"91% израсходовано"_s, u"30% израсходовано"_s}));
        test::saveShot(badge->popover(), u"usage-popover-dark"_s);
        QTest::keyClick(badge->popover(), Qt::Key_Escape);
        // The popover may outlast the key press, so the test waits for the badge to let go of it.
        QVERIFY(f.until([&] { return !badge->popover(); }));
        QVERIFY(!badge->showing());
        // Opened again, and closed by a second click on the badge.
        QTest::mouseClick(badge, Qt::LeftButton);
        QVERIFY(badge->showing() && badge->popover());
        // `showing` has to turn false at once; the popover itself may take longer to go.
        badge->click();
        QVERIFY(!badge->showing());
        QVERIFY(f.until([&] { return !badge->popover(); }));

        // A console that stops answering: the connection badge says why, in red and still.
        f.console.stop();
        // The refresh still finishes with the console stopped; the failure ends up in the
        // connection state, whose text the badge repeats.
        test::await(f.store->refresh());
        QCOMPARE(f.store->connection().kind(), ConnectionState::Case::offline);
        QCOMPARE(badges->connection()->label()->text(), f.store->connection().offlineText());
        QVERIFY(!badges->connection()->dot()->alive());

        // Signing out takes the plan and the usage away.
        f.store->signOut();
        // Both accessors return null once signed out, as before the first refresh, so callers have
        // to check them before use.
        QVERIFY(f.until([&] { return !badges->plan() && !badges->usage(); }));
        QCOMPARE(badges->connection()->label()->text(), u"не привязано"_s);
    }

    //! The toolbar and the popover in the light appearance, for the review shots.
    void toolbarLight()
    {
        test::ShellFixture f;
        // The week at 71% is below the alarm limit and 20 days left keep the plan calm, so these
        // shots show the quiet look.
        f.console.route("GET", u"/api/usage"_s,
                        [](const RecordedRequest&) { return Response::json(usageAnswer(0.42, 0.71)); });
        f.console.route("GET", u"/api/billing"_s, [](const RecordedRequest&) { return Response::json(billingAnswer(20)); });
        // The `false` asks the fixture for the light palette instead of its default dark one.
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()), false);
        test::await(f.store->refresh());
        auto* badges = window->findChild<ToolbarBadges*>();
        QVERIFY(badges->plan() && badges->usage());
        QCOMPARE(badges->plan()->billing().state().level, BillingStatus::Level::calm);
        test::saveShot(window->findChild<QWidget*>(u"toolbar"_s), u"toolbar-light"_s);
        QTest::mouseClick(badges->usage(), Qt::LeftButton);
        // The popover pointer can still be null on the first passes, so it is tested before its
        // visibility.
        QVERIFY(f.until([&] { return badges->usage()->popover() && badges->usage()->popover()->isVisible(); }));
        test::saveShot(badges->usage()->popover(), u"usage-popover-light"_s);
    }
};

} // namespace zuvex

// The badges are widgets and need the application object this macro creates before the tests run.
QTEST_MAIN(zuvex::TestBadges)
#include "tst_badges.moc"
