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
    return pathProject;
}

} // namespace zuvex::MainWindowLogic
