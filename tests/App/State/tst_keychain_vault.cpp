#include "App/Platform/Keychain.h"
#include "App/Platform/Preferences.h"
#include "App/State/KeychainVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/TestSupport.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/TestConsole.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;

namespace {

RelayCredentials credentials(const QString& token)
{
    return RelayCredentials{*RelayEndpoint::fromAddress(u"http://192.0.2.10:8080"_s), token, u"dev-1"_s};
}

const QString kService = u"app.zuvex.test"_s;
const QString kAccount = u"device-credentials"_s;

//! A keychain whose writes and removals wait, without blocking, until the test answers them: one
//! that asks the user to unlock it first. Its plain writes and removals count, since they would
//! hold the thread.
class HeldKeychain final : public QObject, public Keychain
{
    Q_OBJECT

public:
    Result read(const QString& service, const QString& account) override { return items.read(service, account); }
    Result write(const QString& service, const QString& account, const QByteArray& data) override
    {
        ++blockingCalls;
        return items.write(service, account, data);
    }
    Result remove(const QString& service, const QString& account) override
    {
        ++blockingCalls;
        return items.remove(service, account);
    }
    QCoro::Task<Result> writeWithoutBlocking(QString service, QString account, QByteArray data) override
    {
        ++held;
        co_await qCoro(this, &HeldKeychain::answered);
        --held;
        co_return items.write(service, account, data);
    }
    QCoro::Task<Result> removeWithoutBlocking(QString service, QString account) override
    {
        ++held;
        co_await qCoro(this, &HeldKeychain::answered);
        --held;
        co_return items.remove(service, account);
    }
    void answer() { Q_EMIT answered(); }

    MemoryKeychain items;
    int held = 0;
    int blockingCalls = 0;

Q_SIGNALS:
    void answered();
};

//! Counts the turns of the event loop while a test waits.
struct Ticks
{
    Ticks()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start(1);
    }
    //! A few more turns come.
    bool keepComing()
    {
        const int from = count;
        return QTest::qWaitFor([&] { return count >= from + 5; });
    }
    QTimer timer;
    int count = 0;
};

//! A store over the test console whose vault keeps the credentials in a held keychain.
struct HeldStore
{
    HeldStore()
    {
        port = console.start();
        Q_ASSERT(port != 0);
        console.setPairingCode(u"ABCD2345"_s);
        console::AuthRoutes::install(console, {});
        vault = std::make_shared<KeychainVault>(kService, kAccount, KeychainVault::Places{&keychain, prefs.get(), nullptr, std::nullopt});
        store = std::make_unique<RelayStore>(vault, &clock, &session);
    }
    ~HeldStore()
    {
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        clock.advance(120s);
    }
    bool saved() const { return keychain.items.items.contains({kService, kAccount}); }

    console::TestConsole console;
    quint16 port = 0;
    FakeClock clock;
    UrlSession session{{15s, 45s}, &clock};
    HeldKeychain keychain;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    std::shared_ptr<KeychainVault> vault;
    std::unique_ptr<RelayStore> store;
};

} // namespace

class TestKeychainVault : public QObject
{
    Q_OBJECT

    MemoryKeychain keychain;
    MemoryKeychain legacy;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<QTemporaryDir> support;

