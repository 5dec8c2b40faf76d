// The whole application with 10 open chats of 5,000 events each, against a console in a process
// of its own: what loading them costs against decoding and reducing their events alone, the
// resident memory once every chat is loaded, then the CPU it takes over 30 s with no traffic, and
// every timer that still fires meanwhile. Resident memory is this process's own (VmRSS of
// /proc/self/status: the console's process is not in it), read once loading has settled.

#include "BenchApp.h"
#include "ConsoleProcess.h"
#include "FeedChat.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Json.h"
#include "tools/console/TestConsole.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int chatCount = 10;
constexpr int eventsPerChat = 5000;
constexpr int idleSeconds = 30;
constexpr double memoryTargetMiB = 150;
constexpr double cpuTargetPercent = 1;

QString chatId(int i)
{
    return u"s-bench-"_s + QString::number(i);
}

QJsonObject sessionJson(int i)
{
    return zuvex::bench::ConsoleProcess::sessionJson(chatId(i), u"Долгий разговор "_s + QString::number(i + 1),
                                                     eventsPerChat);
}

//! The scripted routes plus ten long chats.
void fillConsole(zuvex::console::TestConsole& console)
{
    const QJsonArray events =
        QJsonDocument::fromJson(zuvex::bench::FeedChat::page(eventsPerChat)).object().value("events"_L1).toArray();
    QJsonArray sessions;
    for (int i = 0; i < chatCount; ++i) {
        sessions.append(sessionJson(i));
        for (const QJsonValue& event : events)
            console.appendEvent(chatId(i), event.toObject());
    }
    zuvex::bench::ConsoleProcess::serveChats(console, sessions);
}

//! Decoding and reducing the ten chats' events alone, as the replay benchmark measures it: the
//! least CPU time of three runs, in seconds.
double decodeAndReduceSeconds()
{
    const QByteArray page = zuvex::bench::FeedChat::page(eventsPerChat);
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const double before = zuvex::bench::cpuSeconds();
        for (int i = 0; i < chatCount; ++i) {
            zuvex::SessionFeed feed;
            const auto decoded = zuvex::json::decodeBytes<zuvex::RelayAPI::EventPage>(page);
            for (const zuvex::RelayEvent& event : decoded.events)
                feed.apply(event);
        }
        const double spent = zuvex::bench::cpuSeconds() - before;
        best = run == 0 ? spent : std::min(best, spent);
    }
    return best;
}

//! Counts the timer events of every receiver while it is installed, by class and object name.
class TimerCount final : public QObject
{
public:
    QMap<QString, int> fired;
    QMap<QString, int> painted;
    QObject* ignored = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == ignored)
            return false;
        const auto name = [watched] {
            QString n = QString::fromLatin1(watched->metaObject()->className());
            if (!watched->objectName().isEmpty())
                n += u" \""_s + watched->objectName() + u'"';
            if (QObject* parent = watched->parent())
                n += u" in "_s + QString::fromLatin1(parent->metaObject()->className());
            if (const auto* timer = qobject_cast<const QTimer*>(watched))
                n += u" every "_s + QString::number(timer->interval()) + u" ms"_s;
            return n;
        };
        if (event->type() == QEvent::Timer)
            ++fired[name()];
        else if (event->type() == QEvent::Paint)
            ++painted[name()];
        return false;
    }
};

//! What the allocator hands out against what it holds free, over all its arenas.
void printAllocator()
{
#ifdef __GLIBC__
    const struct mallinfo2 heap = ::mallinfo2();
    std::printf("allocator: %.1f MiB in use, %.1f MiB free in its arenas\n", double(heap.uordblks + heap.hblkhd) / (1 << 20),
                double(heap.fordblks) / (1 << 20));
#endif
}

} // namespace

