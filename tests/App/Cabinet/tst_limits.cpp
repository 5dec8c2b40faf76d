/*
 * Checks how usage limits and the billing plan are turned into text, colours, rows and widgets.
 * The earlier tests work on fixed input, largely through static functions that take the current
 * moment as an argument, and compare exact results. The last three put a LimitsPanel on a store
 * that talks to a scripted console, so figures travel from a JSON route through refreshUsage()
 * into the store and on into labels. The expected texts assume a UTC+3 time zone and the Russian
 * default locale, which is set before the first test.
 */
#include "App/Cabinet/ChatGPTLimits.h"
#include "App/Cabinet/LimitBar.h"
#include "App/Cabinet/LimitsPanel.h"
#include "App/Cabinet/PlanBadge.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/SpinButton.h"
#include "App/Kit/Theme.h"
#include "App/Shell/ShellFixture.h"
#include "support/Shots.h"

#include <QJsonArray>
#include <QTest>
#include <QTextDocument>

#include <cmath>
#include <limits>

// The data tables use these types as columns, and QTest stores column values through Qt's
// meta-type system. The macro specialises a global template, so it has to stay outside the zuvex
// namespace.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<zuvex::UsageSnapshot>)
Q_DECLARE_METATYPE(std::optional<zuvex::SpendReport>)
Q_DECLARE_METATYPE(zuvex::BillingStatus)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;

