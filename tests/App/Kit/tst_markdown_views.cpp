/*
 * Checks the widgets that show markdown: how source splits into text runs and blocks, how text is
 * measured and cached, and how it is copied, scrolled and painted. Slots ending in _data feed rows
 * to the slot of the same name, while the other tests build objects and query them or drive them
 * with events and clicks. The theme's preferences are installed once, before the first test, and
 * shared by the whole class. The clipboard is shared too, so tests that copy read it right after
 * their own action.
 */
#include "App/Kit/CodeBlockView.h"
#include "App/Kit/InlineText.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/SelectableText.h"
#include "App/Kit/TableBlock.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"
#include "support/Shots.h"
#include "support/LookScope.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zuvex;

namespace {
// Packs kind, order and run length into one string, so a single comparison covers all three. A
// paragraph, a code block and a paragraph give "text1 block text1"; no segments give an empty
// string.
QString describe(const QList<MarkdownView::Segment>& segments)
{
    QStringList parts;
    for (const auto& s : segments)
        parts << (s.kind == MarkdownView::Segment::Kind::text ? u"text%1"_s.arg(s.blocks.size()) : u"block"_s);
    return parts.join(u' ');
}

// The context menu a view would show, without showing it.
class MenuProbe
{
public:
    // Relies on synchronous delivery: by the time sendEvent returns, the menu has to exist as a
    // child of the view. If there is none the list is empty.
    static QStringList titles(FeedTextView& view)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), view.mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(view.viewport(), &event);
        QMenu* menu = view.findChild<QMenu*>();
        QStringList result;
        if (!menu)
            return result;
        for (QAction* a : menu->actions())
            result << (a->isSeparator() ? u"-"_s : a->text());
        // The titles are already copied out, so the menu can go. Deleting it at once, not through
        // the event loop, keeps a second probe of the same view from finding this old menu.
        menu->close();
        delete menu;
        return result;
    }
};
} // namespace

class MarkdownViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Theme gets a plain pointer while the member keeps ownership, so the object has to stay
        // alive as long as tests build themed views.
        m_prefs = Preferences::inMemory();
        Theme::setPreferences(m_prefs.get());
    }

    void segments_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("segments");
        QTest::newRow("nothing") << QString() << QString();
        // Neighbouring blocks are not merged: two fences give two segments, with no empty text run
        // between them.
        QTest::newRow("only code") << u"```\na\n```\n\n```\nb\n```\n"_s << u"block block"_s;
        QTest::newRow("paragraph, code, paragraph") << u"a\n\n```\nx\n```\n\nb"_s << u"text1 block text1"_s;
        QTest::newRow("rule between paragraphs") << u"a\n\n---\n\nb"_s << u"text1 block text1"_s;
        // Heading, paragraph, list and quote are all text, so they join into one run of four. A
        // rule, in the row above, breaks such a run and takes a segment of its own.
        QTest::newRow("run of text blocks") << u"# h\n\np\n\n- i\n\n> q"_s << u"text4"_s;
        QTest::newRow("table alone") << u"| a |\n|---|\n| 1 |"_s << u"block"_s;
    }

    void segments()
    {
        QFETCH(QString, markdown);
        QTEST(describe(MarkdownView::segments(MarkdownBlock::parse(markdown))), "segments");
    }

    void roundedWidths_data()
    {
        // The rows fit rounding to the nearest half with ties going up: 300.24 doubles to 600.48,
        // rounds to 600 and halves to 300.0, while 300.25 doubles to 600.5, rounds to 601 and
        // gives 300.5.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("rounded");
        QTest::newRow("300.2") << 300.2 << 300.0;
        QTest::newRow("300.24") << 300.24 << 300.0;
        QTest::newRow("300.25") << 300.25 << 300.5;
        QTest::newRow("300.75") << 300.75 << 301.0;
    }

    void roundedWidths()
    {
        QFETCH(double, width);
        QTEST(TextMeasure::roundedWidth(width), "rounded");
    }

    void fit()
    {
        QTextDocument doc;
        // A QTextDocument has a margin of its own by default, which would add to the measured
        // size.
        doc.setDocumentMargin(0);
        doc.setDefaultFont(Theme::font(13));
        doc.setPlainText(u"короткая\nвторая строка подлиннее"_s);
        TextMeasure measure;
        measure.setDocument(&doc);
        const QSizeF natural = measure.natural();
        QVERIFY(natural.height() > 0);
        // Below 40 points: the natural size; exactly 0 keeps width 0.
        QCOMPARE(TextMeasure::fit(measure, 39.5, false), natural);
        QCOMPARE(TextMeasure::fit(measure, 0.0, false), QSizeF(0, natural.height()));
        QCOMPARE(TextMeasure::fit(measure, std::nullopt, false), natural);
        // Hug reports the text's width, never more than the proposal; otherwise the proposal.
        QCOMPARE(TextMeasure::fit(measure, 1000.0, true).width(), natural.width());
        QCOMPARE(TextMeasure::fit(measure, 1000.0, false).width(), 1000.0);
        // At 60 the longer line has to wrap. Hugging keeps the width within the proposal, and the
        // extra lines make the height exceed the natural one.
        QVERIFY(TextMeasure::fit(measure, 60.0, true).width() <= 60.0);
        QVERIFY(TextMeasure::fit(measure, 60.0, false).height() > natural.height());
    }

    void cacheKey()
    {
        // The key joins its fields with bars: the size has one decimal, so 13 becomes 13.0, and a
        // missing tint is a dash. The content's own key comes last, so the bar inside "0|текст"
        // can't shift the fields before it.
        SelectableText::Settings s;
        s.size = 13;
        QCOMPARE(SelectableText::cacheKey(false, s, true, u"#C9F24D"_s, u"0|текст"_s),
                 u"m|false|13.0|true|#C9F24D|false|-|0|текст"_s);
        s.size = 13.5;
        s.document = true;
        s.muted = true;
        QCOMPARE(SelectableText::cacheKey(true, s, false, u"#3B82F6"_s, u"k"_s), u"p|true|13.5|false|#3B82F6|true|-|k"_s);
        s.tint = QColor(Qt::red);
        // A tint is written with its alpha first, so opaque red is #ffff0000. The web field
        // appears only when webLinksOnly is set and goes between the tint and the content key.
        QVERIFY(SelectableText::cacheKey(true, s, false, u"#3B82F6"_s, u"k"_s).contains(u"|#ffff0000|k"_s));
        s.webLinksOnly = true;
        QVERIFY(SelectableText::cacheKey(true, s, false, u"#3B82F6"_s, u"k"_s).endsWith(u"|#ffff0000|web|k"_s));
    }

    void sameKeySharesTheFirstBuild()
    {
        // The key alone stands for the content: the second view is given other text but shows the
        // first one's. A caller therefore has to change the key whenever its text changes.
        SelectableText::Settings s;
        SelectableText first(RichText::Content::plain(u"первый"_s), u"shared-key"_s, s);
        SelectableText second(RichText::Content::plain(u"другой"_s), u"shared-key"_s, s);
        QCOMPARE(second.toPlainText(), u"первый"_s);
        // An accent change makes a new key and a new build.
        m_prefs->setString(u"zuvex.accent"_s, u"#3B82F6"_s);
        SelectableText third(RichText::Content::plain(u"другой"_s), u"shared-key"_s, s);
        QCOMPARE(third.toPlainText(), u"другой"_s);
        m_prefs->remove(u"zuvex.accent"_s);
    }

    void copyMessageMenu()
    {
        SelectableText::Settings s;
        SelectableText without(RichText::Content::plain(u"текст"_s), u"menu-a"_s, s);
        QVERIFY(!MenuProbe::titles(without).contains(u"Скопировать сообщение"_s));
        // Setting copyAll is what adds the menu item. It holds source text apart from what the
        // view displays, so the clipboard gets the asterisks as written.
        s.copyAll = u"**весь** исходник"_s;
        SelectableText with(RichText::Content::plain(u"текст"_s), u"menu-b"_s, s);
        const QStringList titles = MenuProbe::titles(with);
        // value() gives an empty string when the index is out of range, so a short menu fails the
        // comparison and doesn't stop the program.
        QCOMPARE(titles.value(0), u"Скопировать сообщение"_s);
        QCOMPARE(titles.value(1), u"-"_s);
        with.copyMessage();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"**весь** исходник"_s);
    }

    void markdownViewCopiesTheWholeSource()
    {
        const QString source = u"Первый абзац.\n\n```\ncode\n```\n\nВторой."_s;
        MarkdownView view(source, 13, false);
        // Segments are named by position from 0, so the code block is segment1 and the last
        // paragraph segment2. That paragraph shows only its own text but carries the whole source
        // for copying.
        auto* run = view.findChild<SelectableText*>(u"segment2"_s);
        QVERIFY(run);
        QCOMPARE(run->toPlainText(), u"Второй."_s);
        QCOMPARE(run->copyAll(), std::optional<QString>(source));
        QVERIFY(view.findChild<CodeBlockView*>(u"segment1"_s));
    }

    void wheelScrollsWhatSurroundsTheText()
    {
        QScrollArea area;
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        SelectableText::Settings s;
        auto* text = new SelectableText(RichText::Content::plain(u"строка\n"_s.repeated(10)), u"wheel"_s, s);
        column->addWidget(text);
        // The spacing makes the page far taller than the 200 high area, so the outer scroll bar
        // has somewhere to go.
        column->addSpacing(3000);
        area.setWidget(page);
        area.setWidgetResizable(true);
        area.resize(300, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        const QPoint at(10, 10);
        // A negative vertical angle scrolls down, and 120 is one notch of a common wheel. The
        // event goes to the text's viewport, yet the surrounding area has to move.
        QWheelEvent wheel(at, text->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(text->viewport(), &wheel);
        QVERIFY(area.verticalScrollBar()->value() > 0);
    }

    void codeBlockCopy()
    {
        // Declared before the views that hold its address, so it is destroyed after them.
        FakeClock clock;
        CodeBlockView block(u"echo привет\n"_s, std::nullopt, nullptr, &clock);
        QVERIFY(!block.findChild<QWidget*>(u"language"_s));
        auto* button = block.findChild<QPushButton*>(u"copy"_s);
        QCOMPARE(button->text(), u"Копировать"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"echo привет\n"_s);
        QCOMPARE(button->text(), u"Скопировано"_s);
        clock.advance(1000ms);
        // This second click comes at 1000 ms. The title still returns at 1500 ms, so a new click
        // doesn't extend the first one's time, and the second reset, due at 2500 ms, finds the
        // title already restored.
        QTest::mouseClick(button, Qt::LeftButton);
        // The first click's reset ends the title 1.5 s after it.
        clock.advance(500ms);
        QCOMPARE(button->text(), u"Копировать"_s);
        QVERIFY(!block.copied());
        clock.advance(1000ms);
        QCOMPARE(button->text(), u"Копировать"_s);
        CodeBlockView labelled(u"x"_s, u"swift"_s, nullptr, &clock);
        QVERIFY(labelled.findChild<QWidget*>(u"language"_s));
    }

    void tableCells()
    {
        TableBlock table({u"файл"_s, u"ссылка"_s}, {{u"`a.cpp`"_s, u"[PR](https://x.y/1)"_s}});
        // Cell names are row, then column, with the header as row 0. A cell with a link gives up
        // selection and offers a menu that copies its text, while the one without a link stays
        // selectable.
        auto* plain = table.findChild<InlineText*>(u"cell1x0"_s);
        auto* linked = table.findChild<InlineText*>(u"cell1x1"_s);
        QVERIFY(plain && linked);
        QVERIFY(plain->selectable());
        QVERIFY(!linked->selectable());
        QCOMPARE(MenuProbe::titles(*linked), QStringList{u"Скопировать текст"_s});
        QCOMPARE(linked->toPlainText(), u"PR"_s);
        // A header alone still shows.
        TableBlock headerOnly({u"a"_s, u"b"_s}, {});
        QVERIFY(headerOnly.findChild<InlineText*>(u"cell0x1"_s));
    }

    void tableShowsItsHeaderFillAndDividers()
    {
        // The header fill and the dividers are drawn by the table itself, under its cells, at the
        // rows the cells' own heights give.
        test::useLook(Appearance::light);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* table = new TableBlock({u"a"_s, u"b"_s}, {{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}});
        layout->addWidget(table);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        test::saveShot(table, u"table-block-light"_s);
        const QImage image = table->grab().toImage();
        // Geometry is relative to the parent widget. The points serve directly as pixels of the
        // grabbed image, which holds at a device pixel ratio of 1.
        const auto cell = [&](const QString& name) { return table->findChild<QWidget*>(name)->geometry(); };
        // Inside the padding of a cell, away from its text.
        const QColor head = image.pixelColor(cell(u"cell0x0"_s).topLeft() + QPoint(4, 3));
        const QColor body = image.pixelColor(cell(u"cell1x0"_s).topLeft() + QPoint(4, 3));
        // The top edge of the second body row is where the line between the two body rows is
        // expected, and 40 to the right keeps the sample off the left edge.
        const QColor divider = image.pixelColor(cell(u"cell2x0"_s).left() + 40, cell(u"cell2x0"_s).top());
        const QColor base = window.palette().color(QPalette::Window);
        // Body rows have no fill of their own, so the window's colour shows through. That makes
        // the body sample the reference for the header and divider checks below.
        QCOMPARE(body, base);
        QVERIFY2(head != body, qPrintable(head.name()));
        QVERIFY2(divider != body, qPrintable(divider.name()));
        test::useLook(Appearance::dark);
    }

    void linksOpenOnlyForSafeSchemes()
    {
        SelectableText::Settings s;
        SelectableText text(RichText::Content::markdown(MarkdownBlock::parse(u"[злой](javascript:alert(1)) и [добрый](https://example.com)"_s)),
                            u"links"_s, s);
        // Only the safe link is an anchor at all.
        QStringList anchors;
        for (QTextBlock b = text.document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor())
                    anchors << it.fragment().charFormat().anchorHref();
        QCOMPARE(anchors, QStringList{u"https://example.com"_s});
        // An invalid QVariant means the view supplies no data for the image, whatever its address.
        QCOMPARE(text.loadResource(QTextDocument::ImageResource, QUrl(u"https://example.com/a.png"_s)), QVariant());
    }

private:
    // Owns the preferences that Theme was pointed at, for the life of the test object.
    std::unique_ptr<Preferences> m_prefs;
};

QTEST_MAIN(MarkdownViewsTest)
#include "tst_markdown_views.moc"
