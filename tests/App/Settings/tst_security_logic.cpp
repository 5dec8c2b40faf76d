/*
 * Tests the rules behind the security settings without building the page or talking to a console.
 * A table row fills the fields of a fresh SecurityState, and the test compares what the state
 * derives from them: enabled buttons, titles, notes, the order of devices. Password and method
 * changes are tested as a sequence of calls, since the later answers depend on the earlier ones.
 * The static text helpers of DeviceRow and the images of QRImage are checked in the same table
 * style.
 */
#include "App/Kit/Symbols.h"
#include "App/Settings/DeviceRow.h"
#include "App/Settings/QRImage.h"
#include "App/Settings/SecurityState.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The macro has to stand at global scope, outside the namespace of the types it names. Block is
// carried as a column type in a table below.
Q_DECLARE_METATYPE(zuvex::SecurityState::PasswordLine::Ink)
Q_DECLARE_METATYPE(zuvex::SecurityState::Block)

namespace zuvex {

namespace {

using Method = TwoFactorStatus::Method;

// A device without a name of its own takes its id as name. The two optional fields stay empty, as
// the ordering tests look at ids alone.
PairedDevice device(const QString& id, const QString& name = QString())
{
    return PairedDevice{id, name.isEmpty() ? id : name, std::nullopt, std::nullopt};
}

// Reduces devices to their ids in the same order, so one comparison checks both which devices are
// there and how they are sorted.
QStringList ids(const QList<PairedDevice>& devices)
{
    QStringList out;
    for (const PairedDevice& d : devices)
        out << d.id;
    return out;
}

// Leaving out an argument means the console did not tell that value, which the state treats
// differently from a count of 0.
TwoFactorStatus status(bool enabled, std::optional<Method> method = std::nullopt,
                       std::optional<qint64> left = std::nullopt)
{
    return TwoFactorStatus{enabled, method, left, std::nullopt};
}

// The date is read as local time, so rows built with it fall on the same calendar day as kNow
// whatever time zone the test runs in.
double millis(const QDateTime& local)
{
    return double(local.toMSecsSinceEpoch());
}

// A fixed present, passed to lastSeenText in place of the real date. The choice between a time and
// a date in the rows depends on this day.
const QDateTime kNow(QDate(2026, 12, 19), QTime(15, 0));

// The modules of a version: 17 + 4 × version.
int side(int version)
{
    // The picture draws 8 pixels per module and has no margin in its size: version 4 has 17 + 16 =
    // 33 modules, so its side is 264 pixels.
    return (17 + 4 * version) * 8;
}

} // namespace

class SecurityLogicTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- password

