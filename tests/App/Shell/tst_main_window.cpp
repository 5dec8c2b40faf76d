/*
 * Drives the main window and the whole application as a user would, with clicks, keys and posted
 * notifications, against a scripted console, and checks what the widgets show and which requests
 * reach that console. Tests of the window alone put a MainWindow over a ShellFixture; those that
 * need several windows or the start-up order run a ZuvexApp over the same fixture, mostly through
 * the App helper. Loads end asynchronously, so a step that depends on one first polls for its
 * widget or state. Request counts mean something only from the last clearRequests(), which
 * therefore comes after the start-up reads and before the action under test.
 */
#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/StateDot.h"
#include "App/Platform/Keychain.h"
#include "App/Projects/ChatCard.h"
#include "App/Projects/ExplorerView.h"
#include "App/Projects/ExplorerWindow.h"
#include "App/Projects/FolderChats.h"
#include "App/Projects/FolderRow.h"
#include "App/Projects/ProjectCard.h"
#include "App/Projects/ProjectHome.h"
#include "App/Projects/ProjectsList.h"
#include "App/Projects/Sidebar.h"
#include "App/Kit/HelpMark.h"
#include "App/Session/AgentsSheet.h"
#include "App/Session/ChatView.h"
#include "App/Session/Composer.h"
#include "App/Session/PermissionPanel.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/AppWindow.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/MainWindowLogic.h"
#include "App/Shell/PairingView.h"
#include "App/Shell/RootView.h"
#include "App/Shell/TabItem.h"
#include "App/Shell/TabStrip.h"
#include "App/Shell/WorkArea.h"
#include "App/Shell/ZuvexApp.h"
#include "App/State/KeychainVault.h"
#include "ShellFixture.h"
#include "support/Shots.h"

#include <QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::ScriptedChat;

namespace zuvex {

namespace {

// Looks only among the cards of the sidebar's root page that are in work, so it gives null until
// the projects have loaded. Callers poll it before they click.
ProjectCard* cardOf(Sidebar* sidebar, const QString& projectId)
{
    for (ProjectCard* card : sidebar->root()->cardsInWork())
        if (card->project().id == projectId)
            return card;
    return nullptr;
}

// Finds a row by the title the user reads, so the tests that pass a Russian title depend on the
// interface's wording. Null until the page has its folders.
FolderRow* rowTitled(ProjectHome* home, const QString& title)
{
    for (FolderRow* row : home->folderRows())
        if (row->title() == title)
            return row;
    return nullptr;
}

// Null while the folder's chats are still loading; the tests poll it and look the card up again
// for the click.
ChatCard* chatCardOf(FolderChats* page, const QString& chatId)
{
    for (ChatCard* card : page->chatCards())
        if (card->chat().id == chatId)
            return card;
    return nullptr;
}

//! The main window's sidebar showing the project's page, reached by a click on its card.
ProjectHome* openProject(test::ShellFixture& f, Sidebar* sidebar, const QString& projectId)
{
    // The card appears only after the store's projects reach the sidebar. On a timeout the caller
    // gets null and fails in its own QVERIFY, since a helper that returns a value cannot use that
    // macro.
    if (!f.until([&] { return cardOf(sidebar, projectId) != nullptr; }))
        return nullptr;
    // The card is looked up afresh instead of being kept from the poll, so a list rebuilt in
    // between leaves no stale pointer here.
    QTest::mouseClick(cardOf(sidebar, projectId), Qt::LeftButton);
    // The page is expected to be pushed within the click itself, with no wait. If something else
    // is on top the cast gives null, which callers check.
    return qobject_cast<ProjectHome*>(sidebar->currentPage());
}

//! A keychain whose reads wait, without blocking, until the test answers them: one waiting for
//! the user to unlock it.
class HeldKeychain final : public QObject, public Keychain
{
    Q_OBJECT

public:
    // The blocking read gives whatever answer is set and is not counted, so `reads` tells only how
    // often the non-blocking path was taken.
    Result read(const QString&, const QString&) override { return m_answer; }
    Result write(const QString&, const QString&, const QByteArray&) override { return {Status::ok, {}, {}}; }
    Result remove(const QString&, const QString&) override { return {Status::ok, {}, {}}; }
    // A QCoro task starts running when it is called, so the count goes up before the wait and a
    // test can see that the keychain was asked while the answer is still held back.
    QCoro::Task<Result> readWithoutBlocking(QString, QString) override
    {
        ++reads;
        // Waits for the next emission: an answer given before the read began would not wake it. A
        // test must therefore see `reads` go up, or the waiting view appear, before it calls
        // answer().
        co_await qCoro(this, &HeldKeychain::answered);
        co_return m_answer;
    }
    void answer(Result result)
    {
        // The result is stored before the signal goes out, because the emission may resume the
        // waiting coroutine at once and that returns m_answer. In the other order it would hand
        // back the old value.
        m_answer = std::move(result);
        Q_EMIT answered();
    }
    int reads = 0;

Q_SIGNALS:
    void answered();

private:
    Result m_answer;
};

//! The application over the fixture's console, vault and preferences, with a store of its own.
struct App
{
    // Borrows the fixture's vault, preferences, notifier, notification centre and clock, so the
    // fixture must be declared before the App and outlive it. It returns once the saved
    // credentials have been read. A failed QVERIFY here leaves only the constructor and the test
    // body runs on, which is why tests check main() for null next.
    explicit App(test::ShellFixture& f)
        : app({f.vault, f.preferences.get(), f.notifier.get(), nullptr, &f.center, &f.clock})
    {
        app.showWindow();
        QVERIFY(QTest::qWaitFor([this] { return app.store()->hasLoadedSaved(); }));
    }
    // Twenty rounds of events run while the application still exists, since the member is
    // destroyed only after this body. Work already queued by the test is thus delivered to living
    // objects.
    ~App()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Null when the root shows another screen than the main window. Not to be called after the
    // application has quit: window() is null by then and is dereferenced here.
    MainWindow* main() const { return app.window()->root()->mainWindow(); }

