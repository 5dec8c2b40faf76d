// What ten open chats of 5,000 realistic events hold once their history is loaded, against the
// size of their JSON text. Also times the replay of 50,000 events against the raw parse.

#include "BenchRatio.h"
#include "FeedChat.h"

#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Apart.h"
#include "ZuvexCore/Support/Json.h"

#include <QFile>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <malloc.h>

namespace {

constexpr int chatCount = 10;
constexpr int eventsPerChat = 5'000;
constexpr int replayEvents = 50'000;
constexpr double heldTarget = 1.2;

// A line of /proc/self/status in kibibytes ("VmHWM", "VmRSS"); -1 when unreadable.
long long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resident size once freed memory is handed back, so that it shows what is held.
long long heldKiB()
{
    malloc_trim(0);
    return statusKiB("VmRSS");
}

// Bytes the allocator has handed out and not got back.
double inUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Measured once, before any timing loop: the resident size is a property of the whole process.
void measureHeld()
{
    std::vector<QByteArray> texts;
    qint64 jsonBytes = 0;
    for (int i = 0; i < chatCount; ++i) {
        texts.push_back(zuvex::bench::FeedChat::page(eventsPerChat));
        jsonBytes += texts.back().size();
    }
    const long long before = heldKiB();
    const double inUseBefore = inUseBytes();
    std::vector<std::unique_ptr<zuvex::SessionFeed>> feeds;
    qsizetype rows = 0;
    for (const QByteArray& text : texts) {
        auto feed = std::make_unique<zuvex::SessionFeed>();
        // As the controller loads a history: decoded and freed apart, the feed squeezed once it is in.
        std::optional<zuvex::RelayAPI::EventPage> page = zuvex::RelayAPI::decodeEventPage(text);
        for (const zuvex::RelayEvent& event : page->events)
            feed->apply(event);
        zuvex::releaseApart(page);
        feed->squeeze();
        rows += feed->rows().size();
        feeds.push_back(std::move(feed));
    }
    const long long after = heldKiB();
    const double inUse = inUseBytes() - inUseBefore;
    const double held = double(after - before) * 1024.0;
    std::printf("%d chats of %d events: JSON text %.1f MiB, %lld rows, sizeof(FeedRow) %zu\n", chatCount,
                eventsPerChat, double(jsonBytes) / (1024.0 * 1024.0), qint64(rows), sizeof(zuvex::FeedRow));
    std::printf("held by the feeds: %.1f MiB, %.0f bytes per event\n", held / (1024.0 * 1024.0),
                held / double(chatCount * eventsPerChat));
    std::printf("allocated and in use by the feeds: %.1f MiB (%.2fx the JSON text)\n", inUse / (1024.0 * 1024.0),
                inUse / double(jsonBytes));
    const double ratio = held / double(jsonBytes);
    std::printf("ratio feeds held / their JSON text: %.2f (target <= %.2f) %s\n", ratio, heldTarget,
                ratio <= heldTarget ? "ok" : "OVER TARGET");
}

const QByteArray* chatBytes = nullptr;

void BM_RawParse(benchmark::State& state)
{
    zuvex::bench::rawParse(state, *chatBytes);
}
BENCHMARK(BM_RawParse)->Unit(benchmark::kMillisecond)->Iterations(5);

// The decode and the reducer on one thread: what a replay costs in work.
void BM_Replay(benchmark::State& state)
{
    for (auto _ : state) {
        zuvex::SessionFeed feed;
        const auto page = zuvex::json::decodeBytes<zuvex::RelayAPI::EventPage>(*chatBytes);
        for (const zuvex::RelayEvent& event : page.events)
            feed.apply(event);
        benchmark::DoNotOptimize(feed.rows().size());
    }
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->Iterations(5);

// As the controller loads a history: the page decoded and freed on a thread of its own, whose
// memory goes back to the system and is touched anew by the next page. Every thread's time counts.
void BM_ReplayAsLoaded(benchmark::State& state)
{
    for (auto _ : state) {
        zuvex::SessionFeed feed;
        std::optional<zuvex::RelayAPI::EventPage> page = zuvex::RelayAPI::decodeEventPage(*chatBytes);
        for (const zuvex::RelayEvent& event : page->events)
            feed.apply(event);
        zuvex::releaseApart(page);
        benchmark::DoNotOptimize(feed.rows().size());
    }
}
BENCHMARK(BM_ReplayAsLoaded)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    measureHeld();
    const QByteArray chat = zuvex::bench::FeedChat::page(replayEvents);
    chatBytes = &chat;
    return zuvex::bench::runWithRatios(
        argc, argv,
        {{"replay of 50,000 events / raw parse", "BM_Replay/iterations:5", "BM_RawParse/iterations:5", 2.0},
         {"replay of 50,000 events as loaded / raw parse", "BM_ReplayAsLoaded/iterations:5/process_time",
          "BM_RawParse/iterations:5", 2.0}});
}
