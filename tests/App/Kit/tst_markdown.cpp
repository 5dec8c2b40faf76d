/*
 * Checks how Markdown is read: text into blocks, the text of a block into styled runs, and bare
 * addresses into links. Parsed results are turned into short strings by the two describe overloads
 * and compared with table rows, where a slot ending in _data supplies the rows for the slot of the
 * same name. Seeded random tests then check rules that must hold for any input, and that two
 * inline readers agree. The block and inline caches outlive a single test, so a test that counts
 * their contents clears them first.
 */
#include "App/Kit/Autolink.h"
#include "App/Kit/Inline.h"
#include "App/Kit/InlineReaders.h"
#include "App/Kit/MarkdownBlock.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using zuvex::Inline;
using zuvex::MarkdownBlock;
using zuvex::StyledText;

namespace {

// Escapes line feeds and carriage returns only, so that a block with several lines stays on one
// line of a failure message. Quotes and backslashes pass through as they are, which matters when
// writing expected strings that contain them.
QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(u"\n"_s, u"\\n"_s).replace(u"\r"_s, u"\\r"_s);
    return u'"' + escaped + u'"';
}

// Each item prints as depth, box state and quoted text, joined by commas. A ticked item at depth 0
// gives 0x:"done", an open one 0o:"buy", and an item without a box just 0:"a".
QString describeItems(const QList<MarkdownBlock::ListItem>& items)
{
    QStringList parts;
    for (const MarkdownBlock::ListItem& item : items) {
        QString box;
        // The optional tells whether there is a box at all; its value tells whether the box is
        // ticked. Testing the value alone would confuse an open box with no box.
        if (item.checked)
            box = *item.checked ? u"x"_s : u"o"_s;
        parts.append(QString::number(item.depth) + box + u':' + quoted(item.text));
    }
    return u'[' + parts.join(u',') + u']';
}

// A compact form of the blocks, so that table rows read like the Markdown they describe.
QString describe(const QList<MarkdownBlock>& blocks)
{
    // Blocks are joined with one space at the end, so an empty list of blocks gives an empty
    // string, as the rows for empty and blank input expect.
    QStringList parts;
    for (const MarkdownBlock& b : blocks) {
        switch (b.kind) {
        case MarkdownBlock::Kind::paragraph: parts.append(u"p:"_s + quoted(b.text)); break;
        case MarkdownBlock::Kind::heading:
            parts.append(u"h"_s + QString::number(b.level) + u':' + quoted(b.text));
            break;
        case MarkdownBlock::Kind::bullets: parts.append(u"ul"_s + describeItems(b.items)); break;
        case MarkdownBlock::Kind::numbered:
            // The number of the first item is printed once, before the bracket. "3. a\n4. b"
            // therefore reads ol3[0:"a",0:"b"], and the 4 does not appear.
            parts.append(u"ol"_s + QString::number(b.start) + describeItems(b.items));
            break;
        case MarkdownBlock::Kind::quote: parts.append(u"q:"_s + quoted(b.text)); break;
        case MarkdownBlock::Kind::code:
            // A missing language prints no parentheses, while one that is present but empty would
            // print "()", so the two states stay distinct in the expected strings.
            parts.append(u"code"_s + (b.language ? u'(' + *b.language + u')' : QString()) + u':'
                         + quoted(b.text));
            break;
        case MarkdownBlock::Kind::table: {
            // The header fills the first bracket and each row adds one more. Cells are joined
            // unquoted, so a short row padded with an empty cell shows as [1|].
            QString table = u"table["_s + b.header.join(u'|') + u']';
            for (const QStringList& row : b.rows)
                table += u'[' + row.join(u'|') + u']';
            parts.append(table);
            break;
        }
        case MarkdownBlock::Kind::rule: parts.append(u"hr"_s); break;
        }
    }
    return parts.join(u' ');
}

// Plain runs as their text; others as {flags:text}, with L and C for the link and code looks.
QString describe(const StyledText& styled)
{
    // Flags are added in a fixed order: em, strong, code, del, L, C, link. Expected strings must
    // list them in that order or the comparison fails, even when the styling is right.
    QString out;
    for (const StyledText::Run& run : styled.runs) {
        const QString text = styled.text.sliced(run.start, run.length);
        QStringList flags;
        if (run.emphasis)
            flags.append(u"em"_s);
        if (run.strong)
            flags.append(u"strong"_s);
        if (run.code)
            flags.append(u"code"_s);
        if (run.strikethrough)
            flags.append(u"del"_s);
        if (run.look == StyledText::Look::link)
            flags.append(u"L"_s);
        if (run.look == StyledText::Look::code)
            flags.append(u"C"_s);
        if (run.link)
            flags.append(u"link="_s + *run.link);
        // Text is not escaped here, unlike in the block form, so line feeds appear raw in expected
        // strings. Text that no run covers would be left out without a trace; checkRuns is what
        // finds such gaps.
        out += flags.isEmpty() ? text : u'{' + flags.join(u',') + u':' + text + u'}';
    }
    return out;
}

// Runs must cover the text end to end, none empty, neighbours styled differently.
void checkRuns(const StyledText& styled)
{
    // The offset where the coming run has to start. Starting at 0 and growing by each length, it
    // exposes both gaps and overlaps.
    qsizetype next = 0;
    for (qsizetype i = 0; i < styled.runs.size(); ++i) {
        const StyledText::Run& run = styled.runs[i];
        // By default a failed check returns from this helper only: the test is marked as failed,
        // but the calling test goes on with its next statement.
        QCOMPARE(run.start, next);
        QVERIFY(run.length > 0);
        if (run.link)
            QCOMPARE(run.look, StyledText::Look::link);
        else if (run.code)
            QCOMPARE(run.look, StyledText::Look::code);
        else
            QCOMPARE(run.look, StyledText::Look::plain);
        next += run.length;
    }
    // Finds text left over after the last run. Empty text passes with no runs, since both sides
    // are then 0.
    QCOMPARE(next, styled.text.size());
}

} // namespace