    ZuvexApp app;
};

} // namespace

// Every test makes its own fixture as a local, and anything that uses the fixture is declared
// after it, so that C++ destroys the users first. Keep that order when adding locals.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathProject_data()
    {
        QTest::addColumn<QList<ProjectRoute>>("path");
        QTest::addColumn<QString>("project"); // empty: none
        QTest::newRow("empty") << QList<ProjectRoute>() << QString();
        QTest::newRow("a project page") << QList<ProjectRoute>{ProjectRoute::project(u"a"_s)} << u"a"_s;
        // The last project or folder route of the path decides: from [project a, folder f of b]
        // the answer is b, not the a below it.
        QTest::newRow("a folder above its project")
            << QList<ProjectRoute>{ProjectRoute::project(u"a"_s), ProjectRoute::folder(u"b"_s, u"f"_s)} << u"b"_s;
        // Routes of other kinds are passed over even when they are on top: with [project a, docs
        // b, explorer c] the search falls back to a.
        QTest::newRow("documents and explorer pages do not count")
            << QList<ProjectRoute>{ProjectRoute::project(u"a"_s), ProjectRoute::docs(u"b"_s),
                                   ProjectRoute::explorer(u"c"_s)}
            << u"a"_s;
        QTest::newRow("only a documents page") << QList<ProjectRoute>{ProjectRoute::docs(u"b"_s)} << QString();
    }
    void pathProject()
    {
        QFETCH(QList<ProjectRoute>, path);
        QFETCH(QString, project);
        // The table writes "no project" as an empty string, which is turned into an empty optional
        // here, so the two sides compare as the same type.
        QCOMPARE(MainWindowLogic::pathProject(path),
                 project.isEmpty() ? std::optional<QString>() : std::optional<QString>(project));
    }

