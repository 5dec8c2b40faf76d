#include "App/State/Workspace.h"

#include "App/Platform/Preferences.h"
#include "App/State/Notifier.h"
#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"
#include "ZuvexCore/Cabinet/TabsAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/Support/Logging.h"
#include "ZuvexCore/Support/Observed.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <limits>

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
        if (m_restoreRunning)
            m_retryWanted = true; // the restore retries what it could not reach once it ends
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
    for (const Unreached& entry : m_unreached)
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
    m_savedActive.reset();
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
    const quint64 signIn = m_signIn;
    auto findSessionCall = m_store->findSession(id);
    const RelayStore::SessionLookup found = co_await findSessionCall;
    if (!alive || signIn != m_signIn)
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
    for (const Unreached& entry : std::as_const(m_unreached))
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
    controller->start();

    QList<Tab> tabs = m_tabs;
    tabs.insert(std::clamp<qsizetype>(at.value_or(tabs.size()), 0, tabs.size()),
                Tab{session.id, std::move(controller), session.projectId, projectName,
                    hasText(title) ? *title : u"Разговор"_s});
    setTabs(std::move(tabs));
    // Open now, it is an ordinary tab: closing it must not leave it waiting to come back.
    const bool wasSavedActive = m_savedActive == session.id;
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

QList<Workspace::Saved> Workspace::savedList() const
{
    QList<Saved> list;
    for (const Tab& tab : m_tabs)
        list.append(Saved{tab.id, tab.title});
    QList<Unreached> waiting = m_unreached;
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Unreached& a, const Unreached& b) { return a.position < b.position; });
    for (const Unreached& entry : waiting)
        if (indexOf(entry.saved.id) < 0)
            list.insert(std::min(entry.position, list.size()), entry.saved);
    return list;
}

void Workspace::save()
{
    if (!m_restored)
        return;
    const QList<Saved> list = savedList();
    try {
        m_preferences->setData(m_savedKey, json::encodeBytes(list));
    } catch (const JsonEncodeError&) {
        m_preferences->remove(m_savedKey);
    }
    const QString activeKey = m_savedKey + u".active"_s;
    if (m_savedActive)
        m_preferences->setString(activeKey, *m_savedActive);
    else if (m_activeId)
        m_preferences->setString(activeKey, *m_activeId);
    else
        m_preferences->remove(activeKey);
    publishTabs();
}

QCoro::Task<void> Workspace::restore()
{
    if (m_restored || m_restoreRunning)
        co_return;
    m_restoreRunning = true;
    m_retryWanted = false;
    const LifeGuard::Watch alive = m_life.watch();
    const quint64 signIn = m_signIn;
    const auto done = qScopeGuard([&] {
        // A sign-out meanwhile has cleared the flag, and a new sign-in may have set it again.
        if (alive && signIn == m_signIn)
            m_restoreRunning = false;
    });

    QList<Saved> saved;
    bool readable = false;
    if (const std::optional<QByteArray> data = m_preferences->dataValue(m_savedKey)) {
        try {
            saved = json::decodeBytes<QList<Saved>>(*data);
            readable = true;
        } catch (const JsonDecodeError& error) {
            qCWarning(workspaceLog) << "workspace: the saved tab list does not read:" << error.what();
        }
    }
    if (readable) {
        const std::optional<QString> savedActive = m_preferences->stringValue(m_savedKey + u".active"_s);
        setRestoring(true);
        QList<Unreached> unreached;
        for (qsizetype i = 0; i < saved.size(); ++i) {
            auto openCall = open(saved[i].id, saved[i].title, std::nullopt, false);
            const Opened opened = co_await openCall;
            if (!alive)
                co_return;
            if (signIn != m_signIn) {
                // Signed out meanwhile: the next sign-in restores from scratch.
                setRestoring(false);
                co_return;
            }
            // Not reachable now is not gone: the tab stays saved for a later try.
            if (opened == Opened::failed)
                unreached.append(Unreached{saved[i], i});
        }
        m_unreached = std::move(unreached);
        setRestoring(false);
        std::optional<QString> active;
        if (savedActive && indexOf(*savedActive) >= 0)
            active = savedActive;
        else if (!m_tabs.isEmpty())
            active = m_tabs.first().id;
        // A saved active tab that could not be reached stays the saved one, and takes the front
        // when it comes back, unless the user has chosen another tab by then.
        for (const Unreached& entry : std::as_const(m_unreached))
            if (entry.saved.id == savedActive)
                m_savedActive = savedActive;
        m_restored = true;
        m_restoreRunning = false;
        assignActive(std::move(active));
        if (m_retryWanted)
            retryUnreached();
        co_return;
    }
    m_restored = true;
    m_restoreRunning = false;
    save();
}

