/*
 * Caches each project's folders, chats and open tasks by project id, and opens chats and tasks in
 * the workspace's tabs. load() fills the caches from the console and passes new chat titles on to
 * the open tabs; openTask() goes through openChat(), which asks the console only for a chat
 * without a tab. Answers are used only while the check from stillOn() holds, so those from an
 * ended sign-in or a replaced client change nothing. The caches are replaced as whole maps through
 * setters that signal changes.
 */
#include "App/State/ProjectLists.h"

#include "App/State/WorkspaceTabs.h"
#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Guarded.h"
#include "ZuvexCore/Support/Observed.h"

#include <QHash>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

ProjectLists::ProjectLists(RelayStore* store, WorkspaceTabs* tabs, OpenTab openTab, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_tabs(tabs)
    , m_openTab(std::move(openTab))
{
}

// The check holds until clear() replaces the guard or the store gets another client. Keeping the
// client in the lambda also keeps its address from being reused, so equal pointers do mean the
// same client. The guard is tested first, before the store is touched.
std::function<bool()> ProjectLists::stillOn(std::shared_ptr<RelayAPI> client) const
{
    return [signIn = m_signIn->watch(), store = m_store, client = std::move(client)] {
        return signIn && store->api() == client;
    };
}

void ProjectLists::setLastError(std::optional<QString> value)
{
    if (replaceValue(m_lastError, std::move(value)))
        Q_EMIT lastErrorChanged();
}

void ProjectLists::setFolders(QMap<QString, QList<ChatFolder>> value)
{
    if (replaceValue(m_folders, std::move(value)))
        Q_EMIT foldersChanged();
}

void ProjectLists::setChats(QMap<QString, QList<ChatSummary>> value)
{
    if (replaceValue(m_chats, std::move(value)))
        Q_EMIT chatsChanged();
}

void ProjectLists::setTasks(QMap<QString, QList<ProjectTask>> value)
{
    if (replaceValue(m_tasks, std::move(value)))
        Q_EMIT tasksChanged();
}

void ProjectLists::clear()
{
    // Replaced before the lists are emptied, so that a load started by one of the signals below is
    // already tied to the new guard.
    m_signIn = std::make_unique<LifeGuard>();
    setFolders({});
    setChats({});
    setTasks({});
}

std::optional<RelayProject> ProjectLists::project(const QString& id) const
{
    for (const RelayProject& p : m_store->projects())
        if (p.id == id)
            return p;
    return std::nullopt;
}

QCoro::Task<void> ProjectLists::load(QString projectId)
{
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        co_return;
    const std::function<bool()> current = stillOn(client);

    // All three leave at once, so each answer is looked at again when its turn comes. A failure is
    // shown at once; the requests still running are awaited only to keep their client alive, and
    // their answers are dropped.
    auto foldersCall = guarded(ProjectChatsAPI::folders(*client, projectId), current);
    auto chatsCall = guarded(ProjectChatsAPI::chats(*client, projectId), current);
    auto tasksCall = guarded(ProjectChatsAPI::tasks(*client, projectId), current);

    Guarded<QList<ChatFolder>> folders = co_await foldersCall;
    // Holds the first failure among folders and chats. Once set, later answers are not stored: if
    // the folders fail, the chats are dropped even when they arrive.
    std::exception_ptr failure = folders.failure();
    if (current()) {
        if (failure) {
            setLastError(RelayError::failureText(failure));
        } else {
            // A changed copy goes through the setter, which compares it with the old map to know
            // whether to signal.
            QMap<QString, QList<ChatFolder>> map = m_folders;
            map.insert(projectId, std::move(folders.value()));
            setFolders(std::move(map));
        }
    }

    Guarded<QList<ChatSummary>> chats = co_await chatsCall;
    if (!failure && chats.failure()) {
        failure = chats.failure();
        if (current())
            setLastError(RelayError::failureText(failure));
    } else if (!failure && current()) {
        QMap<QString, QList<ChatSummary>> map = m_chats;
        map.insert(projectId, std::move(chats.value()));
        setChats(std::move(map));
        // Only after setChats(), because the titles are read from m_chats.
        syncTabTitles(projectId);
    }

    // A failure is not reported: the project simply shows no tasks.
    const Guarded<QList<ProjectTask>> tasks = co_await tasksCall;
    // After a failure the earlier tasks and the error shown stay as they are.
    if (!current() || failure)
        co_return;
    QList<ProjectTask> open;
    if (!tasks.failure())
        for (const ProjectTask& t : tasks.value())
            if (!t.isDone())
                open.append(t);
    QMap<QString, QList<ProjectTask>> map = m_tasks;
    map.insert(projectId, std::move(open));
    setTasks(std::move(map));
    // Reached only when folders and chats both arrived, so a failure of the tasks alone still
    // clears an older error.
    setLastError(std::nullopt);
}

// A chat with a missing or empty title leaves its tab's title alone. The new titles are collected
// first and applied in one call, so the tabs are not changed while being walked.
void ProjectLists::syncTabTitles(const QString& projectId)
{
    const auto entry = m_chats.constFind(projectId);
    if (entry == m_chats.cend())
        return;
    QHash<QString, QString> titles;
    for (const WorkspaceTabs::Tab& tab : m_tabs->tabs()) {
        if (tab.projectId != projectId)
            continue;
        for (const ChatSummary& chat : *entry) {
            if (chat.id != tab.id)
                continue;
            if (chat.title && !chat.title->isEmpty() && *chat.title != tab.title)
                titles.insert(tab.id, *chat.title);
            break;
        }
    }
    m_tabs->renameTabs(titles);
}

// A chat that already has a tab is only activated, without a request. The tab's title is the
// chat's own if it has one, else the session's.
QCoro::Task<void> ProjectLists::openChat(ChatSummary chat, RelayProject project)
{
    if (m_tabs->isOpen(chat.id)) {
        m_tabs->setActiveId(chat.id);
        co_return;
    }
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        co_return;
    auto openChatCall = guarded(ProjectChatsAPI::openChat(*client, project.id, chat.id), stillOn(client));
    const Guarded<RelaySession> session = co_await openChatCall;
    if (session.failed())
        setLastError(RelayError::failureText(session.failure()));
    if (!session.succeeded())
        co_return;
    // Its tab may have been made meanwhile by another open of this chat: that one is activated.
    m_openTab(session.value(), project.name, chat.title ? chat.title : session.value().title);
}

QCoro::Task<void> ProjectLists::openTask(ProjectTask task, RelayProject project)
{
    // Set before anything is opened, so a task without chats is still selected.
    m_tabs->setTask(WorkspaceTabs::TaskRef{project.id, task});
    if (task.chats.isEmpty())
        co_return;
    const QString last = task.chats.last();
    // The id is enough to open the chat; the task's title serves when the project's cached list
    // does not have it.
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

// Reorders the cache only; nothing is sent. The folder's chats trade places among themselves, and
// the others stay put. With a, b and c in the folder and x outside, the list a, x, b, c and the
// ids c, a give c, x, a, b.
void ProjectLists::reorderChats(const QString& projectId, const QString& folderId, const QList<QString>& ids)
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
    // Chats not named in `ids` rank last, and the stable sort keeps their present order. A chat
    // without a folder belongs to the default one.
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
    // `sorted` holds exactly the chats inFolder() accepts, so `next` cannot run past its end.
    qsizetype next = 0;
    for (ChatSummary& chat : list)
        if (inFolder(chat))
            chat = sorted[next++];
    QMap<QString, QList<ChatSummary>> map = m_chats;
    map.insert(projectId, std::move(list));
    setChats(std::move(map));
}

} // namespace zuvex
