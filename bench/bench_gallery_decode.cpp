// A large shot made into a gallery tile (decoded scaled where the format allows, then cropped)
// against Qt decoding the same bytes whole, which is what the tile would cost without it.

#include "BenchRatio.h"

#include "App/Cabinet/PictureDecoder.h"
#include "tools/console/ScriptedGallery.h"

#include <QGuiApplication>
#include <QImage>

using namespace zuvex;

namespace {

const QByteArray& shot(const char* format)
{
    static const QByteArray jpeg = console::ScriptedGallery::picture({4000, 3000}, QColor(40, 90, 160), 3, "JPEG");
    static const QByteArray png = console::ScriptedGallery::picture({4000, 3000}, QColor(40, 90, 160), 3, "PNG");
    return qstrcmp(format, "JPEG") == 0 ? jpeg : png;
}

void BM_TileFromJpeg(benchmark::State& state)
{
    for (auto _ : state) {
        QImage tile = decodePicture(shot("JPEG"), {560, 300}, PictureFit::fill);
        benchmark::DoNotOptimize(tile);
    }
}
BENCHMARK(BM_TileFromJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WholeJpeg(benchmark::State& state)
{
    for (auto _ : state) {
        QImage whole = QImage::fromData(shot("JPEG"));
        benchmark::DoNotOptimize(whole);
    }
}
BENCHMARK(BM_WholeJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TileFromPng(benchmark::State& state)
{
    for (auto _ : state) {
        QImage tile = decodePicture(shot("PNG"), {560, 300}, PictureFit::fill);
        benchmark::DoNotOptimize(tile);
    }
}
BENCHMARK(BM_TileFromPng)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WholePng(benchmark::State& state)
{
    for (auto _ : state) {
        QImage whole = QImage::fromData(shot("PNG"));
        benchmark::DoNotOptimize(whole);
    }
}
BENCHMARK(BM_WholePng)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A tile keeps 560 × 300 pixels (4.3 % of the whole picture's memory); from a JPEG it costs
    // well under the whole decode, from a PNG (no scaled reading) at most a little more.
    return zuvex::bench::runWithRatios(
        argc, argv,
        {{"tile / whole decode, 4000x3000 JPEG", "BM_TileFromJpeg/min_time:2.000", "BM_WholeJpeg/min_time:2.000", 0.5},
         {"tile / whole decode, 4000x3000 PNG", "BM_TileFromPng/min_time:2.000", "BM_WholePng/min_time:2.000", 1.3}});
}
