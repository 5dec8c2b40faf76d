#pragma once

#include "ZuvexCore/Cabinet/ChatFolder.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"
#include "ZuvexCore/Relay/RelayProject.h"
#include "ZuvexCore/Relay/RelaySession.h"
#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Json.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zuvex {

class Notifier;
class Preferences;
class RelayAPI;
class RelayStore;
class SessionController;

//! The chats open as tabs of the main window, each with its live controller, saved in the
//! preferences and reopened at the next start; the projects' folders, chats and open tasks; and
//! the tab sets shared with the owner's other devices. One per process, on the GUI thread.
//! Each property signals only when its value changes.
class Workspace final : public QObject
{
    Q_OBJECT

public:
    struct Tab
    {
        QString id; //!< the chat's session id
        std::shared_ptr<SessionController> controller;
        QString projectId;
        QString projectName; //!< the project's name when the tab was opened; may be empty
        QString title;
    };

    //! The saved form of one tab.
    struct Saved
    {
        QString id;
        QString title;
        bool operator==(const Saved&) const = default;
    };

    struct TaskRef
    {
        QString projectId;
        ProjectTask task;
        bool operator==(const TaskRef&) const = default;
    };

    //! Another device's non-empty tab set.
    struct OtherSet
    {
        QString kind;
        QString name;
        int count = 0;
        bool operator==(const OtherSet&) const = default;
    };

    //! The kind this client publishes its tab set under; a Mac of the same owner keeps its own.
    static inline const QString deviceKind = QStringLiteral("linux");
    //! The chat folder of chats that name none.
    static inline const QString defaultFolder = QStringLiteral("agents");

    //! None of the three is owned; all outlive the workspace. A null notifier means the shared one.
    Workspace(RelayStore* store, Preferences* preferences, Notifier* notifier = nullptr, QObject* parent = nullptr);
    ~Workspace() override;

    // ---- observed state

