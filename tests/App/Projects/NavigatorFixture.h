#pragma once

// The store and the workspace of a signed-in device against the test console, whose project
// routes are the console board's.

#include "App/Kit/Theme.h"
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/Projects/Reorderable.h"
#include "App/State/Notifier.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/TestSupport.h"
#include "tools/console/ProjectBoard.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QJsonArray>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace zuvex::test {

struct NavigatorFixture
{
    NavigatorFixture()
    {
        port = console.start();
        Q_ASSERT(port != 0);
        console::ScriptedChat::install(console);
        board = console::ProjectBoard::install(console);
        console.route("GET", QStringLiteral("/api/workspace/tabs"),
                      [](const console::RecordedRequest&) { return console::Response::json(QJsonObject{}); });
        console.route("PUT", QStringLiteral("/api/workspace/tabs"), [](const console::RecordedRequest&) {
            return console::Response::json(QJsonObject{{QStringLiteral("ok"), true}});
        });
        vault = std::make_shared<MemoryVault>(
            RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), QStringLiteral("tok-1"),
                             QStringLiteral("dev-1")});
        preferences = Preferences::inMemory();
        center = std::make_unique<MemoryNotificationCenter>();
        notifier = std::make_unique<Notifier>(center.get(), preferences.get());
        store = std::make_unique<RelayStore>(vault, &clock, &session);
        workspace = std::make_unique<Workspace>(store.get(), preferences.get(), notifier.get());
    }
    ~NavigatorFixture()
    {
        Reorderable::setDragRunner({});
        // Answers still on their way over loopback land now, before the store they report to goes;
        // the fake clock's advance below would otherwise time them out after it.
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

    QList<console::RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const
    {
        QList<console::RecordedRequest> out;
        for (const console::RecordedRequest& r : console.requests())
            if (r.method == method && QString::fromUtf8(r.rawPath) == path)
                out.append(r);
        return out;
    }
    bool waitFor(const QByteArray& method, const QString& path)
    {
        return console
            .waitForRequest([&](const console::RecordedRequest& r) {
                return r.method == method && QString::fromUtf8(r.rawPath) == path;
            })
            .has_value();
    }
    QStringList storeOrder() const
    {
        QStringList out;
        for (const RelayProject& p : store->projects())
            out << p.id;
        return out;
    }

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

//! Presses on `source` and moves past the drag distance, as a user starting a drag does.
inline void startDrag(QWidget* source, QPoint from = {20, 10})
{
    QMouseEvent press(QEvent::MouseButtonPress, from, source->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(source, &press);
    const QPoint to = from + QPoint(0, QApplication::startDragDistance() + 4);
    QMouseEvent move(QEvent::MouseMove, to, source->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(source, &move);
}

//! Drag events over `target` at `at`, then a drop there when `drop`; whether the target took the
//! drop (or, without one, the entry).
inline bool dragOver(QWidget* target, const QMimeData* data, QPoint at, bool drop = true)
{
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!drop)
        return move.isAccepted();
    QDropEvent dropped(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

} // namespace zuvex::test