// Qt Test calls the private slots as tests. Where a matching _data slot exists it runs first, and
// the test then runs once per row; a column's name and type must match the QFETCH that reads it.
class tst_markdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Blocks hash as they compare, over every field.
    void blocksHashAsTheyCompare()
    {
        const QList<MarkdownBlock> blocks = MarkdownBlock::parse(u"# Заголовок\n\n- [x] один\n- два\n\n```cpp\nint x;\n```\n"_s);
        QCOMPARE(blocks.size(), 3);
        // The same text is parsed a second time into separate objects, so equal hashes have to
        // come from equal contents.
        const QList<MarkdownBlock> again = MarkdownBlock::parse(u"# Заголовок\n\n- [x] один\n- два\n\n```cpp\nint x;\n```\n"_s);
        for (qsizetype i = 0; i < blocks.size(); ++i)
            QCOMPARE(qHash(blocks[i], 5), qHash(again[i], 5));
        // Works on a copy and changes one nested field, the box of the first item, which shows
        // that the hash reaches into the list items.
        MarkdownBlock unchecked = blocks[1];
        unchecked.items[0].checked = false;
        QVERIFY(qHash(unchecked, 5) != qHash(blocks[1], 5));
        MarkdownBlock otherLanguage = blocks[2];
        // Makes the language absent instead of empty, so the hash must take the presence of the
        // optional into account.
        otherLanguage.language.reset();
        QVERIFY(qHash(otherLanguage, 5) != qHash(blocks[2], 5));
        // Four values go in and three remain, because the two headings are equal while the changed
        // list is not equal to its source. The extra parentheses keep the commas in the braces
        // from splitting the macro's arguments.
        QCOMPARE((QSet<MarkdownBlock>{blocks[0], again[0], blocks[1], unchecked}.size()), 3);
    }

    void blocks_data();
    void blocks();
    void lineEndsAreAlike_data();
    void lineEndsAreAlike();
    void splitRow_data();
    void splitRow();
    void styled_data();
    void styled();
    void unreadableTextComesBackAsIs();
    void autolinkBareURLs_data();
    void autolinkBareURLs();
    void autolinkOutsideCodeSpans_data();
    void autolinkOutsideCodeSpans();
    void containsLinkSyntax_data();
    void containsLinkSyntax();
    void blockCacheServesExactTexts();
    void inlineCacheServesExactTexts();
    void cacheCostIsUtf16Length();
    void fuzz();
    void textWithoutInlineSyntaxReadsAsItself();
    void simpleReadingIsMd4cReading();
    void shortTextsAreOnePiece_data();
    void shortTextsAreOnePiece();
    void manyBracketedLinesArePieces();
    void piecesReadLikeTheirLines_data();
    void piecesReadLikeTheirLines();
};

