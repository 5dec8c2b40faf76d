/*
 * Checks which notifications Notifier lets through to a notification center and what they contain,
 * with an in-memory center and preferences in place of the desktop's. The static decisions (quiet
 * hours, switches, muted projects) are called directly from data tables, while the posting tests
 * drive a live Notifier and read what reached the center. Posting finishes asynchronously, so
 * those tests either wait on the event loop or send a test notification as a fence and look at
 * what arrived before it. The clock and the session-to-project lookup are injected, which keeps
 * hours, identifiers and subtitles reproducible. A center that answers late covers notifications
 * withdrawn while they still wait for permission.
 */
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/State/Notifier.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

using Finish = SessionController::Finish;
using Attention = SessionController::Attention;

// A moment of a given local hour.
QDateTime atHour(int hour)
{
    // The half hour shows that rules count whole hours: hour 7 means 7:30 and is still quiet by
    // default, hour 22 means 22:30 and is not yet. The fixed date makes the epoch seconds inside
    // identifiers predictable.
    return QDateTime(QDate(2026, 3, 14), QTime(hour, 30));
}

// Stored preferences of a case: key → value; a QVariant() row leaves the key out.
using Stored = QVariantMap;

// Writes each value with the setter of its own type, so a case can deliberately put the wrong type
// under a key and check that the reader falls back to its default.
void store(Preferences& p, const Stored& values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        switch (it.value().typeId()) {
        case QMetaType::Bool:
            p.setBool(it.key(), it.value().toBool());
            break;
        // Plain literals such as 23 arrive as Int; both integer widths go through the one 64-bit
        // setter.
        case QMetaType::Int:
        case QMetaType::LongLong:
            p.setInt(it.key(), it.value().toLongLong());
            break;
        case QMetaType::QStringList:
            p.setStringList(it.key(), it.value().toStringList());
            break;
        // Strings land here, including u"false"_s, which is stored as text and not turned into a
        // bool.
        default:
            p.setString(it.key(), it.value().toString());
        }
    }
}

// The desktop takes its time to say whether notifications may show.
class SlowCenter final : public NotificationCenter
{
public:
    void setCategories(const QList<NotificationCategory>&) override {}
    // Suspends for 20 ms before answering, which leaves a window in which a caller can withdraw a
    // notification that has been requested but not yet added. The answer needs a running event
    // loop, because the wait ends on a timer.
    QCoro::Task<Authorization> authorization() override
    {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(20);
        co_await wait;
        co_return Authorization::authorized;
    }
    QCoro::Task<bool> requestAuthorization() override { co_return true; }
    QCoro::Task<void> add(NotificationRequest request) override
    {
        shown.append(std::move(request));
        co_return;
    }
    // Clears just what was already added. A request still suspended in authorization() is not in
    // the list, so dropping it is left to Notifier.
    void removeAll() override { shown.clear(); }
    void remove(const QString&) override {}

    QList<NotificationRequest> shown;
};

} // namespace

// Qt Test runs each private slot as a test, feeds it the rows of the slot with the same name plus
// _data, and calls init() before every row. No state carries over from one row to the next.
class tst_Notifier : public QObject
{
    Q_OBJECT

    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<MemoryNotificationCenter> m_center;
    // Declared after the preferences and the center because it is built from raw pointers to both;
    // members are destroyed in reverse order, so it goes first.
    std::unique_ptr<Notifier> m_notifier;
    // Hour reported by the injected clock. The clock reads it on each call, so a test can change
    // it at any point after init().
    int m_hour = 12;

    Notifier& notifier() { return *m_notifier; }
    MemoryNotificationCenter& center() { return *m_center; }

