/*
 * Checks the help topics, the marks and cards that show them, and the rows, labels, feed tooltips
 * and section column around them. Opening and closing delays run on a FakeClock that the tests
 * advance by hand, so they can probe just before and just after a limit, while the hover fade of a
 * row is awaited in real time. The timing rules are tried first on HelpMarkState alone and then
 * through a HelpMark with synthetic pointer events. Layout rules are checked as numbers, from
 * fixed rectangles or from the geometry of shown widgets.
 */
#include "App/Kit/FeedView.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/Hint.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/InlineText.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;

namespace {

// One row whose hover help is a given text, as a row of outside data would give.
class HelpRow final : public FeedRowPainter
{
public:
    explicit HelpRow(QString help) : m_help(std::move(help)) {}
    qreal layout(qreal) override { return 40; }
    void paint(QPainter&, const FeedPaintState&) const override {}
    QString toolTipAt(QPointF) const override { return m_help; }
    qreal estimate(qreal) const override { return 40; }

private:
    QString m_help;
};

// A model with a single row. It makes a new painter for each request and hands it a copy of the
// text, and its estimate of 40 equals the height the painter reports, so the row does not change
// size once it is laid out.
class HelpRows final : public FeedViewModel
{
public:
    explicit HelpRows(QString help) : m_help(std::move(help)) {}
    qsizetype count() const override { return 1; }
    QString rowId(qsizetype) const override { return u"row"_s; }
    std::unique_ptr<FeedRowPainter> painter(qsizetype, quint32) const override { return std::make_unique<HelpRow>(m_help); }
    qreal estimate(qsizetype, qreal) const override { return 40; }

private:
    QString m_help;
};

// What a tooltip shows of its text: a label reads rich text when the text looks like it.
QString shownText(const QLabel& label)
{
    // Follows QLabel's own choice: rich text is always parsed, automatic format only when the text
    // looks like markup. A tip set to "&lt;b&gt;" as rich text thus comes back as "<b>", which is
    // what the user sees.
    const QString text = label.text();
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace

class HelpSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hintRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("hint");  // -1: none
        QTest::newRow("quietHours") << u"quietHours"_s << int(Hint::quietHours);
        QTest::newRow("first") << u"usage"_s << int(Hint::usage);
        QTest::newRow("last") << u"connection"_s << int(Hint::connection);
        // The lookup respects case, so a capital first letter finds no topic.
        QTest::newRow("other capitals") << u"QuietHours"_s << -1;
        QTest::newRow("empty") << QString() << -1;
    }

    void hintRawValues()
    {
        QFETCH(QString, raw);
        const auto hint = hintFromRawValue(raw);
        QTEST(hint ? int(*hint) : -1, "hint");
    }

    void everyTopicRoundTrips()
    {
        // Casting the counter works because topics are numbered from 0 without gaps. A topic added
        // without a raw value, title or text makes this loop fail.
        for (int i = 0; i < hintCount; ++i) {
            const Hint h = Hint(i);
            QCOMPARE(hintFromRawValue(hintRawValue(h)), std::optional<Hint>(h));
            QVERIFY(!hintTitle(h).isEmpty());
            QVERIFY(!hintText(h).isEmpty());
        }
        QCOMPARE(hintTitle(Hint::memory), u"Память проекта"_s);
        // Mac-only words are adapted.
        QVERIFY(!hintText(Hint::tabs).contains(u"⌘"_s));
        QVERIFY(!hintText(Hint::explorer).contains(u"маке"_s));
    }

