/*
 * Tests the security section as a user meets it: typing and clicking in real widgets while a local
 * test console answers the requests. A Fixture builds the console with an account, the stored
 * credentials, the store, the workspace and the section. A test may first change the account, then
 * calls open() to load the page and press() to run an operation to its end. Results are read from
 * three sides: what is visible on the page, what the console's account holds, and which requests
 * arrived. Log messages are captured as well, to check that passwords and codes stay out of them.
 */
#include "App/Kit/CodeCells.h"
#include "App/Kit/PasswordField.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/Settings/DeviceRow.h"
#include "App/Settings/QRImage.h"
#include "App/Settings/SecuritySection.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/SettingsSections.h"
#include "App/Shell/ShellContext.h"
#include "App/State/Notifier.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "tools/console/AccountBoard.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/HttpFault.h"
#include "tools/console/TestConsole.h"
#include "support/Ink.h"
#include "support/LookScope.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::AccountBoard;
using zuvex::console::HttpFault;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::TestConsole;

namespace zuvex {

namespace {

// The id this device is signed in with. The console lists it between two other devices, so the
// page has to move it to the front.
const QString kOwnId = u"dev-me"_s;
const QString kPassword = u"old secret"_s;

// Log texts written during the current test, searched afterwards for passwords, keys and codes.
QStringList g_messages;
// The handler that was installed before the test, called by capture() and put back by cleanup().
QtMessageHandler g_previous = nullptr;

// Keeps a copy of the text and passes the message on, so captured messages still appear in the
// test's output.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_messages << text;
    if (g_previous)
        g_previous(type, context, text);
}

//! The security section of a device signed in to the test console as `kOwnId`, on a stack whose
//! second page stands for another section of the window.
struct Fixture
{
    // Without an own id the credentials hold an empty one, which the page treats as unknown.
    // Nothing is loaded here: a test can still change the account before it calls open().
    explicit Fixture(std::optional<QString> ownId = kOwnId, bool dark = true)
    {
        // Comes first because the credentials below need the address of the running console.
        port = console.start();
        Q_ASSERT(port != 0);
        console.setPassword(kPassword);
        console::AuthRoutes::install(console);
        account = AccountBoard::install(console);
        // The phone has a last-seen time and the other two have none, so both kinds of row are on
        // the page.
        account->addDevice(u"dev-phone"_s, u"iPhone владельца"_s, double(QDateTime::currentMSecsSinceEpoch()));
        account->addDevice(kOwnId, u"workstation"_s);
        account->addDevice(u"dev-web"_s, u"Браузер · Chrome"_s);
        vault = std::make_shared<MemoryVault>(RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()),
                                                               u"tok-1"_s, ownId.value_or(QString())});
        store = std::make_unique<RelayStore>(vault, &clock, &session);
        workspace = std::make_unique<Workspace>(store.get(), preferences.get(), notifier.get());
        test::useLook(dark ? Appearance::dark : Appearance::light);
        host.setAutoFillBackground(true);
        host.resize(900, 1400);
        // The section belongs to the host widget and keeps pointers to the store and the
        // workspace, which the destructor has to respect.
        section = new SecuritySection(store.get(), workspace.get(), &host);
        host.addWidget(section);
        host.addWidget(new QWidget(&host));
    }
    ~Fixture()
    {
        // Gives replies still on their way a moment of real time to arrive before the objects that
        // would receive them go.
        QTest::qWait(50);
        // The section goes before the workspace and the store it was given. Deleting it also takes
        // it off the host, so the host does not delete it a second time.
        delete section;
        workspace.reset();
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Moves past the 15 s and 45 s given to the URL session, so timers still waiting come due
        // here, while the clock and the session are alive.
        clock.advance(120s);
        QCoreApplication::processEvents();
    }

    //! Shows the section and waits for its first load.
    void open()
    {
        // The spy is set up before the page is shown, so a load that ends at once is counted too.
        QSignalSpy settled(section, &SecuritySection::settled);
        host.show();
        QVERIFY(QTest::qWaitFor([&] { return settled.count() >= 1; }));
        // New pieces of a shown page show once the queued events have run.
        QCoreApplication::processEvents();
    }
    //! Clicks and waits until the operation it starts has ended.
    void press(QAbstractButton* button, int settles = 1)
    {
        QSignalSpy settled(section, &SecuritySection::settled);
        // A click on a disabled or hidden button would do nothing and end as an unexplained
        // timeout. A failing QVERIFY leaves this helper but not the calling test, which goes on
        // with the failure recorded.
        QVERIFY(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return settled.count() >= settles; }));
        QCoreApplication::processEvents();
    }
    // For fields that start an operation by themselves: the last key typed takes the place of the
    // click in press().
    void typeSettled(QWidget* entry, const QString& text)
    {
        QSignalSpy settled(section, &SecuritySection::settled);
        QTest::keyClicks(entry, text);
        QVERIFY(QTest::qWaitFor([&] { return settled.count() >= 1; }));
        QCoreApplication::processEvents();
    }

    template<class T>
    T* find(const QString& name) const
    {
        // Finds a piece whether or not it is visible, which suits parts that stay for the life of
        // the page, such as the password fields. For the rebuilt two-factor block use shown().
        return section->findChild<T*>(name);
    }
    //! The visible one of that name: the block's old pieces wait for deletion hidden.
    template<class T>
    T* shown(const QString& name) const
    {
        for (T* child : section->findChildren<T*>(name))
            if (child->isVisible())
                return child;
        // Null means that nothing of that name is visible; the tests use this to check that a
        // control is gone.
        return nullptr;
    }
    // Goes through the wrapper to the line edit inside, which is what takes the keys. The field
    // must exist, as the result of the search is used unchecked.
    QLineEdit* passwordEntry(const QString& name) const { return find<PasswordField>(name)->entry(); }
    // The marker keeps a hidden or absent label apart from a visible one with an empty text.
    QString text(const QString& name) const
    {
        auto* label = shown<QLabel>(name);
        return label ? label->text() : u"<hidden>"_s;
    }
    //! Whether the two-factor state on screen reads `title`.
    bool stateIs(const QString& title) const
    {
        QWidget* state = shown<QWidget>(u"twoFactorState"_s);
        if (!state)
            return false;
        // The title is compared in full with each label in the block, so a text that merely
        // contains it does not count.
        for (QLabel* label : state->findChildren<QLabel*>())
            if (label->text() == title)
                return true;
        return false;
    }
    // Ids in the order the rows are found among the section's children. Tests compare it with the
    // expected order, so it checks the sorting as well as the content.
    QStringList shownDevices() const
    {
        QStringList out;
        for (DeviceRow* row : section->findChildren<DeviceRow*>())
            if (row->isVisible())
                out << row->device().id;
        return out;
    }
    // Look the row up again after an operation: the list may have been rebuilt and an older
    // pointer may belong to a row waiting for deletion.
    DeviceRow* deviceRow(const QString& id) const
    {
        for (DeviceRow* row : section->findChildren<DeviceRow*>())
            if (row->isVisible() && row->device().id == id)
                return row;
        return nullptr;
    }
    // An empty list stands both for a hidden grid and for one without codes.
    QStringList shownBackup() const
    {
        QStringList out;
        if (QWidget* grid = shown<QWidget>(u"backupCodes"_s))
            for (QLabel* label : grid->findChildren<QLabel*>(u"backupCode"_s))
                out << label->text();
        return out;
    }
    // The path must match exactly, without patterns. The console's order is kept, and tests take
    // the last entry as the newest request.
    QList<RecordedRequest> requests(const QByteArray& method, const QString& path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : console.requests())
            if (r.method == method && QString::fromUtf8(r.rawPath) == path)
                out.append(r);
        return out;
    }

    // Order matters from here on: members are built from top to bottom and destroyed in reverse.
    // The clock stands before the session that points to it, and the notifier after the centre and
    // the preferences its initialiser uses.
    TestConsole console;
    quint16 port = 0;
    std::shared_ptr<AccountBoard> account;
    // Stands still until a test or the destructor advances it, so timeouts counted on it cannot
    // fire because a test run is slow.
    FakeClock clock;
    UrlSession session{{15s, 45s}, &clock};
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    std::unique_ptr<MemoryNotificationCenter> center = std::make_unique<MemoryNotificationCenter>();
    std::unique_ptr<Notifier> notifier = std::make_unique<Notifier>(center.get(), preferences.get());
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<Workspace> workspace;
    QStackedWidget host;
    SecuritySection* section = nullptr;
};

} // namespace

class SecuritySectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so one test does not see
    // another's messages.
    void init()
    {
        g_messages.clear();
        g_previous = qInstallMessageHandler(capture);
    }
    // Puts the earlier handler back; otherwise the next init() would save capture() as the
    // previous handler and each message would call itself without end.
    void cleanup() { qInstallMessageHandler(g_previous); }

    //! The window opened at the section shows this page, loaded from the console.
    void theWindowHostsTheSection()
    {
        Fixture f;
        // Set before the window is built, so that it opens at this section without a click.
        f.preferences->setString(SettingsWindow::currentKey, u"security"_s);
        SettingsWindow window(f.store.get(), f.preferences.get());
        test::useLook(Appearance::dark);
        registerSettingsSections(window, ShellContext{f.store.get(), f.workspace.get(), f.preferences.get()});
        window.resize(SettingsWindow::defaultSize);
        window.show();
        // The section is made by the window and is a different one from the fixture's own, which
        // is not shown in this test. It therefore has to be waited for and fetched from the
        // window.
        QVERIFY(QTest::qWaitFor([&] { return window.sectionView(SettingsWindow::Section::security) != nullptr; }));
        auto* section = qobject_cast<SecuritySection*>(window.sectionView(SettingsWindow::Section::security));
        QVERIFY(section);
        // The devices and the two-factor state are waited for one after the other; both must have
        // come from the console before the picture is taken.
        QVERIFY(QTest::qWaitFor([&] { return section->state().devices.size() == 3; }));
        QVERIFY(QTest::qWaitFor([&] { return section->state().block() == SecurityState::Block::off; }));
        QTest::qWait(300);
        test::saveShot(&window, u"settings-window-security"_s);
    }

    void changePassword()
    {
        Fixture f;
        f.open();
        auto* save = f.find<ZuvexButton>(u"savePassword"_s);
        QVERIFY(!save->isEnabled());
        QCOMPARE(f.text(u"passwordNote"_s), u"Общий для приложения и браузера. Другие устройства попросят войти заново."_s);
        QTest::keyClicks(f.passwordEntry(u"currentPassword"_s), u"wrong one"_s);
        // Starts and ends with a space, so the check further down can tell whether the page trims
        // what was typed.
        QTest::keyClicks(f.passwordEntry(u"newPassword"_s), u" brand new pass "_s);
        // Just the beginning of the new password: enough to bring up the mismatch text. The rest
        // is typed into the same field afterwards and completes it.
        QTest::keyClicks(f.passwordEntry(u"repeatPassword"_s), u" brand"_s);
        QCOMPARE(f.text(u"passwordNote"_s), u"пароли не совпадают"_s);
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(f.passwordEntry(u"repeatPassword"_s), u" new pass "_s);
        QVERIFY(save->isEnabled());

        // A wrong current password: the console's text, and everything typed stays.
        f.press(save);
        QCOMPARE(f.text(u"passwordNote"_s), u"Пароль не подошёл"_s);
        QCOMPARE(f.passwordEntry(u"newPassword"_s)->text(), u" brand new pass "_s);
        // The console refused the change, so its count of changes has not moved.
        QCOMPARE(f.account->passwordChanges, 0);

        // The current password alone is typed again. That press() finds the button enabled shows
        // that the new password and its repeat survived the failure.
        f.passwordEntry(u"currentPassword"_s)->clear();
        QTest::keyClicks(f.passwordEntry(u"currentPassword"_s), kPassword);
        f.press(save);
        QCOMPARE(f.text(u"passwordNote"_s), u"Пароль сменён"_s);
        QCOMPARE(f.console.password(), u" brand new pass "_s); // sent as typed, spaces and all
        const QJsonObject body = f.requests("POST", u"/api/password"_s).constLast().json().toObject();
        QCOMPARE(body.value(u"current"_s).toString(), kPassword);
        // Success empties the form, and with it the button becomes disabled again.
        for (const QString& name : {u"currentPassword"_s, u"newPassword"_s, u"repeatPassword"_s})
            QVERIFY(f.passwordEntry(name)->text().isEmpty());
        QVERIFY(!save->isEnabled());
        // Neither the new nor the old password may turn up in a log line; the offending line is
        // printed if one does.
        for (const QString& line : std::as_const(g_messages))
            QVERIFY2(!line.contains(u"brand new pass"_s) && !line.contains(kPassword), qPrintable(line));
    }

    void switchOnWithTheApp()
    {
        Fixture f;
        f.open();
        QVERIFY(f.stateIs(u"Двухфакторный вход выключен"_s));
        QCOMPARE(f.text(u"stepTwoCaption"_s), u"Сначала шаг 1."_s);
        // Step two stays locked until step one has brought a key: there is nothing yet that a code
        // could be checked against.
        QVERIFY(!f.shown<CodeCells>(u"setupCells"_s)->isEnabled());
        QVERIFY(!f.shown<ZuvexButton>(u"confirmSetup"_s)->isEnabled());

        f.press(f.shown<ZuvexButton>(u"beginSetup"_s));
        QVERIFY(f.account->setup);
        // Read from the console's account, so the page is compared with what was really issued and
        // not with itself.
        const QString secret = f.account->setup->secret;
        auto* qr = f.shown<QRImage>(u"qr"_s);
        QVERIFY(qr);
        // The address in the QR code carries the same key that is shown as text below it, so
        // scanning and typing lead to the same set-up.
        QVERIFY(qr->text().contains(u"secret="_s + secret));
        QCOMPARE(f.text(u"secret"_s), secret);
        QTest::mouseClick(f.shown<ZuvexButton>(u"copySecret"_s), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), secret);
        QCOMPARE(f.text(u"stepTwoCaption"_s), u"Код меняется каждые 30 секунд — вводите свежий."_s);
        test::saveShot(&f.host, u"security-setup-qr"_s);

        // The sixth digit confirms at once; a wrong code empties the cells.
        auto* cells = f.shown<CodeCells>(u"setupCells"_s);
        QVERIFY(cells->isEnabled());
        // No button is pressed: the sixth digit sends the code, and the helper waits for the
        // answer.
        f.typeSettled(cells->entry(), u"000000"_s);
        QCOMPARE(f.text(u"twoFactorNote"_s), u"Код не подошёл — возьмите свежий"_s);
        // The cells are looked up afresh because the answer may have rebuilt the block, leaving
        // the earlier pointer on a hidden piece.
        QVERIFY(f.shown<CodeCells>(u"setupCells"_s)->code().isEmpty());
        QVERIFY(f.shown<QRImage>(u"qr"_s)); // the set-up stays

        QSignalSpy settled(f.section, &SecuritySection::settled);
        QTest::keyClicks(f.shown<CodeCells>(u"setupCells"_s)->entry(), u"123456"_s);
        // Waits for the new title and not merely for the end of an operation, since the checks
        // that follow need the page to show the factor as switched on.
        QVERIFY(QTest::qWaitFor([&] { return f.stateIs(u"Двухфакторный вход включён"_s); }));
        QVERIFY(f.account->enabled);
        QCOMPARE(f.text(u"twoFactorNote"_s), u"<hidden>"_s);
        // The codes come from the account, and the page must show the same ones in the same order.
        const QStringList issued = f.account->backupCodes;
        QCOMPARE(issued.size(), 8);
        QCOMPARE(f.shownBackup(), issued);
        // The field for switching off belongs to the enabled state, so its presence shows that the
        // block has changed over.
        QVERIFY(f.shown<QLineEdit>(u"offCode"_s));
        QTest::mouseClick(f.shown<ZuvexButton>(u"copyCodes"_s), Qt::LeftButton);
        // Copied one per line, as they would be pasted into a note.
        QCOMPARE(QGuiApplication::clipboard()->text(), issued.join(u'\n'));
        test::saveShot(&f.host, u"security-on-backup"_s);

        // Nothing secret reached a log line or a preference.
        for (const QString& line : std::as_const(g_messages)) {
            // The key and the backup codes are looked for in every captured line, since both
            // passed through the page during this test.
            QVERIFY2(!line.contains(secret), qPrintable(line));
            for (const QString& code : issued)
                QVERIFY2(!line.contains(code), qPrintable(line));
        }
        QVERIFY(!f.preferences->contains(u"zuvex.security"_s));

        // Switching to another section and back keeps the codes: only a switch-off or a section
        // built anew ends them.
        f.host.setCurrentIndex(1);
        // Back on the first page; the codes must have lasted through the hiding and showing
        // without being asked for again.
        f.host.setCurrentIndex(0);
        QCoreApplication::processEvents();
        QCOMPARE(f.shownBackup(), issued);
        QVERIFY(f.stateIs(u"Двухфакторный вход включён"_s));
    }

    void methodPickerStartsOver()
    {
        // Light look, so that the set-up pictures exist in both looks together with the dark test
        // above.
        Fixture f(kOwnId, false);
        f.open();
        f.press(f.shown<ZuvexButton>(u"beginSetup"_s));
        test::saveShot(&f.host, u"security-setup-qr-light"_s);
        // Two digits are left standing, to see that a change of method clears a code that was
        // begun.
        QTest::keyClicks(f.shown<CodeCells>(u"setupCells"_s)->entry(), u"12"_s);
        auto* picker = f.shown<Segmented>(u"method"_s);
        // The picker is one widget that draws its segments, so the click has to be aimed at the
        // middle of the wanted one; segment 1 is Telegram.
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center().toPoint());
        QCoreApplication::processEvents();
        QVERIFY(!f.shown<QRImage>(u"qr"_s));
        QCOMPARE(f.text(u"stepTwoCaption"_s), u"Сначала шаг 1."_s);
        QVERIFY(f.shown<CodeCells>(u"setupCells"_s)->code().isEmpty());
        // The same object name now carries the bot's wording: one button starts step one for both
        // methods.
        auto* send = f.shown<ZuvexButton>(u"beginSetup"_s);
        QCOMPARE(send->text(), u"Прислать проверочный код"_s);
        f.press(send);
        // Counted by the console, so this shows that the message was really asked for; the request
        // body below shows with which method.
        QCOMPARE(f.account->codesSent, 1);
        QCOMPARE(f.requests("POST", u"/api/security/2fa/setup"_s).constLast().json().toObject().value(u"method"_s),
                 u"telegram"_s);
        QCOMPARE(f.shown<ZuvexButton>(u"beginSetup"_s)->text(), u"Прислать ещё раз"_s);
        test::saveShot(&f.host, u"security-setup-telegram"_s);
        // Looked up again, since the pieces of the block may have been replaced after the sending.
        picker = f.shown<Segmented>(u"method"_s);
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(0).center().toPoint());
        QCoreApplication::processEvents();
        QCOMPARE(f.shown<ZuvexButton>(u"beginSetup"_s)->text(), u"Показать QR"_s);
    }

    void renewKeepsCodesThroughAFailedReload()
    {
        Fixture f;
        // The account is set before open(), because the page reads the state during its first
        // load. With Telegram as method a button for sending a code is offered.
        f.account->enabled = true;
        f.account->method = u"telegram"_s;
        f.account->backupCodes = {u"aaaa-bbbb"_s, u"cccc-dddd"_s, u"eeee-ffff"_s};
        f.open();
        QVERIFY(f.stateIs(u"Двухфакторный вход включён"_s));
        f.press(f.shown<ZuvexButton>(u"sendCode"_s));
        QCOMPARE(f.account->codesSent, 1);

        auto* field = f.shown<QLineEdit>(u"offCode"_s);
        auto* renew = f.shown<ZuvexButton>(u"renewCodes"_s);
        // Five characters leave both actions disabled; the sixth, typed next, enables them. Unlike
        // the set-up cells, this field does not send by itself, as backup codes can be longer.
        QTest::keyClicks(field, u"99999"_s);
        QVERIFY(!renew->isEnabled() && !f.shown<ZuvexButton>(u"turnOff"_s)->isEnabled());
        QTest::keyClicks(field, u"9"_s);
        QVERIFY(renew->isEnabled());
        f.press(renew);
        // The refusal names the code as the cause, and the text stays in the field, whereas the
        // set-up cells are emptied.
        QCOMPARE(f.text(u"twoFactorNote"_s), u"Код не подошёл — возьмите свежий"_s);
        QCOMPARE(f.shown<QLineEdit>(u"offCode"_s)->text(), u"999999"_s); // kept for a correction

        // A backup code renews; the state cannot be read afterwards, and the fresh codes stay.
        f.console.addFault(HttpFault::route("GET", u"/api/security/2fa"_s).respond(Response::error(503, u"busy"_s)).times(1));
        // The fault above answers one reading of the state with 503 and is then used up. It was
        // added after the first load, so it hits the reading that follows the renewal.
        f.shown<QLineEdit>(u"offCode"_s)->clear();
        QTest::keyClicks(f.shown<QLineEdit>(u"offCode"_s), u"cccc-dddd"_s);
        f.press(f.shown<ZuvexButton>(u"renewCodes"_s));
        // The failed reading leaves the state unknown and the block shows that it is loading. The
        // codes must not depend on that state, because they could not be fetched a second time.
        QVERIFY(QTest::qWaitFor([&] { return f.shown<QWidget>(u"twoFactorLoading"_s) != nullptr; }));
        QCOMPARE(f.account->backupCodes.size(), 8);
        // Eight new codes have replaced the three set at the start, and the page shows the new
        // ones.
        QCOMPARE(f.shownBackup(), f.account->backupCodes);
        QCOMPARE(f.text(u"twoFactorNote"_s), u"<hidden>"_s);
    }

    // The console refusing the token signs this device out from outside the page: the factor's
    // state, its controls, the failure line and the backup codes shown once leave the page.
    void signingOutElsewhereEmptiesTheBlock()
    {
        Fixture f;
        f.account->enabled = true;
        f.account->method = u"telegram"_s;
        f.open();
        // This code is accepted and brings fresh backup codes onto the page; a wrong one follows
        // and leaves a failure line. Both have to be there for their removal to mean something.
        QTest::keyClicks(f.shown<QLineEdit>(u"offCode"_s), u"123456"_s);
        f.press(f.shown<ZuvexButton>(u"renewCodes"_s));
        QCOMPARE(f.shownBackup(), f.account->backupCodes);
        QTest::keyClicks(f.shown<QLineEdit>(u"offCode"_s), u"999999"_s);
        f.press(f.shown<ZuvexButton>(u"turnOff"_s));
        QCOMPARE(f.text(u"twoFactorNote"_s), u"Код не подошёл — возьмите свежий"_s);
        QVERIFY(f.stateIs(u"Двухфакторный вход включён"_s));

        // Called on the store and not through the page's own button, so the section has to notice
        // the change by itself.
        f.store->signOut();
        QCoreApplication::processEvents();
        // Without a console the block reads as unsupported and does not stay in the loading state,
        // which would have nothing to wait for.
        QVERIFY(f.stateIs(u"Сервер пока не умеет второй фактор"_s));
        QCOMPARE(f.shownBackup(), QStringList());
        QVERIFY(!f.shown<QWidget>(u"backup"_s));
        QCOMPARE(f.text(u"twoFactorNote"_s), u"<hidden>"_s);
        QVERIFY(!f.shown<QLineEdit>(u"offCode"_s));
        QVERIFY(!f.shown<ZuvexButton>(u"sendCode"_s));
        QVERIFY(!f.shown<ZuvexButton>(u"renewCodes"_s));
        QVERIFY(!f.shown<ZuvexButton>(u"turnOff"_s));
        QCOMPARE(f.shownDevices(), QStringList());
    }

    void turnOffWithABackupCode()
    {
        Fixture f(kOwnId, false);
        f.account->enabled = true;
        // With the app as method the user reads the code there, so the page offers no button for
        // sending one.
        f.account->method = u"totp"_s;
        f.account->backupCodes = {u"aaaa-bbbb"_s};
        f.open();
        QVERIFY(!f.shown<ZuvexButton>(u"sendCode"_s));
        test::saveShot(&f.host, u"security-on-light"_s);
        QTest::keyClicks(f.shown<QLineEdit>(u"offCode"_s), u"aaaa-bbbb"_s);
        QSignalSpy settled(f.section, &SecuritySection::settled);
        // Clicked directly and not through press(), because the wait below is for the new title.
        QTest::mouseClick(f.shown<ZuvexButton>(u"turnOff"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return f.stateIs(u"Двухфакторный вход выключен"_s); }));
        QVERIFY(!f.account->enabled);
        // The code travels in the body of the DELETE request, just as it was typed.
        QCOMPARE(f.requests("DELETE", u"/api/security/2fa"_s).constLast().json().toObject().value(u"code"_s),
                 u"aaaa-bbbb"_s);
        // Switching off ends the backup codes, and the block returns to step one of a set-up.
        QVERIFY(f.shownBackup().isEmpty());
        QVERIFY(f.shown<ZuvexButton>(u"beginSetup"_s));
    }

    // A button with the keyboard focus that is disabled (save) or rebuilt (switch-off, a device's
    // sign-out) leaves the focus on a control of its own block, not on a heading's help mark.
    void focusStaysInItsBlock_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("save disables its button") << 0;
        QTest::newRow("switch-off rebuilds the block") << 1;
        QTest::newRow("a device signed out") << 2;
    }
    void focusStaysInItsBlock()
    {
        QFETCH(int, step);
        // The switch-off step runs in the light look and the other two in the dark one.
        Fixture f(kOwnId, step != 1);
        // The factor must already be on when the page loads, as this step begins with switching it
        // off.
        if (step == 1) {
            f.account->enabled = true;
            f.account->method = u"totp"_s;
            f.account->backupCodes = {u"aaaa-bbbb"_s};
        }
        f.open();
        f.host.activateWindow();
        // Qt reports a focus widget just for the active window, so without this wait the check at
        // the end could find none.
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        QWidget* expected = nullptr;
        QWidget* block = nullptr;
        if (step == 0) {
            QTest::keyClicks(f.passwordEntry(u"currentPassword"_s), kPassword);
            QTest::keyClicks(f.passwordEntry(u"newPassword"_s), u"brand new password"_s);
            QTest::keyClicks(f.passwordEntry(u"repeatPassword"_s), u"brand new password"_s);
            f.press(f.find<ZuvexButton>(u"savePassword"_s));
            QCOMPARE(f.text(u"passwordNote"_s), u"Пароль сменён"_s);
            // Success empties the form and disables the button that had the focus, which then
            // moves to the last field of the same form.
            expected = f.passwordEntry(u"repeatPassword"_s);
        } else if (step == 1) {
            QTest::keyClicks(f.shown<QLineEdit>(u"offCode"_s), u"aaaa-bbbb"_s);
            QTest::mouseClick(f.shown<ZuvexButton>(u"turnOff"_s), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return f.stateIs(u"Двухфакторный вход выключен"_s); }));
            QCoreApplication::processEvents();
            // After the rebuild no particular control is expected, merely one inside this block,
            // so the block itself is kept for the check below.
            block = f.find<QWidget>(u"twoFactor"_s);
        } else {
            f.press(f.deviceRow(u"dev-phone"_s)->forgetButton());
            QCOMPARE(f.shownDevices(), (QStringList{kOwnId, u"dev-web"_s}));
            // The row that had the focus is gone and the next row's button takes it. The row is
            // looked up after the operation, to get the one now on screen.
            expected = f.deviceRow(u"dev-web"_s)->forgetButton();
        }
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Heading help marks can take the focus too, so a focus that simply moved along the page
        // could land on one; the object name tells where it went.
        QVERIFY2(!qobject_cast<HelpMark*>(focus), qPrintable(focus->objectName()));
        if (expected)
            QCOMPARE(focus, expected);
        else
            QVERIFY2(block->isAncestorOf(focus), qPrintable(focus->objectName()));
    }

    void consoleWithoutTheSecondFactor()
    {
        Fixture f;
        // Set before the first load, which then finds no second factor. The page shows neither the
        // set-up nor the controls for switching off.
        f.account->twoFactorSupported = false;
        f.open();
        QVERIFY(f.stateIs(u"Сервер пока не умеет второй фактор"_s));
        QVERIFY(!f.shown<ZuvexButton>(u"beginSetup"_s));
        QVERIFY(!f.shown<QLineEdit>(u"offCode"_s));
    }

    void devices()
    {
        Fixture f;
        f.open();
        // The console lists the phone first; the page puts this device at the top and keeps the
        // order of the others.
        QCOMPARE(f.shownDevices(), (QStringList{kOwnId, u"dev-phone"_s, u"dev-web"_s}));
        DeviceRow* own = f.deviceRow(kOwnId);
        QVERIFY(own->current());
        // The own row offers no sign-out button, since that is done by the separate button with a
        // confirmation.
        QVERIFY(!own->forgetButton());
        QVERIFY(own->findChild<QLabel*>(u"thisDevice"_s));
        QVERIFY(f.deviceRow(u"dev-phone"_s)->findChild<QLabel*>(u"lastSeen"_s));
        QVERIFY(!f.deviceRow(u"dev-web"_s)->findChild<QLabel*>(u"lastSeen"_s));
        test::saveShot(&f.host, u"security-devices"_s);

        // One device out; the reload that follows fails, and the list shown before stays.
        f.console.addFault(HttpFault::route("GET", u"/api/devices"_s).respond(Response::empty(503)).times(1));
        f.press(f.deviceRow(u"dev-phone"_s)->forgetButton());
        // The sign-out itself reached the console; it is the reading after it that failed.
        QCOMPARE(f.requests("DELETE", u"/api/devices/dev-phone"_s).size(), 1);
        // The old list still shows the phone, because a failed reading does not replace it. The
        // note below tells why the page is behind.
        QCOMPARE(f.shownDevices(), (QStringList{kOwnId, u"dev-phone"_s, u"dev-web"_s}));
        QCOMPARE(f.text(u"devicesNote"_s), u"Сервер ответил 503"_s);

        // All others out: never this device, and the list is read again.
        f.press(f.find<ZuvexButton>(u"signOutOthers"_s));
        QCOMPARE(f.requests("DELETE", u"/api/devices/dev-web"_s).size(), 1);
        // One request from the single sign-out and one from now: the stale list still held the
        // phone, so it is asked for again. That the console no longer knows it leaves no error on
        // the page.
        QCOMPARE(f.requests("DELETE", u"/api/devices/dev-phone"_s).size(), 2);
        QVERIFY(f.requests("DELETE", u"/api/devices/"_s + kOwnId).isEmpty());
        QCOMPARE(f.shownDevices(), QStringList{kOwnId});
        QCOMPARE(f.text(u"devicesNote"_s), u"<hidden>"_s);
        // With this device alone in the list there is nobody left to sign out.
        QVERIFY(!f.find<ZuvexButton>(u"signOutOthers"_s)->isVisible());
    }

    void unknownOwnIdSignsNothingOut()
    {
        // No own id: the credentials hold an empty one, though the console's list does contain
        // this device.
        Fixture f(std::nullopt);
        f.open();
        QCOMPARE(f.shownDevices(), (QStringList{u"dev-phone"_s, kOwnId, u"dev-web"_s}));
        // The page cannot tell which row is its own, so each row has a sign-out button, this
        // device's included.
        for (const QString& id : f.shownDevices())
            QVERIFY(f.deviceRow(id)->forgetButton());
        f.press(f.find<ZuvexButton>(u"signOutOthers"_s));
        // Signing out the others without knowing the own id could end this session too, so the
        // page refuses before sending anything. press() still returns, as the refusal also ends
        // with the settled signal.
        for (const RecordedRequest& r : f.console.requests())
            QVERIFY(r.method != "DELETE");
        QCOMPARE(f.text(u"signOutNote"_s), SecurityState::unknownOwnIdText());
        QCOMPARE(f.account->devices.size(), 3);
    }

    // Cancels the confirmation twice, by key and by click, then confirms with a set-up half done.
    // After that it checks what the signed-out page shows and that it sends nothing more.
    void signOutHere()
    {
        Fixture f;
        f.open();
        auto* here = f.find<ZuvexButton>(u"signOutHere"_s);
        QCOMPARE(here->text(), u"Выйти на этом компьютере"_s);
        QTest::mouseClick(here, Qt::LeftButton);
        auto* dialog = f.section->findChild<QDialog*>(u"signOutConfirmation"_s);
        QVERIFY(dialog && dialog->isVisible());
        // A destructive confirmation: "Выйти" in the danger colour, and Return cancels.
        auto* confirm = dialog->findChild<ZuvexButton*>(u"confirmButton"_s);
        QVERIFY(confirm->destructive());
        QVERIFY2(test::sameInk(test::inkOf(confirm), Theme::tokens().danger), qPrintable(test::inkOf(confirm).name()));
        QVERIFY(dialog->findChild<ZuvexButton*>(u"cancelButton"_s)->isDefault());
        // Return presses the dialog's default button, which is the cancelling one, so a stray key
        // does not sign the device out.
        QTest::keyClick(dialog, Qt::Key_Return);
        // Waits until the dialog has been deleted and not merely hidden; otherwise the next search
        // by name could find the old one.
        QVERIFY(QTest::qWaitFor([&] { return !f.section->findChild<QDialog*>(u"signOutConfirmation"_s); }));
        QVERIFY(f.store->isPaired());
        QTest::mouseClick(here, Qt::LeftButton);
        dialog = f.section->findChild<QDialog*>(u"signOutConfirmation"_s);
        QVERIFY(dialog && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"cancelButton"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !f.section->findChild<QDialog*>(u"signOutConfirmation"_s); }));
        QVERIFY(f.store->isPaired());

        // A set-up on its way, with its key on screen.
        QVERIFY(f.stateIs(u"Двухфакторный вход выключен"_s));
        f.press(f.shown<ZuvexButton>(u"beginSetup"_s));
        QCOMPARE(f.text(u"secret"_s), f.account->setup->secret);
        // Leaves a key on screen and a code begun, so the checks after signing out have something
        // to miss.
        QTest::keyClicks(f.shown<CodeCells>(u"setupCells"_s)->entry(), u"12"_s);

        QTest::mouseClick(here, Qt::LeftButton);
        dialog = f.section->findChild<QDialog*>(u"signOutConfirmation"_s);
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"confirmButton"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !f.store->isPaired(); }));
        // The stored credentials are gone as well, so a later start would not find them and sign
        // in again.
        QVERIFY(!f.vault->load());
        // The number of requests so far, compared at the end: a signed-out page must not reach the
        // console.
        const int before = int(f.console.requests().size());
        // The account's devices leave the page with it, and so does the button that signs them out.
        QCoreApplication::processEvents();
        QCOMPARE(f.shownDevices(), QStringList());
        QVERIFY(!f.find<QWidget>(u"devices"_s)->isVisible());
        QVERIFY(!f.find<ZuvexButton>(u"signOutOthers"_s)->isVisible());
        // The button for this computer stays in place after signing out, unlike the parts that
        // depended on the account.
        QVERIFY(f.find<ZuvexButton>(u"signOutHere"_s)->isVisible());
        // The two-factor block reads as without a console: the set-up, its key and the cells go.
        QVERIFY(f.stateIs(u"Сервер пока не умеет второй фактор"_s));
        QVERIFY(!f.shown<ZuvexButton>(u"beginSetup"_s));
        QVERIFY(!f.shown<QLabel>(u"secret"_s));
        QVERIFY(!f.shown<CodeCells>(u"setupCells"_s));
        QVERIFY(!f.shown<ZuvexButton>(u"confirmSetup"_s));
        test::saveShot(&f.host, u"security-signed-out"_s);
        // A password change that could not go out says so beside its button, and what was typed stays.
        QTest::keyClicks(f.passwordEntry(u"currentPassword"_s), kPassword);
        QTest::keyClicks(f.passwordEntry(u"newPassword"_s), u"brand new password"_s);
        QTest::keyClicks(f.passwordEntry(u"repeatPassword"_s), u"brand new password"_s);
        // The attempt fails without a request and still ends with the settled signal, which is
        // what press() waits for.
        f.press(f.find<ZuvexButton>(u"savePassword"_s));
        QCOMPARE(f.text(u"passwordNote"_s), u"Нет связи с сервером: устройство не подключено"_s);
        QVERIFY(test::sameInk(test::inkOf(f.shown<QLabel>(u"passwordNote"_s)), Theme::tokens().danger));
        // The fields are kept as after a refusal, so the password need not be typed again once the
        // device is connected.
        QCOMPARE(f.passwordEntry(u"currentPassword"_s)->text(), kPassword);
        QCOMPARE(f.passwordEntry(u"repeatPassword"_s)->text(), u"brand new password"_s);
        // Same count as just after signing out: the password was not sent anywhere.
        QCOMPARE(int(f.console.requests().size()), before);
        test::saveShot(&f.host, u"security-password-without-console"_s);
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::SecuritySectionTest)
#include "tst_security_section.moc"
