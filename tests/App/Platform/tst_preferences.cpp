#include "App/Platform/Preferences.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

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

    // A file that does not parse is kept aside, not written over: the defaults apply, and the
    // next write leaves the unreadable file where the user can still find it.
    void unreadableFileReadsAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("broken JSON") << QByteArray("{ not json");
        QTest::newRow("not an object") << QByteArray("[\"zuvex.address\"]");
        QTest::newRow("cut short") << QByteArray("{\"zuvex.address\": \"http://консоль:8080\", \"zuvex.dra");
    }
    void unreadableFileReadsAsEmpty()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.path() + u"/prefs.json"_s;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"preferences: .*prefs\\.json could not be read; it is "
                                                              u"kept as .*prefs\\.json\\.bad"_s));
        auto backend = std::make_unique<SettingsFileBackend>(path);
        SettingsFileBackend* file = backend.get();
        Preferences prefs(std::move(backend));
        QCOMPARE(prefs.boolValue(u"zuvex.a"_s), std::nullopt);
        prefs.setBool(u"zuvex.a"_s, true);
        QVERIFY(file->flush());

        QFile aside(path + u".bad"_s);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        QCOMPARE(Preferences(std::make_unique<SettingsFileBackend>(path)).boolValue(u"zuvex.a"_s), true);
    }

    // A write that fails (the disk is full) is logged and leaves the previous file whole; the
    // values, a draft among them, stay in memory and reach the file with a later write. The file
    // holds drafts: only its owner may read it.
    void failedWriteKeepsTheFileAndTheValues()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + u"/prefs.json"_s;
        auto backend = std::make_unique<SettingsFileBackend>(path);
        SettingsFileBackend* file = backend.get();
        Preferences prefs(std::move(backend));
        prefs.setString(u"zuvex.address"_s, u"http://192.0.2.10:8080"_s);
        QVERIFY(file->flush());
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray before = readAll(path);

        // No file may grow past what is there now, as on a full disk (root included).
        const QString draft = QString(u'ж').repeated(4000);
        {
            const FileSizeLimit full(before.size());
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"preferences: .*prefs\\.json could not be written .*kept"_s));
            prefs.setString(u"zuvex.draft.s1"_s, draft);
            QVERIFY(!file->flush());
            QVERIFY(file->hasUnwritten());
            prefs.setString(u"zuvex.draft.s2"_s, u"ещё"_s);
            QVERIFY(!file->flush()); // logged once while it keeps failing
        }
        QCOMPARE(readAll(path), before);
        QCOMPARE(prefs.stringValue(u"zuvex.draft.s1"_s), draft);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"preferences: .*prefs\\.json is written again"_s));
        QTRY_VERIFY(!file->hasUnwritten()); // the next write, after the event that queued it
        Preferences again(std::make_unique<SettingsFileBackend>(path));
        QCOMPARE(again.stringValue(u"zuvex.draft.s1"_s), draft);
        QCOMPARE(again.stringValue(u"zuvex.draft.s2"_s), u"ещё"_s);
        QCOMPARE(again.stringValue(u"zuvex.address"_s), u"http://192.0.2.10:8080"_s);
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

private:
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    //! Files of this process cannot grow past `bytes` while it lives.
    struct FileSizeLimit
    {
        explicit FileSizeLimit(qint64 bytes)
        {
            ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &saved);
            rlimit limited = saved;
            limited.rlim_cur = rlim_t(bytes);
            ::setrlimit(RLIMIT_FSIZE, &limited);
        }
        ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved); }
        rlimit saved{};
    };
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
