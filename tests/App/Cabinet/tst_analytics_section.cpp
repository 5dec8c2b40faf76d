/*
 * Checks how usage counts become text, rows, day labels and shares, then how the analytics section
 * shows them. The first tests call the parsing and arithmetic directly, with tables of awkward
 * input. The later ones put JSON into the fixture's `desk`, show the section, wait for settled()
 * and read the bars back from the widget tree. The order matters there: data and faults go in
 * before show(), and widgets are read after the wait.
 */
#include "AccountFixture.h"
#include "App/Cabinet/AnalyticsSection.h"
#include "App/Kit/CountText.h"
#include "App/Kit/KitLabel.h"
#include "support/TestSupport.h"
#include "tools/console/HttpFault.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

using Fixture = test::AccountFixture<AnalyticsSection>;

// Noon on a Saturday. The day tests count from this moment, and week() hands it to the section so
// that 19 December is highlighted whatever the real date.
const QDateTime kNow(QDate(2026, 12, 19), QTime(12, 0));

// Flattens rows to "label=count", so one list comparison checks labels, counts and order together.
QStringList shown(const QList<UsageRow>& rows)
{
    QStringList out;
    for (const UsageRow& r : rows)
        out << r.label + u'=' + QString::number(r.count);
    return out;
}

//! The bars of one block as "title|caption|detail", a "*" before a highlighted title.
QStringList bars(const Fixture& f, const QString& block)
{
    QStringList out;
    // findChildren() walks the widget tree, so the strings come out in the order the bars stand
    // among their parent's children. The tests rely on this to check sorting.
    for (QWidget* bar : f.find(block)->findChildren<QWidget*>(u"usageBar"_s)) {
        // A bar must have a title and a caption, as both are used without a null check. The detail
        // alone may be missing.
        auto* title = bar->findChild<KitLabel*>(u"barTitle"_s);
        // The highlight is read from the font weight, so a change of that weight in the section
        // has to be made here too.
        const bool highlighted = title->font().weight() == QFont::DemiBold;
        QString line = (highlighted ? u"*"_s : QString()) + title->text() + u'|'
                     + bar->findChild<KitLabel*>(u"barCaption"_s)->text();
        if (auto* detail = bar->findChild<KitLabel*>(u"barDetail"_s))
            line += u'|' + detail->text();
        out << line;
    }
    return out;
}

