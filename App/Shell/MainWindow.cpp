/*
 * Lays out the toolbar over a split of sidebar and work area, and runs the two longer jobs, a
 * refresh and a new chat. Buttons and posted notifications lead into the public methods; the two
 * that need waiting hand over to static coroutines. The coroutines take QPointers and copies
 * instead of this, because the window may be destroyed while they wait, and they test the window's
 * pointer again after a wait. m_refreshing keeps a second refresh from starting, and m_life cuts
 * short the closing pause.
 */
#include "App/Shell/MainWindow.h"

#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"
#include "App/Projects/ProjectsList.h"
#include "App/Projects/Sidebar.h"
#include "App/Shell/AppNotifications.h"
#include "App/Shell/Lockup.h"
#include "App/Shell/MainWindowLogic.h"
#include "App/Shell/RefreshButton.h"
#include "App/Shell/ToolbarBadges.h"
#include "App/Shell/WorkArea.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

MainWindow::MainWindow(ShellContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_toolbar(new QWidget(this)), m_logo(new Lockup(m_toolbar)),
      m_leading(new QHBoxLayout), m_trailing(new QHBoxLayout), m_refresh(new RefreshButton(m_toolbar)),
      m_files(new SymbolButton(symbolGlyph(u"tray"), u"Передаточная папка: файлы для агента и от него"_s, 28, m_toolbar)),
      m_settings(new SymbolButton(symbolGlyph(u"gearshape"), u"Настройки  Ctrl+,"_s, 28, m_toolbar)),
      m_split(new QSplitter(Qt::Horizontal, this)),
      m_sidebar(new Sidebar(context.store, context.workspace, m_split)),
      m_work(new WorkArea(context, m_split))
{
    setObjectName(u"mainWindow"_s);
    m_toolbar->setObjectName(u"toolbar"_s);
    m_sidebar->setObjectName(u"sidebar"_s);
    m_files->setObjectName(u"filesButton"_s);
    m_settings->setObjectName(u"settingsButton"_s);
    m_files->setAccessibleName(u"Передаточная папка"_s);
    m_settings->setAccessibleName(u"Настройки"_s);

    auto* bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(0, 6, 8, 6);
    bar->setSpacing(0);
    bar->addSpacing(12);
    bar->addWidget(m_logo);
    bar->addSpacing(12);
    m_leading->setContentsMargins(10, 0, 10, 0);
    bar->addLayout(m_leading);
    bar->addStretch(1);
    m_trailing->setContentsMargins(0, 0, 0, 0);
    // Each badge brings its own room on either side.
    m_trailing->setSpacing(0);
    bar->addLayout(m_trailing);
    bar->addSpacing(6);
    bar->addWidget(m_refresh);
    bar->addWidget(m_files);
    bar->addWidget(m_settings);

    // The sidebar holds the projects navigator; it is 260 to 380 points wide, 300 at first.
    m_sidebar->setMinimumWidth(260);
    m_sidebar->setMaximumWidth(380);
    // The order sets the indexes used below: 0 is the sidebar, which keeps its width on a resize,
    // and 1 the work area, which takes the extra.
    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_work);
    m_split->setChildrenCollapsible(false);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // 300 + 880 = 1180, the default width of AppWindow; the splitter shares out any other width
    // from these.
    m_split->setSizes({300, 880});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);
    layout->addWidget(m_split, 1);

    connect(m_sidebar, &Sidebar::explorerRequested, this, &MainWindow::explorerRequested);
    connect(m_refresh, &QAbstractButton::clicked, this, &MainWindow::refresh);
    // The section is stored before the window is asked for; the gear button leaves the stored
    // section as it was.
    connect(m_files, &QAbstractButton::clicked, this, [this] { showSettings(u"files"_s); });
    connect(m_settings, &QAbstractButton::clicked, this, &MainWindow::settingsRequested);
    connect(m_context.center, &AppNotifications::posted, this, [this](const QString& name, const QVariantMap&) {
        if (name == AppNotifications::newTab)
            newChat();
        else if (name == AppNotifications::showProjects)
            showProjects();
    });
    new ToolbarBadges(this, m_context);
}