// Expected strings use the block form of describe: p, h1 to h6, ul, ol, q, code, table and hr,
// separated by spaces.
void tst_markdown::blocks_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("blank lines only") << u"\n  \n\t\n"_s << u""_s;
    // Trimming takes in Unicode white space too: the ideographic space before b and the no-break
    // space after it are removed.
    QTest::newRow("paragraph lines trimmed") << u"  a  \n\u3000b\u00A0"_s << u"p:\"a\\nb\""_s;
    // A carriage return ends a line only together with a line feed; alone it is part of the text.
    QTest::newRow("lone carriage return stays") << u"a\rb"_s << u"p:\"a\\rb\""_s;

    QTest::newRow("underline =") << u"Title\n====="_s << u"h1:\"Title\""_s;
    QTest::newRow("underline -") << u"Title\n---"_s << u"h2:\"Title\""_s;
    // An underline makes a heading of a paragraph with one line. After two lines the dashes close
    // the paragraph and become a rule of their own.
    QTest::newRow("two lines then dashes") << u"a\nb\n---"_s << u"p:\"a\\nb\" hr"_s;

    // A "---" on the first line opens front matter if a later "---" closes it. The lines between
    // are kept untrimmed, as code in the language yaml.
    QTest::newRow("front matter")
        << u"---\ntitle: x\n---\n# H"_s << u"code(yaml):\"title: x\" h1:\"H\""_s;
    QTest::newRow("front matter untrimmed") << u"---\n  a: 1\n b\n---"_s
                                            << u"code(yaml):\"  a: 1\\n b\""_s;
    QTest::newRow("empty front matter") << u"---\n---"_s << u"code(yaml):\"\""_s;
    QTest::newRow("single marker is a rule") << u"---"_s << u"hr"_s;
    // With no closing marker the first line falls back to a rule, and what follows is parsed as
    // usual.
    QTest::newRow("unclosed front matter") << u"---\nfoo"_s << u"hr p:\"foo\""_s;

    QTest::newRow("fence with language") << u"text\n```json\n{ }\n  x\n```\nafter"_s
                                         << u"p:\"text\" code(json):\"{ }\\n  x\" p:\"after\""_s;
    // An unclosed fence runs to the end of the text. The final line feed leaves an empty last
    // line, which is kept, hence "a\n"; with a closing fence the break before it is not part of
    // the code.
    QTest::newRow("unclosed fence") << u"```\na\n"_s << u"code:\"a\\n\""_s;
    // Three backticks make the fence and the fourth is taken as the language. That is also why a
    // line of three closes it.
    QTest::newRow("four backticks") << u"````\nx\n```"_s << u"code(`):\"x\""_s;
    QTest::newRow("backticks inside tildes") << u"~~~\n```\n~~~"_s << u"code:\"```\""_s;
    // A line that begins with the fence closes the code even when text follows. That text is
    // dropped, so "more" appears nowhere.
    QTest::newRow("closing line with text") << u"```\nx\n```more\ny"_s << u"code:\"x\" p:\"y\""_s;
    QTest::newRow("fence closes a list") << u"- a\n```\nb\n```"_s << u"ul[0:\"a\"] code:\"b\""_s;

    // Closing hashes go even with no space before them, so "C#" loses its hash.
    QTest::newRow("heading with hash") << u"# C#"_s << u"h1:\"C\""_s;
    QTest::newRow("closing hashes") << u"## Title ##"_s << u"h2:\"Title\""_s;
    // At least one character of the heading text is kept: of the three hashes, two go as closing
    // hashes and one remains.
    QTest::newRow("only hashes after space") << u"# ###"_s << u"h1:\"#\""_s;
    QTest::newRow("seven hashes") << u"####### x"_s << u"p:\"####### x\""_s;
    QTest::newRow("no space") << u"#x"_s << u"p:\"#x\""_s;
    QTest::newRow("heading closes paragraph") << u"a\n### b"_s << u"p:\"a\" h3:\"b\""_s;

    QTest::newRow("open box") << u"- [ ] buy"_s << u"ul[0o:\"buy\"]"_s;
    QTest::newRow("checked box") << u"- [X] done\n* [x] also"_s << u"ul[0x:\"done\",0x:\"also\"]"_s;
    // A box needs white space and text after it. Otherwise the brackets are the text of an
    // ordinary item.
    QTest::newRow("box alone") << u"- [ ]"_s << u"ul[0:\"[ ]\"]"_s;
    QTest::newRow("box without space") << u"- [x]y"_s << u"ul[0:\"[x]y\"]"_s;
    QTest::newRow("dot markers") << u"• a\n· b\n+ c"_s << u"ul[0:\"a\",0:\"b\",0:\"c\"]"_s;
    QTest::newRow("dash without space") << u"-x"_s << u"p:\"-x\""_s;
    QTest::newRow("star rule") << u"* * *"_s << u"hr"_s;
    QTest::newRow("dash rule") << u"- - -"_s << u"hr"_s;
    QTest::newRow("underscore rule") << u"___"_s << u"hr"_s;
    QTest::newRow("mixed marks") << u"-*-"_s << u"p:\"-*-\""_s;

    // Four leading spaces do not start a code block here. Indentation is ignored for this and the
    // other kinds below, and has a meaning for list items.
    QTest::newRow("no indented code") << u"    indented"_s << u"p:\"indented\""_s;
    QTest::newRow("indented heading") << u"   # h"_s << u"h1:\"h\""_s;
    QTest::newRow("indented quote") << u"    > q"_s << u"q:\"q\""_s;
    QTest::newRow("indented fence") << u"  ```\nx\n  ```"_s << u"code:\"x\""_s;
    QTest::newRow("indented rule") << u"    ***"_s << u"hr"_s;

    // Two spaces make one level and a tab makes two. Ten spaces would make five, but depth stops
    // at 4, the upper limit that fuzz checks as well.
    QTest::newRow("two spaces") << u"  - a"_s << u"ul[1:\"a\"]"_s;
    QTest::newRow("tab") << u"\t- a"_s << u"ul[2:\"a\"]"_s;
    QTest::newRow("ten spaces") << u"          - a"_s << u"ul[4:\"a\"]"_s;
    // A change from bullets to numbers starts a new block, yet the item keeps its depth. The ol
    // block can therefore begin at depth 2.
    QTest::newRow("depths mixed") << u"- a\n  - b\n    1. c"_s << u"ul[0:\"a\",1:\"b\"] ol1[2:\"c\"]"_s;

    QTest::newRow("start 3") << u"3. a\n4. b"_s << u"ol3[0:\"a\",0:\"b\"]"_s;
    // A blank line ends the list, so the second item opens a new block that starts at 2.
    QTest::newRow("split by blank") << u"1. a\n\n2. b"_s << u"ol1[0:\"a\"] ol2[0:\"b\"]"_s;
    QTest::newRow("parenthesis") << u"1) a"_s << u"ol1[0:\"a\"]"_s;
    QTest::newRow("decimal number") << u"1.5 million"_s << u"p:\"1.5 million\""_s;
    // A start that does not fit a signed 64-bit integer falls back to 1. The next row holds the
    // largest value that fits and is kept unchanged.
    QTest::newRow("start too big") << u"99999999999999999999. a"_s << u"ol1[0:\"a\"]"_s;
    QTest::newRow("largest start") << u"9223372036854775807. a"_s << u"ol9223372036854775807[0:\"a\"]"_s;

    // An indented line after an item joins its text with a single space. Without the indent the
    // line closes the list and starts a paragraph, as two rows further down.
    QTest::newRow("continuation") << u"- a\n  b"_s << u"ul[0:\"a b\"]"_s;
    QTest::newRow("numbered continuation") << u"1. a\n\t  b"_s << u"ol1[0:\"a b\"]"_s;
    QTest::newRow("no continuation") << u"- a\nb"_s << u"ul[0:\"a\"] p:\"b\""_s;
    QTest::newRow("indented paragraph") << u"a\n  b"_s << u"p:\"a\\nb\""_s;
    QTest::newRow("bullets after numbered") << u"1. a\n- b"_s << u"ol1[0:\"a\"] ul[0:\"b\"]"_s;
    QTest::newRow("numbered after bullets") << u"- a\n1. b"_s << u"ul[0:\"a\"] ol1[0:\"b\"]"_s;
    QTest::newRow("list after paragraph") << u"a\n- b"_s << u"p:\"a\" ul[0:\"b\"]"_s;

    QTest::newRow("quote") << u"> one\n>two\nthree"_s << u"q:\"one\\ntwo\" p:\"three\""_s;
    // Just one marker and at most one space after it are removed from each line. The inner "> - a"
    // stays as text, and of the two spaces before b one is left.
    QTest::newRow("quote keeps markdown") << u"> > - a\n>  b"_s << u"q:\"> - a\\n b\""_s;
    QTest::newRow("quote closes list") << u"- a\n> b\n- c"_s << u"ul[0:\"a\"] q:\"b\" ul[0:\"c\"]"_s;

    // Rows are fitted to the width of the header: "| 1 |" gains an empty second cell, and the
    // third cell of the longer row is dropped.
    QTest::newRow("table") << u"| a | b |\n|:--|:--:|\n| 1 |\n| 1 | 2 | 3 |"_s
                           << u"table[a|b][1|][1|2]"_s;
    // A separator cell needs two dashes or more, so "-|-" leaves both lines in the paragraph.
    QTest::newRow("single dashes") << u"a | b\n-|-"_s << u"p:\"a | b\\n-|-\""_s;
    // The separator on the next line decides before the list marker does, so "- a" becomes a
    // header cell and no list begins.
    QTest::newRow("table before list") << u"- a | b\n|--|--|"_s << u"table[- a|b]"_s;
    QTest::newRow("table ends at blank") << u"a|b\n--|--\n1|2\n\n# h"_s
                                         << u"table[a|b][1|2] h1:\"h\""_s;
    QTest::newRow("table ends at list") << u"a|b\n--|--\n- x"_s << u"table[a|b] ul[0:\"x\"]"_s;
    QTest::newRow("table closes paragraph") << u"x\na|b\n ---|--- \n"_s << u"p:\"x\" table[a|b]"_s;
    QTest::newRow("separator with spaces") << u"a|b\n| -- | :---: |"_s << u"table[a|b]"_s;
    QTest::newRow("bad separator") << u"a|b\n|--|x|"_s << u"p:\"a|b\\n|--|x|\""_s;
    QTest::newRow("pipe on last line") << u"a|b"_s << u"p:\"a|b\""_s;
}

void tst_markdown::blocks()
{
    QFETCH(QString, markdown);
    QFETCH(QString, expected);
    QCOMPARE(describe(MarkdownBlock::parse(markdown)), expected);
}

