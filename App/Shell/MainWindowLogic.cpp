/*
 * Picks the project for a new chat from plain lists, with no access to widgets.
 */
#include "App/Shell/MainWindowLogic.h"

namespace zuvex::MainWindowLogic {

std::optional<QString> newChatProject(const QList<Workspace::Tab>& tabs, const std::optional<QString>& activeId,
                                      const std::optional<QString>& pathProject)
{
    if (activeId) {
        for (const Workspace::Tab& tab : tabs)
            if (tab.id == *activeId)
                return tab.projectId;
    }
    // An active id that matches no tab ends up here too.
    return pathProject;
}

std::optional<QString> pathProject(const QList<ProjectRoute>& path)
{
    // Searched from the end, so the deepest page wins.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (it->kind == ProjectRoute::Kind::project || it->kind == ProjectRoute::Kind::folder)
            return it->projectId;
    return std::nullopt;
}

} // namespace zuvex::MainWindowLogic
