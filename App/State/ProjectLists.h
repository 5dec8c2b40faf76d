#pragma once

#include "ZuvexCore/Cabinet/ChatFolder.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"
#include "ZuvexCore/Relay/RelayProject.h"
#include "ZuvexCore/Relay/RelaySession.h"
#include "ZuvexCore/Support/Cancellation.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zuvex {

class RelayAPI;
class RelayStore;
class WorkspaceTabs;

//! Per project, the console's chat folders, chats and open tasks as last loaded, so that the
//! navigator's screens need not ask on every redraw; and opening a chat or a task of them as a tab.
class ProjectLists final : public QObject
{
    Q_OBJECT

public:
    //! The chat folder of chats that name none.
    static inline const QString defaultFolder = QStringLiteral("agents");
    //! Makes the tab of a chat the console has opened, or activates its tab when it is open.
    using OpenTab = std::function<void(const RelaySession& session, const QString& projectName,
                                       std::optional<QString> title)>;

    //! Neither is owned; both outlive the lists.
    ProjectLists(RelayStore* store, WorkspaceTabs* tabs, OpenTab openTab, QObject* parent = nullptr);

    const QMap<QString, QList<ChatFolder>>& folders() const { return m_folders; }
    const QMap<QString, QList<ChatSummary>>& chats() const { return m_chats; }
    const QMap<QString, QList<ProjectTask>>& tasks() const { return m_tasks; }
    const std::optional<QString>& lastError() const { return m_lastError; }

    std::optional<RelayProject> project(const QString& id) const;
    QCoro::Task<void> load(QString projectId);
    void syncTabTitles(const QString& projectId);
    QCoro::Task<void> openChat(ChatSummary chat, RelayProject project);
    QCoro::Task<void> openTask(ProjectTask task, RelayProject project);
    void reorderChats(const QString& projectId, const QString& folderId, const QList<QString>& ids);
    //! Empties every project's lists at sign-out and drops the answers still on their way.
    void clear();

Q_SIGNALS:
    void foldersChanged();
    void chatsChanged();
    void tasksChanged();
    void lastErrorChanged();

private:
    //! Whether an answer on `client` still counts: no sign-out since, and the store keeps `client`.
    std::function<bool()> stillOn(std::shared_ptr<RelayAPI> client) const;
    void setLastError(std::optional<QString> value);
    void setFolders(QMap<QString, QList<ChatFolder>> value);
    void setChats(QMap<QString, QList<ChatSummary>> value);
    void setTasks(QMap<QString, QList<ProjectTask>> value);

    RelayStore* m_store;
    WorkspaceTabs* m_tabs;
    OpenTab m_openTab;
    QMap<QString, QList<ChatFolder>> m_folders;
    QMap<QString, QList<ChatSummary>> m_chats;
    QMap<QString, QList<ProjectTask>> m_tasks;
    std::optional<QString> m_lastError;
    //! Replaced at each sign-out, and gone with the lists.
    std::unique_ptr<LifeGuard> m_signIn = std::make_unique<LifeGuard>();
};

} // namespace zuvex
