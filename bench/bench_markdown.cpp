// Parsing and styling agent-style Markdown, against md4c's own parse of the same bytes with
// callbacks that do nothing; and hostile inputs at 10 KB and 1 MB, which must cost the same per byte,
// bracketed labels among them at 100 KB and 1 MB.

#include "BenchRatio.h"

#include "App/Kit/Inline.h"
#include "App/Kit/MarkdownBlock.h"

#include <md4c.h>

#include <QString>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>

using namespace Qt::StringLiterals;
using zuvex::Inline;
using zuvex::MarkdownBlock;

namespace {

// Sizes count QString characters, that is UTF-16 units, not bytes: Cyrillic text of 10,240
// characters takes more bytes than that once it is UTF-8.
constexpr qsizetype smallSize = 10'240;
constexpr qsizetype largeSize = 100 * smallSize;  // 1 MB, a whole number of small inputs

// Whole copies of the unit are added while they fit, then the start of one more fills the rest, so
// the result is exactly size characters long. With a prefix of 2, a unit of 3 and a size of 10 the
// text grows 2, 5, 8, and the last 2 characters are a cut copy. The unit must not be empty, or the
// loop would never end, and the prefix must not be longer than size.
QString repeatTo(const QString& unit, qsizetype size, const QString& prefix = {})
{
    QString text = prefix;
    text.reserve(size + unit.size());
    while (text.size() + unit.size() <= size)
        text += unit;
    // The loop ends with less than one unit of room left, so first() stays within the unit. The
    // cut may fall inside a link, a fence or a table row.
    text += unit.first(size - text.size());
    return text;
}

// Built on the first call and kept for the whole run, so the benchmarks that call it measure the
// same text and may hold the reference.
const QString& agentMarkdown()
{
    static const QString text = [] {
        const QString section = uR"(## Шаг: обновить сборку

Я посмотрел `CMakeLists.txt` и нашёл, что **цель** `ZuvexApp` не видит *md4c*. Подробности в
[документации](https://cmake.org/cmake/help/latest/module/FindPkgConfig.html) и на https://example.com/issue/42.

- [x] добавить `pkg_check_modules`
- [ ] проверить **сборку** в CI
  - заодно ~~старый~~ новый флаг
- Ссылка: <https://github.com/org/repo/pull/7>

1. Запустить `cmake -S . -B build`
2. Затем `ninja -C build`

```cpp
int main(int argc, char** argv)
{
    return run(argc, argv); // *not* emphasis
}
```

| файл | строк | статус |
|------|------:|:------:|
| `Inline.cpp` | 320 | **готово** |
| `MarkdownBlock.cpp` | 410 | [PR](https://x.y/1) |

> Примечание: `QString::append` в Qt 6.4 не принимает *UTF-8* представления.

---

)"_s;
        return repeatTo(section, largeSize);
    }();
    return text;
}

// Everything a screen styles of a text: its blocks, then every inline text they carry.
qsizetype parseAndStyle(const QString& markdown)
{
    // The count of runs is returned so that the result depends on every parse and the compiler
    // cannot drop the work.
    qsizetype runs = 0;
    const auto style = [&](const QString& text) { runs += Inline::parse(text).runs.size(); };
    for (const MarkdownBlock& block : MarkdownBlock::parse(markdown)) {
        switch (block.kind) {
        case MarkdownBlock::Kind::paragraph:
        case MarkdownBlock::Kind::heading:
        case MarkdownBlock::Kind::quote:
            style(block.text);
            break;
        case MarkdownBlock::Kind::bullets:
        case MarkdownBlock::Kind::numbered:
            for (const MarkdownBlock::ListItem& item : block.items)
                style(item.text);
            break;
        case MarkdownBlock::Kind::table:
            for (const QString& cell : block.header)
                style(cell);
            for (const QStringList& row : block.rows)
                for (const QString& cell : row)
                    style(cell);
            break;
        // Code blocks end up here: their text is shown as it stands, so no inline parse is counted
        // for them.
        default:
            break;
        }
    }
    return runs;
}

// Returns md_parse's own result, 0 on success. A callback that returned anything else would stop
// the parse early and make the reference look faster than it is.
int md4cEmpty(const QByteArray& utf8)
{
    // Value-initialised, because md4c wants abi_version to be 0 and takes a null debug_log as no
    // logging.
    MD_PARSER parser{};
    // Strikethrough, tables and task lists are all in the agent text; without these flags md4c
    // would read them as plain paragraphs and do less work than the code it is compared with.
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH | MD_FLAG_TABLES | MD_FLAG_TASKLISTS;
    parser.enter_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.enter_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; };
    return md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, nullptr);
}

