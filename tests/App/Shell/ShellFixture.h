#pragma once

#include "App/Kit/Theme.h"
#include "App/Platform/NotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "App/Shell/AppNotifications.h"
#include "App/Settings/Updater.h"
#include "App/Shell/ShellContext.h"
#include "App/State/Notifier.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/TestSupport.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/DemoConsole.h"
#include "tools/console/ProjectBoard.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace zuvex::test {

//! A store and a workspace over the test console serving the scripted chat, paired or not, with
//! in-memory preferences and notifications, an in-process centre of its own and one fake clock.
//! With `demoBoard` the console's projects are the demo board's, with folders and saved chats;
//! with `demo` the console is the whole demo console, its agent taking its steps back to back.
//! `widget` holds the screen under test; it goes first when the fixture ends.
struct ShellFixture
{
    explicit ShellFixture(bool paired = true, bool demoBoard = false, bool demo = false)
    {
        using namespace Qt::StringLiterals;
        port = console.start();
        Q_ASSERT(port != 0);
        if (demo) {
            demoConsole = console::DemoConsole::install(console, {QString(), {0, 0, 14}});
            board = demoConsole->board;
        } else {
            console::ScriptedChat::install(console);
            console::AuthRoutes::install(console);
        }
        if (demoBoard && !demo) {
            board = console::ProjectBoard::install(console);
            board->loadDemo();
        }
        vault = std::make_shared<MemoryVault>(
            paired ? std::optional<RelayCredentials>(
                         RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s})
                   : std::nullopt);
        preferences = Preferences::inMemory();
        Theme::setPreferences(preferences.get());
        notificationCenter = std::make_unique<MemoryNotificationCenter>();
        notifier = std::make_unique<Notifier>(notificationCenter.get(), preferences.get());
        store = std::make_unique<RelayStore>(vault, &clock, &urlSession);
        workspace = std::make_unique<Workspace>(store.get(), preferences.get(), notifier.get());
        updater = std::make_unique<Updater>(BuildInfo{u"1.4"_s, u"27"_s, QString()}, preferences.get(),
                                            urlSession.manager(), &clock);
    }
    ~ShellFixture()
    {
        widget.reset();
        updater.reset();
        // Answers still on their way over loopback land before the store they report to goes,
        // and before the clock jumps below: the jump times out a request whose answer is already
        // queued, and Qt then hands that answer to the aborted reply, warning of a second error.
        // Bounded: a request the console never answers is still ended by the jump.
        static_cast<void>(QTest::qWaitFor([this] { return !requestRunning(); }, 5000));
        workspace.reset();
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        clock.advance(std::chrono::seconds(120));
        QCoreApplication::processEvents();
        Theme::setPreferences(nullptr);
    }
    //! Whether a request of the fixture's session still waits for its answer.
    bool requestRunning() const
    {
        const QList<QNetworkReply*> replies = urlSession.manager()->findChildren<QNetworkReply*>();
        return std::any_of(replies.cbegin(), replies.cend(), [](const QNetworkReply* r) { return r->isRunning(); });
    }
    ShellFixture(const ShellFixture&) = delete;
    ShellFixture& operator=(const ShellFixture&) = delete;

    ShellContext context()
    {
        return ShellContext{store.get(), workspace.get(), preferences.get(), &center, &clock, notifier.get(), updater.get()};
    }

    //! Gives the screen its palette and shows it.
    template<class W>
    W* show(std::unique_ptr<W> made, bool dark = true, QSize size = {1180, 760})
    {
        using namespace Qt::StringLiterals;
        W* raw = made.get();
        widget = std::move(made);
        test::useLook(dark ? Appearance::dark : Appearance::light);
        widget->setAutoFillBackground(true);
        widget->resize(size);
        widget->show();
        return raw;
    }

    //! A chat of the scripted project as the console would describe it.
    static RelaySession session(const QString& id, const QString& title)
    {
        RelaySession made;
        made.id = id;
        made.projectId = console::ScriptedChat::projectId;
        made.title = title;
        return made;
    }
    //! Opens tabs for the chats, in order; the last becomes active.
    void openTabs(const QList<std::pair<QString, QString>>& chats)
    {
        using namespace Qt::StringLiterals;
        for (const auto& [id, title] : chats)
            workspace->openTab(session(id, title), u"Зувекс"_s, title);
    }
    QStringList tabIds() const
    {
        QStringList ids;
        for (const Workspace::Tab& tab : workspace->tabs())
            ids.append(tab.id);
        return ids;
    }
    //! How many plain requests (socket upgrades aside) the console got for `method` and `path`.
    int requestCount(const QByteArray& method, const QByteArray& path) const
    {
        int n = 0;
        for (const console::RecordedRequest& request : console.requests())
            if (!request.webSocket && request.method == method && request.rawPath == path)
                ++n;
        return n;
    }
    //! Lets the event loop run until `done` holds or a few seconds pass.
    template<class F>
    bool until(F done)
    {
        return QTest::qWaitFor(done, 5000);
    }

    console::TestConsole console;
    quint16 port = 0;
    std::unique_ptr<console::DemoConsole> demoConsole;
    std::shared_ptr<console::ProjectBoard> board;
    FakeClock clock;
    UrlSession urlSession{{std::chrono::seconds(15), std::chrono::seconds(45)}, &clock};
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<MemoryNotificationCenter> notificationCenter;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<Updater> updater;
    AppNotifications center;
    std::unique_ptr<QWidget> widget;
};

} // namespace zuvex::test
