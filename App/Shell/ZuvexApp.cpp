#include "App/Shell/ZuvexApp.h"

#include "App/Kit/KeepFocus.h"
#include "App/Projects/ExplorerWindow.h"
#include "App/Shell/AppCommands.h"
#include "App/Shell/AppDelegate.h"
#include "App/Shell/AppNotifications.h"
#include "App/Shell/AppWindow.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Settings/UpdateAlerts.h"
#include "App/Settings/Updater.h"
#include "App/Shell/RootView.h"
#include "App/Shell/SettingsSections.h"
#include "App/State/KeychainVault.h"
#include "App/State/NotificationRouter.h"
#include "App/State/Notifier.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Apart.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Runs its work once, after the watched window's first frame has been painted: the paint of an
// expose is done when the event returns, so the work is queued behind it.
class AfterFirstFrame final : public QObject
{
public:
    AfterFirstFrame(QWindow* window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && m_work) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this, work = std::move(m_work)] {
                work();
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

ZuvexApp::ZuvexApp(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_delegate(std::make_unique<AppDelegate>(m_services.notifier, m_services.router)),
      m_store(std::make_unique<RelayStore>(RelayStore::LoadLater{}, m_services.vault, m_services.clock)),
      m_workspace(std::make_unique<Workspace>(m_store.get(), m_services.preferences, m_services.notifier))
{
    returnFreedMemoryPromptly();
    qApp->installEventFilter(new TabFollowsLayout(this));
    if (NotificationRouter* router = m_services.router) {
        // Only responses to notifications this process posted reach the router's signals.
        connect(router, &NotificationRouter::activationRequested, this, &ZuvexApp::showWindow);
        connect(router, &NotificationRouter::openSessionRequested, this, [this](const QString& id) {
            m_services.center->post(AppNotifications::openSession, {{u"sessionId"_s, id}});
        });
        connect(router, &NotificationRouter::openReportRequested, this, [this](const QString& id) {
            m_services.center->post(AppNotifications::openReport, {{u"reportId"_s, id}});
        });
    }
    if (m_services.updater)
        m_updateAlerts = std::make_unique<UpdateAlerts>(m_services.updater);
    m_delegate->didFinishLaunching();
}

ZuvexApp::~ZuvexApp()
{
    delete m_settings;
    // A closing explorer takes itself out of the list; the copy keeps the walk valid.
    const QHash<QString, QPointer<ExplorerWindow>> explorers = m_explorers;
    for (const QPointer<ExplorerWindow>& explorer : explorers)
        delete explorer.data();
    delete m_window;
    m_workspace.reset();
    m_store.reset();
    // The chats stopped above end from the event loop: a socket's last wake-up ends its receive
    // loop, which lets the socket and its connection go, and the updates' consumer ends likewise.
    // At quit the loop has already stopped, so their last turns run here, or never.
    for (int turn = 0; turn < closingTurns; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

ShellContext ZuvexApp::context() const
{
    return ShellContext{m_store.get(), m_workspace.get(), m_services.preferences, m_services.center,
                        m_services.clock, m_services.notifier, m_services.updater};
}

void ZuvexApp::showWindow()
{
    if (!m_window) {
        m_window = new AppWindow(context());
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &AppWindow::settingsRequested, this, &ZuvexApp::showSettings);
        connect(m_window, &AppWindow::explorerRequested, this, &ZuvexApp::showExplorer);
        connect(m_window->commands(), &AppCommands::quitRequested, this, &ZuvexApp::quit);
        if (m_settings)
            carryCommands(m_settings);
        for (const QPointer<ExplorerWindow>& explorer : std::as_const(m_explorers))
            carryCommands(explorer);
    }
    m_window->bringToFront();
    readSavedAfterFirstFrame();
}

void ZuvexApp::readSavedAfterFirstFrame()
{
    if (m_firstFrameWatched)
        return;
    m_firstFrameWatched = true;
    // The keychain can take tens of milliseconds to answer (libsecret over D-Bus, or the keyring
    // starting), and as long as the user likes when it waits for its unlock: the window is on
    // screen first and stays live, and the root chooses its screen after the read.
    auto work = [this] {
        // The expose and the fallback both come; the first does the work.
        if (m_store->hasLoadedSaved() || m_readingSaved)
            return;
        m_readingSaved = true;
        QCoro::Task<void> reading = readSaved(QPointer<ZuvexApp>(this));
    };
    QTimer::singleShot(savedReadFallback, this, work);
    if (QWindow* handle = m_window->windowHandle())
        new AfterFirstFrame(handle, work);
}

QCoro::Task<void> ZuvexApp::readSaved(QPointer<ZuvexApp> self)
{
    std::optional<QString> failure;
    if (const auto keychain = std::dynamic_pointer_cast<KeychainVault>(self->m_services.vault)) {
        // The keychain's answer is kept by the vault for the store's read below.
        auto reading = keychain->readWithoutBlocking();
        failure = co_await reading;
        if (!self)
            co_return;
    }
    self->m_store->loadSaved();
    // The reason the saved sign-in is missing is what the pairing screen shows.
    if (failure && !self->m_store->isPaired())
        self->m_store->handle(std::runtime_error(failure->toStdString()));
    self->m_readingSaved = false;
    Q_EMIT self->firstFrameShown();
}

SettingsWindow* ZuvexApp::settingsWindow() const
{
    return m_settings;
}

void ZuvexApp::showSettings()
{
    if (!m_settings) {
        // Closing ends the window's life: its sections are made anew at the next opening.
        m_settings = new SettingsWindow(m_store.get(), m_services.preferences);
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
        registerSettingsSections(*m_settings, context());
        carryCommands(m_settings);
    }
    if (m_settings->isMinimized())
        m_settings->showNormal();
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void ZuvexApp::showExplorer(const QString& projectId)
{
    QPointer<ExplorerWindow>& window = m_explorers[projectId];
    if (!window) {
        window = new ExplorerWindow(m_store.get(), projectId);
        window->setAttribute(Qt::WA_DeleteOnClose);
        connect(window, &QObject::destroyed, this, [this, projectId] { m_explorers.remove(projectId); });
        carryCommands(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

ExplorerWindow* ZuvexApp::explorer(const QString& projectId) const
{
    return m_explorers.value(projectId).data();
}

void ZuvexApp::carryCommands(QWidget* window)
{
    if (window && m_window)
        window->addActions(m_window->commands()->applicationActions());
}

void ZuvexApp::quit()
{
    // Every window closes as its close button would (frames kept, chats' drafts saved); the
    // last one closing ends the application.
    QApplication::closeAllWindows();
}

void ZuvexApp::wake()
{
    if (m_window)
        m_window->root()->wake();
}

} // namespace zuvex
