// The whole application with 10 open chats of 5,000 events each, against a console in a process
// of its own: the resident memory once every chat is loaded, then the CPU it takes over 30 s with
// no traffic, and every timer that still fires meanwhile.

#include "App/Kit/Look.h"
#include "App/Kit/Theme.h"
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/Platform/SystemAppearance.h"
#include "App/Shell/AppNotifications.h"
#include "App/Shell/AppWindow.h"
#include "App/Shell/ZuvexApp.h"
#include "App/State/Notifier.h"
#include "App/State/Workspace.h"
#include "FeedChat.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;

namespace {

constexpr int chatCount = 10;
constexpr int eventsPerChat = 5000;
constexpr int idleSeconds = 30;
constexpr double memoryTargetMiB = 200;
constexpr double cpuTargetPercent = 1;

QString chatId(int i)
{
    return u"s-bench-"_s + QString::number(i);
}

QJsonObject sessionJson(int i)
{
    return QJsonObject{{u"id"_s, chatId(i)},
                       {u"projectId"_s, zuvex::console::ScriptedChat::projectId},
                       {u"title"_s, u"Долгий разговор "_s + QString::number(i + 1)},
                       {u"state"_s, u"idle"_s},
                       {u"permissionMode"_s, u"default"_s},
                       {u"lastSeq"_s, eventsPerChat},
                       {u"eventCount"_s, eventsPerChat},
                       {u"pendingPermissions"_s, 0},
                       {u"pinned"_s, false},
                       {u"isRemote"_s, false},
                       {u"createdAt"_s, zuvex::console::ScriptedChat::startTs},
                       {u"updatedAt"_s, zuvex::console::ScriptedChat::startTs}};
}

//! The console's process: the scripted routes plus ten long chats; ends when its parent kills it.
[[noreturn]] void runConsole(int portPipe)
{
    int argc = 1;
    char name[] = "bench-console";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    zuvex::console::TestConsole console;
    const quint16 port = console.start();
    zuvex::console::ScriptedChat::install(console);
    const QJsonArray events =
        QJsonDocument::fromJson(zuvex::bench::FeedChat::page(eventsPerChat)).object().value("events"_L1).toArray();
    QJsonArray sessions;
    for (int i = 0; i < chatCount; ++i) {
        sessions.append(sessionJson(i));
        for (const QJsonValue& event : events)
            console.appendEvent(chatId(i), event.toObject());
    }
    zuvex::console::TestConsole* c = &console;
    console.route("GET", u"/api/projects/{id}/sessions"_s,
                  [sessions](const RecordedRequest&) { return Response::json(QJsonObject{{u"sessions"_s, sessions}}); });
    console.route("GET", u"/api/sessions/{id}"_s, [sessions](const RecordedRequest& r) {
        for (const QJsonValue& s : sessions)
            if (s.toObject().value("id"_L1).toString() == r.capture(u"id"_s))
                return Response::json(s);
        return Response::error(404, u"not_found"_s);
    });
    console.route("GET", u"/api/sessions/{id}/events"_s, [c](const RecordedRequest& r) {
        const qint64 since = r.queryValue("since").toLongLong();
        QJsonArray page;
        qint64 last = 0;
        for (const QJsonObject& event : c->events(r.capture(u"id"_s))) {
            const qint64 seq = event.value("seq"_L1).toInteger();
            last = std::max(last, seq);
            if (seq > since)
                page.append(event);
        }
        return Response::json(QJsonObject{{u"lastSeq"_s, last}, {u"state"_s, u"idle"_s}, {u"events"_s, page}});
    });
    // As a live console does, each chat's socket hears "synced" once its backlog is sent; after
    // that nothing more is said.
    QObject::connect(&console, &zuvex::console::TestConsole::requestRecorded, &console, [c](const RecordedRequest& r) {
        if (!r.webSocket)
            return;
        const QString id = r.capture(u"id"_s);
        auto* retry = new QTimer(c);
        retry->setInterval(20);
        QObject::connect(retry, &QTimer::timeout, c, [c, id, retry] {
            if (c->webSocketCount(id) == 0)
                return;
            c->sendRawFrame(id, QByteArrayLiteral("{\"kind\":\"synced\",\"lastSeq\":")
                                    + QByteArray::number(eventsPerChat) + QByteArrayLiteral(",\"state\":\"idle\"}"));
            retry->deleteLater();
        });
        retry->start();
    });
    [[maybe_unused]] const ssize_t written = ::write(portPipe, &port, sizeof port);
    ::close(portPipe);
    app.exec();
    std::_Exit(0);
}

long long statusKiB(const char* field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double cpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

} // namespace

int main(int argc, char** argv)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return 1;
    // The console forks before anything of Qt exists in this process.
    const pid_t consolePid = ::fork();
    if (consolePid == 0) {
        ::close(fds[0]);
        runConsole(fds[1]);
    }
    ::close(fds[1]);
    quint16 port = 0;
    if (::read(fds[0], &port, sizeof port) != sizeof port || port == 0) {
        std::fprintf(stderr, "the console did not start\n");
        return 1;
    }
    ::close(fds[0]);

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("platform %s, %d chats of %d events\n", qPrintable(QGuiApplication::platformName()), chatCount,
                eventsPerChat);

