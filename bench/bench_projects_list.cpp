// The projects list as far as its first painted screen with 10,000 projects, against the same
// with 100 projects (target: at most 2x); and a redraw of an unchanged list of 10,000 (a refresh
// that clears a failure), which builds no card.

#include "BenchRatio.h"

#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"
#include "App/Projects/ProjectsList.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "tools/console/ProjectBoard.h"
#include "tools/console/TestConsole.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using namespace zuvex;

namespace {

//! A store that has read `count` projects from the test console.
struct Board
{
    explicit Board(int count)
    {
        console.start();
        board = console::ProjectBoard::install(console);
        for (int i = 0; i < count; ++i) {
            console::ProjectBoard::Project p;
            p.project = console::ProjectBoard::projectJson(u"p%1"_s.arg(i), u"Проект номер %1"_s.arg(i));
            p.project.insert(u"branch"_s, u"main"_s);
            p.project.insert(u"sessionCount"_s, i % 17);
            board->projects.append(p);
        }
        vault = std::make_shared<MemoryVault>(
            RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s});
        store = std::make_unique<RelayStore>(vault, &clock, &session);
        workspace = std::make_unique<Workspace>(store.get(), preferences.get());
        QCoro::Task<void> refresh = store->refresh();
        QElapsedTimer waited;
        waited.start();
        while (store->projects().size() < count && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    console::TestConsole console;
    std::shared_ptr<console::ProjectBoard> board;
    FakeClock clock;
    UrlSession session{{std::chrono::seconds(60), std::chrono::seconds(120)}, &clock};
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<Workspace> workspace;
};

void firstScreen(benchmark::State& state, int count)
{
    Board board(count);
    if (board.store->projects().size() != count) {
        state.SkipWithError("the console's projects did not come");
        return;
    }
    for (auto _ : state) {
        auto* list = new ProjectsList(board.store.get(), board.workspace.get());
        list->resize(300, 800);
        list->show();
        // The first screen as the window would paint it.
        benchmark::DoNotOptimize(list->grab());
        delete list;
    }
}

void BM_FirstScreen10000(benchmark::State& state)
{
    firstScreen(state, 10000);
}
BENCHMARK(BM_FirstScreen10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FirstScreen100(benchmark::State& state)
{
    firstScreen(state, 100);
}
BENCHMARK(BM_FirstScreen100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A failure reported and then cleared by a refresh that brings the same 10,000 projects: two
// redraws of the list; the counter is how many cards they built or changed (0).
void BM_UnchangedRedraw10000(benchmark::State& state)
{
    Board board(10000);
    auto* list = new ProjectsList(board.store.get(), board.workspace.get());
    list->resize(300, 800);
    list->show();
    QCoreApplication::processEvents();
    const int before = list->cardWrites();
    for (auto _ : state) {
        board.store->handle(std::runtime_error("нет связи"));
        QCoreApplication::processEvents();
        QCoro::Task<void> refresh = board.store->refresh();
        while (board.store->lastError())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
    }
    state.counters["cards_built"] = double(list->cardWrites() - before);
    delete list;
}
BENCHMARK(BM_UnchangedRedraw10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return zuvex::bench::runWithRatios(argc, argv,
                                       {{"first screen of 10,000 projects / of 100", "BM_FirstScreen10000/min_time:2.000",
                                         "BM_FirstScreen100/min_time:2.000", 2.0}});
}
