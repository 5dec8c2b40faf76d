/*
 * Describes one chat as plain data, with its members listed for Boost.Describe; a chat with no
 * folder set counts as unknown.
 */
#pragma once

#include "ZuvexCore/V2/Models/ChatFolder.h"

#include <QString>

namespace zuvex::V2 {

//! One chat of a project.
struct ChatSummary
{
    QString sessionId;
    QString title;
    QString lastActiveAt;
    double sizeMb = 0;
    QString lastMessage;
    ChatFolder folder = ChatFolder::unknown;
};
BOOST_DESCRIBE_STRUCT(ChatSummary, (), (sessionId, title, lastActiveAt, sizeMb, lastMessage, folder))

} // namespace zuvex::V2
