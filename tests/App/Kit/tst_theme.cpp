/*
 * Exercises the colour arithmetic, the tokens built from it, the live switching of the look and
 * the start-up state of the app lock. The pure functions run from tables: a `_data` slot fills the
 * rows and its namesake runs once for each. The look tests go the long way round: they write a key
 * into in-memory preferences, let `Look` react, then read the result from the static `Theme` and
 * `Look` calls and from real widgets' palettes. Those results are shared by the whole process, so
 * each look test applies a `Look` of its own before it checks anything.
 */
#include "App/Kit/AppLock.h"
#include "App/Kit/Look.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"
#include "App/Platform/Preferences.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;

// The `appearance` column of `appearanceFor_data` stores this type, so the meta-type system has to
// know it.
Q_DECLARE_METATYPE(zuvex::Appearance)

class ThemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name and runs them in this order; a `_data` slot must carry
    // exactly the name of its test plus the suffix.
    void readHex_data();
    void readHex();
    void isLight_data();
    void isLight();
    void hsv_data();
    void hsv();
    void accentShade_data();
    void accentShade();
    void accentTokens_data();
    void accentTokens();
    void pillFollowsAppearance();
    void appearanceFor_data();
    void appearanceFor();
    void accentChangeRepaintsWithoutRebuilding();
    void themeChangeSwitchesEveryWindow();
    void appLock_data();
    void appLock();
};

void ThemeTest::readHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");  // empty: does not read
    QTest::newRow("upper") << u"#C9F24D"_s << u"#c9f24d"_s;
    QTest::newRow("lower") << u"#c9f24d"_s << u"#c9f24d"_s;
    QTest::newRow("no hash") << u"C9F24D"_s << u"#c9f24d"_s;
    QTest::newRow("two hashes") << u"##C9F24D"_s << u"#c9f24d"_s;
    QTest::newRow("blanks around") << u"  #C9F24D  "_s << u"#c9f24d"_s;
    QTest::newRow("trailing hash") << u"#C9F24D#"_s << u"#c9f24d"_s;
    QTest::newRow("three digits") << u"#ABC"_s << QString();
    QTest::newRow("eight digits") << u"#AABBCCDD"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    // Six characters pass the length test, then the scan ends at G with 0x12 read, which lands in
    // the blue byte: #000012.
    QTest::newRow("scan stops at G") << u"#12G456"_s << u"#000012"_s;
    // The prefix counts towards the six characters but adds no digits, so only 12AB is left and
    // red stays 00.
    QTest::newRow("0x prefix") << u"0x12AB"_s << u"#0012ab"_s;
    QTest::newRow("no digit") << u"#GGGGGG"_s << QString();
    // Unlike the blanks around a value, this tab is one of the six characters counted; five digits
    // remain and give 0x0ABCDE.
    QTest::newRow("leading tab skipped") << u"\tABCDE"_s << u"#0abcde"_s;
}

void ThemeTest::readHex()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const auto rgb = Color::readHex(text);
    // `QColor::name()` writes lower case, hence the lower-case expectations. A missing value
    // becomes an empty string, which is how the table marks text that does not read.
    QCOMPARE(rgb ? QColor::fromRgb(*rgb).name() : QString(), expected);
    // Text that does not read gives the default accent.
    QCOMPARE(Color::fromHex(text).name(), expected.isEmpty() ? u"#c9f24d"_s : expected);
    QCOMPARE(Color::fromHex(text).alphaF(), 1.0f);
}

void ThemeTest::isLight_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("light");
    QTest::newRow("white") << u"#FFFFFF"_s << true;
    QTest::newRow("black") << u"#000000"_s << false;
    // 0x96 is 150 in all three channels, and the limit itself is not yet light. The next row, 0x97
    // or 151, is the first grey that is.
    QTest::newRow("exactly 150") << u"#969696"_s << false;
    QTest::newRow("just above") << u"#979797"_s << true;
    QTest::newRow("default accent") << u"#C9F24D"_s << true;
    QTest::newRow("blue") << u"#3B82F6"_s << false;
    QTest::newRow("invalid is light") << u"zz"_s << true;
}

void ThemeTest::isLight()
{
    QFETCH(QString, hex);
    QFETCH(bool, light);
    QCOMPARE(Color::isLight(hex), light);
}

