/*
 * Checks the text and ordering rules behind the project navigator without building a widget or
 * contacting a server: route identity, drag-to-reorder, chat previews, task captions, byte sizes
 * and short dates. Tables drive most of it: Qt Test runs a slot named with the suffix _data first,
 * then runs the matching slot once per row, and QFETCH reads the columns by name and type. The
 * date checks pass kNow in instead of reading the clock, so their expected texts stay fixed. The
 * reorder tests share one pattern: a ReorderState holds the dragged id and the marker, and
 * ReorderDrop objects for single cards read and change it.
 */
#include "App/Kit/SizeDateText.h"
#include "App/Projects/NavigatorText.h"
#include "App/Projects/ProjectRoute.h"
#include "App/Projects/Reorderable.h"
#include "App/Session/DealText.h"
#include "App/Session/FeedRowText.h"

#include <QSet>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Tests run in Europe/Moscow (UTC+3, no summer time).
const QDateTime kNow(QDate(2026, 12, 19), QTime(15, 30));

// Timestamps travel as milliseconds since the epoch in a double, which holds present-day values
// exactly because they are far below 2^53.
double millis(const QDateTime& at)
{
    return double(at.toMSecsSinceEpoch());
}

} // namespace

class TestNavigatorLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two routes are equal only if both the kind and the ids agree: docs and explorer of "a"
    // differ, and so do the "tasks" folders of "a" and "b".
    void routes()
    {
        QCOMPARE(ProjectRoute::project(u"a"_s), ProjectRoute::project(u"a"_s));
        QVERIFY(ProjectRoute::folder(u"a"_s, u"tasks"_s) != ProjectRoute::folder(u"b"_s, u"tasks"_s));
        QVERIFY(ProjectRoute::docs(u"a"_s) != ProjectRoute::explorer(u"a"_s));
        QVERIFY(ProjectRoute::project(u"a"_s) != ProjectRoute::docs(u"a"_s));
        // Four routes go in and three stay, because the repeated project route collapses. That
        // needs qHash to agree with operator==: equal routes with different hashes could both stay
        // in the set.
        const QSet<ProjectRoute> set{ProjectRoute::project(u"a"_s), ProjectRoute::project(u"a"_s),
                                     ProjectRoute::folder(u"a"_s, u"tasks"_s), ProjectRoute::folder(u"b"_s, u"tasks"_s)};
        QCOMPARE(set.size(), 3);
        ChatOpenedAction none;
        none.run(u"any"_s); // the default does nothing and needs nothing installed
    }

    // ---- drag-to-reorder

    void landingSide_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("after");
        QTest::newRow("upper half") << 10.0 << 60.0 << false;
        // The comparison is strict. With a height of 60 the middle is 30, so y = 30 still lands
        // before the card and y = 31 lands after it.
        QTest::newRow("exactly half is before") << 30.0 << 60.0 << false;
        QTest::newRow("just below half") << 31.0 << 60.0 << true;
        // A height of 1.0 puts the middle at 0.5, so 0.6 counts as the lower half while 0.5 in the
        // next row does not.
        QTest::newRow("unmeasured card") << 0.6 << 1.0 << true;
        QTest::newRow("unmeasured card, top") << 0.5 << 1.0 << false;
    }
    void landingSide()
    {
        QFETCH(double, y);
        QFETCH(double, height);
        QFETCH(bool, after);
        QCOMPARE(ReorderDrop::landsAfter(y, height), after);
    }

    // The target is card "c" with a height of 60 in each row, so y = 10 means before it and y = 31
    // means after it.
    void dropOperations_data()
    {
        QTest::addColumn<QString>("dragging"); // null: none
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("moved"); // "id:after", empty when move is not called
        QTest::newRow("other card, upper half") << u"a"_s << true << 10.0 << true << u"a:0"_s;
        QTest::newRow("other card, lower half") << u"a"_s << true << 31.0 << true << u"a:1"_s;
        QTest::newRow("onto itself") << u"c"_s << true << 10.0 << false << QString();
        QTest::newRow("nothing dragged from this list") << QString() << true << 10.0 << false << QString();
        QTest::newRow("disabled card") << u"a"_s << false << 10.0 << false << QString();
    }
    void dropOperations()
    {
        QFETCH(QString, dragging);
        QFETCH(bool, enabled);
        QFETCH(double, y);
        QFETCH(bool, valid);
        QFETCH(QString, moved);
        ReorderState state;
        // A null id leaves the state as constructed, with no drag in progress, which is how a drag
        // that began elsewhere looks to this list.
        if (!dragging.isNull())
            state.setDragging(dragging);
        QString seen;
        // The callback records its arguments as text. If it is never called, seen stays null, and
        // that compares equal to the empty string the refusing rows expect.
        ReorderDrop drop(u"c"_s, 60, &state, enabled, [&](const QString& id, bool after) {
            seen = id + u':' + QString::number(int(after));
        });
        QCOMPARE(drop.validateDrop(), valid);
        drop.dropEntered(y);
        // Entering a card that refuses the drop must not set a marker, so the marker's presence
        // follows valid exactly.
        QCOMPARE(state.marker().has_value(), valid);
        if (valid)
            QCOMPARE(*state.marker(), (ReorderMarker{u"c"_s, y > 30}));
        // A disabled card refuses in validateDrop; the platform then performs no drop on it.
        if (enabled) {
            QCOMPARE(drop.performDrop(y), valid);
            QCOMPARE(seen, moved);
            // The drag ends even when the drop is refused: in the "onto itself" row performDrop
            // returns false, yet the dragged id "c" has to be gone afterwards.
            QVERIFY(!state.dragging());
            QVERIFY(!state.marker());
        }
    }

    // Enter and exit events of neighbouring cards can come in either order. The state has one
    // marker for the whole list, so a card may clear it on exit only while it still names that
    // card.
    void markerPassesBetweenCards()
    {
        ReorderState state;
        state.setDragging(u"x"_s);
        // Nothing is dropped in this test, so both cards get an empty callback. Their height of 40
        // puts the middle at 20: y = 35 marks after, y = 5 marks before.
        ReorderDrop a(u"a"_s, 40, &state, true, {});
        ReorderDrop b(u"b"_s, 40, &state, true, {});
        // A's exit first, then B's entry.
        a.dropEntered(5);
        a.dropExited();
        QVERIFY(!state.marker());
        b.dropEntered(35);
        QCOMPARE(state.marker(), (ReorderMarker{u"b"_s, true}));
        // B's entry before A's exit: A leaves B's marker alone.
        a.dropEntered(5);
        b.dropEntered(5);
        a.dropExited();
        QCOMPARE(state.marker(), (ReorderMarker{u"b"_s, false}));
        // A disabled card's exit still clears a marker naming it.
        state.setMarker(ReorderMarker{u"d"_s, false});
        // The exit looks at whose id the marker holds and not at the enabled flag. Otherwise a
        // card disabled in mid-drag would leave its marker on screen.
        ReorderDrop(u"d"_s, 40, &state, false, {}).dropExited();
        QVERIFY(!state.marker());
    }

    void dragText()
    {
        QCOMPARE(reorderDragText(u"project"_s, u"zuvex"_s), u"project:zuvex"_s);
        // The id goes in unescaped, so only the first colon separates the kind from the id:
        // "chat:a:b" is kind "chat" and id "a:b".
        QCOMPARE(reorderDragText(u"chat"_s, u"a:b"_s), u"chat:a:b"_s);
    }

    void reordered_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QStringList>("expected"); // empty: nothing to save
        const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("third onto upper half of first") << abc << u"c"_s << u"a"_s << false
                                                        << QStringList{u"c"_s, u"a"_s, u"b"_s};
        QTest::newRow("first after the last") << abc << u"a"_s << u"c"_s << true
                                              << QStringList{u"b"_s, u"c"_s, u"a"_s};
        // An unchanged order is still returned as a list. Taking "b" out leaves a, c, and putting
        // it back after "a" gives a, b, c again.
        QTest::newRow("onto the lower half of the card above: same order")
            << abc << u"b"_s << u"a"_s << true << abc;
        QTest::newRow("onto itself") << abc << u"b"_s << u"b"_s << true << QStringList();
        // The list can change while a card is being dragged. If either id is no longer in it,
        // there is no result instead of a guessed position.
        QTest::newRow("dragged id gone") << abc << u"x"_s << u"a"_s << false << QStringList();
        QTest::newRow("target gone") << abc << u"a"_s << u"x"_s << false << QStringList();
    }
    void reordered()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, after);
        QFETCH(QStringList, expected);
        const std::optional<QList<QString>> out = reorderedIds(ids, dragged, target, after);
        // An empty expected list stands for std::nullopt, so a row cannot express a result that is
        // present but empty.
        QCOMPARE(out.has_value(), !expected.isEmpty());
        if (out)
            QCOMPARE(*out, expected);
    }

    void preview_data()
    {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bold, underscores, code") << u"Готово: **тесты** прошли, __всё__ в `npm test`"_s
                                                 << u"Готово: тесты прошли, всё в npm test"_s;
        // Longer heading marks have to go before shorter ones. Removing "# " first would turn
        // "#### Итог" into "###Итог", which no later step would match.
        QTest::newRow("heading levels") << u"#### Итог\n### Шаги\n## План\n# Цель"_s << u"Итог Шаги План Цель"_s;
        // The longest mark is four hashes and a space. It matches from the second hash on, so the
        // first one is left in the text.
        QTest::newRow("five hashes keep one") << u"##### Пять"_s << u"#Пять"_s;
        QTest::newRow("marker inside a line joins words") << u"слово# другое"_s << u"словодругое"_s;
        QTest::newRow("two lines become one") << u"первая\nвторая"_s << u"первая вторая"_s;
        QTest::newRow("only marks") << u"**__`# ## ### #### \n  \n"_s << QString();
        QTest::newRow("carriage return stays") << u"раз\r\nдва"_s << u"раз\r два"_s;
        QTest::newRow("tabs and no-break spaces trimmed") << u"\t\u00A0текст\u2003\t"_s << u"текст"_s;
        // The trimming is narrower than QString::trimmed(), which would also take the carriage
        // return away.
        QTest::newRow("trailing carriage return not trimmed") << u"текст\r"_s << u"текст\r"_s;
        QTest::newRow("bold removed before code") << u"`**`"_s << QString();
    }
    void preview()
    {
        QFETCH(QString, preview);
        QFETCH(QString, expected);
        QCOMPARE(chatPreviewText(preview), expected);
    }

    void posted_data()
    {
        QTest::addColumn<std::optional<QString>>("author");
        QTest::addColumn<double>("createdAt");
        QTest::addColumn<QString>("expected");
        const double minuteAgo = millis(kNow.addSecs(-60));
        // The expected caption is built with relativeDateText, so these rows test the wording
        // around the date. The check below pins the one part they rely on, that a minute before
        // kNow is still today.
        const QString today = relativeDateText(kNow.addSecs(-60), kNow);
        QVERIFY(today.startsWith(u"сегодня, "_s));
        QTest::newRow("author") << std::optional<QString>(u"Вельмира"_s) << minuteAgo
                                << u"поставил: Вельмира · "_s + today;
        QTest::newRow("no author") << std::optional<QString>() << minuteAgo << u"поставлено · "_s + today;
        QTest::newRow("empty author") << std::optional<QString>(u""_s) << minuteAgo << u"поставлено · "_s + today;
        // The author is tested for emptiness without trimming. Two spaces therefore give four in a
        // row: one after the colon, the two of the name and one before the dot.
        QTest::newRow("spaces count as an author") << std::optional<QString>(u"  "_s) << minuteAgo
                                                   << u"поставил:    · "_s + today;
        QTest::newRow("yesterday") << std::optional<QString>() << millis(kNow.addDays(-1))
                                   << u"поставлено · вчера, 15:30"_s;
    }
    void posted()
    {
        QFETCH(std::optional<QString>, author);
        QFETCH(double, createdAt);
        QFETCH(QString, expected);
        ProjectTask task;
        task.createdAt = createdAt;
        task.author = author;
        QCOMPARE(taskPostedText(task, kNow), expected);
    }

    void byteSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << u"0 Б"_s;
        QTest::newRow("negative") << qint64(-5) << u"-5 Б"_s;
        QTest::newRow("1024") << qint64(1024) << u"1024 Б"_s;
        // The unit changes only above the limit: 1024 stays in bytes and 1025 becomes 1 КБ.
        // Kilobytes are shown whole and megabytes with one decimal.
        QTest::newRow("1025") << qint64(1025) << u"1 КБ"_s;
        QTest::newRow("1048576") << qint64(1048576) << u"1024 КБ"_s;
        QTest::newRow("1048577") << qint64(1048577) << u"1.0 МБ"_s;
        QTest::newRow("1572864") << qint64(1572864) << u"1.5 МБ"_s;
        // The largest qint64 is 2^63 - 1. Divided by 2^20 it rounds to 2^43, which is
        // 8796093022208.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << u"8796093022208.0 МБ"_s;
    }
    void byteSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        // The process's C locale may write a comma; the text keeps a point.
        const char* previous = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
        Q_UNUSED(previous);
        QCOMPARE(byteSizeText(bytes), expected);
        std::setlocale(LC_NUMERIC, "C");
    }

    void shortDate_data()
    {
        QTest::addColumn<double>("millis");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << QString();
        QTest::newRow("negative") << -1000.0 << QString();
        // A test for values of zero or less does not catch NaN, since every ordered comparison
        // with it is false.
        QTest::newRow("not a number") << std::nan("") << QString();
        QTest::newRow("earlier today: time only") << millis(QDateTime(QDate(2026, 12, 19), QTime(9, 5)))
                                                  << u"09:05"_s;
        QTest::newRow("today just after midnight") << millis(QDateTime(QDate(2026, 12, 19), QTime(0, 1)))
                                                   << u"00:01"_s;
        // The calendar day decides, not the elapsed time: 23:59 the day before is less than 16
        // hours before kNow and still shows as a date.
        QTest::newRow("yesterday: day and month") << millis(QDateTime(QDate(2026, 12, 18), QTime(23, 59)))
                                                  << u"18 дек."_s;
        // Today means the same year as well as the same day and month, so this row shows the date
        // and not 15:00.
        QTest::newRow("same day another year, no year") << millis(QDateTime(QDate(2025, 12, 19), QTime(15, 0)))
                                                        << u"19 дек."_s;
        // 1e300 is finite and positive but does not fit a 64-bit millisecond count, so it must be
        // rejected before any conversion to an integer.
        QTest::newRow("beyond any date") << 1e300 << QString();
    }
    void shortDate()
    {
        QFETCH(double, millis);
        QFETCH(QString, expected);
        QCOMPARE(shortDateText(millis, kNow), expected);
    }
};

} // namespace zuvex

// The test class is declared in a .cpp, so the moc output has to be included after it. Without it
// the Q_OBJECT members are undefined and Qt Test cannot find the slots.
QTEST_MAIN(zuvex::TestNavigatorLogic)
#include "tst_navigator_logic.moc"
