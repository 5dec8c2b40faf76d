#pragma once

#include "App/Projects/ProjectRoute.h"
#include "App/Projects/Reorderable.h"
#include "App/State/FolderChatsState.h"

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
        QPointer<Workspace> workspace;
        QPointer<FolderChats> page;
        QString projectId;
        QString folderId;
    };
    Context context();
    static QCoro::Task<void> runOpen(Context c, ChatSummary chat, ChatOpenedAction opened);
    static QCoro::Task<void> runOpenTask(Context c, ProjectTask task, ChatOpenedAction opened);
    static QCoro::Task<void> reloadIn(Context c);

    void scheduleSync();
    void sync();
    void showChatMenu(ChatCard* card, const QPoint& at);
    void showTaskMenu(TaskCard* card, const QPoint& at);
    bool isTasks() const;

    QString m_projectId;
    QString m_folderId;
    QPointer<Workspace> m_workspace;
    FolderChatsState m_state;
    ChatOpenedAction m_chatOpened;
    ReorderState* m_reorder;
    bool m_syncPending = false;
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
