#include "App/Platform/Preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedReadsRefuseOtherTypes()
    {
        auto prefs = Preferences::inMemory();
        prefs->setBool(u"zuvex.a"_s, true);
        prefs->setInt(u"zuvex.b"_s, 23);
        prefs->setString(u"zuvex.c"_s, u"23"_s);
        prefs->setStringList(u"zuvex.d"_s, {u"x"_s});

        QCOMPARE(prefs->boolValue(u"zuvex.a"_s), true);
        QCOMPARE(prefs->intValue(u"zuvex.a"_s), std::nullopt);
        QCOMPARE(prefs->intValue(u"zuvex.b"_s), 23);
        QCOMPARE(prefs->boolValue(u"zuvex.b"_s), std::nullopt);
        QCOMPARE(prefs->intValue(u"zuvex.c"_s), std::nullopt);
        QCOMPARE(prefs->stringValue(u"zuvex.c"_s), u"23"_s);
        QCOMPARE(prefs->stringListValue(u"zuvex.c"_s), std::nullopt);
        QCOMPARE(prefs->stringListValue(u"zuvex.d"_s), QStringList{u"x"_s});
        QCOMPARE(prefs->boolValue(u"zuvex.missing"_s), std::nullopt);
    }

    void signalsOnlyRealChanges()
    {
        auto prefs = Preferences::inMemory();
        QSignalSpy spy(prefs.get(), &Preferences::changed);
        prefs->setBool(u"zuvex.a"_s, true);
        prefs->setBool(u"zuvex.a"_s, true);
        prefs->setInt(u"zuvex.a"_s, 1); // same QVariant value, other type: a change
        prefs->remove(u"zuvex.a"_s);
        prefs->remove(u"zuvex.a"_s);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toString(), u"zuvex.a"_s);
    }

    // The settings file keeps every type across a restart, which QSettings' own text formats don't.
    void fileKeepsTypesAcrossRestart()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + u"/prefs.json"_s;
        {
            Preferences prefs(std::make_unique<SettingsFileBackend>(path));
            prefs.setBool(u"zuvex.notify.quiet"_s, false);
            prefs.setInt(u"zuvex.notify.quietFrom"_s, 22);
            prefs.setDouble(u"zuvex.textScale"_s, 1.25);
            prefs.setString(u"zuvex.address"_s, u"http://консоль.local:8080"_s);
            prefs.setStringList(u"zuvex.notify.mutedProjects"_s, {u"a"_s, u"b"_s});
            prefs.setData(u"zuvex.tabs"_s, QByteArray("[{\"id\":\"s1\"}]\x00\xff", 15));
            prefs.setStringList(u"zuvex.empty"_s, {});
        }
        Preferences again(std::make_unique<SettingsFileBackend>(path));
        QCOMPARE(again.boolValue(u"zuvex.notify.quiet"_s), false);
        QCOMPARE(again.intValue(u"zuvex.notify.quietFrom"_s), 22);
        QCOMPARE(again.doubleValue(u"zuvex.textScale"_s), 1.25);
        QCOMPARE(again.stringValue(u"zuvex.address"_s), u"http://консоль.local:8080"_s);
        QCOMPARE(again.stringListValue(u"zuvex.notify.mutedProjects"_s), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(again.dataValue(u"zuvex.tabs"_s), QByteArray("[{\"id\":\"s1\"}]\x00\xff", 15));
        QCOMPARE(again.stringListValue(u"zuvex.empty"_s), QStringList{});
        QCOMPARE(again.boolValue(u"zuvex.notify.quietFrom"_s), std::nullopt);
    }

    void unreadableFileReadsAsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + u"/prefs.json"_s;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
        f.close();
        Preferences prefs(std::make_unique<SettingsFileBackend>(path));
        QCOMPARE(prefs.boolValue(u"zuvex.a"_s), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
