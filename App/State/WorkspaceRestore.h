#pragma once

#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zuvex {

class Preferences;
class SessionController;

//! The saved tab list: written at each change once the saved tabs have been reopened, reopened
//! once per sign-in with the saved active tab first, and kept whole while the console cannot be
//! asked for some of its chats, which are tried again once it answers.
class WorkspaceRestore final
{
public:
    //! The saved form of one tab.
    struct Saved
    {
        QString id;
        QString title;
        bool operator==(const Saved&) const = default;
    };

    enum class Opened { opened, gone, failed };

    //! What restoring uses of the open tabs.
    class Tabs
    {
    public:
        //! The open tabs in tab order, in their saved form.
        virtual QList<Saved> openTabs() const = 0;
        virtual bool isOpen(const QString& id) const = 0;
        virtual std::optional<QString> activeTab() const = 0;
        //! Assigns the active tab as the restore's choice, not the user's; saves.
        virtual void showActive(std::optional<QString> id) = 0;
        //! Opens or closes one span in which opened tabs do not become active.
        virtual void setRestoring(bool value) = 0;
        //! Fetches the chat and opens it as the tab at `at` among the open ones. A quiet open
        //! activates nothing but the saved active tab coming back.
        virtual QCoro::Task<Opened> reopen(QString id, QString title, qsizetype at, bool quiet) = 0;
        //! The open tab's controller; null when the chat has no tab.
        virtual SessionController* controller(const QString& id) const = 0;

    protected:
        ~Tabs() = default;
    };

    //! One sign-in; a sign-out begins another, so an answer awaited across one can be dropped.
    using SignIn = std::shared_ptr<const void>;

    //! Neither is owned; both outlive the restore. `saved` runs after each save.
    WorkspaceRestore(Tabs* tabs, Preferences* preferences, std::function<void()> saved = {});
    WorkspaceRestore(const WorkspaceRestore&) = delete;
    WorkspaceRestore& operator=(const WorkspaceRestore&) = delete;

    //! The saved tabs were reopened in this sign-in; only now is the list saved and published.
    bool done() const { return m_state->done; }
    const QString& savedKey() const { return m_savedKey; }
    SignIn signIn() const { return m_state; }
    //! Saved tabs that could not be reopened because the console was not reachable; they stay in
    //! the saved list and the published set until they open or the console says they are gone.
    QList<Saved> unreached() const;
    //! The tab list as saved and published: the open tabs with the unreached ones in their places.
    QList<Saved> savedList() const;

    void save();
    //! Reopens the saved tabs, once per sign-in.
    QCoro::Task<void> restore();
    //! The console is online again: retries the unreached tabs, after the restore if one runs.
    void consoleBack();
    //! Starts a retry of the unreached tabs unless one runs or there is nothing to retry.
    void retryUnreached();
    //! The chat opened or is gone: it waits to come back no more. True when it was waiting.
    bool forget(const QString& id);
    //! The title a chat waiting to come back was saved under, when it is not empty.
    std::optional<QString> waitingTitle(const QString& id) const;
    //! Whether the chat is the saved active tab, waiting to come back.
    bool waitsAsActive(const QString& id) const { return m_state->savedActive == id; }
    //! The user's own choice of the active tab replaces the saved one that waits to come back.
    void userChose() { m_state->savedActive.reset(); }
    //! Begins the next sign-in. `empty` empties the tabs, which saves and publishes the empty list
    //! once when the saved tabs were reopened and `keepSaved` is false; then the saved list goes
    //! too. With `keepSaved` nothing is written until the next sign-in restores.
    void signOut(bool keepSaved, const std::function<void()>& empty);

private:
    struct Unreached
    {
        Saved saved;
        qsizetype position; //!< its index in the list that was saved
    };
    //! What restoring the saved tabs has done and still waits for, for one sign-in.
    struct State
    {
        bool done = false;
        bool running = false;
        bool retryWanted = false; //!< the console came back while the restore ran
        bool reopening = false;   //!< a retry of the unreached tabs runs
        QList<Unreached> unreached;
        //! The saved active tab while it waits to come back and the user has chosen no other.
        std::optional<QString> savedActive;
    };

    //! Tries the saved tabs the console could not be asked for again, without activating any.
    QCoro::Task<void> reopenUnreached();
    bool unreachedContains(const QString& id) const;

    Tabs* m_tabs;
    Preferences* m_preferences;
    std::function<void()> m_saved;
    const QString m_savedKey = QStringLiteral("zuvex.tabs");
    //! One sign-in's restore; a sign-out replaces it, so a wait that spans one finds another
    //! object and drops what it brings back.
    std::shared_ptr<State> m_state = std::make_shared<State>();
    LifeGuard m_life;
};

BOOST_DESCRIBE_STRUCT(WorkspaceRestore::Saved, (), (id, title))

} // namespace zuvex