void ThemeTest::hsv_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("g");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::newRow("red") << 1.0 << 0.0 << 0.0 << 0.0 << 1.0 << 1.0;
    // Red is the maximum and blue exceeds green, so the hue comes out negative: (0 - 0.5) / 1 * 60
    // = -30, which wraps to 330.
    QTest::newRow("magenta-red wraps") << 1.0 << 0.0 << 0.5 << 330.0 << 1.0 << 1.0;
    QTest::newRow("green") << 0.0 << 0.5 << 0.0 << 120.0 << 1.0 << 0.5;
    QTest::newRow("blue") << 0.0 << 0.0 << 1.0 << 240.0 << 1.0 << 1.0;
    // With maximum and minimum equal there is no span to divide by, so hue and saturation are 0.
    // Black in the next row also has a maximum of 0, the divisor for saturation.
    QTest::newRow("grey") << 0.4 << 0.4 << 0.4 << 0.0 << 0.0 << 0.4;
    QTest::newRow("black") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void ThemeTest::hsv()
{
    QFETCH(double, r);
    QFETCH(double, g);
    QFETCH(double, b);
    const Color::Hsv hsv = Color::hsvComponents(r, g, b);
    // `QTEST` needs the field to have exactly the column's type, double. The comparison is fuzzy
    // but relative, so an expected 0 has to be met exactly.
    QTEST(hsv.hue, "hue");
    QTEST(hsv.saturation, "saturation");
    QTEST(hsv.value, "value");
}

void ThemeTest::accentShade_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<double>("contrast");
    QTest::addColumn<QString>("shade");
    QTest::newRow("default 2.8") << u"#C9F24D"_s << 2.8 << u"#85A527"_s;
    QTest::newRow("default 4.5") << u"#C9F24D"_s << 4.5 << u"#667E1E"_s;
    // By the WCAG formula #999999 has a contrast of about 2.85 with white and #757575 about 4.6,
    // so each result just clears what was asked.
    QTest::newRow("white 2.8") << u"#FFFFFF"_s << 2.8 << u"#999999"_s;
    QTest::newRow("white 4.5") << u"#FFFFFF"_s << 4.5 << u"#757575"_s;
    // Black already has a contrast of 21 with white, so it comes back unchanged for either target.
    QTest::newRow("black") << u"#000000"_s << 2.8 << u"#000000"_s;
    QTest::newRow("black 4.5") << u"#000000"_s << 4.5 << u"#000000"_s;
    // This shade has a contrast of about 2.46 with white: enough for the lower aim of 2.4, though
    // short of the 2.8 passed in. The 4.5 row below keeps its full target.
    QTest::newRow("yellow aims at 2.4") << u"#F5C518"_s << 2.8 << u"#D89A00"_s;
    QTest::newRow("yellow 4.5") << u"#F5C518"_s << 4.5 << u"#A76400"_s;
    QTest::newRow("blue 2.8") << u"#3B82F6"_s << 2.8 << u"#2574F6"_s;
    QTest::newRow("blue 4.5") << u"#3B82F6"_s << 4.5 << u"#236FEC"_s;
    // Three digits do not read. The answer is a fixed ink, not the #85A527 that the default accent
    // would give at 2.8.
    QTest::newRow("invalid") << u"#ABC"_s << 2.8 << u"#5F7C0C"_s;
    // No two colours have a contrast above 21, so 30 cannot be met and the same fixed ink is
    // returned.
    QTest::newRow("unreachable") << u"#FFFFFF"_s << 30.0 << u"#5F7C0C"_s;
}

void ThemeTest::accentShade()
{
    QFETCH(QString, hex);
    QFETCH(double, contrast);
    QTEST(Color::accentShade(hex, contrast), "shade");
}

void ThemeTest::accentTokens_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("darkAccent");
    QTest::addColumn<QString>("lightAccent");
    QTest::addColumn<QString>("lightInk");
    // The default accent has a light ink of its own: #5F7C0C instead of the #667E1E computed for a
    // contrast of 4.5. The next row shows that letter case does not matter to this match.
    QTest::newRow("default") << u"#C9F24D"_s << u"#C9F24D"_s << u"#85A527"_s << u"#5F7C0C"_s;
    QTest::newRow("lower-case default") << u"#c9f24d"_s << u"#C9F24D"_s << u"#85A527"_s << u"#5F7C0C"_s;
    // The ink's comparison does not trim, so blanks make it an ordinary accent.
    QTest::newRow("blanks") << u"  #C9F24D  "_s << u"#C9F24D"_s << u"#85A527"_s << u"#667E1E"_s;
    // The dark side falls back to the default accent, while both light tokens take the fixed ink
    // that `accentShade` gives for unreadable text.
    QTest::newRow("invalid") << u"nonsense"_s << u"#C9F24D"_s << u"#5F7C0C"_s << u"#5F7C0C"_s;
    QTest::newRow("yellow") << u"#F5C518"_s << u"#F5C518"_s << u"#D89A00"_s << u"#A76400"_s;
}

