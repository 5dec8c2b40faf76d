/*
 * Checks how chips, note lines and state dots are measured, placed and coloured. Layout cases feed
 * plain sizes to the static functions of ChipsLayout with a gap of 6, so the wrapping arithmetic
 * is tested without fonts or windows, and a real FlowChips is then held to the same rules. Colour
 * cases build Tokens for a look and an accent, and compare what each widget's static colour
 * function picks from them. The last slot asserts nothing and only saves pictures of the widgets
 * in both looks.
 */
#include "App/Kit/Chip.h"
#include "App/Kit/FlowChips.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Note.h"
#include "App/Kit/StateDot.h"
#include "App/Kit/Theme.h"
#include "support/Shots.h"
#include "support/LookScope.h"

#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Gives a braced list its type: the templated operator<< of a test row cannot take bare braces as
// its operand.
QList<QSizeF> sizes(const QList<QSizeF>& list)
{
    return list;
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot has a twin ending in _data, the twin
// fills the table first and the test then runs once per row.
class TestChips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutSize_data()
    {
        QTest::addColumn<QList<QSizeF>>("items");
        QTest::addColumn<qreal>("width"); // negative: none proposed
        QTest::addColumn<QSizeF>("expected");
        const QSizeF c50(50, 22);
        QTest::newRow("no items") << QList<QSizeF>{} << qreal(100) << QSizeF(0, 0);
        QTest::newRow("no items, no width") << QList<QSizeF>{} << qreal(-1) << QSizeF(0, 0);
        QTest::newRow("no width: one row, gap after each") << sizes({{40, 22}, {50, 22}, {30, 18}}) << qreal(-1)
                                                           << QSizeF(40 + 6 + 50 + 6 + 30 + 6, 22);
        // A gap is counted after the last chip too: 40 + 6 + 50 + 6 = 102.
        QTest::newRow("two chips report the trailing gap") << sizes({{40, 22}, {50, 22}}) << qreal(200)
                                                           << QSizeF(102, 22);
        // The second chip ends at 56 + 50 = 106 and fits. The third would start at 112 and end at
        // 162, so it opens a row. The width is 2 * 56 = 112 and the height 22 + 6 + 22 = 50.
        QTest::newRow("three of 50 in 120") << sizes({c50, c50, c50}) << qreal(120) << QSizeF(112, 50);
        // Only the chip's own edge decides the break, not its gap: 56 + 50 = 106 still fits. The
        // row with its gap would be 112, and the reported width is capped at the proposed 106.
        QTest::newRow("right edge exactly on the width stays") << sizes({c50, c50}) << qreal(106) << QSizeF(106, 22);
        QTest::newRow("one point beyond opens a row") << sizes({c50, c50}) << qreal(105) << QSizeF(56, 50);
        // No chip fits, yet no empty row is put before the first one. The heights add up to 66 and
        // the width is capped at 0.
        QTest::newRow("width 0: a row each") << sizes({{40, 22}, {50, 10}, {30, 22}}) << qreal(0)
                                             << QSizeF(0, 22 + 6 + 10 + 6 + 22);
        QTest::newRow("item wider than the width") << sizes({{300, 22}}) << qreal(100) << QSizeF(100, 22);
        QTest::newRow("rows of unequal height") << sizes({{50, 30}, {50, 22}, {50, 22}}) << qreal(110)
                                                << QSizeF(110, 30 + 6 + 22);
    }
    void layoutSize()
    {
        QFETCH(QList<QSizeF>, items);
        QFETCH(qreal, width);
        QFETCH(QSizeF, expected);
        // Zero stays a real proposal that wraps after each chip; only a negative number turns into
        // "no width", which never wraps.
        const std::optional<qreal> proposed = width < 0 ? std::nullopt : std::optional<qreal>(width);
        QCOMPARE(ChipsLayout::size(items, proposed, 6), expected);
    }

    void layoutPlacement_data()
    {
        QTest::addColumn<QList<QSizeF>>("items");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QList<QPointF>>("expected");
        const QSizeF c50(50, 22);
        QTest::newRow("no items") << QList<QSizeF>{} << QRectF(0, 0, 100, 100) << QList<QPointF>{};
        // Positions include the origin of the bounds: the second chip is at 10 + 50 + 6 = 66, and
        // the second row at 5 + 22 + 6 = 33.
        QTest::newRow("three of 50 in 120, offset bounds")
            << sizes({c50, c50, c50}) << QRectF(10, 5, 120, 50)
            << QList<QPointF>{{10, 5}, {66, 5}, {10, 33}};
        // The tallest chip of the row sets the next one: 30 + 6 = 36. The chip 20 high stays at
        // the top and is not centred.
        QTest::newRow("next row below the tallest, items top-aligned")
            << sizes({{50, 30}, {50, 20}, {50, 22}}) << QRectF(0, 0, 110, 80)
            << QList<QPointF>{{0, 0}, {56, 0}, {0, 36}};
        QTest::newRow("wide first item stands alone") << sizes({{300, 22}, c50}) << QRectF(0, 0, 100, 80)
                                                      << QList<QPointF>{{0, 0}, {0, 28}};
    }
    void layoutPlacement()
    {
        QFETCH(QList<QSizeF>, items);
        QFETCH(QRectF, bounds);
        QFETCH(QList<QPointF>, expected);
        QCOMPARE(ChipsLayout::placement(items, bounds, 6), expected);
    }

    // Sizing and placement break rows at the same items, so the widget takes exactly the
    // height its chips are placed in.
    void flowChipsWrapAtTheirWidth()
    {
        FlowChips flow;
        for (const QString& text : {u"12 чат."_s, u"feature/очень-длинная-ветка · правки"_s, u"работает 2"_s})
            flow.addWidget(new Chip(text, Chip::Tone::plain));
        flow.show();
        // The hint is the width of a single row, so at that width the height must be that of one
        // chip, 22.
        const int oneRow = flow.chipsLayout()->sizeHint().width();
        QCOMPARE(flow.heightForWidth(oneRow), 22);
        flow.resize(oneRow / 2, flow.heightForWidth(oneRow / 2));
        QVERIFY(flow.height() > 22);
        // Lets pending layout work finish before the chips' geometry is read.
        QCoreApplication::processEvents();
        int bottom = 0;
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the 1: a chip at y
        // 28 with height 22 gives 49 + 1 = 50.
        for (Chip* chip : flow.findChildren<Chip*>())
            bottom = std::max(bottom, chip->geometry().bottom() + 1);
        QCOMPARE(bottom, flow.height());
    }

    void chipSize()
    {
        // With no text only the padding is left, 16 points across; the height does not depend on
        // the text.
        QCOMPARE(Chip(QString(), Chip::Tone::plain).sizeHint(), QSize(16, 22));
        const Chip chip(u"ждёт вас 1"_s, Chip::Tone::accent);
        QCOMPARE(chip.sizeHint().height(), 22);
        // A loose bound, because the exact text width depends on the font of the machine.
        QVERIFY(chip.sizeHint().width() > 16 + 40);
    }

    void toneColors_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void toneColors()
    {
        QFETCH(bool, dark);
        const Tokens t = Tokens::of(dark ? Appearance::dark : Appearance::light, u"#FF8800"_s);
        QCOMPARE(Chip::colors(Chip::Tone::plain, t).text, t.secondary);
        QCOMPARE(Chip::colors(Chip::Tone::ok, t).fill, withOpacity(t.ok, 0.16));
        QCOMPARE(Chip::colors(Chip::Tone::accent, t).text, t.accentInk);
        // The accent chip is filled with the accent as stored, not its shade for the light look.
        QCOMPARE(Chip::colors(Chip::Tone::accent, t).fill, withOpacity(QColor(0xFF, 0x88, 0x00), 0.2));
    }

    void stateDotFills_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QColor>("waiting");
        QTest::newRow("stored accent") << u"#3366FF"_s << QColor(0x33, 0x66, 0xFF);
        // QColor itself would accept the name "blue", but a stored accent given that way is
        // rejected and the default is used.
        QTest::newRow("unreadable accent gives the default") << u"blue"_s << QColor(0xC9, 0xF2, 0x4D);
    }
    void stateDotFills()
    {
        QFETCH(QString, accent);
        QFETCH(QColor, waiting);
        for (Appearance a : {Appearance::dark, Appearance::light}) {
            const Tokens t = Tokens::of(a, accent);
            QCOMPARE(StateDot::fill(SessionState::waitingPermission, t), waiting);
            QCOMPARE(StateDot::fill(SessionState::running, t), t.ok);
            QCOMPARE(StateDot::fill(SessionState::error, t), t.danger);
            QCOMPARE(StateDot::fill(SessionState::idle, t), withOpacity(t.secondary, 0.5));
            // Compares with alpha, so the half-transparent idle fill counts as a colour of its
            // own. Four fills over all states means that none of the four checked above coincide.
            QSet<QRgb> distinct;
            for (SessionState s : allSessionStates)
                distinct.insert(StateDot::fill(s, t).rgba());
            QCOMPARE(distinct.size(), 4);
        }
    }

    void noteColor()
    {
        QCOMPARE(Note::shownColor(std::nullopt), Theme::tokens().tertiary);
        // A failure stays readable: its red is not faded to the tertiary strength.
        QCOMPARE(Note::shownColor(KitLabel::Ink::danger), Theme::tokens().danger);
    }

    void noteWrapsWhole()
    {
        Note note(u"Пусто. Уберите сюда проект, который сейчас не в работе, — через меню карточки."_s);
        const int narrow = note.heightForWidth(120);
        QVERIFY(narrow > note.heightForWidth(2000));
        // The label is 4 points narrower than the note. Spaces are dropped on both sides because a
        // line break may swallow one; what is left must match, so no word was cut.
        QCOMPARE(note.label()->shownLines(120 - 4).join(u' ').remove(u' '),
                 note.text().remove(u' '));
    }

    void shots()
    {
        for (bool dark : {true, false}) {
            QWidget box;
            test::useLook(dark ? Appearance::dark : Appearance::light);
            box.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&box);
            auto* flow = new FlowChips;
            flow->addWidget(new Chip(u"12 чат."_s, Chip::Tone::plain));
            flow->addWidget(new Chip(u"main · правки"_s, Chip::Tone::plain));
            flow->addWidget(new Chip(u"работает 2"_s, Chip::Tone::ok));
            flow->addWidget(new Chip(u"ждёт вас 1"_s, Chip::Tone::accent));
            layout->addWidget(flow);
            auto* dots = new QHBoxLayout;
            for (SessionState s : allSessionStates)
                dots->addWidget(new StateDot(s));
            dots->addStretch();
            layout->addLayout(dots);
            layout->addWidget(new Note(u"Открытый разговор обведён — он уже стоит вкладкой."_s));
            auto* alarm = new Note(u"Сервер не ответил"_s);
            alarm->setTint(KitLabel::Ink::danger);
            layout->addWidget(alarm);
            // heightForWidth() is negative when the layout's height does not depend on its width;
            // 160 is used then.
            box.resize(240, box.heightForWidth(240) > 0 ? box.heightForWidth(240) : 160);
            box.show();
            QCoreApplication::processEvents();
            test::saveShot(&box, dark ? u"chips-dark"_s : u"chips-light"_s);
        }
    }
};

} // namespace zuvex

// Supplies main() with the application object that must exist before any widget is built.
QTEST_MAIN(zuvex::TestChips)
#include "tst_chips.moc"