void BM_ParseAndStyle(benchmark::State& state)
{
    const QString& text = agentMarkdown();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAndStyle(text));
    // Counted in UTF-8 like the md4c benchmark, so that the two rates compare. The conversion
    // comes after the loop and is not timed.
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_ParseAndStyle)->Unit(benchmark::kMillisecond);

void BM_Md4cEmptyCallbacks(benchmark::State& state)
{
    // Converted before the loop, so the reference does not pay for the change of encoding.
    const QByteArray utf8 = agentMarkdown().toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(md4cEmpty(utf8));
    state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(BM_Md4cEmptyCallbacks)->Unit(benchmark::kMillisecond);

// The same two in turns within one benchmark, each timed by its own thread CPU clock: a change
// of the machine's load or clock speed between two separate benchmarks then cannot tilt the
// ratio, which this run prints besides the one of the separate benchmarks.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU seconds spent on each side, summed over every turn.
struct InTurns
{
    double ours = 0;
    double reference = 0;
};

// The totals outlive the benchmark so that main can read them after the run. The library may call
// the benchmark function several times while it looks for an iteration count; those turns are
// added too, which leaves the ratio fair because each turn adds to both sides.
InTurns& inTurns()
{
    static InTurns totals;
    return totals;
}

void BM_ParseAndStyleInTurnsWithMd4c(benchmark::State& state)
{
    const QString& text = agentMarkdown();
    const QByteArray utf8 = text.toUtf8();
    InTurns& totals = inTurns();
    for (auto _ : state) {
        // Three readings bound two pieces of work, the middle one closing the first and opening
        // the second. Readings of 10.000, 10.030 and 10.050 s add 0.030 to ours and 0.020 to the
        // reference, a ratio of 1.5.
        const double start = threadSeconds();
        benchmark::DoNotOptimize(parseAndStyle(text));
        const double middle = threadSeconds();
        benchmark::DoNotOptimize(md4cEmpty(utf8));
        const double end = threadSeconds();
        totals.ours += middle - start;
        totals.reference += end - middle;
    }
}
BENCHMARK(BM_ParseAndStyleInTurnsWithMd4c)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Where the time goes: the block pass alone, and md4c (empty callbacks) over the same inline
// texts one by one, which is the floor for styling them separately.
void BM_BlocksOnly(benchmark::State& state)
{
    const QString& text = agentMarkdown();
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownBlock::parse(text).size());
}
BENCHMARK(BM_BlocksOnly)->Unit(benchmark::kMillisecond);

void BM_Md4cInlineTextsOneByOne(benchmark::State& state)
{
    // Collected before the loop, so that only md4c's calls are timed and neither the block pass
    // nor the conversions.
    QList<QByteArray> texts;
    for (const MarkdownBlock& block : MarkdownBlock::parse(agentMarkdown())) {
        // The text of code blocks is left out because parseAndStyle does not style it either.
        if (block.kind != MarkdownBlock::Kind::code && !block.text.isEmpty())
            texts.append(block.text.toUtf8());
        for (const MarkdownBlock::ListItem& item : block.items)
            texts.append(item.text.toUtf8());
        for (const QString& cell : block.header)
            texts.append(cell.toUtf8());
        for (const QStringList& row : block.rows)
            for (const QString& cell : row)
                texts.append(cell.toUtf8());
    }
    // The number of md_parse calls in one iteration, which shows how much of the time may be the
    // cost of starting a parse.
    state.counters["texts"] = double(texts.size());
    for (auto _ : state)
        for (const QByteArray& text : texts)
            benchmark::DoNotOptimize(md4cEmpty(text));
}
BENCHMARK(BM_Md4cInlineTextsOneByOne)->Unit(benchmark::kMillisecond);

// A kind of input: its name goes into the names of its two benchmarks, and make builds the text
// for a given number of characters.
struct Hostile
{
    std::string name;
    std::function<QString(qsizetype)> make;
};

QString backtickRuns(qsizetype size)
{
    QString unit;
    // Runs of 1 to 16 backticks, each ended by a letter, 152 characters in all. A code span closes
    // only at a run of the same length, so each opening run has to look past the others for its
    // match.
    for (int run = 1; run <= 16; ++run)
        unit += QString(run, u'`') + u'a';
    return repeatTo(unit, size, u"x "_s);
}

