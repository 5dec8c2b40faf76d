#include "App/State/FolderChatsState.h"

#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

QCoro::Task<void> reloadIn(QPointer<Workspace> workspace, QString projectId)
{
    if (workspace) {
        auto load = workspace->load(projectId);
        co_await load;
    }
}

// The console's name first; then the open tab takes it, and the caches are read again.
QCoro::Task<void> renameAndShow(RelayAPI& api, QPointer<Workspace> workspace, QString projectId, QString chatId,
                                QString title)
{
    auto call = ProjectChatsAPI::renameChat(api, projectId, chatId, title);
    co_await call;
    if (workspace)
        workspace->renameTab(chatId, title);
    auto load = reloadIn(workspace, projectId);
    co_await load;
}

// The tab closes only once the console has deleted the chat.
QCoro::Task<void> deleteAndClose(RelayAPI& api, QPointer<Workspace> workspace, QString projectId, QString chatId)
{
    auto call = ProjectChatsAPI::deleteChat(api, projectId, chatId);
    co_await call;
    if (workspace)
        workspace->close(chatId);
}

} // namespace

FolderChatsState::FolderChatsState(QString projectId, QString folderId, RelayStore* store, Workspace* workspace,
                                   QObject* parent)
    : SectionState(store, parent)
    , m_projectId(std::move(projectId))
    , m_folderId(std::move(folderId))
    , m_workspace(workspace)
{
}

void FolderChatsState::setFailure(std::optional<QString> failure)
{
    if (m_failure == failure)
        return;
    m_failure = std::move(failure);
    Q_EMIT changed();
}

QCoro::Task<void> FolderChatsState::markDone(ProjectTask task)
{
    const QPointer<Workspace> workspace = m_workspace;
    const QString projectId = m_projectId;
    // Not reported: the reload shows what the console holds.
    auto done = send(m_changes[task.id], [projectId, id = task.id](RelayAPI& api) {
        return ProjectChatsAPI::setTask(api, projectId, id, true);
    });
    co_await done;
    auto load = reloadIn(workspace, projectId);
    co_await load;
}

QCoro::Task<void> FolderChatsState::rename(ChatSummary chat, QString title)
{
    // A refusal keeps the chat's name and the tab's title, and nothing is read again.
    auto sent = send(m_changes[chat.id], [workspace = m_workspace, projectId = m_projectId, id = chat.id,
                                          title](RelayAPI& api) {
        return renameAndShow(api, workspace, projectId, id, title);
    });
    co_await sent;
}

QCoro::Task<void> FolderChatsState::move(ChatSummary chat, QString folderId)
{
    const bool archiving = folderId == "archive"_L1;
    if (archiving)
        setFailure(std::nullopt);
    const QPointer<Workspace> workspace = m_workspace;
    const QString projectId = m_projectId;
    auto moved = trySend(
        m_changes[chat.id],
        [projectId, id = chat.id, folderId](RelayAPI& api) { return ProjectChatsAPI::moveChat(api, projectId, id, folderId); },
        nullptr,
        // An archiving the console refused says why; the reload leaves the chat where it was.
        [this, archiving](QString failure) {
            if (archiving)
                m_failure = std::move(failure);
        },
        [] {});
    co_await moved;
    auto load = reloadIn(workspace, projectId);
    co_await load;
}

QCoro::Task<void> FolderChatsState::remove(ChatSummary chat)
{
    setFailure(std::nullopt);
    const QPointer<Workspace> workspace = m_workspace;
    const QString projectId = m_projectId;
    auto deleted = trySend(
        m_changes[chat.id],
        [workspace, projectId, id = chat.id](RelayAPI& api) { return deleteAndClose(api, workspace, projectId, id); },
        nullptr, [this](QString failure) { m_failure = std::move(failure); }, [] {});
    co_await deleted;
    auto load = reloadIn(workspace, projectId);
    co_await load;
}

QCoro::Task<void> FolderChatsState::saveOrder(QList<QString> ids)
{
    const QString projectId = m_projectId;
    const QString folderId = m_folderId;
    // A refusal keeps the new order in the cache until the next reload brings the console's.
    auto saved = send(m_order, [projectId, folderId, ids](RelayAPI& api) {
        return ProjectChatsAPI::setChatOrder(api, projectId, folderId, ids);
    });
    co_await saved;
}

} // namespace zuvex
