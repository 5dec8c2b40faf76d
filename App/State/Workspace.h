#pragma once

#include "App/State/ProjectLists.h"
#include "App/State/TabSets.h"
#include "App/State/WorkspaceRestore.h"
#include "App/State/WorkspaceTabs.h"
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
#include <QPointer>
#include <QString>

#include <optional>

namespace zuvex {

class Notifier;
class Preferences;
class RelayStore;
class SessionController;

//! The chats open as tabs of the main window (`WorkspaceTabs`), saved and reopened at the next
//! start (`WorkspaceRestore`); the projects' folders, chats and open tasks (`ProjectLists`); and the
//! tab sets shared with the owner's other devices (`TabSets`). The workspace owns the four, wires
//! them together and opens a chat as a tab, which each of them asks for. One per process, on the
//! GUI thread. Each property signals only when its value changes.
class Workspace final : public QObject, private WorkspaceRestore::Tabs
{
    Q_OBJECT

public:
    using Tab = WorkspaceTabs::Tab;
    using Saved = WorkspaceRestore::Saved;
    using TaskRef = WorkspaceTabs::TaskRef;
    using OtherSet = TabSets::OtherSet;

    static inline const QString& deviceKind = TabSets::deviceKind;
    static inline const QString& defaultFolder = ProjectLists::defaultFolder;

    //! None of the three is owned; all outlive the workspace. A null notifier means the shared one.
    Workspace(RelayStore* store, Preferences* preferences, Notifier* notifier = nullptr, QObject* parent = nullptr);
    ~Workspace() override;

    // ---- observed state

    const QList<Tab>& tabs() const { return m_tabs.tabs(); }
    bool restoring() const { return m_tabs.restoring(); }
    const std::optional<QString>& activeId() const { return m_tabs.activeId(); }
    const std::optional<TaskRef>& task() const { return m_tabs.task(); }
    const QMap<QString, QList<ChatFolder>>& folders() const { return m_lists.folders(); }
    const QMap<QString, QList<ChatSummary>>& chats() const { return m_lists.chats(); }
    const QMap<QString, QList<ProjectTask>>& tasks() const { return m_lists.tasks(); }
    const std::optional<QString>& lastError() const { return m_lists.lastError(); }
    const QList<OtherSet>& otherSets() const { return m_sets.otherSets(); }
    const QList<QString>& announced() const { return m_sets.announced(); }
    bool restored() const { return m_restore.done(); }
    RelayStore* store() const { return m_store; }
    const QString& savedKey() const { return m_restore.savedKey(); }
    //! Saved tabs that could not be reopened because the console was not reachable.
    QList<Saved> unreached() const { return m_restore.unreached(); }

    const Tab* tab(const QString& id) const { return m_tabs.tab(id); }

    // ---- tabs

    //! Every assignment saves and tells the notifier which chat is on screen.
    void setActiveId(std::optional<QString> id) { m_tabs.setActiveId(std::move(id)); }
    //! Also notifies when the same task is set again.
    void setTask(std::optional<TaskRef> task) { m_tabs.setTask(std::move(task)); }

    //! Reopens the saved tabs, once per sign-in.
    QCoro::Task<void> restore() { return m_restore.restore(); }
    //! Activates the chat's tab, or fetches the chat and opens it; false when it cannot be fetched.
    QCoro::Task<bool> openSession(QString id, std::optional<QString> title = std::nullopt);
    //! Makes the tab of a chat the caller already holds; activates it instead when it is open.
    void openTab(const RelaySession& session, const QString& projectName, std::optional<QString> title = std::nullopt);
    void close(const QString& tabId) { m_tabs.close(tabId); }
    void select(const QString& tabId) { m_tabs.select(tabId); }
    void switchTab(int offset) { m_tabs.switchTab(offset); }
    void selectTab(qsizetype index) { m_tabs.selectTab(index); }
    void moveTab(const QString& draggedId, const QString& targetId, bool after)
    {
        m_tabs.moveTab(draggedId, targetId, after);
    }
    void renameTab(const QString& id, const QString& title) { m_tabs.renameTab(id, title); }
    QString projectName(const Tab& tab) const;
    void save() { m_restore.save(); }
    //! Empties the workspace at sign-out: saved tabs and the notifications shown go too.
    void reset();

    // ---- projects

    std::optional<RelayProject> project(const QString& id) const { return m_lists.project(id); }
    QCoro::Task<void> load(QString projectId) { return m_lists.load(std::move(projectId)); }
    void syncTabTitles(const QString& projectId) { m_lists.syncTabTitles(projectId); }
    QCoro::Task<void> openChat(ChatSummary chat, RelayProject project)
    {
        return m_lists.openChat(std::move(chat), std::move(project));
    }
    QCoro::Task<void> openTask(ProjectTask task, RelayProject project)
    {
        return m_lists.openTask(std::move(task), std::move(project));
    }
    void reorderChats(const QString& projectId, const QString& folderId, const QList<QString>& ids)
    {
        m_lists.reorderChats(projectId, folderId, ids);
    }

    // ---- tab sets of other devices

    void publishTabs() { m_sets.publishTabs(); }
    QCoro::Task<void> loadOtherSets() { return m_sets.loadOtherSets(); }
    //! Opens here the chats of that device's set; how many tabs it opened.
    QCoro::Task<int> takeTabs(QString kind);
    //! The genitive of the device's name; an unknown kind is named by itself.
    static QString deviceName(const QString& kind) { return TabSets::deviceName(kind); }

Q_SIGNALS:
    void tabsChanged();
    void restoringChanged();
    void activeIdChanged();
    void taskChanged();
    void foldersChanged();
    void chatsChanged();
    void tasksChanged();
    void lastErrorChanged();
    void otherSetsChanged();
    void announcedChanged();

private:
    using Opened = WorkspaceRestore::Opened;

    // What the restore uses of the tabs.
    QList<Saved> openTabs() const override;
    bool isOpen(const QString& id) const override { return m_tabs.isOpen(id); }
    std::optional<QString> activeTab() const override { return m_tabs.activeId(); }
    void showActive(std::optional<QString> id) override { m_tabs.assignActive(std::move(id)); }
    void setRestoring(bool value) override { m_tabs.setRestoring(value); }
    QCoro::Task<Opened> reopen(QString id, QString title, qsizetype at, bool quiet) override;
    SessionController* controller(const QString& id) const override;

    //! `at` places a new tab among the open ones; none puts it last. A quiet open activates
    //! nothing but the saved active tab coming back.
    QCoro::Task<Opened> open(QString id, std::optional<QString> title, std::optional<qsizetype> at, bool quiet);
    void addTab(const RelaySession& session, const QString& projectName, std::optional<QString> title,
                std::optional<qsizetype> at, bool quiet);
    //! Stops the tabs and forgets the sign-in's state; `keepSaved` leaves the saved list alone.
    void clear(bool keepSaved);

    RelayStore* m_store;
    QPointer<Notifier> m_notifier;
    WorkspaceTabs m_tabs;
    WorkspaceRestore m_restore;
    ProjectLists m_lists;
    TabSets m_sets;

    LifeGuard m_life;
};

} // namespace zuvex
