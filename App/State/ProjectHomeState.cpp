/*
 * Sends a folder's new name through the SectionCall kept for that folder, then has the workspace
 * load the project again if it still exists.
 */
#include "App/State/ProjectHomeState.h"

#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"

namespace zuvex {

ProjectHomeState::ProjectHomeState(QString projectId, RelayStore* store, Workspace* workspace, QObject* parent)
    : SectionState(store, parent)
    , m_projectId(std::move(projectId))
    , m_workspace(workspace)
{
}

QCoro::Task<void> ProjectHomeState::renameFolder(QString folderId, QString name)
{
    // Copied into the coroutine, because this object's members may be gone after the wait.
    const QPointer<Workspace> workspace = m_workspace;
    const QString projectId = m_projectId;
    auto sent = send(m_renames[folderId], [projectId, folderId, name](RelayAPI& api) {
        return ProjectChatsAPI::renameFolder(api, projectId, folderId, name);
    });
    co_await sent;
    if (workspace) {
        auto load = workspace->load(projectId);
        co_await load;
    }
}

} // namespace zuvex
