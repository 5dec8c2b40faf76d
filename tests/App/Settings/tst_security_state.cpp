#include "App/Settings/SecurityState.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/TestSupport.h"
#include "tools/console/AccountBoard.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/HttpFault.h"
#include "tools/console/TestConsole.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::AccountBoard;
using zuvex::console::HttpFault;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::TestConsole;

Q_DECLARE_METATYPE(zuvex::SecurityState::Block)

namespace zuvex {

namespace {

const QString kOwnId = u"dev-me"_s;
const QString kWrongCode = u"Код не подошёл — возьмите свежий"_s;

//! The security state of a device signed in to the test console as `kOwnId` (or not paired).
struct Fixture
{
    explicit Fixture(bool paired = true)
    {
        port = console.start();
        Q_ASSERT(port != 0);
        console::AuthRoutes::install(console);
        account = AccountBoard::install(console);
        account->addDevice(u"dev-phone"_s, u"iPhone владельца"_s);
        account->addDevice(kOwnId, u"workstation"_s);
        account->addDevice(u"dev-web"_s, u"Браузер · Chrome"_s);
        vault = paired ? std::make_shared<MemoryVault>(RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()),
                                                                        u"tok-1"_s, kOwnId})
                       : std::make_shared<MemoryVault>();
        store = std::make_unique<RelayStore>(vault, &clock, &session);
        state = std::make_unique<SecurityState>(store.get());
    }

    int sent(const QByteArray& method) const
    {
        int n = 0;
        for (const RecordedRequest& r : console.requests())
            n += r.method == method;
        return n;
    }
    int sentTo(const QString& path) const
    {
        int n = 0;
        for (const RecordedRequest& r : console.requests())
            n += r.rawPath == path.toUtf8();
        return n;
    }
    QStringList deviceIds() const
    {
        QStringList out;
        for (const PairedDevice& d : state->devices)
            out << d.id;
        return out;
    }

    TestConsole console;
    quint16 port = 0;
    std::shared_ptr<AccountBoard> account;
    FakeClock clock;
    UrlSession session{{15s, 45s}, &clock};
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<SecurityState> state;
};

} // namespace

class SecurityStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What each two-factor operation leaves behind, as the console answers it: the failure line,
    // the typed code, the backup codes and the block the reload then shows.
    void twoFactorOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note"); // empty: none
        QTest::addColumn<QString>("codeAfter");
        QTest::addColumn<int>("backupAfter");
        QTest::addColumn<SecurityState::Block>("block");
        using B = SecurityState::Block;
        QTest::newRow("confirm, wrong code: the cells start again")
            << u"confirm"_s << false << u"000000"_s << kWrongCode << QString() << 0 << B::off;
        QTest::newRow("confirm: codes shown, state read again")
            << u"confirm"_s << false << u"123456"_s << QString() << QString() << 8 << B::on;
        QTest::newRow("renew, wrong code: kept for a correction")
            << u"renew"_s << true << u"999999"_s << kWrongCode << u"999999"_s << 0 << B::on;
        QTest::newRow("renew: fresh codes") << u"renew"_s << true << u"123456"_s << QString() << QString() << 8 << B::on;
        QTest::newRow("turn off, wrong code: kept") << u"off"_s << true << u"999999"_s << kWrongCode << u"999999"_s << 0
                                                    << B::on;
        QTest::newRow("turn off: codes go") << u"off"_s << true << u"123456"_s << QString() << QString() << 0 << B::off;
    }
    void twoFactorOperations()
    {
        QFETCH(QString, operation);
        QFETCH(bool, on);
        QFETCH(QString, typed);
        Fixture f;
        if (on)
            f.account->enable(u"totp"_s);
        test::await(f.state->load());
        if (!on) {
            test::await(f.state->beginSetup());
            QVERIFY(f.state->setup);
        }
        f.state->setCode(typed);
        QSignalSpy settled(f.state.get(), &SecurityState::settled);
        if (operation == "confirm"_L1)
            test::await(f.state->confirmSetup());
        else if (operation == "renew"_L1)
            test::await(f.state->renewBackupCodes());
        else
            test::await(f.state->turnOffTwoFactor());
        QCOMPARE(settled.size(), 1);
        QTEST(f.state->twoFactorNote.value_or(QString()), "note");
        QTEST(f.state->code, "codeAfter");
        QTEST(int(f.state->backup.size()), "backupAfter");
        QTEST(f.state->block(), "block");
        if (f.state->showsBackup())
            QCOMPARE(f.state->backup, f.account->backupCodes);
    }

    // Without a console nothing is sent. A press whose outcome the user waits for (the password
    // changed, a code sent, codes renewed, the factor off, a set-up confirmed) says so where its
    // failure would show, and keeps what was typed; the reads and the set-up end quietly.
    void withoutAConsole_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("says"); // where the note shows: "password", "twoFactor" or nowhere
        QTest::newRow("first load") << u"load"_s << QString();
        QTest::newRow("password") << u"password"_s << u"password"_s;
        QTest::newRow("set-up") << u"setup"_s << QString();
        QTest::newRow("telegram code") << u"telegram"_s << u"twoFactor"_s;
        QTest::newRow("confirm") << u"confirm"_s << u"twoFactor"_s;
        QTest::newRow("renew") << u"renew"_s << u"twoFactor"_s;
        QTest::newRow("turn off") << u"off"_s << u"twoFactor"_s;
        // Not the note of an unknown own id: without a console nothing could be signed out.
        QTest::newRow("sign out the others") << u"others"_s << QString();
    }
    void withoutAConsole()
    {
        QFETCH(QString, operation);
        QFETCH(QString, says);
        const QString noConsole = u"Нет связи с сервером: устройство не подключено"_s;
        Fixture f(false);
        SecurityState& s = *f.state;
        s.current = u"old secret"_s;
        s.next = s.repeatNext = u"brand new password"_s;
        s.twoFactor = TwoFactorStatus{operation != u"confirm"_s, TwoFactorStatus::Method::totp, 2, std::nullopt};
        if (operation == u"confirm"_s)
            s.setup = TwoFactorSetup{u"KEY"_s, std::nullopt, std::nullopt};
        s.backup = {u"aaaa-bbbb"_s, u"cccc-dddd"_s};
        s.code = u"123456"_s;
        s.devices = {PairedDevice{u"dev-phone"_s, u"iPhone"_s, std::nullopt, std::nullopt}};
        QSignalSpy settled(&s, &SecurityState::settled);
        if (operation == u"load"_s)
            test::await(s.load());
        else if (operation == u"others"_s)
            test::await(s.signOutOthers());
        else if (operation == u"password"_s)
            test::await(s.savePassword());
        else if (operation == u"setup"_s)
            test::await(s.beginSetup());
        else if (operation == u"telegram"_s)
            test::await(s.sendTelegramCode());
        else if (operation == u"confirm"_s)
            test::await(s.confirmSetup());
        else if (operation == u"renew"_s)
            test::await(s.renewBackupCodes());
        else
            test::await(s.turnOffTwoFactor());
        QCOMPARE(settled.size(), 1);
        QCOMPARE(f.console.requests().size(), 0);
        QCOMPARE(s.twoFactorNote, says == u"twoFactor"_s ? std::optional(noConsole) : std::nullopt);
        QCOMPARE(s.passwordNote, says == u"password"_s ? std::optional(noConsole) : std::nullopt);
        if (says == u"password"_s)
            QCOMPARE(s.passwordLine(), (SecurityState::PasswordLine{noConsole, SecurityState::PasswordLine::Ink::danger}));
        QCOMPARE(s.current, u"old secret"_s);
        QCOMPARE(s.next, u"brand new password"_s);
        QCOMPARE(s.repeatNext, u"brand new password"_s);
        QCOMPARE(s.backup.size(), 2);
        QCOMPARE(s.signOutNote, std::nullopt);
        if (operation == u"load"_s)
            QCOMPARE(s.block(), SecurityState::Block::unsupported);
        // The reads (a sign-out's reload included) find no list.
        if (operation == u"load"_s || operation == u"others"_s)
            QVERIFY(s.devices.isEmpty() && !s.devicesNote);
        if (operation == u"renew"_s || operation == u"off"_s)
            QCOMPARE(s.code, u"123456"_s);
        if (operation == u"confirm"_s)
            QVERIFY(s.setup);
    }

    // What the page showed of the console is the signed-in account's: signing out, on this page
    // or anywhere else (the store's own sign-out stands for the console refusing the token),
    // leaves the page as it is without a console. The device list and its notes go, the
    // password's outcome, the two-factor state with its failure line, the backup codes shown once,
    // a set-up's key and the code typed for it; what is typed into the password fields stays.
    // A press of "Выйти на всех других устройствах" after it sends nothing.
    void signingOutTakesTheAccount_data()
    {
        QTest::addColumn<bool>("here");
        QTest::addColumn<bool>("on");
        QTest::newRow("on this page, factor on") << true << true;
        QTest::newRow("elsewhere, factor on") << false << true;
        QTest::newRow("on this page, a set-up issued") << true << false;
        QTest::newRow("elsewhere, a set-up issued") << false << false;
    }
    void signingOutTakesTheAccount()
    {
        QFETCH(bool, here);
        QFETCH(bool, on);
        Fixture f;
        if (on)
            f.account->enable(u"telegram"_s);
        test::await(f.state->load());
        QCOMPARE(f.deviceIds().size(), 3);
        // A note of a failed reload shows under the list.
        f.console.addFault(HttpFault::route("GET", u"/api/devices"_s).respond(Response::empty(503)).times(1));
        test::await(f.state->forget(u"dev-phone"_s));
        QVERIFY(f.state->devicesNote);
        QCOMPARE(f.deviceIds().size(), 3);

        f.state->setCurrent(f.console.password());
        f.state->setNext(u"brand new password"_s);
        f.state->setRepeatNext(u"brand new password"_s);
        test::await(f.state->savePassword());
        QCOMPARE(f.state->passwordNote, u"Пароль сменён"_s);
        f.state->setCurrent(u"typed again"_s);

        if (on) {
            f.state->setCode(u"123456"_s);
            test::await(f.state->renewBackupCodes());
            QCOMPARE(f.state->backup.size(), 8);
            f.state->setCode(u"999999"_s);
            test::await(f.state->turnOffTwoFactor());
            QCOMPARE(f.state->twoFactorNote, kWrongCode);
            QCOMPARE(f.state->block(), SecurityState::Block::on);
        } else {
            test::await(f.state->beginSetup());
            QVERIFY(f.state->setup && f.state->setup->secret);
            f.state->setCode(u"12345"_s);
            QCOMPARE(f.state->block(), SecurityState::Block::off);
        }
        QVERIFY(f.state->showsBackup() == on);

        QSignalSpy changed(f.state.get(), &SectionState::changed);
        if (here)
            f.state->signOutHere();
        else
            f.store->signOut();
        QVERIFY(!f.store->api());
        QVERIFY(changed.size() >= 1);
        QVERIFY(f.state->devices.isEmpty());
        QCOMPARE(f.state->devicesNote, std::nullopt);
        QVERIFY(!f.state->showsSignOutOthers(f.state->ownId()));
        QCOMPARE(f.state->passwordNote, std::nullopt);
        QCOMPARE(f.state->passwordLine(),
                 (SecurityState::PasswordLine{u"Общий для приложения и браузера. Другие устройства попросят войти заново."_s,
                                              SecurityState::PasswordLine::Ink::tertiary}));
        QCOMPARE(f.state->current, u"typed again"_s);
        QCOMPARE(f.state->block(), SecurityState::Block::unsupported);
        QVERIFY(!f.state->twoFactor);
        QCOMPARE(f.state->twoFactorNote, std::nullopt);
        QVERIFY(!f.state->setup);
        QCOMPARE(f.state->code, QString());
        QVERIFY(f.state->backup.isEmpty());
        QVERIFY(!f.state->showsBackup());

        const qsizetype before = f.console.requests().size();
        const qsizetype left = f.account->devices.size();
        QSignalSpy settled(f.state.get(), &SecurityState::settled);
        test::await(f.state->signOutOthers());
        QCOMPARE(settled.size(), 1);
        QCOMPARE(f.console.requests().size(), before);
        QCOMPARE(f.state->signOutNote, std::nullopt);
        QVERIFY(f.state->devices.isEmpty());
        QCOMPARE(f.account->devices.size(), left);
    }

    // A new sign-in while the page stays open reads the page anew for that account, as a page
    // built anew would; a page never loaded waits for its own first load.
    void aNewSignInReadsThePageAnew_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::newRow("a page read before") << true;
        QTest::newRow("a page never read") << false;
    }
    void aNewSignInReadsThePageAnew()
    {
        QFETCH(bool, loaded);
        Fixture f;
        if (loaded) {
            test::await(f.state->load());
            QCOMPARE(f.deviceIds().size(), 3);
        }
        f.store->signOut();
        QCOMPARE(f.state->block(), SecurityState::Block::unsupported);
        f.account->enable(u"totp"_s);
        f.console.clearRequests();

        QSignalSpy settled(f.state.get(), &SecurityState::settled);
        test::await(f.store->login(f.console.baseUrl(), f.console.password(), u"workstation"_s, std::nullopt, false));
        QVERIFY(f.store->api());
        if (loaded) {
            QTRY_COMPARE(settled.size(), 1);
            QCOMPARE(f.deviceIds().size(), 3);
            QCOMPARE(f.sentTo(u"/api/devices"_s), 1);
            QCOMPARE(f.state->block(), SecurityState::Block::on);
        } else {
            // The spinner of a page not read yet, and nothing read for it.
            QCOMPARE(f.state->block(), SecurityState::Block::loading);
            QTest::qWait(50);
            QCOMPARE(settled.size(), 0);
            QCOMPARE(f.sentTo(u"/api/devices"_s) + f.sentTo(u"/api/security/2fa"_s), 0);
        }
    }

    // An answer that comes after this device signed out, or after the state went, changes
    // nothing; a walk over the other devices goes on without the state.
    void lateAnswersAreDropped()
    {
        Fixture f;
        test::await(f.state->load());
        QCOMPARE(f.deviceIds().size(), 3);

        f.console.addFault(HttpFault::route("POST", u"/api/password"_s).delay(200).times(1));
        f.state->setCurrent(u"wrong"_s);
        f.state->setNext(u"brand new password"_s);
        f.state->setRepeatNext(u"brand new password"_s);
        QSignalSpy settled(f.state.get(), &SecurityState::settled);
        QCoro::Task<void> saving = f.state->savePassword();
        f.store->signOut();
        QTest::qWait(400);
        QCOMPARE(settled.size(), 0);
        QVERIFY(!f.state->passwordNote);
        QCOMPARE(f.state->current, u"wrong"_s);
    }

    void walkGoesOnWithoutTheState()
    {
        Fixture f;
        test::await(f.state->load());
        f.console.addFault(HttpFault::route("DELETE", u"/api/devices/dev-phone"_s).delay(100).times(1));
        QCoro::Task<void> walk = f.state->signOutOthers();
        f.state.reset();
        QTRY_COMPARE(f.account->devices.size(), 1);
        QCOMPARE(f.sent("DELETE"), 2);
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::SecurityStateTest)
#include "tst_security_state.moc"