MainWindow::~MainWindow()
{
    // A refresh's last wait ends now; the task finds the window gone and stops.
    m_life.cancel();
}

bool MainWindow::sidebarShown() const
{
    // Asks whether the sidebar would show if this window did: isVisible() would say no while the
    // window is still hidden.
    return m_sidebar->isVisibleTo(const_cast<MainWindow*>(this));
}

void MainWindow::setRefreshing(bool value)
{
    // The signal marks a change, so setting the same value again stays silent.
    if (m_refreshing == value)
        return;
    m_refreshing = value;
    m_refresh->setSpinning(value);
    Q_EMIT refreshingChanged(value);
}

void MainWindow::refresh()
{
    if (m_refreshing)
        return;
    setRefreshing(true);
    // QCoro starts the task at once, and it runs on after this handle is destroyed.
    QCoro::Task<void> task = runRefresh(QPointer<MainWindow>(this), m_life);
}

QCoro::Task<void> MainWindow::runRefresh(QPointer<MainWindow> self, CancellationToken token)
{
    // These are read before the first wait, while the window surely exists; afterwards self may be
    // null.
    QPointer<RelayStore> store = self->m_context.store;
    QPointer<Workspace> workspace = self->m_context.workspace;
    Clock* clock = self->m_context.clock;
    QCoro::Task<void> refreshing = store->refresh();
    co_await refreshing;
    // The path is read after the store's refresh, as it stands then; only project pages load.
    QList<QString> projects;
    if (self)
        for (const ProjectRoute& route : self->m_sidebar->path())
            if (route.kind == ProjectRoute::Kind::project)
                projects.append(route.projectId);
    // The projects load one after another. The workspace can go during any of these waits, so it
    // is tested before each load.
    for (const QString& id : projects) {
        if (!workspace)
            break;
        QCoro::Task<void> load = workspace->load(id);
        co_await load;
    }
    // Without the window there is no symbol left to turn, so the pause is skipped.
    if (self && !token.isCancelled()) {
        // The symbol keeps turning a moment after the work.
        QCoro::Task<bool> wait = sleepFor(clock, 400ms, token);
        co_await wait;
    }
    // Tested again because the pause is one more chance for the window to go.
    if (self)
        self->setRefreshing(false);
}

void MainWindow::showProjects()
{
    m_sidebar->setVisible(true);
    m_sidebar->popToRoot();
}

void MainWindow::showSettings(const QString& section)
{
    m_context.preferences->setString(settingsSectionKey, section);
    Q_EMIT settingsRequested();
}

void MainWindow::newChat()
{
    Workspace* workspace = m_context.workspace;
    const std::optional<QString> id = MainWindowLogic::newChatProject(
        workspace->tabs(), workspace->activeId(), MainWindowLogic::pathProject(m_sidebar->path()));
    // When the workspace does not know the active tab's project, the sidebar's project is not
    // tried: the projects are shown instead.
    const std::optional<RelayProject> project = id ? workspace->project(*id) : std::nullopt;
    if (!project) {
        showProjects();
        return;
    }
    QCoro::Task<void> task =
        runNewChat(QPointer<MainWindow>(this), QPointer<Workspace>(workspace), project->id, project->name);
}

QCoro::Task<void> MainWindow::runNewChat(QPointer<MainWindow> self, QPointer<Workspace> workspace, QString projectId,
                                         QString projectName)
{
    QPointer<RelayStore> store = workspace->store();
    QCoro::Task<std::optional<RelaySession>> creating = store->createSession(projectId);
    const std::optional<RelaySession> session = co_await creating;
    // Without a session no tab opens. The tab needs the workspace but not this window, so self is
    // tested just for the signal.
    if (!session || !workspace)
        co_return;
    workspace->openTab(*session, projectName, u"Новый чат"_s);
    if (self)
        Q_EMIT self->chatCreated(session->id);
    // The tab is open by now and does not wait for this load.
    QCoro::Task<void> load = workspace->load(projectId);
    co_await load;
}

} // namespace zuvex