const std::vector<Hostile>& hostileInputs()
{
    // Each generator gives exactly size characters; nested_quotes keeps 7 of them for its tail.
    // The "x " before the backticks keeps the line from opening a code fence. The opening "~~~"
    // line is never closed, since later lines have backticks or only two tildes, so all that
    // follows is one code block.
    static const std::vector<Hostile> inputs{
        {"nested_quotes", [](qsizetype size) { return repeatTo(u">"_s, size - 7) + u" *deep*"_s; }},
        {"backticks", [](qsizetype size) { return repeatTo(u"`"_s, size, u"x "_s); }},
        {"backtick_runs", backtickRuns},
        {"single_line",
         [](qsizetype size) {
             return repeatTo(u"слово **жирно** *курсив* `код` [ссылка](https://e.x/p) https://a.b/c, "_s,
                             size);
         }},
        {"unclosed_fences",
         [](qsizetype size) { return repeatTo(u"``` a\n~~ b `c` *d\n"_s, size, u"~~~\n"_s); }},
        {"unclosed_spans",
         [](qsizetype size) { return repeatTo(u"**a *b `c [d](e ~~f "_s, size); }},
    };
    return inputs;
}

void registerHostile()
{
    for (const Hostile& input : hostileInputs()) {
        // The texts are made once, at registration, and captured by value, because the lambdas run
        // after this function has returned.
        const QString small = input.make(smallSize);
        const QString large = input.make(largeSize);
        benchmark::RegisterBenchmark(("hostile/" + input.name + "/10KBx100").c_str(),
                                     [small](benchmark::State& state) {
                                         // 100 rounds of 10,240 characters are as much text as one
                                         // large input, so the two times compare directly as time
                                         // per character.
                                         for (auto _ : state)
                                             for (int i = 0; i < largeSize / smallSize; ++i)
                                                 benchmark::DoNotOptimize(parseAndStyle(small));
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("hostile/" + input.name + "/1MB").c_str(),
                                     [large](benchmark::State& state) {
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(parseAndStyle(large));
                                     })
            ->Unit(benchmark::kMillisecond);
    }
}

// Many bracketed labels on the lines of one text: md4c alone takes time that grows with lines
// times brackets here, which the styling must not.
const QString& bracketedLabels(qsizetype size)
{
    // References into a std::map stay valid when other sizes are added, so a text already handed
    // out is not moved.
    static std::map<qsizetype, QString> texts;
    QString& text = texts[size];
    if (text.isEmpty())
        text = repeatTo(u"[a]: b\n[a]\n"_s, size);
    return text;
}

void BM_BracketedLabels(benchmark::State& state)
{
    const QString& text = bracketedLabels(state.range(0));
    // The text goes straight to the inline parser, without the block pass, so the time is that of
    // the inline styling alone.
    for (auto _ : state)
        benchmark::DoNotOptimize(Inline::parse(text).runs.size());
}
BENCHMARK(BM_BracketedLabels)->Arg(10 * smallSize)->Arg(largeSize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    registerHostile();
    std::vector<zuvex::bench::Ratio> ratios{
        {"parse and style / md4c with empty callbacks", "BM_ParseAndStyle", "BM_Md4cEmptyCallbacks", 2.0}};
    // Ten times the text should take about ten times as long; 12 leaves room for noise, while
    // quadratic growth would give about 100.
    ratios.push_back({"time 1 MB / 100 KB, bracketed labels (linear: about 10)",
                      "BM_BracketedLabels/" + std::to_string(largeSize),
                      "BM_BracketedLabels/" + std::to_string(10 * smallSize), 12.0});
    // The names must match those that registerHostile builds. Both sides cover the same amount of
    // text, so linear cost gives about 1.
    for (const Hostile& input : hostileInputs())
        ratios.push_back({"time per byte, 1 MB / 10 KB, " + input.name, "hostile/" + input.name + "/1MB",
                          "hostile/" + input.name + "/10KBx100", 2.0});
    const int result = zuvex::bench::runWithRatios(argc, argv, ratios);
    // The reference stays 0 when the benchmark in turns did not run, and there is then nothing to
    // divide by. A miss is only printed here; the exit code is the one from runWithRatios.
    if (const InTurns& totals = inTurns(); totals.reference > 0) {
        const double value = totals.ours / totals.reference;
        std::printf("ratio parse and style / md4c with empty callbacks, in turns: %.2f "
                    "(target <= 2.00) %s\n",
                    value, value <= 2.0 ? "ok" : "OVER TARGET");
    }
    return result;
}
