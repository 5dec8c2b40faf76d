#pragma once

#include "App/State/Workspace.h"

#include <QString>

#include <optional>

namespace zuvex {

//! Which pieces the chat screen shows around its feed, decided from the screen's and the chat's
//! state alone.
struct ChatLayout
{
    struct State
    {
        bool active = false;
        bool questionPending = false;
        bool permissionsPending = false;
        //! The agent runs or waits for a permission.
        bool working = false;
        //! The workspace's current task lists this chat among its chats.
        bool taskListsChat = false;
    };

    bool taskCard = false;
    bool questionPanel = false;
    bool permissionPanel = false;
    bool workingLine = false;
    bool composer = false;

    bool operator==(const ChatLayout&) const = default;

    static ChatLayout of(const State& state);
    //! The task's chats hold the tab's id, compared exactly.
    static bool taskListsChat(const std::optional<Workspace::TaskRef>& task, const QString& tabId);
};

} // namespace zuvex
