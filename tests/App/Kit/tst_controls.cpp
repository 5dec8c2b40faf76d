/*
 * Checks the looks and behaviour of the kit's controls: cards, buttons, the segmented picker, the
 * pulsing dot, symbols and the clearing of rows. Looks and timings come from static functions that
 * take state as arguments, so tables can cover them without showing anything. Hover, clicks, keys
 * and accessibility are tried on real widgets, which are shown first where the result depends on
 * being visible. The symbol tests also read the application's sources and the font itself. The
 * clearing tests depend on Qt's deferred deletion, which they trigger by hand to tell "removed
 * from the layout" from "destroyed".
 */
#include "App/Kit/ButtonStyles.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/PulseDot.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/ZuvexButton.h"

#include <QAccessible>
#include <QDirIterator>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {
// Dark unless the caller asks otherwise; the card border and primary button tests ask for light,
// where they expect the accent exactly as stored.
Tokens tokens(const QString& accent, Appearance appearance = Appearance::dark)
{
    return Tokens::of(appearance, accent);
}
} // namespace

class ControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardBorder_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QString>("border");
        QTest::newRow("rest") << false << false << u"line"_s;
        QTest::newRow("hovered") << false << true << u"accent 0.55"_s;
        QTest::newRow("selected") << true << false << u"accent"_s;
        QTest::newRow("both: selected wins") << true << true << u"accent"_s;
    }

    void cardBorder()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(QString, border);
        const Tokens t = tokens(u"#3B82F6"_s, Appearance::light);
        // Rows name the colour instead of holding it, since the tokens it comes from exist only
        // inside the test.
        const QColor expected = border == u"line" ? t.line
                              : border == u"accent" ? t.accent
                                                    : withOpacity(t.accent, 0.55);
        QCOMPARE(CardLook::border(t, selected, hovered), expected);
    }

    void primary_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<double>("fillOpacity");
        QTest::addColumn<QString>("text");  // "ink", "white" or "secondary"
        QTest::addColumn<double>("brightness");
        QTest::addColumn<double>("scale");
        QTest::newRow("white accent") << u"#FFFFFF"_s << true << false << false << u"#ffffff"_s << 1.0 << u"ink"_s << 0.0 << 1.0;
        QTest::newRow("black accent") << u"#000000"_s << true << false << false << u"#000000"_s << 1.0 << u"white"_s << 0.0 << 1.0;
        // "zz" cannot be read as a colour, so the default accent is used, and that one is light
        // enough to need dark text.
        QTest::newRow("invalid accent is light") << u"zz"_s << true << false << false << u"#c9f24d"_s << 1.0 << u"ink"_s << 0.0 << 1.0;
        QTest::newRow("hovered") << u"#3B82F6"_s << true << true << false << u"#3b82f6"_s << 1.0 << u"white"_s << 0.04 << 1.0;
        // Pressed wins over hovered: with both set, the brightness is -0.06 rather than 0.04, and
        // the button shrinks to 0.98.
        QTest::newRow("pressed") << u"#3B82F6"_s << true << true << true << u"#3b82f6"_s << 1.0 << u"white"_s << -0.06 << 0.98;
        // A disabled button ignores the pointer: hovered is set, yet the brightness stays at 0.
        QTest::newRow("disabled") << u"#3B82F6"_s << false << true << false << u"#3b82f6"_s << 0.35 << u"secondary"_s << 0.0 << 1.0;
    }

    void primary()
    {
        QFETCH(QString, accent);
        QFETCH(bool, enabled);
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(QString, text);
        // The raw stored accent also in the light appearance.
        const Tokens t = tokens(accent, Appearance::light);
        const auto look = ZuvexPrimaryStyle::look(t, enabled, hovered, pressed);
        // name() gives lower-case #rrggbb without alpha, so the opacity needs the separate check
        // below.
        QTEST(look.fill.name(), "fill");
        QFETCH(double, fillOpacity);
        // QColor stores alpha as an integer, so 0.35 does not come back exactly; both sides are
        // rounded to whole percents.
        QCOMPARE(qRound(look.fill.alphaF() * 100), qRound(fillOpacity * 100));
        const QColor expected = text == u"ink" ? t.darkInk : text == u"white" ? QColor(Qt::white) : t.secondary;
        QCOMPARE(look.text, expected);
        QTEST(look.brightness, "brightness");
        QTEST(look.scale, "scale");
    }

    void bordered_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        // Counted in thousandths, since the test multiplies alpha by 1000: 45 is an alpha of 0.045
        // and 90 is 0.09.
        QTest::addColumn<int>("fillPercent");
        QTest::addColumn<bool>("fullText");
        QTest::addColumn<double>("opacity");
        QTest::newRow("rest") << true << false << false << 45 << false << 1.0;
        QTest::newRow("hovered") << true << true << false << 90 << true << 1.0;
        // Pressing strengthens the fill as hovering does, but the text goes to full strength only
        // on hover.
        QTest::newRow("pressed") << true << false << true << 90 << false << 1.0;
        // Even disabled, hovering strengthens the fill; the text keeps its 0.78 and the whole
        // button is dimmed to 0.4.
        QTest::newRow("disabled hovered") << false << true << false << 90 << false << 0.4;
    }

    void bordered()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(bool, fullText);
        const Tokens t = tokens(u"#C9F24D"_s);
        const auto look = ZuvexBorderedStyle::look(t, enabled, hovered, pressed);
        QTEST(qRound(look.fill.alphaF() * 1000), "fillPercent");
        QCOMPARE(look.text, fullText ? t.primary : withOpacity(t.primary, 0.78));
        QCOMPARE(look.border, t.line);
        QTEST(look.opacity, "opacity");
    }

    void labelIsWholeAtItsOwnWidth_data()
    {
        // Stored as int, which needs no metatype registration, and cast back to the enum in the
        // test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        for (const QString& label : {u"Разрешить"_s, u"Разрешать такие в этом разговоре"_s, u"Отклонить"_s,
                                     u"Сохранить"_s, u"Продолжить работу"_s}) {
            // Each label is used for both kinds, so the kind goes into the tag to keep tags
            // unique. newRow() copies the tag, so the temporary string may go.
            QTest::newRow(qPrintable(u"primary "_s + label)) << int(ZuvexButton::Kind::primary) << label;
            QTest::newRow(qPrintable(u"bordered "_s + label)) << int(ZuvexButton::Kind::bordered) << label;
        }
    }
    void labelIsWholeAtItsOwnWidth()
    {
        QFETCH(int, kind);
        QFETCH(QString, label);
        ZuvexButton button(ZuvexButton::Kind(kind), label);
        button.resize(button.sizeHint());
        QCOMPARE(button.shownText(), label);
        // 20 points less than the button asks for must shorten the label, and the cut has to show
        // as an ellipsis (U+2026).
        button.resize(button.sizeHint().width() - 20, button.sizeHint().height());
        QVERIFY(button.shownText().endsWith(QChar(0x2026)));
    }

    void buttonTracksHover()
    {
        ZuvexButton button(ZuvexButton::Kind::primary, u"Продолжить"_s);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QCOMPARE(button.height(), 30);
        // The enter and leave events are sent straight to the button. sendEvent() delivers at
        // once, so hovered() can be read on the next line, and the real pointer has no part in it.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(button.hovered());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        QVERIFY(!button.hovered());
    }

    void segmentedIndex_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << QVariant(u"auto"_s) << 0;
        QTest::newRow("last") << QVariant(u"light"_s) << 2;
        QTest::newRow("outside the options") << QVariant(u"sepia"_s) << -1;
        // An invalid QVariant, meaning nothing chosen yet, gives -1 just like a value that no
        // option has.
        QTest::newRow("nothing") << QVariant() << -1;
    }

    void segmentedIndex()
    {
        QFETCH(QVariant, value);
        const QList<Segmented::Option> options{{u"auto"_s, u"Как в системе"_s}, {u"dark"_s, u"Тёмная"_s}, {u"light"_s, u"Светлая"_s}};
        QTEST(Segmented::selectedIndex(options, value), "index");
    }

    void segmentedClickWritesTheChoice()
    {
        Segmented picker({{u"auto"_s, u"Как в системе"_s}, {u"dark"_s, u"Тёмная"_s}, {u"light"_s, u"Светлая"_s}}, false);
        picker.setSelection(u"dark"_s);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // Created after the initial setSelection(), so it counts only the signal caused by the
        // click.
        QSignalSpy chosen(&picker, &Segmented::selectionChanged);
        QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.segmentRect(2).center().toPoint());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0), QVariant(u"light"_s));
        QCOMPARE(picker.selection(), QVariant(u"light"_s));
        // Keyboard: left moves the choice back.
        QTest::keyClick(&picker, Qt::Key_Left);
        // From index 2 one step left lands on index 1, which is "dark".
        QCOMPARE(picker.selection(), QVariant(u"dark"_s));
        // Natural width: 14 points each side of each title.
        const QFontMetricsF bold(Theme::font(13, QFont::DemiBold));
        QCOMPARE(qRound(picker.segmentRect(1).width()), qRound(bold.horizontalAdvance(u"Тёмная"_s) + 28));
    }

    // Screen readers get one radio button per segment, named by its title, the selected checked.
    void segmentedAccessibility()
    {
        Segmented picker({{u"auto"_s, u"Как в системе"_s}, {u"dark"_s, u"Тёмная"_s}, {u"light"_s, u"Светлая"_s}}, false);
        picker.setSelection(u"dark"_s);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // The interface belongs to QAccessible's cache and must not be deleted here.
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&picker);
        QVERIFY(group);
        QCOMPARE(group->childCount(), 3);
        QStringList names;
        for (int i = 0; i < group->childCount(); ++i) {
            QAccessibleInterface* segment = group->child(i);
            QCOMPARE(segment->role(), QAccessible::RadioButton);
            // Parent and index must lead back to where the child came from, as assistive tools
            // walk the tree in both directions.
            QCOMPARE(segment->parent(), group);
            QCOMPARE(group->indexOfChild(segment), i);
            names << segment->text(QAccessible::Name);
            QCOMPARE(bool(segment->state().checked), i == 1);
        }
        QCOMPARE(names, (QStringList{u"Как в системе"_s, u"Тёмная"_s, u"Светлая"_s}));
        // Accessible rectangles and childAt() both use screen coordinates, so no mapping is
        // needed. The pointers are compared, so asking for the same segment twice must give the
        // same object.
        const QRect third = group->child(2)->rect();
        QCOMPARE(group->childAt(third.center().x(), third.center().y()), group->child(2));
        // The interfaces obtained earlier must report the new choice, so the checked state has to
        // be read from the picker on each query.
        picker.setSelection(u"light"_s);
        QVERIFY(group->child(2)->state().checked);
        QVERIFY(!group->child(1)->state().checked);
    }

    void longTitleShrinksThenCuts()
    {
        Segmented picker({{1, u"Очень длинное название раздела"_s}, {2, u"Б"_s}}, true);
        picker.resize(160, picker.sizeHint().height());
        // Makes sure the title really is too wide for its segment; otherwise the checks below
        // would prove nothing.
        QVERIFY(picker.segmentRect(0).width() < QFontMetricsF(Theme::font(13)).horizontalAdvance(u"Очень длинное название раздела"_s));
        // 16 points of the segment are kept free of text. The title is both scaled to 0.8 and cut,
        // so shrinking comes first, stops at 0.8, and the ellipsis takes the rest.
        QCOMPARE(Segmented::shownTitle(picker.options()[0].title, false, picker.segmentRect(0).width() - 16).second, 0.8);
        QVERIFY(Segmented::shownTitle(picker.options()[0].title, false, picker.segmentRect(0).width() - 16).first.endsWith(QChar(0x2026)));
        // A title that fits stays whole and full size.
        QCOMPARE(Segmented::shownTitle(u"Б"_s, false, 60), std::make_pair(u"Б"_s, 1.0));
    }

    void segmentedStretchShares()
    {
        Segmented picker({{1, u"Память"_s}, {2, u"Правила"_s}}, true);
        picker.resize(400, picker.sizeHint().height());
        QCOMPARE(picker.segmentRect(0).width(), picker.segmentRect(1).width());
        // Six of the 400 points lie outside the segments; the other 394 are split evenly, 197
        // each, although the titles differ in length.
        QCOMPARE(picker.segmentRect(0).width(), (400 - 4 - 2) / 2.0);
    }

    void pulsePhase_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start") << 0.0 << 0.8 << 0.9;
        // The period is 1.9 seconds, so 3.8 is two full turns and looks like the start.
        QTest::newRow("a whole period later") << 3.8 << 0.8 << 0.9;
        // Half the time is far more than half the way: the scale has covered 1.4 of its 1.6, and
        // the opacity is down to an eighth of 0.9. Both match a phase of 0.875.
        QTest::newRow("half way") << 0.95 << 2.2 << 0.1125;
        // Just short of 1.9, because at 1.9 itself the phase wraps to 0 and the ring is small
        // again.
        QTest::newRow("near the end") << 1.8999 << 2.4 << 0.0;
    }

    void pulsePhase()
    {
        QFETCH(double, t);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        const double p = PulseDot::phase(t);
        QVERIFY(std::abs(PulseDot::ringScale(p) - scale) < 1e-3);
        QVERIFY(std::abs(PulseDot::ringOpacity(p) - opacity) < 1e-3);
    }

    //! A live dot redraws at 20 equal steps of its phase in a period: dense while the ring spreads,
    //! sparse while it fades, each step moving the phase by a twentieth.
    void pulseFramesFollowThePhase()
    {
        // Starts on a period boundary, at 19.0 seconds, and walks to the next at 20.9. The 1e-9
        // keeps rounding in the sum of the gaps from adding an extra frame.
        double t = 10 * 1.9;
        int frames = 0;
        QList<int> gaps;
        while (t < 11 * 1.9 - 1e-9) {
            const int gap = PulseDot::nextFrameMs(t);
            const double before = PulseDot::phase(t);
            t += gap / 1000.0;
            // The last gap ends on the boundary, where the phase falls back to 0 and the
            // difference would be negative, so it is not checked. A gap of 16 ms is accepted even
            // if the phase moved less than a twentieth.
            if (t < 11 * 1.9 - 1e-9)
                QVERIFY2(PulseDot::phase(t) - before >= 0.05 - 1e-3 || gap == 16, qPrintable(QString::number(gap)));
            gaps.append(gap);
            ++frames;
        }
        QCOMPARE(frames, 20);
        // Even spacing would give 1900 / 20 = 95 ms per frame. A first gap under 40 and a last one
        // over 400 show that the gaps follow the curve instead.
        QVERIFY(gaps.first() < 40);
        QVERIFY(gaps.last() > 400);
    }

    void pulseTicksOnlyWhileAliveAndShown()
    {
        PulseDot dot(Qt::green, false);
        dot.show();
        QVERIFY(!dot.ticking());
        dot.setAlive(true);
        QVERIFY(dot.ticking());
        // Hiding stops the ticks without touching the alive flag, so showing the dot again resumes
        // them with no further call.
        dot.hide();
        QVERIFY(!dot.ticking());
        dot.show();
        QVERIFY(dot.ticking());
        dot.setAlive(false);
        QVERIFY(!dot.ticking());
    }

    // Every symbol name the code draws has a glyph, and every glyph of the map is in the font.
    void everySymbolInUseHasAGlyph()
    {
        // Finds only names written as literals directly in the call; a name passed through a
        // variable is not seen by this search.
        const QRegularExpression use(u"symbolGlyph\\(u\"([^\"]+)\""_s);
        QStringList used, missing;
        // ZUVEX_SOURCE_DIR has to be defined by the build as a string literal, since it is joined
        // with "/App" at compile time.
        QDirIterator it(QStringLiteral(ZUVEX_SOURCE_DIR "/App"), {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = use.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                used << name;
                if (symbolGlyph(name).isEmpty())
                    missing << name;
            }
        }
        // Missing names are collected over all sources first, so one failure lists them together.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
        // Without this the test would pass if the folder held no sources or the pattern stopped
        // matching.
        QVERIFY(!used.isEmpty());
        const QRawFont font = QRawFont::fromFont(symbolFont(16));
        // If the font were not loaded, Qt would substitute another, and the checks below would
        // examine the wrong one.
        QCOMPARE(font.familyName(), u"Material Icons"_s);
        for (auto it = symbolTable().cbegin(); it != symbolTable().cend(); ++it)
            QVERIFY2(font.supportsCharacter(uint(it.value())), qPrintable(it.key()));
        // The search above relies on an empty result for unknown names, so that is checked as
        // well.
        QVERIFY(symbolGlyph(u"no.such.symbol").isEmpty());
    }

    // Symbols that stand for two states of one thing draw two different glyphs of the font.
    void contrastingSymbolsLookApart_data()
    {
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("other");
        QTest::newRow("closed and open folder") << u"folder"_s << u"folder.fill"_s;
        QTest::newRow("shelf open and closed") << u"chevron.down"_s << u"chevron.right"_s;
    }
    void contrastingSymbolsLookApart()
    {
        QFETCH(QString, one);
        QFETCH(QString, other);
        const QRawFont font = QRawFont::fromFont(symbolFont(16));
        const QList<quint32> a = font.glyphIndexesForString(symbolGlyph(one));
        const QList<quint32> b = font.glyphIndexesForString(symbolGlyph(other));
        QCOMPARE(a.size(), 1);
        QCOMPARE(b.size(), 1);
        // Glyph 0 is the font's "missing character" box. With one symbol missing and the other
        // present, the indexes would differ and the comparison below would pass wrongly.
        QVERIFY(a.first() != 0 && b.first() != 0);
        QVERIFY2(a.first() != b.first(), qPrintable(one + u" / "_s + other));
    }
    void rowClearedFromItsOwnClickGoesOnlyAfterIt()
    {
        QWidget window;
        auto* rows = new QVBoxLayout(&window);
        auto* button = new QPushButton(u"Убрать"_s);
        rows->addWidget(button);
        QPointer<QPushButton> watched(button);
        bool stillThereInsideTheClick = false;
        // The button's row is cleared from inside its own clicked signal. Deleting it right there
        // would destroy the sender while its mouse handling is still running, so clearRows() has
        // to put the deletion off.
        QObject::connect(button, &QPushButton::clicked, &window, [&] {
            clearRows(rows);
            stillThereInsideTheClick = !watched.isNull();
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(stillThereInsideTheClick);
        QCOMPARE(rows->count(), 0);
        // After the click the button is out of the layout, hidden and without a parent, but still
        // alive until its deferred deletion is handled.
        QVERIFY(!watched.isNull());
        QVERIFY(!watched->isVisible());
        QCOMPARE(watched->parentWidget(), nullptr);
        QVERIFY(window.findChildren<QPushButton*>().isEmpty());

        // No event loop runs in the test, so the deferred deletions have to be delivered
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());
    }

    void nestedRowsAreEmptiedToo()
    {
        QWidget window;
        auto* rows = new QVBoxLayout(&window);
        QList<QPointer<QWidget>> made;
        auto make = [&made] {
            auto* w = new QWidget;
            made.append(w);
            return w;
        };
        rows->addWidget(make());
        auto* line = new QHBoxLayout;
        line->addWidget(make());
        // A stretch, like the spacing added below, is a layout item with neither widget nor
        // layout, which clearing must also cope with.
        line->addStretch(1);
        auto* inner = new QVBoxLayout;
        inner->addWidget(make());
        line->addLayout(inner);
        // Only now do the widgets of line and inner become children of the window, as their
        // layouts had no parent widget before. That makes the search of the window's children
        // below meaningful.
        rows->addLayout(line);
        rows->addSpacing(8);
        QPointer<QLayout> lineLeft(line);

        clearRows(rows);
        QCOMPARE(rows->count(), 0);
        // Nested layouts are gone as soon as clearRows() returns, before any deferred deletion is
        // delivered.
        QVERIFY(lineLeft.isNull());
        QVERIFY(window.findChildren<QWidget*>().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget>& w : std::as_const(made))
            QVERIFY(w.isNull());

        // The outer layout itself survives clearing and takes new rows.
        rows->addWidget(new QWidget);
        QCOMPARE(rows->count(), 1);
    }
};

// The moc output is included at the end because a class with Q_OBJECT defined in a source file
// must be visible to it.
QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
