#pragma once

#include "App/Shell/ShellContext.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace zuvex {

class AppDelegate;
class AppNotifications;
class AppWindow;
class CredentialsVault;
class ExplorerWindow;
class NotificationRouter;
class Notifier;
class RelayStore;
class SettingsWindow;
class SleepWatch;
class UpdateAlerts;
class Updater;
class Workspace;

//! The application: the connection store and the workspace for the life of the process, the
//! main window, and the wiring of notifications, sleep and a second launch to them.
class ZuvexApp final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        std::shared_ptr<CredentialsVault> vault;
        Preferences* preferences = nullptr;
        Notifier* notifier = nullptr;
        NotificationRouter* router = nullptr; //!< may be null (no responses then)
        AppNotifications* center = nullptr;
        Clock* clock = Clock::system();
        Updater* updater = nullptr; //!< may be null (no update checks then)
    };

    explicit ZuvexApp(Services services, QObject* parent = nullptr);
    ~ZuvexApp() override;

    RelayStore* store() const { return m_store.get(); }
    Workspace* workspace() const { return m_workspace.get(); }
    AppWindow* window() const { return m_window; }
    //! The one settings window of the process, while it is open.
    SettingsWindow* settingsWindow() const;
    ShellContext context() const;

    //! Opens the main window, or brings it to the front. The saved credentials are read once the
    //! window's first frame is on screen (or after `savedReadFallback` at the latest, for a window
    //! that never comes on screen), without holding up the event loop; until the read is done the
    //! window shows its empty background, then the root's waiting screen.
    void showWindow();
    static constexpr int savedReadFallback = 500; // ms
    //! Opens the settings window at the stored section, or brings it to the front.
    void showSettings();
    //! The explorer window of the project: one per project id, brought to the front when open.
    void showExplorer(const QString& projectId);
    //! The open explorer window of the project, if any.
    ExplorerWindow* explorer(const QString& projectId) const;
    qsizetype explorerCount() const { return m_explorers.size(); }
    //! "Выход": closes every window, as closing the last one does, which ends the application.
    void quit();
    //! The machine woke from sleep.
    void wake();

Q_SIGNALS:
    //! The main window's first frame is on screen (or the fallback time has passed) and the
    //! saved credentials are read; work that can wait for the first screen follows.
    void firstFrameShown();

private:
    void readSavedAfterFirstFrame();
    static QCoro::Task<void> readSaved(QPointer<ZuvexApp> self);
    //! The main window's application-wide commands, in another window of the application.
    void carryCommands(QWidget* window);

    Services m_services;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<UpdateAlerts> m_updateAlerts;
    std::unique_ptr<RelayStore> m_store;
    std::unique_ptr<Workspace> m_workspace;
    QPointer<AppWindow> m_window;
    QPointer<SettingsWindow> m_settings;
    QHash<QString, QPointer<ExplorerWindow>> m_explorers;
    //! How many rounds of posted work the end of the open chats takes at most.
    static constexpr int closingTurns = 8;

    bool m_firstFrameWatched = false;
    bool m_readingSaved = false;
};

} // namespace zuvex
