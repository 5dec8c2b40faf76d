// Building a 1 MB agent text into one rich document and laying it out, against laying out the
// same text as plain text in a QTextDocument at the same width.

#include "BenchRatio.h"

#include "App/Kit/Inline.h"
#include "App/Kit/MarkdownBlock.h"
#include "App/Kit/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

constexpr qsizetype kSize = 1024 * 1024;
constexpr qreal kWidth = 760;

const QString& agentText()
{
    static const QString text = [] {
        const QString section = uR"(### Что я сделал

Поправил **разбор** адресов в `RelayAPI`: теперь *порт* читается до пути, а не после. Подробнее
в [описании](https://example.com/docs/relay) и на https://example.com/issue/7.

- [x] тест на адрес с портом
- [ ] тест на IPv6
  - заодно ~~старый~~ новый разбор
- проверить `scripts/test`

1. Собрать: `scripts/build`
2. Прогнать: `ctest -R relay`

```cpp
QUrl url = endpoint(u"host:8080/path"_s);
```

| случай | было | стало |
|---|---|---|
| `host:8080` | ошибка | **верно** |

> Примечание: старый разбор *терял* порт при пустом пути.

---

)"_s;
        QString all;
        all.reserve(kSize + section.size());
        // Whole sections are added while the next one still fits, so the text ends at or just
        // under kSize UTF-16 units and no fence or table is cut in half. The reserve above leaves
        // room for one section more, so the loop does not reallocate.
        while (all.size() + section.size() <= kSize)
            all += section;
        return all;
    }();
    return text;
}

const QList<MarkdownBlock>& agentBlocks()
{
    static const QList<MarkdownBlock> blocks = MarkdownBlock::parse(agentText());
    return blocks;
}

void BM_RichTextBuildAndLayout(benchmark::State& state)
{
    const Tokens tokens = Tokens::of(Appearance::dark, u"#C9F24D"_s);
    const RichText::Style style{13, false, tokens.primary, tokens};
    // The Markdown is parsed here at the latest, before the timed loop, so the figure covers
    // building and layout without the parse.
    const RichText::Content content = RichText::Content::markdown(agentBlocks());
    for (auto _ : state) {
        // Every build styles its inline texts anew, as a first showing does.
        Inline::cache().clear();
        // Cleared along with the inline cache, since entries left by one round could make the next
        // one cheaper. Both clears run inside the timed loop and count towards it.
        MarkdownBlock::cache().clear();
        QTextDocument doc;
        RichText::attributed(doc, content, style);
        doc.setTextWidth(kWidth);
        // Asking for the size makes the layout finish the whole document, so no part of it is left
        // for later and out of the figure.
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_RichTextBuildAndLayout)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_PlainTextLayout(benchmark::State& state)
{
    const QString& text = agentText();
    for (auto _ : state) {
        QTextDocument doc;
        doc.setUndoRedoEnabled(false);
        doc.setDocumentMargin(0);
        doc.setDefaultFont(Theme::font(13));
        doc.setPlainText(text);
        doc.setTextWidth(kWidth);
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_PlainTextLayout)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object, which picks its platform when constructed. A value given
    // by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The names must equal the registered ones with the suffix the library adds: MinTime(3.0)
    // becomes min_time:3.000, so a change there has to be repeated here.
    return zuvex::bench::runWithRatios(
        argc, argv,
        {{"rich-text build and layout / plain-text layout, 1 MB", "BM_RichTextBuildAndLayout/min_time:3.000", "BM_PlainTextLayout/min_time:3.000", 2.0}});
}
