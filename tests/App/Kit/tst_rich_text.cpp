/*
 * Checks how markdown or plain text becomes a QTextDocument, by reading back its blocks, margins
 * and character formats. Most tests pass source through build, which parses it and writes it into
 * a new document, then look at the result with blocks, formatAt and offsetOf. Colours are compared
 * with the tokens of the same style the document was built with. The tests share no documents or
 * theme state, so they can run in any order.
 */
#include "App/Kit/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

// Appearance and accent are fixed here, so results don't depend on stored preferences. The base
// size is 13, and the flag picks document mode over the compact one; body text takes the primary
// token.
RichText::Style style(bool document = false, Appearance appearance = Appearance::dark)
{
    const Tokens t = Tokens::of(appearance, u"#C9F24D"_s);
    return {13, document, t.primary, t};
}

// The caller owns the document and has to keep it while using blocks taken from it, because a
// QTextBlock is only a handle into its document.
std::unique_ptr<QTextDocument> build(const QString& markdown, const RichText::Style& s = style())
{
    auto doc = std::make_unique<QTextDocument>();
    RichText::attributed(*doc, RichText::Content::markdown(MarkdownBlock::parse(markdown)), s);
    return doc;
}

// The list is never empty for a document without content, since Qt keeps one empty block in it.
QList<QTextBlock> blocks(const QTextDocument& doc)
{
    QList<QTextBlock> list;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        list.append(b);
    return list;
}

// The format of the character at `offset` in the block (0 based).
QTextCharFormat formatAt(const QTextBlock& block, int offset)
{
    // Fragment positions count from the start of the document, so the block's position is taken
    // off first. With a block at 10, a fragment at 14 of length 3 covers offsets 4 to 6. An offset
    // outside all fragments, including the -1 of a failed offsetOf, gives a default format.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (offset >= f.position() - block.position() && offset < f.position() - block.position() + f.length())
            return f.charFormat();
    }
    return {};
}

int offsetOf(const QTextBlock& block, const QString& text)
{
    return int(block.text().indexOf(text));
}

} // namespace

class RichTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyAndRulesGiveNothing_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("no blocks") << QString();
        QTest::newRow("only rules") << u"---\n\n***\n"_s;
    }

    void emptyAndRulesGiveNothing()
    {
        QFETCH(QString, markdown);
        const auto doc = build(markdown);
        // One block is what an untouched QTextDocument already has, so a count of 1 together with
        // isEmpty means nothing was inserted.
        QVERIFY(doc->isEmpty());
        QCOMPARE(doc->blockCount(), 1);
    }

    void ruleAddsNothingBetweenParagraphs()
    {
        const auto doc = build(u"первый\n\n---\n\nвторой"_s);
        const auto b = blocks(*doc);
        QCOMPARE(b.size(), 2);
        QCOMPARE(b[0].text(), u"первый"_s);
        QCOMPARE(b[0].blockFormat().bottomMargin(), 8.0);
        // The last paragraph ends without spacing, so measured heights end at its last line.
        QCOMPARE(b[1].blockFormat().bottomMargin(), 0.0);
        // Document mode sets a line height value of 3. The temporary document lives until the
        // whole comparison is done, so reading its block here is valid.
        QCOMPARE(build(u"первый"_s, style(true))->begin().blockFormat().lineHeight(), 3.0);
    }

    void quotesIndentAndMute()
    {
        const RichText::Style s = style();
        const auto doc = build(u"> внешняя\n>\n> > внутренняя\n>\n> - пункт\n>   - вложенный\n"_s, s);
        const auto b = blocks(*doc);
        QCOMPARE(b.size(), 4);
        // Each quote level adds 14 to the left margin: 14 for the outer text and 28 for the inner.
        QCOMPARE(b[0].blockFormat().leftMargin(), 14.0);
        QCOMPARE(b[1].text(), u"внутренняя"_s);
        QCOMPARE(b[1].blockFormat().leftMargin(), 28.0);
        QCOMPARE(formatAt(b[1], 0).foreground().color(), s.tokens.secondary);
        // A list in a quote: the first line starts at 14 + 18 × depth.
        const auto first = [](const QTextBlock& block) {
            // List items hang: the left margin is where wrapped lines start, and a negative text
            // indent pulls the first line back to the marker. Their sum is the marker's position.
            return block.blockFormat().leftMargin() + block.blockFormat().textIndent();
        };
        QCOMPARE(first(b[2]), 14.0);
        QCOMPARE(first(b[3]), 32.0);
        // Text stands 1.7 times the base size after the marker, so a nested item with its marker
        // at 32 has a margin of 32 + 22.1 = 54.1.
        QCOMPARE(b[3].blockFormat().leftMargin(), 32.0 + 1.7 * 13);
    }

    void deepQuotesRenderFlat()
    {
        const QString deep = u"> "_s.repeated(200) + u"дно"_s;
        const auto doc = build(deep);
        const auto b = blocks(*doc);
        QCOMPARE(b.size(), 1);
        // Nesting stops at the limit, which bounds the margin at one step of 14 more than
        // maxQuoteDepth. The markers beyond it stay in the text as plain characters, which is why
        // the block still contains one.
        QCOMPARE(b[0].blockFormat().leftMargin(), 14.0 * (RichText::maxQuoteDepth + 1));
        QVERIFY(b[0].text().endsWith(u"дно"_s));
        QVERIFY(b[0].text().contains(u'>'));
    }

    void listMarkersAndTicks()
    {
        const RichText::Style s = style();
        // Numbered items hold a task state only when built so; their text is struck through all the same.
        QList<MarkdownBlock> list = MarkdownBlock::parse(u"- [x] сделано\n- [ ] впереди\n- простой\n  - вложенный\n"_s);
        // The last argument is the first number, so the items read 3 and 4. In each item the
        // middle value is the depth and the last the task state, where nullopt means it is no
        // task.
        list.append(MarkdownBlock::numbered({{u"третий"_s, 0, true}, {u"четвёртый"_s, 0, std::nullopt}}, 3));
        auto doc = std::make_unique<QTextDocument>();
        RichText::attributed(*doc, RichText::Content::markdown(list), s);
        const auto b = blocks(*doc);
        QCOMPARE(b.size(), 6);
        QVERIFY(b[0].text().startsWith(u"\u2611\t"_s));
        QCOMPARE(formatAt(b[0], 0).foreground().color(), s.tokens.accentInk);
        // Offset 0 is the marker and 1 the tab, so 3 falls inside the item's text. Marker and text
        // are formatted apart: the tick takes the accent ink while the finished text is muted and
        // struck through.
        QVERIFY(formatAt(b[0], 3).fontStrikeOut());
        QCOMPARE(formatAt(b[0], 3).foreground().color(), s.tokens.secondary);
        QVERIFY(b[1].text().startsWith(u"\u2610\t"_s));
        QCOMPARE(formatAt(b[1], 0).foreground().color(), s.tokens.secondary);
        QVERIFY(!formatAt(b[1], 3).fontStrikeOut());
        QVERIFY(b[2].text().startsWith(u"\u2022\t"_s));
        QVERIFY(b[3].text().startsWith(u"\u25E6\t"_s));
        QCOMPARE(formatAt(b[3], 0).foreground().color(), s.tokens.tertiary);
        // A ticked numbered item keeps its number and is struck through.
        QVERIFY(b[4].text().startsWith(u"3.\t"_s));
        // The marker "3." takes two characters and the tab a third, so the text starts at 3 and
        // offset 4 is inside it.
        QVERIFY(formatAt(b[4], 4).fontStrikeOut());
        QCOMPARE(formatAt(b[4], 4).foreground().color(), s.tokens.secondary);
        QVERIFY(b[5].text().startsWith(u"4.\t"_s));
        // Items are 4 apart in compact mode, the last one S.
        QCOMPARE(b[0].blockFormat().bottomMargin(), 4.0);
        // The bulleted list ends here although a numbered one follows, so this item gets the wider
        // spacing that separates blocks.
        QCOMPARE(b[3].blockFormat().bottomMargin(), 8.0);
    }

    void itemTextStartsAtTheHeadIndent_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("blockIndex");
        QTest::addColumn<double>("first");  // where the marker stands
        // Long enough to wrap at the width the test sets, since the check needs a second line.
        const QString item = u"пункт с довольно длинным текстом, который переносится на вторую строку и дальше"_s;
        QTest::newRow("depth 0") << u"- "_s + item << 0 << 0.0;
        QTest::newRow("depth 1") << u"- a\n  - "_s + item << 1 << 18.0;
        // The marker stands at 14 for the quote plus 18 for each of two levels, 50 in all. Each
        // item is a block of its own, so the long one has index 2.
        QTest::newRow("depth 2 in a quote") << u"> - a\n>   - b\n>     - "_s + item << 2 << 14.0 + 36.0;
        QTest::newRow("numbered") << u"1. "_s + item << 0 << 0.0;
    }

    void itemTextStartsAtTheHeadIndent()
    {
        QFETCH(QString, markdown);
        QFETCH(int, blockIndex);
        QFETCH(double, first);
        const auto doc = build(markdown);
        doc->setTextWidth(260);
        // Asking for the size makes Qt lay the document out; the lines read below exist only after
        // that.
        doc->documentLayout()->documentSize();
        const QTextBlock block = blocks(*doc).value(blockIndex);
        QTextLayout* layout = block.layout();
        QVERIFY(layout->lineCount() > 1);
        const int textStart = offsetOf(block, u"пункт"_s);
        // Line positions are relative to the block's layout, so its own position is added to get
        // document coordinates.
        const qreal firstX = layout->lineAt(0).cursorToX(textStart) + layout->position().x();
        const qreal secondX = layout->lineAt(1).x() + layout->position().x();
        // The text column, for example 18 + 22.1 = 40.1 at depth 1. The text after the tab and the
        // start of the wrapped line both have to land there, within a point, while the first line
        // itself begins at the marker.
        const qreal H = first + 1.7 * 13;
        QVERIFY2(std::abs(firstX - H) < 1.0, qPrintable(QString::number(firstX)));
        QVERIFY2(std::abs(secondX - H) < 1.0, qPrintable(QString::number(secondX)));
        QVERIFY(std::abs(layout->lineAt(0).x() + layout->position().x() - first) < 1.0);
    }

    void inlineRuns()
    {
        const RichText::Style s = style();
        const auto doc = build(u"**жирный `код` хвост** и [`ссылка`](https://example.com/a)"_s, s);
        const QTextBlock b = doc->begin();
        const QTextCharFormat bold = formatAt(b, offsetOf(b, u"жирный"_s));
        QCOMPARE(bold.fontWeight(), int(QFont::Bold));
        const QTextCharFormat code = formatAt(b, offsetOf(b, u"код"_s));
        // Code drops the bold around it, and the bold comes back after the code ends, as the check
        // on the last word shows.
        QCOMPARE(code.fontWeight(), int(QFont::Normal));
        // QFontInfo reports the font that was really found, not the one asked for, so this also
        // covers a fallback.
        QVERIFY(QFontInfo(code.font()).fixedPitch());
        QCOMPARE(code.background().color(), withOpacity(s.tokens.primary, 0.09));
        QCOMPARE(formatAt(b, offsetOf(b, u"хвост"_s)).fontWeight(), int(QFont::Bold));
        // A link inside code: code font and background, and the link's colour and underline.
        const QTextCharFormat link = formatAt(b, offsetOf(b, u"ссылка"_s));
        QVERIFY(QFontInfo(link.font()).fixedPitch());
        QVERIFY(link.background().style() != Qt::NoBrush);
        QVERIFY(link.isAnchor());
        QCOMPARE(link.anchorHref(), u"https://example.com/a"_s);
        QCOMPARE(link.foreground().color(), s.tokens.link);
        QVERIFY(link.fontUnderline());
    }

    void onlySafeSchemesLink_data()
    {
        // Only http, https and mailto become anchors in these rows. A relative address has no
        // scheme and stays plain text like the refused ones.
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("anchor");
        QTest::newRow("https") << u"[тут](https://example.com)"_s << true;
        QTest::newRow("http") << u"[тут](http://example.com/x?y=1)"_s << true;
        QTest::newRow("mailto") << u"[тут](mailto:owner@example.com)"_s << true;
        QTest::newRow("javascript") << u"[тут](javascript:alert(1))"_s << false;
        QTest::newRow("file") << u"[тут](file:///etc/passwd)"_s << false;
        QTest::newRow("relative") << u"[тут](../secret)"_s << false;
        QTest::newRow("custom scheme") << u"[тут](zuvex://open)"_s << false;
    }

    void onlySafeSchemesLink()
    {
        QFETCH(QString, markdown);
        const RichText::Style s = style();
        const auto doc = build(markdown, s);
        // The link is the whole paragraph, so its first character shows how it was treated. A
        // refused link keeps its label in the body colour, with nothing to suggest it can be
        // clicked.
        const QTextCharFormat f = formatAt(doc->begin(), 0);
        QTEST(f.isAnchor(), "anchor");
        QFETCH(bool, anchor);
        QCOMPARE(f.foreground().color(), anchor ? s.tokens.link : s.color);
    }

    void noImageIsLoaded()
    {
        const auto doc = build(u"![схема](https://example.com/a.png) и ![x](file:///tmp/b.png)"_s);
        for (auto it = doc->begin().begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().isImageFormat());
        // The image is replaced by its description, so the reader still sees what stood there.
        QVERIFY(doc->begin().text().contains(u"схема"_s));
        // Without this the loop below would pass on an empty list. The loop looks at the
        // document's whole format collection, not just the formats in the first block.
        QVERIFY(doc->allFormats().size() > 0);
        for (const QTextFormat& f : doc->allFormats())
            QVERIFY(!f.isImageFormat());
    }

    void tablesAndCode()
    {
        const auto doc = build(u"| a | b |\n|---|---|\n\n```sh\necho 1\n\n```\n"_s);
        const auto b = blocks(*doc);
        QCOMPARE(b.size(), 2);
        // A table becomes one line here, its cells joined by a middle dot with two spaces on each
        // side.
        QCOMPARE(b[0].text(), u"a  \u00B7  b"_s);
        // Code stays in a single block, with U+2028 as its line break. The expected text is cut to
        // the real length, so one or two trailing breaks pass, and the next check demands at least
        // one.
        QCOMPARE(b[1].text(), u"echo 1\u2028\u2028"_s.first(b[1].text().size()));
        QVERIFY(b[1].text().endsWith(QChar(0x2028)));
        QVERIFY(QFontInfo(formatAt(b[1], 0).font()).fixedPitch());
        // Unlike inline code, block code has no background on its characters.
        QCOMPARE(formatAt(b[1], 0).background().style(), Qt::NoBrush);
    }

    void plainTextKeepsLines()
    {
        auto doc = std::make_unique<QTextDocument>();
        RichText::attributed(*doc, RichText::Content::plain(u"раз\r\nдва\r\n**три**"_s), style());
        const auto b = blocks(*doc);
        // Each CR LF pair counts as one break, so three lines give three blocks with no empty ones
        // between. Markdown signs stay as typed.
        QCOMPARE(b.size(), 3);
        QCOMPARE(b[2].text(), u"**три**"_s);
        for (const QTextBlock& block : b) {
            QCOMPARE(block.blockFormat().bottomMargin(), 0.0);
            QCOMPARE(block.blockFormat().topMargin(), 0.0);
        }
    }

    void headings_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("secondary");
        QTest::addColumn<double>("before");
        // Document mode gives each level its own size, while compact headings keep the base 13 and
        // stand out by weight. Of these rows only document level 4 uses the secondary colour.
        QTest::newRow("doc 1") << true << 1 << 26.0 << int(QFont::Bold) << false << 6.0;
        QTest::newRow("doc 2") << true << 2 << 20.0 << int(QFont::DemiBold) << false << 10.0;
        QTest::newRow("doc 3") << true << 3 << 16.5 << int(QFont::DemiBold) << false << 6.0;
        QTest::newRow("doc 4") << true << 4 << 14.0 << int(QFont::DemiBold) << true << 4.0;
        QTest::newRow("compact 1") << false << 1 << 13.0 << int(QFont::Bold) << false << 4.0;
        QTest::newRow("compact 4") << false << 4 << 13.0 << int(QFont::DemiBold) << false << 4.0;
    }

    void headings()
    {
        // Weight and top margin are not fetched here because QTEST reads those columns itself.
        QFETCH(bool, document);
        QFETCH(int, level);
        QFETCH(double, size);
        QFETCH(bool, secondary);
        const RichText::Style s = style(document);
        const auto doc = build(QString(level, u'#') + u" Заголовок"_s, s);
        const QTextCharFormat f = formatAt(doc->begin(), 0);
        // The table's sizes are scaled by 0.75 to get points, so 26 becomes 19.5 and 13 becomes
        // 9.75.
        QCOMPARE(f.font().pointSizeF(), size * 0.75);
        QTEST(f.fontWeight(), "weight");
        QCOMPARE(f.foreground().color(), secondary ? s.tokens.secondary : s.color);
        QTEST(doc->begin().blockFormat().topMargin(), "before");
    }
};

QTEST_MAIN(RichTextTest)
#include "tst_rich_text.moc"