void tst_markdown::lineEndsAreAlike_data()
{
    QTest::addColumn<QString>("markdown");
    // One text passes through front matter, a heading, a continued list item, a quote, a fence and
    // a table, so each of these line readers meets both kinds of line end.
    QTest::newRow("mixed") << u"---\na: 1\n---\n# T\n\npara\nline\n- [x] a\n  more\n1. b\n> q\n```c\nint x;\n```\na|b\n--|--\n1|2\n"_s;
    QTest::newRow("underline") << u"Title\n===\n"_s;
    // Blank lines inside an open fence are part of the code, so a stray carriage return would show
    // in the block's text.
    QTest::newRow("unclosed fence") << u"~~~\nx\n\n"_s;
}

void tst_markdown::lineEndsAreAlike()
{
    QFETCH(QString, markdown);
    QString crlf = markdown;
    crlf.replace(u"\n"_s, u"\r\n"_s);
    // The descriptions are compared first because they give a readable failure. The comparison of
    // the blocks themselves then follows.
    QCOMPARE(describe(MarkdownBlock::parse(crlf)), describe(MarkdownBlock::parse(markdown)));
    QVERIFY(MarkdownBlock::parse(crlf) == MarkdownBlock::parse(markdown));
}

void tst_markdown::splitRow_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("empty middle") << u"|a||b|"_s << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::newRow("no outer bars") << u"a | b"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("bar alone") << u"|"_s << QStringList{u""_s};
    // One bar is dropped at each end and the rest divides the cells: "||a||" becomes "|a|", which
    // splits into an empty cell, a, and another empty cell.
    QTest::newRow("only one bar dropped") << u"||a||"_s << QStringList{u""_s, u"a"_s, u""_s};
    // Splitting looks at bars alone. A backslash stays in its cell and does not join the two
    // sides, and backticks do not either, as the next row shows.
    QTest::newRow("backslash does not protect") << u"a\\|b"_s << QStringList{u"a\\"_s, u"b"_s};
    QTest::newRow("code span splits") << u"`a|b`"_s << QStringList{u"`a"_s, u"b`"_s};
}

void tst_markdown::splitRow()
{
    QFETCH(QString, line);
    QFETCH(QStringList, cells);
    QCOMPARE(MarkdownBlock::splitRow(line), cells);
}

// Expected strings use the run form of describe: plain text stands bare, and styled text is
// written as {flags:text}.
void tst_markdown::styled_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("plain") << u"plain words"_s << u"plain words"_s;
    QTest::newRow("emphasis and strong") << u"*a* and **b** and _c_"_s
                                         << u"{em:a} and {strong:b} and {em:c}"_s;
    QTest::newRow("both") << u"***both***"_s << u"{em,strong:both}"_s;
    QTest::newRow("code") << u"run `make -j8` now"_s << u"run {code,C:make -j8} now"_s;
    QTest::newRow("strikethrough") << u"~~gone~~"_s << u"{del:gone}"_s;
    QTest::newRow("link") << u"[label](https://x.y/a?b=1)"_s
                          << u"{L,link=https://x.y/a?b=1:label}"_s;
    QTest::newRow("strong inside link") << u"[a **b**](http://x)"_s
                                        << u"{L,link=http://x:a }{strong,L,link=http://x:b}"_s;
    QTest::newRow("code label") << u"[`c`](http://x)"_s << u"{code,L,link=http://x:c}"_s;
    QTest::newRow("angle autolink") << u"<http://a.b>"_s << u"{L,link=http://a.b:http://a.b}"_s;
    QTest::newRow("email autolink") << u"<me@a.b>"_s << u"{L,link=mailto:me@a.b:me@a.b}"_s;
    QTest::newRow("target kept as text") << u"[a](javascript:alert(1))"_s
                                         << u"{L,link=javascript:alert(1):a}"_s;
    // Entities are decoded in targets as well as in text, so &amp; reaches the link as a plain
    // ampersand.
    QTest::newRow("entity in target") << u"[a](http://x?a=1&amp;b=2)"_s
                                      << u"{L,link=http://x?a=1&b=2:a}"_s;
    // An image leaves just its description, as plain text with no link, and its address is
    // dropped.
    QTest::newRow("image is its description") << u"![alt](http://img)"_s << u"alt"_s;

    // A bare address becomes a link without any markup. Closing punctuation stays outside it, so
    // the full stop is a plain run of its own.
    QTest::newRow("bare address and stop") << u"see http://a.b/c."_s
                                           << u"see {L,link=http://a.b/c:http://a.b/c}."_s;
    QTest::newRow("bare address first") << u"http://a.b x"_s << u"{L,link=http://a.b:http://a.b} x"_s;
    QTest::newRow("non-ASCII address") << u"см. https://ru.wikipedia.org/wiki/Тест😀."_s
                                       << u"см. {L,link=https://ru.wikipedia.org/wiki/Тест😀:https://ru.wikipedia.org/wiki/Тест😀}."_s;
    // An opening parenthesis right before an address keeps it from being linked, since that is
    // also how the target of a written link looks.
    QTest::newRow("address in parentheses") << u"(http://a.b)"_s << u"(http://a.b)"_s;
    QTest::newRow("address in strong") << u"**http://a.b**"_s
                                       << u"{strong,L,link=http://a.b:http://a.b}"_s;
    QTest::newRow("address in code") << u"`http://a.b`"_s << u"{code,C:http://a.b}"_s;
    QTest::newRow("question and bang") << u"http://a.b?!"_s << u"{L,link=http://a.b:http://a.b}?!"_s;
    QTest::newRow("guillemet and quote") << u"«http://a.b»\""_s
                                         << u"«{L,link=http://a.b:http://a.b}»\""_s;

    QTest::newRow("line feeds stay") << u"line\nfeed\n\nend\n"_s << u"line\nfeed\n\nend\n"_s;
    QTest::newRow("carriage returns read as breaks") << u"a\r\nb"_s << u"a\nb"_s;
    QTest::newRow("emphasis over a line feed") << u"*a\nb*"_s << u"{em:a\nb}"_s;
    QTest::newRow("code over a line feed") << u"`a\nb`"_s << u"{code,C:a\nb}"_s;
    QTest::newRow("underscore after a line feed") << u"x\n_a_"_s << u"x\n{em:a}"_s;
    QTest::newRow("white space kept") << u"  a  \n\tb  "_s << u"  a  \n\tb  "_s;
    QTest::newRow("white space kept around markup") << u"  a  \n\t*b*  \n \n"_s
                                                    << u"  a  \n\t{em:b}  \n \n"_s;
    QTest::newRow("blank lines around markup") << u"\n*l*\n\nend\n"_s << u"\n{em:l}\n\nend\n"_s;
    QTest::newRow("heading literal") << u"# not heading"_s << u"# not heading"_s;
    // This reader handles inline syntax alone, so list markers, quote marks, indents and
    // underlines must come through as text.
    QTest::newRow("block syntax literal") << u"x\n- item\n> q\n1. one\n    code\n---\n==="_s
                                          << u"x\n- item\n> q\n1. one\n    code\n---\n==="_s;
    // Reference definitions are not recognised: both the definition and the bracketed label remain
    // as written.
    QTest::newRow("no definitions") << u"[x]: /url\n[x]"_s << u"[x]: /url\n[x]"_s;
    QTest::newRow("html literal")
        << u"<b>bold</b> <img src=x onerror=y>"_s << u"<b>bold</b> <img src=x onerror=y>"_s;
    // Named, decimal and hexadecimal forms are decoded, a zero code becomes the replacement
    // character, and an unknown name is left as it is.
    QTest::newRow("entities") << u"&amp; &copy; &#65; &#x263A; &#0; &bogus;"_s
                              << u"& © A ☺ \uFFFD &bogus;"_s;
    QTest::newRow("escapes") << u"\\*not\\* \\`x\\`"_s << u"*not* `x`"_s;
    QTest::newRow("no-break spaces of the text stay") << u"\u00A0a\u00A0\n\u00A0"_s
                                                      << u"\u00A0a\u00A0\n\u00A0"_s;
    QTest::newRow("non-ASCII") << u"Привет, **мир** 😀"_s << u"Привет, {strong:мир} 😀"_s;

    // The label is already emphasised from outside, so the inner stars add no second flag. Three
    // runs result only because the middle one is also a link.
    QTest::newRow("emphasis in a label inside the same emphasis")
        << u"*a [*b*](http://x) c*"_s << u"{em:a }{em,L,link=http://x:b}{em: c}"_s;
    // The opening star pairs with a star inside the target. The last star then finds no partner
    // and stays in the text, within the emphasised run.
    QTest::newRow("stars in a target pair with one outside, as md4c reads them")
        << u"*a [b](/p*q*) c*"_s << u"{em:a }{em,L,link=/p*q*:b}{em: c*}"_s;
    QTest::newRow("emphasis inside strong")
        << u"**a *b* c**"_s << u"{strong:a }{em,strong:b}{strong: c}"_s;
    QTest::newRow("underscores inside words stay")
        << u"snake_case_name and _x_"_s << u"snake_case_name and {em:x}"_s;
    // One pair of stars is outside the label and the other inside. They do not match across that
    // border, so both remain as text.
    QTest::newRow("strong does not pair across a label")
        << u"**a [b** c](http://x)"_s << u"**a {L,link=http://x:b** c}"_s;
    // Two backticks cannot close a span opened by one, so they are part of the code.
    QTest::newRow("one space off each end of a code span")
        << u"` a `` b `"_s << u"{code,C:a `` b}"_s;
    // Runs are joined when their styling is equal, target included, so the border between the two
    // labels disappears.
    QTest::newRow("neighbouring links to one target make one run")
        << u"[a](http://x)[b](http://x)"_s << u"{L,link=http://x:ab}"_s;
    // The second star closes the emphasis although letters stand on both sides, which leaves the
    // third without a partner. The underscore in the address does not open anything.
    QTest::newRow("a star between letters closes")
        << u"*a*b* <https://a.b/c_d>"_s << u"{em:a}b* {L,link=https://a.b/c_d:https://a.b/c_d}"_s;
}