void ThemeTest::accentTokens()
{
    QFETCH(QString, stored);
    const Tokens dark = Tokens::of(Appearance::dark, stored);
    const Tokens light = Tokens::of(Appearance::light, stored);
    // In the dark look accent and ink are the same colour, so one column serves both. The light
    // look needs two shades: 2.8 for the accent and 4.5 for the ink.
    QTEST(dark.accent.name().toUpper(), "darkAccent");
    QTEST(dark.accentInk.name().toUpper(), "darkAccent");
    QTEST(light.accent.name().toUpper(), "lightAccent");
    QTEST(light.accentInk.name().toUpper(), "lightInk");
}

void ThemeTest::pillFollowsAppearance()
{
    QCOMPARE(Tokens::of(Appearance::light, {}).pill, QColor(Qt::white));
    QCOMPARE(Tokens::of(Appearance::dark, {}).pill.name(), u"#5c5c5c"_s);
    // The neutral fills are the primary colour at fixed opacities.
    const Tokens t = Tokens::of(Appearance::dark, {});
    // `rgb()` leaves the alpha out, so this compares the hue alone; the opacities are checked
    // separately below.
    QCOMPARE(t.faint.rgb(), t.primary.rgb());
    // `QColor` keeps alpha as an integer, so 0.07 does not come back exactly; whole percents are
    // compared instead.
    QCOMPARE(qRound(t.faint.alphaF() * 100), 7);
    QCOMPARE(qRound(t.surface.alphaF() * 100), 11);
    QCOMPARE(qRound(t.line.alphaF() * 100), 13);
    QCOMPARE(qRound(t.lineStrong.alphaF() * 100), 24);
    QCOMPARE(t.darkInk.name(), u"#0b0c0e"_s);
    // Each appearance's palette has the window of that appearance.
    QVERIFY(Theme::palette(Appearance::light, {}).color(QPalette::Window).lightness() > 128);
    QVERIFY(Theme::palette(Appearance::dark, {}).color(QPalette::Window).lightness() < 128);
}

void ThemeTest::appearanceFor_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("desktopDark");
    QTest::addColumn<Appearance>("appearance");
    // The first two rows pair a fixed theme with the opposite desktop, so a result that followed
    // the desktop would fail.
    QTest::newRow("light") << u"light"_s << true << Appearance::light;
    QTest::newRow("dark") << u"dark"_s << false << Appearance::dark;
    QTest::newRow("auto on a dark desktop") << u"auto"_s << true << Appearance::dark;
    QTest::newRow("auto on a light desktop") << u"auto"_s << false << Appearance::light;
    // The match is case-sensitive, and a value other than "light" or "auto" gives dark even on a
    // light desktop.
    QTest::newRow("capital Light is dark") << u"Light"_s << false << Appearance::dark;
    QTest::newRow("other value") << u"sepia"_s << false << Appearance::dark;
    QTest::newRow("empty") << QString() << false << Appearance::dark;
}

void ThemeTest::appearanceFor()
{
    QFETCH(QString, theme);
    QFETCH(bool, desktopDark);
    QTEST(Look::appearanceFor(theme, desktopDark), "appearance");
}