    // A scenario of pointer moves and clicks, with the time between them.
    void opening_data()
    {
        // The two lists run in parallel: shown[i] is the state expected right after steps[i], so
        // both need the same length. A step "wait N" moves the clock by N milliseconds, and the
        // other steps take no time.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<bool>>("shown");  // after each step
        // Leaving after 200 ms must cancel the pending opening. If it did not, the card would
        // appear during the 500 ms that follow.
        QTest::newRow("rest 0.2 s and leave: never opens")
            << QStringList{u"enter"_s, u"wait 200"_s, u"leave"_s, u"wait 500"_s} << QList<bool>{false, false, false, false};
        // The two waits after leaving straddle the closing delay: at 170 ms the card is still
        // open, at 190 ms it is gone.
        QTest::newRow("rest 0.3 s: opens; leaving closes 0.18 s later")
            << QStringList{u"enter"_s, u"wait 300"_s, u"leave"_s, u"wait 170"_s, u"wait 20"_s}
            << QList<bool>{false, true, true, true, false};
        // Reaching the card 100 ms after leaving the mark cancels the closing, so the card is
        // still there half a second later.
        QTest::newRow("onto the card in time keeps it open")
            << QStringList{u"enter"_s, u"wait 300"_s, u"leave"_s, u"wait 100"_s, u"card"_s, u"wait 500"_s}
            << QList<bool>{false, true, true, true, true, true};
        // The click opens the card at once. The hover opening that was already under way must not
        // disturb it when its time comes.
        QTest::newRow("click while opening is pending")
            << QStringList{u"enter"_s, u"wait 100"_s, u"click"_s, u"wait 500"_s} << QList<bool>{false, false, true, true};
        // After the closing click the pointer still rests on the mark, yet waiting does not bring
        // the card back. Only leaving and entering again starts a new opening delay.
        QTest::newRow("click while open closes; hover change needed to reopen")
            << QStringList{u"enter"_s, u"wait 300"_s, u"click"_s, u"wait 500"_s, u"leave"_s, u"enter"_s, u"wait 300"_s}
            << QList<bool>{false, true, false, false, false, false, true};
        QTest::newRow("dismissed from outside")
            << QStringList{u"click"_s, u"dismiss"_s, u"wait 500"_s} << QList<bool>{true, false, false};
    }

