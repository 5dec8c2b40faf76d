#include "App/Platform/Keychain.h"
#include "App/Platform/Preferences.h"
#include "App/State/KeychainVault.h"

#include "PrivateSession.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

QCoro::Task<void> readInto(Keychain* keychain, QString service, QString account, std::optional<Keychain::Result>* out)
{
    auto reading = keychain->readWithoutBlocking(service, account);
    *out = co_await reading;
}

} // namespace

// Against a real Secret Service (gnome-keyring) on a private bus.
class TestKeychain : public QObject
{
    Q_OBJECT

    const QString service = u"app.zuvex.test"_s;

private Q_SLOTS:
    void writeReadOverwriteRemove()
    {
        SecretServiceKeychain keychain;
        QCOMPARE(keychain.read(service, u"device-credentials"_s).status, Keychain::Status::notFound);

        const QByteArray first = R"({"token":"t1"})";
        QCOMPARE(keychain.write(service, u"device-credentials"_s, first).status, Keychain::Status::ok);
        auto read = keychain.read(service, u"device-credentials"_s);
        QCOMPARE(read.status, Keychain::Status::ok);
        QCOMPARE(read.data, first);

        // Written over in place; another object over the same item sees it.
        const QByteArray second = R"({"token":"t2","name":"Мой ноутбук"})";
        QCOMPARE(keychain.write(service, u"device-credentials"_s, second).status, Keychain::Status::ok);
        QCOMPARE(SecretServiceKeychain().read(service, u"device-credentials"_s).data, second);

        // Accounts and services are separate items.
        QCOMPARE(keychain.read(service, u"other"_s).status, Keychain::Status::notFound);
        QCOMPARE(keychain.read(u"app.zuvex.elsewhere"_s, u"device-credentials"_s).status, Keychain::Status::notFound);

        QCOMPARE(keychain.remove(service, u"device-credentials"_s).status, Keychain::Status::ok);
        QCOMPARE(keychain.read(service, u"device-credentials"_s).status, Keychain::Status::notFound);
    }

    // A save in the middle of a sign-out must not let a timer, a reply or a coroutine continuation
    // of this thread run before it returns.
    void callsRunNothingOfTheCallersThread()
    {
        SecretServiceKeychain keychain;
        int ran = 0;
        QTimer::singleShot(0, [&ran] { ++ran; });
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
        QCOMPARE(keychain.write(service, u"quiet"_s, "x").status, Keychain::Status::ok);
        QCOMPARE(keychain.read(service, u"quiet"_s).data, "x"_ba);
        QCOMPARE(keychain.remove(service, u"quiet"_s).status, Keychain::Status::ok);
        QCOMPARE(ran, 0);
        QTRY_COMPARE(ran, 2);
    }

    // A prefetched answer serves the next read of its item once; a write or a removal between
    // makes it stale, and another item is read anew.
    void prefetchServesTheNextReadOnce()
    {
        const QString account = u"prefetched"_s;
        SecretServiceKeychain keychain;
        QCOMPARE(keychain.write(service, account, "a").status, Keychain::Status::ok);
        keychain.prefetch(service, account);
        QCOMPARE(keychain.read(service, account).data, "a"_ba);
        QCOMPARE(SecretServiceKeychain().write(service, account, "b").status, Keychain::Status::ok);
        QCOMPARE(keychain.read(service, account).data, "b"_ba);

        keychain.prefetch(service, account);
        QCOMPARE(keychain.write(service, account, "c").status, Keychain::Status::ok);
        QCOMPARE(keychain.read(service, account).data, "c"_ba);

        QCOMPARE(keychain.write(service, u"elsewhere"_s, "z").status, Keychain::Status::ok);
        keychain.prefetch(service, account);
        QCOMPARE(keychain.read(service, u"elsewhere"_s).data, "z"_ba);
        QCOMPARE(keychain.remove(service, account).status, Keychain::Status::ok);
        QCOMPARE(keychain.read(service, account).status, Keychain::Status::notFound);
        QCOMPARE(keychain.remove(service, u"elsewhere"_s).status, Keychain::Status::ok);
    }

    void credentialsVaultOverTheSecretService()
    {
        auto prefs = Preferences::inMemory();
        SecretServiceKeychain keychain;
        KeychainVault vault(service, u"device-credentials"_s, {&keychain, prefs.get(), nullptr, std::nullopt});
        const RelayCredentials credentials{*RelayEndpoint::fromAddress(u"http://192.0.2.10:8080"_s), u"token-1"_s, u"dev-1"_s};
        QVERIFY(vault.save(credentials));
        QCOMPARE(KeychainVault(service, u"device-credentials"_s, {&keychain, prefs.get(), nullptr, std::nullopt}).load(),
                 credentials);
        vault.clear();
        QCOMPARE(vault.load(), std::nullopt);

        // The same through the calls that leave the thread to its events meanwhile.
        QVERIFY(test::await(vault.saveWithoutBlocking(credentials)));
        QCOMPARE(KeychainVault(service, u"device-credentials"_s, {&keychain, prefs.get(), nullptr, std::nullopt}).load(),
                 credentials);
        test::await(vault.clearWithoutBlocking());
        QCOMPARE(keychain.read(service, u"device-credentials"_s).status, Keychain::Status::notFound);
    }

    // The login keyring locked: its unlock needs the user, and no prompt can come up here (the
    // keyring then answers that it holds nothing). A read that does not block leaves the thread
    // to its events until the keyring answers, and gives nothing of the locked item.
    // Last: the keyring stays locked.
    void lockedKeyringHoldsNothingUp()
    {
        SecretServiceKeychain keychain;
        QCOMPARE(keychain.write(service, u"locked"_s, "x").status, Keychain::Status::ok);
        QDBusMessage lock = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                                           u"org.freedesktop.Secret.Service"_s, u"Lock"_s);
        lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(u"/org/freedesktop/secrets/collection/login"_s)});
        QCOMPARE(QDBusConnection::sessionBus().call(lock).type(), QDBusMessage::ReplyMessage);

        std::optional<Keychain::Result> answer;
        QCoro::Task<void> reading = readInto(&keychain, service, u"locked"_s, &answer);
        QVERIFY(!answer);
        // Posted after the read started, run before its answer: the thread was not held.
        bool ranWhileWaiting = false;
        QMetaObject::invokeMethod(this, [&] { ranWhileWaiting = !answer; }, Qt::QueuedConnection);
        QTRY_VERIFY(answer.has_value());
        QVERIFY(ranWhileWaiting);
        QVERIFY(answer->status != Keychain::Status::ok);
        QVERIFY(answer->data.isEmpty());
    }

    void memoryKeychainRefusesWhenLocked()
    {
        MemoryKeychain keychain;
        keychain.refuseWrites = true;
        const auto result = keychain.write(service, u"a"_s, "x");
        QCOMPARE(result.status, Keychain::Status::failed);
        QVERIFY(!result.message.isEmpty());
        QCOMPARE(keychain.read(service, u"a"_s).status, Keychain::Status::notFound);
    }
};

int main(int argc, char** argv)
{
    // The session outlives the application: the keychain's thread stops with the application, before
    // the bus goes (GDBus ends a process whose session bus closes under a running loop).
    zuvex::test::PrivateSession session;
    QCoreApplication app(argc, argv);
    if (!session.startBus() || !session.startKeyring()) {
        qCritical("could not start a private D-Bus session with gnome-keyring");
        return 1;
    }
    TestKeychain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychain.moc"