    const QList<Tab>& tabs() const { return m_tabs; }
    bool restoring() const { return m_restoring > 0; }
    const std::optional<QString>& activeId() const { return m_activeId; }
    const std::optional<TaskRef>& task() const { return m_task; }
    const QMap<QString, QList<ChatFolder>>& folders() const { return m_folders; }
    const QMap<QString, QList<ChatSummary>>& chats() const { return m_chats; }
    const QMap<QString, QList<ProjectTask>>& tasks() const { return m_tasks; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const QList<OtherSet>& otherSets() const { return m_otherSets; }
    const QList<QString>& announced() const { return m_announced; }
    bool restored() const { return m_restore->done; }
    RelayStore* store() const { return m_store; }
    const QString& savedKey() const { return m_savedKey; }
    //! Saved tabs that could not be reopened because the console was not reachable; they stay in
    //! the saved list and the published set until they open or the console says they are gone.
    QList<Saved> unreached() const;

    const Tab* tab(const QString& id) const;

    // ---- tabs

    //! Every assignment saves and tells the notifier which chat is on screen.
    void setActiveId(std::optional<QString> id);
    //! Also notifies when the same task is set again.
    void setTask(std::optional<TaskRef> task);

    //! Reopens the saved tabs, once per sign-in.
    QCoro::Task<void> restore();
    //! Activates the chat's tab, or fetches the chat and opens it; false when it cannot be fetched.
    QCoro::Task<bool> openSession(QString id, std::optional<QString> title = std::nullopt);
    //! Makes the tab of a chat the caller already holds; activates it instead when it is open.
    void openTab(const RelaySession& session, const QString& projectName, std::optional<QString> title = std::nullopt);
    void close(const QString& tabId);
    void select(const QString& tabId);
    void switchTab(int offset);
    void selectTab(qsizetype index);
    void moveTab(const QString& draggedId, const QString& targetId, bool after);
    void renameTab(const QString& id, const QString& title);
    QString projectName(const Tab& tab) const;
    void save();
    //! Empties the workspace at sign-out: saved tabs and the notifications shown go too.
    void reset();

    // ---- projects

    std::optional<RelayProject> project(const QString& id) const;
    QCoro::Task<void> load(QString projectId);
    void syncTabTitles(const QString& projectId);
    QCoro::Task<void> openChat(ChatSummary chat, RelayProject project);
    QCoro::Task<void> openTask(ProjectTask task, RelayProject project);
    void reorderChats(const QString& projectId, const QString& folderId, const QList<QString>& ids);

    // ---- tab sets of other devices

    void publishTabs();
    QCoro::Task<void> loadOtherSets();
    //! Opens here the chats of that device's set; how many tabs it opened.
    QCoro::Task<int> takeTabs(QString kind);
    //! The genitive of the device's name; an unknown kind is named by itself.
    static QString deviceName(const QString& kind);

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
    enum class Opened { opened, gone, failed };
    QCoro::Task<void> sendTabSets();
    struct Unreached
    {
        Saved saved;
        qsizetype position; //!< its index in the list that was saved
    };
    //! What restoring the saved tabs has done and still waits for, for one sign-in.
    struct Restore
    {
        bool done = false; //!< the saved tabs were reopened; only now is the list saved and published
        bool running = false;
        bool retryWanted = false; //!< the console came back while the restore ran
        bool reopening = false;   //!< a retry of the unreached tabs runs
        QList<Unreached> unreached;
        //! The saved active tab while it waits to come back and the user has chosen no other.
        std::optional<QString> savedActive;
    };
    struct TabSetSend
    {
        std::shared_ptr<RelayAPI> client;
        QList<QString> ids;
    };

    //! `at` places a new tab among the open ones; none puts it last. A quiet open activates
    //! nothing but the saved active tab coming back.
    QCoro::Task<Opened> open(QString id, std::optional<QString> title, std::optional<qsizetype> at, bool quiet);
    void addTab(const RelaySession& session, const QString& projectName, std::optional<QString> title,
                std::optional<qsizetype> at, bool quiet);
    //! Stores, tells the notifier and saves, like setActiveId, but keeps a saved active tab that
    //! waits to come back.
    void assignActive(std::optional<QString> id);
    //! True when the chat was waiting to come back.
    bool forgetUnreached(const QString& id);
    bool unreachedContains(const QString& id) const;
    //! Until the tab's history is in, or its loading has ended without it.
    static QCoro::Task<void> untilLoaded(QPointer<SessionController> controller);
    //! Starts a retry of the unreached tabs unless one runs or there is nothing to retry.
    void retryUnreached();
    //! Tries the saved tabs the console could not be asked for again, without activating any.
    QCoro::Task<void> reopenUnreached();
    //! The tab list as saved and published: the open tabs with the unreached ones in their places.
    QList<Saved> savedList() const;
    //! Stops the tabs and forgets the sign-in's state; `keepSaved` leaves the saved list alone.
    void clear(bool keepSaved);
    qsizetype indexOf(const QString& id) const;
    //! Whether an answer on `client` still counts: the workspace lives, in the same sign-in, and
    //! the store keeps `client`.
    std::function<bool()> stillOn(std::shared_ptr<RelayAPI> client) const;
    void clearTaskUnlessShowing(const QString& id);
    void linkNotifier();

    void setTabs(QList<Tab> tabs);
    //! Opens or closes one span in which opened tabs do not become active.
    void setRestoring(bool value);
    void setLastError(std::optional<QString> value);
    void setFolders(QMap<QString, QList<ChatFolder>> value);
    void setChats(QMap<QString, QList<ChatSummary>> value);
    void setTasks(QMap<QString, QList<ProjectTask>> value);
    void setOtherSets(QList<OtherSet> value);
    void setAnnounced(QList<QString> value);

    RelayStore* m_store;
    Preferences* m_preferences;
    QPointer<Notifier> m_notifier;
    const QString m_savedKey = QStringLiteral("zuvex.tabs");

    QList<Tab> m_tabs;
    int m_restoring = 0; //!< restore, a take-over and a retry may overlap
    std::optional<QString> m_activeId;
    std::optional<TaskRef> m_task;
    QMap<QString, QList<ChatFolder>> m_folders;
    QMap<QString, QList<ChatSummary>> m_chats;
    QMap<QString, QList<ProjectTask>> m_tasks;
    std::optional<QString> m_lastError;
    QList<OtherSet> m_otherSets;
    QList<QString> m_announced;
    //! Tab sets waiting for the send in flight, one per console: only the latest is sent, and never
    //! before an earlier one has been answered, so a stale set cannot reach the console last.
    QList<TabSetSend> m_tabSetsToSend;
    bool m_sendingTabSets = false;
    //! One sign-in's restore; a sign-out replaces it, so a wait that spans one finds another
    //! object and drops what it brings back.
    std::shared_ptr<Restore> m_restore = std::make_shared<Restore>();

    LifeGuard m_life;
};

BOOST_DESCRIBE_STRUCT(Workspace::Saved, (), (id, title))

} // namespace zuvex