    void opening()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, shown);
        FakeClock clock;
        int changes = 0;
        HelpMarkState state(&clock, [&](bool) { ++changes; });
        // A step that matches no name is read as a wait: sliced(5) drops "wait " and the rest is
        // the number, so "wait 170" advances by 170 ms. A new kind of step needs its own branch
        // before that.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString& step = steps[i];
            if (step == u"enter")
                state.setOverMark(true);
            else if (step == u"leave")
                state.setOverMark(false);
            else if (step == u"card")
                state.setOverCard(true);
            else if (step == u"click")
                state.toggle();
            else if (step == u"dismiss")
                state.dismiss();
            else
                clock.advance(std::chrono::milliseconds(step.sliced(5).toInt()));
            QVERIFY2(state.shown() == shown[i], qPrintable(u"after step %1 (%2)"_s.arg(i).arg(step)));
        }
        // Opening and closing exclude each other, so at most one timer may be left waiting,
        // whatever the scenario.
        QVERIFY(clock.pending() <= 1);
    }

    void markOpensItsCard()
    {
        // The mark keeps using this clock through a pointer, so the clock is declared first and
        // destroyed last.
        FakeClock clock;
        HelpMark mark(hintTitle(Hint::memory), hintText(Hint::memory), nullptr, &clock);
        mark.show();
        QCOMPARE(mark.accessibleName(), u"Подсказка: Память проекта"_s);
        // A click opens the card without any delay: the clock has not been advanced at all.
        QTest::mouseClick(&mark, Qt::LeftButton, {}, QPoint(12, 12));
        QVERIFY(mark.shown());
        HelpCard* card = mark.card();
        QVERIFY(card && card->isVisible());
        QCOMPARE(card->width(), 300);
        // The memory topic's file name shows as code, the model topic's bold spans bold.
        auto* text = card->findChild<InlineText*>(u"text"_s);
        QVERIFY(text->toPlainText().contains(u"CLAUDE.md"_s));
        bool code = false;
        // This walks the text fragments of the first block only, so the file name has to stand in
        // the topic's first paragraph. QFontInfo tells whether the font actually in use has a
        // fixed pitch, not just the one asked for.
        for (auto it = text->document()->begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == u"CLAUDE.md")
                code = QFontInfo(it.fragment().charFormat().font()).fixedPitch();
        QVERIFY(code);
        // Escape hides the card but does not delete it at once, as the pointer taken earlier is
        // still used below.
        QTest::keyClick(&mark, Qt::Key_Escape);
        QVERIFY(!mark.shown());
        QVERIFY(!card->isVisible());
    }

    void cardPosition_data()
    {
        // The card is centred on the mark, 2 below it. For the first row the mark's centre is 388
        // + 12 = 400, less half the card's width, 150, gives x 250, and y is 100 + 24 + 2 = 126.
        QTest::addColumn<QRect>("mark");
        QTest::addColumn<QPoint>("at");
        // A card of 300 × 120 on a screen of 800 × 600.
        QTest::newRow("room below: below, centred") << QRect(388, 100, 24, 24) << QPoint(250, 126);
        // Below, the card would reach 586 + 120 = 706, past 600. Above, its top is 560 - 2 - 120 =
        // 438.
        QTest::newRow("no room below: above") << QRect(388, 560, 24, 24) << QPoint(250, 438);
        // Centred, the card would start at 782 - 150 = 632 and stick out, so x is held at 800 -
        // 300 = 500.
        QTest::newRow("at the right edge: shifted left") << QRect(770, 100, 24, 24) << QPoint(500, 126);
        QTest::newRow("at the left edge: shifted right") << QRect(2, 100, 24, 24) << QPoint(0, 126);
        QTest::newRow("bottom right corner: above, shifted") << QRect(770, 570, 24, 24) << QPoint(500, 448);
        // The mark spans 60 to 560, so the card would end at 682 below it or start at -62 above
        // it. It is held at the bottom edge instead, 600 - 120 = 480, and covers part of the mark.
        QTest::newRow("room neither below nor above: kept inside") << QRect(388, 60, 24, 500) << QPoint(250, 480);
    }
    void cardPosition()
    {
        QFETCH(QRect, mark);
        QFETCH(QPoint, at);
        const QRect area(0, 0, 800, 600);
        const QPoint placed = helpCardPosition(mark, {300, 120}, area);
        QCOMPARE(placed, at);
        QVERIFY(area.contains(QRect(placed, QSize(300, 120))));
    }

    // The composer's marks sit at the bottom of the window: their cards open above them.
    void cardAtTheScreensBottomOpensAbove()
    {
        FakeClock clock;
        QWidget window;
        auto* mark = new HelpMark(hintTitle(Hint::mode), hintText(Hint::mode), &window, &clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        // The window is placed so close to the bottom of the usable area that a card cannot fit
        // under the mark.
        window.setGeometry(area.left() + 40, area.bottom() - 60, 300, 40);
        // A window manager may move the window later, or to a slightly different place. The test
        // therefore waits, and accepts a bottom edge up to 30 above that of the area.
        QTRY_VERIFY(window.geometry().bottom() >= area.bottom() - 30);
        mark->move(10, 8);
        QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(12, 12));
        QVERIFY(mark->shown());
        const QRect card = mark->card()->geometry();
        QVERIFY2(area.contains(card), qPrintable(u"card %1,%2 %3x%4"_s.arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height())));
        // The card is a window of its own, so its geometry is in screen coordinates and the mark's
        // corner has to be mapped to them before the two are compared.
        QVERIFY(card.bottom() < mark->mapToGlobal(QPoint(0, 0)).y());
    }

    void hoverOpensAndAClickElsewhereCloses()
    {
        FakeClock clock;
        QWidget window;
        window.resize(400, 300);
        auto* mark = new HelpMark(hintTitle(Hint::model), hintText(Hint::model), &window, &clock);
        mark->move(20, 20);
        // A plain sibling far from the mark and in the same window. A click on it never reaches
        // the mark as a mouse event of its own, yet it has to close the card.
        auto* elsewhere = new QWidget(&window);
        elsewhere->setGeometry(330, 250, 60, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The enter event is sent by hand, so the test does not depend on where the real pointer
        // is.
        QEnterEvent enter(QPointF(12, 12), QPointF(12, 12), QPointF(12, 12));
        QCoreApplication::sendEvent(mark, &enter);
        // Nothing is open at 200 ms and the card is there at 260 ms, which narrows the opening
        // delay to between the two.
        clock.advance(200ms);
        QVERIFY(!mark->shown());
        clock.advance(60ms);
        QVERIFY(mark->shown());
        QVERIFY(mark->card()->isVisible());
        // The model topic's bold spans are bold.
        auto* text = mark->card()->findChild<InlineText*>(u"text"_s);
        bool bold = false;
        for (auto it = text->document()->begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().text().startsWith(u"Модель"_s))
                bold = it.fragment().charFormat().fontWeight() == QFont::Bold;
        QVERIFY(bold);
        QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!mark->shown());
    }

    void rowFadesUnderThePointer()
    {
        RowItem row(std::nullopt, u"Строка"_s, std::nullopt, std::nullopt, [] {}, symbolGlyph(u"chevron.right"));
        row.show();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&row, &enter);
        QVERIFY(row.hovered());
        // The fade runs in real time, so the test waits for its end value, up to one second. The
        // leave event then has to bring it back to 0.
        QTRY_COMPARE_WITH_TIMEOUT(row.hoverProgress(), 1.0, 1000);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
        QTRY_COMPARE_WITH_TIMEOUT(row.hoverProgress(), 0.0, 1000);
    }

    void rowLook_data()
    {
        // The look depends on both values: hovering alone changes nothing, and a row with an
        // action shows its stronger fill of 1.6 and border only under the pointer.
        QTest::addColumn<bool>("action");
        QTest::addColumn<double>("hover");
        QTest::addColumn<double>("fill");
        QTest::addColumn<bool>("strong");
        QTest::newRow("no action, hovered") << false << 1.0 << 1.0 << false;
        QTest::newRow("action at rest") << true << 0.0 << 1.0 << false;
        QTest::newRow("action hovered") << true << 1.0 << 1.6 << true;
    }

    void rowLook()
    {
        QFETCH(bool, action);
        QFETCH(double, hover);
        const auto look = RowItem::look(action, hover);
        QTEST(look.fillFactor, "fill");
        QTEST(look.strongBorder, "strong");
    }

    void rows()
    {
        int clicks = 0;
        // Subtitle and meta are given as empty strings here, not left out, and the row has to
        // treat both ways alike by creating no label.
        RowItem active(symbolGlyph(u"folder"), u"Папка"_s, u""_s, u""_s, [&] { ++clicks; }, symbolGlyph(u"chevron.right"));
        active.resize(400, 50);
        active.show();
        // Empty subtitle and meta leave nothing behind.
        QVERIFY(!active.findChild<QWidget*>(u"subtitle"_s));
        QVERIFY(!active.findChild<QWidget*>(u"meta"_s));
        QVERIFY(active.findChild<QWidget*>(u"actionSymbol"_s));
        QTest::mouseClick(&active, Qt::LeftButton, {}, QPoint(200, 25));
        QCOMPARE(clicks, 1);

        // A symbol is passed in, but with no action it is not shown, so a row that does nothing
        // does not look clickable.
        RowItem still(std::nullopt, u"Просто строка"_s, u"подзаголовок"_s, u"5"_s, {}, symbolGlyph(u"chevron.right"));
        still.show();
        QVERIFY(!still.findChild<QWidget*>(u"actionSymbol"_s));
        QVERIFY(still.findChild<QWidget*>(u"subtitle"_s));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&still, &enter);
        QCOMPARE(still.hoverProgress(), 0.0);

        // A title of three lines is cut to two.
        RowItem longer(std::nullopt, u"одно слово за другим "_s.repeated(12), std::nullopt, std::nullopt, {}, {});
        // The row is never shown: shownLines works out the lines for a given width on its own. The
        // last character checked below is "…".
        auto* title = longer.findChild<KitLabel*>(u"title"_s);
        const QStringList lines = title->shownLines(220);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
    }

    void feedHoverHelpIsPlain_data()
    {
        // Whatever outside data holds must appear letter for letter. In the third row, for
        // instance, the user has to read "a &lt; b" and not "a < b", and tags must show as text
        // instead of styling it or loading an image.
        QTest::addColumn<QString>("help");
        QTest::newRow("ampersand") << u"Сборка & тесты"_s;
        QTest::newRow("tag") << u"<b>жирный</b> и <img src=\"https://example.com/a.png\">"_s;
        QTest::newRow("entity") << u"a &lt; b"_s;
        QTest::newRow("second line") << u"первая\n<i>вторая</i> & третья"_s;
    }

    void feedHoverHelpIsPlain()
    {
        QFETCH(QString, help);
        // The view gets a plain pointer to the model, so the model is declared first and outlives
        // it.
        HelpRows rows(help);
        FeedView view;
        view.setModel(&rows);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRectF row = view.rowRect(0);
        // The row's rectangle is in content coordinates. Subtracting the scroll offset turns its
        // centre into a point of the viewport, where the tooltip event is delivered.
        const QPoint at = QPoint(int(row.center().x()), int(row.center().y() - view.scrollOffset()));
        QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
        QLabel* tip = nullptr;
        // Qt shows a tooltip in a top-level label with this object name and offers no accessor for
        // it, so the label is looked up among the visible windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"qtooltip_label"_s && w->isVisible())
                tip = qobject_cast<QLabel*>(w);
        QVERIFY(tip);
        // The comparison uses the text as displayed, so the view may escape it in any way that
        // reads back the same.
        QCOMPARE(shownText(*tip), help);
    }

    void sectionColumn()
    {
        SectionBody body;
        body.addWidget(new SectionLead(u"Пояснение к разделу, довольно длинное, чтобы переноситься."_s));
        body.resize(1400, 600);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        QCOMPARE(body.column()->x(), 28);
        QCOMPARE(body.column()->width(), 860);
    }

    // A label shows at most its lines, cut with "…" whatever comes after them, and asks for no
    // more width than a reading column.
    void labelCuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("shown"); // "…" ending: checked as a cut, the rest as written
        // The phrase is 31 characters long, which makes 1,240,000 in all. Cutting such a name must
        // not depend on laying out the whole of it, as the label needs one or two lines.
        const QString words = u"Очень длинное название проекта "_s.repeated(40000);
        QTest::newRow("a megabyte, one line") << words << 1 << QStringList{u"…"_s};
        QTest::newRow("a megabyte, two lines") << words << 2 << QStringList{u"Очень"_s, u"…"_s};
        // 1 << 20 is 1,048,576 line breaks. The first line is empty and the second holds just the
        // cut mark for the rest.
        QTest::newRow("line breaks only") << QString(1 << 20, u'\n') << 2 << QStringList{QString(), u"…"_s};
        QTest::newRow("fits") << u"Сайт\nлендинг"_s << 2 << QStringList{u"Сайт"_s, u"лендинг"_s};
        // What is left after the kept lines is shown on the last one when it fits there.
        QTest::newRow("third line joins the second") << u"а\nб\nв"_s << 2 << QStringList{u"а"_s, u"б в"_s};
        // The first line is short and stays whole. The thousands of letters after it are joined on
        // the second line, where they do not fit and are cut.
        QTest::newRow("more than fits after") << u"а\nб\nв\nг"_s.repeated(1000) << 2 << QStringList{u"а"_s, u"…"_s};
    }
    void labelCuts()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(QStringList, shown);
        KitLabel label(text, Theme::font(Theme::bodySize));
        label.setMaxLines(maxLines);
        const int width = 240;
        const QStringList lines = label.shownLines(width);
        QCOMPARE(lines.size(), shown.size());
        const QFontMetricsF metrics(label.font());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY(metrics.horizontalAdvance(lines[i]) <= width);
            // The expected entries work as markers: "…" asks for a cut line, "Очень" for a line
            // that starts so and is not cut, and other text must match apart from spaces at the
            // ends.
            if (shown[i] == u"…"_s)
                QVERIFY2(lines[i].endsWith(u'…'), qPrintable(lines[i]));
            else if (shown[i] == u"Очень"_s) // a wrapped line, whole
                QVERIFY2(lines[i].startsWith(shown[i]) && !lines[i].endsWith(u'…'), qPrintable(lines[i]));
            else
                QCOMPARE(lines[i].trimmed(), shown[i]);
        }
        // A reading column is taken as 80 average characters, with 2 pixels left for rounding. The
        // megabyte name must not ask for more.
        QVERIFY(label.sizeHint().width() <= int(metrics.averageCharWidth() * 80) + 2);
        // The height has to agree with the lines really shown, or the layout would clip the label
        // or leave a gap under it. The product is rounded up to whole pixels.
        QCOMPARE(label.heightForWidth(width), int(std::ceil(metrics.lineSpacing() * lines.size())));
    }

    // The section scrolls only when its column is taller than the room, and then the bar stands
    // beside the column, never over it.
    void sectionScrollsOnlyWhenNeeded_data()
    {
        // The row names give window sizes, while the size column holds the smaller size given to
        // the section body itself.
        QTest::addColumn<int>("leads");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("fits, 1600x1000") << 3 << QSize(1380, 900) << false;
        QTest::newRow("fits, 900x600") << 3 << QSize(680, 520) << false;
        QTest::newRow("taller, 900x600") << 40 << QSize(680, 520) << true;
        QTest::newRow("taller, narrow") << 40 << QSize(600, 520) << true;
    }
    void sectionScrollsOnlyWhenNeeded()
    {
        QFETCH(int, leads);
        QFETCH(QSize, size);
        QFETCH(bool, scrolls);
        SectionBody body;
        for (int i = 0; i < leads; ++i)
            body.addWidget(new SectionLead(u"Пояснение к разделу, довольно длинное, чтобы переноситься на узком окне."_s));
        body.resize(size);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        // The need for a scroll bar is settled once the layout has run after showing, so pending
        // events are processed before the bar is checked.
        QCoreApplication::processEvents();
        QCOMPARE(body.verticalScrollBar()->isVisible(), scrolls);
        // The column lies inside the scrolled page. Mapping its corner to the viewport puts both
        // in the same coordinates, so the right edges can be compared.
        const QRect column(body.column()->mapTo(body.viewport(), QPoint(0, 0)), body.column()->size());
        QVERIFY(column.right() < body.viewport()->width());
        // The viewport has to end before the bar begins. A bar drawn over the content would leave
        // the viewport at full width and fail here.
        if (scrolls)
            QVERIFY(body.viewport()->geometry().right()
                    < body.verticalScrollBar()->mapTo(&body, QPoint(0, 0)).x());
    }
};

QTEST_MAIN(HelpSectionsTest)
#include "tst_help_sections.moc"