void tst_markdown::styled()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const StyledText styled = Inline::parse(text);
    QCOMPARE(describe(styled), expected);
    checkRuns(styled);
    // Whichever reader styles it, the result is md4c's reading.
    QCOMPARE(styled, zuvex::inlinereaders::readWithMd4c(text));
}

void tst_markdown::unreadableTextComesBackAsIs()
{
    // An unpaired surrogate cannot be read as Markdown without changing the text.
    const QString text = u"http://a.b *x* "_s + QChar(0xD800) + u" `c`"_s;
    const StyledText styled = Inline::parse(text);
    QCOMPARE(styled.text, text);
    // The surrogate makes the whole text fall back to one run, not just the part around it: the
    // address, the stars and the code span are left unread too.
    QCOMPARE(styled.runs.size(), 1);
    // The description equals the text only if that run has no flags, so this also proves that it
    // is plain.
    QCOMPARE(describe(styled), text);
}

// The expected values are Markdown source, not styled runs: an address that qualifies is rewritten
// as [address](address).
void tst_markdown::autolinkBareURLs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full stop") << u"go to http://a.b."_s << u"go to [http://a.b](http://a.b)."_s;
    QTest::newRow("first") << u"https://a.b"_s << u"[https://a.b](https://a.b)"_s;
    // An address right after an opening parenthesis, square bracket or angle bracket is skipped.
    // Otherwise links already written would be wrapped a second time.
    QTest::newRow("after parenthesis") << u"(http://a.b)"_s << u"(http://a.b)"_s;
    QTest::newRow("link target") << u"[x](http://a.b)"_s << u"[x](http://a.b)"_s;
    QTest::newRow("link label") << u"[http://a.b](http://a.b)"_s << u"[http://a.b](http://a.b)"_s;
    QTest::newRow("angle brackets") << u"<http://a.b>"_s << u"<http://a.b>"_s;
    QTest::newRow("strong") << u"**http://a.b**"_s << u"**[http://a.b](http://a.b)**"_s;
    // Closing punctuation is moved behind the link in its original order. Punctuation within the
    // address is kept, as the later row ending in e=f,g shows.
    QTest::newRow("punctuation in order") << u"http://a.b?!"_s << u"[http://a.b](http://a.b)?!"_s;
    QTest::newRow("guillemet and quotes") << u"http://a.b»\"'"_s << u"[http://a.b](http://a.b)»\"'"_s;
    QTest::newRow("inner punctuation kept") << u"http://a.b/c.d?e=f,g"_s
                                            << u"[http://a.b/c.d?e=f,g](http://a.b/c.d?e=f,g)"_s;
    QTest::newRow("two") << u"http://a http://b"_s << u"[http://a](http://a) [http://b](http://b)"_s;
    // A scheme needs something after it before it counts as an address.
    QTest::newRow("scheme alone") << u"http:// and https://"_s << u"http:// and https://"_s;
    // No word boundary is needed before the scheme, but its case matters, as the next row shows.
    QTest::newRow("inside a word") << u"xhttp://a"_s << u"x[http://a](http://a)"_s;
    QTest::newRow("uppercase") << u"HTTP://a"_s << u"HTTP://a"_s;
}

