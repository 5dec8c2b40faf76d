// 20,000 text deltas of 10 characters into one live row: the last 1,000 against the first 1,000.
// Equal costs mean a delta does not copy the text typed before it.

#include "BenchRatio.h"

#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Support/Json.h"

#include <QJsonObject>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Times two equal windows of deltas on fresh feeds, one at the start of the live row and one after
// 19,000 untimed deltas, and compares them as a ratio. Both cases build their feed through
// feedWithHistory and push text through deltas, so only the length already in the live row
// differs.
constexpr int deltaCount = 20'000;
constexpr int window = 1'000;

// The literal has 11 characters, and left(10) cuts it to the ten that the length check in
// BM_LastDeltas counts on.
const QString delta = u"Текст ответ"_s.left(10);

// A feed with some history before the live row, as on a real screen.
std::unique_ptr<zuvex::SessionFeed> feedWithHistory()
{
    auto feed = std::make_unique<zuvex::SessionFeed>();
    for (int seq = 1; seq <= 200; ++seq) {
        const QJsonObject event{{u"seq"_s, seq},
                                {u"type"_s, seq % 2 ? u"user"_s : u"text"_s},
                                {u"payload"_s, QJsonObject{{u"text"_s, u"Сообщение номер %1"_s.arg(seq)}}},
                                {u"ts"_s, 1765000000000.0 + seq}};
        feed->apply(zuvex::json::decode<zuvex::RelayEvent>(event));
    }
    return feed;
}

void deltas(zuvex::SessionFeed& feed, int count)
{
    for (int i = 0; i < count; ++i)
        feed.appendTextDelta(delta);
}

void BM_FirstDeltas(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto feed = feedWithHistory();
        state.ResumeTiming();
        deltas(*feed, window);
        state.PauseTiming();
        // The feed is freed while the clock stands, so its destruction does not count.
        feed.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstDeltas)->Unit(benchmark::kMicrosecond);

void BM_LastDeltas(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto feed = feedWithHistory();
        deltas(*feed, deltaCount - window);
        state.ResumeTiming();
        deltas(*feed, window);
        state.PauseTiming();
        // 20,000 deltas of 10 characters must give exactly 200,000: a shorter text means lost
        // deltas, a longer one that they joined a row of the history.
        if (feed->rows().last().as<zuvex::FeedRow::Assistant>()->text.size() != deltaCount * 10)
            state.SkipWithError("deltas lost");
        feed.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LastDeltas)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return zuvex::bench::runWithRatios(argc, argv,
                                       {{"last 1,000 of 20,000 deltas / first 1,000", "BM_LastDeltas", "BM_FirstDeltas", 2.0}});
}
