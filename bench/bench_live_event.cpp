// One turn of live events over the socket at the end of a 100,000-row chat, against the same turn
// on an empty chat: what the controller does per event must not grow with the chat.

#include "BenchRatio.h"
#include "FeedChat.h"

#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Json.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using zuvex::console::ScriptedChat;
using zuvex::console::TestConsole;

namespace {

constexpr qsizetype longChatRows = 100'000;
constexpr int eventsPerTurn = 7;

// Runs events until the condition holds; false after 30 s.
template<typename Condition>
bool waitFor(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 30'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

class LiveChat
{
public:
    explicit LiveChat(qsizetype rows)
    {
        console.start();
        ScriptedChat::install(console);
        console.resetSession(ScriptedChat::sessionId);
        zuvex::RelaySession session;
        session.id = ScriptedChat::sessionId;
        session.projectId = ScriptedChat::projectId;
        controller = std::make_unique<zuvex::SessionController>(
            session, zuvex::RelayCredentials{zuvex::RelayEndpoint(QUrl(console.baseUrl())), u"tok"_s, u"dev"_s});
        // The history goes straight into the feed; the console holds only what follows it.
        if (rows > 0) {
            const auto page = zuvex::json::decodeBytes<zuvex::RelayAPI::EventPage>(
                zuvex::bench::FeedChat::page(int(rows * 17 / 10)));
            for (const zuvex::RelayEvent& event : page.events) {
                controller->feed()->apply(event);
                // End on a finished turn, so that nothing hangs when the live turns are checked.
                if (controller->rows().size() >= rows && event.type == zuvex::RelayEventType::result)
                    break;
            }
        }
        controller->start();
        ok = waitFor([&] { return controller->loaded() && console.webSocketCount(ScriptedChat::sessionId) == 1; });
    }

    //! A whole turn over the socket, until the feed took it and the check after it is done.
    bool turn()
    {
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        qint64 seq = controller->feed()->cursor();
        const QString tool = u"toolu_live_"_s + QString::number(seq);
        const auto push = [&](const char* type, QJsonObject payload) {
            console.appendEvent(ScriptedChat::sessionId, QJsonObject{{u"seq"_s, ++seq},
                                                                     {u"type"_s, QString::fromLatin1(type)},
                                                                     {u"payload"_s, payload},
                                                                     {u"ts"_s, now}});
        };
        push("user", {{u"text"_s, u"Ещё раз, пожалуйста."_s}});
        push("thinking", {{u"text"_s, u"Смотрю вывод сборки."_s}});
        push("text", {{u"text"_s, u"Запускаю сборку."_s}});
        push("tool_use", {{u"toolUseId"_s, tool}, {u"name"_s, u"Bash"_s}, {u"input"_s, QJsonObject{{u"command"_s, u"make"_s}}}});
        push("tool_result", {{u"toolUseId"_s, tool}, {u"content"_s, u"ok"_s}});
        push("text", {{u"text"_s, u"Готово."_s}});
        push("result", {{u"text"_s, u"Готово"_s}});
        return waitFor([&] { return controller->feed()->cursor() >= seq && controller->verifiedUpTo() >= seq; });
    }

    TestConsole console;
    std::unique_ptr<zuvex::SessionController> controller;
    bool ok = false;
};

LiveChat* emptyChat = nullptr;
LiveChat* longChat = nullptr;

void runTurns(benchmark::State& state, LiveChat& chat)
{
    if (!chat.ok) {
        state.SkipWithError("the chat did not connect");
        return;
    }
    for (auto _ : state) {
        if (!chat.turn()) {
            state.SkipWithError("a turn did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * eventsPerTurn);
}

void BM_TurnOnEmptyChat(benchmark::State& state)
{
    runTurns(state, *emptyChat);
}
BENCHMARK(BM_TurnOnEmptyChat)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_TurnAfter100kRows(benchmark::State& state)
{
    runTurns(state, *longChat);
}
BENCHMARK(BM_TurnAfter100kRows)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The controller's life-cycle lines are not what is measured.
    QLoggingCategory::setFilterRules(u"zuvex.feed.info=false"_s);
    LiveChat empty(0);
    LiveChat full(longChatRows);
    std::printf("rows before the live turns: %lld and %lld\n", qint64(empty.controller->rows().size()),
                qint64(full.controller->rows().size()));
    emptyChat = &empty;
    longChat = &full;
    return zuvex::bench::runWithRatios(argc, argv, {{"live event after 100,000 rows / on an empty chat",
                                                     "BM_TurnAfter100kRows/iterations:300", "BM_TurnOnEmptyChat/iterations:300", 1.5}});
}
