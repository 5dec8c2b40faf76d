#pragma once

// A signed-in store and workspace against the test console, whose projects and schedules are the
// console's boards.

#include "App/Kit/Theme.h"
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/State/Notifier.h"
#include "App/Shell/ShellContext.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/TestSupport.h"
#include "tools/console/ProjectBoard.h"
#include "tools/console/ScheduleBoard.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace zuvex::test {

struct PlansFixture
{
    //! Unpaired: the store has no credentials and so no client.
    explicit PlansFixture(bool paired = true)
    {
        port = console.start();
        Q_ASSERT(port != 0);
        console::ScriptedChat::install(console);
        board = console::ProjectBoard::install(console);
        schedules = console::ScheduleBoard::install(console, board);
        console.route("GET", QStringLiteral("/api/workspace/tabs"),
                      [](const console::RecordedRequest&) { return console::Response::json(QJsonObject{}); });
        console.route("PUT", QStringLiteral("/api/workspace/tabs"), [](const console::RecordedRequest&) {
            return console::Response::json(QJsonObject{{QStringLiteral("ok"), true}});
        });
        vault = paired ? std::make_shared<MemoryVault>(RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()),
                                                                        QStringLiteral("tok-1"), QStringLiteral("dev-1")})
                       : std::make_shared<MemoryVault>();
        preferences = Preferences::inMemory();
        center = std::make_unique<MemoryNotificationCenter>();
        notifier = std::make_unique<Notifier>(center.get(), preferences.get());
        store = std::make_unique<RelayStore>(vault, &clock, &session);
        workspace = std::make_unique<Workspace>(store.get(), preferences.get(), notifier.get());
    }
    ~PlansFixture()
    {
        // Answers still on their way land before the store they report to goes.
        QTest::qWait(100);
        workspace.reset();
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        clock.advance(std::chrono::seconds(120));
        QCoreApplication::processEvents();
    }

    void addProject(const QString& id, const QString& name, bool archived = false)
    {
        console::ProjectBoard::Project p;
        p.project = console::ProjectBoard::projectJson(id, name, archived);
        p.folders = console::ProjectBoard::builtinFolders();
        board->projects.append(p);
    }
    void refresh() { test::await(store->refresh()); }
    ShellContext context() { return ShellContext{store.get(), workspace.get(), preferences.get(), nullptr, &clock,
                                                 notifier.get(), nullptr}; }

    QList<console::RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const
    {
        QList<console::RecordedRequest> out;
        for (const console::RecordedRequest& r : console.requests())
            if (r.method == method && QString::fromUtf8(r.rawPath) == path)
                out.append(r);
        return out;
    }
    //! The bodies of the requests so far to one route, as JSON objects.
    QList<QJsonObject> bodiesTo(const QByteArray& method, const QString& path) const
    {
        QList<QJsonObject> out;
        for (const console::RecordedRequest& r : requestsTo(method, path))
            out.append(r.json().toObject());
        return out;
    }

    console::TestConsole console;
    quint16 port = 0;
    std::shared_ptr<console::ProjectBoard> board;
    std::shared_ptr<console::ScheduleBoard> schedules;
    FakeClock clock;
    UrlSession session{{std::chrono::seconds(15), std::chrono::seconds(45)}, &clock};
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<MemoryNotificationCenter> center;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<Workspace> workspace;
};

} // namespace zuvex::test
