/*
 * Declares coroutine calls that read and change a project's chats, folders and tasks through the
 * RelayAPI passed in. Reading calls return lists by value, and opening a chat returns its session.
 * The other calls yield no data, so a caller that shows a list must read it again after a change.
 */
#pragma once

#include "ZuvexCore/Cabinet/ChatFolder.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"
#include "ZuvexCore/Relay/RelaySession.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace zuvex {

class RelayAPI;

//! The calls of a project's saved chats, their folders and its tasks.
class ProjectChatsAPI
{
public:
    // There is nothing to construct: the class has no data, and the connection comes in with each
    // call as api.
    ProjectChatsAPI() = delete;

    static QCoro::Task<QList<ProjectTask>> tasks(RelayAPI& api, QString projectId);
    static QCoro::Task<QList<ChatFolder>> folders(RelayAPI& api, QString projectId);
    static QCoro::Task<QList<ChatSummary>> chats(RelayAPI& api, QString projectId);
    //! Opens a saved chat as a live session.
    static QCoro::Task<RelaySession> openChat(RelayAPI& api, QString projectId, QString chatId);
    // As with the other calls, api must outlive the returned task, while the strings and lists are
    // taken by value and belong to the coroutine.
    static QCoro::Task<void> setChatOrder(RelayAPI& api, QString projectId, QString folder, QList<QString> chats);
    static QCoro::Task<void> moveChat(RelayAPI& api, QString projectId, QString chatId, QString folder);
    static QCoro::Task<void> deleteChat(RelayAPI& api, QString projectId, QString chatId);
    static QCoro::Task<void> renameChat(RelayAPI& api, QString projectId, QString chatId, QString title);
    static QCoro::Task<void> renameFolder(RelayAPI& api, QString projectId, QString folderId, QString name);
    static QCoro::Task<void> createTask(RelayAPI& api, QString projectId, QString title, QString remaining,
                                        QString chatId);
    //! Marks a task "done" or "open".
    static QCoro::Task<void> setTask(RelayAPI& api, QString projectId, QString taskId, bool done);
};

} // namespace zuvex