    std::unique_ptr<zuvex::Preferences> preferences = zuvex::Preferences::inMemory();
    zuvex::Theme::setPreferences(preferences.get());
    zuvex::SystemAppearance system(QDBusConnection::sessionBus(), true);
    zuvex::Look look(preferences.get(), &system);
    look.apply();
    zuvex::MemoryNotificationCenter notificationCenter;
    zuvex::Notifier notifier(&notificationCenter, preferences.get());
    zuvex::AppNotifications center;
    const QString base = u"http://127.0.0.1:"_s + QString::number(port);
    auto vault = std::make_shared<zuvex::MemoryVault>(
        zuvex::RelayCredentials{*zuvex::RelayEndpoint::fromAddress(base), u"tok-bench"_s, u"dev-bench"_s});
    auto zuvexApp = std::make_unique<zuvex::ZuvexApp>(
        zuvex::ZuvexApp::Services{vault, preferences.get(), &notifier, nullptr, &center, zuvex::Clock::system()});
    zuvexApp->showWindow();
    // The saved credentials are read after the window's first frame; the tabs need them.
    while (!zuvexApp->store()->hasLoadedSaved())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    zuvex::Workspace* workspace = zuvexApp->workspace();
    QElapsedTimer loading;
    loading.start();
    for (int i = 0; i < chatCount; ++i) {
        const QJsonObject json = sessionJson(i);
        zuvex::RelaySession session;
        session.id = json.value("id"_L1).toString();
        session.projectId = json.value("projectId"_L1).toString();
        session.title = json.value("title"_L1).toString();
        workspace->openTab(session, u"Зувекс"_s, session.title);
    }
    const auto allLoaded = [workspace] {
        if (workspace->tabs().size() != chatCount)
            return false;
        for (const zuvex::Workspace::Tab& tab : workspace->tabs())
            if (!tab.controller || tab.controller->feed()->cursor() < eventsPerChat)
                return false;
        return true;
    };
    while (!allLoaded() && loading.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!allLoaded()) {
        std::fprintf(stderr, "the chats did not load within 120 s\n");
        ::kill(consolePid, SIGTERM);
        return 1;
    }
    std::printf("all chats loaded in %.1f s\n", double(loading.elapsed()) / 1000);
    // Whatever the start-up left to do settles before the figures are read.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const double rssMiB = double(statusKiB("VmRSS:")) / 1024;
    const double peakMiB = double(statusKiB("VmHWM:")) / 1024;
    std::printf("resident memory: %.1f MiB (peak %.1f MiB)\n", rssMiB, peakMiB);
    std::printf("ratio resident memory / 200 MiB: %.2f (target <= 1.00) %s\n", rssMiB / memoryTargetMiB,
                rssMiB <= memoryTargetMiB ? "ok" : "OVER TARGET");

    TimerCount count;
    QTimer end;
    end.setSingleShot(true);
    end.setInterval(idleSeconds * 1000);
    count.ignored = &end;
    QObject::connect(&end, &QTimer::timeout, &app, &QCoreApplication::quit);
    app.installEventFilter(&count);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    end.start();
    app.exec();
    const double cpu = cpuSeconds() - cpuBefore;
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

    zuvexApp.reset();
    ::kill(consolePid, SIGTERM);
    ::waitpid(consolePid, nullptr, 0);
    return 0;
}
