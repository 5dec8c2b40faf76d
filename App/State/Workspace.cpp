#include "App/State/Workspace.h"

#include "App/Platform/Preferences.h"
#include "App/State/Notifier.h"
#include "ZuvexCore/Cabinet/TabsAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Support/Guarded.h"
#include "ZuvexCore/Support/Logging.h"
#include "ZuvexCore/Support/Observed.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Its outcome is not looked at: a failed send waits for the next change of the list.
QCoro::Task<void> sendTabs(std::shared_ptr<RelayAPI> client, QList<QString> ids)
{
    try {
        auto publishTabsCall = TabsAPI::publishTabs(*client, Workspace::deviceKind, std::move(ids));
        co_await publishTabsCall;
    } catch (...) {
        qCDebug(workspaceLog) << "workspace: publishing the tab set failed";
    }
}

} // namespace

Workspace::Workspace(RelayStore* store, Preferences* preferences, Notifier* notifier, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_preferences(preferences)
    , m_notifier(notifier ? notifier : Notifier::shared())
{
    linkNotifier();
    // The console refused the token: the tabs go, the saved list stays for the next sign-in.
    QObject::connect(m_store, &RelayStore::signedOutOnExpiry, this, [this] { clear(true); });
    QObject::connect(m_store, &RelayStore::connectionChanged, this, [this] {
        if (!m_store->connection().isOnline())
            return;
        if (m_restore->running)
            m_restore->retryWanted = true; // the restore retries what it could not reach once it ends
        else
            retryUnreached();
    });
}

Workspace::~Workspace()
{
    m_life.release();
    if (m_notifier)
        m_notifier->setRouterWorkspace({});
    for (const Tab& tab : std::as_const(m_tabs))
        tab.controller->stop();
}

void Workspace::linkNotifier()
{
    if (!m_notifier)
        return;
    m_notifier->setRouterWorkspace([this](const QString& sessionId) -> std::optional<QString> {
        if (const Tab* open = tab(sessionId))
            return open->projectId;
        return std::nullopt;
    });
}

QList<Workspace::Saved> Workspace::unreached() const
{
    QList<Saved> list;
    for (const Unreached& entry : m_restore->unreached)
        list.append(entry.saved);
    return list;
}

qsizetype Workspace::indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].id == id)
            return i;
    return -1;
}

const Workspace::Tab* Workspace::tab(const QString& id) const
{
    const qsizetype i = indexOf(id);
    return i < 0 ? nullptr : &m_tabs[i];
}

std::function<bool()> Workspace::stillOn(std::shared_ptr<RelayAPI> client) const
{
    return [this, alive = m_life.watch(), signIn = m_restore, client = std::move(client)] {
        return alive && signIn == m_restore && m_store->api() == client;
    };
}

// ---- setters

void Workspace::setTabs(QList<Tab> tabs)
{
    m_tabs = std::move(tabs);
    Q_EMIT tabsChanged();
}

void Workspace::setRestoring(bool value)
{
    const bool was = restoring();
    m_restoring += value ? 1 : -1;
    if (was != restoring())
        Q_EMIT restoringChanged();
}

void Workspace::setActiveId(std::optional<QString> id)
{
    // The user's own choice replaces the saved one that waits to come back.
    m_restore->savedActive.reset();
    assignActive(std::move(id));
}

void Workspace::assignActive(std::optional<QString> id)
{
    const bool changed = m_activeId != id;
    m_activeId = std::move(id);
    if (m_notifier)
        m_notifier->setVisibleSessionId(m_activeId);
    if (changed)
        Q_EMIT activeIdChanged();
    save();
}

void Workspace::setTask(std::optional<TaskRef> task)
{
    m_task = std::move(task);
    Q_EMIT taskChanged();
}

void Workspace::setLastError(std::optional<QString> value)
{
    if (replaceValue(m_lastError, std::move(value)))
        Q_EMIT lastErrorChanged();
}

void Workspace::setFolders(QMap<QString, QList<ChatFolder>> value)
{
    if (replaceValue(m_folders, std::move(value)))
        Q_EMIT foldersChanged();
}