    // Posts the test notification after whatever was asked before and waits for it, so that
    // everything posted earlier has been delivered or dropped by then.
    QList<NotificationRequest> postedBeforeFence()
    {
        // The test notification passes at any hour and with every switch off, so it works as a
        // fence in the quiet-hours tests too. It does need a center that permits and accepts
        // posting, which is why the tests of denied permission wait in other ways.
        notifier().sendTest();
        // QTRY_VERIFY runs the event loop while it waits and leaves with a bare return on failure,
        // which a function returning a list can't contain; the lambda gives it a void function to
        // return from.
        [&] { QTRY_VERIFY(!center().posted.isEmpty() && center().posted.last().identifier.startsWith(u"test-"_s)); }();
        QList<NotificationRequest> before = center().posted;
        // Removes the fence from the copy alone; it stays in center().posted. A test that calls
        // this helper twice must clear that list in between, or the old fence would satisfy the
        // wait at once and the new notifications would not be waited for.
        before.removeLast();
        return before;
    }

private Q_SLOTS:
    void init()
    {
        m_prefs = Preferences::inMemory();
        m_center = std::make_unique<MemoryNotificationCenter>();
        m_notifier = std::make_unique<Notifier>(m_center.get(), m_prefs.get());
        m_hour = 12;
        // Captures this and not the hour, so later changes to m_hour take effect.
        m_notifier->setNow([this] { return atHour(m_hour); });
        // Session s1 belongs to project p1 and s2 to p2. Any other id, such as s9, has no project.
        m_notifier->setRouterWorkspace([](const QString& sessionId) -> std::optional<QString> {
            if (sessionId == u"s1"_s)
                return u"p1"_s;
            if (sessionId == u"s2"_s)
                return u"p2"_s;
            return std::nullopt;
        });
    }

