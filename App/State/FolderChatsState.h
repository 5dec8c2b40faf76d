#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>

namespace zuvex {

class Workspace;

//! The changes a chat folder's page sends for its chats and tasks, without pixels. Each goes to
//! the console and then reloads the project's caches in the workspace; the reload, the tab it
//! renames or closes, and the order it saves follow even when the page has gone meanwhile.
class FolderChatsState final : public SectionState
{
    Q_OBJECT

public:
    //! `store` and `workspace` are borrowed.
    FolderChatsState(QString projectId, QString folderId, RelayStore* store, Workspace* workspace,
                     QObject* parent = nullptr);

    //! Why the last archiving, deletion or opening was refused, if it still shows.
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(std::optional<QString> failure);

    QCoro::Task<void> markDone(ProjectTask task);
    //! The console's name first; then the open tab takes it. A refusal is silent.
    QCoro::Task<void> rename(ChatSummary chat, QString title);
    //! A refused archiving says why; any other move is silent.
    QCoro::Task<void> move(ChatSummary chat, QString folderId);
    //! The tab closes only once the console has deleted the chat.
    QCoro::Task<void> remove(ChatSummary chat);
    //! The order as the page now shows it; a refusal leaves it until the next reload.
    QCoro::Task<void> saveOrder(QList<QString> ids);

private:
    QString m_projectId;
    QString m_folderId;
    QPointer<Workspace> m_workspace;
    std::optional<QString> m_failure;
    //! One per chat or task, so that changes of two of them side by side drop neither.
    std::map<QString, SectionCall> m_changes;
    SectionCall m_order;
};

} // namespace zuvex