void Workspace::setChats(QMap<QString, QList<ChatSummary>> value)
{
    if (replaceValue(m_chats, std::move(value)))
        Q_EMIT chatsChanged();
}

void Workspace::setTasks(QMap<QString, QList<ProjectTask>> value)
{
    if (replaceValue(m_tasks, std::move(value)))
        Q_EMIT tasksChanged();
}

void Workspace::setOtherSets(QList<OtherSet> value)
{
    if (replaceValue(m_otherSets, std::move(value)))
        Q_EMIT otherSetsChanged();
}

void Workspace::setAnnounced(QList<QString> value)
{
    if (replaceValue(m_announced, std::move(value)))
        Q_EMIT announcedChanged();
}

// ---- tabs

QCoro::Task<bool> Workspace::openSession(QString id, std::optional<QString> title)
{
    auto openCall = open(std::move(id), std::move(title), std::nullopt, false);
    const Opened opened = co_await openCall;
    co_return opened == Opened::opened;
}

QCoro::Task<Workspace::Opened> Workspace::open(QString id, std::optional<QString> title, std::optional<qsizetype> at,
                                               bool quiet)
{
    if (indexOf(id) >= 0) {
        if (!quiet)
            setActiveId(id);
        co_return Opened::opened;
    }
    const LifeGuard::Watch alive = m_life.watch();
    const std::shared_ptr<Restore> signIn = m_restore;
    auto findSessionCall = m_store->findSession(id);
    const RelayStore::SessionLookup found = co_await findSessionCall;
    if (!alive || signIn != m_restore)
        co_return Opened::failed;
    if (found.outcome == RelayStore::SessionLookup::Outcome::gone) {
        if (forgetUnreached(id))
            save();
        co_return Opened::gone;
    }
    if (!found.session)
        co_return Opened::failed;
    // The console answers again: what it could not be asked for at start may open now.
    if (!quiet)
        retryUnreached();
    // Another open of the same chat may have made its tab meanwhile.
    if (indexOf(id) >= 0) {
        if (!quiet && !restoring())
            setActiveId(id);
        co_return Opened::opened;
    }
    const RelaySession& session = *found.session;
    // A chat still waiting to come back keeps the title it was saved under.
    for (const Unreached& entry : std::as_const(m_restore->unreached))
        if (!hasText(title) && entry.saved.id == id)
            title = entry.saved.title;
    const std::optional<QString> tabTitle = hasText(session.title) ? session.title : title;
    const std::optional<RelayProject> owner = project(session.projectId);
    addTab(session, owner ? owner->name : QString(), tabTitle, at, quiet);
    co_return indexOf(id) >= 0 ? Opened::opened : Opened::failed;
}

void Workspace::openTab(const RelaySession& session, const QString& projectName, std::optional<QString> title)
{
    addTab(session, projectName, std::move(title), std::nullopt, false);
}

void Workspace::addTab(const RelaySession& session, const QString& projectName, std::optional<QString> title,
                       std::optional<qsizetype> at, bool quiet)
{
    const bool focus = !quiet && !restoring();
    // At most one tab per chat, whoever asks.
    if (indexOf(session.id) >= 0) {
        if (focus)
            setActiveId(session.id);
        return;
    }
    std::shared_ptr<SessionController> controller = m_store->makeController(session);
    if (!controller)
        return;
    const QPointer<Notifier> notifier = m_notifier;
    controller->setOnFinish([notifier](const SessionController::Finish& finish) {
        if (notifier)
            notifier->notifyFinished(finish);
    });
    controller->setOnAttention([notifier](const SessionController::Attention& attention) {
        if (notifier)
            notifier->notifyAttention(attention);
    });
    // A request that leaves the chat's pending ones is settled: its notification goes.
    SessionFeed* feed = controller->feed();
    auto settle = [notifier, feed, id = session.id] {
        if (!notifier)
            return;
        QSet<QString> pending;
        for (const PendingPermission& p : feed->pendingPermissions())
            pending.insert(p.requestId);
        if (feed->pendingQuestion())
            pending.insert(feed->pendingQuestion()->requestId);
        notifier->settle(id, pending);
    };
    connect(feed, &SessionFeed::pendingPermissionsChanged, this, settle);
    connect(feed, &SessionFeed::pendingQuestionChanged, this, settle);
    controller->start();

    QList<Tab> tabs = m_tabs;
    tabs.insert(std::clamp<qsizetype>(at.value_or(tabs.size()), 0, tabs.size()),
                Tab{session.id, std::move(controller), session.projectId, projectName,
                    hasText(title) ? *title : u"Разговор"_s});
    setTabs(std::move(tabs));
    // Open now, it is an ordinary tab: closing it must not leave it waiting to come back.
    const bool wasSavedActive = m_restore->savedActive == session.id;
    forgetUnreached(session.id);
    if (focus || (quiet && wasSavedActive))
        setActiveId(session.id);
    save();
}