    KeychainVault vault(const QString& account = kAccount)
    {
        return KeychainVault(kService, account, {&keychain, prefs.get(), &legacy, support->path()});
    }
    QString filePath(const QString& name = u"device.json"_s) const { return support->path() + u"/ZUVEX AI/"_s + name; }
    void writeFile(const QByteArray& content, const QString& name = u"device.json"_s)
    {
        QDir().mkpath(support->path() + u"/ZUVEX AI"_s);
        QFile f(filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private Q_SLOTS:
    void init()
    {
        keychain = MemoryKeychain{};
        legacy = MemoryKeychain{};
        prefs = Preferences::inMemory();
        support = std::make_unique<QTemporaryDir>();
    }

    // Where the credentials come from on load, and what is left behind.
    void load_data()
    {
        QTest::addColumn<QString>("item");     // token in the item, "garbage", or empty for none
        QTest::addColumn<QString>("legacyItem");
        QTest::addColumn<bool>("migrated");    // the flag was already set
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("refuse");      // the keychain refuses writes
        QTest::addColumn<QString>("loaded");   // token loaded, empty for nothing
        QTest::addColumn<QString>("itemAfter");
        QTest::addColumn<bool>("legacyAfter");
        QTest::addColumn<bool>("fileAfter");

        QTest::newRow("item wins") << "item" << "old" << false << "file" << false << "item" << "item" << true << true;
        QTest::newRow("legacy item moved in") << "" << "old" << false << "" << false << "old" << "old" << false << false;
        QTest::newRow("legacy item moved once only") << "" << "old" << true << "" << false << "" << "" << true << false;
        QTest::newRow("moved flag set, file used") << "" << "old" << true << "file" << false << "file" << "file" << true << false;
        QTest::newRow("legacy file moved in") << "" << "" << false << "file" << false << "file" << "file" << false << false;
        QTest::newRow("refused move keeps the file") << "" << "" << false << "file" << true << "file" << "" << false << true;
        QTest::newRow("refused move keeps legacy item") << "" << "old" << false << "" << true << "old" << "" << true << false;
        QTest::newRow("garbage item falls back to file") << "garbage" << "" << false << "file" << false << "file" << "file" << false << false;
        QTest::newRow("nothing anywhere") << "" << "" << false << "" << false << "" << "" << false << false;
        QTest::newRow("garbage file") << "" << "" << false << "garbage" << false << "" << "" << false << true;
    }

    void load()
    {
        QFETCH(QString, item);
        QFETCH(QString, legacyItem);
        QFETCH(bool, migrated);
        QFETCH(QString, file);
        QFETCH(bool, refuse);
        QFETCH(QString, loaded);
        QFETCH(QString, itemAfter);
        QFETCH(bool, legacyAfter);
        QFETCH(bool, fileAfter);

        auto bytes = [](const QString& token) { return token == u"garbage"_s ? QByteArray("{\"token\":1}") : credentials(token).toJson(); };
        if (!item.isEmpty())
            keychain.items.insert({kService, kAccount}, bytes(item));
        if (!legacyItem.isEmpty())
            legacy.items.insert({kService, kAccount}, bytes(legacyItem));
        if (migrated)
            prefs->setBool(u"zuvex.keychain.migrated.device-credentials"_s, true);
        if (!file.isEmpty())
            writeFile(bytes(file));
        keychain.refuseWrites = refuse;

        const auto result = vault().load();
        QCOMPARE(result.has_value(), !loaded.isEmpty());
        if (result)
            QCOMPARE(*result, credentials(loaded));
        const auto stored = RelayCredentials::fromJson(keychain.items.value({kService, kAccount}));
        QCOMPARE(stored.has_value(), !itemAfter.isEmpty());
        if (stored)
            QCOMPARE(stored->token, itemAfter);
        QCOMPARE(legacy.items.contains({kService, kAccount}), legacyAfter);
        QCOMPARE(QFile::exists(filePath()), fileAfter);
        // The flag is set by any load that found no item at all.
        QCOMPARE(prefs->boolValue(u"zuvex.keychain.migrated.device-credentials"_s).value_or(false),
                 migrated || item.isEmpty());
    }

    void saveOverwritesAndRemovesLegacyFile()
    {
        writeFile(credentials(u"file"_s).toJson());
        KeychainVault v = vault();
        QVERIFY(v.save(credentials(u"a"_s)));
        QVERIFY(v.save(credentials(u"b"_s)));
        QCOMPARE(v.load(), credentials(u"b"_s));
        QVERIFY(!QFile::exists(filePath()));

        // A refused save reports it and keeps what was there.
        keychain.refuseWrites = true;
        QVERIFY(!v.save(credentials(u"c"_s)));
        QCOMPARE(v.load(), credentials(u"b"_s));
    }

    void clearRemovesEverythingButTheFlag()
    {
        KeychainVault v = vault();
        v.clear(); // empty: silently
        QVERIFY(v.save(credentials(u"a"_s)));
        legacy.items.insert({kService, kAccount}, credentials(u"old"_s).toJson());
        writeFile(credentials(u"file"_s).toJson());
        prefs->setBool(u"zuvex.keychain.migrated.device-credentials"_s, true);
        v.clear();
        QVERIFY(keychain.items.isEmpty());
        QVERIFY(legacy.items.isEmpty());
        QVERIFY(!QFile::exists(filePath()));
        QCOMPARE(prefs->boolValue(u"zuvex.keychain.migrated.device-credentials"_s), true);
        QCOMPARE(v.load(), std::nullopt);
    }

    void otherAccountsUseTheirOwnFileAndFlag()
    {
        writeFile(credentials(u"file"_s).toJson(), u"router.json"_s);
        KeychainVault v = vault(u"router"_s);
        QCOMPARE(v.legacyFilePath(), filePath(u"router.json"_s));
        QCOMPARE(v.load(), credentials(u"file"_s));
        QCOMPARE(prefs->boolValue(u"zuvex.keychain.migrated.router"_s), true);
        QVERIFY(!prefs->contains(u"zuvex.keychain.migrated.device-credentials"_s));
        QVERIFY(!QFile::exists(filePath(u"router.json"_s)));
    }

    // A keychain that waits for its unlock holds up neither pairing's save nor sign-out's clear:
    // the event loop keeps turning meanwhile, the pairing goes on once the item is written, and
    // the sign-out holds at once.
    void saveAndClearLeaveTheEventLoopRunning()
    {
        HeldStore f;
        Ticks ticks;
        QCoro::Task<void> pairing = f.store->pair(f.console.baseUrl(), u"ABCD2345"_s, u"Ноутбук"_s);
        QTRY_COMPARE(f.keychain.held, 1);
        QVERIFY(ticks.keepComing());
        QVERIFY(!f.store->isPaired());
        QVERIFY(!f.saved());
        f.keychain.answer();
        test::await(std::move(pairing));
        QVERIFY(f.store->isPaired());
        QCOMPARE(RelayCredentials::fromJson(f.keychain.items.items.value({kService, kAccount})), f.store->credentials());

        f.store->signOut();
        QVERIFY(!f.store->isPaired());
        QCOMPARE(f.keychain.held, 1);
        QVERIFY(ticks.keepComing());
        QVERIFY(f.saved());
        f.keychain.answer();
        QTRY_VERIFY(!f.saved());
        QCOMPARE(f.keychain.blockingCalls, 0);
    }

    // Credentials left in the old file, read after the item's read that let the thread go on (at
    // start-up, or for a notification's button): the move into the keychain does not hold the
    // thread while the keychain waits for its unlock. The file serves meanwhile and goes once the
    // item is written.
    void theFilesMoveWaitsOnNothing_data()
    {
        QTest::addColumn<bool>("startUp");
        QTest::newRow("start-up: the read, then load") << true;
        QTest::newRow("a notification's button: loadWithoutBlocking") << false;
    }
    void theFilesMoveWaitsOnNothing()
    {
        QFETCH(bool, startUp);
        writeFile(credentials(u"file"_s).toJson());
        HeldKeychain held;
        KeychainVault v(kService, kAccount, {&held, prefs.get(), nullptr, support->path()});
        std::optional<RelayCredentials> loaded;
        if (startUp) {
            QCOMPARE(test::await(v.readWithoutBlocking()), std::nullopt);
            loaded = v.load();
        } else {
            loaded = test::await(v.loadWithoutBlocking());
        }
        QCOMPARE(loaded, credentials(u"file"_s));
        QCOMPARE(held.blockingCalls, 0);
        QCOMPARE(held.held, 1);
        QVERIFY(QFile::exists(filePath()));
        held.answer();
        QTRY_VERIFY(!QFile::exists(filePath()));
        QCOMPARE(RelayCredentials::fromJson(held.items.items.value({kService, kAccount})), credentials(u"file"_s));
        QCOMPARE(held.blockingCalls, 0);
    }

    // Signing out while pairing's save waits on the keychain: the save's end does not sign in again.
    void signOutDuringTheSaveStands()
    {
        HeldStore f;
        QCoro::Task<void> pairing = f.store->pair(f.console.baseUrl(), u"ABCD2345"_s, u"Ноутбук"_s);
        QTRY_COMPARE(f.keychain.held, 1);
        f.store->signOut();
        f.keychain.answer();
        test::await(std::move(pairing));
        QVERIFY(!f.store->isPaired());
        QVERIFY(!f.store->credentials());
        QCOMPARE(f.store->connection(), ConnectionState::notPaired());
    }

    // A keychain that refuses the item: pairing still holds for this run, and the log says why.
    void refusedSaveKeepsTheSignIn()
    {
        HeldStore f;
        f.keychain.items.refuseWrites = true;
        QCoro::Task<void> pairing = f.store->pair(f.console.baseUrl(), u"ABCD2345"_s, u"Ноутбук"_s);
        QTRY_COMPARE(f.keychain.held, 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"связка ключей не приняла запись \\(связка ключей заперта\\)"_s));
        f.keychain.answer();
        test::await(std::move(pairing));
        QVERIFY(f.store->isPaired());
        QVERIFY(!f.saved());
        QCOMPARE(f.keychain.blockingCalls, 0);
    }

    void noDataFolderSkipsTheFile()
    {
        KeychainVault v(kService, kAccount, {&keychain, prefs.get(), nullptr, std::nullopt});
        QCOMPARE(v.legacyFilePath(), std::nullopt);
        QCOMPARE(v.load(), std::nullopt);
        QVERIFY(v.save(credentials(u"a"_s)));
        QCOMPARE(v.load(), credentials(u"a"_s));
    }
};

QTEST_GUILESS_MAIN(TestKeychainVault)
#include "tst_keychain_vault.moc"
