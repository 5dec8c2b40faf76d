/*
 * Maps plain state flags to the pieces shown around the feed, with no widgets involved; an
 * inactive state yields all false.
 */
#include "App/Session/ChatLayout.h"

namespace zuvex {

ChatLayout ChatLayout::of(const State& state)
{
    // An inactive screen keeps its feed and nothing else.
    ChatLayout layout;
    if (!state.active)
        return layout;
    layout.taskCard = state.taskListsChat;
    layout.questionPanel = state.questionPending;
    layout.permissionPanel = state.permissionsPending;
    layout.workingLine = state.working;
    layout.composer = true;
    return layout;
}

bool ChatLayout::taskListsChat(const std::optional<Workspace::TaskRef>& task, const QString& tabId)
{
    // With no current task the answer is false.
    return task && task->task.chats.contains(tabId);
}

} // namespace zuvex
