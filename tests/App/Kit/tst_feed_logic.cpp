#include "App/Kit/ChatScroll.h"
#include "App/Kit/FeedRichText.h"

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
        }
        // Deltas were applied in place: one build only.
        QCOMPARE(streamed.rebuilds(), 1);
        FeedRichText finished(style());
        finished.setMarkdown(text, false);
        streamed.setMarkdown(text, false);
        QCOMPARE(blocksOf(*streamed.document()), blocksOf(*finished.document()));
    }

    void plainTextGrowsInPlace()
    {
        FeedRichText text(style());
        text.setPlain(u"первая строка"_s);
        text.setPlain(u"первая строка\nвторая"_s);
        QCOMPARE(text.rebuilds(), 1);
        QCOMPARE(text.document()->toPlainText(), u"первая строка\nвторая"_s);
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
