// The peak resident size of decoding and reducing a 50,000-event chat, against the size of its
// JSON text. Also times the replay once, against the raw parse, for the ratio line.

#include "BenchRatio.h"
#include "FeedChat.h"

#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Json.h"

#include <QFile>

#include <cstdio>

#include <malloc.h>

namespace {

constexpr int eventCount = 50'000;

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

// The peak is a property of the whole process, so it is measured once, before any timing loop.
void measurePeak(const QByteArray& chat)
{
    const long long before = statusKiB("VmHWM");
    std::size_t rows = 0;
    {
        zuvex::SessionFeed feed;
        {
            const auto page = zuvex::json::decodeBytes<zuvex::RelayAPI::EventPage>(chat);
            for (const zuvex::RelayEvent& event : page.events)
                feed.apply(event);
        }
        rows = std::size_t(feed.rows().size());
        const long long peak = statusKiB("VmHWM");
        // Hand the freed decoding memory back, so that the resident size shows what the feed holds.
        malloc_trim(0);
        const long long held = statusKiB("VmRSS");
        const double jsonMiB = double(chat.size()) / (1024.0 * 1024.0);
        std::printf("JSON text: %.1f MiB, %d events, %zu rows\n", jsonMiB, eventCount, rows);
        std::printf("peak resident before the replay: %.1f MiB\n", double(before) / 1024.0);
        std::printf("peak resident during the replay: %.1f MiB (%.2fx the JSON text)\n", double(peak) / 1024.0,
                    double(peak) * 1024.0 / double(chat.size()));
        std::printf("growth of the peak by the replay: %.1f MiB (%.2fx the JSON text)\n",
                    double(peak - before) / 1024.0, double(peak - before) * 1024.0 / double(chat.size()));
        std::printf("resident afterwards with only the feed held: %.1f MiB (%.2fx the JSON text)\n", double(held) / 1024.0,
                    double(held) * 1024.0 / double(chat.size()));
    }
    malloc_trim(0);
    std::printf("resident once the feed is gone too: %.1f MiB\n", double(statusKiB("VmRSS")) / 1024.0);
}

const QByteArray* chatBytes = nullptr;

void BM_RawParse(benchmark::State& state)
{
    zuvex::bench::rawParse(state, *chatBytes);
}
BENCHMARK(BM_RawParse)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    const QByteArray chat = zuvex::bench::FeedChat::page(eventCount);
    chatBytes = &chat;
    measurePeak(chat);
    return zuvex::bench::runWithRatios(argc, argv, {{"replay / raw parse", "BM_Replay/iterations:3", "BM_RawParse/iterations:3", 3.0}});
}
