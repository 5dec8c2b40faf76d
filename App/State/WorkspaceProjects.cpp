// The workspace's projects: their folders, chats and open tasks, and opening chats and tasks.
#include "App/State/Workspace.h"

#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Guarded.h"

#include <QHash>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

// Returns a copy, which the caller can keep across an await while the store's list changes.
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
    const std::function<bool()> current = stillOn(client);

    // All three leave at once, so each answer is looked at again when its turn comes. A failure is
    // shown at once; the requests still running are awaited only to keep their client alive, and
    // their answers are dropped.
    auto foldersCall = guarded(ProjectChatsAPI::folders(*client, projectId), current);
    auto chatsCall = guarded(ProjectChatsAPI::chats(*client, projectId), current);
    auto tasksCall = guarded(ProjectChatsAPI::tasks(*client, projectId), current);

    Guarded<QList<ChatFolder>> folders = co_await foldersCall;
    // Holds the first failure of folders or chats. If the folders fail, the chats' answer is
    // dropped even when it is good, and the error shown stays that of the folders.
    std::exception_ptr failure = folders.failure();
    if (current()) {
        if (failure) {
            setLastError(RelayError::failureText(failure));
        } else {
            // Changed as a copy: the other projects' entries stay, and the member is untouched
            // until the setter gets the whole map.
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
        // Must follow setChats, since it reads the titles from m_chats.
        syncTabTitles(projectId);
    }

    // A failure is not reported: the project simply shows no tasks.
    const Guarded<QList<ProjectTask>> tasks = co_await tasksCall;
    // Returning on a failure also keeps its message, which the last line would otherwise clear.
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
    // Reached only when folders and chats both came in and still count, so an earlier error no
    // longer applies.
    setLastError(std::nullopt);
}

void Workspace::syncTabTitles(const QString& projectId)
{
    // A project whose chats have not been loaded has no entry, and its tabs keep their titles.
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
            // A missing or empty chat title never replaces a tab's title: a tab "Draft" becomes
            // "Plan" when its chat says so, but stays "Draft" when the chat has none.
            if (chat.title && !chat.title->isEmpty() && *chat.title != tab.title) {
                tab.title = *chat.title;
                changed = true;
            }
            break;
        }
    }
    // With no title changed, nothing is set and nothing is written to the saved list.
    if (!changed)
        return;
    setTabs(std::move(tabs));
    save();
}

QCoro::Task<void> Workspace::openChat(ChatSummary chat, RelayProject project)
{
    // An open chat is just brought to the front, without asking the console, so this works with no
    // client too.
    if (indexOf(chat.id) >= 0) {
        setActiveId(chat.id);
        co_return;
    }
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        co_return;
    auto openChatCall = guarded(ProjectChatsAPI::openChat(*client, project.id, chat.id), stillOn(client));
    const Guarded<RelaySession> session = co_await openChatCall;
    if (session.failed())
        setLastError(RelayError::failureText(session.failure()));
    // The session may be read only past this check.
    if (!session.succeeded())
        co_return;
    // openTab activates a tab another open of this chat made meanwhile.
    openTab(session.value(), project.name, chat.title ? chat.title : session.value().title);
}

QCoro::Task<void> Workspace::openTask(ProjectTask task, RelayProject project)
{
    // Set before the chat is looked for, so a task without chats becomes the current one too.
    setTask(TaskRef{project.id, task});
    if (task.chats.isEmpty())
        co_return;
    const QString last = task.chats.last();
    // Stands in when the project's chats are not loaded or lack this id: the last chat's id under
    // the task's title. A cached entry replaces it, with its own title.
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
    // For ids b, a, b the positions are b 0 and a 1.
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (!position.contains(ids[i]))
            position.insert(ids[i], i);
    const auto inFolder = [&](const ChatSummary& chat) { return chat.folder.value_or(defaultFolder) == folderId; };
    // A chat missing from ids ranks after every listed one, and the stable sort keeps such chats
    // in their present order.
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
    // Only the places held by this folder are refilled, so chats of other folders do not move.
    // With A, x, B, C, where x is in another folder, and ids C, A, the sorted chats are C, A, B
    // and the list becomes C, x, A, B. Both loops test the same chats, so there is one sorted chat
    // for each place.
    qsizetype next = 0;
    for (ChatSummary& chat : list)
        if (inFolder(chat))
            chat = sorted[next++];
    QMap<QString, QList<ChatSummary>> map = m_chats;
    map.insert(projectId, std::move(list));
    setChats(std::move(map));
}

} // namespace zuvex