    void quietHours_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("quiet");
        const Stored none;
        // Together these rows pin a default window that starts at 23, wraps past midnight and ends
        // before 8: 23:30, 0:30 and 7:30 are quiet, 8:30 and 22:30 are not.
        for (int h : {23, 0, 7})
            QTest::addRow("defaults, %d h", h) << none << h << true;
        for (int h : {8, 22})
            QTest::addRow("defaults, %d h", h) << none << h << false;
        // A window that doesn't cross midnight. The start hour belongs to it and the end hour does
        // not: 1:30 and 4:30 are quiet, 5:30 and 0:30 are not.
        const Stored oneToFive{{u"zuvex.notify.quietFrom"_s, 1}, {u"zuvex.notify.quietTo"_s, 5}};
        QTest::newRow("1-5, 1 h") << oneToFive << 1 << true;
        QTest::newRow("1-5, 4 h") << oneToFive << 4 << true;
        QTest::newRow("1-5, 5 h") << oneToFive << 5 << false;
        QTest::newRow("1-5, 0 h") << oneToFive << 0 << false;
        // Equal bounds mean an empty window, not a whole quiet day, so neither the hour itself nor
        // the one before it is quiet.
        const Stored same{{u"zuvex.notify.quietFrom"_s, 3}, {u"zuvex.notify.quietTo"_s, 3}};
        QTest::newRow("from = to, 3 h") << same << 3 << false;
        QTest::newRow("from = to, 2 h") << same << 2 << false;
        // Asked at 23, an hour the defaults call quiet, so the result can come from the switch
        // alone.
        QTest::newRow("switched off") << Stored{{u"zuvex.notify.quiet"_s, false}} << 23 << false;
        QTest::newRow("switch of another type counts on") << Stored{{u"zuvex.notify.quiet"_s, u"false"_s}} << 23 << true;
        // The text "10" is ignored and the start falls back to 23, while the valid end 12 is kept.
        // The window 23 to 12 contains 23; had "10" been read as a number, 10 to 12 would not.
        QTest::newRow("hour of another type falls back")
            << Stored{{u"zuvex.notify.quietFrom"_s, u"10"_s}, {u"zuvex.notify.quietTo"_s, 12}} << 23 << true;
        // With 20 to 30 taken as they are, 23 lies inside. Clamping the end to 23 would exclude
        // that hour, since the end is exclusive.
        QTest::newRow("hours outside 0..23 unclamped")
            << Stored{{u"zuvex.notify.quietFrom"_s, 20}, {u"zuvex.notify.quietTo"_s, 30}} << 23 << true;
    }

    void quietHours()
    {
        QFETCH(Stored, stored);
        QFETCH(int, hour);
        QFETCH(bool, quiet);
        // Must come before isQuiet(), which reads the preferences passed to it. The hour is passed
        // in as well, so the injected clock plays no part here.
        store(*m_prefs, stored);
        QCOMPARE(Notifier::isQuiet(atHour(hour), *m_prefs), quiet);
    }

    void gate_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("notify");
        const Stored none;
        // Mutes p1 only; the rows below pair it with p1, with p2 and with no project.
        const Stored muted{{u"zuvex.notify.mutedProjects"_s, QStringList{u"p1"_s}}};
        QTest::newRow("done by day") << none << u"done"_s << u"p1"_s << 12 << true;
        QTest::newRow("report, limit on by default") << none << u"limit"_s << QString() << 12 << true;
        QTest::newRow("steps off by default") << none << u"steps"_s << QString() << 12 << false;
        QTest::newRow("steps switched on") << Stored{{u"zuvex.notify.steps"_s, true}} << u"steps"_s << QString() << 12
                                           << true;
        QTest::newRow("done switched off") << Stored{{u"zuvex.notify.done"_s, false}} << u"done"_s << QString() << 12
                                           << false;
        // The text "false" does not switch the kind off: a value of the wrong type counts as
        // absent, and done is on by default.
        QTest::newRow("switch of another type reads its default")
            << Stored{{u"zuvex.notify.done"_s, u"false"_s}} << u"done"_s << QString() << 12 << true;
        QTest::newRow("muted project, done") << muted << u"done"_s << u"p1"_s << 12 << false;
        QTest::newRow("muted project, attention") << muted << u"attention"_s << u"p1"_s << 12 << false;
        QTest::newRow("another project") << muted << u"done"_s << u"p2"_s << 12 << true;
        // Muting is looked up by project, so a notification without one passes even when the list
        // isn't empty.
        QTest::newRow("no project: muting cannot apply") << muted << u"done"_s << QString() << 12 << true;
        QTest::newRow("quiet: done") << none << u"done"_s << QString() << 2 << false;
        // Attention is let through at 2:30 by default. The next row turns that exception off, and
        // then the quiet hours hold it back like the other kinds.
        QTest::newRow("quiet: attention wakes") << none << u"attention"_s << QString() << 2 << true;
        QTest::newRow("quiet: attention without waking")
            << Stored{{u"zuvex.notify.wakeForAttention"_s, false}} << u"attention"_s << QString() << 2 << false;
        QTest::newRow("quiet: report") << none << u"report"_s << QString() << 2 << false;
        QTest::newRow("attention off, by day") << Stored{{u"zuvex.notify.attention"_s, false}} << u"attention"_s
                                               << QString() << 12 << false;
        // The kind's own switch outranks the waking exception: with attention off, nothing passes
        // even though waking is still at its default.
        QTest::newRow("attention off, quiet") << Stored{{u"zuvex.notify.attention"_s, false}} << u"attention"_s
                                              << QString() << 2 << false;
    }

    void gate()
    {
        QFETCH(Stored, stored);
        QFETCH(QString, kind);
        QFETCH(QString, project);
        QFETCH(int, hour);
        QFETCH(bool, notify);
        store(*m_prefs, stored);
        const std::optional<Notifier::Kind> k = Notifier::kind(kind);
        // Guards the dereference below, so a mistyped kind in a row fails the test here.
        QVERIFY(k);
        // The table has no column type for a missing project, so an empty string in a row stands
        // for one.
        const std::optional<QString> p = project.isEmpty() ? std::nullopt : std::optional(project);
        QCOMPARE(Notifier::shouldNotify(*k, p, atHour(hour), *m_prefs), notify);
    }

    void kinds()
    {
        QStringList values;
        for (Notifier::Kind k : Notifier::allKinds)
            values << Notifier::kindValue(k);
        // Pins both the text of each kind and the order of allKinds. The texts also end the
        // preference keys, as limit does below, so changing one would orphan stored settings.
        QCOMPARE(values, QStringList({u"done"_s, u"attention"_s, u"report"_s, u"limit"_s, u"steps"_s}));
        // Lookup is case-sensitive: "Done" is no kind.
        QVERIFY(!Notifier::kind(u"Done"));
        QCOMPARE(Notifier::switchKey(Notifier::Kind::limit), u"zuvex.notify.limit"_s);
    }

    void mutingStoresEachProjectOnce()
    {
        Notifier::setProjectMuted(u"p1"_s, true, *m_prefs);
        // Muting p1 a second time must not add a second entry, or unmuting it once might leave it
        // muted.
        Notifier::setProjectMuted(u"p1"_s, true, *m_prefs);
        Notifier::setProjectMuted(u"p2"_s, true, *m_prefs);
        QCOMPARE(m_prefs->stringListValue(Notifier::mutedProjectsKey), QStringList({u"p1"_s, u"p2"_s}));
        // Unmuting a project that was never muted leaves the list and its order alone: p1, p2
        // before and after.
        Notifier::setProjectMuted(u"p3"_s, false, *m_prefs);
        QCOMPARE(m_prefs->stringListValue(Notifier::mutedProjectsKey), QStringList({u"p1"_s, u"p2"_s}));
        Notifier::setProjectMuted(u"p1"_s, false, *m_prefs);
        QCOMPARE(m_prefs->stringListValue(Notifier::mutedProjectsKey), QStringList({u"p2"_s}));
    }

    void categoriesAndButtons()
    {
        notifier().registerCategories();
        QStringList seen;
        for (const NotificationCategory& c : center().categories) {
            QStringList actions;
            // Flattens each action into identifier=title, with "!" after a destructive one and
            // [button|placeholder] after one that takes text. One string list then compares
            // everything, and a difference is readable in the failure output.
            for (const NotificationAction& a : c.actions)
                actions << a.identifier + u'=' + a.title + (a.destructive ? u"!"_s : QString())
                               + (a.textInput ? u"["_s + a.textInputButton + u'|' + a.textInputPlaceholder + u']'
                                              : QString());
            seen << c.identifier + u": "_s + actions.join(u", "_s);
        }
        // The ask category offers three option buttons, numbered from 0 in the identifiers and
        // from 1 in the titles. That matches the limit of three options carried by a question's
        // notification. Done and report have no buttons, so nothing follows their colon.
        QCOMPARE(seen, QStringList({
                           u"ZUVEX_DONE: "_s,
                           u"ZUVEX_ASK: ZUVEX_REPLY=Ответить[Отправить|Ваш ответ агенту], ZUVEX_OPTION_0=Вариант 1, "
                           u"ZUVEX_OPTION_1=Вариант 2, ZUVEX_OPTION_2=Вариант 3"_s,
                           u"ZUVEX_PERMISSION: ZUVEX_ALLOW=Разрешить, ZUVEX_DENY=Отклонить!"_s,
                           u"ZUVEX_REPORT: "_s,
                       }));
    }

    void finishInFrontIsSilent()
    {
        // Silence needs both conditions: the application is active and the visible chat is the one
        // concerned. The first half meets both, and the second breaks them one at a time.
        notifier().setAppIsActive(true);
        notifier().setVisibleSessionId(u"s1"_s);
        notifier().notifyFinished({u"s1"_s, u"Логин"_s, u"Тесты проходят"_s, false});
        notifier().notifyAttention({u"s1"_s, u"Логин"_s, Attention::Kind::permission, u"r1"_s, u"Edit"_s, {}});
        QCOMPARE(postedBeforeFence().size(), 0);
        // Removes the first fence so that the second call to postedBeforeFence() waits for its
        // own.
        center().posted.clear();

        // The same chat with the application in the background, or another chat in front.
        notifier().notifyFinished({u"s2"_s, u"Другой"_s, u"Итог"_s, false});
        // s1 is still the visible chat; sending the application to the background is enough to
        // make it notify. This one comes after s2, hence index 1 below.
        notifier().setAppIsActive(false);
        notifier().notifyFinished({u"s1"_s, u"Логин"_s, u"Тесты проходят"_s, false});
        const QList<NotificationRequest> posted = postedBeforeFence();
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted[1].content.title, u"Логин"_s);
    }

    void doneNotification_data()
    {
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("done in a known project") << u"s1"_s << false << u"Готово · p1"_s;
        QTest::newRow("failed in a known project") << u"s2"_s << true << u"Прервалось · p2"_s;
        // Session s9 has no project, so the subtitle loses the separator as well as the name.
        QTest::newRow("chat open in no tab") << u"s9"_s << false << u"Готово"_s;
    }

    void doneNotification()
    {
        QFETCH(QString, sessionId);
        QFETCH(bool, failed);
        QFETCH(QString, subtitle);
        // The identifier contains the time of posting, so the expected value below is built from
        // the same hour: "finish-s1-" followed by the epoch seconds of 14:30.
        m_hour = 14;
        notifier().notifyFinished({sessionId, u"Логин"_s, u"Тесты проходят"_s, failed});
        const QList<NotificationRequest> posted = postedBeforeFence();
        QCOMPARE(posted.size(), 1);
        const NotificationRequest& r = posted[0];
        QCOMPARE(r.identifier, u"finish-"_s + sessionId + u'-' + QString::number(atHour(14).toSecsSinceEpoch()));
        QCOMPARE(r.content.title, u"Логин"_s);
        QCOMPARE(r.content.subtitle, subtitle);
        QCOMPARE(r.content.body, u"Тесты проходят"_s);
        QCOMPARE(r.content.categoryIdentifier, u"ZUVEX_DONE"_s);
        // Compares the whole map, so an extra entry would fail as well. A finished session carries
        // its id and nothing about a request.
        QCOMPARE(r.content.userInfo, QVariantMap({{u"sessionId"_s, sessionId}}));
        // A failed run asks for the critical sound, a successful one doesn't; the interruption
        // level is the same for both.
        QCOMPARE(r.content.criticalSound, failed);
        QCOMPARE(r.content.interruption, NotificationContent::Interruption::active);
        QCOMPARE(r.content.threadIdentifier, sessionId);
    }

    void unlinkedWorkspaceMeansNoProject()
    {
        // An empty function replaces the lookup from init(). Without it s1 would resolve to the
        // muted p1 and nothing would be posted; now it has no project, so muting can't apply and
        // the subtitle shows none.
        notifier().setRouterWorkspace({});
        Notifier::setProjectMuted(u"p1"_s, true, *m_prefs);
        notifier().notifyFinished({u"s1"_s, u"Логин"_s, u"Итог"_s, false});
        const QList<NotificationRequest> posted = postedBeforeFence();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].content.subtitle, u"Готово"_s);
    }

    void mutedProjectPostsNothing()
    {
        Notifier::setProjectMuted(u"p1"_s, true, *m_prefs);
        notifier().notifyFinished({u"s1"_s, u"Логин"_s, u"Итог"_s, false});
        // Muting also stops attention, which otherwise passes even the quiet hours. The same kind
        // of question from s2, in the unmuted p2, is the control that does get through.
        notifier().notifyAttention({u"s1"_s, u"Логин"_s, Attention::Kind::question, u"q1"_s, u"Как?"_s, {}});
        notifier().notifyAttention({u"s2"_s, u"Другой"_s, Attention::Kind::question, u"q2"_s, u"Как?"_s, {}});
        const QList<NotificationRequest> posted = postedBeforeFence();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].identifier, u"attention-q2"_s);
    }

    void attentionNotification_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("stored");
        const QStringList five{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
        // Five options are cut to three, both in the numbered line of the body and in the list
        // stored for the buttons: A, B and C remain, D and E are dropped.
        QTest::newRow("question with five options")
            << false << five << u"Агент спрашивает · Логин"_s << u"Что делаем?\n1. A  2. B  3. C"_s << u"ZUVEX_ASK"_s
            << QStringList{u"A"_s, u"B"_s, u"C"_s};
        QTest::newRow("question with two options")
            << false << QStringList{u"Да"_s, u"Нет"_s} << u"Агент спрашивает · Логин"_s << u"Что делаем?\n1. Да  2. Нет"_s
            << u"ZUVEX_ASK"_s << QStringList{u"Да"_s, u"Нет"_s};
        // Without options the body is the question alone, with no line break after it.
        QTest::newRow("question without options") << false << QStringList() << u"Агент спрашивает · Логин"_s
                                                  << u"Что делаем?"_s << u"ZUVEX_ASK"_s << QStringList();
        // A permission request keeps its options out of the body but still stores the first three
        // in userInfo.
        QTest::newRow("permission lists no options") << true << five << u"Нужно разрешение · Логин"_s << u"Что делаем?"_s
                                                     << u"ZUVEX_PERMISSION"_s << QStringList{u"A"_s, u"B"_s, u"C"_s};
    }

    void attentionNotification()
    {
        QFETCH(bool, permission);
        QFETCH(QStringList, options);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, category);
        QFETCH(QStringList, stored);
        const Attention a{u"s1"_s, u"Логин"_s, permission ? Attention::Kind::permission : Attention::Kind::question,
                          u"req-7"_s, u"Что делаем?"_s, options};
        notifier().notifyAttention(a);
        const QList<NotificationRequest> posted = postedBeforeFence();
        QCOMPARE(posted.size(), 1);
        const NotificationRequest& r = posted[0];
        // Built from the request id and not from session and time, unlike a finished session:
        // request req-7 gives attention-req-7.
        QCOMPARE(r.identifier, u"attention-req-7"_s);
        QCOMPARE(r.content.title, title);
        QCOMPARE(r.content.subtitle, QString());
        QCOMPARE(r.content.body, body);
        QCOMPARE(r.content.categoryIdentifier, category);
        QCOMPARE(r.content.userInfo.value(u"sessionId"_s), QVariant(u"s1"_s));
        QCOMPARE(r.content.userInfo.value(u"requestId"_s), QVariant(u"req-7"_s));
        QCOMPARE(r.content.userInfo.value(u"options"_s).toStringList(), stored);
        QCOMPARE(r.content.criticalSound, false);
        // Attention is raised through the interruption level, not through the critical sound,
        // which stays off.
        QCOMPARE(r.content.interruption, NotificationContent::Interruption::timeSensitive);
        QCOMPARE(r.content.threadIdentifier, u"s1"_s);
    }

    void quietHoursLetAttentionThrough()
    {
        // 2:30 falls inside the default quiet window, so the finished session is dropped and the
        // question alone arrives.
        m_hour = 2;
        notifier().notifyFinished({u"s1"_s, u"Логин"_s, u"Итог"_s, false});
        notifier().notifyAttention({u"s1"_s, u"Логин"_s, Attention::Kind::question, u"q1"_s, u"Как?"_s, {}});
        QList<NotificationRequest> posted = postedBeforeFence();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].identifier, u"attention-q1"_s);

        m_prefs->setBool(Notifier::wakeForAttentionKey, false);
        // The earlier question and fence must go first, or the next call would return at once with
        // old entries.
        center().posted.clear();
        notifier().notifyAttention({u"s1"_s, u"Логин"_s, Attention::Kind::question, u"q2"_s, u"Как?"_s, {}});
        QCOMPARE(postedBeforeFence().size(), 0);
    }

    void testNotificationIgnoresEveryGate()
    {
        // Sets up three reasons to stay silent: quiet hours, every kind switched off and the
        // application active. postedBeforeFence() depends on the test notification passing all of
        // them.
        m_hour = 2;
        for (Notifier::Kind k : Notifier::allKinds)
            m_prefs->setBool(Notifier::switchKey(k), false);
        notifier().setAppIsActive(true);
        notifier().sendTest();
        QTRY_COMPARE(center().posted.size(), 1);
        const NotificationRequest& r = center().posted[0];
        QCOMPARE(r.identifier, u"test-"_s + QString::number(atHour(2).toSecsSinceEpoch()));
        QCOMPARE(r.content.title, u"ZUVEX AI · пробное уведомление"_s);
        QCOMPARE(r.content.body,
                 u"Так приходит «работа закончена»: итог одной строкой, нажатие открывает разговор."_s);
        QCOMPARE(r.content.categoryIdentifier, u"ZUVEX_DONE"_s);
        // It belongs to no session, so there is no id to carry and the thread is a fixed name.
        QVERIFY(r.content.userInfo.isEmpty());
        QCOMPARE(r.content.threadIdentifier, u"zuvex"_s);
    }

    void deniedBySystemPostsNothingAndAsksNothing()
    {
        center().status = NotificationCenter::Authorization::denied;
        QVERIFY(test::await(notifier().isDeniedBySystem()));
        notifier().sendTest();
        notifier().notifyFinished({u"s1"_s, u"Логин"_s, u"Итог"_s, false});
        // The fence can't be used here, because under a denial the test notification isn't posted
        // either. One pass over pending events gives the requests their chance to go wrong.
        QCoreApplication::processEvents();
        QCOMPARE(center().posted.size(), 0);
        QCOMPARE(center().authorizationRequests, 0);
        QVERIFY(!notifier().asked());
    }

    void asksOncePerRun()
    {
        center().status = NotificationCenter::Authorization::notDetermined;
        center().grantOnRequest = false;
        // An undetermined answer doesn't count as denied; that is what leaves room for asking.
        QVERIFY(!test::await(notifier().isDeniedBySystem()));
        notifier().sendTest();
        QTRY_VERIFY(notifier().asked());
        QCOMPARE(center().authorizationRequests, 1);
        QCOMPARE(center().posted.size(), 0);

        // The request went unanswered: still undetermined, but this run does not ask again.
        center().status = NotificationCenter::Authorization::notDetermined;
        // Permission is undetermined again, so the memory of the first request is what holds back
        // a second. The count stays at 1.
        notifier().sendTest();
        QCoreApplication::processEvents();
        QCOMPARE(center().authorizationRequests, 1);
        QCOMPARE(center().posted.size(), 0);

        // Granted later in the system's settings.
        center().status = NotificationCenter::Authorization::authorized;
        // Having asked before blocks further requests, not posting: once the status is authorized,
        // the notification goes out.
        notifier().sendTest();
        QTRY_COMPARE(center().posted.size(), 1);
    }

    void grantedOnFirstAskPosts()
    {
        center().status = NotificationCenter::Authorization::notDetermined;
        notifier().notifyFinished({u"s1"_s, u"Логин"_s, u"Итог"_s, false});
        // The notification that caused the question isn't lost; it is posted as soon as permission
        // is granted, after a single request.
        QTRY_COMPARE(center().posted.size(), 1);
        QCOMPARE(center().authorizationRequests, 1);
    }

    void refusedPostIsDropped()
    {
        center().failPosting = true;
        notifier().notifyFinished({u"s1"_s, u"Логин"_s, u"Итог"_s, false});
        // The attempt has to run while failPosting is set. The flag is then cleared so the fence
        // itself can be posted, and the empty result shows that the refused notification wasn't
        // queued for another try.
        QCoreApplication::processEvents();
        center().failPosting = false;
        QCOMPARE(postedBeforeFence().size(), 0);
    }

    void withdrawAllClosesShownNotifications()
    {
        notifier().notifyFinished({u"s1"_s, u"Логин"_s, u"Итог"_s, false});
        // Waits until the notification is really on display, since withdrawing it earlier would
        // test the other case, covered below.
        QTRY_COMPARE(center().shown.size(), 1);
        notifier().withdrawAll();
        QCOMPARE(center().shown.size(), 0);

        // One still waiting for the desktop's permission at sign-out never shows.
        SlowCenter slow;
        // Declared after the center it points to, so it is destroyed before it.
        Notifier late(&slow, m_prefs.get());
        // Noon lies outside the default quiet hours, so both notifications pass the gate and only
        // the withdrawal can stop one.
        late.setNow([] { return QDateTime(QDate(2026, 12, 19), QTime(12, 0)); });
        late.notifyFinished({u"s1"_s, u"Логин"_s, u"Итог"_s, false});
        // No event loop has run since the post, so the 20 ms wait can't be over and s1 is
        // withdrawn before it reaches add(). The s2 post that follows must survive: a withdrawal
        // covers earlier notifications, not later ones.
        late.withdrawAll();
        late.notifyFinished({u"s2"_s, u"Другой"_s, u"Итог"_s, false});
        QTRY_COMPARE(slow.shown.size(), 1);
        // Leaves time well beyond the 20 ms delay for s1 to turn up late. Without this wait the
        // count could be 1 merely because s1 hadn't arrived yet.
        QTest::qWait(50);
        QCOMPARE(slow.shown.size(), 1);
        QCOMPARE(slow.shown.first().content.userInfo.value(u"sessionId"_s).toString(), u"s2"_s);
    }
};

// Supplies a main() with a QCoreApplication, which gives the timers and QTRY waits their event
// loop without needing a display. The moc include below is required because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(tst_Notifier)
#include "tst_notifier.moc"
