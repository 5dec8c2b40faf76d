/*
 * Checks the pairing screen at two levels: PairingState alone, as plain data with no window, and
 * PairingView driven by real key and mouse events against a console served inside the test
 * process. Fixture wires the second level together: console, fake clocks, in-memory vault and
 * preferences, then a RelayStore, then the view over that store. Typed text goes from the fields
 * through the store to the console, and tests read the result back from labels, signal counts and
 * the console's recorded requests. The owner check waits on the fake clock, so a test must advance
 * it by 600 ms before a request goes out, while network answers arrive in real time and need the
 * event loop.
 */
#include "App/Kit/CodeCells.h"
#include "App/Kit/PasswordField.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Platform/Preferences.h"
#include "App/Shell/PairingState.h"
#include "App/Shell/PairingView.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayEndpoint.h"
#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/HttpFault.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::AuthRoutes;
using zuvex::console::HttpFault;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::TestConsole;

// Lets the two nested enums travel as QTest data columns. The macro has to stand at global scope,
// outside namespace zuvex.
Q_DECLARE_METATYPE(zuvex::PairingState::Owner::Kind)
Q_DECLARE_METATYPE(zuvex::PairingState::OwnerLine::Ink)

namespace zuvex {

namespace {

// Has a space inside on purpose: trimming may take blanks from the ends but must leave this one.
const QString kPassword = u"s3cret pass"_s;
const QString kCode = u"ABCD2345"_s;
// Six digits, the length at which the code cells submit by themselves.
const QString kOtp = u"123456"_s;

//! A pairing screen over a store on the test console; the console asks for a second factor when
//! `otpMethod` is set.
struct Fixture
{
    // Builds from the outside in: the console listens first because tests need its base URL, and
    // the view comes last because it takes raw pointers to the store and the preferences.
    explicit Fixture(const QString& otpMethod = {}, bool dark = true, const QString& storedAddress = {})
    {
        port = console.start();
        Q_ASSERT(port != 0);
        console.setPassword(kPassword);
        console.setPairingCode(kCode);
        AuthRoutes::install(console, AuthRoutes::Options{u"Тестовая консоль"_s, otpMethod, kOtp});
        // Written before the view is built, so that the view opens with an address kept from an
        // earlier run.
        if (!storedAddress.isEmpty())
            preferences->setString(u"zuvex.address"_s, storedAddress);
        store = std::make_unique<RelayStore>(vault, &clock, &urlSession);
        view = std::make_unique<PairingView>(store.get(), preferences.get());
        test::useLook(dark ? Appearance::dark : Appearance::light);
        view->setAutoFillBackground(true);
        view->resize(560, 620);
        // Tests ask isVisible(), which is true only when the parents are shown too, so the view
        // must be on screen from the start.
        view->show();
    }
    // Takes things down in order of use: the view points at the store, and the store points at the
    // clock and the session. Resetting a view the test has already dropped does nothing.
    ~Fixture()
    {
        view.reset();
        store.reset();
        // One pass may queue further events, so several passes let chains of follow-up work run
        // out while the console and the session still exist.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Brings waits on the fake clock due now, while the clock is still alive, and the next
        // pass handles what they post.
        clock.advance(120s);
        QCoreApplication::processEvents();
    }

    // Looks through the whole tree below the view by object name and type, so renaming a widget in
    // the view breaks the tests here. It reads the view, so it can't be used after view.reset().
    template<class T>
    T* find(const QString& name) const
    {
        T* child = view->findChild<T*>(name);
        Q_ASSERT(child);
        return child;
    }
    QString ownerLine() const { return find<QLabel>(u"ownerLine"_s)->text(); }
    bool stepShown() const { return find<QWidget>(u"secondFactor"_s)->isVisible(); }
    QLineEdit* address() const { return find<QLineEdit>(u"address"_s); }
    QLineEdit* password() const { return find<QLineEdit>(u"password"_s); }
    ZuvexButton* signIn() const { return find<ZuvexButton>(u"signIn"_s); }
    // Types key by key, so the view sees an empty address first and then each longer prefix. With
    // an empty text it only clears the field.
    void typeAddress(const QString& text) const
    {
        address()->clear();
        QTest::keyClicks(address(), text);
    }
    // Collects the bodies sent to one path in recorded order, which lets tests take value(0) as
    // the first attempt and constLast() as the newest. A request without a JSON object still adds
    // an empty entry, so the size is a count of requests.
    QList<QJsonObject> bodies(const QByteArray& path) const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest& r : console.requests())
            if (r.rawPath == path)
                out.append(r.json().toObject());
        return out;
    }
    int identityRequests() const { return int(bodies("/api/identity").size()); }
    // Counts from the creation of the spy, not from this call: the second sign-in of a test waits
    // for 2, the third for 3. It runs the event loop in real time and gives false on timeout.
    bool finished(QSignalSpy& spy, int count = 1) const
    {
        return QTest::qWaitFor([&] { return spy.count() >= count; });
    }

