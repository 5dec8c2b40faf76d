#pragma once

#include "App/Projects/ProjectRoute.h"
#include "App/State/ProjectHomeState.h"
#include "ZuvexCore/Cabinet/ChatFolder.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QScrollArea>

class QVBoxLayout;

namespace zuvex {

class FolderRow;
class KitLabel;
class Note;
class RelayStore;
class Workspace;

//! The page of one project: name and folder, "Новый чат" and "Память", the chat folders with
//! their counts, the notes and the explorer. Loads the project's folders, chats and tasks into
//! the workspace whenever it is shown.
class ProjectHome final : public QScrollArea
{
    Q_OBJECT

public:
    ProjectHome(QString projectId, RelayStore* store, Workspace* workspace, QWidget* parent = nullptr);

    const QString& projectId() const { return m_projectId; }
    void setChatOpened(ChatOpenedAction action) { m_chatOpened = std::move(action); }

    void startChat();
    void openMemory();
    void startRename(const ChatFolder& folder);
    void saveRename(const ChatFolder& folder, const QString& typed);
    //! Reloads the project's folders, chats and tasks.
    void reload();

    QList<FolderRow*> folderRows() const;

Q_SIGNALS:
    void routePushed(const zuvex::ProjectRoute& route);
    //! "Структура и история": the explorer window of the project.
    void explorerRequested(const QString& projectId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runStartChat(QPointer<RelayStore> store, QPointer<Workspace> workspace,
                                          RelayProject project, ChatOpenedAction opened);
    void rebuild();
    void syncFolders();
    void showFolderMenu(const ChatFolder& folder, FolderRow* row, const QPoint& at);

    QString m_projectId;
    QPointer<RelayStore> m_store;
    QPointer<Workspace> m_workspace;
    ProjectHomeState m_state;
    ChatOpenedAction m_chatOpened;
    bool m_found = false;
    QString m_shownName;

    KitLabel* m_name = nullptr;
    QVBoxLayout* m_folders = nullptr;
    QList<FolderRow*> m_rows;
    QList<ChatFolder> m_shownFolders;
};

} // namespace zuvex
