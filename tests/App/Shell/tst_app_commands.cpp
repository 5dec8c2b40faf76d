/*
 * Drives the menu commands and the main window against a scripted console and checks what reaches
 * the workspace, the preferences, the notification centre and the console's request log. Tests of
 * the commands alone trigger actions on a bare menu bar; the others show a window and use its
 * keys, its buttons or a posted notification. Both kinds share the fixture's workspace, so a tab
 * opened there shows up in the menu items. Tests that count requests clear the log first, and the
 * refresh test moves the fake clock by hand.
 */
#include "App/Kit/SymbolButton.h"
#include "App/Shell/AppCommands.h"
#include "App/Shell/AppWindow.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/RefreshButton.h"
#include "App/Shell/RootView.h"
#include "ShellFixture.h"

#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::RecordedRequest;
using zuvex::console::ScriptedChat;

namespace zuvex {

namespace {

// Ids and titles count from 1, so the ninth chat is "s-9" and belongs to the menu item for Ctrl+9.
QList<std::pair<QString, QString>> chats(int n)
{
    QList<std::pair<QString, QString>> list;
    for (int i = 1; i <= n; ++i)
        list.append({u"s-%1"_s.arg(i), u"Разговор %1"_s.arg(i)});
    return list;
}

//! The menu bar of a window, without the window: the commands over the fixture's workspace.
struct Menus
{
    // The commands get the bar by pointer, so `bar` is declared first: members are built in that
    // order and destroyed in reverse. The fixture has to outlive both, since the context holds
    // plain pointers into it.
    explicit Menus(test::ShellFixture& f) : commands(f.context(), &bar) {}
    QMenuBar bar;
    AppCommands commands;
};

} // namespace

// Qt Test runs the private slots as tests and takes the rows for one from the slot of the same
// name ending in _data. Each test builds its own fixture, so tabs, preferences and recorded
// requests do not carry over between tests or rows.
class TestAppCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textScale_data()
    {
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("result");
        // An empty optional leaves the preference unset, and the step then starts from the default
        // of 15.
        QTest::newRow("larger from the default") << std::optional<double>() << u"Крупнее"_s << 16.0;
        QTest::newRow("larger at 18 stays") << std::optional(18.0) << u"Крупнее"_s << 18.0;
        QTest::newRow("smaller at 13 stays") << std::optional(13.0) << u"Мельче"_s << 13.0;
        QTest::newRow("normal from 17") << std::optional(17.0) << u"Обычный размер"_s << 15.0;
        // A stored value may lie outside 13 to 18, and a step checks only the bound it moves
        // towards: 20 up is 21, cut to 18, while 20 down is 19 and is kept although it is above
        // the range.
        QTest::newRow("larger from 20 is 18") << std::optional(20.0) << u"Крупнее"_s << 18.0;
        QTest::newRow("smaller from 20 is 19") << std::optional(20.0) << u"Мельче"_s << 19.0;
        // The same below the range: 10 down is 9, raised to 13, but 10 up stays at 11.
        QTest::newRow("smaller from 10 is 13") << std::optional(10.0) << u"Мельче"_s << 13.0;
        QTest::newRow("larger from 10 is 11") << std::optional(10.0) << u"Крупнее"_s << 11.0;
    }
    void textScale()
    {
        QFETCH(std::optional<double>, stored);
        QFETCH(QString, item);
        QFETCH(double, result);
        test::ShellFixture f;
        Menus menus(f);
        // Stored after the menus are built, so the step has to start from the current preference
        // and not from one read at construction.
        if (stored)
            f.preferences->setDouble(TextScale::key, *stored);
        menus.commands.action(item)->trigger();
        QCOMPARE(f.preferences->doubleValue(TextScale::key), result);
    }