namespace zuvex {

namespace {

// 11:00 in Moscow, where the tests run.
const QDateTime kNow = QDateTime(QDate(2026, 12, 19), QTime(8, 0), Qt::UTC);

// Returns the optional itself because QTest checks that a streamed value has exactly the column's
// type; a bare QDateTime would not match. after(1800) is 11:30 Moscow time.
std::optional<QDateTime> after(qint64 seconds)
{
    return kNow.addSecs(seconds);
}

// Utilization is a fraction here, so 0.42 ends up as 42 percent, and resetAt is in milliseconds
// since 1970.
UsageWindow usageWindow(double utilization, double resetAt = 0)
{
    UsageWindow w;
    w.utilization = utilization;
    w.resetAt = resetAt;
    return w;
}

// Unlike usageWindow, the share is already in percent: 42 means 42. The length in seconds later
// gives the bar its title, for example 18000 for five hours.
SubscriptionWindow window(double seconds, double usedPercent, std::optional<double> resetAt = std::nullopt)
{
    return SubscriptionWindow{seconds, usedPercent, resetAt};
}

//! A row as one line of text: kind, text, the bar's rounded percent, and the space above it.
QString describe(const LimitsRow& row)
{
    // Indexed by the numeric value of LimitsRow::Kind, so the order must follow the enum. A new
    // kind needs its word here, or the lookup reads the wrong entry or runs past the end.
    static const char* kinds[] = {"group", "note", "bar", "empty", "chatgpt", "footer"};
    QString out = QString::fromLatin1(kinds[int(row.kind)]);
    if (row.kind != LimitsRow::Kind::footer)
        out += u':' + row.text;
    if (row.kind == LimitsRow::Kind::bar) {
        // roundedPercent gives no value for a figure that cannot be shown as a whole number; -999
        // makes that case stand out in the expected text.
        out += u':' + QString::number(LimitBar::roundedPercent(row.spent).value_or(-999));
        if (row.resetAt)
            out += u'@' + timeOfDayText(*row.resetAt);
    }
    // Zero padding is left out, so a first group reads "group:Claude" and a later one
    // "group:Запасной+4".
    if (row.topPadding)
        out += u'+' + QString::number(row.topPadding);
    return out;
}

QStringList describe(const QList<LimitsRow>& rows)
{
    QStringList out;
    for (const LimitsRow& row : rows)
        out.append(describe(row));
    return out;
}

// Moments in milliseconds since 1970 at a Moscow time of 19 December 2026.
double moscow(int hour, int minute)
{
    // Builds the time as if it were UTC and takes off three hours: moscow(14, 30) is 11:30 UTC,
    // which timeOfDayText shows as 14:30 again.
    return double(QDateTime(QDate(2026, 12, 19), QTime(hour, minute), Qt::UTC).addSecs(-3 * 3600).toMSecsSinceEpoch());
}

BillingStatus billing(std::optional<QString> plan, std::optional<qint64> daysLeft, bool trustPending = false)
{
    BillingStatus b;
    b.plan = std::move(plan);
    b.daysLeft = daysLeft;
    b.trustPending = trustPending;
    // The same date for every status, even for the unpaid ones, so the tests also show that
    // daysLeft decides whether the date is mentioned.
    b.paidUntil = u"2026-12-24"_s;
    return b;
}

QJsonObject spendAnswer(QJsonArray subscriptions = {}, QJsonObject chatgpt = {})
{
    // Empty arguments leave their keys out altogether, so the default answer has only an empty
    // spend list and no subscriptions or chatgpt entry.
    QJsonObject answer{{u"spend"_s, QJsonArray{}}};
    if (!subscriptions.isEmpty())
        answer.insert(u"subscriptions"_s, subscriptions);
    if (!chatgpt.isEmpty())
        answer.insert(u"chatgpt"_s, chatgpt);
    return answer;
}

QStringList texts(const QWidget* root, const QString& name)
{
    QStringList out;
    // Visibility is judged relative to root, so labels hidden inside the panel are skipped whether
    // or not the window itself is on screen.
    for (const KitLabel* label : root->findChildren<KitLabel*>(name))
        if (label->isVisibleTo(root))
            out.append(label->text());
    return out;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The panel tests each build their own ShellFixture, so routes and held figures are not
// shared.
class TestLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this once before the other slots. It sets the locale but not the time zone,
    // which has to be UTC+3 already for the times below to match.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void timeOfDay()
    {
        // Local time, two-digit hour on the 24-hour clock.
        QCOMPARE(timeOfDayText(QDateTime(QDate(2026, 12, 19), QTime(11, 30), Qt::UTC)), u"14:30"_s);
        QCOMPARE(timeOfDayText(QDateTime(QDate(2026, 12, 19), QTime(19, 5), Qt::UTC)), u"22:05"_s);
        // 22:07 UTC is already the next day in Moscow; the text keeps the hour and drops the date.
        QCOMPARE(timeOfDayText(QDateTime(QDate(2026, 12, 19), QTime(22, 7), Qt::UTC)), u"01:07"_s);
    }

    void barTexts_data()
    {
        QTest::addColumn<double>("spent");
        QTest::addColumn<std::optional<QDateTime>>("resetAt");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<bool>("alarming");
        QTest::addColumn<double>("share");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The rounded percent is 0, and that alone selects the "nothing spent" footer; the reset
        // given here is left out of the text.
        QTest::newRow("0.4 spends nothing, whatever the reset")
            << 0.4 << after(1800) << u"0% израсходовано"_s << u"за это окно ничего не потрачено"_s << false << 0.004;
        // The texts use the rounded value, 85 and 100 - 85 = 15, but the alarm compares the raw
        // 84.6 with 85, so the colour can lag behind the figure.
        QTest::newRow("84.6 shows 85 but stays accent")
            << 84.6 << std::optional<QDateTime>() << u"85% израсходовано"_s << u"осталось 15%"_s << false << 0.846;
        QTest::newRow("84.5 rounds away from zero")
            << 84.5 << std::optional<QDateTime>() << u"85% израсходовано"_s << u"осталось 15%"_s << false << 0.845;
        QTest::newRow("85 is red") << 85.0 << std::optional<QDateTime>() << u"85% израсходовано"_s << u"осталось 15%"_s
                                   << true << 0.85;
        // Only the fill is clamped: the share stops at 1.0 while the footer still computes 100 -
        // 150 = -50.
        QTest::newRow("150 fills the track, remainder negative")
            << 150.0 << std::optional<QDateTime>() << u"150% израсходовано"_s << u"осталось -50%"_s << true << 1.0;
        // Rounding away from zero gives -1, hence 100 - (-1) = 101 left; the fill is clamped at 0.
        QTest::newRow("-0.5 rounds to -1, no fill")
            << -0.5 << std::optional<QDateTime>() << u"-1% израсходовано"_s << u"осталось 101%"_s << false << 0.0;
        QTest::newRow("no reset: the remainder alone")
            << 60.0 << std::optional<QDateTime>() << u"60% израсходовано"_s << u"осталось 40%"_s << false << 0.6;
        // The optional holds a value, but a default QDateTime is invalid, so having a value is not
        // enough for a reset to be shown.
        QTest::newRow("an invalid reset counts as none")
            << 60.0 << std::optional<QDateTime>(QDateTime()) << u"60% израсходовано"_s << u"осталось 40%"_s << false << 0.6;
        QTest::newRow("reset in 30 minutes")
            << 25.0 << after(1800) << u"25% израсходовано"_s << u"осталось 75% · сброс 11:30 (через 30 мин)"_s << false << 0.25;
        // Ten minutes before 11:00 gives 10:50; the time left stops at 0 instead of going
        // negative.
        QTest::newRow("reset already past: time alone, 0 minutes left")
            << 25.0 << after(-600) << u"25% израсходовано"_s << u"осталось 75% · сброс 10:50 (через 0 мин)"_s << false << 0.25;
        // 11:00 on 19 December plus 2 days and 3 hours is 14:00 on the 21st. This far ahead the
        // date is added.
        QTest::newRow("reset in two days")
            << 71.0 << after(2 * 86400 + 3 * 3600) << u"71% израсходовано"_s
            << u"осталось 29% · сброс 21.12 в 14:00 (через 2 дн 3 ч)"_s << false << 0.71;
        // NaN has no rounded percent, so both figures become a dash. It also must not raise the
        // alarm or reach the fill as NaN.
        QTest::newRow("not a number: a dash for the figures")
            << nan << std::optional<QDateTime>() << u"—% израсходовано"_s << u"осталось —%"_s << false << 0.0;
        // The value is finite but too large for a 64-bit integer, so rounding it is refused. The
        // alarm and the fill work on the raw double and still apply.
        QTest::newRow("beyond 64 bits: a dash, a full red fill")
            << 1e300 << std::optional<QDateTime>() << u"—% израсходовано"_s << u"осталось —%"_s << true << 1.0;
    }
    void barTexts()
    {
        QFETCH(double, spent);
        QFETCH(std::optional<QDateTime>, resetAt);
        QFETCH(QString, percent);
        QFETCH(QString, footer);
        QFETCH(bool, alarming);
        QFETCH(double, share);
        QCOMPARE(LimitBar::percentText(spent), percent);
        QCOMPARE(LimitBar::footerText(spent, resetAt, kNow), footer);
        QCOMPARE(LimitBar::alarming(spent), alarming);
        // Shares come from a floating-point division, so they are compared within a small margin;
        // the actual share is printed on failure.
        QVERIFY2(std::fabs(LimitBar::fillShare(spent) - share) < 1e-9, qPrintable(QString::number(LimitBar::fillShare(spent))));
    }

    void resetMoment_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("reset");
        QTest::addColumn<QString>("left");
        // 72000 seconds from 11:00 is 07:00 the next day. Up to and including 20 hours the date is
        // left out.
        QTest::newRow("exactly 20 hours: the time alone") << qint64(72000) << u"07:00"_s << u"20 ч 0 мин"_s;
        // The date limit is checked in seconds while the time left is rounded to minutes, so one
        // extra second changes the first text and not the second.
        QTest::newRow("a second more: day and month") << qint64(72001) << u"20.12 в 07:00"_s << u"20 ч 0 мин"_s;
        // 59.5 minutes are rounded to 60 before being split into hours and minutes, which is why
        // the text never reads "60 мин". The clock time is not rounded and stays 11:59.
        QTest::newRow("59 min 30 s rounds up to an hour") << qint64(59 * 60 + 30) << u"11:59"_s << u"1 ч 0 мин"_s;
        QTest::newRow("29 s") << qint64(29) << u"11:00"_s << u"0 мин"_s;
        QTest::newRow("30 s rounds away from zero") << qint64(30) << u"11:00"_s << u"1 мин"_s;
        QTest::newRow("1 h 5 min") << qint64(65 * 60) << u"12:05"_s << u"1 ч 5 мин"_s;
        // 1439.67 minutes round to 1440, exactly one day, and a zero hour count is dropped.
        QTest::newRow("23 h 59 min 40 s is a day") << qint64(23 * 3600 + 59 * 60 + 40) << u"20.12 в 10:59"_s << u"1 дн"_s;
        QTest::newRow("25 h 10 min drops the minutes") << qint64(25 * 3600 + 600) << u"20.12 в 12:10"_s << u"1 дн 1 ч"_s;
        // From one day up the minutes are dropped, and the hours with them when they are zero: two
        // days remain.
        QTest::newRow("48 h 30 min") << qint64(48 * 3600 + 1800) << u"21.12 в 11:30"_s << u"2 дн"_s;
        QTest::newRow("past") << qint64(-7200) << u"09:00"_s << u"0 мин"_s;
    }
    void resetMoment()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, reset);
        QFETCH(QString, left);
        // Both functions get kNow as the current moment, so the result does not depend on the
        // machine's clock.
        QCOMPARE(LimitBar::resetText(kNow.addSecs(seconds), kNow), reset);
        QCOMPARE(LimitBar::timeLeftText(kNow.addSecs(seconds), kNow), left);
    }

    void chatgptHeading_data()
    {
        QTest::addColumn<std::optional<QString>>("plan");
        QTest::addColumn<QString>("heading");
        QTest::newRow("no plan") << std::optional<QString>() << u"ChatGPT"_s;
        QTest::newRow("plan") << std::optional<QString>(u"Plus"_s) << u"ChatGPT · Plus"_s;
        // Whether the optional is set decides, not its content: an empty plan name still brings
        // the separator.
        QTest::newRow("an empty plan keeps the separator") << std::optional<QString>(u""_s) << u"ChatGPT · "_s;
    }
    void chatgptHeading()
    {
        QFETCH(std::optional<QString>, plan);
        QFETCH(QString, heading);
        ChatGPTUsage usage;
        usage.plan = plan;
        QCOMPARE(ChatGPTLimits::headingText(usage, u"ChatGPT"_s), heading);
    }

    void chatgptBars()
    {
        ChatGPTUsage usage;
        usage.plan = u"Plus"_s;
        ChatGPTLimits empty(usage, u"ChatGPT"_s);
        // The heading text "ChatGPT · Plus" is capitalised only on display, by GroupTitle.
        QCOMPARE(empty.findChild<GroupTitle*>()->shownText(), u"CHATGPT · PLUS"_s);
        QVERIFY(empty.findChildren<LimitBar*>().isEmpty());

        // Deliberately unsorted: the bars must keep the order of the list, with the week first.
        // 3600 seconds is titled as 60 minutes, while 18000 is titled in hours.
        usage.windows = {window(604800, 12), window(18000, 40, moscow(14, 30)), window(3600, 5)};
        ChatGPTLimits full(usage, u"ChatGPT"_s);
        QStringList titles;
        for (const LimitBar* bar : full.findChildren<LimitBar*>())
            titles.append(bar->title());
        QCOMPARE(titles, (QStringList{u"Неделя"_s, u"Окно 5 часов"_s, u"Окно 60 мин"_s}));
    }

    void rows_data()
    {
        QTest::addColumn<std::optional<UsageSnapshot>>("usage");
        QTest::addColumn<std::optional<SpendReport>>("spend");
        QTest::addColumn<QStringList>("rows");

        UsageSnapshot both;
        both.fiveHour = usageWindow(0.42, moscow(14, 30));
        both.sevenDay = usageWindow(0.71, moscow(20, 0));
        UsageSnapshot weekOnly;
        weekOnly.sevenDay = usageWindow(0.37, moscow(20, 0));

        ChatGPTUsage chatgpt;
        chatgpt.connected = true;
        chatgpt.windows = {window(18000, 10)};
        ChatGPTUsage chatgptEmpty;
        // Connected but without windows; this must not be enough to produce a ChatGPT row.
        chatgptEmpty.connected = true;

        SpendReport withChatgpt;
        withChatgpt.chatgpt = chatgpt;
        SpendReport withEmptyChatgpt;
        withEmptyChatgpt.chatgpt = chatgptEmpty;
        // Copies the ChatGPT data and then sets an account list that exists but is empty, to tell
        // that case from a missing list.
        SpendReport emptyAccounts = withChatgpt;
        emptyAccounts.subscriptions = QList<SubscriptionUsage>();
        SpendReport accounts = withChatgpt;
        // The three accounts cover the forms of a group: windows and an email, no windows but a
        // note, and windows with a note. In the last one the bars win and the note is left out.
        accounts.subscriptions = QList<SubscriptionUsage>{
            {u"a"_s, u"Основной"_s, u"owner@example.ru"_s, {window(18000, 42, moscow(14, 30)), window(604800, 10)}, u""_s},
            {u"b"_s, u"Запасной"_s, std::nullopt, {}, u"не подключён"_s},
            {u"c"_s, u"Третий"_s, std::nullopt, {window(600, 3)}, u"не показывается"_s}};

        const std::optional<UsageSnapshot> none;
        QTest::newRow("nothing held") << none << std::optional<SpendReport>() << QStringList{u"empty:Лимиты ещё не замерены."_s};
        QTest::newRow("nothing measured, ChatGPT windows")
            << none << std::optional<SpendReport>(withChatgpt)
            << QStringList{u"empty:Лимиты ещё не замерены."_s, u"chatgpt:ChatGPT+4"_s};
        QTest::newRow("ChatGPT connected without windows shows no block")
            << none << std::optional<SpendReport>(withEmptyChatgpt) << QStringList{u"empty:Лимиты ещё не замерены."_s};
        // The footer appears because a usage snapshot is held. The first group has no space above
        // it, the footer has 2.
        QTest::newRow("both windows")
            << std::optional<UsageSnapshot>(both) << std::optional<SpendReport>()
            << QStringList{u"group:Claude"_s, u"bar:Окно 5 часов:42@14:30"_s, u"bar:Неделя:71@20:00"_s, u"footer+2"_s};
        QTest::newRow("the week alone")
            << std::optional<UsageSnapshot>(weekOnly) << std::optional<SpendReport>()
            << QStringList{u"group:Claude"_s, u"bar:Неделя:37@20:00"_s, u"footer+2"_s};
        QTest::newRow("an empty account list falls back to Claude")
            << std::optional<UsageSnapshot>(both) << std::optional<SpendReport>(emptyAccounts)
            << QStringList{u"group:Claude"_s, u"bar:Окно 5 часов:42@14:30"_s, u"bar:Неделя:71@20:00"_s,
                           u"chatgpt:ChatGPT+4"_s, u"footer+2"_s};
        // Accounts replace both the Claude group and the ChatGPT block, although both have data
        // here. The snapshot still counts for one thing: it brings the footer.
        QTest::newRow("accounts win over Claude and ChatGPT")
            << std::optional<UsageSnapshot>(both) << std::optional<SpendReport>(accounts)
            << QStringList{u"group:Основной (owner@example.ru)"_s, u"bar:Окно 5 часов:42@14:30"_s, u"bar:Неделя:10"_s,
                           u"group:Запасной+4"_s, u"note:не подключён"_s, u"group:Третий+4"_s, u"bar:Окно 10 мин:3"_s,
                           u"footer+2"_s};
        QTest::newRow("accounts without a usage snapshot: no footer")
            << none << std::optional<SpendReport>(accounts)
            << QStringList{u"group:Основной (owner@example.ru)"_s, u"bar:Окно 5 часов:42@14:30"_s, u"bar:Неделя:10"_s,
                           u"group:Запасной+4"_s, u"note:не подключён"_s, u"group:Третий+4"_s, u"bar:Окно 10 мин:3"_s};
    }
    void rows()
    {
        QFETCH(std::optional<UsageSnapshot>, usage);
        QFETCH(std::optional<SpendReport>, spend);
        QFETCH(QStringList, rows);
        // Compared as lists of strings, so a failure names the first row that differs in readable
        // form.
        QCOMPARE(describe(LimitsPanel::rows(usage, spend)), rows);
    }

    void measurement_data()
    {
        QTest::addColumn<std::optional<QString>>("claim");
        QTest::addColumn<QString>("text");
        QTest::newRow("weekly") << std::optional<QString>(u"seven_day"_s)
                                << u"замер в 14:30 · упирается в недельное окно Claude"_s;
        QTest::newRow("five hours") << std::optional<QString>(u"five_hour"_s)
                                    << u"замер в 14:30 · упирается в пятичасовое окно Claude"_s;
        // The claim is matched exactly, including case. Anything but "seven_day", even this near
        // match or no claim at all, gives the five-hour text.
        QTest::newRow("another text") << std::optional<QString>(u"Seven_Day"_s)
                                      << u"замер в 14:30 · упирается в пятичасовое окно Claude"_s;
        QTest::newRow("none") << std::optional<QString>() << u"замер в 14:30 · упирается в пятичасовое окно Claude"_s;
    }
    void measurement()
    {
        QFETCH(std::optional<QString>, claim);
        QFETCH(QString, text);
        UsageSnapshot usage;
        usage.representativeClaim = claim;
        usage.measuredAt = moscow(14, 30);
        QCOMPARE(LimitsPanel::measurementText(usage), text);
    }

    void planBadge_data()
    {
        QTest::addColumn<BillingStatus>("status");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<int>("level");
        // One full stop between the two sentences, also after a summary ending in "дн.".
        const QString tail = u". Нажмите, чтобы открыть тариф и оплату"_s;
        const QString afterDays = u" Нажмите, чтобы открыть тариф и оплату"_s;
        // A missing plan outranks the 20 days left: the state says no plan is chosen and the level
        // is warning.
        QTest::newRow("no plan") << billing(std::nullopt, 20) << u"Тариф"_s << u"· тариф не выбран"_s
                                 << u"Тариф не выбран — тариф не выбран"_s + tail << int(BillingStatus::Level::warning);
        // Two days left would normally be a warning; a payment under check is tested first and
        // keeps the badge calm.
        QTest::newRow("payment under check, whatever the days")
            << billing(u"Команда"_s, 2, true) << u"Команда"_s << u"· на сверке"_s
            << u"Команда — оплата на сверке"_s + tail << int(BillingStatus::Level::calm);
        // Five days is the last value that warns, and the next row shows six as calm. The fixed
        // date 2026-12-24 appears in the tooltip as 24.12.2026.
        QTest::newRow("five days left") << billing(u"Команда"_s, 5) << u"Команда"_s << u"· 5 дн."_s
                                        << u"Команда — оплачено до 24.12.2026 · осталось 5 дн."_s + afterDays
                                        << int(BillingStatus::Level::warning);
        QTest::newRow("six days left") << billing(u"Команда"_s, 6) << u"Команда"_s << u"· 6 дн."_s
                                       << u"Команда — оплачено до 24.12.2026 · осталось 6 дн."_s + afterDays
                                       << int(BillingStatus::Level::calm);
        // The sign only selects the overdue wording; the text shows 3, not -3.
        QTest::newRow("overdue") << billing(u"Команда"_s, -3) << u"Команда"_s << u"· просрочено 3 дн."_s
                                 << u"Команда — просрочено 3 дн."_s + afterDays << int(BillingStatus::Level::alarm);
        // No day count at all means unpaid and raises the alarm, even though paidUntil is filled
        // in.
        QTest::newRow("unpaid") << billing(u"Команда"_s, std::nullopt) << u"Команда"_s << u"· не оплачено"_s
                                << u"Команда — не оплачено"_s + tail << int(BillingStatus::Level::alarm);
        QTest::newRow("markup in the name") << billing(u"<b>Команда</b>"_s, std::nullopt) << u"<b>Команда</b>"_s
                                            << u"· не оплачено"_s << u"<b>Команда</b> — не оплачено"_s + tail
                                            << int(BillingStatus::Level::alarm);
    }
    void planBadge()
    {
        QFETCH(BillingStatus, status);
        QFETCH(QString, plan);
        QFETCH(QString, state);
        QFETCH(QString, tooltip);
        QFETCH(int, level);
        QCOMPARE(PlanBadge::planText(status), plan);
        QCOMPARE(PlanBadge::stateText(status), state);
        QCOMPARE(PlanBadge::toolTipText(status), tooltip);
        QCOMPARE(int(status.state().level), level);

        int opened = 0;
        PlanBadge badge(status, [&] { ++opened; });
        // The console's plan name is shown as written, never read as markup.
        QTextDocument shown;
        // Renders the tooltip as rich text and reads it back. If the name were not escaped, the b
        // tags of the last row would be consumed as markup and missing from the plain text.
        shown.setHtml(badge.toolTip());
        QCOMPARE(shown.toPlainText(), tooltip);
        badge.show();
        QTest::mouseClick(&badge, Qt::LeftButton);
        QCOMPARE(opened, 1);
    }

    void planColours()
    {
        for (Appearance appearance : {Appearance::dark, Appearance::light}) {
            const Tokens t = Tokens::of(appearance, u"#C9F24D"_s);
            QCOMPARE(PlanBadge::ink(BillingStatus::Level::calm, t), t.primary);
            QCOMPARE(PlanBadge::outline(BillingStatus::Level::calm, t), t.line);
            QCOMPARE(PlanBadge::ink(BillingStatus::Level::warning, t), t.orange);
            // rgb() ignores transparency, so the hue and the alpha of the outline are checked
            // separately. The ink is compared whole.
            QCOMPARE(PlanBadge::outline(BillingStatus::Level::warning, t).rgb(), t.orange.rgb());
            // QColor stores alpha as an integer, so 0.5 cannot be expected back exactly.
            QVERIFY(std::fabs(PlanBadge::outline(BillingStatus::Level::warning, t).alphaF() - 0.5) < 0.01);
            QCOMPARE(PlanBadge::ink(BillingStatus::Level::alarm, t), t.danger);
            QCOMPARE(PlanBadge::outline(BillingStatus::Level::alarm, t).rgb(), t.danger.rgb());
            QVERIFY(std::fabs(PlanBadge::outline(BillingStatus::Level::alarm, t).alphaF() - 0.45) < 0.01);
        }
    }

    void groupTitleCapitals()
    {
        // Mixed Cyrillic and Latin text, because an account heading joins a title with an email
        // and both parts must be capitalised.
        GroupTitle title(u"Основной (Owner@Example.ru)"_s);
        QCOMPARE(title.shownText(), u"ОСНОВНОЙ (OWNER@EXAMPLE.RU)"_s);
    }

    //! The panel against the console: it shows what the store holds, and re-measuring asks the
    //! console for fresh figures and turns its arrow until they are in.
    void panelRemeasures()
    {
        test::ShellFixture f;
        QJsonObject usage = console::ScriptedChat::usage();
        // The handler holds usage by reference, so the edits further down become the console's
        // next answer without setting a new route.
        f.console.route("GET", u"/api/usage"_s, [&usage](const RecordedRequest&) { return Response::json(usage); });
        f.console.route("GET", u"/api/spend"_s, [](const RecordedRequest&) { return Response::json(spendAnswer()); });
        auto* panel = f.show(std::make_unique<LimitsPanel>(f.store.get(), true), true, {344, 300});

        QCOMPARE(texts(panel, u"limitsEmpty"_s), QStringList{u"Лимиты ещё не замерены."_s});
        // Without a usage snapshot there is no button, so measureButton() may return null and has
        // to be checked before use.
        QVERIFY(!panel->measureButton());

        {
            QCoro::Task<void> first = f.store->refreshUsage(false);
            // Usage and spend come from separate routes, so both must have arrived before the test
            // goes on.
            QVERIFY(f.until([&] { return f.store->usage().has_value() && f.store->spend().has_value(); }));
        }
        // A separate wait, since the one above looks at the store and says nothing about whether
        // the panel has its labels yet.
        QVERIFY(f.until([&] { return texts(panel, u"limitPercent"_s).size() == 2; }));
        QCOMPARE(texts(panel, u"limitTitle"_s), (QStringList{u"Окно 5 часов"_s, u"Неделя"_s}));
        QCOMPARE(texts(panel, u"limitPercent"_s), (QStringList{u"42% израсходовано"_s, u"71% израсходовано"_s}));
        // value(0) gives an empty string when there is no label, so the check fails instead of
        // reading past the list. Only the ending is compared; the time of measurement is left out.
        QVERIFY(texts(panel, u"limitsMeasured"_s).value(0).endsWith(u" · упирается в недельное окно Claude"_s));
        QVERIFY(texts(panel, u"limitsEmpty"_s).isEmpty());

        // 0.9 becomes 90 percent, above the alarm limit of 85, which the check for a red bar below
        // relies on.
        usage[u"fiveHour"_s] = QJsonObject{{u"utilization"_s, 0.9}, {u"resetAt"_s, moscow(16, 0)}, {u"status"_s, u"allowed"_s}};
        usage[u"representativeClaim"_s] = u"five_hour"_s;
        // Drops the requests of the first load, so the count below covers the re-measurement
        // alone.
        f.console.clearRequests();
        SpinButton* button = panel->measureButton();
        QVERIFY(button);
        QCOMPARE(button->toolTip(), u"Замерить заново"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // Checked straight after the click with no wait in between: measuring has to start within
        // the click itself, before any reply can arrive.
        QVERIFY(panel->measuring());
        QVERIFY(button->spinning());
        QVERIFY(f.console.waitForRequest([](const RecordedRequest& r) { return r.rawPath == "/api/usage"; }));
        QVERIFY(f.until([&] { return !panel->measuring(); }));
        // One request for usage and one for spend, and the loop requires fresh=1 on both.
        QCOMPARE(f.console.requests().size(), 2);
        for (const RecordedRequest& r : f.console.requests())
            QCOMPARE(r.queryValue("fresh"), u"1"_s);
        QVERIFY(f.until([&] { return texts(panel, u"limitPercent"_s).value(0) == u"90% израсходовано"_s; }));
        // Asks the panel for its button again rather than using the earlier pointer, so the check
        // holds even if the button was rebuilt with the new figures.
        QVERIFY(panel->measureButton() && !panel->measureButton()->spinning());
        const QList<LimitBar*> bars = panel->findChildren<LimitBar*>();
        // findChildren also returns hidden bars, so only a visible one counts as proof of the
        // alarm.
        QVERIFY(std::any_of(bars.begin(), bars.end(), [](const LimitBar* b) { return b->isVisible() && b->alarming(); }));
        QVERIFY(texts(panel, u"limitsMeasured"_s).value(0).endsWith(u" · упирается в пятичасовое окно Claude"_s));
    }

    //! A failed measurement leaves the figures in place and still stops the arrow.
    void panelKeepsFiguresOnFailure()
    {
        test::ShellFixture f;
        f.console.route("GET", u"/api/spend"_s, [](const RecordedRequest&) { return Response::json(spendAnswer()); });
        auto* panel = f.show(std::make_unique<LimitsPanel>(f.store.get(), false), true, {344, 300});
        // The second constructor argument is false here, which leaves the heading out.
        QVERIFY(!panel->findChild<QWidget*>(u"limitsHeading"_s));
        {
            QCoro::Task<void> first = f.store->refreshUsage(false);
            // No usage route is set before this point, so 42 and 71 come from the fixture's own
            // answer. They must be on screen before the failure is set up.
            QVERIFY(f.until([&] { return texts(panel, u"limitPercent"_s).size() == 2; }));
        }
        // From here on usage answers 503 while spend still succeeds, so one half of the
        // measurement fails.
        f.console.route("GET", u"/api/usage"_s, [](const RecordedRequest&) { return Response::error(503, u"down"_s); });
        QTest::mouseClick(panel->measureButton(), Qt::LeftButton);
        QVERIFY(f.until([&] { return !panel->measuring(); }));
        QCOMPARE(texts(panel, u"limitPercent"_s), (QStringList{u"42% израсходовано"_s, u"71% израсходовано"_s}));
        QVERIFY(!panel->measureButton()->spinning());
    }

    //! Screenshots of the accounts form and the Claude form, in both appearances.
    void panelShots()
    {
        // A fresh fixture for each appearance, so the second picture does not start from figures
        // loaded for the first.
        for (bool dark : {true, false}) {
            test::ShellFixture f;
            const QJsonArray accounts{
                QJsonObject{{u"id"_s, u"a"_s}, {u"title"_s, u"Основной"_s}, {u"email"_s, u"owner@example.ru"_s},
                            {u"note"_s, u""_s},
                            {u"windows"_s, QJsonArray{QJsonObject{{u"seconds"_s, 18000}, {u"usedPercent"_s, 42},
                                                                  {u"resetAt"_s, console::ScriptedChat::startTs}},
                                                      QJsonObject{{u"seconds"_s, 604800}, {u"usedPercent"_s, 91}}}}},
                QJsonObject{{u"id"_s, u"b"_s}, {u"title"_s, u"Запасной"_s}, {u"note"_s, u"Подписка не подключена к консоли"_s},
                            {u"windows"_s, QJsonArray{}}}};
            f.console.route("GET", u"/api/spend"_s,
                            [accounts](const RecordedRequest&) { return Response::json(spendAnswer(accounts)); });
            auto* panel = f.show(std::make_unique<LimitsPanel>(f.store.get(), true), dark, {344, 420});
            QCoro::Task<void> first = f.store->refreshUsage(false);
            // The button shows that a usage snapshot is there, and the second condition that the
            // accounts have arrived; the picture needs both.
            QVERIFY(f.until([&] { return panel->measureButton() != nullptr && f.store->spend().has_value(); }));
            // Exactly one note is expected: the first account has windows and an empty note, the
            // second has a note and no windows.
            QVERIFY(f.until([&] { return texts(panel, u"limitsNote"_s).size() == 1; }));
            // The height is known only once the rows exist. Events are processed afterwards so
            // that the new size is laid out before the picture is taken.
            panel->resize(344, panel->sizeHint().height());
            QCoreApplication::processEvents();
            test::saveShot(panel, dark ? u"limits-accounts-dark"_s : u"limits-accounts-light"_s);
        }
    }
};

} // namespace zuvex

// Creates the application object these widget tests need and runs the slots of TestLimits.
QTEST_MAIN(zuvex::TestLimits)
#include "tst_limits.moc"