void ThemeTest::accentChangeRepaintsWithoutRebuilding()
{
    // Declared before `look`, which is given its raw pointer, so that the preferences are
    // destroyed after it.
    auto prefs = Preferences::inMemory();
    Look look(prefs.get(), nullptr);
    look.apply();
    QCOMPARE(look.appearance(), Appearance::dark);  // nothing stored: dark
    QCOMPARE(Theme::storedAccent(), u"#C9F24D"_s);
    QVERIFY(qobject_cast<ZuvexStyle*>(QApplication::style()));
    QCOMPARE(qobject_cast<ZuvexStyle*>(QApplication::style())->baseStyle()->name().toLower(), u"fusion"_s);

    QWidget window;
    auto* field = new QLineEdit(&window);
    field->setObjectName(u"typed"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(field, u"draft, not sent"_s);

    int changes = 0;
    connect(&look, &Look::changed, this, [&] { ++changes; });
    prefs->setString(u"zuvex.accent"_s, u"#3B82F6"_s);
    // Delivers what the change has posted without entering an event loop, so the checks below see
    // the widgets settled.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(changes, 1);
    // Same widgets, same text, new tokens.
    QCOMPARE(window.findChild<QLineEdit*>(u"typed"_s), field);
    QCOMPARE(field->text(), u"draft, not sent"_s);
    QCOMPARE(Theme::tokens().accent.name().toUpper(), u"#3B82F6"_s);
    // The existing field shows the new accent in its own palette, so the change reached widgets
    // and not just the tokens.
    QCOMPARE(field->palette().color(QPalette::Highlight).name().toUpper(), u"#3B82F6"_s);
    // A key the look does not read changes nothing.
    prefs->setString(u"zuvex.other"_s, u"x"_s);
    QCOMPARE(changes, 1);
}

void ThemeTest::themeChangeSwitchesEveryWindow()
{
    auto prefs = Preferences::inMemory();
    Look look(prefs.get(), nullptr);
    look.apply();
    QWidget a, b;
    // A window colour of its own (transparent here) does not change which tokens a widget gets.
    auto* clear = new QWidget(&b);
    QPalette transparent = clear->palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    clear->setPalette(transparent);
    a.show();
    b.show();
    int recolours = 0;
    QList<Appearance> seen;
    // `follow` calls back once at registration and again at each application of the look. The
    // tokens are read inside the callback to prove that they have already switched by then.
    Look::follow(clear, [&] {
        ++recolours;
        seen.append(Theme::tokens().appearance);
    });
    QCOMPARE(recolours, 1);
    QCOMPARE(Look::current(), Appearance::dark);
    QVERIFY(a.palette().color(QPalette::Window).lightness() < 128);
    prefs->setString(u"zuvex.theme"_s, u"light"_s);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Look::current(), Appearance::light);
    QVERIFY(a.palette().color(QPalette::Window).lightness() > 128);
    QVERIFY(b.palette().color(QPalette::Window).lightness() > 128);
    QCOMPARE(Theme::tokens().accentInk.name().toUpper(), u"#5F7C0C"_s);
    // Without a desktop to ask, "auto" keeps the dark look.
    prefs->setString(u"zuvex.theme"_s, u"auto"_s);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Look::current(), Appearance::dark);
    QVERIFY(a.palette().color(QPalette::Window).lightness() < 128);
    // Every re-application recolours, an accent change too, and a gone widget no longer.
    prefs->setString(u"zuvex.accent"_s, u"#3B82F6"_s);
    // In order: registration, light, auto, accent. No posted events are delivered after the accent
    // change, so the callback must run within `setString`.
    QCOMPARE(seen, (QList<Appearance>{Appearance::dark, Appearance::light, Appearance::dark, Appearance::dark}));
    // The callback belongs to this widget. If it were still registered, the next `apply` would
    // raise the count to 5.
    delete clear;
    look.apply();
    QCOMPARE(recolours, 4);
}

void ThemeTest::appLock_data()
{
    QTest::addColumn<QVariant>("stored");  // invalid: absent
    QTest::addColumn<bool>("ownerCanAuthenticate");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("asked");
    QTest::newRow("nothing stored") << QVariant() << true << false << false;
    QTest::newRow("on, owner can authenticate") << QVariant(true) << true << true << true;
    // The owner is asked, but a negative answer leaves the app open although the setting is on.
    QTest::newRow("on, no password, no fingerprint") << QVariant(true) << false << false << true;
    QTest::newRow("off") << QVariant(false) << true << false << false;
    // Text is not read as a Boolean: "yes" counts as off, and the owner is not even asked.
    QTest::newRow("not a Boolean") << QVariant(u"yes"_s) << true << false << false;
}

void ThemeTest::appLock()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, ownerCanAuthenticate);
    auto prefs = Preferences::inMemory();
    // Tests the type and not the truth, so that a stored false is written as a Boolean too. An
    // invalid variant writes nothing and leaves the key absent.
    if (stored.metaType() == QMetaType::fromType<bool>())
        prefs->setBool(u"zuvex.faceid"_s, stored.toBool());
    else if (stored.isValid())
        prefs->setString(u"zuvex.faceid"_s, stored.toString());
    // Lives outside the callback and before `lock`, because the callback writes to it by
    // reference.
    bool asked = false;
    AppLock lock(prefs.get(), [&] {
        asked = true;
        return ownerCanAuthenticate;
    });
    QTEST(lock.locked(), "locked");
    QTEST(asked, "asked");
    QCOMPARE(lock.busy(), false);
    QVERIFY(!lock.leftAt());
}

// The tests above create widgets, so they need the `QApplication` that this macro sets up in a
// target built with Qt Widgets.
QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