    void posts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("keys");
        // New chat and new tab post the same notification; they differ in text and keys.
        QTest::newRow("new chat") << u"Новый чат"_s << AppNotifications::newTab << QKeySequence(u"Ctrl+N"_s);
        QTest::newRow("new tab") << u"Новая вкладка"_s << AppNotifications::newTab << QKeySequence(u"Ctrl+T"_s);
        QTest::newRow("open project") << u"Открыть проект…"_s << AppNotifications::showProjects
                                      << QKeySequence(u"Ctrl+O"_s);
    }
    void posts()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        QFETCH(QKeySequence, keys);
        test::ShellFixture f;
        Menus menus(f);
        QSignalSpy posted(&f.center, &AppNotifications::posted);
        QAction* action = menus.commands.action(item);
        QCOMPARE(action->shortcut(), keys);
        action->trigger();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0][0].toString(), name);
    }

    void closeTab()
    {
        test::ShellFixture f;
        Menus menus(f);
        QAction* close = menus.commands.action(u"Закрыть вкладку"_s);
        QCOMPARE(close->shortcut(), QKeySequence(u"Ctrl+W"_s));
        QVERIFY(!close->isEnabled());
        QVERIFY(menus.commands.action(u"Закрыть окно"_s)->isEnabled());
        f.openTabs(chats(3));
        QVERIFY(close->isEnabled());
        // Opening left s-3 active, so selecting s-2 shows that the command closes the active tab
        // and not the last one.
        f.workspace->select(u"s-2"_s);
        close->trigger();
        QCOMPARE(f.tabIds(), (QStringList{u"s-1"_s, u"s-3"_s}));
        QVERIFY(f.workspace->activeId().has_value());
        // Two tabs are still open here: the item goes by the active id, not by the number of tabs.
        f.workspace->setActiveId(std::nullopt);
        QVERIFY(!close->isEnabled());
    }

    void tabItems()
    {
        test::ShellFixture f;
        Menus menus(f);
        f.openTabs(chats(12));
        const QList<QAction*>& items = menus.commands.tabActions();
        // Twelve tabs give nine items, one for each of Ctrl+1 to Ctrl+9; the tenth tab and later
        // have none.
        QCOMPARE(items.size(), 9);
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(items[i]->text(), u"Зувекс · Разговор %1"_s.arg(i + 1));
            QCOMPARE(items[i]->shortcut(), QKeySequence(u"Ctrl+%1"_s.arg(i + 1)));
        }
        items[8]->trigger();
        QCOMPARE(f.workspace->activeId(), u"s-9"_s);
        // Moving a tab renumbers the items.
        f.workspace->moveTab(u"s-9"_s, u"s-1"_s, false);
        // s-9 now stands before s-1, so the first item, and Ctrl+1 with it, belongs to s-9.
        QCOMPARE(menus.commands.tabActions()[0]->text(), u"Зувекс · Разговор 9"_s);
    }

    void switching_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // With one tab both directions come back to the tab itself; with three, a step past either
        // end lands on the other end.
        QTest::newRow("one tab, next") << 1 << u"Следующая вкладка"_s << u"s-1"_s << u"s-1"_s;
        QTest::newRow("one tab, previous") << 1 << u"Предыдущая вкладка"_s << u"s-1"_s << u"s-1"_s;
        QTest::newRow("next wraps") << 3 << u"Следующая вкладка"_s << u"s-3"_s << u"s-1"_s;
        QTest::newRow("previous wraps") << 3 << u"Предыдущая вкладка"_s << u"s-1"_s << u"s-3"_s;
    }
    void switching()
    {
        QFETCH(int, tabs);
        QFETCH(QString, item);
        QFETCH(QString, from);
        QFETCH(QString, to);
        test::ShellFixture f;
        Menus menus(f);
        f.openTabs(chats(tabs));
        // openTabs leaves the last tab active, so the row's starting tab is selected explicitly.
        f.workspace->select(from);
        menus.commands.action(item)->trigger();
        QCOMPARE(f.workspace->activeId(), to);
    }

    void helpItems()
    {
        test::ShellFixture f;
        Menus menus(f);
        // The update check goes to the shared checker, which has no feed address here.
        QAction* updates = menus.commands.action(u"Проверить обновления…"_s);
        QVERIFY(updates->isEnabled());
        updates->trigger();
        // The check may end after the trigger returns, so its note is read once the updater is no
        // longer checking.
        QVERIFY(f.until([&] { return !f.updater->checking(); }));
        QCOMPARE(f.updater->note(), u"Не дотянулся до сайта: непонятный адрес ленты обновлений"_s);
        f.preferences->setString(MainWindow::settingsSectionKey, u"plan"_s);
        QSignalSpy settings(&menus.commands, &AppCommands::settingsRequested);
        menus.commands.action(u"Инструкция"_s)->trigger();
        QCOMPARE(settings.size(), 1);
        QCOMPARE(f.preferences->stringValue(MainWindow::settingsSectionKey), u"guide"_s);
        menus.commands.action(u"Настройки…"_s)->trigger();
        QCOMPARE(settings.size(), 2);
        QCOMPARE(menus.commands.action(u"Настройки…"_s)->shortcut(), QKeySequence(u"Ctrl+,"_s));
    }

    void quitAndMenuTexts()
    {
        test::ShellFixture f;
        Menus menus(f);
        // "Выход" ends the file menu, with Ctrl+Q, and asks the application to end.
        QAction* quit = menus.commands.fileMenu()->actions().last();
        QCOMPARE(quit->text(), u"Выход"_s);
        QCOMPARE(quit->shortcut(), QKeySequence(u"Ctrl+Q"_s));
        QSignalSpy quitting(&menus.commands, &AppCommands::quitRequested);
        quit->trigger();
        QCOMPARE(quitting.size(), 1);
        // The menu names the keys as they are pressed.
        QCOMPARE(menus.commands.action(u"Предыдущая вкладка"_s)->shortcut().toString(QKeySequence::NativeText),
                 u"Ctrl+Shift+Tab"_s);
        // The commands every window carries, and only those: the tabs and the text size are the
        // main window's.
        QStringList appWide;
        // An application-wide shortcut works in whichever window of the program is active. The
        // texts are compared in order, so a command added or moved in that list needs the same
        // change here.
        for (QAction* a : menus.commands.applicationActions()) {
            appWide << a->text();
            QCOMPARE(a->shortcutContext(), Qt::ApplicationShortcut);
        }
        QCOMPARE(appWide, (QStringList{u"Новый чат"_s, u"Новая вкладка"_s, u"Открыть проект…"_s, u"Закрыть окно"_s,
                                       u"Настройки…"_s, u"Выход"_s, u"Обновить"_s}));
    }

    //! The keys as the user presses them in the window.
    void keyboard()
    {
        test::ShellFixture f;
        AppWindow* window = f.show(std::make_unique<AppWindow>(f.context()));
        // Shortcuts are matched against the active window, so the keys are sent only once this one
        // has become active.
        QVERIFY(QTest::qWaitForWindowActive(window));
        f.openTabs(chats(3));
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(f.workspace->activeId(), u"s-1"_s);
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(f.workspace->activeId(), u"s-2"_s);
        // Qt reports Tab with Shift as Key_Backtab, so this is how Ctrl+Shift+Tab reaches the
        // window.
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.workspace->activeId(), u"s-1"_s);
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(f.tabIds(), (QStringList{u"s-2"_s, u"s-3"_s}));
    }

    // ---- the main window's answers

    void newChat_data()
    {
        QTest::addColumn<QString>("activeProject"); // empty: no tab open
        QTest::addColumn<QString>("createdIn");     // empty: nothing created
        QTest::newRow("the active tab's project") << u"notes"_s << u"notes"_s;
        QTest::newRow("no tab and no project page: the projects, nothing made") << QString() << QString();
        QTest::newRow("the active tab's project is gone: nothing made") << u"gone"_s << QString();
    }
    void newChat()
    {
        QFETCH(QString, activeProject);
        QFETCH(QString, createdIn);
        test::ShellFixture f;
        // Awaited here so that the refresh's own requests are finished before the log is cleared
        // below.
        test::await(f.store->refresh());
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()));
        if (!activeProject.isEmpty()) {
            RelaySession session = test::ShellFixture::session(u"s-x"_s, u"Уже открыт"_s);
            // The helper puts the chat in the scripted project; the row's project has to replace
            // it before the tab is opened.
            session.projectId = activeProject;
            f.workspace->openTab(session, u"Проект"_s, u"Уже открыт"_s);
        }
        QSignalSpy created(window, &MainWindow::chatCreated);
        f.console.clearRequests();
        f.center.post(AppNotifications::newTab);
        if (createdIn.isEmpty()) {
            // When nothing is to be made there is no event to wait for, so a POST gets 100 ms to
            // turn up.
            QTest::qWait(100);
            QVERIFY(window->sidebarShown());
            for (const RecordedRequest& request : f.console.requests())
                QVERIFY(request.method != "POST");
            QCOMPARE(f.workspace->tabs().size(), activeProject.isEmpty() ? 0 : 1);
            return;
        }
        QVERIFY(created.wait(5000));
        const QString id = created[0][0].toString();
        QCOMPARE(f.workspace->activeId(), id);
        QCOMPARE(f.workspace->tab(id)->title, u"Новый чат"_s);
        QCOMPARE(f.workspace->tab(id)->projectId, createdIn);
        QCOMPARE(f.requestCount("POST", "/api/projects/" + createdIn.toUtf8() + "/sessions"), 1);
        // The project's lists are read again so that the sidebar shows the new chat.
        QVERIFY(f.console.waitForRequest([&](const RecordedRequest& r) {
            // The prefix takes in the project's own path and those under it; asking for GET keeps
            // out the POST that made the chat.
            return r.method == "GET" && r.rawPath.startsWith("/api/projects/" + createdIn.toUtf8());
        }));
    }

    void refreshOnce()
    {
        test::ShellFixture f;
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()));
        f.console.clearRequests();
        QTest::mouseClick(window->refreshButton(), Qt::LeftButton);
        // The second click falls into the running refresh and must not start another:
        // /api/projects is asked for once.
        QTest::mouseClick(window->refreshButton(), Qt::LeftButton);
        QVERIFY(window->refreshing());
        QVERIFY(window->refreshButton()->spinning());
        QVERIFY(f.until([&] { return f.requestCount("GET", "/api/usage") >= 1; }));
        // Once usage has been asked for, a further 100 ms gives a second round time to show in the
        // log.
        QTest::qWait(100);
        QCOMPARE(f.requestCount("GET", "/api/projects"), 1);
        // It keeps turning for 0.4 s after the work, then stops.
        QVERIFY(window->refreshing());
        // The fake clock stops 1 ms short of the 400, so the button still turns; the next step
        // reaches the limit exactly.
        f.clock.advance(399ms);
        QCoreApplication::processEvents();
        QVERIFY(window->refreshing());
        f.clock.advance(1ms);
        QVERIFY(f.until([&] { return !window->refreshing(); }));
        QVERIFY(!window->refreshButton()->spinning());
        QCOMPARE(window->refreshButton()->angle(), 0.0);
    }

    void settingsButtons()
    {
        test::ShellFixture f;
        MainWindow* window = f.show(std::make_unique<MainWindow>(f.context()));
        QSignalSpy settings(window, &MainWindow::settingsRequested);
        // Both clicks start from "look", which is set again before the second: the files button
        // replaces it with its own section, the settings button leaves it as it was.
        f.preferences->setString(MainWindow::settingsSectionKey, u"look"_s);
        QTest::mouseClick(window->filesButton(), Qt::LeftButton);
        QCOMPARE(settings.size(), 1);
        QCOMPARE(f.preferences->stringValue(MainWindow::settingsSectionKey), u"files"_s);
        f.preferences->setString(MainWindow::settingsSectionKey, u"look"_s);
        QTest::mouseClick(window->settingsButton(), Qt::LeftButton);
        QCOMPARE(settings.size(), 2);
        QCOMPARE(f.preferences->stringValue(MainWindow::settingsSectionKey), u"look"_s);
    }
};

} // namespace zuvex

// Supplies main and the application object the widgets need. The .moc include is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(zuvex::TestAppCommands)
#include "tst_app_commands.moc"
