// Decoding and reducing a chat of 50,000 realistic events into its feed, against the raw parse
// of the same JSON text.

#include "BenchRatio.h"
#include "FeedChat.h"

#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Json.h"

namespace {

constexpr int eventCount = 50'000;

const QByteArray& chat()
{
    static const QByteArray bytes = zuvex::bench::FeedChat::page(eventCount);
    return bytes;
}

void BM_RawParse(benchmark::State& state)
{
    zuvex::bench::rawParse(state, chat());
}
BENCHMARK(BM_RawParse)->Unit(benchmark::kMillisecond);

// The decoding part alone, to tell the reducer's share.
void BM_DecodeOnly(benchmark::State& state)
{
    for (auto _ : state) {
        const auto page = zuvex::json::decodeBytes<zuvex::RelayAPI::EventPage>(chat());
        benchmark::DoNotOptimize(page.events.size());
    }
    state.SetBytesProcessed(state.iterations() * chat().size());
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

void BM_DecodeAndReduce(benchmark::State& state)
{
    for (auto _ : state) {
        zuvex::SessionFeed feed;
        const auto page = zuvex::json::decodeBytes<zuvex::RelayAPI::EventPage>(chat());
        for (const zuvex::RelayEvent& event : page.events)
            feed.apply(event);
        if (feed.cursor() != eventCount || feed.agents().isEmpty())
            state.SkipWithError("the replay lost events");
        benchmark::DoNotOptimize(feed.rows().size());
    }
    state.SetBytesProcessed(state.iterations() * chat().size());
}
BENCHMARK(BM_DecodeAndReduce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    chat(); // built before any timing
    return zuvex::bench::runWithRatios(argc, argv,
                                       {{"decode and reduce 50,000 events / raw parse", "BM_DecodeAndReduce", "BM_RawParse", 2.0}});
}