void Workspace::clearTaskUnlessShowing(const QString& id)
{
    if (m_task && !m_task->task.chats.contains(id))
        setTask(std::nullopt);
}

void Workspace::close(const QString& tabId)
{
    const qsizetype index = indexOf(tabId);
    if (index < 0)
        return;
    QList<Tab> tabs = m_tabs;
    const Tab closed = tabs.takeAt(index);
    closed.controller->stop();
    setTabs(std::move(tabs));
    if (m_activeId == tabId) {
        std::optional<QString> next;
        if (!m_tabs.isEmpty())
            next = m_tabs[std::min(index, m_tabs.size() - 1)].id;
        setActiveId(std::move(next));
    }
    clearTaskUnlessShowing(m_activeId.value_or(QString()));
    save();
}

void Workspace::select(const QString& tabId)
{
    setActiveId(tabId);
    clearTaskUnlessShowing(tabId);
}

void Workspace::switchTab(int offset)
{
    if (m_tabs.isEmpty())
        return;
    const qsizetype count = m_tabs.size();
    const qsizetype current = m_activeId ? std::max<qsizetype>(indexOf(*m_activeId), 0) : 0;
    // The offset may exceed the count; the remainder keeps it in range either way.
    const qsizetype next = ((current + offset) % count + count) % count;
    select(m_tabs[next].id);
}

void Workspace::selectTab(qsizetype index)
{
    if (index >= 0 && index < m_tabs.size())
        select(m_tabs[index].id);
}

void Workspace::moveTab(const QString& draggedId, const QString& targetId, bool after)
{
    if (draggedId == targetId)
        return;
    const qsizetype from = indexOf(draggedId);
    if (from < 0 || indexOf(targetId) < 0)
        return;
    QList<Tab> tabs = m_tabs;
    Tab dragged = tabs.takeAt(from);
    qsizetype to = 0;
    while (tabs[to].id != targetId)
        ++to;
    to = std::min(to + (after ? 1 : 0), tabs.size());
    tabs.insert(to, std::move(dragged));
    setTabs(std::move(tabs));
    save();
}

void Workspace::renameTab(const QString& id, const QString& title)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    QList<Tab> tabs = m_tabs;
    tabs[index].title = title;
    setTabs(std::move(tabs));
    save();
}

QString Workspace::projectName(const Tab& tab) const
{
    const std::optional<RelayProject> current = project(tab.projectId);
    if (current && !current->name.isEmpty())
        return current->name;
    return tab.projectName.isEmpty() ? tab.projectId : tab.projectName;
}

void Workspace::clear(bool keepSaved)
{
    const QList<Tab> tabs = m_tabs;
    for (const Tab& tab : tabs)
        tab.controller->stop();
    const bool restored = m_restore->done;
    m_restore = std::make_shared<Restore>();
    // A reset saves and publishes the emptied list; after an expiry nothing may write the saved
    // list until the next sign-in restores it.
    m_restore->done = restored && !keepSaved;
    setTabs({});
    setActiveId(std::nullopt);
    setFolders({});
    setChats({});
    setTasks({});
    if (!keepSaved) {
        m_preferences->remove(m_savedKey);
        m_preferences->remove(m_savedKey + u".active"_s);
    }
    setAnnounced({});
    m_restore->done = false;
    if (m_notifier)
        m_notifier->withdrawAll();
}