    // A user opens a project in the sidebar, one of its folders and a saved chat: the chat opens
    // as the active tab, and the work area shows its rows.
    void sidebarChatOpensAsTab()
    {
        test::ShellFixture f(true, true);
        test::await(f.store->refresh());
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()));
        Sidebar* sidebar = window->sidebar();
        // With no tab open the work area shows its placeholder. This fixes the starting point, so
        // that the chat found at the end must come from the clicks.
        QVERIFY(window->workArea()->placeholderShown());

        ProjectHome* home = openProject(f, sidebar, ScriptedChat::projectId);
        QVERIFY(home);
        QCOMPARE(sidebar->path(), QList<ProjectRoute>{ProjectRoute::project(ScriptedChat::projectId)});
        // The project page is there at once but its folder rows come with a load, so the row is
        // polled for before it is clicked.
        QVERIFY(f.until([&] { return rowTitled(home, u"Рабочие агенты"_s) != nullptr; }));
        QTest::mouseClick(rowTitled(home, u"Рабочие агенты"_s), Qt::LeftButton);
        auto* folder = qobject_cast<FolderChats*>(sidebar->currentPage());
        QVERIFY(folder);
        QVERIFY(f.until([&] { return chatCardOf(folder, ScriptedChat::sessionId) != nullptr; }));
        QTest::mouseClick(chatCardOf(folder, ScriptedChat::sessionId), Qt::LeftButton);

        // The tab is waited for, and the count must be exactly one: a click that opened the chat
        // twice would never satisfy it.
        QVERIFY(f.until([&] { return f.workspace->tabs().size() == 1; }));
        QCOMPARE(f.workspace->activeId(), ScriptedChat::sessionId);
        TabItem* item = window->workArea()->strip()->item(ScriptedChat::sessionId);
        QVERIFY(item && item->isVisible());
        ChatView* chat = window->workArea()->current();
        QVERIFY(chat);
        // The view on screen and the one registered under the chat's id must be the same object,
        // not two views of one chat.
        QCOMPARE(chat, window->workArea()->chatView(ScriptedChat::sessionId));
        // The shared pointer is copied out, so the controller stays alive through the polling
        // below whatever happens to the list of tabs.
        const std::shared_ptr<SessionController> controller = f.workspace->tabs().first().controller;
        QVERIFY(f.until([&] { return !controller->feed()->rows().isEmpty(); }));
    }

    // In the demo a prompt typed into a chat gets the scripted agent's turn live; the owner allows
    // its edit on the permission card and picks an answer on the question panel, and the turn ends.
    // Mid-turn the window is the README's picture.
    void demoChatAnswersAPrompt()
    {
        test::ShellFixture f(true, false, true);
        test::await(f.store->refresh());
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()));
        ProjectHome* home = openProject(f, window->sidebar(), ScriptedChat::projectId);
        QVERIFY(home);
        QVERIFY(f.until([&] { return rowTitled(home, u"Рабочие агенты"_s) != nullptr; }));
        QTest::mouseClick(rowTitled(home, u"Рабочие агенты"_s), Qt::LeftButton);
        auto* folder = qobject_cast<FolderChats*>(window->sidebar()->currentPage());
        QVERIFY(folder);
        QVERIFY(f.until([&] { return chatCardOf(folder, ScriptedChat::sessionId) != nullptr; }));
        QTest::mouseClick(chatCardOf(folder, ScriptedChat::sessionId), Qt::LeftButton);
        QVERIFY(f.until([&] { return f.workspace->tabs().size() == 1; }));
        const std::shared_ptr<SessionController> controller = f.workspace->tabs().first().controller;
        // The prompt is typed only when the chat's log is loaded and the console counts one live
        // socket for it. The turn's events come as a live stream, so typing earlier could leave
        // the view without some of them.
        QVERIFY(f.until([&] { return controller->loaded() && f.console.webSocketCount(ScriptedChat::sessionId) == 1; }));

        ChatView* chat = window->workArea()->current();
        QVERIFY(chat);
        auto* field = chat->findChild<QWidget*>(u"composerField"_s);
        QVERIFY(field);
        field->setFocus();
        // Key by key with its text: keyClicks takes Latin-1 only.
        for (const QChar c : u"Проверь форму входа"_s)
            QTest::sendKeyEvent(QTest::Click, field, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Return sends the prompt, so this one key press starts the scripted turn that the rest of
        // the test answers.
        QTest::keyClick(field, Qt::Key_Return);

        QPushButton* allow = nullptr;
        // The button is searched for again at each poll because it may not exist yet. findChild
        // also finds hidden children, hence the separate check that it is visible.
        QVERIFY(f.until([&] {
            allow = chat->findChild<QPushButton*>(u"allowButton"_s);
            return allow && allow->isVisible();
        }));
        QCOMPARE(controller->state(), SessionState::waitingPermission);
        QCOMPARE(controller->agents().size(), 1);
        // The state is already right here; the pause only gives the window time to draw itself
        // before the picture is taken.
        QTest::qWait(300);
        test::saveShot(window, u"readme_main_window"_s);

        QTest::mouseClick(allow, Qt::LeftButton);
        QAbstractButton* option = nullptr;
        QVERIFY(f.until([&] {
            auto* panel = chat->findChild<QWidget*>(u"questionPanel"_s);
            // Three stages give null or fail the poll: no panel yet, a panel that is hidden, and a
            // panel with no option in it. Only a visible option ends the wait, and with several
            // options the first one found is picked.
            option = panel && panel->isVisible() ? panel->findChild<QAbstractButton*>(u"questionOption"_s) : nullptr;
            return option && option->isVisible();
        }));
        QTest::mouseClick(option, Qt::LeftButton);
        // The turn is over when the newest row is a result. Taking last() is possible because the
        // loaded chat already has rows by now.
        QVERIFY(f.until([&] { return controller->rows().last().kind() == FeedRow::Kind::result; }));
        QCOMPARE(controller->state(), SessionState::idle);
        // One click must make one request. The counts catch a permission or an answer that is sent
        // twice, which the state alone would not show.
        QCOMPARE(f.requestCount("POST", "/api/sessions/s-login/permission"), 1);
        QCOMPARE(f.requestCount("POST", "/api/sessions/s-login/answer"), 1);
        QVERIFY(!controller->pendingQuestion());
    }

    // The sidebar at the window sizes people use, in both appearances: the branch beside
    // "Структура и история" shows whole when it fits, every help mark of the project page stands in
    // the page's view, clear of its scroll bar, and nothing is wider than the sidebar's column.
    void sidebarAtWindowSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        // The smallest size is run in both appearances, the larger ones in one each.
        QTest::newRow("900x600 dark") << QSize(900, 600) << true;
        QTest::newRow("900x600 light") << QSize(900, 600) << false;
        QTest::newRow("1280x800") << QSize(1280, 800) << true;
        QTest::newRow("1600x1000") << QSize(1600, 1000) << false;
    }
    void sidebarAtWindowSizes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        test::ShellFixture f(true, true);
        test::await(f.store->refresh());
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()), dark, size);
        ProjectHome* home = openProject(f, window->sidebar(), ScriptedChat::projectId);
        QVERIFY(home);
        QVERIFY(f.until([&] { return rowTitled(home, u"Рабочие агенты"_s) != nullptr; }));
        // Lets pending layout and resize events through, since everything below reads the geometry
        // of the widgets.
        QCoreApplication::processEvents();
        const std::optional<RelayProject> project = f.workspace->project(ScriptedChat::projectId);
        // Both the project and its branch are optional. Without a branch that has a name the
        // comparison of the row's text would prove nothing.
        QVERIFY(project && project->branch && !project->branch->isEmpty());
        auto* explorer = home->findChild<FolderRow*>(u"explorerRow"_s);
        QVERIFY(explorer);
        // Compares the text as shown, so a branch shortened with an ellipsis fails. All four sizes
        // therefore have to leave room for the demo project's branch.
        QCOMPARE(explorer->shownTrailing(), *project->branch);
        QWidget* view = home->viewport();
        // Marks hidden within the page are skipped, as their position means nothing. isVisibleTo()
        // asks about the page alone, so a mark scrolled out of sight is still measured.
        for (HelpMark* mark : home->findChildren<HelpMark*>()) {
            if (!mark->isVisibleTo(home))
                continue;
            // QRect::right() is the last column inside the rectangle, left + width - 1. In a view
            // 300 wide, a mark 16 wide at x = 284 ends at 299 and passes; at 285 it ends at 300
            // and fails.
            const QRect inView(mark->mapTo(view, QPoint(0, 0)), mark->size());
            // Across: within the view; a mark further down is reached by scrolling.
            QVERIFY2(inView.left() >= 0 && inView.right() < view->width(), qPrintable(mark->accessibleName()));
        }
        // The scrolled content may be no wider than the viewport, otherwise part of the page could
        // only be reached by scrolling sideways.
        QVERIFY(home->widget()->width() <= view->width());
        // The row's tag becomes part of the picture's name with its spaces replaced: "900x600
        // dark" gives "sidebar-900x600-dark".
        test::saveShot(window, u"sidebar-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // The dot of each tab follows its chat's live state.
    void tabDotFollowsState()
    {
        test::ShellFixture f;
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()));
        f.openTabs({{u"s-a"_s, u"Первый"_s}, {u"s-b"_s, u"Второй"_s}});
        TabStrip* strip = window->workArea()->strip();
        QCOMPARE(strip->item(u"s-a"_s)->dot()->state(), SessionState::idle);
        SessionFeed* feed = f.workspace->tab(u"s-b"_s)->controller->feed();
        // Each state differs from the one before, starting from idle, so a change the dot missed
        // shows at that very step. Ending on idle also proves that the dot goes back.
        const QList<SessionState> states{SessionState::running, SessionState::waitingPermission,
                                         SessionState::error, SessionState::idle};
        for (SessionState state : states) {
            // The dot is compared straight after the state is set, with no event loop in between:
            // the change has to reach it synchronously.
            feed->setState(state);
            QCOMPARE(strip->item(u"s-b"_s)->dot()->state(), state);
            // The other tab's dot must stay idle, which catches a dot tied to the wrong chat or to
            // the active one.
            QCOMPARE(strip->item(u"s-a"_s)->dot()->state(), SessionState::idle);
        }
        // A tab that moves keeps following its own chat.
        f.workspace->moveTab(u"s-b"_s, u"s-a"_s, false);
        // Running again after the move, so the dot has to leave idle. Only a dot still connected
        // to its own feed can do that.
        feed->setState(SessionState::running);
        QCOMPARE(strip->item(u"s-b"_s)->dot()->state(), SessionState::running);
        QCOMPARE(strip->item(u"s-a"_s)->dot()->state(), SessionState::idle);
    }

    void newChatFromPath_data()
    {
        QTest::addColumn<QString>("activeProject"); // empty: no tab open
        QTest::addColumn<QList<ProjectRoute>>("path");
        QTest::addColumn<QString>("createdIn"); // empty: nothing created
        const QList<ProjectRoute> folderOfZuvex{ProjectRoute::project(u"zuvex"_s),
                                                ProjectRoute::folder(u"zuvex"_s, u"agents"_s)};
        // The active tab wins over the sidebar: with a tab of "notes" open above a folder page of
        // "zuvex", the chat is made in "notes".
        QTest::newRow("the active tab's project, though the sidebar shows another")
            << u"notes"_s << folderOfZuvex << u"notes"_s;
        QTest::newRow("no tab: the sidebar's folder page") << QString() << folderOfZuvex << u"zuvex"_s;
        QTest::newRow("no tab and only a documents page: the projects, nothing made")
            << QString() << QList<ProjectRoute>{ProjectRoute::docs(u"zuvex"_s)} << QString();
        // A tab whose project the store does not know does not fall back to the sidebar's "zuvex".
        // Nothing is created and the user is asked to choose.
        QTest::newRow("the active tab's project is gone: the projects, nothing made")
            << u"gone"_s << folderOfZuvex << QString();
    }
    void newChatFromPath()
    {
        QFETCH(QString, activeProject);
        QFETCH(QList<ProjectRoute>, path);
        QFETCH(QString, createdIn);
        test::ShellFixture f;
        test::await(f.store->refresh());
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()));
        for (const ProjectRoute& route : path)
            window->sidebar()->push(route);
        if (!activeProject.isEmpty()) {
            RelaySession session = test::ShellFixture::session(u"s-x"_s, u"Уже открыт"_s);
            // The fixture's session is given the row's project before the tab opens, since that is
            // the project the new chat is expected to follow.
            session.projectId = activeProject;
            f.workspace->openTab(session, u"Проект"_s, u"Уже открыт"_s);
        }
        // The spy stands before the notification is posted, so a signal sent during the post would
        // be recorded as well.
        QSignalSpy created(window, &MainWindow::chatCreated);
        f.center.post(AppNotifications::newTab);
        if (createdIn.isEmpty()) {
            // The sidebar is back at the projects for the user to pick one.
            QVERIFY(window->sidebarShown());
            QVERIFY(window->sidebar()->path().isEmpty());
            QCOMPARE(window->sidebar()->currentPage(), window->sidebar()->root());
            // An absence can only be shown by waiting: wait() gives false when no signal arrives
            // within the 300 ms. The tab opened beforehand, if there is one, must be all there is.
            QVERIFY(!created.wait(300));
            QCOMPARE(f.workspace->tabs().size(), activeProject.isEmpty() ? 0 : 1);
            return;
        }
        // wait() is true only for a signal that arrives during the wait. It does here because the
        // chat is first created on the console, whose reply needs the event loop.
        QVERIFY(created.wait(5000));
        const QString id = created[0][0].toString();
        QCOMPARE(f.workspace->activeId(), id);
        QCOMPARE(f.workspace->tab(id)->projectId, createdIn);
        // Making the chat opens a tab but leaves the sidebar on the page where the user had it.
        QCOMPARE(window->sidebar()->path(), path);
    }

    void showProjectsPopsTheSidebar()
    {
        test::ShellFixture f;
        test::await(f.store->refresh());
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()));
        window->sidebar()->push(ProjectRoute::project(u"zuvex"_s));
        window->sidebar()->push(ProjectRoute::folder(u"zuvex"_s, u"agents"_s));
        // Hidden on purpose: the notification has to bring the sidebar back as well as empty its
        // path.
        window->sidebar()->hide();
        QSignalSpy changed(window->sidebar(), &Sidebar::pathChanged);
        f.center.post(AppNotifications::showProjects);
        QVERIFY(window->sidebarShown());
        QVERIFY(window->sidebar()->path().isEmpty());
        QCOMPARE(window->sidebar()->currentPage(), window->sidebar()->root());
        QVERIFY(window->sidebar()->backTitle().isEmpty());
        // Two pages are popped in one step, so listeners hear of one change and not one for each
        // level.
        QCOMPARE(changed.size(), 1);
    }

    void refreshReloadsProjectPages_data()
    {
        QTest::addColumn<QList<ProjectRoute>>("path");
        QTest::addColumn<int>("loads");
        QTest::newRow("empty path: only the store") << QList<ProjectRoute>() << 0;
        // Both routes name the same project, so its lists are loaded once: two pages, one load.
        QTest::newRow("a project and its folder: the project once")
            << QList<ProjectRoute>{ProjectRoute::project(u"zuvex"_s), ProjectRoute::folder(u"zuvex"_s, u"agents"_s)}
            << 1;
        QTest::newRow("documents and explorer pages load nothing")
            << QList<ProjectRoute>{ProjectRoute::docs(u"zuvex"_s), ProjectRoute::explorer(u"zuvex"_s)} << 0;
    }
    void refreshReloadsProjectPages()
    {
        QFETCH(QList<ProjectRoute>, path);
        QFETCH(int, loads);
        test::ShellFixture f(true, true);
        test::await(f.store->refresh());
        // Not shown, so that the pages load nothing of their own.
        f.widget = std::make_unique<MainWindow>(f.context());
        // The fixture owns the window through a plain widget pointer. The static cast holds
        // because the object was made as a MainWindow just above.
        auto* window = static_cast<MainWindow*>(f.widget.get());
        for (const ProjectRoute& route : path)
            window->sidebar()->push(route);
        // Cleared after the routes are pushed, so that the counts below cover the refresh alone.
        f.console.clearRequests();
        window->refresh();
        // The closing wait starts once the loads are done; the clock is moved on until it ends.
        QVERIFY(f.until([&] {
            f.clock.advance(400ms);
            return !window->refreshing();
        }));
        // The store is read once whatever the path is, and the folder lists as often as the row
        // says. A project page without a refresh of the store, or a load for each route, would
        // fail here.
        QCOMPARE(f.requestCount("GET", "/api/projects"), 1);
        QCOMPARE(f.requestCount("GET", "/api/projects/zuvex/folders"), loads);
    }

    // "Структура и история" on a project page opens that project's explorer window; asking again
    // brings the same window forward, another project gets its own, and a closed one goes.
    // The window is on screen before the keychain is asked: its first frame is the empty
    // background, then the saved credentials are read once and the root chooses its screen.
    void theWindowComesBeforeTheSavedCredentials_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::newRow("paired") << true;
        QTest::newRow("not paired") << false;
    }
    void theWindowComesBeforeTheSavedCredentials()
    {
        QFETCH(bool, paired);
        test::ShellFixture f(paired, true);
        // Built directly rather than through App, whose constructor already waits for the saved
        // credentials: this test needs the moment before they are read.
        ZuvexApp app({f.vault, f.preferences.get(), f.notifier.get(), nullptr, &f.center, &f.clock});
        QSignalSpy frames(&app, &ZuvexApp::firstFrameShown);
        QVERIFY(!app.store()->hasLoadedSaved());
        app.showWindow();
        RootView* root = app.window()->root();
        QVERIFY(app.window()->isVisible());
        // Still not loaded right after showWindow() returns, so the read cannot have happened
        // inside that call and cannot hold up the showing of the window.
        QVERIFY(!app.store()->hasLoadedSaved());
        QVERIFY(!root->mainWindow() && !root->pairingView());
        QVERIFY(!app.window()->menuBar()->isVisible());

        // The expose, well before the fallback for a window that never comes on screen.
        QVERIFY(QTest::qWaitFor([&] { return app.store()->hasLoadedSaved(); }, ZuvexApp::savedReadFallback / 2));
        // The wait above is half of the fallback's delay, so the read must have been started by
        // the first frame and not by the timer.
        QCOMPARE(frames.size(), 1);
        QCOMPARE(app.store()->isPaired(), paired);
        // Exactly one of the two screens exists: the main window with credentials, the pairing
        // view without.
        QCOMPARE(root->mainWindow() != nullptr, paired);
        QCOMPARE(root->pairingView() != nullptr, !paired);
        QVERIFY(app.window()->menuBar()->isVisible());
        // The focus the window's activation found nothing for goes to the chosen screen.
        QWidget* screen = paired ? static_cast<QWidget*>(root->mainWindow()) : root->pairingView();
        QVERIFY(QApplication::focusWidget() && screen->isAncestorOf(QApplication::focusWidget()));
        if (paired) {
            // The start-up work runs over the adopted client: the projects come.
            QVERIFY(f.until([&] { return root->pairedRuns() == 1; }));
            QVERIFY(!app.store()->projects().isEmpty());
        }

        // The fallback finds the work done; a second showing reads nothing again.
        app.showWindow();
        // Waits 100 ms beyond the fallback's delay, so that its timer has fired too. If it did the
        // work a second time, the counts of frames and start-up runs would go from 1 to 2.
        QTest::qWait(ZuvexApp::savedReadFallback + 100);
        QCOMPARE(frames.size(), 1);
        if (paired)
            QCOMPARE(root->pairedRuns(), 1);
    }

    // A keychain waiting for its unlock holds up nothing: the window stays live and says what it
    // waits for, and goes on when the answer comes; a cancelled unlock says why.
    void aKeychainWaitingForItsUnlockHoldsNothingUp_data()
    {
        // The two enums travel through the table as int and are cast back where the answer is
        // built.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("error"); // a part of the store's last error; empty: none
        QTest::newRow("unlocked") << int(Keychain::Status::ok) << 0 << true << QString();
        QTest::newRow("nothing saved") << int(Keychain::Status::notFound) << 0 << false << QString();
        // This row and the next share the status "failed" and differ in the refusal alone, so the
        // text shown to the user has to be chosen by the refusal.
        QTest::newRow("unlock cancelled") << int(Keychain::Status::failed) << int(Keychain::Refusal::cancelledByUser)
                                          << false << u"разблокировку отменили"_s;
        QTest::newRow("no keychain service") << int(Keychain::Status::failed) << int(Keychain::Refusal::unreachable)
                                             << false << u"не отвечает"_s;
    }
    void aKeychainWaitingForItsUnlockHoldsNothingUp()
    {
        QFETCH(int, status);
        QFETCH(int, refusal);
        QFETCH(bool, paired);
        QFETCH(QString, error);
        // The fixture is unpaired and its own vault is not handed to the application, so a paired
        // state at the end can only come from the held keychain.
        test::ShellFixture f(false, true);
        HeldKeychain keychain;
        // The vault keeps a plain pointer to the keychain. The order keychain, vault, application
        // makes the keychain the last of the three to be destroyed.
        auto vault = std::make_shared<KeychainVault>(u"app.zuvex.test"_s, u"device-credentials"_s,
                                                     KeychainVault::Places{&keychain, f.preferences.get(), nullptr, {}});
        ZuvexApp app({vault, f.preferences.get(), f.notifier.get(), nullptr, &f.center, &f.clock});
        app.showWindow();
        RootView* root = app.window()->root();
        // The waiting view coming up at all shows that the event loop runs on while the keychain
        // has not answered.
        QVERIFY(f.until([&] { return root->waitingView() && root->waitingView()->isVisible(); }));
        QCOMPARE(keychain.reads, 1);
        QVERIFY(!app.store()->hasLoadedSaved());
        // Neither screen may be chosen yet: until the answer comes it is not known whether the
        // device is paired.
        QVERIFY(!root->mainWindow() && !root->pairingView());
        const auto* title = root->waitingView()->findChild<QLabel*>(u"keychainWaitingTitle"_s);
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), u"Жду связку ключей…"_s);
        if (QByteArrayView(QTest::currentDataTag()) == "unlocked")
            test::saveShot(app.window(), u"keychain-waiting"_s);

        // The saved credentials point at the fixture's console, so that after the unlock the
        // start-up work has a server to talk to. The address is dereferenced unchecked and so has
        // to parse.
        const RelayCredentials saved{*RelayEndpoint::fromAddress(f.console.baseUrl()), u"tok-1"_s, u"dev-1"_s};
        Keychain::Result answer{Keychain::Status(status), {}, u"Dismissed"_s, Keychain::Refusal(refusal)};
        // Only a successful answer carries data. The other rows leave it empty, as a keychain does
        // that found nothing or was refused.
        if (answer.status == Keychain::Status::ok)
            answer.data = saved.toJson();
        // This resumes the read suspended in HeldKeychain; everything below follows from that one
        // answer.
        keychain.answer(answer);
        QVERIFY(f.until([&] { return app.store()->hasLoadedSaved(); }));
        QCOMPARE(app.store()->isPaired(), paired);
        QCOMPARE(root->mainWindow() != nullptr, paired);
        QCOMPARE(root->pairingView() != nullptr, !paired);
        QVERIFY(!root->waitingView());
        // An error is there exactly when the row expects one. Finding nothing saved is the normal
        // state of a device not yet paired, so that row must leave none.
        QCOMPARE(app.store()->lastError().has_value(), !error.isEmpty());
        if (!error.isEmpty())
            QVERIFY2(app.store()->lastError()->contains(error), qPrintable(*app.store()->lastError()));
        if (paired)
            QVERIFY(f.until([&] { return root->pairedRuns() == 1; }));
        // Checked again at the end: the answer is used as it came, and the user is not asked to
        // unlock a second time.
        QCOMPARE(keychain.reads, 1);
    }

    // Follows the number of explorer windows through their life: 1 after the first click, still 1
    // after a second click on the same row, 2 with another project's, 1 after the first is closed,
    // and 2 when it is asked for again.
    void explorerWindowPerProject()
    {
        test::ShellFixture f(true, true);
        const QString other = u"site"_s;
        console::ProjectBoard::Project site;
        site.project = console::ProjectBoard::projectJson(other, u"Сайт"_s);
        site.folders = console::ProjectBoard::builtinFolders();
        // The second project joins the board before the application starts, so its first load of
        // the projects already has both cards.
        f.board->projects.append(site);
        App app(f);
        MainWindow* window = app.main();
        QVERIFY(window);
        QVERIFY(f.until([&] { return cardOf(window->sidebar(), ScriptedChat::projectId) != nullptr; }));
        ProjectHome* home = openProject(f, window->sidebar(), ScriptedChat::projectId);
        QVERIFY(home);
        auto* explorerRow = home->findChild<FolderRow*>(u"explorerRow"_s);
        QVERIFY(explorerRow);
        QTest::mouseClick(explorerRow, Qt::LeftButton);
        // A QPointer, because the window is expected to delete itself on closing: the pointer
        // turning null is how the test notices.
        QPointer<ExplorerWindow> first = app.app.explorer(ScriptedChat::projectId);
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->projectId(), ScriptedChat::projectId);
        QVERIFY(first->view());
        QVERIFY(first->windowTitle().endsWith(u" — структура и история"_s));

        QTest::mouseClick(explorerRow, Qt::LeftButton);
        // The window must be the same object, not a new one that replaced it; the count alone
        // could not tell the two apart.
        QCOMPARE(app.app.explorer(ScriptedChat::projectId), first.data());
        QCOMPARE(app.app.explorerCount(), 1);

        // The project cards stand on the sidebar's root page, so the sidebar goes back there
        // before the other project is opened.
        window->sidebar()->back();
        ProjectHome* otherHome = openProject(f, window->sidebar(), other);
        QVERIFY(otherHome);
        QTest::mouseClick(otherHome->findChild<FolderRow*>(u"explorerRow"_s), Qt::LeftButton);
        QCOMPARE(app.app.explorerCount(), 2);
        QVERIFY(app.app.explorer(other) != first.data());

        first->close();
        // Closing and deleting are separate steps, the second needing the event loop, hence the
        // poll before the windows are counted.
        QVERIFY(f.until([&] { return first.isNull(); }));
        QCOMPARE(app.app.explorerCount(), 1);
        // The lookup must give null for the closed window instead of a pointer to it.
        QVERIFY(!app.app.explorer(ScriptedChat::projectId));
        // Asked for again, it opens anew.
        app.app.showExplorer(ScriptedChat::projectId);
        QVERIFY(app.app.explorer(ScriptedChat::projectId));
        QCOMPARE(app.app.explorerCount(), 2);
    }

    // The application's commands from the explorer and the settings window, by keyboard. Also
    // run under the GNOME desktop's keys (see CMakeLists.txt).
    void commandsInEveryWindow_data()
    {
        QTest::addColumn<bool>("settings"); // the settings window, else the explorer
        QTest::addColumn<bool>("sheetOnMain"); // a sheet holds the main window meanwhile
        QTest::addColumn<QKeySequence>("key");
        // The effect selects the branch of checks in the test. An unknown word would be taken for
        // "quits", the last branch.
        QTest::addColumn<QString>("effect");
        const QKeySequence closeWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_W), closeTab(Qt::CTRL | Qt::Key_W),
            escape(Qt::Key_Escape), settings(Qt::CTRL | Qt::Key_Comma), newChat(Qt::CTRL | Qt::Key_N),
            refresh(Qt::CTRL | Qt::Key_R), quit(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("explorer, close window") << false << false << closeWindow << u"closes"_s;
        // The same key closes a tab in the main window, so the check for "closes" also counts the
        // tabs.
        QTest::newRow("explorer, Ctrl+W closes it, not a tab") << false << false << closeTab << u"closes"_s;
        // Escape is where the two windows differ: the explorer stays open, the settings window
        // closes.
        QTest::newRow("explorer, Esc leaves it") << false << false << escape << u"stays"_s;
        QTest::newRow("explorer, settings") << false << false << settings << u"settings"_s;
        QTest::newRow("explorer, new chat") << false << false << newChat << u"newTab"_s;
        QTest::newRow("explorer, refresh") << false << false << refresh << u"refresh"_s;
        QTest::newRow("explorer, quit") << false << false << quit << u"quits"_s;
        // A window-modal sheet blocks input to the main window, so quitting has to work from the
        // explorer without going through it.
        QTest::newRow("explorer, quit with a sheet on the main window") << false << true << quit << u"quits"_s;
        QTest::newRow("settings, close window") << true << false << closeWindow << u"closes"_s;
        QTest::newRow("settings, Ctrl+W") << true << false << closeTab << u"closes"_s;
        QTest::newRow("settings, Esc") << true << false << escape << u"closes"_s;
        QTest::newRow("settings, new chat") << true << false << newChat << u"newTab"_s;
        QTest::newRow("settings, quit") << true << false << quit << u"quits"_s;
    }
    void commandsInEveryWindow()
    {
        QFETCH(bool, settings);
        QFETCH(bool, sheetOnMain);
        QFETCH(QKeySequence, key);
        QFETCH(QString, effect);
        test::ShellFixture f(true, true);
        App app(f);
        QVERIFY(app.main());
        // The start-up reads are over (the usage comes last).
        QVERIFY(f.until([&] { return f.requestCount("GET", "/api/usage") >= 1; }));
        // One open tab serves as the witness: it must outlive both the closing of the other window
        // and quitting.
        f.openTabs({{u"s-a"_s, u"Первый"_s}});
        if (sheetOnMain) {
            // The sheet is a child of the main window and modal to it alone, which leaves the
            // explorer free to take the keys.
            auto* sheet = new QDialog(app.app.window());
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->setWindowModality(Qt::WindowModal);
            sheet->open();
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
        }
        QPointer<QWidget> window;
        if (settings) {
            app.app.showSettings();
            window = app.app.settingsWindow();
        } else {
            app.app.showExplorer(ScriptedChat::projectId);
            window = app.app.explorer(ScriptedChat::projectId);
        }
        QVERIFY(window);
        // Shortcuts go by the active window, so the key is sent only once the window under test is
        // the active one.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Spy and request log both start here, after the window was opened, so that only what the
        // key causes is counted.
        QSignalSpy posted(&f.center, &AppNotifications::posted);
        f.console.clearRequests();
        QTest::keySequence(window, key);
        if (effect == u"closes"_s) {
            QVERIFY(f.until([&] { return window.isNull(); }));
            QVERIFY(app.app.window()->isVisible());
            QCOMPARE(f.workspace->tabs().size(), 1);
        } else if (effect == u"stays"_s) {
            // Gives a wrong close 50 ms to take effect before the window is checked; an immediate
            // check would pass too early.
            QTest::qWait(50);
            QVERIFY(window && window->isVisible());
        } else if (effect == u"settings"_s) {
            QVERIFY(f.until([&] { return app.app.settingsWindow() && app.app.settingsWindow()->isVisible(); }));
        } else if (effect == u"newTab"_s) {
            // Posted once and already there when the key event returns. Two would mean that two
            // windows both took the shortcut.
            QCOMPARE(posted.size(), 1);
            QCOMPARE(posted[0][0].toString(), AppNotifications::newTab);
        } else if (effect == u"refresh"_s) {
            QVERIFY(f.until([&] { return f.requestCount("GET", "/api/projects") == 1; }));
        } else {
            // As when the last window closes: every window goes, the tabs stay for the next start.
            QVERIFY(f.until([&] { return window.isNull() && !app.app.window(); }));
            // Quitting must leave nothing on screen, and that includes the sheet on the main
            // window; the failing widget is named in the message.
            for (QWidget* top : QApplication::topLevelWidgets())
                QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
            QCOMPARE(f.workspace->tabs().size(), 1);
        }
    }

    // Ctrl+R is the menu's "Обновить" (the store) on every sidebar page, F5 the page's own
    // refresh. Also run under the GNOME desktop's keys, where the desktop's refresh key is both.
    void refreshKeys_data()
    {
        QTest::addColumn<QList<ProjectRoute>>("path");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QByteArray>("read"); // what the key reads from the console
        const QList<ProjectRoute> home{ProjectRoute::project(ScriptedChat::projectId)};
        const QList<ProjectRoute> folder{ProjectRoute::project(ScriptedChat::projectId),
                                         ProjectRoute::folder(ScriptedChat::projectId, u"agents"_s)};
        const QKeySequence menu(Qt::CTRL | Qt::Key_R), page(Qt::Key_F5);
        const QByteArray projects = "/api/projects";
        // A project page's own refresh is recognised by its read of the project's chats, the
        // store's by its read of the project list. The two paths never match each other, so each
        // key has one telltale request.
        const QByteArray chats = "/api/projects/" + ScriptedChat::projectId.toUtf8() + "/chats";
        QTest::newRow("projects, Ctrl+R") << QList<ProjectRoute>() << menu << projects;
        QTest::newRow("projects, F5") << QList<ProjectRoute>() << page << projects;
        QTest::newRow("project page, Ctrl+R") << home << menu << projects;
        QTest::newRow("project page, F5") << home << page << chats;
        QTest::newRow("folder, Ctrl+R") << folder << menu << projects;
        QTest::newRow("folder, F5") << folder << page << chats;
    }
    void refreshKeys()
    {
        QFETCH(QList<ProjectRoute>, path);
        QFETCH(QKeySequence, key);
        QFETCH(QByteArray, read);
        // Under GNOME the desktop's refresh key is Ctrl+R as well: the case of two owners.
        if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == u"GNOME"_s)
            QVERIFY(QKeySequence::keyBindings(QKeySequence::Refresh).contains(QKeySequence(Qt::CTRL | Qt::Key_R)));
        test::ShellFixture f(true, true);
        App app(f);
        MainWindow* main = app.main();
        QVERIFY(main);
        // The first load has to be done before routes are pushed, so that the pages find their
        // project.
        QVERIFY(f.until([&] { return cardOf(main->sidebar(), ScriptedChat::projectId) != nullptr; }));
        for (const ProjectRoute& route : path)
            main->sidebar()->push(route);
        QVERIFY(QTest::qWaitForWindowActive(app.app.window()));
        // The start-up reads (the usage comes last) and the pages' first loads are over.
        QVERIFY(f.until([&] { return f.requestCount("GET", "/api/usage") >= 1; }));
        // Pages just pushed load on their own and give no single sign of being done, so a short
        // pause lets those reads pass before the log is cleared.
        QTest::qWait(200);
        f.console.clearRequests();
        QTest::keySequence(app.app.window(), key);
        QVERIFY(f.until([&] { return f.requestCount("GET", read) == 1; }));
        // A second owner of the key would send its request at about the same time; the pause lets
        // it arrive before it is counted as absent.
        QTest::qWait(100);
        // One owner: the store's refresh reads no project's lists, the page's reads no projects.
        const QByteArray other = read == "/api/projects" ? QByteArray("/api/projects/" + ScriptedChat::projectId.toUtf8() + "/chats")
                                                          : QByteArray("/api/projects");
        QCOMPARE(f.requestCount("GET", other), 0);
    }
};

} // namespace zuvex

// Supplies main() and the application object. The include after it is needed because classes with
// Q_OBJECT are declared in a .cpp here, and their generated code has to be compiled along with
// them.
QTEST_MAIN(zuvex::TestMainWindow)
#include "tst_main_window.moc"
