// Flushing 100 writes queued in the V2 outbox, against sending the same 100 writes directly
// through the same transport to the same test console over loopback. The difference is the
// outbox's own work: the file it rewrites atomically (written, synced, renamed) after every item
// the console takes, so that a write the console accepted is never sent again after a crash.

#include "BenchRatio.h"

#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/V2/Client/Outbox.h"
#include "ZuvexCore/V2/Client/V2Transport.h"
#include "tools/console/TestConsole.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int writes = 100;

// Runs events until the task has ended; false after 30 s.
template<class T>
bool finish(QCoro::Task<T>& task, const bool& done)
{
    QElapsedTimer timer;
    timer.start();
    // The runner sets the flag as its last statement and ends without suspending again, so the
    // task is ready once the loop sees it. If the runner throws, the flag stays false and the wait
    // runs into the time limit.
    while (!done) {
        if (timer.elapsed() > 30'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return task.isReady();
}

// Gives each n a feature of its own, for example /api/v2/features/f7/messages for 7, with the same
// body. The {id} in the console's route covers them all.
zuvex::V2Request write(int n)
{
    return zuvex::V2Request{u"POST"_s, u"/api/v2/features/f%1/messages"_s.arg(n), {},
                            R"({"text":"Когда будет готово вход по коду?"})"_ba, std::nullopt};
}

// Holds the whole path from transport to console. The members stand in the order they depend on
// each other: the session gets the clock, the API the session, the transport the API. Destruction
// runs backwards, so keep that order.
struct Wire
{
    Wire()
    {
        console.start();
        console.route("POST", u"/api/v2/features/{id}/messages"_s,
                      [](const zuvex::console::RecordedRequest&) { return zuvex::console::Response::json(QJsonObject{}); });
        session = std::make_unique<zuvex::UrlSession>(zuvex::UrlSession::Timeouts{15s, 45s}, &clock);
        api = std::make_unique<zuvex::RelayAPI>(zuvex::RelayEndpoint(QUrl(console.baseUrl())), u"tok"_s, session.get());
        transport = std::make_shared<zuvex::RelayTransport>(*api);
    }

    zuvex::console::TestConsole console;
    zuvex::FakeClock clock;
    std::unique_ptr<zuvex::UrlSession> session;
    std::unique_ptr<zuvex::RelayAPI> api;
    std::shared_ptr<zuvex::RelayTransport> transport;
};

// Benchmark functions take nothing but the state, so they reach the connection through this
// pointer. main sets it before the run and keeps the object until the run has ended.
Wire* wire = nullptr;

void BM_SendDirectly(benchmark::State& state)
{
    for (auto _ : state) {
        bool done = false;
        int accepted = 0;
        // The lambda needs a name that lives as long as the coroutine: captures are read through
        // the closure object, and a temporary one would be gone after the first suspension. Writes
        // go out one at a time, each after the reply to the one before.
        auto runner = [&]() -> QCoro::Task<void> {
            for (int n = 0; n < writes; ++n) {
                auto sending = wire->transport->send(write(n));
                const zuvex::V2Transport::Reply reply = co_await sending;
                accepted += reply.status == 200 ? 1 : 0;
            }
            done = true;
        };
        QCoro::Task<void> running = runner();
        if (!finish(running, done) || accepted != writes) {
            state.SkipWithError("the console did not take every write");
            break;
        }
    }
    // Counts writes, not rounds: 20 rounds of 100 are reported as 2000 items.
    state.SetItemsProcessed(state.iterations() * writes);
}
BENCHMARK(BM_SendDirectly)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FlushQueued(benchmark::State& state)
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        // Filling the queue stays out of the measured time. The rounds share one path, and the
        // check below wants exactly 100 sent, so a round whose queue began with leftovers would
        // fail.
        state.PauseTiming();
        auto outbox = std::make_unique<zuvex::Outbox>(dir.filePath(u"ZUVEXI/outbox-v2.json"_s));
        for (int n = 0; n < writes; ++n)
            outbox->enqueue(*zuvex::OutboxItem::of(write(n), u"Вопрос по фиче"_s, now));
        state.ResumeTiming();

        bool done = false;
        zuvex::Outbox::FlushResult result;
        auto runner = [&]() -> QCoro::Task<void> {
            auto flushing = outbox->flush(wire->transport, now);
            result = co_await flushing;
            done = true;
        };
        QCoro::Task<void> running = runner();
        if (!finish(running, done) || result.sent != writes) {
            state.SkipWithError("the flush did not send every write");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * writes);
}
BENCHMARK(BM_FlushQueued)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"zuvex.feed.info=false"_s);
    Wire shared;
    wire = &shared;
    // The names carry the count from Iterations(20) and must follow it when it changes.
    return zuvex::bench::runWithRatios(argc, argv, {{"flushing 100 queued writes / sending them directly",
                                                     "BM_FlushQueued/iterations:20", "BM_SendDirectly/iterations:20", 5.0}});
}
