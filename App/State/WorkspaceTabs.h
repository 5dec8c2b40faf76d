#pragma once

#include "ZuvexCore/Cabinet/ProjectTask.h"
#include "ZuvexCore/Relay/RelaySession.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace zuvex {

class Notifier;
class RelayStore;
class SessionController;

//! The chats open as tabs of the main window, in tab-strip order, each with its live controller;
//! the active tab, which the notifier hears of; and the project task the user works on in them.
//! Saving is the owner's: each change the saved list depends on signals `saveWanted`.
class WorkspaceTabs final : public QObject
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

    struct TaskRef
    {
        QString projectId;
        ProjectTask task;
        bool operator==(const TaskRef&) const = default;
    };

    //! Neither is owned; both outlive the tabs. A null notifier hears of nothing.
    WorkspaceTabs(RelayStore* store, Notifier* notifier, QObject* parent = nullptr);
    //! Stops every tab's controller.
    ~WorkspaceTabs() override;

    const QList<Tab>& tabs() const { return m_tabs; }
    bool restoring() const { return m_restoring > 0; }
    const std::optional<QString>& activeId() const { return m_activeId; }
    const std::optional<TaskRef>& task() const { return m_task; }
    const Tab* tab(const QString& id) const;
    bool isOpen(const QString& id) const { return indexOf(id) >= 0; }

    //! The user's choice: signals `activeChosen`, then assigns like `assignActive`.
    void setActiveId(std::optional<QString> id);
    //! Stores, tells the notifier which chat is on screen and saves, also for the value it holds.
    void assignActive(std::optional<QString> id);
    //! Also notifies when the same task is set again.
    void setTask(std::optional<TaskRef> task);
    //! Opens or closes one span in which opened tabs do not become active; spans may overlap.
    void setRestoring(bool value);

    //! Makes and starts the chat's controller, linked to the notifier, and puts its tab at `at`
    //! among the open ones (none: last). Neither activates nor saves; false when the store makes
    //! no controller (not paired). The caller makes sure the chat has no tab yet.
    bool add(const RelaySession& session, const QString& projectName, std::optional<QString> title,
             std::optional<qsizetype> at);
    void close(const QString& tabId);
    void select(const QString& tabId);
    void switchTab(int offset);
    void selectTab(qsizetype index);
    void moveTab(const QString& draggedId, const QString& targetId, bool after);
    void renameTab(const QString& id, const QString& title);
    //! Gives the tabs of these ids these titles, then saves once; nothing for an empty map.
    void renameTabs(const QHash<QString, QString>& titles);
    //! Stops every tab and empties the list; the active tab stays for the caller to assign.
    void closeAll();

Q_SIGNALS:
    void tabsChanged();
    void restoringChanged();
    void activeIdChanged();
    void taskChanged();
    //! The open tabs or the active one changed in a way the saved list keeps.
    void saveWanted();
    //! The user chose the active tab, before it is assigned.
    void activeChosen();

private:
    qsizetype indexOf(const QString& id) const;
    void setTabs(QList<Tab> tabs);
    void clearTaskUnlessShowing(const QString& id);

    RelayStore* m_store;
    QPointer<Notifier> m_notifier;
    QList<Tab> m_tabs;
    int m_restoring = 0; //!< restore, a take-over and a retry may overlap
    std::optional<QString> m_activeId;
    std::optional<TaskRef> m_task;
};

} // namespace zuvex
