// Start-up of the whole application with 10 restored tabs of 5,000 realistic events each, against
// the same start with only the active one of them, each run a fresh process against one console
// in a process of its own: the time from the start to the first paint of the active chat's rows.

#include "App/Kit/FeedView.h"
#include "App/State/Workspace.h"
#include "BenchApp.h"
#include "ConsoleProcess.h"
#include "FeedChat.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int chatCount = 10;
constexpr int eventsPerChat = 5000;
constexpr int activeChat = 4; // neither the first nor the last tab
constexpr int runs = 3;
constexpr double ratioTarget = 2.0;

QString chatId(int i)
{
    return u"s-bench-"_s + QString::number(i);
}

void fillConsole(zuvex::console::TestConsole& console)
{
    const QJsonArray events =
        QJsonDocument::fromJson(zuvex::bench::FeedChat::page(eventsPerChat)).object().value("events"_L1).toArray();
    QJsonArray sessions;
    for (int i = 0; i < chatCount; ++i) {
        sessions.append(zuvex::bench::ConsoleProcess::sessionJson(chatId(i), u"Долгий разговор "_s + QString::number(i + 1),
                                                                  eventsPerChat));
        for (const QJsonValue& event : events)
            console.appendEvent(chatId(i), event.toObject());
    }
    zuvex::bench::ConsoleProcess::serveChats(console, sessions);
}

//! Paints of a chat feed's viewport; the first one once the active chat has rows ends the run.
class FirstRows final : public QObject
{
public:
    FirstRows(zuvex::Workspace* workspace, const QElapsedTimer* start) : m_workspace(workspace), m_start(start) {}
    qint64 atMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (atMs >= 0 || event->type() != QEvent::Paint || !qobject_cast<zuvex::FeedView*>(watched->parent()))
            return false;
        const auto* viewport = qobject_cast<QWidget*>(watched);
        if (!viewport || !viewport->isVisible() || m_workspace->activeId() != chatId(activeChat))
            return false;
        for (const zuvex::Workspace::Tab& tab : m_workspace->tabs())
            if (tab.id == chatId(activeChat) && !tab.controller->rows().isEmpty())
                atMs = m_start->elapsed();
        return false;
    }

private:
    zuvex::Workspace* m_workspace;
    const QElapsedTimer* m_start;
};

//! One start of the application in this (forked) process; the milliseconds to the first rows.
qint64 startOnce(const QString& baseUrl, int tabs)
{
    QElapsedTimer start;
    start.start();
    int argc = 1;
    char name[] = "bench-restore";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"zuvex.feed.info=false"_s);
    zuvex::bench::BenchApp bench(baseUrl, [tabs](zuvex::Preferences& preferences) {
        QJsonArray saved;
        for (int i = tabs == 1 ? activeChat : 0; i < (tabs == 1 ? activeChat + 1 : tabs); ++i)
            saved.append(QJsonObject{{u"id"_s, chatId(i)}, {u"title"_s, u"Долгий разговор"_s}});
        preferences.setData(u"zuvex.tabs"_s, QJsonDocument(saved).toJson(QJsonDocument::Compact));
        preferences.setString(u"zuvex.tabs.active"_s, chatId(activeChat));
    });
    FirstRows first(bench.workspace(), &start);
    app.installEventFilter(&first);
    bench.app()->showWindow();
    zuvex::bench::runUntil([&first] { return first.atMs >= 0; }, 120'000);
    app.removeEventFilter(&first);
    return first.atMs;
}

//! Runs startOnce in a child process, so that each start is a fresh one.
qint64 startInChild(const QString& baseUrl, int tabs)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const qint64 ms = startOnce(baseUrl, tabs);
        [[maybe_unused]] const ssize_t written = ::write(fds[1], &ms, sizeof ms);
        std::_Exit(0);
    }
    ::close(fds[1]);
    qint64 ms = -1;
    if (::read(fds[0], &ms, sizeof ms) != sizeof ms)
        ms = -1;
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return ms;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    zuvex::bench::offscreenWithoutDisplay();
    const zuvex::bench::ConsoleProcess console(fillConsole);
    if (!console.started())
        return 1;
    std::vector<qint64> one;
    std::vector<qint64> ten;
    // Alternated, so that a machine growing busier weighs on both alike.
    for (int run = 0; run < runs; ++run) {
        one.push_back(startInChild(console.baseUrl(), 1));
        ten.push_back(startInChild(console.baseUrl(), chatCount));
        std::printf("run %d: first rows of the active chat after %lld ms with 1 tab, %lld ms with %d tabs\n", run + 1,
                    one.back(), ten.back(), chatCount);
        if (one.back() < 0 || ten.back() < 0) {
            std::fprintf(stderr, "a start showed no rows within 120 s\n");
            return 1;
        }
    }
    const double ratio = double(median(ten)) / double(median(one));
    std::printf("ratio first rows with %d restored tabs / with 1 (medians): %.2f (target <= %.2f) %s\n", chatCount,
                ratio, ratioTarget, ratio <= ratioTarget ? "ok" : "OVER TARGET");
    return 0;
}
