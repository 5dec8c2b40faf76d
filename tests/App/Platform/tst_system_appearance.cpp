/*
 * Checks how the desktop's light or dark preference is read from the portal, how it falls back to
 * the palette, and how a Look under "auto" follows it. A fake portal is exported on a second
 * connection to a private bus, so SystemAppearance reaches it over D-Bus as it would a real one.
 * Its Read slot supplies the starting scheme, and later changes are sent as SettingChanged
 * signals. Answers arrive through the event loop, so the checks mostly poll. The bus must run
 * before any connection is made, and a test that registers the portal has to withdraw it again.
 */
#include "App/Kit/Look.h"
#include "App/Platform/Preferences.h"
#include "App/Platform/SystemAppearance.h"

#include "PrivateSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QApplication>
#include <QWidget>
#include <QSignalSpy>

#include <optional>
#include <QTest>

using namespace Qt::StringLiterals;
using zuvex::SystemAppearance;

namespace {

const auto kGroup = u"org.freedesktop.appearance"_s;

// The desktop portal's settings interface, as much of it as the appearance reads.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // The number Read answers with, which a test sets before it registers the portal: 1 reads as
    // dark, 2 as light, 0 as no preference.
    uint scheme = 0;

public Q_SLOTS:
    // The real portal wraps the value in a second variant.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        // The same scheme is returned whatever is asked for, so a wrong group or key in a Read
        // call would not show up here.
        Q_UNUSED(group);
        Q_UNUSED(key);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

} // namespace

class SystemAppearanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.startBus());
        // Opened by address under its own name, which makes it a different bus client from
        // sessionBus().
        m_portalBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")), u"portal"_s));
        QVERIFY(m_portalBus->isConnected());
    }

    // A helper in spite of its place among the slots: QtTest runs only slots that take no
    // arguments.
    void settingChanged(const QString& group, const QString& key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                         u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
        // The value travels as a single variant holding the uint, unlike the answer of Read, which
        // has a variant inside a variant.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(m_portalBus->send(signal));
    }

    void colorScheme_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("prefersDark");  // -1: no preference
        QTest::newRow("no preference") << 0u << -1;
        QTest::newRow("dark") << 1u << 1;
        QTest::newRow("light") << 2u << 0;
        QTest::newRow("unknown") << 7u << -1;
    }

    void colorScheme()
    {
        QFETCH(uint, value);
        QFETCH(int, prefersDark);
        const auto answer = SystemAppearance::fromColorScheme(value);
        // -1 stands for an empty optional, so that one int column can hold all three answers.
        QCOMPARE(answer ? int(*answer) : -1, prefersDark);
    }

    void noPortalFallsBackToThePalette()
    {
        SystemAppearance dark(QDBusConnection::sessionBus(), true);
        SystemAppearance light(QDBusConnection::sessionBus(), false);
        // Leaves time for any late answer before its absence is checked; the portal's name has no
        // owner during this test.
        QTest::qWait(50);
        QCOMPARE(dark.prefersDark(), true);
        QCOMPARE(light.prefersDark(), false);
        QVERIFY(!light.portalPrefersDark());
    }

    void portalAnswersAndChanges()
    {
        FakePortal portal;
        portal.scheme = 2;
        // The object is exported before the name is claimed, so whoever finds the name also finds
        // something to call.
        QVERIFY(m_portalBus->registerObject(u"/org/freedesktop/portal/desktop"_s, &portal,
                                            QDBusConnection::ExportAllSlots));
        QVERIFY(m_portalBus->registerService(u"org.freedesktop.portal.Desktop"_s));

        SystemAppearance appearance(QDBusConnection::sessionBus(), true);
        QSignalSpy changed(&appearance, &SystemAppearance::changed);
        // The desktop palette says dark, the portal says light: the portal wins.
        QTRY_COMPARE(appearance.portalPrefersDark(), std::optional<bool>(false));
        QCOMPARE(appearance.prefersDark(), false);
        // The one change is from the palette's dark, passed to the constructor, to the portal's
        // light.
        QCOMPARE(changed.count(), 1);

        settingChanged(u"org.other"_s, u"color-scheme"_s, 1u);
        settingChanged(kGroup, u"accent-color"_s, 1u);
        settingChanged(kGroup, u"color-scheme"_s, 1u);
        QTRY_COMPARE(appearance.prefersDark(), true);
        QCOMPARE(changed.count(), 2);

        // No preference any more: back to the palette, which also says dark, so no change.
        settingChanged(kGroup, u"color-scheme"_s, 0u);
        // Polls the portal's own answer, because prefersDark() is true both before and after and
        // could not show that the signal has arrived.
        QTRY_VERIFY(!appearance.portalPrefersDark());
        QCOMPARE(appearance.prefersDark(), true);
        QCOMPARE(changed.count(), 2);

        // Gives the name back so that the next test can claim it with a portal object of its own.
        m_portalBus->unregisterService(u"org.freedesktop.portal.Desktop"_s);
        m_portalBus->unregisterObject(u"/org/freedesktop/portal/desktop"_s);
    }

    // Under "auto" a change of the desktop's scheme repaints every window in the other look.
    void autoFollowsTheDesktop()
    {
        FakePortal portal;
        portal.scheme = 2;
        QVERIFY(m_portalBus->registerObject(u"/org/freedesktop/portal/desktop"_s, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(m_portalBus->registerService(u"org.freedesktop.portal.Desktop"_s));
        auto prefs = zuvex::Preferences::inMemory();
        prefs->setString(u"zuvex.theme"_s, u"auto"_s);
        // The palette says dark here, so the light look expected first can come only from the
        // portal.
        SystemAppearance desktop(QDBusConnection::sessionBus(), true);
        zuvex::Look look(prefs.get(), &desktop);
        look.apply();
        QWidget window;
        window.show();
        // Gives no value while the window's palette and the current look disagree, so the polling
        // goes on until both have switched. Lightness runs from 0 to 255, and 128 splits it in
        // half.
        const auto appearance = [&] {
            QCoreApplication::sendPostedEvents();
            // The look decides, and the window's palette follows it.
            const bool darkWindow = window.palette().color(QPalette::Window).lightness() < 128;
            return darkWindow == (zuvex::Look::current() == zuvex::Appearance::dark) ? zuvex::Look::current()
                                                                                     : std::optional<zuvex::Appearance>();
        };
        QTRY_COMPARE(appearance(), std::optional(zuvex::Appearance::light));
        settingChanged(kGroup, u"color-scheme"_s, 1u);
        QTRY_COMPARE(appearance(), std::optional(zuvex::Appearance::dark));
        // A fixed theme ignores the desktop.
        prefs->setString(u"zuvex.theme"_s, u"light"_s);
        // The desktop is already dark from the step before, so a light result now comes from the
        // preference alone.
        settingChanged(kGroup, u"color-scheme"_s, 1u);
        QTRY_COMPARE(appearance(), std::optional(zuvex::Appearance::light));
        m_portalBus->unregisterService(u"org.freedesktop.portal.Desktop"_s);
        m_portalBus->unregisterObject(u"/org/freedesktop/portal/desktop"_s);
    }

private:
    zuvex::test::PrivateSession m_session;
    // Held by pointer because it can be opened only once the bus runs. Declared after m_session,
    // it is destroyed before it.
    std::unique_ptr<QDBusConnection> m_portalBus;
};

QTEST_MAIN(SystemAppearanceTest)
#include "tst_system_appearance.moc"