bool Workspace::forgetUnreached(const QString& id)
{
    const bool forgot = m_unreached.removeIf([&](const Unreached& u) { return u.saved.id == id; }) > 0;
    if (m_savedActive == id && indexOf(id) < 0)
        m_savedActive.reset();
    return forgot;
}

void Workspace::retryUnreached()
{
    if (m_restored && !m_reopening && !m_unreached.isEmpty()) {
        QCoro::Task<void> retry = reopenUnreached();
    }
}

QCoro::Task<void> Workspace::reopenUnreached()
{
    if (m_reopening)
        co_return;
    m_reopening = true;
    const LifeGuard::Watch alive = m_life.watch();
    const quint64 signIn = m_signIn;
    const QList<Unreached> waiting = m_unreached;
    for (const Unreached& entry : waiting) {
        // Opened by the user, or gone, meanwhile.
        if (indexOf(entry.saved.id) >= 0 || !unreachedContains(entry.saved.id))
            continue;
        // Where the tab stands among the open tabs once it opens.
        const QList<Saved> merged = savedList();
        qsizetype tabsBefore = 0;
        for (const Saved& s : merged) {
            if (s.id == entry.saved.id)
                break;
            tabsBefore += indexOf(s.id) >= 0;
        }
        // Opened quietly: the user may be working in another tab meanwhile.
        auto openCall = open(entry.saved.id, entry.saved.title, tabsBefore, true);
        co_await openCall;
        if (!alive)
            co_return;
        if (signIn != m_signIn)
            co_return; // the sign-out has cleared the flag
    }
    m_reopening = false;
    // Nothing was open to look at: the first tab comes to the front.
    if (!m_activeId && !m_tabs.isEmpty())
        setActiveId(m_tabs.first().id);
}

bool Workspace::unreachedContains(const QString& id) const
{
    for (const Unreached& entry : m_unreached)
        if (entry.saved.id == id)
            return true;
    return false;
}

void Workspace::clear(bool keepSaved)
{
    ++m_signIn;
    const QList<Tab> tabs = m_tabs;
    for (const Tab& tab : tabs)
        tab.controller->stop();
    m_unreached.clear();
    m_savedActive.reset();
    m_restoreRunning = false;
    m_reopening = false;
    m_retryWanted = false;
    if (keepSaved) {
        // Nothing may write the saved list until the next sign-in restores it.
        m_restored = false;
    }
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
    m_restored = false;
    if (m_notifier)
        m_notifier->withdrawAll();
}

void Workspace::reset()
{
    clear(false);
}

// ---- projects

std::optional<RelayProject> Workspace::project(const QString& id) const
{
    for (const RelayProject& p : m_store->projects())
        if (p.id == id)
            return p;
    return std::nullopt;
}

QCoro::Task<void> Workspace::load(QString projectId)
{
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        co_return;
    const LifeGuard::Watch alive = m_life.watch();
    const quint64 signIn = m_signIn;
    const auto current = [&] { return alive && signIn == m_signIn && m_store->api() == client; };

    // All three leave at once. A failure is shown at once; the requests still running are
    // awaited only to keep their client alive, and their answers are dropped.
    QCoro::Task<QList<ChatFolder>> foldersCall = ProjectChatsAPI::folders(*client, projectId);
    QCoro::Task<QList<ChatSummary>> chatsCall = ProjectChatsAPI::chats(*client, projectId);
    QCoro::Task<QList<ProjectTask>> tasksCall = ProjectChatsAPI::tasks(*client, projectId);
    std::exception_ptr failure;

    std::optional<QList<ChatFolder>> folders;
    try {
        folders = co_await foldersCall;
    } catch (...) {
        failure = std::current_exception();
        if (current())
            setLastError(RelayError::failureText(failure));
    }
    if (folders && current()) {
        QMap<QString, QList<ChatFolder>> map = m_folders;
        map.insert(projectId, std::move(*folders));
        setFolders(std::move(map));
    }

    std::optional<QList<ChatSummary>> chats;
    try {
        chats = co_await chatsCall;
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
            if (current())
                setLastError(RelayError::failureText(failure));
        }
    }
    if (!failure && chats && current()) {
        QMap<QString, QList<ChatSummary>> map = m_chats;
        map.insert(projectId, std::move(*chats));
        setChats(std::move(map));
        syncTabTitles(projectId);
    }

    QList<ProjectTask> open;
    try {
        const QList<ProjectTask> all = co_await tasksCall;
        for (const ProjectTask& t : all)
            if (!t.isDone())
                open.append(t);
    } catch (...) {
        // Not reported: the project simply shows no tasks.
    }
    if (!current())
        co_return;
    if (failure)
        co_return;
    QMap<QString, QList<ProjectTask>> map = m_tasks;
    map.insert(projectId, std::move(open));
    setTasks(std::move(map));
    setLastError(std::nullopt);
}

