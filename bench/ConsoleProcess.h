#pragma once

// A test console in a process of its own, for the benchmarks of the whole application: it serves
// the scripted routes plus the chats a benchmark gives it, so that its work never runs on the
// measured GUI thread.

#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zuvex::bench {

//! The console's child process; killed when this goes.
class ConsoleProcess
{
public:
    using Setup = std::function<void(console::TestConsole&)>;

    //! Forks before anything of Qt exists in this process; `setup` fills the console's chats and
    //! routes in the child. `port()` is 0 when the console did not start.
    explicit ConsoleProcess(const Setup& setup)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            run(setup, fds[1]);
        }
        ::close(fds[1]);
        if (::read(fds[0], &m_port, sizeof m_port) != sizeof m_port)
            m_port = 0;
        ::close(fds[0]);
    }
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;
    ~ConsoleProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    quint16 port() const { return m_port; }
    //! Whether the console runs; says so on stderr when it does not.
    bool started() const
    {
        if (m_port == 0)
            std::fprintf(stderr, "the console did not start\n");
        return m_port != 0;
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_port); }

    //! A session as the console lists it: idle, in the scripted project, with `events` events.
    static QJsonObject sessionJson(const QString& id, const QString& title, qint64 events)
    {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("projectId"), console::ScriptedChat::projectId},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("state"), QStringLiteral("idle")},
                           {QStringLiteral("permissionMode"), QStringLiteral("default")},
                           {QStringLiteral("lastSeq"), events},
                           {QStringLiteral("eventCount"), events},
                           {QStringLiteral("pendingPermissions"), 0},
                           {QStringLiteral("pinned"), false},
                           {QStringLiteral("isRemote"), false},
                           {QStringLiteral("createdAt"), console::ScriptedChat::startTs},
                           {QStringLiteral("updatedAt"), console::ScriptedChat::startTs}};
    }

    //! The sessions' routes for these chats, and their event pages of at most `pageSize` events
    //! after "since" (0: all of them), read from the console's logs (kept in seq order).
    static void serveChats(console::TestConsole& console, const QJsonArray& sessions, qsizetype pageSize = 0)
    {
        using console::RecordedRequest;
        using console::Response;
        console::TestConsole* c = &console;
        console.route("GET", QStringLiteral("/api/projects/{id}/sessions"), [sessions](const RecordedRequest&) {
            return Response::json(QJsonObject{{QStringLiteral("sessions"), sessions}});
        });
        console.route("GET", QStringLiteral("/api/sessions/{id}"), [sessions](const RecordedRequest& r) {
            for (const QJsonValue& s : sessions)
                if (s.toObject().value(QLatin1StringView("id")).toString() == r.capture(QStringLiteral("id")))
                    return Response::json(s);
            return Response::error(404, QStringLiteral("not_found"));
        });
        console.route("GET", QStringLiteral("/api/sessions/{id}/events"), [c, pageSize](const RecordedRequest& r) {
            const qint64 since = r.queryValue("since").toLongLong();
            const QList<QJsonObject> log = c->events(r.capture(QStringLiteral("id")));
            const auto seqOf = [](const QJsonObject& e) { return e.value(QLatin1StringView("seq")).toInteger(); };
            auto it = std::partition_point(log.cbegin(), log.cend(), [&](const QJsonObject& e) { return seqOf(e) <= since; });
            QJsonArray page;
            for (; it != log.cend() && (pageSize == 0 || page.size() < pageSize); ++it)
                page.append(*it);
            const qint64 last = log.isEmpty() ? 0 : seqOf(log.last());
            return Response::json(QJsonObject{{QStringLiteral("lastSeq"), last},
                                              {QStringLiteral("state"), QStringLiteral("idle")},
                                              {QStringLiteral("events"), page}});
        });
        // As a live console does, each chat's socket hears "synced" once its backlog is sent; after
        // that nothing more is said.
        QObject::connect(&console, &console::TestConsole::requestRecorded, &console, [c](const RecordedRequest& r) {
            if (!r.webSocket)
                return;
            const QString id = r.capture(QStringLiteral("id"));
            auto* retry = new QTimer(c);
            retry->setInterval(20);
            QObject::connect(retry, &QTimer::timeout, c, [c, id, retry] {
                if (c->webSocketCount(id) == 0)
                    return;
                const QList<QJsonObject> log = c->events(id);
                const qint64 last = log.isEmpty() ? 0 : log.last().value(QLatin1StringView("seq")).toInteger();
                c->sendRawFrame(id, QByteArrayLiteral("{\"kind\":\"synced\",\"lastSeq\":") + QByteArray::number(last)
                                        + QByteArrayLiteral(",\"state\":\"idle\"}"));
                retry->deleteLater();
            });
            retry->start();
        });
    }

private:
    [[noreturn]] static void run(const Setup& setup, int portPipe)
    {
        int argc = 1;
        char name[] = "bench-console";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        console::TestConsole console;
        const quint16 port = console.start();
        console::ScriptedChat::install(console);
        setup(console);
        [[maybe_unused]] const ssize_t written = ::write(portPipe, &port, sizeof port);
        ::close(portPipe);
        app.exec();
        std::_Exit(0);
    }

    pid_t m_pid = -1;
    quint16 m_port = 0;
};

//! CPU time of this process so far, user and system, in seconds.
inline double cpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

//! A "Field:  value kB" line of /proc/self/status, in KiB; -1 when absent.
inline long long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace zuvex::bench