    // Members are destroyed in reverse order, so what others point at is declared first: both
    // clocks before the session, and the store and the view at the end.
    TestConsole console;
    quint16 port = 0;
    FakeClock netClock; // never advanced: no request times out
    // The store's clock. The pause before an owner check runs on it, so tests decide when that
    // pause ends.
    FakeClock clock;
    // Kept apart from the store's clock, which the destructor moves by 120 s, more than both
    // durations given here.
    UrlSession urlSession{{15s, 45s}, &netClock};
    // Starts empty, so the store begins unpaired.
    std::shared_ptr<MemoryVault> vault = std::make_shared<MemoryVault>();
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<PairingView> view;
};

// A filled otpMethod is what puts a state in the second-factor step. The password stays filled
// because the step sends it again along with the code.
PairingState stepState(const QString& method, bool backup, const QString& otp)
{
    PairingState s;
    s.address = u"console.example.ru"_s;
    s.password = kPassword;
    s.otpMethod = method;
    s.backup = backup;
    s.otp = otp;
    return s;
}

} // namespace

// QTest runs the private slots one by one, and a slot named like another plus _data supplies its
// rows. Slots share no members, so each can run alone.
class TestPairing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- the screen's decisions

    void ownerLine_data()
    {
        QTest::addColumn<PairingState::Owner::Kind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<PairingState::OwnerLine::Ink>("ink");
        using K = PairingState::Owner::Kind;
        using I = PairingState::OwnerLine::Ink;
        // The text is a single space, not an empty string. Screen tests compare with the same
        // space when there is no owner to show.
        QTest::newRow("none keeps the line") << K::none << QString() << u" "_s << I::plain;
        QTest::newRow("checking") << K::checking << QString() << u"проверяю адрес…"_s << I::tertiary;
        QTest::newRow("missing") << K::missing << QString() << u"по этому адресу консоли ZUVEX AI нет"_s << I::warning;
        QTest::newRow("found") << K::found << u"Офис"_s << u"консоль Офис"_s << I::secondary;
    }
    void ownerLine()
    {
        QFETCH(PairingState::Owner::Kind, kind);
        QFETCH(QString, name);
        const PairingState::OwnerLine line = PairingState::ownerLine({kind, name});
        // QTEST compares with the named column of the current row, which is why the expected
        // columns are not fetched above.
        QTEST(line.text, "text");
        QTEST(line.ink, "ink");
    }

    // Only spaces and tabs are cut, and only at the ends. QString::trimmed() would not fit, as it
    // would also take the line breaks that the third row keeps.
    void credential_data()
    {
        QTest::addColumn<bool>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("password spaces go") << false << u"  пароль с пробелом \t"_s << u"пароль с пробелом"_s;
        QTest::newRow("code tabs go, case stays") << true << u"\taBcD2345 "_s << u"aBcD2345"_s;
        QTest::newRow("line breaks stay") << false << u"\nпароль\n"_s << u"\nпароль\n"_s;
        QTest::newRow("blank is empty") << true << u" \t "_s << QString();
    }
    void credential()
    {
        QFETCH(bool, code);
        QFETCH(QString, typed);
        PairingState s;
        // Picks the way and fills its field, so that one table covers both kinds of credential.
        s.way = code ? PairingState::Way::code : PairingState::Way::password;
        (code ? s.pairCode : s.password) = typed;
        // The other way's text never counts.
        (code ? s.password : s.pairCode) = u"другое"_s;
        QTEST(s.credentialText(), "sent");
    }

    // The button needs a non-blank address, a non-blank credential and no sign-in under way. Each
    // row after the first breaks exactly one of these.
    void signInEnabled_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ready") << u"console.example.ru"_s << u"п"_s << false << true;
        QTest::newRow("busy") << u"console.example.ru"_s << u"п"_s << true << false;
        QTest::newRow("no credential") << u"console.example.ru"_s << u" "_s << false << false;
        QTest::newRow("blank address") << u" \t"_s << u"п"_s << false << false;
    }
    void signInEnabled()
    {
        // The way is left at its default, and the "ready" row holds only because that default
        // reads the password.
        PairingState s;
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(bool, busy);
        s.address = address;
        s.password = password;
        s.busy = busy;
        QTEST(s.signInEnabled(), "enabled");
    }

    // A code needs six digits and a backup code at least eight characters. "abcd-ef" has seven
    // with the dash and six without, so it falls short either way.
    void confirmEnabled_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("otp");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("six digits") << false << u"123456"_s << false << true;
        QTest::newRow("five digits") << false << u"12345"_s << false << false;
        QTest::newRow("busy") << false << u"123456"_s << true << false;
        QTest::newRow("backup of eight") << true << u"abcdefgh"_s << false << true;
        QTest::newRow("backup of seven") << true << u"abcd-ef"_s << false << false;
    }
    void confirmEnabled()
    {
        QFETCH(bool, backup);
        QFETCH(QString, otp);
        QFETCH(bool, busy);
        PairingState s = stepState(u"totp"_s, backup, otp);
        s.busy = busy;
        QTEST(s.confirmEnabled(), "enabled");
    }

    // begin() takes a snapshot for sending and locks the state in one call. It gives nothing when
    // the state is busy or the credential is blank.
    void request()
    {
        PairingState s;
        s.address = u" console.example.ru "_s;
        s.password = u" секрет "_s;
        s.trust = false;
        std::optional<PairingState::Request> r = s.begin();
        QVERIFY(r);
        // The address leaves exactly as typed, with its blanks, while the credential is trimmed.
        QCOMPARE(r->address, u" console.example.ru "_s);
        QCOMPARE(r->credential, u"секрет"_s);
        // Outside the step there is no second factor at all, which differs from an empty one.
        QCOMPARE(r->otp, std::nullopt);
        QVERIFY(!r->trust);
        QVERIFY(s.busy);
        QVERIFY(!s.begin()); // a second trigger in the same moment signs in nothing

        // In the step, even an empty code goes out as a second factor.
        PairingState step = stepState(u"totp"_s, true, QString());
        step.failure = u"старая ошибка"_s;
        r = step.begin();
        QVERIFY(r);
        // Present but empty: otpMethod decides whether a code is sent, not the text of the code.
        QCOMPARE(r->otp, QString());
        // A new attempt drops the message of the previous one.
        QCOMPARE(step.failure, std::nullopt);

        PairingState empty;
        empty.address = u"a"_s;
        QVERIFY(!empty.begin());
        // A refused begin() must not leave the state busy, or nothing would later release it and
        // the button would stay disabled.
        QVERIFY(!empty.busy);
    }

    // The first three columns are input and the other four are the state expected afterwards. The
    // error column holds either a keyword for a special exception or the very text of a server
    // error.
    void failure_data()
    {
        QTest::addColumn<bool>("inStep");
        QTest::addColumn<bool>("backupBefore");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("otp");
        QTest::addColumn<QString>("failure");
        QTest::newRow("form, second factor asked") << false << false << u"otp"_s << u"sms"_s << false << QString() << QString();
        // The state starts as "totp" in backup mode. Asking again changes the method to "sms" and
        // drops the code, but leaves the user in backup entry.
        QTest::newRow("backup step, asked again") << true << true << u"otp"_s << u"sms"_s << true << QString() << QString();
        // An undelivered code turns backup entry on, although the state began with it off and with
        // another method.
        QTest::newRow("telegram undelivered") << true << false << u"undelivered"_s << u"telegram"_s << true << QString()
                                              << RelayError::otpNotDelivered().readableMessage();
        QTest::newRow("form, wrong password") << false << false << u"Пароль не подошёл"_s << QString() << false
                                              << u"99"_s << u"Пароль не подошёл"_s;
        QTest::newRow("step, wrong code") << true << false << u"Код не подошёл — возьмите свежий"_s << u"totp"_s
                                          << false << QString() << u"Код не подошёл — возьмите свежий"_s;
        // A plain exception is shown by its own what() text, and the step stays open.
        QTest::newRow("step, not a relay error") << true << true << u"other"_s << u"totp"_s << true << QString()
                                                 << u"сломалось"_s;
    }
    void failure()
    {
        QFETCH(bool, inStep);
        QFETCH(bool, backupBefore);
        QFETCH(QString, error);
        QFETCH(QString, method);
        PairingState s = inStep ? stepState(u"totp"_s, backupBefore, u"654321"_s) : PairingState();
        if (!inStep)
            s.otp = u"99"_s; // left over in the form: only the step clears it
        // Set by hand as begin() would, so that the check below can see failed() release it.
        s.busy = true;
        const std::exception_ptr thrown =
            error == u"otp"_s           ? std::make_exception_ptr(RelayError::otpRequired(u"sms"_s))
            : error == u"undelivered"_s ? std::make_exception_ptr(RelayError::otpNotDelivered())
            : error == u"other"_s       ? std::make_exception_ptr(std::runtime_error("сломалось"))
                                        : std::make_exception_ptr(RelayError::server(401, error));
        s.failed(thrown);
        QCOMPARE(s.otpMethod.value_or(QString()), method);
        // value_or() above can't tell a missing method from an empty one, so presence is compared
        // separately.
        QCOMPARE(s.otpMethod.has_value(), !method.isEmpty());
        QTEST(s.backup, "backup");
        QTEST(s.otp, "otp");
        QTEST(s.failure.value_or(QString()), "failure");
        QVERIFY(!s.busy);
        // A failure never costs the user the password: in the step it is needed for the next try.
        QCOMPARE(s.password, inStep ? kPassword : QString());
    }

    // Walks one state through its moves in order, each part starting from what the previous one
    // left. Trust is switched off at the start and must survive both leaving the step and success.
    void stepMoves()
    {
        PairingState s = stepState(u"telegram"_s, false, u"123"_s);
        s.failure = u"ошибка"_s;
        s.trust = false;
        QVERIFY(s.stepExplanation().startsWith(u"Telegram-бот"_s));
        QCOMPARE(s.backupSwitchTitle(), u"Резервный код"_s);
        // Flipping also empties the entry, since the digits typed for one kind of code are of no
        // use for the other.
        s.flipBackup();
        QVERIFY(s.backup);
        QCOMPARE(s.otp, QString());
        QCOMPARE(s.backupSwitchTitle(), u"Код из приложения"_s);
        s.otp = u"abcd-efgh"_s;
        // Leaves the step and forgets all that belongs to it: method, backup mode, code and
        // failure. The password stays, ready to be edited in the form.
        s.otherPassword();
        QCOMPARE(s.otpMethod, std::nullopt);
        QVERIFY(!s.backup);
        QCOMPARE(s.otp, QString());
        QCOMPARE(s.failure, std::nullopt);
        QCOMPARE(s.password, kPassword);
        QVERIFY(!s.trust);
        QVERIFY(stepState(u"totp"_s, false, {}).stepExplanation().startsWith(u"Шесть цифр"_s));

        // Filled again because otherPassword() has just emptied the step; otherwise the checks
        // after succeeded() would prove nothing.
        s.otpMethod = u"totp"_s;
        s.pairCode = kCode;
        s.backup = true;
        s.busy = true;
        // Success wipes both credentials and the step but keeps the address and the trust choice.
        s.succeeded();
        QCOMPARE(s.password, QString());
        QCOMPARE(s.pairCode, QString());
        QCOMPARE(s.otpMethod, std::nullopt);
        QVERIFY(!s.backup && !s.busy && !s.trust);
        QCOMPARE(s.address, u"console.example.ru"_s);
    }

    // An empty host name falls back to a fixed one, so the console gets a readable device name.
    void deviceName()
    {
        QCOMPARE(PairingState::deviceName(u"workstation"_s), u"workstation"_s);
        QCOMPARE(PairingState::deviceName(QString()), u"Linux"_s);
    }

    // ---- the screen, driven as a user would

    void ownerCheckOfTypedAddress()
    {
        Fixture f;
        QCOMPARE(f.ownerLine(), u" "_s);
        // Screen readers know the fields by their labels.
        QCOMPARE(f.address()->accessibleName(), u"Адрес консоли"_s);
        QCOMPARE(f.password()->accessibleName(), u"Пароль"_s);
        // The preference keeps the blanks as typed, yet the check below still finds the console,
        // so they don't spoil the request.
        f.address()->setText(u"  "_s + f.console.baseUrl() + u"\t"_s);
        QCOMPARE(f.ownerLine(), u"проверяю адрес…"_s);
        QCOMPARE(f.preferences->stringValue(u"zuvex.address"_s), u"  "_s + f.console.baseUrl() + u"\t"_s);
        // One millisecond short of the 600 ms pause; the advance by 1 ms further down completes
        // it.
        f.clock.advance(599ms);
        QCoreApplication::processEvents();
        QCOMPARE(f.identityRequests(), 0); // no request per keystroke, nor before the pause
        f.clock.advance(1ms);
        QVERIFY(QTest::qWaitFor([&] { return f.ownerLine() == u"консоль Тестовая консоль"_s; }));
        QCOMPARE(f.identityRequests(), 1);

        // A trailing space changes the address: checked again.
        QTest::keyClick(f.address(), Qt::Key_Space);
        QCOMPARE(f.ownerLine(), u"проверяю адрес…"_s);

        // Nothing answers there; the sign-in stays available all the same.
        f.typeAddress(u"http://127.0.0.1:1"_s);
        // The sign-in button also needs a credential, so without this key its state would say
        // nothing about the address.
        QTest::keyClicks(f.password(), u"p"_s);
        f.clock.advance(600ms);
        QVERIFY(QTest::qWaitFor([&] { return f.ownerLine() == u"по этому адресу консоли ZUVEX AI нет"_s; }));
        QVERIFY(f.signIn()->isEnabled());

        f.address()->setText(u" \t "_s);
        QCOMPARE(f.ownerLine(), u" "_s);
        QVERIFY(!f.signIn()->isEnabled());
        f.clock.advance(600ms);
        QCoreApplication::processEvents();
        // Still the single request from the first check: the one begun by the trailing space was
        // replaced before its pause ended, the dead address never reached this console, and blanks
        // start no check.
        QCOMPARE(f.identityRequests(), 1);
    }

    void firstFieldToFillHasTheFocus_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no address yet") << QString() << u"address"_s;
        // An address of blanks counts as none, so the focus goes to the address and not to the
        // password.
        QTest::newRow("an address of blanks") << u" \t"_s << u"address"_s;
        QTest::newRow("an address kept from before") << u"console.example.ru"_s << u"password"_s;
    }
    void firstFieldToFillHasTheFocus()
    {
        QFETCH(QString, stored);
        QFETCH(QString, focused);
        Fixture f({}, true, stored);
        QLineEdit* expected = f.find<QLineEdit>(focused);
        // The view remembers its focus child even while its window is inactive.
        // QApplication::focusWidget() below needs an active window, hence the activation in
        // between.
        QCOMPARE(f.view->focusWidget(), expected);
        f.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        QCOMPARE(QApplication::focusWidget(), expected);
    }

    // Uses a console of its own, because the address must be known before the Fixture starts the
    // one it owns. It is declared first and so outlives the view.
    void storedAddressIsCheckedAtOnce()
    {
        TestConsole other;
        const quint16 port = other.start();
        QVERIFY(port != 0);
        Fixture f({}, true, u"http://127.0.0.1:"_s + QString::number(port));
        // The routes can be installed this late because no request leaves until the clock moves.
        AuthRoutes::install(other, AuthRoutes::Options{u"Сохранённая"_s, {}, {}});
        QCOMPARE(f.address()->text(), u"http://127.0.0.1:"_s + QString::number(port));
        QCOMPARE(f.ownerLine(), u"проверяю адрес…"_s);
        f.clock.advance(600ms);
        QVERIFY(QTest::qWaitFor([&] { return f.ownerLine() == u"консоль Сохранённая"_s; }));
    }

    // Covers both ways a running check can be overtaken: the address is emptied, or it is changed
    // and a newer check answers first.
    void supersededCheckStoresNothing()
    {
        Fixture f;
        QSignalSpy owners(f.view.get(), &PairingView::ownerChanged);
        // The first answer comes late and names another console.
        f.console.addFault(HttpFault::route("GET", u"/api/identity"_s)
                               .respond(Response::json(QJsonObject{{u"console"_s, u"Устаревшая"_s}}))
                               .delay(300)
                               .times(1));
        f.typeAddress(f.console.baseUrl());
        f.clock.advance(600ms);
        // Waits until the request has reached the console, so that the next edit meets a check
        // already in flight rather than one still in its pause.
        QVERIFY(QTest::qWaitFor([&] { return f.identityRequests() == 1; }));
        // Emptied while that request is in flight.
        f.typeAddress(QString());
        QCOMPARE(f.ownerLine(), u" "_s);
        // Taken after the field was emptied; the late answer must not add a single signal to it.
        const int settled = int(owners.count());
        // Longer than the 300 ms delay of the answer, so the outdated name has had its chance to
        // show up.
        QTest::qWait(700);
        QCOMPARE(f.ownerLine(), u" "_s);
        QCOMPARE(int(owners.count()), settled);

        // A newer check wins over an older one that answers after it.
        f.console.addFault(HttpFault::route("GET", u"/api/identity"_s)
                               .respond(Response::json(QJsonObject{{u"console"_s, u"Устаревшая"_s}}))
                               .delay(300)
                               .times(1));
        f.typeAddress(f.console.baseUrl());
        f.clock.advance(600ms);
        QVERIFY(QTest::qWaitFor([&] { return f.identityRequests() == 2; }));
        // The space makes a different address and so a third request. The delayed answer was good
        // for one request only, so this one gets the normal reply first.
        QTest::keyClick(f.address(), Qt::Key_Space);
        f.clock.advance(600ms);
        QVERIFY(QTest::qWaitFor([&] { return f.ownerLine() == u"консоль Тестовая консоль"_s; }));
        QTest::qWait(700);
        QCOMPARE(f.ownerLine(), u"консоль Тестовая консоль"_s);
    }

    // Makes three attempts: without a code, with a wrong one and with the right one.
    // signInFinished counts them all, while paired comes only with success.
    void signInWithSecondFactor()
    {
        Fixture f(u"totp"_s);
        QSignalSpy paired(f.view.get(), &PairingView::paired);
        QSignalSpy finished(f.view.get(), &PairingView::signInFinished);
        f.typeAddress(f.console.baseUrl());
        QVERIFY(!f.signIn()->isEnabled());
        // Blanks go around the password, and the console must receive it without them but with its
        // inner space.
        QTest::keyClicks(f.password(), u" "_s + kPassword + u" "_s);
        QVERIFY(f.signIn()->isEnabled());
        QCOMPARE(f.signIn()->text(), u"Войти"_s);
        QTest::mouseClick(f.signIn(), Qt::LeftButton);
        // Checked before the event loop runs, so the button must be locked within the click
        // itself; otherwise a second click could start another sign-in.
        QVERIFY(!f.signIn()->isEnabled());
        QVERIFY(f.find<QWidget>(u"signInSpinner"_s)->isVisible());
        QVERIFY(f.finished(finished));
        QVERIFY(f.stepShown());
        QVERIFY(!f.find<QWidget>(u"pairingForm"_s)->isVisible());
        QVERIFY(!f.find<QLabel>(u"stepFailure"_s)->isVisible()); // asking is no failure
        QVERIFY(!f.store->isPaired());
        // value(0) yields an empty object when nothing was sent, so a missing request fails the
        // comparison instead of crashing the test.
        QCOMPARE(f.bodies("/api/login").value(0).value(u"password"_s).toString(), kPassword);
        QVERIFY(!f.bodies("/api/login").value(0).contains(u"otp"_s));

        // A wrong code: the step stays, the typed code goes, the failure shows.
        auto* cells = f.find<CodeCells>(u"otpCells"_s);
        // The sixth digit submits; no button is pressed.
        QTest::keyClicks(cells->entry(), u"000000"_s);
        QVERIFY(f.finished(finished, 2));
        QVERIFY(f.stepShown());
        QCOMPARE(cells->code(), QString());
        QCOMPARE(f.find<QLabel>(u"stepFailure"_s)->text(), u"Код не подошёл — возьмите свежий"_s);

        // The right one, typed with a dash and with the trust switch off, signs in at once.
        f.find<QCheckBox>(u"trust"_s)->click();
        // The cells drop the dash, so the attempt starts with the last digit and 123456 is sent.
        QTest::keyClicks(cells->entry(), u"123-456"_s);
        QVERIFY(f.finished(paired));
        QVERIFY(f.store->isPaired());
        const QJsonObject last = f.bodies("/api/login").constLast();
        QCOMPARE(last.value(u"otp"_s).toString(), kOtp);
        // The flag travels as text. A JSON boolean would make toString() empty and fail here.
        QCOMPARE(last.value(u"trustDevice"_s).toString(), u"false"_s);
        QCOMPARE(last.value(u"deviceName"_s).toString(), PairingState::deviceName(QSysInfo::machineHostName()));
        QVERIFY(!f.stepShown());
        QCOMPARE(f.password()->text(), QString());
        QCOMPARE(f.view->state().otp, QString());
        // The secret reaches no preference and no window title.
        QCOMPARE(f.preferences->stringValue(u"zuvex.address"_s), f.console.baseUrl());
        QVERIFY(!f.view->windowTitle().contains(kPassword));
    }

    void backupCodeAndOtherPassword()
    {
        Fixture f(u"telegram"_s);
        QSignalSpy finished(f.view.get(), &PairingView::signInFinished);
        f.typeAddress(f.console.baseUrl());
        QTest::keyClicks(f.password(), kPassword);
        // Return in the password field signs in just as the button does.
        QTest::keyClick(f.password(), Qt::Key_Return);
        QVERIFY(f.finished(finished));
        QVERIFY(f.find<QLabel>(u"stepExplanation"_s)->text().startsWith(u"Telegram-бот"_s));

        auto* backupSwitch = f.find<QAbstractButton>(u"backupSwitch"_s);
        QTest::mouseClick(backupSwitch, Qt::LeftButton);
        auto* backup = f.find<QLineEdit>(u"backupCode"_s);
        QVERIFY(backup->isVisible());
        QCOMPARE(backupSwitch->text(), u"Код из приложения"_s);
        QTest::keyClicks(backup, u"abcd"_s);
        QVERIFY(!f.find<ZuvexButton>(u"confirm"_s)->isEnabled()); // the length rule binds the button only
        // Four characters are fewer than the eight the button asks for, yet Return sends them and
        // the console decides.
        QTest::keyClick(backup, Qt::Key_Return);
        QVERIFY(f.finished(finished, 2));
        QCOMPARE(f.bodies("/api/login").constLast().value(u"otp"_s).toString(), u"abcd"_s);
        // A refused backup code empties the field but doesn't switch back to the cells.
        QVERIFY(backup->isVisible());
        QCOMPARE(backup->text(), QString());

        // Back to the form: the address and the password are still there, and no code goes out.
        QTest::mouseClick(f.find<QAbstractButton>(u"otherPassword"_s), Qt::LeftButton);
        QVERIFY(!f.stepShown());
        QCOMPARE(f.password()->text(), kPassword);
        QTest::mouseClick(f.signIn(), Qt::LeftButton);
        QVERIFY(f.finished(finished, 3));
        QVERIFY(!f.bodies("/api/login").constLast().contains(u"otp"_s));
        QVERIFY(f.stepShown());
        // Leaving the step has reset backup mode, so the step opens on the cells the second time.
        QVERIFY(f.find<CodeCells>(u"otpCells"_s)->isVisible());
    }

    void wrongPasswordKeepsTheForm()
    {
        Fixture f;
        QSignalSpy finished(f.view.get(), &PairingView::signInFinished);
        f.typeAddress(f.console.baseUrl());
        QTest::keyClicks(f.password(), u"wrong"_s);
        QTest::keyClick(f.password(), Qt::Key_Return);
        QVERIFY(f.finished(finished));
        auto* failure = f.find<QLabel>(u"formFailure"_s);
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->text(), u"Пароль не подошёл"_s);
        QVERIFY(!failure->text().contains(u"wrong"_s));
        // The typed password stays so that it can be corrected, unlike a code in the step, which
        // is cleared.
        QCOMPARE(f.password()->text(), u"wrong"_s);
        QVERIFY(!f.stepShown());
        QVERIFY(f.signIn()->isEnabled());

        // An address the store cannot read fails with its own text, even from Return.
        f.typeAddress(QString());
        // The button is disabled without an address, but Return still starts an attempt: begin()
        // refuses a blank credential, not a blank address, so the error comes from further down.
        QTest::keyClick(f.password(), Qt::Key_Return);
        QVERIFY(f.finished(finished, 2));
        QCOMPARE(failure->text(), RelayError::transport(u"непонятный адрес сервера"_s).readableMessage());
    }

    // A sign-in the console ended lands here with the store's reason above the form.
    void forcedSignOutSaysWhy()
    {
        Fixture f;
        auto* line = f.find<QLabel>(u"storeError"_s);
        QVERIFY(!line->isVisible());
        // A vault that already holds credentials makes this store paired from the start. The store
        // and its view are declared after the Fixture, so they go before the clock and session
        // they borrow.
        RelayStore signedIn(std::make_shared<MemoryVault>(
                                RelayCredentials{*RelayEndpoint::fromAddress(f.console.baseUrl()), u"tok-old"_s, u"dev"_s}),
                            &f.clock, &f.urlSession);
        PairingView view(&signedIn, f.preferences.get());
        view.resize(560, 620);
        view.show();
        f.console.addFault(HttpFault::route("GET", u"/api/projects"_s).respond(Response::error(401, u"expired"_s)));
        // The refresh starts with the call and is not awaited; its outcome is watched through the
        // label.
        QCoro::Task<void> refresh = signedIn.refresh();
        Q_UNUSED(refresh);
        auto* reason = view.findChild<QLabel*>(u"storeError"_s);
        QTRY_VERIFY(reason->isVisible());
        QVERIFY(!signedIn.isPaired());
        QCOMPARE(reason->text(), u"Срок входа истёк или устройство отвязано — войдите снова"_s);
        QVERIFY(view.findChild<QWidget*>(u"pairingForm"_s)->isVisible());
        test::saveShot(&view, u"pairing-signed-out"_s);
    }

    void pairByCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pairs");
        QTest::newRow("right code, spaces around") << u"  "_s + kCode + u" "_s << true;
        QTest::newRow("wrong code") << u"WXYZ9876"_s << false;
    }
    void pairByCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pairs);
        Fixture f;
        QSignalSpy finished(f.view.get(), &PairingView::signInFinished);
        f.typeAddress(f.console.baseUrl());
        // Filled to prove that it plays no part: no login request may follow once the other way is
        // chosen.
        QTest::keyClicks(f.password(), u"kept"_s);
        auto* way = f.find<Segmented>(u"way"_s);
        // Segment 1 is the second one, pairing by code. Clicking its centre needs the laid-out,
        // visible control.
        QTest::mouseClick(way, Qt::LeftButton, {}, way->segmentRect(1).center().toPoint());
        QCOMPARE(f.signIn()->text(), u"Привязать"_s);
        auto* code = f.find<QLineEdit>(u"pairCode"_s);
        QVERIFY(code->isVisible());
        QVERIFY(!f.password()->isVisible());
        QTest::keyClicks(code, typed);
        QTest::keyClick(code, Qt::Key_Return);
        QVERIFY(f.finished(finished));
        // The console gets the code without the outer blanks, in the same form that trimmed()
        // gives.
        QCOMPARE(f.bodies("/api/pair").value(0).value(u"code"_s).toString(), PairingState::trimmed(typed));
        QCOMPARE(f.store->isPaired(), pairs);
        QCOMPARE(f.find<QLabel>(u"formFailure"_s)->isVisible(), !pairs);
        if (!pairs)
            QCOMPARE(f.find<QLabel>(u"formFailure"_s)->text(), u"Код не подошёл или уже использован"_s);
        // Success clears the field, while a refusal leaves the text just as typed, blanks
        // included.
        QCOMPARE(code->text(), pairs ? QString() : typed);
        QVERIFY(f.bodies("/api/login").isEmpty());
    }

    // Destroys the view while its request is running. The store has to finish the pairing alone,
    // and nothing may touch the view that is gone.
    void answerAfterTheScreenIsGone()
    {
        Fixture f;
        // Only delays the normal answer, which keeps the request in flight while the view is
        // destroyed.
        f.console.addFault(HttpFault::route("POST", u"/api/pair"_s).delay(200).times(1));
        f.typeAddress(f.console.baseUrl());
        auto* way = f.find<Segmented>(u"way"_s);
        QTest::mouseClick(way, Qt::LeftButton, {}, way->segmentRect(1).center().toPoint());
        QTest::keyClicks(f.find<QLineEdit>(u"pairCode"_s), kCode);
        QTest::keyClick(f.find<QLineEdit>(u"pairCode"_s), Qt::Key_Return);
        f.view.reset();
        // The store ends its pairing with a refresh; it finishes before the store goes.
        QVERIFY(QTest::qWaitFor(
            [&] { return f.store->isPaired() && f.store->connection() != ConnectionState::connecting(); }));
    }

    // ---- shots in both appearances

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void shots()
    {
        QFETCH(bool, dark);
        // Runs only when the variable is set, since this slot makes pictures and compares none.
        if (qEnvironmentVariableIsEmpty("ZUVEX_SHOTS"))
            QSKIP("no shots folder");
        const QString look = dark ? u"dark"_s : u"light"_s;
        Fixture f(u"totp"_s, dark);
        QSignalSpy finished(f.view.get(), &PairingView::signInFinished);
        test::saveShot(f.view.get(), u"pairing-empty-"_s + look);
        f.typeAddress(f.console.baseUrl());
        // Taken before the clock moves, so the owner line is still in its checking state.
        test::saveShot(f.view.get(), u"pairing-checking-"_s + look);
        QTest::keyClicks(f.password(), u"wrong"_s);
        QTest::keyClick(f.password(), Qt::Key_Return);
        QVERIFY(f.finished(finished));
        // Held back until after the failed sign-in, so that the next picture shows both the error
        // and the console's name.
        f.clock.advance(600ms);
        QVERIFY(QTest::qWaitFor([&] { return f.ownerLine().startsWith(u"консоль"_s); }));
        test::saveShot(f.view.get(), u"pairing-error-"_s + look);
        f.password()->setText(kPassword);
        QTest::keyClick(f.password(), Qt::Key_Return);
        QVERIFY(f.finished(finished, 2));
        // Two digits only: six would submit the code and close the step before the picture.
        QTest::keyClicks(f.find<CodeCells>(u"otpCells"_s)->entry(), u"12"_s);
        test::saveShot(f.view.get(), u"pairing-second-factor-"_s + look);
        // Repeats the step in a smaller window, after one pass of events to let the layout settle.
        f.view->resize(360, 520);
        QCoreApplication::processEvents();
        test::saveShot(f.view.get(), u"pairing-second-factor-small-"_s + look);
    }
};

} // namespace zuvex

// Supplies main() with an application object, which widgets need before they are created. The moc
// include after it is required because the Q_OBJECT class lives in a source file.
QTEST_MAIN(zuvex::TestPairing)
#include "tst_pairing.moc"