// The key of the label is a parameter because the parser accepts several: the tests pass "date",
// "project" and "name".
QJsonObject row(const char* labelKey, const QString& label, qint64 out)
{
    return QJsonObject{{QString::fromLatin1(labelKey), label}, {u"out"_s, out}};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot it is named after, which then runs once per row.
class TestAnalyticsSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countText_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        // 999500 / 1000 is 999.5, which rounds up to 1000. The unit is chosen from the count
        // before rounding, so the text does not jump to millions.
        QTest::newRow("999500 stays in thousands") << qint64(999500) << u"1000 тыс."_s;
        QTest::newRow("minus five") << qint64(-5) << u"-5"_s;
        // This value has no positive counterpart in 64 bits, so negating it would overflow.
        // Negative counts are expected as plain digits, without grouping or a unit.
        QTest::newRow("the smallest count") << std::numeric_limits<qint64>::min() << u"-9223372036854775808"_s;
        // Divided by a million this is 9223372036854.775807, cut to two decimals as ,78. The
        // groups are parted by no-break spaces.
        QTest::newRow("the largest count") << std::numeric_limits<qint64>::max() << u"9\u00a0223\u00a0372\u00a0036\u00a0854,78 млн"_s;
    }
    void countText()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(compactCountText(n), expected);
    }

    void rows_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        // The null string stands for a field that is absent from the answer; rows() turns it into
        // an empty optional instead of parsing it.
        QTest::newRow("missing") << QString() << QStringList{};
        QTest::newRow("not a list") << uR"({"date":"12-01","out":5})"_s << QStringList{};
        QTest::newRow("out over tokens") << uR"([{"date":"d","out":5,"tokens":9}])"_s << QStringList{u"d=5"_s};
        // A word is no number, so the count falls back to "tokens". The row above shows that a
        // usable "out" wins over it.
        QTest::newRow("a word in out takes tokens") << uR"([{"date":"d","out":"много","tokens":9}])"_s
                                                    << QStringList{u"d=9"_s};
        QTest::newRow("a fraction truncates") << uR"([{"date":"d","out":12.9}])"_s << QStringList{u"d=12"_s};
        QTest::newRow("a numeric text") << uR"([{"date":"d","out":"300"}])"_s << QStringList{u"d=300"_s};
        QTest::newRow("a flag") << uR"([{"date":"d","out":true}])"_s << QStringList{u"d=1"_s};
        QTest::newRow("negative kept") << uR"([{"date":"d","out":-7}])"_s << QStringList{u"d=-7"_s};
        // 1e30 does not fit in 64 bits and counts as no value at all, so "tokens" is used. With no
        // "tokens" to turn to, as in the next row, the whole row is dropped.
        QTest::newRow("too large reads as absent") << uR"([{"date":"d","out":1e30,"tokens":4}])"_s
                                                   << QStringList{u"d=4"_s};
        QTest::newRow("too large and nothing else") << uR"([{"date":"d","out":-1e19}])"_s << QStringList{};
        QTest::newRow("project over name") << uR"([{"name":"n","project":"p","out":1}])"_s << QStringList{u"p=1"_s};
        QTest::newRow("date over project") << uR"([{"project":"p","date":"d","out":1}])"_s << QStringList{u"d=1"_s};
        QTest::newRow("day last") << uR"([{"day":"y","out":1}])"_s << QStringList{u"y=1"_s};
        QTest::newRow("a numeric label") << uR"([{"date":20261201,"out":1}])"_s << QStringList{u"20261201=1"_s};
        // Of six entries two survive. The others lack a label, lack a count, have an object for a
        // label, or are not objects at all.
        QTest::newRow("dropped rows, order kept")
            << uR"([{"date":"a","out":1},{"out":2},{"date":"c"},{"date":{"x":1},"out":3},"x",{"date":"e","out":5}])"_s
            << QStringList{u"a=1"_s, u"e=5"_s};
    }
    void rows()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        std::optional<JSONValue> value;
        // Tests for null, not for empty: this is what keeps the "missing" row apart from real
        // JSON.
        if (!json.isNull())
            value = json::decode<JSONValue>(test::parseJson(json.toUtf8()));
        QCOMPARE(shown(usageRows(value)), expected);
    }

    void days_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("today");
        QTest::newRow("full date") << u"2025-12-15"_s << kNow << u"пн, 15 дек."_s << false;
        QTest::newRow("today") << u"2026-12-19"_s << kNow << u"сб, 19 дек."_s << true;
        // Without a year the current one is assumed, unless that puts the day too far ahead, as
        // two rows further down show.
        QTest::newRow("month and day") << u"12-13"_s << kNow << u"вс, 13 дек."_s << false;
        QTest::newRow("with dots") << u"12.19"_s << kNow << u"сб, 19 дек."_s << true;
        // One day ahead is still taken as this year. Two days ahead, 12-21, becomes 21 December
        // 2025, which the expected Sunday proves: in 2026 that day is a Monday.
        QTest::newRow("tomorrow stays") << u"12-20"_s << kNow << u"вс, 20 дек."_s << false;
        QTest::newRow("later means last year") << u"12-21"_s << kNow << u"вс, 21 дек."_s << false;
        QTest::newRow("december read in january")
            << u"12-31"_s << QDateTime(QDate(2027, 1, 3), QTime(9, 0)) << u"чт, 31 дек."_s << false;
        // Month 13 of 2026 becomes January 2027, whose first day is a Friday. The 30th of February
        // likewise runs on to 2 March.
        QTest::newRow("month 13 carries over") << u"2026-13-01"_s << kNow << u"пт, 1 янв."_s << false;
        QTest::newRow("day 30 of february carries over") << u"2026-02-30"_s << kNow << u"пн, 2 мар."_s << false;
        QTest::newRow("no numbers") << u"вчера"_s << kNow << u"вчера"_s << false;
        QTest::newRow("four numbers") << u"2026-12-19-1"_s << kNow << u"2026-12-19-1"_s << false;
        QTest::newRow("one number") << u"19"_s << kNow << u"19"_s << false;
        QTest::newRow("words dropped") << u"Dec-2026-12-19"_s << kNow << u"сб, 19 дек."_s << true;
        // The year fits in 64 bits but makes no calendar date, so the text comes back untouched
        // and is not today.
        QTest::newRow("beyond the calendar") << u"99999999999-1-1"_s << kNow << u"99999999999-1-1"_s << false;
        QTest::newRow("beyond 64 bits") << u"2026-12-99999999999999999999"_s << kNow
                                         << u"2026-12-99999999999999999999"_s << false;
    }
    void days()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, now);
        QFETCH(QString, label);
        QFETCH(bool, today);
        QCOMPARE(dayLabel(text, now), (DayLabel{label, today}));
    }

    void shares_data()
    {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QStringList>("percents");
        QTest::newRow("thirds need not add up") << QList<qint64>{1, 1, 1} << QStringList{u"33%"_s, u"33%"_s, u"33%"_s};
        // 1/8 is 12.5% and 7/8 is 87.5%. Both halves round up, so the shares add to 101%.
        QTest::newRow("halves away from zero") << QList<qint64>{1, 7} << QStringList{u"13%"_s, u"88%"_s};
        QTest::newRow("nothing at all") << QList<qint64>{0, 0} << QStringList{u"0%"_s, u"0%"_s};
        // The sum stops at the largest 64-bit value instead of wrapping, so either count divided
        // by it gives 100%.
        QTest::newRow("a sum past 64 bits saturates")
            << QList<qint64>{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()}
            << QStringList{u"100%"_s, u"100%"_s};
        // 5 - 10 is -5, and a sum below one is replaced by one as the divisor: 5 / 1 is 500% and
        // -10 / 1 is -1000%. The same rule turns the zero sum above into 0%.
        QTest::newRow("a negative sum counts as one") << QList<qint64>{5, -10}
                                                      << QStringList{u"500%"_s, u"-1000%"_s};
    }
    void shares()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(QStringList, percents);
        QList<UsageRow> rows;
        for (qint64 c : counts)
            rows.append({u"p"_s, c});
        const UsageTotals totals = UsageTotals::of(rows);
        QStringList got;
        for (qint64 c : counts)
            got << UsageTotals::percentText(totals.ofSum(c));
        QCOMPARE(got, percents);
    }

    void totals()
    {
        const qint64 big = std::numeric_limits<qint64>::max();
        QCOMPARE(UsageTotals::of({{u"a"_s, big}, {u"b"_s, 1}}).sum, big);
        // Saturation works at the lower end too: the smallest value minus one stays the smallest.
        QCOMPARE(UsageTotals::of({{u"a"_s, std::numeric_limits<qint64>::min()}, {u"b"_s, -1}}).sum,
                 std::numeric_limits<qint64>::min());
        // The largest count is at least one, even for no rows or negative ones, so ofLargest() has
        // no zero to divide by.
        QCOMPARE(UsageTotals::of({}).largest, qint64(1));
        QCOMPARE(UsageTotals::of({{u"a"_s, -4}}).largest, qint64(1));
        QCOMPARE(UsageTotals::of({{u"a"_s, 40}, {u"b"_s, 10}}).ofLargest(10), 0.25);
        // A share too big for 64 bits is held at the largest value before it is written out.
        QCOMPARE(UsageTotals::percentText(1e300), u"9223372036854775807%"_s);
    }

    void order()
    {
        // Equal counts keep their incoming order: b before d, a before c. The sort has to be
        // stable.
        const QList<UsageRow> sorted = AnalyticsState::byCount({{u"a"_s, 1}, {u"b"_s, 5}, {u"c"_s, 1}, {u"d"_s, 5}});
        QCOMPARE(shown(sorted), (QStringList{u"b=5"_s, u"d=5"_s, u"a=1"_s, u"c=1"_s}));
    }

    // ---- against the console

    void week()
    {
        Fixture f;
        QJsonArray days;
        days << row("date", u"2026-12-17"_s, 1250000) << row("date", u"2026-12-18"_s, 0)
             << row("date", u"2026-12-19"_s, 340000);
        // The projects go in with the smaller first, so the expected order below proves that the
        // section sorts them. Days are expected in the order given.
        f.desk->analytics = QJsonObject{
            {u"days"_s, days},
            {u"projects"_s, QJsonArray{row("project", u"Телеграм-бот"_s, 100), row("project", u"Сайт магазина"_s, 300)}}};
        f.show();
        f.section->setNow([] { return kNow; });
        QVERIFY(f.settled());
        QCOMPARE(bars(f, u"daysBlock"_s),
                 (QStringList{u"чт, 17 дек.|1,25 млн"_s, u"пт, 18 дек.|0"_s, u"*сб, 19 дек.|340 тыс."_s}));
        // 1250000 + 0 + 340000 is 1590000, shown as 1,59 млн.
        QCOMPARE(f.find<KitLabel>(u"weekTotal"_s)->text(), u"Всего за неделю: 1,59 млн"_s);
        // The shares are of the projects' own sum: 300 of 400 is 75%, 100 of 400 is 25%. The plain
        // count follows as the detail, which day bars do not have.
        QCOMPARE(bars(f, u"projectsBlock"_s),
                 (QStringList{u"Сайт магазина|75%|300"_s, u"Телеграм-бот|25%|100"_s}));
        QVERIFY(!f.visible(u"empty"_s));
        f.shot(u"analytics-dark"_s);
    }

    void weekLight()
    {
        Fixture f;
        QJsonArray days;
        // Seven days from 150000 up to 1050000, so the picture has captions in thousands and one
        // in millions. No clock is set here, and no bar text is compared.
        for (int d = 13; d <= 19; ++d)
            days << row("date", u"2026-12-%1"_s.arg(d), qint64(d - 12) * 150000);
        f.desk->analytics = QJsonObject{
            {u"days"_s, days},
            {u"projects"_s, QJsonArray{row("project", u"Отчёты для бухгалтерии и длинное имя проекта"_s, 90000),
                                       row("project", u"Сайт магазина"_s, 420000)}}};
        f.show(false, {980, 720});
        QVERIFY(f.settled());
        f.shot(u"analytics-light"_s);
    }

    void onlyProjects()
    {
        Fixture f;
        // A word in place of the day list reads as no days. That hides its own block and leaves
        // the projects alone.
        f.desk->analytics = QJsonObject{{u"days"_s, u"нет"_s}, {u"projects"_s, QJsonArray{row("name", u"p"_s, 5)}}};
        f.show();
        QVERIFY(f.settled());
        QVERIFY(!f.visible(u"daysBlock"_s));
        QVERIFY(f.visible(u"projectsBlock"_s));
        QVERIFY(!f.visible(u"empty"_s));
    }

    void nothingToShow_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("answer");
        QTest::newRow("not paired") << false << false << u"{}"_s;
        QTest::newRow("console fails") << true << true << u"{}"_s;
        // Valid JSON of the wrong shape must end in the same empty notice as a failure or an
        // unpaired account.
        QTest::newRow("not an object") << true << false << u"[1,2]"_s;
        QTest::newRow("empty lists") << true << false << uR"({"days":[],"projects":[]})"_s;
    }
    void nothingToShow()
    {
        QFETCH(bool, paired);
        QFETCH(bool, fails);
        QFETCH(QString, answer);
        Fixture f(paired);
        f.desk->analytics = test::parseJson(answer.toUtf8());
        // The fault goes in ahead of show(), because showing the section starts its first read.
        if (fails)
            f.console.addFault(HttpFault::route("GET", u"/api/old/analytics"_s).respond(Response::error(500, u"x"_s)));
        f.show();
        QVERIFY(f.settled());
        QVERIFY(f.visible(u"empty"_s));
        QVERIFY(!f.visible(u"daysBlock"_s));
        QVERIFY(!f.visible(u"projectsBlock"_s));
    }

    void failureKeepsLists()
    {
        Fixture f;
        f.desk->analytics = QJsonObject{{u"days"_s, QJsonArray{row("date", u"2026-12-19"_s, 10)}}};
        f.show();
        QVERIFY(f.settled());
        f.console.addFault(HttpFault::route("GET", u"/api/old/analytics"_s).respond(Response::error(500, u"x"_s)));
        // A second read by hand, now answered with an error. The day from the first read must stay
        // in the list and on screen.
        test::await(f.section->load());
        QCOMPARE(f.section->days().size(), 1);
        QVERIFY(f.visible(u"daysBlock"_s));
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::TestAnalyticsSection)
#include "tst_analytics_section.moc"
