/*
 * Plays logind on a private session bus and checks what SleepWatch makes of its announcements. Two
 * connections send the same PrepareForSleep signal, but one alone owns the login1 name, so the
 * sender is what tells them apart. The bus has to be started first, because both connections take
 * its address from the environment.
 */
#include "App/Platform/SleepWatch.h"

#include "PrivateSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using zuvex::SleepWatch;

class SleepWatchTest : public QObject
{
    Q_OBJECT

    static void announce(QDBusConnection& bus, bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s,
                                                         u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s);
        signal << start;
        QVERIFY(bus.send(signal));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.startBus()); }

    // Only the wake counts, and only when logind itself says it.
    void wakeFromLogind()
    {
        const QString address = QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        QDBusConnection logind = QDBusConnection::connectToBus(address, u"logind"_s);
        QDBusConnection stranger = QDBusConnection::connectToBus(address, u"stranger"_s);
        QVERIFY(logind.isConnected() && stranger.isConnected());
        QVERIFY(logind.registerService(u"org.freedesktop.login1"_s));

        SleepWatch watch(QDBusConnection::sessionBus());
        QSignalSpy woke(&watch, &SleepWatch::woke);
        QTest::qWait(100); // the match rule reaches the bus
        announce(stranger, false);
        // true announces that sleep is about to begin, so neither this nor the stranger's false
        // may be counted as a wake.
        announce(logind, true);
        // A fixed wait, since QTRY_COMPARE against 0 would pass at once, before either signal
        // could arrive.
        QTest::qWait(200);
        QCOMPARE(woke.count(), 0);
        announce(logind, false);
        QTRY_COMPARE(woke.count(), 1);
        logind.unregisterService(u"org.freedesktop.login1"_s);
    }

private:
    zuvex::test::PrivateSession m_session;
};

QTEST_GUILESS_MAIN(SleepWatchTest)
#include "tst_sleep_watch.moc"