void Workspace::syncTabTitles(const QString& projectId)
{
    const auto entry = m_chats.constFind(projectId);
    if (entry == m_chats.cend())
        return;
    QList<Tab> tabs = m_tabs;
    bool changed = false;
    for (Tab& tab : tabs) {
        if (tab.projectId != projectId)
            continue;
        for (const ChatSummary& chat : *entry) {
            if (chat.id != tab.id)
                continue;
            if (hasText(chat.title) && *chat.title != tab.title) {
                tab.title = *chat.title;
                changed = true;
            }
            break;
        }
    }
    if (!changed)
        return;
    setTabs(std::move(tabs));
    save();
}

QCoro::Task<void> Workspace::openChat(ChatSummary chat, RelayProject project)
{
    if (indexOf(chat.id) >= 0) {
        setActiveId(chat.id);
        co_return;
    }
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        co_return;
    const LifeGuard::Watch alive = m_life.watch();
    const quint64 signIn = m_signIn;
    std::optional<RelaySession> session;
    std::exception_ptr failure;
    try {
        auto openChatCall = ProjectChatsAPI::openChat(*client, project.id, chat.id);
        session = co_await openChatCall;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || signIn != m_signIn || m_store->api() != client)
        co_return;
    if (failure) {
        setLastError(RelayError::failureText(failure));
        co_return;
    }
    // openTab activates a tab another open of this chat made meanwhile.
    openTab(*session, project.name, chat.title ? chat.title : session->title);
}

QCoro::Task<void> Workspace::openTask(ProjectTask task, RelayProject project)
{
    setTask(TaskRef{project.id, task});
    if (task.chats.isEmpty())
        co_return;
    const QString last = task.chats.last();
    ChatSummary chat{last, task.title};
    for (const ChatSummary& cached : m_chats.value(project.id)) {
        if (cached.id == last) {
            chat = cached;
            break;
        }
    }
    auto openChatCall = openChat(std::move(chat), std::move(project));
    co_await openChatCall;
}

void Workspace::reorderChats(const QString& projectId, const QString& folderId, const QList<QString>& ids)
{
    const auto entry = m_chats.constFind(projectId);
    if (entry == m_chats.cend())
        return;
    // A repeated id keeps its first place.
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (!position.contains(ids[i]))
            position.insert(ids[i], i);
    const auto inFolder = [&](const ChatSummary& chat) { return chat.folder.value_or(defaultFolder) == folderId; };
    const auto rank = [&](const ChatSummary& chat) {
        return position.value(chat.id, std::numeric_limits<qsizetype>::max());
    };

    QList<ChatSummary> list = *entry;
    QList<ChatSummary> sorted;
    for (const ChatSummary& chat : std::as_const(list))
        if (inFolder(chat))
            sorted.append(chat);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const ChatSummary& a, const ChatSummary& b) { return rank(a) < rank(b); });
    qsizetype next = 0;
    for (ChatSummary& chat : list)
        if (inFolder(chat))
            chat = sorted[next++];
    QMap<QString, QList<ChatSummary>> map = m_chats;
    map.insert(projectId, std::move(list));
    setChats(std::move(map));
}

// ---- tab sets of other devices

void Workspace::publishTabs()
{
    QList<QString> ids;
    for (const Saved& s : savedList())
        ids.append(s.id);
    if (!m_restored || ids == m_announced)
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
    const LifeGuard::Watch alive = m_life.watch();
    QMap<QString, TabsAPI::DeviceTabs> sets;
    try {
        auto deviceTabsCall = TabsAPI::deviceTabs(*client);
        sets = co_await deviceTabsCall;
    } catch (...) {
        co_return;
    }
    if (!alive || m_store->api() != client)
        co_return;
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
    const quint64 signIn = m_signIn;
    QMap<QString, TabsAPI::DeviceTabs> sets;
    try {
        auto deviceTabsCall = TabsAPI::deviceTabs(*client);
        sets = co_await deviceTabsCall;
    } catch (...) {
        co_return 0;
    }
    if (!alive || signIn != m_signIn)
        co_return 0;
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
        if (signIn != m_signIn)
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
