/*
 * Tests the debouncer, which delays an action until calls stop coming, and the helpers that keep
 * unsent drafts in preferences. The debouncer runs on a fake clock: the tests schedule actions,
 * advance time by hand and look at what ran, so no real waiting is involved. The draft test saves
 * and loads through in-memory preferences and also looks at the stored key itself.
 */
#include "App/Platform/Preferences.h"
#include "App/State/Debouncer.h"
#include "App/State/Drafts.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;

class TestDebouncerDrafts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void delaysTruncateToMilliseconds()
    {
        QCOMPARE(Debouncer(0.4).delay(), 400ms);
        QCOMPARE(Debouncer(0.5).delay(), 500ms);
        // 1.5 ms tells truncation from rounding, which would give 2 ms.
        QCOMPARE(Debouncer(0.0015).delay(), 1ms);
    }

    void onlyTheLastOfABurstRuns()
    {
        FakeClock clock;
        Debouncer debouncer(0.5, &clock);
        QList<std::pair<int, std::chrono::milliseconds>> ran;
        for (int i = 1; i <= 5; ++i) {
            // The counter is captured by value, since the action runs after the loop variable is
            // gone.
            debouncer.schedule([&, i] { ran.append({i, clock.now()}); });
            clock.advance(100ms);
        }
        // The fifth call came at 400 ms.
        clock.advance(399ms);
        // The loop leaves the clock at 500 ms, so it now reads 899 ms, one short of 400 + 500.
        QVERIFY(ran.isEmpty());
        clock.advance(1ms);
        QCOMPARE(ran, (QList<std::pair<int, std::chrono::milliseconds>>{{5, 900ms}}));
        QCOMPARE(clock.pending(), 0);
    }

    void callsFurtherApartBothRun()
    {
        FakeClock clock;
        Debouncer debouncer(0.5, &clock);
        QList<int> ran;
        debouncer.schedule([&] { ran << 1; });
        clock.advance(600ms);
        debouncer.schedule([&] { ran << 2; });
        clock.advance(600ms);
        QCOMPARE(ran, (QList<int>{1, 2}));
    }

    void cancelAndDestructionDropThePendingAction()
    {
        FakeClock clock;
        QList<int> ran;
        {
            Debouncer debouncer(0.4, &clock);
            debouncer.schedule([&] { ran << 1; });
            clock.advance(200ms);
            debouncer.cancel();
            clock.advance(1s);
            QVERIFY(ran.isEmpty());
            debouncer.schedule([&] { ran << 2; });
            clock.advance(400ms);
            QCOMPARE(ran, QList<int>{2});
            debouncer.schedule([&] { ran << 3; });
            clock.advance(100ms);
        }
        // The third action had 300 ms left when the debouncer went out of scope. The clock
        // outlives it, so a leftover timer would fire here.
        clock.advance(1s);
        QCOMPARE(ran, QList<int>{2});
        QCOMPARE(clock.pending(), 0);
    }

    void draftsKeepTextAsTypedAndDropBlanks()
    {
        auto prefs = Preferences::inMemory();
        saveDraft(*prefs, u"  почти готово \n"_s, u"s1"_s);
        saveDraft(*prefs, u"второй"_s, u"s2"_s);
        QCOMPARE(loadDraft(*prefs, u"s1"_s), u"  почти готово \n"_s);
        QCOMPARE(prefs->stringValue(u"zuvex.draft.s1"_s), u"  почти готово \n"_s);

        // Saving blanks over an existing draft removes its key, and the other session's draft
        // stays.
        saveDraft(*prefs, u" \n\t "_s, u"s1"_s);
        QCOMPARE(loadDraft(*prefs, u"s1"_s), std::nullopt);
        QVERIFY(!prefs->contains(u"zuvex.draft.s1"_s));
        QCOMPARE(loadDraft(*prefs, u"s2"_s), u"второй"_s);
        QCOMPARE(loadDraft(*prefs, u"never"_s), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestDebouncerDrafts)
#include "tst_debouncer_drafts.moc"
