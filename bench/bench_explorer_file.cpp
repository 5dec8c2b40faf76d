// Opening a 10 MB text file (CRLF line ends) in the explorer's file view as far as its first
// painted screen, against opening a 100 KB file the same way; the rest of the big file goes in
// afterwards in slices of a few milliseconds (BM_FillFile10MB: the whole of it, and the longest
// time the window waits between two events while it fills).

#include "BenchRatio.h"

#include "App/Kit/Theme.h"
#include "App/Projects/DiffText.h"
#include "App/Projects/FileContent.h"
#include "App/Projects/FileContentText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

QString textOf(qsizetype bytes)
{
    QString text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i)
        text += u"2026-12-19T10:15:%1Z INFO request %2 GET /api/projects/zuvex/tree?path=src 200 4ms\r\n"_s
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i);
    return text;
}

void open(benchmark::State& state, const QString& raw)
{
    for (auto _ : state) {
        QPlainTextEdit* view = makeExplorerText(nullptr);
        view->resize(760, 700);
        fillExplorerText(view, FileContentText::shownText(raw));
        // The first screen as the window would paint it.
        benchmark::DoNotOptimize(view->grab());
        delete view;
    }
}

void BM_FillFile10MB(benchmark::State& state)
{
    static const QString text = textOf(10 * 1024 * 1024);
    qint64 longest = 0;
    for (auto _ : state) {
        QPlainTextEdit* view = makeExplorerText(nullptr);
        view->resize(760, 700);
        QElapsedTimer gap;
        gap.start();
        fillExplorerText(view, FileContentText::shownText(text));
        benchmark::DoNotOptimize(view->grab());
        while (view->property("explorerFilling").toBool()) {
            longest = std::max(longest, gap.restart());
            QCoreApplication::processEvents();
        }
        longest = std::max(longest, gap.restart());
        delete view;
    }
    state.counters["longest_wait_ms"] = double(longest);
}
BENCHMARK(BM_FillFile10MB)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_OpenFile10MB(benchmark::State& state)
{
    static const QString text = textOf(10 * 1024 * 1024);
    open(state, text);
}
BENCHMARK(BM_OpenFile10MB)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_OpenFile100KB(benchmark::State& state)
{
    static const QString text = textOf(100 * 1024);
    open(state, text);
}
BENCHMARK(BM_OpenFile100KB)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The longest diff shown: 4000 coloured lines of a 5000-line diff.
void BM_OpenDiff5000Lines(benchmark::State& state)
{
    QString diff;
    for (int i = 0; i < 5000; ++i)
        diff += (i % 3 == 0 ? u"+"_s : i % 3 == 1 ? u"-"_s : u" "_s) + u"    const value = compute(%1);\r\n"_s.arg(i);
    for (auto _ : state) {
        auto* view = new DiffText(diff);
        view->resize(760, 700);
        benchmark::DoNotOptimize(view->grab());
        delete view;
    }
}
BENCHMARK(BM_OpenDiff5000Lines)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return zuvex::bench::runWithRatios(
        argc, argv,
        {{"first screen of a 10 MB file / of a 100 KB file", "BM_OpenFile10MB/min_time:3.000",
          "BM_OpenFile100KB/min_time:3.000", 5.0}});
}
