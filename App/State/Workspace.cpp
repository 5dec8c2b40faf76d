/*
 * Opens chats as tabs and ties the tab list, the restore, the project lists and the shared tab
 * sets together. An open looks the chat up in the store, adds its tab, takes it off the restore's
 * waiting list and saves; the save in turn publishes the tab set. A sign-out may happen during an
 * await, so the sign-in is noted before it and compared after it. Sign-out itself empties the
 * parts in a fixed order through one method.
 */
#include "App/State/Workspace.h"

#include "App/State/Notifier.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

// The callbacks given to the members reach the workspace and its later members: the restore's one
// uses m_sets, which is built last, so none may run before construction ends.
Workspace::Workspace(RelayStore* store, Preferences* preferences, Notifier* notifier, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_notifier(notifier ? notifier : Notifier::shared())
    , m_tabs(store, m_notifier)
    , m_restore(this, preferences, [this] { m_sets.publishTabs(); })
    , m_lists(store, &m_tabs,
              [this](const RelaySession& session, const QString& projectName, std::optional<QString> title) {
                  openTab(session, projectName, std::move(title));
              })
    , m_sets(store, &m_restore)
{
    connect(&m_tabs, &WorkspaceTabs::saveWanted, this, [this] { m_restore.save(); });
    connect(&m_tabs, &WorkspaceTabs::activeChosen, this, [this] { m_restore.userChose(); });
    connect(&m_tabs, &WorkspaceTabs::tabsChanged, this, &Workspace::tabsChanged);
    connect(&m_tabs, &WorkspaceTabs::restoringChanged, this, &Workspace::restoringChanged);
    connect(&m_tabs, &WorkspaceTabs::activeIdChanged, this, &Workspace::activeIdChanged);
    connect(&m_tabs, &WorkspaceTabs::taskChanged, this, &Workspace::taskChanged);
    connect(&m_lists, &ProjectLists::foldersChanged, this, &Workspace::foldersChanged);
    connect(&m_lists, &ProjectLists::chatsChanged, this, &Workspace::chatsChanged);
    connect(&m_lists, &ProjectLists::tasksChanged, this, &Workspace::tasksChanged);
    connect(&m_lists, &ProjectLists::lastErrorChanged, this, &Workspace::lastErrorChanged);
    connect(&m_sets, &TabSets::otherSetsChanged, this, &Workspace::otherSetsChanged);
    connect(&m_sets, &TabSets::announcedChanged, this, &Workspace::announcedChanged);
    // The console refused the token: the tabs go, the saved list stays for the next sign-in.
    connect(m_store, &RelayStore::signedOutOnExpiry, this, [this] { clear(true); });
    // Only coming online matters here. If a restore is still running, the retry is noted and
    // starts when that restore ends.
    connect(m_store, &RelayStore::connectionChanged, this, [this] {
        if (m_store->connection().isOnline())
            m_restore.consoleBack();
    });
}

Workspace::~Workspace()
{
    // Done before the members are destroyed, so a coroutine resumed during their teardown does not
    // take the workspace for living.
    m_life.release();
}

QList<Workspace::Saved> Workspace::openTabs() const
{
    QList<Saved> list;
    for (const Tab& tab : m_tabs.tabs())
        list.append(Saved{tab.id, tab.title});
    return list;
}

SessionController* Workspace::controller(const QString& id) const
{
    // Null for a chat without a tab. The tab keeps the controller, so the pointer must not be
    // relied on across an await in which the tab may close.
    const Tab* open = m_tabs.tab(id);
    return open ? open->controller.get() : nullptr;
}

QCoro::Task<bool> Workspace::openSession(QString id, std::optional<QString> title)
{
    auto openCall = open(std::move(id), std::move(title), std::nullopt, false);
    const Opened opened = co_await openCall;
    // False stands both for a chat that is gone and for one that could not be fetched.
    co_return opened == Opened::opened;
}

QCoro::Task<Workspace::Opened> Workspace::reopen(QString id, QString title, qsizetype at, bool quiet)
{
    return open(std::move(id), std::move(title), at, quiet);
}

QCoro::Task<Workspace::Opened> Workspace::open(QString id, std::optional<QString> title, std::optional<qsizetype> at,
                                               bool quiet)
{
    if (m_tabs.isOpen(id)) {
        if (!quiet)
            setActiveId(id);
        co_return Opened::opened;
    }
    const LifeGuard::Watch alive = m_life.watch();
    const WorkspaceRestore::SignIn signIn = m_restore.signIn();
    auto findSessionCall = m_store->findSession(id);
    const RelayStore::SessionLookup found = co_await findSessionCall;
    // The answer belongs to the sign-in that asked; after a sign-out it must not put a tab into
    // the emptied workspace.
    if (!alive || signIn != m_restore.signIn())
        co_return Opened::failed;
    // A chat that is gone also leaves the waiting list and is not tried again. A failed lookup
    // leaves it there for a later retry.
    if (found.outcome == RelayStore::SessionLookup::Outcome::gone) {
        if (m_restore.forget(id))
            save();
        co_return Opened::gone;
    }
    if (!found.session)
        co_return Opened::failed;
    // The console answers again: what it could not be asked for at start may open now.
    if (!quiet)
        m_restore.retryUnreached();
    // Another open of the same chat may have made its tab meanwhile.
    if (m_tabs.isOpen(id)) {
        if (!quiet && !restoring())
            setActiveId(id);
        co_return Opened::opened;
    }
    const RelaySession& session = *found.session;
    // A chat still waiting to come back keeps the title it was saved under.
    if (!hasText(title))
        if (std::optional<QString> waiting = m_restore.waitingTitle(id))
            title = std::move(waiting);
    // The session's own title wins, then the caller's, then the saved one. With an empty session
    // title, no title from the caller and "Plan" saved, the tab is called "Plan".
    const std::optional<QString> tabTitle = hasText(session.title) ? session.title : title;
    const std::optional<RelayProject> owner = project(session.projectId);
    addTab(session, owner ? owner->name : QString(), tabTitle, at, quiet);
    // addTab reports nothing and may add no tab, so the outcome is read from the tab list.
    co_return m_tabs.isOpen(id) ? Opened::opened : Opened::failed;
}

void Workspace::openTab(const RelaySession& session, const QString& projectName, std::optional<QString> title)
{
    addTab(session, projectName, std::move(title), std::nullopt, false);
}

void Workspace::addTab(const RelaySession& session, const QString& projectName, std::optional<QString> title,
                       std::optional<qsizetype> at, bool quiet)
{
    // During a restore or a takeover of tabs nothing is activated here; whoever runs it picks the
    // front tab.
    const bool focus = !quiet && !restoring();
    // At most one tab per chat, whoever asks.
    if (m_tabs.isOpen(session.id)) {
        if (focus)
            setActiveId(session.id);
        return;
    }
    if (!m_tabs.add(session, projectName, std::move(title), at))
        return;
    // Open now, it is an ordinary tab: closing it must not leave it waiting to come back.
    const bool wasSavedActive = m_restore.waitsAsActive(session.id);
    // The tab is open by now, so this ends the wait for the chat but leaves the saved active id in
    // place.
    m_restore.forget(session.id);
    if (focus || (quiet && wasSavedActive))
        setActiveId(session.id);
    save();
}

QString Workspace::projectName(const Tab& tab) const
{
    // The project's current name comes first, so a rename shows at once; then the name the tab was
    // opened with, then the project id.
    const std::optional<RelayProject> current = project(tab.projectId);
    if (current && !current->name.isEmpty())
        return current->name;
    return tab.projectName.isEmpty() ? tab.projectId : tab.projectName;
}

void Workspace::clear(bool keepSaved)
{
    // The emptying is passed in because the restore must first decide whether saves made during it
    // may write: they may not when the saved list is kept.
    m_restore.signOut(keepSaved, [this] {
        m_tabs.closeAll();
        setActiveId(std::nullopt);
        m_lists.clear();
    });
    // Without this, a list kept over an expired sign-in would equal the announced one after the
    // next restore and would not be published.
    m_sets.clear();
    if (m_notifier)
        m_notifier->withdrawAll();
}

void Workspace::reset()
{
    clear(false);
}

QCoro::Task<int> Workspace::takeTabs(QString kind)
{
    const LifeGuard::Watch alive = m_life.watch();
    const WorkspaceRestore::SignIn signIn = m_restore.signIn();
    auto setCall = m_sets.setOf(std::move(kind));
    const std::optional<QList<QString>> ids = co_await setCall;
    if (!alive || !ids)
        co_return 0;
    int count = 0;
    // Keeps the chats opened below from coming to the front one after another.
    setRestoring(true);
    for (const QString& id : *ids) {
        if (m_tabs.isOpen(id))
            continue;
        auto openCall = open(id, std::nullopt, std::nullopt, false);
        const Opened opened = co_await openCall;
        if (!alive)
            co_return count;
        // Leaves the loop instead of returning, so that restoring is still switched off below.
        if (signIn != m_restore.signIn())
            break;
        // Counts new tabs only: for a set of a, b and c with a already open and c gone, the result
        // is 1.
        count += opened == Opened::opened;
    }
    setRestoring(false);
    // The other device's first tab comes to the front, even if it was open here before.
    if (!ids->isEmpty() && m_tabs.isOpen(ids->first()))
        setActiveId(ids->first());
    co_return count;
}

} // namespace zuvex
