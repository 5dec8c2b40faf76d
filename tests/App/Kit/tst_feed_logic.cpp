#include "App/Kit/ChatScroll.h"
#include "App/Kit/FeedRichText.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The blocks of a document with their text, so that two builds can be compared.
QStringList blocksOf(const QTextDocument& document)
{
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out.append(block.text());
    return out;
}

// The blocks' texts run together: what a build wrote, wherever it broke its blocks.
QString runTogether(const QTextDocument& document)
{
    return blocksOf(document).join(QString());
}

// The characters of the text a document holds, without the breaks a build adds to long runs.
int written(const QTextDocument& document)
{
    return document.characterCount() - int(document.toPlainText().count(QChar(0x200B)));
}

// The text without what a build may turn into breaks between blocks or lines.
QString withoutBreaks(QString text)
{
    return text.remove(u' ').remove(u'\n').remove(QChar(0x2028)).remove(QChar(0x200B));
}

RichText::Style style()
{
    const Tokens tokens = Tokens::of(Appearance::light, u"#C9F24D"_s);
    return RichText::Style{14.5, false, tokens.primary, tokens};
}

} // namespace

class TestFeedLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void geometry_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("view");
        QTest::addColumn<qreal>("toEnd");
        QTest::newRow("at the end") << 1000.0 << 600.0 << 400.0 << 0.0;
        QTest::newRow("above") << 1000.0 << 500.0 << 400.0 << 100.0;
        QTest::newRow("past the end") << 1000.0 << 700.0 << 400.0 << 0.0;
        QTest::newRow("not a number") << qreal(NAN) << 0.0 << 400.0 << 0.0;
    }
    void geometry()
    {
        QFETCH(qreal, height);
        QFETCH(qreal, offset);
        QFETCH(qreal, view);
        QTEST(FeedGeometry::measure(height, offset, view).toEnd, "toEnd");
    }

    void userMoves_data()
    {
        QTest::addColumn<bool>("following");
        QTest::addColumn<qreal>("toEnd");
        QTest::addColumn<bool>("after");
        QTest::newRow("40 up keeps following") << true << 40.0 << true;
        QTest::newRow("64 up keeps following") << true << 64.0 << true;
        QTest::newRow("100 up stops") << true << 100.0 << false;
        QTest::newRow("back to 30 does not resume") << false << 30.0 << false;
        QTest::newRow("24 resumes") << false << 24.0 << true;
        QTest::newRow("the end resumes") << false << 0.0 << true;
    }
    void userMoves()
    {
        QFETCH(bool, following);
        QFETCH(qreal, toEnd);
        ChatScroll scroll;
        scroll.setFollowing(following);
        const bool changed = scroll.userMoved({toEnd, 2000, 500});
        QTEST(scroll.following(), "after");
        QCOMPARE(changed, scroll.following() != following);
    }

    void contentChanges_data()
    {
        QTest::addColumn<bool>("following");
        QTest::addColumn<qreal>("toEnd");
        QTest::addColumn<qreal>("grownBy");
        QTest::addColumn<qreal>("viewBy");
        QTest::addColumn<bool>("jump");
        QTest::newRow("row grew") << true << 30.0 << 30.0 << 0.0 << true;
        QTest::newRow("window resized") << true << 12.0 << 0.0 << -12.0 << true;
        QTest::newRow("less than half a point") << true << 1.3 << 0.4 << 0.4 << false;
        QTest::newRow("still at the end") << true << 1.0 << 20.0 << 0.0 << false;
        QTest::newRow("not following") << false << 300.0 << 300.0 << 0.0 << false;
    }
    void contentChanges()
    {
        QFETCH(bool, following);
        QFETCH(qreal, toEnd);
        QFETCH(qreal, grownBy);
        QFETCH(qreal, viewBy);
        ChatScroll scroll;
        scroll.setFollowing(following);
        const FeedGeometry before{0, 2000, 500};
        QTEST(scroll.changed(before, {toEnd, 2000 + grownBy, 500 + viewBy}), "jump");
        QCOMPARE(scroll.following(), following);
    }

    void streamedMarkdownMatchesAWholeBuild_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << u"Первый абзац.\n\nВторой абзац с **жирным**.\n\nТретий"_s;
        QTest::newRow("code with blank lines")
            << u"Код:\n\n```cpp\nint a;\n\nint b;\n```\n\nПосле кода.\n\n- один\n- два"_s;
        QTest::newRow("table then list") << u"| a | b |\n|---|---|\n| 1 | 2 |\n\n1. первый\n2. второй\n\n> цитата"_s;
        QTest::newRow("code at the start") << u"```\nx\n```\n\nтекст"_s;
        QTest::newRow("a list with blank lines") << u"- первый\n\n- второй\n\n  его второй абзац\n\nпосле списка"_s;
        QTest::newRow("code and a table right after a paragraph")
            << u"Абзац перед кодом.\n\nСразу код:\n```\nx\n```\nИ таблица:\n| a |\n|---|\n| 1 |\n\n## Заголовок\n\nконец"_s;
    }
    void streamedMarkdownMatchesAWholeBuild()
    {
        QFETCH(QString, text);
        FeedRichText streamed(style());
        for (qsizetype end = 1; end <= text.size(); ++end) {
            streamed.setMarkdown(text.left(end), true);
            // Every intermediate state reads like a whole build of the same text.
            FeedRichText whole(style());
            whole.setMarkdown(text.left(end), false);
            QCOMPARE(blocksOf(*streamed.document()), blocksOf(*whole.document()));
            QCOMPARE(streamed.codeBlocks().size(), whole.codeBlocks().size());
            // Laid out alike too: blocks rewritten in place take the formats a build gives them.
            QCOMPARE(streamed.layout(420), whole.layout(420));
        }
        // Deltas were applied in place: one build only.
        QCOMPARE(streamed.rebuilds(), 1);
        FeedRichText finished(style());
        finished.setMarkdown(text, false);
        streamed.setMarkdown(text, false);
        QCOMPARE(blocksOf(*streamed.document()), blocksOf(*finished.document()));
    }

    void hugeTextsAreWrittenInSlices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("markdown");
        const qsizetype size = 3 * FeedRichText::wholeLimit;
        QString words;
        for (int i = 0; words.size() < size; ++i)
            words += u"слово"_s + QString::number(i) + u' ';
        QString lines;
        for (int i = 0; lines.size() < size; ++i)
            lines += u"строка вывода номер "_s + QString::number(i) + u'\n';
        lines.chop(1);
        QTest::newRow("one word") << QString(size, u'щ') << true;
        QTest::newRow("a line of words") << words << true;
        QTest::newRow("plain, one word") << QString(size, u'щ') << false;
        QTest::newRow("plain, a line of words") << words << false;
        QTest::newRow("plain, many lines") << lines << false;
    }
    void hugeTextsAreWrittenInSlices()
    {
        QFETCH(QString, text);
        QFETCH(bool, markdown);
        FeedRichText sliced(style());
        const auto set = [&] { markdown ? sliced.setMarkdown(text, false) : sliced.setPlain(text); };
        set();
        const qreal firstHeight = sliced.layout(600);
        // The first build and every step after it write one slice at most.
        constexpr int slack = 64;
        QVERIFY(sliced.pending());
        QVERIFY(written(*sliced.document()) <= FeedRichText::sliceChars + slack);
        int before = written(*sliced.document());
        while (sliced.pending()) {
            QVERIFY(sliced.grow(QDeadlineTimer(0)));
            QVERIFY(written(*sliced.document()) - before <= FeedRichText::sliceChars + slack);
            before = written(*sliced.document());
        }
        QVERIFY(!sliced.grow(QDeadlineTimer(0)));
        // Nothing lost or doubled; no block holds more than a slice; lines break between words.
        QCOMPARE(withoutBreaks(runTogether(*sliced.document())), withoutBreaks(text));
        for (QTextBlock block = sliced.document()->begin(); block.isValid(); block = block.next())
            QVERIFY(block.text().size() - block.text().count(QChar(0x200B)) <= FeedRichText::sliceChars);
        const qreal whole = sliced.layout(600);
        QVERIFY(whole > 2 * firstHeight);
        // A new width starts again from the first slice; the same text set again changes nothing.
        sliced.layout(500);
        QVERIFY(sliced.pending());
        QVERIFY(written(*sliced.document()) <= FeedRichText::sliceChars + slack);
        const int rebuilds = sliced.rebuilds();
        set();
        QCOMPARE(sliced.rebuilds(), rebuilds);
    }

    void hugeMarkdownKeepsItsBlocks()
    {
        // Paragraphs, lists and code with blank lines between: slices end at blank lines, so
        // the blocks are those of the parts built alone, one after the other.
        const QString unit = u"Абзац с **жирным** и `кодом`.\n\n- пункт\n- ещё пункт\n\n```cpp\nint a;\n\nint b;\n```\n\n"_s;
        QString text;
        int units = 0;
        for (; text.size() < 3 * FeedRichText::wholeLimit; ++units)
            text += unit;
        FeedRichText part(style());
        part.setMarkdown(unit.repeated(2), false);
        const QStringList twice = blocksOf(*part.document());
        part.setMarkdown(unit, false);
        const QStringList once = blocksOf(*part.document());
        // What a further unit adds comes before what ends the text (the empty block after code).
        const qsizetype per = twice.size() - once.size();
        FeedRichText sliced(style());
        sliced.setMarkdown(text, false);
        while (sliced.pending())
            sliced.grow(QDeadlineTimer(0));
        QStringList expected;
        for (int i = 0; i < units; ++i)
            expected += twice.mid(0, per);
        expected += once.mid(per);
        QCOMPARE(blocksOf(*sliced.document()), expected);
        QCOMPARE(sliced.codeBlocks().size(), units);

        // One code block longer than a slice goes on in further boxes, none of its lines lost.
        QString code;
        for (int i = 0; code.size() < 3 * FeedRichText::wholeLimit; ++i)
            code += u"    call(%1);\n"_s.arg(i);
        FeedRichText boxes(style());
        boxes.setMarkdown(u"```cpp\n"_s + code + u"```"_s, false);
        while (boxes.pending())
            boxes.grow(QDeadlineTimer(0));
        QVERIFY(boxes.codeBlocks().size() > 1);
        QString joined;
        for (const FeedRichText::CodeBlock& block : boxes.codeBlocks())
            joined += block.text;
        // The last box is closed by its fence, which leaves its last line feed out.
        QCOMPARE(joined, code.chopped(1));
    }

    void aStreamedParagraphSettlesItsFinishedLines()
    {
        QString text;
        for (int i = 0; i < 60; ++i)
            text += u"слово%1 "_s.arg(i);
        text += u"конец."_s;
        FeedRichText streamed(style());
        qsizetype end = 0;
        while (end < text.size()) {
            end = std::min(text.size(), end + 9);
            streamed.setMarkdown(text.left(end), true);
            FeedRichText whole(style());
            whole.setMarkdown(text.left(end), false);
            // Line by line or whole, it lays out and copies alike.
            QCOMPARE(streamed.layout(300), whole.layout(300));
            QCOMPARE(FeedRichText::plainText(*streamed.document(), 0, streamed.document()->characterCount() - 1),
                     FeedRichText::plainText(*whole.document(), 0, whole.document()->characterCount() - 1));
        }
        // Its finished lines went into blocks of their own, which later deltas leave alone.
        QVERIFY(streamed.document()->blockCount() > 3);
        QVERIFY(streamed.document()->lastBlock().layout()->lineCount() <= 2);
        // At another width the lines wrap anew.
        FeedRichText whole(style());
        whole.setMarkdown(text, false);
        QCOMPARE(streamed.layout(220), whole.layout(220));
        streamed.setMarkdown(text, false);
        QCOMPARE(blocksOf(*streamed.document()), blocksOf(*whole.document()));
    }

    void aFinishedParagraphIsNotRewrittenWhileTheNextStreams()
    {
        const QString finished = u"Первый абзац ответа, уже законченный.\n\n"_s;
        const QString next = u"Второй абзац идёт слово за словом"_s;
        FeedRichText streamed(style());
        QString text = finished;
        streamed.setMarkdown(text, true);
        streamed.layout(420);
        for (qsizetype end = 1; end <= next.size(); ++end) {
            text.append(next[end - 1]);
            streamed.setMarkdown(text, true);
            // Once the new paragraph has its first letter, its deltas rewrite it alone.
            if (end > 1)
                QVERIFY2(streamed.changedFrom() >= streamed.document()->firstBlock().length(),
                         qPrintable(u"rewritten from %1 at %2 characters"_s.arg(streamed.changedFrom()).arg(end)));
            // It keeps no share of the growing text, which the next delta would copy whole.
            QVERIFY(text.isDetached());
        }
        QCOMPARE(streamed.document()->firstBlock().text(), u"Первый абзац ответа, уже законченный."_s);
    }

    void aLongStreamedListKeepsItsOpenPartShort()
    {
        QString list;
        for (int i = 0; list.size() < 6 * FeedRichText::openLimit; ++i)
            list += u"- пункт номер %1 длинного списка\n"_s.arg(i);
        FeedRichText streamed(style());
        for (qsizetype end = 40; end < list.size(); end += 40) {
            streamed.setMarkdown(list.left(end), true);
            // A delta parses again only the last part of a list that has no blank line.
            QVERIFY(streamed.document()->characterCount() - streamed.tailStart() <= FeedRichText::openLimit + 40);
        }
        streamed.setMarkdown(list, true);
        FeedRichText whole(style());
        whole.setMarkdown(list, false);
        while (whole.pending())
            whole.grow(QDeadlineTimer(0));
        QCOMPARE(blocksOf(*streamed.document()), blocksOf(*whole.document()));
    }

    void plainTextGrowsInPlace()
    {
        FeedRichText text(style());
        QString streamed = u"первая строка"_s;
        text.setPlain(streamed);
        streamed += u"\nвторая"_s;
        text.setPlain(streamed);
        QCOMPARE(text.rebuilds(), 1);
        QCOMPARE(text.document()->toPlainText(), u"первая строка\nвторая"_s);
        QCOMPARE(text.source(), streamed);
        // It keeps no share of the growing text, which the next delta would copy whole.
        QVERIFY(streamed.isDetached());
        text.setPlain(u"другой текст"_s);
        QCOMPARE(text.rebuilds(), 2);
        QCOMPARE(text.document()->toPlainText(), u"другой текст"_s);
    }

    void copiedTextUsesLineFeeds()
    {
        FeedRichText text(style());
        text.setMarkdown(u"```\nодин\nдва\n```"_s, false);
        const QTextDocument& doc = *text.document();
        const QString copied = FeedRichText::plainText(doc, 0, doc.characterCount() - 1);
        QVERIFY2(copied.contains(u"один\nдва"_s), qPrintable(copied));
        QVERIFY(!copied.contains(QChar(0x2028)));
        QCOMPARE(text.codeBlocks().size(), 1);
        QCOMPARE(text.codeBlocks().first().text, u"один\nдва"_s);
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::TestFeedLogic)
#include "tst_feed_logic.moc"