    void passwordForm_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("line");
        // Twelve is the shortest new password allowed, so this string sits on the limit and the
        // next one is a letter under it.
        const QString twelve = u"абвгдеёжзийк"_s;
        const QString eleven = u"абвгдеёжзий"_s;
        const QString calm = u"Общий для приложения и браузера. Другие устройства попросят войти заново."_s;
        QTest::newRow("twelve, repeated") << u"старый"_s << twelve << twelve << true << calm;
        // A short password disables saving but the line keeps its calm text; the line speaks up
        // for a mismatch.
        QTest::newRow("eleven is short") << u"старый"_s << eleven << eleven << false << calm;
        QTest::newRow("no current password") << QString() << twelve << twelve << false << calm;
        // An empty repeat is not reported as a mismatch, though it does block saving. The user has
        // not got to that field yet.
        QTest::newRow("repeat empty") << u"старый"_s << twelve << QString() << false << calm;
        QTest::newRow("repeat differs") << u"старый"_s << twelve << twelve + u"!"_s << false << u"пароли не совпадают"_s;
        // Eleven letters and an emoji made of two code units and a joiner sequence count as twelve.
        const QString emoji = eleven + u"👩‍💻"_s;
        // Length is counted in what a reader sees as one character. Counting code units would give
        // more than twelve here, and the row checks that the joined emoji adds exactly enough to
        // eleven letters.
        QTest::newRow("emoji counts once") << u"с"_s << emoji << emoji << true << calm;
        const QString spaced = u" abcdefghij "_s;
        // Ten letters and two outer spaces make twelve, so trimming would turn this row into a
        // failure. The current password is a single space, which counts as filled in.
        QTest::newRow("spaces count, nothing trimmed") << u" "_s << spaced << spaced << true << calm;
    }
    void passwordForm()
    {
        SecurityState s;
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, repeat);
        s.current = current;
        s.next = next;
        s.repeatNext = repeat;
        QTEST(s.canSavePassword(), "enabled");
        QTEST(s.passwordLine().text, "line");
    }

    void passwordOutcome()
    {
        // Follows one form through a refused change and then an accepted one. The note left by an
        // earlier failure is set by hand so that the test can see it go.
        SecurityState s;
        s.current = u" старый "_s;
        s.next = u"новый пароль 1"_s;
        // Differs from the new password on purpose: once the old note is cleared, the line falls
        // back to the mismatch text and so proves the note is gone.
        s.repeatNext = u"новый пароль 2"_s;
        s.passwordNote = u"прежняя ошибка"_s;
        s.passwordFailed = true;
        // Hands back the typed values for sending, spaces included, and clears the old note in the
        // same call.
        const SecurityState::PasswordChange sent = s.beginPasswordChange();
        QCOMPARE(sent.current, u" старый "_s);
        QCOMPARE(sent.next, u"новый пароль 1"_s);
        // The note goes first, so the mismatch shows meanwhile.
        QCOMPARE(s.passwordLine(), (SecurityState::PasswordLine{u"пароли не совпадают"_s,
                                                                 SecurityState::PasswordLine::Ink::secondary}));

        // A text means failure: it is shown in the danger colour and the fields keep what was
        // typed, so the user can correct it.
        s.passwordChanged(u"Пароль не подошёл"_s);
        QCOMPARE(s.passwordLine(), (SecurityState::PasswordLine{u"Пароль не подошёл"_s,
                                                                 SecurityState::PasswordLine::Ink::danger}));
        QCOMPARE(s.current, u" старый "_s);
        QCOMPARE(s.next, u"новый пароль 1"_s);

        s.beginPasswordChange();
        // No text means success. The note turns to the success wording in the secondary colour and
        // the three fields are emptied.
        s.passwordChanged(std::nullopt);
        QCOMPARE(s.passwordLine(), (SecurityState::PasswordLine{u"Пароль сменён"_s,
                                                                 SecurityState::PasswordLine::Ink::secondary}));
        QVERIFY(s.current.isEmpty() && s.next.isEmpty() && s.repeatNext.isEmpty());
        // Follows from the emptied fields: the same change cannot be sent again by a second click.
        QVERIFY(!s.canSavePassword());
    }

    // ---- two-factor sign-in

    void twoFactorState_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("enabled");
        // Method and count travel as plain integers with -1 for an absent value; the test turns
        // them back into optionals.
        QTest::addColumn<int>("method"); // -1: absent
        QTest::addColumn<int>("left");   // -1: absent
        QTest::addColumn<SecurityState::Block>("block");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("codeTitle");
        using B = SecurityState::Block;
        const QString appCode = u"Код из приложения или резервный — чтобы выключить или выпустить новые коды"_s;
        const QString botCode = u"Код из Telegram — чтобы выключить или выпустить новые коды"_s;
        // Neither a state nor the missing flag is set, so the block is loading and has no
        // subtitle. The code title falls back to the app's wording.
        QTest::newRow("loading") << false << false << false << -1 << -1 << B::loading << QString() << appCode;
        // The missing flag is looked at before the state. The code title also ignores the stored
        // Telegram method and reads as for the app.
        QTest::newRow("missing wins over a known state")
            << true << true << true << int(Method::telegram) << 3 << B::unsupported
            << u"Функция включится здесь, как только сервер обновится."_s << appCode;
        QTest::newRow("off") << false << true << false << -1 << -1 << B::off << u"Сейчас при входе хватает одного пароля"_s
                             << appCode;
        QTest::newRow("on, app, three left") << false << true << true << int(Method::totp) << 3 << B::on
                                             << u"Код из приложения кодов · резервных кодов: 3"_s << appCode;
        // With no count known the part about backup codes is left out, unlike the count of 0 in
        // the next row, which is written.
        QTest::newRow("on, telegram, no count") << false << true << true << int(Method::telegram) << -1 << B::on
                                                << u"Код приходит от Telegram-бота"_s << botCode;
        QTest::newRow("on without a method: the app") << false << true << true << -1 << 0 << B::on
                                                      << u"Код из приложения кодов · резервных кодов: 0"_s << appCode;
    }
    void twoFactorState()
    {
        QFETCH(bool, missing);
        QFETCH(bool, known);
        QFETCH(bool, enabled);
        QFETCH(int, method);
        QFETCH(int, left);
        SecurityState s;
        s.twoFactorMissing = missing;
        // When the row says unknown, twoFactor stays empty; that is how the state tells "not
        // loaded yet" from "off".
        if (known)
            s.twoFactor = status(enabled, method < 0 ? std::nullopt : std::optional<Method>(Method(method)),
                                 left < 0 ? std::nullopt : std::optional<qint64>(left));
        QTEST(s.block(), "block");
        QTEST(s.stateSubtitle(), "subtitle");
        QTEST(s.codeFieldTitle(), "codeTitle");
    }

    void setupSteps_data()
    {
        // The caption of step two depends on whether a set-up was issued, the QR code on the
        // method and the address together, and the button's title on the method plus, for the bot,
        // on an earlier sending.
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("issued");
        QTest::addColumn<bool>("uri");
        QTest::addColumn<bool>("qr");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("caption");
        const QString first = u"Сначала шаг 1."_s;
        const QString fresh = u"Код меняется каждые 30 секунд — вводите свежий."_s;
        QTest::newRow("app, nothing issued") << int(Method::totp) << false << false << false << u"Показать QR"_s << first;
        QTest::newRow("app, issued with a uri") << int(Method::totp) << true << true << true << u"Показать QR"_s << fresh;
        // A key without an address still opens step two, since the key can be typed into the app
        // by hand; there is just nothing to draw as a QR code.
        QTest::newRow("app, a key but no uri") << int(Method::totp) << true << false << false << u"Показать QR"_s << fresh;
        QTest::newRow("bot, nothing sent") << int(Method::telegram) << false << false << false
                                           << u"Прислать проверочный код"_s << first;
        QTest::newRow("bot, sent: no QR even with a uri") << int(Method::telegram) << true << true << false
                                                          << u"Прислать ещё раз"_s << fresh;
    }
    void setupSteps()
    {
        QFETCH(int, method);
        QFETCH(bool, issued);
        QFETCH(bool, uri);
        SecurityState s;
        s.twoFactor = status(false);
        s.method = Method(method);
        if (issued)
            s.setup = TwoFactorSetup{u"KEY"_s, uri ? std::optional<QString>(u"otpauth://totp/x?secret=KEY"_s) : std::nullopt,
                                     std::nullopt};
        QTEST(s.showsQr(), "qr");
        QTEST(s.beginButtonTitle(), "begin");
        QTEST(s.stepTwoCaption(), "caption");
    }

    void codeRules_data()
    {
        // Confirming a set-up needs an issued set-up and a full code. Switching off or renewing
        // needs no set-up, just a long enough code.
        QTest::addColumn<bool>("issued");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("actions");
        QTest::newRow("six digits, issued") << true << u"123456"_s << true << true;
        // Five characters are too few for both kinds of action; six is the shortest that passes.
        QTest::newRow("five digits") << true << u"12345"_s << false << false;
        QTest::newRow("six digits, nothing issued") << false << u"123456"_s << false << true;
        // A backup code is not made of digits, so the length is what counts for the actions.
        QTest::newRow("a backup code of any characters") << false << u"ab-cd!"_s << false << true;
    }
    void codeRules()
    {
        QFETCH(bool, issued);
        QFETCH(QString, code);
        SecurityState s;
        // An empty set-up is enough: the rule asks whether one exists, not what it holds.
        if (issued)
            s.setup = TwoFactorSetup{};
        s.code = code;
        QTEST(s.canConfirm(), "confirm");
        QTEST(s.codeActionsEnabled(), "actions");
    }

    void methodChange()
    {
        // Starts with a half-finished app set-up and earlier backup codes, to see which of these a
        // change of method throws away.
        SecurityState s;
        s.twoFactor = status(false);
        s.setup = TwoFactorSetup{u"KEY"_s, u"otpauth://x"_s, std::nullopt};
        s.code = u"123"_s;
        s.backup = {u"aaaa-bbbb"_s, u"cccc-dddd"_s};
        s.methodChosen(Method::telegram);
        QCOMPARE(s.method, Method::telegram);
        // The key and the digits belong to the old method and would not fit the new one, so both
        // go. The backup codes stay, as the checks below show.
        QVERIFY(!s.setup);
        QVERIFY(s.code.isEmpty());
        QCOMPARE(s.stepOneTitle(), u"Код пришлёт Telegram-бот"_s);
        QCOMPARE(s.stepTwoTitle(), u"Введите код из Telegram"_s);
        // One code per line, with no line break after the last.
        QCOMPARE(s.backupText(), u"aaaa-bbbb\ncccc-dddd"_s);
        // Codes stay beside a state that is no longer known.
        s.twoFactor.reset();
        QVERIFY(s.showsBackup());
    }

    // ---- devices

    void deviceOrder_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("own"); // "-": unknown
        QTest::addColumn<QStringList>("ordered");
        QTest::addColumn<bool>("showsOthers");
        QTest::addColumn<QStringList>("signedOut");
        // The own device is moved to the front and the others keep the console's order among
        // themselves. The same id is left out of the devices to sign out.
        QTest::newRow("own entry last moves first") << QStringList{u"a"_s, u"b"_s, u"me"_s} << u"me"_s
                                                    << QStringList{u"me"_s, u"a"_s, u"b"_s} << true
                                                    << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("only this device") << QStringList{u"me"_s} << u"me"_s << QStringList{u"me"_s} << false
                                          << QStringList{};
        QTest::newRow("empty list") << QStringList{} << u"me"_s << QStringList{} << false << QStringList{};
        // Without an own id the state cannot tell which entry to spare, so it signs out nothing.
        // The button is still offered while devices are listed.
        QTest::newRow("own id unknown: console order, nothing signed out")
            << QStringList{u"b"_s, u"a"_s} << u"-"_s << QStringList{u"b"_s, u"a"_s} << true << QStringList{};
        // The list holds a device with an empty id on purpose: an empty own id must not match it
        // and move it or treat it as this device.
        QTest::newRow("own id empty counts as unknown") << QStringList{u""_s, u"a"_s} << QString()
                                                        << QStringList{u""_s, u"a"_s} << true << QStringList{};
        // Both entries with the own id go to the front and neither is signed out, so a duplicate
        // cannot end this device's own session.
        QTest::newRow("own listed twice, both first") << QStringList{u"a"_s, u"me"_s, u"b"_s, u"me"_s} << u"me"_s
                                                      << QStringList{u"me"_s, u"me"_s, u"a"_s, u"b"_s} << true
                                                      << QStringList{u"a"_s, u"b"_s};
    }
    void deviceOrder()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, own);
        // The dash stands for no id at all, which keeps it apart from the empty id of another row.
        const std::optional<QString> ownId = own == u"-"_s ? std::nullopt : std::optional<QString>(own);
        SecurityState s;
        for (const QString& id : listed)
            s.devices.append(device(id));
        QTEST(ids(SecurityState::orderedDevices(s.devices, ownId)), "ordered");
        QTEST(s.showsSignOutOthers(ownId), "showsOthers");
        QTEST(ids(s.othersToSignOut(ownId)), "signedOut");
    }

    void deviceSymbol_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("iPhone in any case") << u"Мой IPHONE 15"_s << u"iphone"_s;
        QTest::newRow("a phone in Russian") << u"Телефон жены"_s << u"iphone"_s;
        // Words are tried in an order: the name holds both "iPad" and "Chrome", and the device has
        // to win over the browser.
        QTest::newRow("ipad before chrome") << u"iPad · Chrome"_s << u"ipad"_s;
        QTest::newRow("a browser") << u"Браузер Firefox"_s << u"globe"_s;
        QTest::newRow("web") << u"Web-кабинет"_s << u"globe"_s;
        QTest::newRow("safari") << u"Safari"_s << u"globe"_s;
        // A name without a known word gets the computer symbol, so there is no device without one.
        QTest::newRow("none of the words") << u"workstation"_s << u"laptopcomputer"_s;
    }
    void deviceSymbol()
    {
        QFETCH(QString, name);
        const QString symbol = DeviceRow::symbolName(name);
        QTEST(symbol, "symbol");
        // The name must also exist in the symbol set; a misspelt one would pass the comparison
        // with an equally misspelt table and draw nothing.
        QVERIFY(!symbolGlyph(symbol).isEmpty());
    }

    void lastSeen_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<double>("millis");
        QTest::addColumn<QString>("text"); // "-": no text
        QTest::newRow("never seen") << false << 0.0 << u"-"_s;
        // A time of 0 or less is no usable date, so the word stands without one. The trailing
        // space is part of the text the function returns.
        QTest::newRow("zero: the word alone") << true << 0.0 << u"был "_s;
        QTest::newRow("negative: the word alone") << true << -5.0 << u"был "_s;
        // Same calendar day as kNow, so the time is shown, with hours padded to two digits.
        QTest::newRow("today: the time") << true << millis(QDateTime(QDate(2026, 12, 19), QTime(9, 5))) << u"был 09:05"_s;
        QTest::newRow("earlier: day and month") << true << millis(QDateTime(QDate(2026, 11, 3), QTime(12, 0)))
                                                << u"был 3 нояб."_s;
    }
    void lastSeen()
    {
        QFETCH(bool, set);
        QFETCH(double, millis);
        QFETCH(QString, text);
        const std::optional<QString> shown = DeviceRow::lastSeenText(set ? std::optional<double>(millis) : std::nullopt, kNow);
        // Turns a missing text into the table's dash, so one comparison covers both having and not
        // having a text.
        QCOMPARE(shown.value_or(u"-"_s), text);
    }

    // ---- QR code

    void qrImage_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("side"); // 0: no image
        // Byte capacities at correction M: version 4 holds 62, version 5 holds 84.
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("fills version 4") << 62 << side(4);
        // One byte over the capacity moves to the next version: 37 modules instead of 33, and a
        // side of 296 pixels instead of 264.
        QTest::newRow("one more: version 5") << 63 << side(5);
        // Version 40 is the largest symbol QR defines: 177 modules, or 1416 pixels. One byte more
        // has nowhere to go and yields a null image.
        QTest::newRow("largest symbol") << 2331 << side(40);
        QTest::newRow("too long") << 2332 << 0;
    }
    void qrImage()
    {
        QFETCH(int, bytes);
        QFETCH(int, side);
        // Lower-case letters are outside QR's alphanumeric set, so the text needs byte mode and
        // takes one byte per letter. Digits or capitals could be packed tighter and would miss the
        // limits in the table.
        const QImage image = QRImage::makeImage(QString(bytes, u'a'));
        QCOMPARE(image.isNull(), side == 0);
        if (side == 0)
            return;
        QCOMPARE(image.size(), QSize(side, side));
        // A finder pattern in the top left corner: a dark ring of seven modules round a light one.
        const auto dark = [&](int x, int y) { return qGray(image.pixel(x * 8 + 4, y * 8 + 4)) < 128; };
        // Each sample is taken at the middle of a module: module 6 is read at pixel 6 × 8 + 4 =
        // 52. Corners and centre of the finder pattern are dark; (1, 1) lies in its light ring and
        // (7, 7) in the light gap around it.
        QVERIFY(dark(0, 0) && dark(6, 0) && dark(0, 6) && dark(3, 3));
        QVERIFY(!dark(1, 1) && !dark(7, 7));
    }

    // Shows that the size follows bytes and not letters. Counted as 20 the text would fit version
    // 2, with a side of 200 pixels; as 40 bytes it needs version 3, with 232.
    void qrTextIsUtf8()
    {
        // Twenty Cyrillic letters are forty bytes: version 3 at M holds 42, version 2 only 26.
        QCOMPARE(QRImage::makeImage(QString(20, u'ж')).width(), side(3));
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::SecurityLogicTest)
#include "tst_security_logic.moc"
