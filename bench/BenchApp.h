#pragma once

// The whole application as the benchmarks of it run it: its services in memory, against a
// console at an address of its own, and an event loop that waits for what it awaits instead of
// spinning, so that the CPU it takes is the application's.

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
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace zuvex::bench {

//! Offscreen unless a display is there.
inline void offscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

//! Runs the event loop until `done()` holds or `timeoutMs` have passed; false on the timeout.
//! Between events the thread sleeps, as in the application's own loop.
inline bool runUntil(const std::function<bool()>& done, qint64 timeoutMs)
{
    QElapsedTimer since;
    since.start();
    // A wake-up now and then, so that the time limit is seen while nothing else happens.
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (since.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

//! Runs the event loop for `ms` milliseconds, sleeping between events.
inline void runFor(int ms)
{
    QElapsedTimer spent;
    spent.start();
    runUntil([&spent, ms] { return spent.elapsed() >= ms; }, ms + 1000);
}

//! The first step of a benchmark's main, before the console forks: each figure shows when it is
//! known, also through a pipe, and the window goes offscreen unless a display is there.
inline void prepareProcess()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    offscreenWithoutDisplay();
}

//! Opens in a tab of its own the chat the console lists as `json` (its id, project and title).
inline void openChat(Workspace& workspace, const QJsonObject& json)
{
    RelaySession session;
    session.id = json.value(QStringLiteral("id")).toString();
    session.projectId = json.value(QStringLiteral("projectId")).toString();
    session.title = json.value(QStringLiteral("title")).toString();
    workspace.openTab(session, QStringLiteral("Зувекс"), session.title);
}

//! The application with in-memory preferences, keychain and notifications, signed in to the
//! console at `baseUrl`. Made after the QApplication; `prepare` may fill the preferences first.
class BenchApp
{
public:
    explicit BenchApp(const QString& baseUrl, const std::function<void(Preferences&)>& prepare = {})
        : m_preferences(Preferences::inMemory())
    {
        if (prepare)
            prepare(*m_preferences);
        Theme::setPreferences(m_preferences.get());
        m_system = std::make_unique<SystemAppearance>(QDBusConnection::sessionBus(), true);
        m_look = std::make_unique<Look>(m_preferences.get(), m_system.get());
        m_look->apply();
        m_notifier = std::make_unique<Notifier>(&m_notificationCenter, m_preferences.get());
        m_vault = std::make_shared<MemoryVault>(
            RelayCredentials{*RelayEndpoint::fromAddress(baseUrl), QStringLiteral("tok-bench"),
                             QStringLiteral("dev-bench")});
        m_app = std::make_unique<ZuvexApp>(ZuvexApp::Services{m_vault, m_preferences.get(), m_notifier.get(), nullptr,
                                                              &m_center, Clock::system()});
    }
    ~BenchApp() { m_app.reset(); }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    ZuvexApp* app() const { return m_app.get(); }
    Workspace* workspace() const { return m_app->workspace(); }
    const std::shared_ptr<MemoryVault>& vault() const { return m_vault; }
    //! Shows the window and waits until the saved credentials are read (the tabs need them).
    void showAndSignIn()
    {
        m_app->showWindow();
        runUntil([this] { return m_app->store()->hasLoadedSaved(); }, 60'000);
    }
    //! Ends the application, leaving the services.
    void quit() { m_app.reset(); }

private:
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SystemAppearance> m_system;
    std::unique_ptr<Look> m_look;
    MemoryNotificationCenter m_notificationCenter;
    std::unique_ptr<Notifier> m_notifier;
    AppNotifications m_center;
    std::shared_ptr<MemoryVault> m_vault;
    std::unique_ptr<ZuvexApp> m_app;
};

} // namespace zuvex::bench
