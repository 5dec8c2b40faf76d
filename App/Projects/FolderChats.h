#pragma once

#include "App/Projects/ProjectRoute.h"
#include "App/Projects/Reorderable.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class ChatCard;
class KitLabel;
class Note;
class RelayStore;
class TaskCard;
class Workspace;

//! One chat folder of a project: its chats (or, for "tasks", the open tasks) as cards, read
//! from the workspace's caches; every change goes to the console and reloads them.
class FolderChats final : public QScrollArea
{
    Q_OBJECT

public:
    FolderChats(QString projectId, QString folderId, RelayStore* store, Workspace* workspace,
                QWidget* parent = nullptr);

    void setChatOpened(ChatOpenedAction action) { m_chatOpened = std::move(action); }
    ReorderState* reorderState() const { return m_reorder; }

    void open(const ChatSummary& chat);
    void openTask(const ProjectTask& task);
    void markDone(const ProjectTask& task);
    void startRename(const ChatSummary& chat);
    void saveRename(const ChatSummary& chat, const QString& typed);
    void move(const ChatSummary& chat, const QString& folderId);
    void remove(const ChatSummary& chat);
    void reorder(const QString& dragged, bool after, const QString& target);
    void reload();

    QString title() const;
    QList<ChatCard*> chatCards() const;
    QList<TaskCard*> taskCards() const;
    //! The note the page shows, if any (empty folder, or the open-chat hint).
    QStringList notes() const;
    //! Why the last archive or deletion was refused; empty when none shows.
    QString failureText() const;

private:
    struct Context
    {
        QPointer<RelayStore> store;
        QPointer<Workspace> workspace;
        QPointer<FolderChats> page;
        QString projectId;
        QString folderId;
    };
    Context context();
    static QCoro::Task<void> runOpen(Context c, ChatSummary chat, ChatOpenedAction opened);
    static QCoro::Task<void> runOpenTask(Context c, ProjectTask task, ChatOpenedAction opened);
    static QCoro::Task<void> runMarkDone(Context c, ProjectTask task);
    static QCoro::Task<void> runRename(Context c, ChatSummary chat, QString title);
    static QCoro::Task<void> runMove(Context c, ChatSummary chat, QString folderId);
    static QCoro::Task<void> runRemove(Context c, ChatSummary chat);
    static QCoro::Task<void> runSaveOrder(Context c, QList<QString> ids);
    static QCoro::Task<void> reloadIn(Context c);

    void scheduleSync();
    void sync();
    void showChatMenu(ChatCard* card, const QPoint& at);
    void showTaskMenu(TaskCard* card, const QPoint& at);
    void setFailure(std::optional<QString> failure);
    bool isTasks() const;

    QString m_projectId;
    QString m_folderId;
    QPointer<RelayStore> m_store;
    QPointer<Workspace> m_workspace;
    ChatOpenedAction m_chatOpened;
    ReorderState* m_reorder;
    bool m_syncPending = false;
    std::optional<QString> m_failure;
    //! The chat ids as last drawn, for the reorder.
    QList<QString> m_shownIds;

    KitLabel* m_title;
    QVBoxLayout* m_cards;
    Note* m_empty;
    Note* m_hint;
    Note* m_failureNote;
    QHash<QString, ChatCard*> m_chatCards;
    QList<TaskCard*> m_taskCards;
    QList<QMetaObject::Connection> m_stateLinks;
};

} // namespace zuvex