void tst_markdown::autolinkBareURLs()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(zuvex::autolinkBareURLs(text), expected);
}

void tst_markdown::autolinkOutsideCodeSpans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("code span") << u"`http://a` http://b"_s << u"`http://a` [http://b](http://b)"_s;
    // Single backticks switch between outside and inside. Two in a row switch twice, so the
    // address between double backticks counts as outside and is linked.
    QTest::newRow("double backticks shift parity") << u"``http://a``"_s
                                                   << u"``[http://a](http://a)``"_s;
    // The third backtick opens a span that nothing closes. The rest of the text counts as code,
    // and its address is left alone.
    QTest::newRow("unbalanced") << u"`a` `b http://c"_s << u"`a` `b http://c"_s;
    QTest::newRow("no address") << u"`a` b"_s << u"`a` b"_s;
    QTest::newRow("only targets")
        << u"[a](http://b) <http://c> `http://d`"_s << u"[a](http://b) <http://c> `http://d`"_s;
    QTest::newRow("target, then a bare address") << u"(http://a) http://b"_s
                                                 << u"(http://a) [http://b](http://b)"_s;
    QTest::newRow("bare address right after a backtick") << u"`a`http://b"_s
                                                         << u"`a`[http://b](http://b)"_s;
}

void tst_markdown::autolinkOutsideCodeSpans()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(zuvex::autolinkOutsideCodeSpans(text), expected);
}

// The test is for "](" or a scheme with both slashes. The last row comes close to each: a space
// parts the brackets, and one slash is absent.
void tst_markdown::containsLinkSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("link") << u"[a](b)"_s << true;
    QTest::newRow("https") << u"at https://x"_s << true;
    QTest::newRow("http") << u"http://x"_s << true;
    QTest::newRow("plain") << u"plain [a] (b) http:/x"_s << false;
}

void tst_markdown::containsLinkSyntax()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(zuvex::containsLinkSyntax(text), expected);
}

void tst_markdown::blockCacheServesExactTexts()
{
    const QString text = u"# Заголовок\n\n- é\n"_s;
    QCOMPARE(MarkdownBlock::parseCached(text), MarkdownBlock::parse(text));
    // Shows that the call above left its result in the cache, so the next call can be answered
    // from there.
    QVERIFY(MarkdownBlock::cache().contains(text));
    QCOMPARE(MarkdownBlock::parseCached(text), MarkdownBlock::parse(text));

    // A stored entry is what a second request returns: it is not parsed again.
    const QList<MarkdownBlock> stored{MarkdownBlock::rule()};
    // Parsing this text could never give a lone rule, so getting one back proves that the entry
    // was used. It stays under this text until it is replaced, evicted or cleared.
    MarkdownBlock::cache().insert(text, MarkdownBlock::Parsed{stored}, text.size());
    QCOMPARE(MarkdownBlock::parseCached(text), stored);

    // One character more, or the same letter composed differently, is another text.
    QCOMPARE(MarkdownBlock::parseCached(text + u'x'), MarkdownBlock::parse(text + u'x'));
    // Here é is the letter e followed by a combining accent. It looks the same but has other
    // UTF-16 units, so it must not find the made-up entry stored above.
    const QString decomposed = u"# Заголовок\n\n- e\u0301\n"_s;
    QCOMPARE(MarkdownBlock::parseCached(decomposed), MarkdownBlock::parse(decomposed));
    // The limit is counted in cost units, and an entry costs its text's length, so this is a bound
    // on cached characters and not on entries.
    QCOMPARE(MarkdownBlock::cache().maxCost(), 8'000'000);
}

void tst_markdown::inlineCacheServesExactTexts()
{
    const QString text = u"**a** `b` http://c"_s;
    const StyledText fresh = Inline::parse(text);
    QCOMPARE(Inline::styled(text), fresh);
    QVERIFY(Inline::cache().contains(text));
    QCOMPARE(Inline::styled(text), fresh);

    // A made-up result that differs from the real reading, so a fresh parse cannot be mistaken for
    // a cache hit.
    const StyledText stored = StyledText::plain(u"stored"_s);
    Inline::cache().insert(text, Inline::Styled{stored}, text.size());
    QCOMPARE(Inline::styled(text), stored);
    // One added space makes another key, so this call has to read the text anew and not return the
    // made-up entry.
    QCOMPARE(Inline::styled(text + u' '), Inline::parse(text + u' '));
    QCOMPARE(Inline::cache().maxCost(), 4'000'000);
}

void tst_markdown::cacheCostIsUtf16Length()
{
    // Both caches may hold entries from earlier tests, and the totals below would count those too.
    MarkdownBlock::cache().clear();
    Inline::cache().clear();
    const QString text = u"a😀"_s;  // three UTF-16 units
    MarkdownBlock::parseCached(text);
    Inline::styled(text);
    // The repeated request must be a hit: the inline total stays at 3 and does not become 6.
    Inline::styled(text);
    QCOMPARE(MarkdownBlock::cache().totalCost(), 3);
    QCOMPARE(Inline::cache().totalCost(), 3);

    // A text dearer than the whole limit is styled but not kept.
    const QString huge(4'000'001, u'a');
    // The text is one unit above the inline limit of 4,000,000. The caller still gets the full
    // result, and the small entry stored before must not be evicted for it.
    QCOMPARE(Inline::styled(huge).text, huge);
    QVERIFY(!Inline::cache().contains(huge));
    QVERIFY(Inline::cache().contains(text));
}

