// Opening a chat of 200,000 realistic events in the running application, against a console in a
// process of its own that serves 60 history pages of 1,000 events and sends the rest over the
// socket: the time until the chat has caught up (and until its check after the last turn is
// done), against decoding and reducing the same events alone, as the replay benchmark measures
// it; and the longest stall of the GUI thread meanwhile.

#include "BenchApp.h"
#include "ConsoleProcess.h"
#include "FeedChat.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int eventCount = 200'000;
constexpr int pageSize = 1000;
constexpr double ratioTarget = 2.0;
constexpr qint64 stallTargetMs = 100;
const QString chatId = u"s-long"_s;

const QByteArray& chatBytes()
{
    static const QByteArray bytes = zuvex::bench::FeedChat::page(eventCount);
    return bytes;
}

void fillConsole(zuvex::console::TestConsole& console)
{
    {
        const QJsonArray events = QJsonDocument::fromJson(chatBytes()).object().value("events"_L1).toArray();
        for (const QJsonValue& event : events)
            console.appendEvent(chatId, event.toObject());
    }
    zuvex::bench::ConsoleProcess::serveChats(
        console, QJsonArray{zuvex::bench::ConsoleProcess::sessionJson(chatId, u"Очень долгий разговор"_s, eventCount)},
        pageSize);
}

//! Decoding and reducing the chat's events alone: the least CPU time of three runs, in ms (the
//! work is on one thread, so it is its wall time on a quiet machine).
qint64 decodeAndReduceMs()
{
    qint64 best = 0;
    for (int run = 0; run < 3; ++run) {
        const double before = zuvex::bench::cpuSeconds();
        zuvex::SessionFeed feed;
        {
            const auto page = zuvex::json::decodeBytes<zuvex::RelayAPI::EventPage>(chatBytes());
            for (const zuvex::RelayEvent& event : page.events)
                feed.apply(event);
        }
        const auto spent = qint64(1000 * (zuvex::bench::cpuSeconds() - before));
        best = run == 0 ? spent : std::min(best, spent);
    }
    return best;
}

//! The longest times between two turns of the GUI thread's event loop while it runs, each with
//! the cursor the chat had reached then.
class StallWatch final : public QObject
{
public:
    struct Stall
    {
        qint64 ms = 0;
        qint64 cursor = 0;
    };

    explicit StallWatch(std::function<qint64()> cursor) : m_cursor(std::move(cursor))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_stalls.push_back({m_since.restart() - qint64(m_timer.interval()), m_cursor()});
            std::sort(m_stalls.begin(), m_stalls.end(), [](const Stall& a, const Stall& b) { return a.ms > b.ms; });
            if (m_stalls.size() > 5)
                m_stalls.pop_back();
        });
        m_since.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_stalls.empty() ? 0 : m_stalls.front().ms; }
    const std::vector<Stall>& longest() const { return m_stalls; }

private:
    std::function<qint64()> m_cursor;
    QTimer m_timer;
    QElapsedTimer m_since;
    std::vector<Stall> m_stalls;
};

} // namespace

int main(int argc, char** argv)
{
    chatBytes(); // built before the console forks, shared with it
    const zuvex::bench::ConsoleProcess console(fillConsole);
    if (!console.started())
        return 1;
    zuvex::bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"zuvex.feed.info=false"_s);
    std::printf("platform %s, one chat of %d events, history pages of %d\n",
                qPrintable(QGuiApplication::platformName()), eventCount, pageSize);

    zuvex::bench::BenchApp bench(console.baseUrl());
    bench.showAndSignIn();
    QElapsedTimer settle;
    settle.start();
    zuvex::bench::runUntil([&settle] { return settle.elapsed() >= 1000; }, 2000);

    zuvex::Workspace* workspace = bench.workspace();
    zuvex::RelaySession session;
    session.id = chatId;
    session.projectId = zuvex::console::ScriptedChat::projectId;
    session.title = u"Очень долгий разговор"_s;
    QElapsedTimer opening;
    opening.start();
    const double cpuBefore = zuvex::bench::cpuSeconds();
    workspace->openTab(session, u"Зувекс"_s, session.title);
    zuvex::SessionController* controller = workspace->tabs().first().controller.get();
    const StallWatch stalls([controller] { return controller->feed()->cursor(); });
    qint64 caughtUp = -1;
    qint64 caughtUpCpu = -1;
    qint64 history = -1;
    qint64 historyCpu = -1;
    zuvex::bench::runUntil(
        [&] {
            if (history < 0 && controller->loaded()) {
                history = opening.elapsed();
                historyCpu = qint64(1000 * (zuvex::bench::cpuSeconds() - cpuBefore));
            }
            if (caughtUp < 0 && controller->feed()->cursor() >= eventCount) {
                caughtUp = opening.elapsed();
                caughtUpCpu = qint64(1000 * (zuvex::bench::cpuSeconds() - cpuBefore));
            }
            return caughtUp >= 0 && !controller->verifying() && controller->isConnected();
        },
        600'000);
    const qint64 checked = opening.elapsed();
    const auto checkedCpu = qint64(1000 * (zuvex::bench::cpuSeconds() - cpuBefore));
    if (caughtUp < 0) {
        std::fprintf(stderr, "the chat did not catch up within 600 s (cursor %lld)\n",
                     qint64(controller->feed()->cursor()));
        return 1;
    }
    const qint64 longestStall = stalls.longestMs();
    const std::vector<StallWatch::Stall> longest = stalls.longest();
    // The same opening by a controller of its own, with no screen: the share of the chat's view.
    qint64 bare = -1;
    {
        const double before = zuvex::bench::cpuSeconds();
        zuvex::SessionController alone(session, bench.vault()->load().value());
        alone.start();
        zuvex::bench::runUntil([&alone] { return alone.feed()->cursor() >= eventCount; }, 600'000);
        bare = qint64(1000 * (zuvex::bench::cpuSeconds() - before));
    }
    // Measured after the opening, so that the opening runs in a process that did nothing else.
    const qint64 reference = decodeAndReduceMs();
    std::printf("decoding and reducing the events alone: %lld ms\n", reference);
    std::printf("history (%lld events) in %lld ms (%lld ms of CPU)\n", qint64(pageSize) * 60, history, historyCpu);
    std::printf("caught up in %lld ms (%lld ms of CPU), its check done at %lld ms (%lld ms of CPU); %lld rows\n",
                caughtUp, caughtUpCpu, checked, checkedCpu, qint64(controller->rows().size()));
    std::printf("ratio opening %d events, CPU / decode and reduce: %.2f (target <= %.2f) %s\n", eventCount,
                double(caughtUpCpu) / double(reference), ratioTarget,
                caughtUpCpu <= ratioTarget * reference ? "ok" : "OVER TARGET");
    std::printf("ratio opening, wall / decode and reduce: %.2f; with its check: CPU %.2f, wall %.2f\n",
                double(caughtUp) / double(reference), double(checkedCpu) / double(reference),
                double(checked) / double(reference));
    std::printf("the same by a controller with no screen: %lld ms of CPU, %.2f x decode and reduce\n", bare,
                double(bare) / double(reference));
    std::printf("longest GUI-thread stall: %lld ms (target <= %lld) %s\n", longestStall, stallTargetMs,
                longestStall <= stallTargetMs ? "ok" : "OVER TARGET");
    for (const StallWatch::Stall& stall : longest)
        std::printf("  stall of %lld ms at cursor %lld\n", stall.ms, stall.cursor);
    return 0;
}
