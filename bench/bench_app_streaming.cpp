// The whole application while an answer streams at 175 deltas a second into the open chat, sent
// by a console in a process of its own over the chat's socket: the CPU this process takes, with
// the reading of the socket, the decoding of each frame, the chat's controller and feed, and the
// window that shows it all counted, as a user's machine would spend it. The chat holds 3,000
// realistic events before the answer starts, and its view follows the end.

#include "BenchApp.h"
#include "ConsoleProcess.h"
#include "FeedChat.h"
#include "App/Kit/FeedView.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Live/SessionFeed.h"
#include "tools/console/TestConsole.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int eventCount = 3000;
constexpr int perSecond = 175;
// The console streams for longer than the measured window, which starts once the answer shows.
constexpr int streamSeconds = 15;
constexpr int warmUpMs = 1000;
constexpr int measuredSeconds = 10;
constexpr double targetPercent = 5;

const QString chatId = u"s-bench-stream"_s;

QJsonObject sessionJson()
{
    return zuvex::bench::ConsoleProcess::sessionJson(chatId, u"Ответ идёт"_s, eventCount);
}

// The same words and paragraph breaks as the feed view's streaming benchmark.
QString deltaText(int i)
{
    return i % 40 == 39 ? u"конец абзаца.\n\n"_s : u"слово%1 "_s.arg(i % 97);
}

//! Streams the answer's deltas to the chat's socket at their due times, from the moment it is
//! asked to: each frame goes out when its time has come, so that the rate holds however the
//! console's own timers drift.
class Streamer final : public QObject
{
public:
    explicit Streamer(zuvex::console::TestConsole& console) : QObject(&console), m_console(console)
    {
        m_next.setSingleShot(true);
        m_next.setTimerType(Qt::PreciseTimer);
        connect(&m_next, &QTimer::timeout, this, &Streamer::send);
    }
    void start()
    {
        if (m_since.isValid())
            return;
        m_since.start();
        send();
    }

private:
    void send()
    {
        const qint64 due = m_since.nsecsElapsed() * perSecond / 1'000'000'000 + 1;
        for (; m_sent < due && m_sent < perSecond * streamSeconds; ++m_sent) {
            const QJsonObject frame{{u"kind"_s, u"ephemeral"_s},
                                    {u"event"_s, QJsonObject{{u"type"_s, u"text_delta"_s}, {u"text"_s, deltaText(m_sent)}}}};
            m_console.sendRawFrame(chatId, QJsonDocument(frame).toJson(QJsonDocument::Compact));
        }
        if (m_sent >= perSecond * streamSeconds)
            return;
        const qint64 nextNs = qint64(m_sent) * 1'000'000'000 / perSecond;
        m_next.start(int(std::max<qint64>(0, (nextNs - m_since.nsecsElapsed() + 999'999) / 1'000'000)));
    }

    zuvex::console::TestConsole& m_console;
    QElapsedTimer m_since;
    QTimer m_next;
    int m_sent = 0;
};

void fillConsole(zuvex::console::TestConsole& console)
{
    const QJsonArray events =
        QJsonDocument::fromJson(zuvex::bench::FeedChat::page(eventCount)).object().value("events"_L1).toArray();
    for (const QJsonValue& event : events)
        console.appendEvent(chatId, event.toObject());
    zuvex::bench::ConsoleProcess::serveChats(console, QJsonArray{sessionJson()});
    auto* streamer = new Streamer(console);
    console.route("POST", u"/bench/stream"_s, [streamer](const zuvex::console::RecordedRequest&) {
        QMetaObject::invokeMethod(streamer, [streamer] { streamer->start(); }, Qt::QueuedConnection);
        return zuvex::console::Response::empty();
    });
}

zuvex::FeedView* shownFeedView()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* view : top->findChildren<zuvex::FeedView*>())
            if (view->isVisible())
                return view;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    zuvex::bench::prepareProcess();
    const zuvex::bench::ConsoleProcess console(fillConsole);
    if (!console.started())
        return 1;
    QApplication app(argc, argv);
    std::printf("platform %s, a chat of %d events, %d deltas/s from the console's own process\n",
                qPrintable(QGuiApplication::platformName()), eventCount, perSecond);

    zuvex::bench::BenchApp bench(console.baseUrl());
    bench.showAndSignIn();
    zuvex::Workspace* workspace = bench.workspace();
    zuvex::bench::openChat(*workspace, sessionJson());
    const auto feed = [workspace]() -> zuvex::SessionFeed* {
        if (workspace->tabs().isEmpty() || !workspace->tabs().first().controller)
            return nullptr;
        return workspace->tabs().first().controller->feed();
    };
    const auto loaded = [&] {
        return feed() && feed()->cursor() >= eventCount && workspace->tabs().first().controller->isConnected();
    };
    if (!zuvex::bench::runUntil(loaded, 120'000)) {
        std::fprintf(stderr, "the chat did not load and connect within 120 s\n");
        return 1;
    }
    // Whatever opening the chat left to do settles first.
    zuvex::bench::runFor(2000);
    zuvex::FeedView* view = shownFeedView();
    if (!view) {
        std::fprintf(stderr, "no chat feed is shown\n");
        return 1;
    }

    QNetworkAccessManager network;
    QNetworkReply* reply = network.post(QNetworkRequest(QUrl(console.baseUrl() + u"/bench/stream"_s)), QByteArray());
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    if (!zuvex::bench::runUntil([&] { return feed()->streamingAssistantId().has_value(); }, 10'000)) {
        std::fprintf(stderr, "no answer streamed within 10 s\n");
        return 1;
    }
    zuvex::bench::runFor(warmUpMs);

    int deltas = 0;
    QObject::connect(feed(), &zuvex::SessionFeed::rowsReplaced, &app, [&deltas] { ++deltas; });
    const qint64 layoutsBefore = view->layoutCount();
    const bool followingBefore = view->following();
    const double cpuBefore = zuvex::bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    zuvex::bench::runFor(measuredSeconds * 1000);
    const double cpu = zuvex::bench::cpuSeconds() - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000;
    const double percent = 100 * cpu / seconds;
    std::printf("streaming for %.1f s: %.1f deltas/s received, %.1f layouts/s of the feed, following the end: %s\n",
                seconds, deltas / seconds, double(view->layoutCount() - layoutsBefore) / seconds,
                followingBefore && view->following() ? "yes" : "no");
    std::printf("CPU while streaming: %.3f s, %.2f %% of one core\n", cpu, percent);
    std::printf("ratio CPU while streaming %d deltas/s / %.0f %% of a core: %.2f (target <= 1.00) %s\n", perSecond,
                targetPercent, percent / targetPercent, percent <= targetPercent ? "ok" : "OVER TARGET");
    if (deltas < perSecond * measuredSeconds * 9 / 10) {
        std::fprintf(stderr, "only %d deltas arrived; the figure does not hold\n", deltas);
        return 1;
    }
    bench.quit();
    return 0;
}