void tst_markdown::fuzz()
{
    // No token contains a no-break space, and the last check of this test depends on that. The
    // line feed is listed twice, which doubles its chance of being drawn.
    static const QStringList tokens{
        u"#"_s, u"## "_s, u" "_s, u"  "_s, u"\t"_s, u"\n"_s, u"\n"_s, u"\r\n"_s, u"\r"_s,
        u">"_s, u"> "_s, u"- "_s, u"* "_s, u"_"_s, u"*"_s, u"**"_s, u"`"_s, u"```"_s, u"~~~"_s,
        u"~~"_s, u"|"_s, u"--"_s, u":"_s, u"["_s, u"]"_s, u"("_s, u")"_s, u"http://"_s,
        u"https://x.y/z"_s, u"https://ж.рф/😀"_s, u"<"_s, u"&amp;"_s, u"&#"_s, u";"_s, u"\\"_s, u"1. "_s, u"2) "_s,
        u"[ ] "_s, u"[x] "_s, u"word"_s, u"é"_s, u"😀"_s, u"!"_s, u"="_s, u"---"_s, u"•"_s,
        u"."_s, u"?"_s, u"»"_s, u"\""_s, u"'"_s, u"&"_s, u"x"_s, u"9"_s};
    // A fixed seed makes a failure repeatable. Changing the tokens, their order or the number of
    // draws gives different texts for the same seed.
    QRandomGenerator random(20261219);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The upper bound is exclusive, so a text has 0 to 79 tokens and empty input is tried as
        // well.
        const int count = random.bounded(80);
        for (int i = 0; i < count; ++i)
            text += tokens[random.bounded(int(tokens.size()))];
        const QList<MarkdownBlock> blocks = MarkdownBlock::parse(text);
        QVERIFY(blocks == MarkdownBlock::parse(text));
        // Gathers texts from the blocks so that the inline reader is also tried on what the block
        // parser really hands out.
        QStringList inlineTexts;
        for (const MarkdownBlock& block : blocks) {
            switch (block.kind) {
            case MarkdownBlock::Kind::heading:
                QVERIFY(block.level >= 1 && block.level <= 6);
                inlineTexts.append(block.text);
                break;
            case MarkdownBlock::Kind::bullets:
            case MarkdownBlock::Kind::numbered:
                // A list block exists only because of an item, so an empty one would mean the
                // parser opened it too early.
                QVERIFY(!block.items.isEmpty());
                for (const MarkdownBlock::ListItem& item : block.items) {
                    QVERIFY(item.depth >= 0 && item.depth <= 4);
                    inlineTexts.append(item.text);
                }
                break;
            case MarkdownBlock::Kind::table:
                // Code that walks a table by its header may index each row up to the same width,
                // which holds only if rows are padded and cut.
                for (const QStringList& row : block.rows)
                    QCOMPARE(row.size(), block.header.size());
                inlineTexts.append(block.header);
                break;
            case MarkdownBlock::Kind::paragraph:
            case MarkdownBlock::Kind::quote:
                inlineTexts.append(block.text);
                break;
            default:
                break;
            }
        }
        // The raw text goes in as well. It brings line breaks and block syntax that the text of a
        // single block may not have.
        inlineTexts.append(text);
        for (const QString& inlineText : inlineTexts) {
            const StyledText styled = Inline::parse(inlineText);
            checkRuns(styled);
            // The no-break spaces that steer md4c never leak into the result.
            QVERIFY2(!styled.text.contains(QChar(0x00A0)), qPrintable(quoted(inlineText)));
        }
    }
}

// The tokens hold nothing that opens inline markup, and no carriage return, which would come back
// as a line feed. The output can therefore be expected to equal the input.
void tst_markdown::textWithoutInlineSyntaxReadsAsItself()
{
    // Block syntax, white space at line ends and the text's own no-break spaces all survive the
    // reader; the escaped star at the end makes sure md4c reads every one of these texts.
    static const QStringList tokens{
        u"# "_s, u"- "_s, u"+ "_s, u"1. "_s, u"2) "_s, u"    "_s, u"\t"_s, u" "_s, u"\n"_s,
        u"\n\n"_s, u"="_s, u"---"_s, u"|"_s, u"\u00A0"_s, u"word"_s, u"слово"_s, u"😀"_s,
        u"e\u0301"_s, u"9"_s, u"."_s, u"\""_s, u"'"_s, u"("_s, u")"_s, u"{"_s, u"$"_s,
        u":"_s, u"/"_s, u"!"_s, u">"_s, u"]"_s, u"?"_s};
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int count = random.bounded(40);
        for (int i = 0; i < count; ++i)
            text += tokens[random.bounded(int(tokens.size()))];
        // The added backslash and star read as a bare star, so the expected text is the input plus
        // one character.
        const StyledText styled = Inline::parse(text + u"\\*"_s);
        QCOMPARE(styled.text, text + u'*');
        // More than one run would mean that some token was taken for markup, even if the text
        // itself came out unchanged.
        QCOMPARE(styled.runs.size(), 1);
        // The same text without the escape must be plain as well, whichever reader takes it.
        QCOMPARE(Inline::parse(text), StyledText::plain(text));
    }
}

