// A label of one megabyte cut to one line (a project or chat title as the console may send it)
// against a short title and a kilobyte one in the same label: giving it its text, asking its size,
// laying it out at a sidebar card's width and painting it. The cost is bounded by what the label
// shows, not by the text's length.

#include "BenchRatio.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

QString titleOf(qsizetype chars)
{
    QString text;
    text.reserve(chars + 64);
    while (text.size() < chars)
        text += u"Обновление зависимостей и сборка пакетов "_s;
    return text.left(chars);
}

void showTitle(benchmark::State& state, const QString& title)
{
    KitLabel label(QString(), Theme::font(Theme::bodySize, QFont::DemiBold));
    label.setMaxLines(1);
    QImage canvas(260, 40, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        label.setText(title);
        benchmark::DoNotOptimize(label.sizeHint());
        benchmark::DoNotOptimize(label.heightForWidth(236));
        label.resize(236, label.heightForWidth(236));
        label.render(&canvas);
        label.setText(QString());
    }
}

void BM_HugeTitle(benchmark::State& state)
{
    static const QString title = titleOf(1 << 20);
    showTitle(state, title);
}
BENCHMARK(BM_HugeTitle)->Unit(benchmark::kMicrosecond);

void BM_KilobyteTitle(benchmark::State& state)
{
    static const QString title = titleOf(1 << 10);
    showTitle(state, title);
}
BENCHMARK(BM_KilobyteTitle)->Unit(benchmark::kMicrosecond);

void BM_ShortTitle(benchmark::State& state)
{
    static const QString title = titleOf(60);
    showTitle(state, title);
}
BENCHMARK(BM_ShortTitle)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Against a short title the megabyte lays out the most a line can hold; against a kilobyte it
    // costs the same: nothing grows with the text's length.
    return bench::runWithRatios(argc, argv,
                                {{"megabyte title / short title", "BM_HugeTitle", "BM_ShortTitle", 4.0},
                                 {"megabyte title / kilobyte title", "BM_HugeTitle", "BM_KilobyteTitle", 1.5}});
}