void Workspace::reset()
{
    clear(false);
}

// ---- tab sets of other devices

void Workspace::publishTabs()
{
    QList<QString> ids;
    for (const Saved& s : savedList())
        ids.append(s.id);
    if (!m_restore->done || ids == m_announced)
        return;
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        return;
    setAnnounced(ids);
    const auto same = [&](const TabSetSend& send) { return send.client == client; };
    const auto waiting = std::find_if(m_tabSetsToSend.begin(), m_tabSetsToSend.end(), same);
    if (waiting != m_tabSetsToSend.end())
        waiting->ids = std::move(ids);
    else
        m_tabSetsToSend.append(TabSetSend{client, std::move(ids)});
    if (!m_sendingTabSets) {
        QCoro::Task<void> sending = sendTabSets();
    }
}

QCoro::Task<void> Workspace::sendTabSets()
{
    const LifeGuard::Watch alive = m_life.watch();
    m_sendingTabSets = true;
    while (alive && !m_tabSetsToSend.isEmpty()) {
        TabSetSend next = m_tabSetsToSend.takeFirst();
        QCoro::Task<void> sending = sendTabs(std::move(next.client), std::move(next.ids));
        co_await sending;
    }
    if (alive)
        m_sendingTabSets = false;
}

QCoro::Task<void> Workspace::loadOtherSets()
{
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        co_return;
    auto deviceTabsCall = guarded(TabsAPI::deviceTabs(*client), stillOn(client));
    const Guarded<QMap<QString, TabsAPI::DeviceTabs>> answer = co_await deviceTabsCall;
    if (!answer.succeeded())
        co_return;
    const QMap<QString, TabsAPI::DeviceTabs>& sets = answer.value();
    struct Entry
    {
        OtherSet set;
        double updatedAt;
    };
    QList<Entry> entries;
    for (auto it = sets.cbegin(); it != sets.cend(); ++it)
        if (it.key() != deviceKind && !it->ids.isEmpty())
            entries.append(Entry{OtherSet{it.key(), deviceName(it.key()), int(it->ids.size())}, it->updatedAt});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.updatedAt > b.updatedAt; });
    QList<OtherSet> list;
    for (const Entry& e : std::as_const(entries))
        list.append(e.set);
    setOtherSets(std::move(list));
}

QCoro::Task<int> Workspace::takeTabs(QString kind)
{
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        co_return 0;
    const LifeGuard::Watch alive = m_life.watch();
    const std::shared_ptr<Restore> signIn = m_restore;
    auto deviceTabsCall = guarded(TabsAPI::deviceTabs(*client), stillOn(client));
    const Guarded<QMap<QString, TabsAPI::DeviceTabs>> answer = co_await deviceTabsCall;
    if (!answer.succeeded())
        co_return 0;
    const QMap<QString, TabsAPI::DeviceTabs>& sets = answer.value();
    const auto found = sets.constFind(kind);
    if (found == sets.cend())
        co_return 0;
    const QList<QString> ids = found->ids;
    int count = 0;
    setRestoring(true);
    for (const QString& id : ids) {
        if (indexOf(id) >= 0)
            continue;
        auto openCall = open(id, std::nullopt, std::nullopt, false);
        const Opened opened = co_await openCall;
        if (!alive)
            co_return count;
        if (signIn != m_restore)
            break;
        count += opened == Opened::opened;
    }
    setRestoring(false);
    if (!ids.isEmpty() && indexOf(ids.first()) >= 0)
        setActiveId(ids.first());
    co_return count;
}

QString Workspace::deviceName(const QString& kind)
{
    static const QHash<QString, QString> names{
        {u"mac"_s, u"мака"_s},
        {u"iphone"_s, u"телефона"_s},
        {u"web"_s, u"браузера"_s},
    };
    return names.value(kind, kind);
}

} // namespace zuvex