void tst_markdown::simpleReadingIsMd4cReading()
{
    // Texts where the simple reader answers must read exactly as md4c reads them. Spans of
    // every kind wrap a few tokens, with every kind of neighbour inside and outside.
    static const QList<std::pair<QString, QString>> wrappers{
        {u"*"_s, u"*"_s}, {u"**"_s, u"**"_s}, {u"***"_s, u"***"_s}, {u"_"_s, u"_"_s},
        {u"__"_s, u"__"_s}, {u"~"_s, u"~"_s}, {u"~~"_s, u"~~"_s}, {u"`"_s, u"`"_s},
        {u"``"_s, u"``"_s}, {u"["_s, u"](http://x.y/a)"_s}, {u"["_s, u"](https://ж.рф/😀?a=b_c)"_s},
        {u"["_s, u"](/p*q*)"_s}, {u"["_s, u"](x y)"_s}, {u"["_s, u"]"_s}, {u"<"_s, u">"_s},
        {u"<http://"_s, u">"_s}, {u"<https://a.b/"_s, u"*>"_s}, {u"!["_s, u"](i)"_s}};
    // The single space is listed three times to make it more likely, as white space beside a
    // marker often decides whether it opens or closes a span.
    static const QStringList tokens{
        u" "_s, u" "_s, u" "_s, u"  "_s, u"\t"_s, u"\n"_s, u"a"_s, u"b"_s, u"word"_s, u"слово"_s,
        u"9"_s, u"."_s, u","_s, u"!"_s, u"("_s, u")"_s, u"\""_s, u"'"_s, u"-"_s, u"#"_s, u">"_s,
        u"|"_s, u"]"_s, u"["_s, u":"_s, u"/"_s, u"\u00A0"_s, u"\u2014"_s, u"«"_s, u"»"_s,
        u"😀"_s, u"e\u0301"_s, u"$"_s, u"+"_s, u"="_s, u"1. "_s, u"- "_s, u"*"_s, u"_"_s, u"~"_s,
        u"`"_s, u"http://a.b/c"_s, u"https://x.y/p_q."_s, u"<"_s, u"("_s, u"](x)"_s};
    QRandomGenerator random(5102);
    // Returns 0 to most tokens, so a marker may also stand directly against its neighbour or at
    // the very end of the text.
    const auto some = [&](int most) {
        QString text;
        for (int i = random.bounded(most + 1); i > 0; --i)
            text += tokens[random.bounded(int(tokens.size()))];
        return text;
    };
    const auto wrapper = [&] { return wrappers[random.bounded(int(wrappers.size()))]; };
    int styled = 0;
    for (int round = 0; round < 100000; ++round) {
        QString text = some(2);
        // Draws one to three spans, as the upper bound is exclusive.
        for (int span = random.bounded(1, 4); span > 0; --span) {
            const auto [open, close] = wrapper();
            QString inner = some(2);
            // About one span in three contains another. The fixed z ensures that the inner pair
            // has some content.
            if (random.bounded(3) == 0) {
                const auto [innerOpen, innerClose] = wrapper();
                inner += innerOpen + some(2) + u"z"_s + innerClose;
            }
            // Half of the spans get a letter just before the closer, and about one in eight gets
            // the closer of a randomly drawn pair. With "*" and the token a, the usual result is
            // "*ax*".
            text += open + inner + (random.bounded(2) ? u"x"_s : QString())
                + (random.bounded(8) == 0 ? wrapper().second : close) + some(2);
        }
        // An empty optional means that the simple reader declines the text. That is a permitted
        // answer, so there is nothing to compare.
        const std::optional<StyledText> fast = zuvex::inlinereaders::readSimple(text);
        if (!fast)
            continue;
        // Adds 1 when the text has changed, which means that markup was removed. Texts that come
        // back as they were do not count as styled.
        styled += fast->text != text;
        const StyledText md4c = zuvex::inlinereaders::readWithMd4c(text);
        // The message shows the input and both readings, since a random text cannot be looked up
        // in a table.
        QVERIFY2(*fast == md4c, qPrintable(quoted(text) + u" simple "_s + describe(*fast)
                                           + u" md4c "_s + describe(md4c)));
    }
    // The comparison means something only if the simple reader styles many texts.
    QVERIFY2(styled > 4000, qPrintable(QString::number(styled)));
}

// A text is split only when its lines multiplied by its closing brackets exceed a bound. The rows
// keep that product low in different ways: no brackets at all gives 0, one line with 100,000
// brackets gives 100,000, and 512 times 512 gives 262,144.
void tst_markdown::shortTextsAreOnePiece_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("lines without brackets") << QString(u"a *b*\n"_s).repeated(100000);
    QTest::newRow("one long line of brackets") << QString(u"[a] "_s).repeated(100000);
    // 512 lines of 512 closing brackets in all are just within the bound.
    QTest::newRow("at the bound") << QString(u"[a]\n"_s).repeated(511) + u"[a]"_s;
}

void tst_markdown::shortTextsAreOnePiece()
{
    QFETCH(QString, text);
    // The list holds the end of each piece, so an unsplit text gives its own length alone. For
    // empty text that is a single 0, not an empty list.
    QCOMPARE(zuvex::inlinereaders::pieceEnds(text), QList<qsizetype>{text.size()});
}

void tst_markdown::manyBracketedLinesArePieces()
{
    // Line ends alternate between the two kinds, so a cut may meet either. About 4,000 lines with
    // a bracket each give a product near 16 million, far more than one piece may hold.
    const QString text = QString(u"[a]: b\r\n[a]\n"_s).repeated(2000) + u"[a]"_s;
    const QList<qsizetype> ends = zuvex::inlinereaders::pieceEnds(text);
    QVERIFY(ends.size() > 1);
    QCOMPARE(ends.last(), text.size());
    qsizetype begin = 0;
    for (const qsizetype end : ends) {
        // Pieces must not be empty, and each end must lie beyond the break that was skipped before
        // it.
        QVERIFY(end > begin);
        const QStringView piece = QStringView(text).sliced(begin, end - begin);
        // The last line has no break of its own, hence the added one. The bound is checked against
        // this same product of lines and closing brackets.
        const qsizetype lines = piece.count(u'\n') + 1;
        QVERIFY(lines * piece.count(u']') <= zuvex::inlinereaders::maxLineBrackets);
        // No break follows the last piece. Leaving here also spares it the length check at the end
        // of the loop, as the remainder may be short.
        if (end == text.size())
            break;
        // Each cut takes a whole line break, "\r\n" as one.
        if (text[end] == u'\r') {
            // The cut lies before the carriage return, so neither half of the break belongs to a
            // piece. The text ends in a bracket, so there is a character to read after it.
            QCOMPARE(text[end + 1], u'\n');
            begin = end + 2;
        } else {
            QCOMPARE(text[end], u'\n');
            begin = end + 1;
        }
        // Cuts fall where the bound asks for them, not at every line.
        QVERIFY(piece.count(u'\n') > 100);
    }
}

void tst_markdown::piecesReadLikeTheirLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("labels and emphasis") << u"[a] *x*"_s << u"[a] {em:x}"_s << u"\n"_s;
    QTest::newRow("carriage return line ends") << u"[a]: b `c`"_s << u"[a]: b {code,C:c}"_s
                                               << u"\r\n"_s;
    QTest::newRow("links") << u" [l](http://x) "_s << u" {L,link=http://x:l} "_s << u"\n"_s;
}

// Reads many copies of one line and expects the reading of that line repeated, so a cut between
// pieces must leave no trace in text or styling.
void tst_markdown::piecesReadLikeTheirLines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QFETCH(QString, lineEnd);
    const int count = 3000;
    QString text;
    QString described;
    for (int i = 0; i < count; ++i) {
        text += line + (i + 1 < count ? lineEnd : QString());
        // A plain line feed is expected whatever the row's line end is, because "\r\n" reads as
        // one. Plain runs that join across lines leave no mark in the description, so the pieces
        // can simply be strung together.
        described += expected + (i + 1 < count ? u"\n"_s : QString());
    }
    // Guards the point of the test: each line has one closing bracket, so 3,000 lines give 9
    // million and must be split. A single piece would prove nothing about cuts.
    QVERIFY(zuvex::inlinereaders::pieceEnds(text).size() > 1);
    const StyledText styled = Inline::parse(text);
    checkRuns(styled);
    QCOMPARE(describe(styled), described);
}

// Starts the tests with a core application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_markdown)
#include "tst_markdown.moc"