int main(int argc, char** argv)
{
    zuvex::bench::prepareProcess();
    const zuvex::bench::ConsoleProcess console(fillConsole);
    if (!console.started())
        return 1;
    QApplication app(argc, argv);
    std::printf("platform %s, %d chats of %d events\n", qPrintable(QGuiApplication::platformName()), chatCount,
                eventsPerChat);

    zuvex::bench::BenchApp bench(console.baseUrl());
    bench.showAndSignIn();
    zuvex::Workspace* workspace = bench.workspace();
    const double beforeChatsMiB = double(zuvex::bench::statusKiB("VmRSS:")) / 1024;
    QElapsedTimer loading;
    loading.start();
    const double loadingCpuBefore = zuvex::bench::cpuSeconds();
    for (int i = 0; i < chatCount; ++i)
        zuvex::bench::openChat(*workspace, sessionJson(i));
    const auto allLoaded = [workspace] {
        if (workspace->tabs().size() != chatCount)
            return false;
        for (const zuvex::Workspace::Tab& tab : workspace->tabs())
            if (!tab.controller || tab.controller->feed()->cursor() < eventsPerChat)
                return false;
        return true;
    };
    if (!zuvex::bench::runUntil(allLoaded, 120'000)) {
        std::fprintf(stderr, "the chats did not load within 120 s\n");
        return 1;
    }
    const double loadingSeconds = double(loading.elapsed()) / 1000;
    const double loadingCpu = zuvex::bench::cpuSeconds() - loadingCpuBefore;
    std::printf("all chats loaded in %.1f s, %.2f s of CPU\n", loadingSeconds, loadingCpu);
    // Whatever the start-up left to do settles before the figures are read.
    zuvex::bench::runFor(3000);

    const double rssMiB = double(zuvex::bench::statusKiB("VmRSS:")) / 1024;
    const double peakMiB = double(zuvex::bench::statusKiB("VmHWM:")) / 1024;
    std::printf("resident memory: %.1f MiB (peak %.1f MiB); %.1f MiB before the chats opened, %.2f MiB per open chat\n",
                rssMiB, peakMiB, beforeChatsMiB, (rssMiB - beforeChatsMiB) / chatCount);
    // Where the resident figure lies: the heap and stacks, mapped files (code, fonts), and shared
    // memory (the window's image), then what the allocator hands out against what it holds free.
    std::printf("resident by kind: %.1f MiB anonymous, %.1f MiB mapped files, %.1f MiB shared\n",
                double(zuvex::bench::statusKiB("RssAnon:")) / 1024, double(zuvex::bench::statusKiB("RssFile:")) / 1024,
                double(zuvex::bench::statusKiB("RssShmem:")) / 1024);
    printAllocator();
    std::printf("ratio resident memory / %.0f MiB: %.2f (target <= 1.00) %s\n", memoryTargetMiB, rssMiB / memoryTargetMiB,
                rssMiB <= memoryTargetMiB ? "ok" : "OVER TARGET");

    TimerCount count;
    QTimer end;
    end.setSingleShot(true);
    end.setInterval(idleSeconds * 1000);
    count.ignored = &end;
    // A loop of its own, not the application's: quitting the application would close its window.
    QEventLoop idle;
    QObject::connect(&end, &QTimer::timeout, &idle, &QEventLoop::quit);
    app.installEventFilter(&count);
    const double cpuBefore = zuvex::bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    end.start();
    idle.exec();
    const double cpu = zuvex::bench::cpuSeconds() - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000;
    app.removeEventFilter(&count);
    const double percent = 100 * cpu / seconds;
    std::printf("idle for %.1f s: %.3f s of CPU, %.2f %% of one core\n", seconds, cpu, percent);
    std::printf("ratio idle CPU / 1 %% of a core: %.2f (target < 1.00) %s\n", percent / cpuTargetPercent,
                percent < cpuTargetPercent ? "ok" : "OVER TARGET");
    if (count.fired.isEmpty())
        std::printf("no timer fired while idle\n");
    for (auto it = count.fired.cbegin(); it != count.fired.cend(); ++it)
        std::printf("timer fired while idle: %s, %d times\n", qPrintable(it.key()), it.value());
    for (auto it = count.painted.cbegin(); it != count.painted.cend(); ++it)
        std::printf("painted while idle: %s, %d times\n", qPrintable(it.key()), it.value());

    // A user looks at every chat in turn and comes back: a view that was shown and hidden again
    // keeps none of its laid-out rows, so this costs little more than the first figure.
    const std::optional<QString> firstActive = workspace->activeId();
    for (qsizetype i = 0; i < workspace->tabs().size(); ++i) {
        workspace->selectTab(i);
        zuvex::bench::runFor(300);
    }
    workspace->setActiveId(firstActive);
    zuvex::bench::runFor(2000);
    const double afterTabsMiB = double(zuvex::bench::statusKiB("VmRSS:")) / 1024;
    std::printf("resident memory after showing each chat once: %.1f MiB (%+.1f MiB)\n", afterTabsMiB,
                afterTabsMiB - rssMiB);
    printAllocator();

    bench.quit();
    // Measured last, so that its memory is not in the resident figure.
    const double reference = decodeAndReduceSeconds();
    std::printf("decoding and reducing the %d chats alone: %.2f s of CPU\n", chatCount, reference);
    std::printf("ratio loading %d x %d events, CPU / decode and reduce: %.2f (target <= 2.00) %s\n", chatCount,
                eventsPerChat, loadingCpu / reference, loadingCpu <= 2 * reference ? "ok" : "OVER TARGET");
    std::printf("ratio loading %d x %d events, wall / decode and reduce: %.2f\n", chatCount, eventsPerChat,
                loadingSeconds / reference);
    return 0;
}
