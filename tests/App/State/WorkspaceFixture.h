/*
 * Builds a workspace and all it depends on over a console on loopback, so that a test can act on
 * the workspace and then look at the requests that arrived. Construction goes outwards from the
 * console: its address goes into the vault's credentials, the store is built on the vault, and the
 * workspace on the store, the preferences and the notifier. Teardown goes the other way and runs
 * the event loop in between, so that answers still under way find their receivers.
 */
#pragma once

// The store and the workspace of a device against the test console, whose project routes are the
// console board's.

#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/State/Notifier.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/TestSupport.h"
#include "tools/console/ProjectBoard.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace zuvex::test {

struct WorkspaceFixture
{
    //! `paired` false: the store has no credentials and so no client.
    explicit WorkspaceFixture(bool paired = true)
    {
        port = console.start();
        Q_ASSERT(port != 0);
        console::ScriptedChat::install(console);
        board = console::ProjectBoard::install(console);
        // The console keeps no tabs: a read answers with an empty object, and the write below is
        // accepted without being stored.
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
        // The store gets plain pointers to the clock and the session, so both must outlive it.
        store = std::make_unique<RelayStore>(vault, &clock, &session);
        workspace = std::make_unique<Workspace>(store.get(), preferences.get(), notifier.get());
    }
    ~WorkspaceFixture()
    {
        // Answers still on their way over loopback land now, before the store they report to goes;
        // the fake clock's advance below would otherwise time them out after it.
        QTest::qWait(100);
        // The workspace points to the store, so it has to go first.
        workspace.reset();
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Goes past both session timeouts, 15 and 45 seconds, so anything still waiting on the
        // fake clock ends while the session exists.
        clock.advance(std::chrono::seconds(120));
        QCoreApplication::processEvents();
    }
    WorkspaceFixture(const WorkspaceFixture&) = delete;
    WorkspaceFixture& operator=(const WorkspaceFixture&) = delete;

    // Changes only the console's board. The store learns of the project at its next read, so call
    // refresh() afterwards.
    void addProject(const QString& id, const QString& name, bool archived = false)
    {
        console::ProjectBoard::Project p;
        p.project = console::ProjectBoard::projectJson(id, name, archived);
        p.folders = console::ProjectBoard::builtinFolders();
        board->projects.append(p);
    }
    void refresh() { test::await(store->refresh()); }

    // Matches the whole path, not a prefix, and returns the requests in the order the console
    // recorded them.
    QList<console::RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const
    {
        QList<console::RecordedRequest> out;
        for (const console::RecordedRequest& r : console.requests())
            if (r.method == method && QString::fromUtf8(r.rawPath) == path)
                out.append(r);
        return out;
    }

    // The order of the members matters: they are destroyed from the bottom up, so the console and
    // the clock outlast what uses them.
    console::TestConsole console;
    quint16 port = 0;
    std::shared_ptr<console::ProjectBoard> board;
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
