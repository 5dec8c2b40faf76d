/*
 * Exercises the project page, a folder's list of chats or tasks and the sidebar that stacks them,
 * looking both at what the widgets show and at the requests that reach the console. PagesFixture
 * seeds one project before any page exists; a test then builds its page on the fixture's store and
 * workspace, clicks or picks from a menu, and waits for the reply to come back through the store
 * into the cards. Reads made right after building a page need the project loaded first; later ones
 * are retried while the event loop runs. The first three tests call the logic functions without a
 * console.
 */
#include "App/Kit/KeepFocus.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/Note.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Projects/ChatCard.h"
#include "App/Projects/DocEditor.h"
#include "App/Projects/FolderChats.h"
#include "App/Projects/FolderChatsLogic.h"
#include "App/Projects/FolderRow.h"
#include "App/Projects/ProjectCard.h"
#include "App/Projects/ProjectHome.h"
#include "App/Projects/ProjectHomeLogic.h"
#include "App/Projects/ProjectsList.h"
#include "App/Projects/Sidebar.h"
#include "NavigatorFixture.h"
#include "support/Shots.h"
#include "tools/console/HttpFault.h"
#include "support/Ink.h"
#include "support/Keyboard.h"
#include "support/LookScope.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

// Leaves a key out altogether when there is nothing to put in it, so the pages meet chats that
// truly lack a folder, title or date. The preview is tested with isNull, not isEmpty: an empty but
// non-null preview would still be written. For example chat("c3", "agents", QString()) gives just
// an id and a folder.
QJsonObject chat(const QString& id, const QString& folder, const QString& title, double updatedAt = 0,
                 const QString& preview = {})
{
    QJsonObject json{{"id"_L1, id}};
    if (!folder.isEmpty())
        json.insert("folder"_L1, folder);
    if (!title.isEmpty())
        json.insert("title"_L1, title);
    if (updatedAt > 0)
        json.insert("updatedAt"_L1, updatedAt);
    if (!preview.isNull())
        json.insert("preview"_L1, preview);
    return json;
}

// The task starts as "open", which is what puts it among the cards of the tasks folder; the chats
// given here are the ones a click on its card can open.
QJsonObject task(const QString& id, const QString& title, const QStringList& chats = {})
{
    return QJsonObject{{"id"_L1, id},
                       {"title"_L1, title},
                       {"status"_L1, u"open"_s},
                       {"summary"_L1, u""_s},
                       {"remaining"_L1, u"проверить на мобильном"_s},
                       {"chats"_L1, QJsonArray::fromStringList(chats)},
                       {"createdAt"_L1, console::ScriptedChat::startTs},
                       {"updatedAt"_L1, console::ScriptedChat::startTs},
                       {"file"_L1, u""_s},
                       {"author"_L1, u"Вельмира"_s}};
}

// One seeded project, "zuvex", together with the helpers that read pages as plain strings and work
// their menus and prompts. Index-based clicks in the tests rely on the order of the chats and
// folders set up here.
struct PagesFixture : test::NavigatorFixture
{
    PagesFixture()
    {
        addProject(u"zuvex"_s, u"Зувекс: клиент консоли"_s);
        // The branch goes straight into the project's JSON and is long on purpose: it has to
        // overflow the row in a page 320 pixels wide so that the shortening can be seen.
        board->projects.last().project.insert("branch"_L1,
                                              u"feature/очень-длинная-ветка-для-входа-с-паролем-с-пробелом"_s);
        // p refers to the entry inside the board, so finish with it before adding another project.
        console::ProjectBoard::Project& p = board->projects.last();
        // The sixth row of the page: the five built-in folders come first and this one last, which
        // is why tests reach it with folderRows().last().
        p.folders.append(QJsonObject{{"id"_L1, u"f-release"_s}, {"name"_L1, u"Выпуск 2.4"_s}});
        // The five chats cover the cases of the folder rule. c1 has no folder and falls to the
        // agents, c2 and c3 name the agents, c4 is archived and c5 names a folder that is not in
        // the list. The agents' row therefore counts 3, the archive's 1, and c5 is counted in no
        // row.
        p.chats = QJsonArray{chat(u"c1"_s, {}, u"Пароль с пробелом в форме входа"_s, console::ScriptedChat::startTs,
                                  u"**Готово:** пароль больше не обрезается"_s),
                             chat(u"c2"_s, u"agents"_s, u"Обновление зависимостей"_s),
                             chat(u"c3"_s, u"agents"_s, QString()),
                             chat(u"c4"_s, u"archive"_s, u"Старый разбор"_s),
                             chat(u"c5"_s, u"nowhere"_s, u"В неизвестной папке"_s)};
        p.tasks = QJsonArray{task(u"t1"_s, u"Довести форму входа до выпуска"_s, {u"c1"_s})};
        // Seeding comes first so that the refresh finds the project. Neither call brings in its
        // folders, chats or tasks: a page built right afterwards still shows the built-in folders
        // with zeros until the project itself is loaded.
        refresh();
        test::await(workspace->restore());
    }
    // Joins title and count as "title=count", so one comparison covers the order of the rows,
    // their names and their numbers.
    QStringList rows(ProjectHome& home) const
    {
        QStringList out;
        for (FolderRow* r : home.folderRows())
            out << r->title() + u'=' + r->countText();
        return out;
    }
    static QStringList titles(FolderChats& page)
    {
        QStringList out;
        for (ChatCard* c : page.chatCards())
            out << c->shownTitle();
        return out;
    }
    // Sends the card a right-click at its point (10, 10) and then looks for the menu among the
    // owner's children. sendEvent returns only after the handler has run, so the menu has to open
    // without an event loop of its own, or the test would hang here. The result is null when the
    // card offers no menu, which is how built-in folders are told apart.
    static QMenu* menuOf(QWidget* owner, NavCard* card, const QString& name)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), card->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(card, &event);
        return owner->findChild<QMenu*>(name);
    }
    // Compares the whole text, the "…" of items that open a prompt included; null when the menu
    // has no such item.
    static QAction* item(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    static void answer(QWidget* owner, const QString& text)
    {
        auto* prompt = owner->findChild<NamePrompt*>();
        QVERIFY(prompt);
        // Selecting everything first makes the insert replace a name the prompt was filled with,
        // instead of adding to it.
        prompt->field()->selectAll();
        prompt->field()->insert(text); // as typed: the key clicks of the test library are Latin only
        QTest::mouseClick(prompt->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);
    }
    // Waits until the project's folders, chats and tasks are in the store. Tests that build a
    // FolderChats and compare its cards at once, without retrying, call it beforehand.
    void load() { test::await(workspace->load(u"zuvex"_s)); }
};

} // namespace

// Each slot that needs the console makes its own fixture, so projects, tabs and recorded requests
// do not pass from one test to the next. The drag runner is different: it is set on the
// Reorderable class and its lambda uses the test's local variables, so a test that starts a drag
// installs its own runner first.
class TestProjectPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- the page's derivations

    void folderDerivations_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("hasHint");
        QTest::newRow("tasks") << u"tasks"_s << u"flag"_s << true;
        QTest::newRow("agents") << u"agents"_s << u"folder"_s << true;
        QTest::newRow("reports") << u"reports"_s << u"doc.text"_s << true;
        QTest::newRow("service") << u"service"_s << u"gearshape"_s << true;
        // The archive is built in and has a symbol of its own, yet goes without a hint; a hint is
        // therefore no sign of a built-in folder.
        QTest::newRow("archive") << u"archive"_s << u"archivebox"_s << false;
        // An id outside the built-in ones falls back to the plain folder symbol, the same one the
        // agents have, and has no hint.
        QTest::newRow("own folder") << u"f-1"_s << u"folder"_s << false;
    }
    void folderDerivations()
    {
        QFETCH(QString, id);
        QFETCH(QString, symbol);
        QFETCH(bool, hasHint);
        QCOMPARE(ProjectHomeLogic::symbol(id), symbol);
        // Just the presence of a hint is compared, so its wording can change without touching the
        // table.
        QCOMPARE(ProjectHomeLogic::hint(id).has_value(), hasHint);
    }

    void counts()
    {
        QMap<QString, QList<ChatSummary>> chats;
        // Chat a has no folder and counts for the agents along with b, which makes 2; c makes 1
        // for the reports; d sits in the folder "x" and adds to neither.
        chats[u"p"_s] = {ChatSummary{u"a"_s}, ChatSummary{u"b"_s, std::nullopt, u"agents"_s},
                         ChatSummary{u"c"_s, std::nullopt, u"reports"_s}, ChatSummary{u"d"_s, std::nullopt, u"x"_s}};
        QMap<QString, QList<ProjectTask>> tasks;
        // The number for "tasks" comes from the task list and not from chats filed under that id,
        // hence 3 here.
        tasks[u"p"_s] = {ProjectTask{}, ProjectTask{}, ProjectTask{}};
        QCOMPARE(ProjectHomeLogic::count(u"agents"_s, u"p"_s, chats, tasks), 2);
        QCOMPARE(ProjectHomeLogic::count(u"reports"_s, u"p"_s, chats, tasks), 1);
        QCOMPARE(ProjectHomeLogic::count(u"tasks"_s, u"p"_s, chats, tasks), 3);
        // A project that is absent from both maps counts as 0 and is no error.
        QCOMPARE(ProjectHomeLogic::count(u"agents"_s, u"other"_s, chats, tasks), 0);
        // An empty cached list is shown as it is, not replaced by the built-in folders.
        QMap<QString, QList<ChatFolder>> folders{{u"p"_s, {}}};
        QVERIFY(ProjectHomeLogic::shownFolders(u"p"_s, folders).isEmpty());
        // "q" has no entry at all, unlike "p" with its empty one, and that is the case in which
        // the five built-in folders step in.
        QCOMPARE(ProjectHomeLogic::shownFolders(u"q"_s, folders).size(), 5);
    }

    void moveTargetsAndArchive()
    {
        const QList<ChatFolder> folders = ProjectHomeLogic::builtinFolders() + QList<ChatFolder>{{u"f"_s, u"Своя"_s, {}}};
        auto ids = [](const QList<ChatFolder>& list) {
            QStringList out;
            for (const ChatFolder& f : list)
                out << f.id;
            return out;
        };
        const ChatSummary loose{u"a"_s};
        // The tasks folder is never offered, since it holds no chats. The agents stay in the list
        // for this chat although its card is shown there: its own folder field is empty, and just
        // the folder named in that field is left out.
        QCOMPARE(ids(FolderChatsLogic::moveTargets(loose, folders)),
                 QStringList({u"agents"_s, u"reports"_s, u"service"_s, u"archive"_s, u"f"_s}));
        const ChatSummary archived{u"b"_s, std::nullopt, u"archive"_s};
        // With the folder set to the archive, that entry drops out and the remaining order is
        // kept.
        QCOMPARE(ids(FolderChatsLogic::moveTargets(archived, folders)),
                 QStringList({u"agents"_s, u"reports"_s, u"service"_s, u"f"_s}));
        QCOMPARE(FolderChatsLogic::archiveItem(loose).text, u"Архивировать"_s);
        // For an archived chat the same menu item works the other way and sends it to the agents,
        // whichever folder it was in before.
        QCOMPARE(FolderChatsLogic::archiveItem(archived).folder, u"agents"_s);
        QCOMPARE(FolderChatsLogic::pageTitle(u"nowhere"_s, folders), u"Папка"_s);
        // White space around the name goes before the comparison, so " Старое " equals "Старое"
        // and gives nothing to send. A name of white space alone also gives nothing, even when the
        // chat had no title.
        QCOMPARE(FolderChatsLogic::renameTo(u"  Новое\n"_s, u"Старое"_s), u"Новое"_s);
        QVERIFY(!FolderChatsLogic::renameTo(u" Старое "_s, u"Старое"_s));
        QVERIFY(!FolderChatsLogic::renameTo(u" \n"_s, std::nullopt));
        QCOMPARE(FolderChatsLogic::cardFace(ChatSummary{u"x"_s}, nullptr).title, u"Без названия"_s);
    }

    // ---- the project page against the console

    void pageShowsFoldersAndCounts()
    {
        PagesFixture f;
        ProjectHome home(u"zuvex"_s, f.store.get(), f.workspace.get());
        // Before any load: the built-in folders with the count 0.
        QCOMPARE(f.rows(home), QStringList({u"Задачи в работе=0"_s, u"Рабочие агенты=0"_s, u"Отчёты=0"_s,
                                            u"Служебные чаты=0"_s, u"Архив=0"_s}));
        // At this width the branch name does not fit its row, which the checks of the "…" further
        // down depend on.
        home.resize(320, 700);
        home.show();
        // Retried because the page's own load has to finish first. The agents' 3 includes c1,
        // which has no folder; c5 is missing from all the counts; the project's own folder follows
        // the built-in ones.
        QTRY_COMPARE(f.rows(home), QStringList({u"Задачи в работе=1"_s, u"Рабочие агенты=3"_s, u"Отчёты=0"_s,
                                                u"Служебные чаты=0"_s, u"Архив=1"_s, u"Выпуск 2.4=0"_s}));
        // A long branch is shortened in the middle; the row's title stays whole.
        auto* explorer = home.findChild<FolderRow*>(u"explorerRow"_s);
        QVERIFY(explorer->shownTrailing().contains(u'…'));
        // "f" opens "feature/…" and "м" closes "…пробелом", so both ends of the branch survive and
        // the cut lies between them.
        QVERIFY(explorer->shownTrailing().startsWith(u"f"_s) && explorer->shownTrailing().endsWith(u"м"_s));
        QCOMPARE(explorer->title(), u"Структура и история"_s);

        QSignalSpy pushed(&home, &ProjectHome::routePushed);
        QSignalSpy explorerOpened(&home, &ProjectHome::explorerRequested);
        // Row 1 is the agents' folder. This row and the documents row push a route, while the
        // explorer row has a signal of its own, so three clicks give two routes and one explorer
        // request.
        QTest::mouseClick(home.folderRows().at(1), Qt::LeftButton);
        QTest::mouseClick(home.findChild<FolderRow*>(u"docsRow"_s), Qt::LeftButton);
        QTest::mouseClick(explorer, Qt::LeftButton);
        QCOMPARE(pushed.size(), 2);
        QCOMPARE(pushed.at(0).first().value<ProjectRoute>(), ProjectRoute::folder(u"zuvex"_s, u"agents"_s));
        QCOMPARE(pushed.at(1).first().value<ProjectRoute>(), ProjectRoute::docs(u"zuvex"_s));
        QCOMPARE(explorerOpened.size(), 1);
    }

    // Tab from what comes before a page reaches the page's first row: the page is no stop of its
    // own, which would show no focus at all.
    void tabReachesThePagesFirstRow()
    {
        PagesFixture f;
        f.load();
        // The first pass puts a ProjectHome in the window, the second a FolderChats. Both are
        // children of the window through its layout and go with it at the end of the pass.
        for (const bool folder : {false, true}) {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* before = new QPushButton(u"Назад"_s);
            layout->addWidget(before);
            // The two branches have unrelated pointer types, so one is cast to QWidget* and the
            // other converts to match.
            QWidget* page = folder ? static_cast<QWidget*>(new FolderChats(u"zuvex"_s, u"agents"_s, f.store.get(),
                                                                           f.workspace.get()))
                                   : new ProjectHome(u"zuvex"_s, f.store.get(), f.workspace.get());
            layout->addWidget(page);
            window.resize(320, 700);
            window.show();
            // Focus moves as a user would see it only in the active window, so the Tab key must
            // wait for that.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            // isAncestorOf also accepts the page itself, so focus resting on the page has to be
            // ruled out separately. On failure the message names the class that took the focus.
            QVERIFY2(focused && focused != page && page->isAncestorOf(focused),
                     focused ? focused->metaObject()->className() : "nothing");
        }
    }

    void unknownProjectShowsTheNote()
    {
        PagesFixture f;
        ProjectHome home(u"gone"_s, f.store.get(), f.workspace.get());
        home.show();
        // Read without retrying: a project the store does not know is noticed on the spot, without
        // asking the console.
        QVERIFY(home.findChild<Note*>(u"projectMissing"_s));
        QVERIFY(home.folderRows().isEmpty());
        // A request that is not made cannot be waited for, so the event loop gets a short while in
        // which a mistaken one would have gone out.
        QTest::qWait(20);
        QVERIFY(f.requestsTo("GET", u"/api/projects/gone/folders"_s).isEmpty());
    }

    void newChatOpensATab()
    {
        PagesFixture f;
        ProjectHome home(u"zuvex"_s, f.store.get(), f.workspace.get());
        QStringList opened;
        // The hook is told the id of the chat to show once an attempt to open one is over, so the
        // length of this list also tells when a click has been dealt with.
        home.setChatOpened({[&](const QString& id) { opened << id; }});
        home.show();
        QTest::mouseClick(home.findChild<QPushButton*>(u"newChatButton"_s), Qt::LeftButton);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(f.workspace->tabs().size(), 1);
        QCOMPARE(f.workspace->tabs().first().title, u"Новый чат"_s);
        QCOMPARE(f.workspace->tabs().first().projectId, u"zuvex"_s);
        QCOMPARE(opened.first(), *f.workspace->activeId());
        // The console chooses everything about the new chat: the body is an empty object.
        QCOMPARE(f.requestsTo("POST", u"/api/projects/zuvex/sessions"_s).first().json().toObject(), QJsonObject());

        // Refused: no tab, and the hook still hears of the active one.
        f.console.addFault(HttpFault::route("POST", u"/api/projects/{id}/sessions"_s)
                               .respond(Response::error(500, u"boom"_s)));
        // The refusal has no limit on its uses and holds for the rest of the test. The hook's
        // second call carries the id of the chat opened above, which is still the active one.
        QTest::mouseClick(home.findChild<QPushButton*>(u"newChatButton"_s), Qt::LeftButton);
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(f.workspace->tabs().size(), 1);
        QCOMPARE(opened.last(), *f.workspace->activeId());
    }

    void renamesOnlyItsOwnFolders()
    {
        PagesFixture f;
        ProjectHome home(u"zuvex"_s, f.store.get(), f.workspace.get());
        home.show();
        // Before the load there are five rows and the last is the archive; waiting for six makes
        // last() the project's own folder, the one that can be renamed.
        QTRY_COMPARE(home.folderRows().size(), 6);
        QVERIFY(!PagesFixture::menuOf(&home, home.folderRows().first(), u"folderMenu"_s));
        QMenu* menu = PagesFixture::menuOf(&home, home.folderRows().last(), u"folderMenu"_s);
        QVERIFY(menu);
        PagesFixture::item(menu, u"Переименовать папку…"_s)->trigger();
        // Triggering an action from code does not close the menu, so it is closed by hand before
        // the prompt is answered.
        menu->close();
        PagesFixture::answer(&home, u" Выпуск 2.4 "_s); // the same name: nothing is sent
        PagesFixture::menuOf(&home, home.folderRows().last(), u"folderMenu"_s);
        menu = home.findChild<QMenu*>(u"folderMenu"_s);
        PagesFixture::item(menu, u"Переименовать папку…"_s)->trigger();
        menu->close();
        PagesFixture::answer(&home, u"  Выпуск 2.5\n"_s);
        QVERIFY(f.waitFor("PATCH", u"/api/projects/zuvex/folders/f-release"_s));
        // Exactly one request shows that the first answer, the same name with spaces around it,
        // sent nothing. Waiting for the second rename replaces a fixed pause.
        QCOMPARE(f.requestsTo("PATCH", u"/api/projects/zuvex/folders/f-release"_s).size(), 1);
        QCOMPARE(f.requestsTo("PATCH", u"/api/projects/zuvex/folders/f-release"_s).first().json().toObject(),
                 (QJsonObject{{"name"_L1, u"Выпуск 2.5"_s}}));
        QTRY_COMPARE(home.folderRows().last()->title(), u"Выпуск 2.5"_s);
    }

    // ---- folder chats against the console

    void listsAFoldersChats()
    {
        PagesFixture f;
        f.load();
        FolderChats page(u"zuvex"_s, u"agents"_s, f.store.get(), f.workspace.get());
        page.show();
        QCOMPARE(page.title(), u"Рабочие агенты"_s);
        // A chat without a folder is one of the agents'; one without a title has none.
        QCOMPARE(PagesFixture::titles(page),
                 QStringList({u"Пароль с пробелом в форме входа"_s, u"Обновление зависимостей"_s, u"Без названия"_s}));
        ChatCard* first = page.chatCards().first();
        // The Markdown stars around "Готово:" are removed for the preview, which is plain text.
        QCOMPARE(first->shownPreview(), u"Готово: пароль больше не обрезается"_s);
        QVERIFY(!first->shownDate().isEmpty());
        // c2 was seeded without preview and date, and both places stay empty instead of showing a
        // made-up value.
        QVERIFY(page.chatCards().at(1)->shownPreview().isEmpty());
        QVERIFY(page.chatCards().at(1)->shownDate().isEmpty());
        QCOMPARE(page.notes().size(), 1);
        QVERIFY(page.notes().first().startsWith(u"Открытый разговор обведён"_s));

        // A folder missing from the list still has a page: it falls back to a general title and
        // lists the chats that name it, here c5. Neither this page nor the empty one below is
        // shown, as the cards are there from construction.
        FolderChats unknown(u"zuvex"_s, u"nowhere"_s, f.store.get(), f.workspace.get());
        QCOMPARE(unknown.title(), u"Папка"_s);
        QCOMPARE(PagesFixture::titles(unknown), QStringList{u"В неизвестной папке"_s});
        FolderChats empty(u"zuvex"_s, u"reports"_s, f.store.get(), f.workspace.get());
        QVERIFY(empty.chatCards().isEmpty());
        QVERIFY(empty.notes().first().startsWith(u"Пусто."_s));
    }

    void opensAChatAsATab()
    {
        PagesFixture f;
        f.load();
        FolderChats page(u"zuvex"_s, u"agents"_s, f.store.get(), f.workspace.get());
        QStringList opened;
        page.setChatOpened({[&](const QString& id) { opened << id; }});
        page.show();
        QTest::mouseClick(page.chatCards().at(1), Qt::LeftButton);
        QTRY_COMPARE(opened, QStringList{u"c2"_s});
        QCOMPARE(f.workspace->tabs().size(), 1);
        QCOMPARE(f.workspace->tabs().first().id, u"c2"_s);
        QCOMPARE(*f.workspace->activeId(), u"c2"_s);
        // The outline follows the workspace's tabs and not the click itself, so it may come a
        // little later than the hook.
        QTRY_VERIFY(page.chatCards().at(1)->selected());
        QVERIFY(!page.chatCards().at(0)->selected());
        // Closing the tab takes the outline away.
        f.workspace->close(u"c2"_s);
        QTRY_VERIFY(!page.chatCards().at(1)->selected());
    }

    // A chat the console refuses to open stays closed and says why on the page where it was clicked.
    void refusedChatSaysWhy()
    {
        PagesFixture f;
        f.load();
        // Limited to one use: the click on another card at the end takes the same route and has to
        // succeed.
        f.console.addFault(HttpFault::route("POST", u"/api/projects/{id}/chats/{chat}"_s).respond(Response::error(404, u"gone"_s)).times(1));
        FolderChats page(u"zuvex"_s, u"agents"_s, f.store.get(), f.workspace.get());
        QStringList opened;
        page.setChatOpened({[&](const QString& id) { opened << id; }});
        page.resize(300, 600);
        page.show();
        QVERIFY(page.failureText().isEmpty());
        QTest::mouseClick(page.chatCards().at(1), Qt::LeftButton);
        // The reason is worded by the app for the status 404; the "gone" sent by the console does
        // not appear.
        QTRY_COMPARE(page.failureText(), u"Разговор не открылся: Не найдено на сервере"_s);
        QVERIFY(f.workspace->tabs().isEmpty());
        test::saveShot(&page, u"folder-chat-refused"_s);
        // Another chat that opens takes the reason away.
        QTest::mouseClick(page.chatCards().at(0), Qt::LeftButton);
        QTRY_COMPARE(f.workspace->tabs().size(), 1);
        QTRY_VERIFY(page.failureText().isEmpty());
    }

    // One chain of steps in which each relies on the last: c2 is opened as a tab and renamed, c3
    // leaves for the archive, and then deleting c2 is refused once and accepted the second time.
    // Moving a step changes the card indexes used after it.
    void renamesArchivesAndDeletes()
    {
        PagesFixture f;
        f.load();
        FolderChats page(u"zuvex"_s, u"agents"_s, f.store.get(), f.workspace.get());
        page.show();
        QTest::mouseClick(page.chatCards().at(1), Qt::LeftButton);
        QTRY_COMPARE(f.workspace->tabs().size(), 1);

        QMenu* menu = PagesFixture::menuOf(&page, page.chatCards().at(1), u"chatMenu"_s);
        QVERIFY(menu);
        QVERIFY(PagesFixture::item(menu, u"Архивировать"_s));
        QStringList targets;
        for (QAction* a : PagesFixture::item(menu, u"Перенести в папку"_s)->menu()->actions())
            targets << a->text();
        // The chat's current folder and the tasks folder are left out, while the project's own
        // folder is offered last.
        QCOMPARE(targets, QStringList({u"Отчёты"_s, u"Служебные чаты"_s, u"Архив"_s, u"Выпуск 2.4"_s}));
        PagesFixture::item(menu, u"Переименовать…"_s)->trigger();
        menu->close();
        PagesFixture::answer(&page, u"  Зависимости весной\n"_s);
        // The new name must reach the open tab too, and not just the card.
        QTRY_COMPARE(f.workspace->tabs().first().title, u"Зависимости весной"_s);
        QCOMPARE(f.requestsTo("PATCH", u"/api/projects/zuvex/chats/c2"_s).first().json().toObject(),
                 (QJsonObject{{"title"_L1, u"Зависимости весной"_s}}));

        // Archiving: gone from the folder once the console has moved it.
        menu = PagesFixture::menuOf(&page, page.chatCards().at(2), u"chatMenu"_s);
        // Card 2 is c3, the chat without a title; after it goes, index 1 still means c2.
        PagesFixture::item(menu, u"Архивировать"_s)->trigger();
        menu->close();
        QTRY_COMPARE(PagesFixture::titles(page), QStringList({u"Пароль с пробелом в форме входа"_s,
                                                              u"Зависимости весной"_s}));

        // A refused deletion keeps the chat and its tab, and says why.
        f.console.addFault(HttpFault::route("DELETE", u"/api/projects/{id}/chats/{chat}"_s)
                               .respond(Response::error(500, u"disk_full"_s))
                               .times(1));
        menu = PagesFixture::menuOf(&page, page.chatCards().at(1), u"chatMenu"_s);
        PagesFixture::item(menu, u"Удалить разговор"_s)->trigger();
        menu->close();
        QTRY_VERIFY(!page.failureText().isEmpty());
        QCOMPARE(f.workspace->tabs().size(), 1);
        QCOMPARE(PagesFixture::titles(page).size(), 2);

        // Accepted: the tab closes and the card goes.
        menu = PagesFixture::menuOf(&page, page.chatCards().at(1), u"chatMenu"_s);
        PagesFixture::item(menu, u"Удалить разговор"_s)->trigger();
        menu->close();
        QTRY_COMPARE(PagesFixture::titles(page), QStringList{u"Пароль с пробелом в форме входа"_s});
        QVERIFY(f.workspace->tabs().isEmpty());
        // A deletion that succeeds also clears the reason left by the refused one.
        QVERIFY(page.failureText().isEmpty());
    }

    void reordersByDrag()
    {
        PagesFixture f;
        f.load();
        FolderChats page(u"zuvex"_s, u"agents"_s, f.store.get(), f.workspace.get());
        page.resize(320, 600);
        page.show();
        // Lets the pending layout run, so the cards have their places and sizes before a drop
        // point is worked out.
        QCoreApplication::processEvents();
        QWidget* target = page.chatCards().at(0);
        bool took = false;
        // Stands in for the drag loop of the system: it runs inside startDrag, drops on the first
        // card and reports a move.
        Reorderable::setDragRunner([&](QDrag* drag) {
            // A point 3 pixels from the top is in the card's upper half, so c3 lands before c1 and
            // the order c1, c2, c3 becomes c3, c1, c2.
            took = test::dragOver(target, drag->mimeData(), QPoint(10, 3));
            return Qt::MoveAction;
        });
        test::startDrag(page.chatCards().at(2));
        QVERIFY(took);
        QVERIFY(f.waitFor("PUT", u"/api/projects/zuvex/folders/agents/order"_s));
        // The request lists the whole folder, not just the chat that moved, and includes c1, which
        // belongs here without naming the folder.
        QCOMPARE(f.requestsTo("PUT", u"/api/projects/zuvex/folders/agents/order"_s).first().json().toObject(),
                 (QJsonObject{{"chats"_L1, QJsonArray{u"c3"_s, u"c1"_s, u"c2"_s}}}));
        QTRY_COMPARE(PagesFixture::titles(page),
                     QStringList({u"Без названия"_s, u"Пароль с пробелом в форме входа"_s, u"Обновление зависимостей"_s}));
        // Dragged text from elsewhere does not act on the list.
        QMimeData foreign;
        foreign.setText(u"chat:c2"_s);
        QVERIFY(!test::dragOver(page.chatCards().at(0), &foreign, QPoint(10, 3)));
    }

    void tasksFolder()
    {
        PagesFixture f;
        f.load();
        FolderChats page(u"zuvex"_s, u"tasks"_s, f.store.get(), f.workspace.get());
        QStringList opened;
        page.setChatOpened({[&](const QString& id) { opened << id; }});
        page.show();
        QCOMPARE(page.taskCards().size(), 1);
        // A task has no view of its own here: the click opens the chat linked to it, c1, as a tab.
        QTest::mouseClick(page.taskCards().first(), Qt::LeftButton);
        QTRY_COMPARE(opened, QStringList{u"c1"_s});
        QCOMPARE(f.workspace->tabs().first().id, u"c1"_s);

        QMenu* menu = PagesFixture::menuOf(&page, page.taskCards().first(), u"taskMenu"_s);
        PagesFixture::item(menu, u"Отметить сделанной"_s)->trigger();
        menu->close();
        // Once the status is "done" the card leaves the list, and the note for an empty folder
        // takes its place.
        QTRY_VERIFY(page.taskCards().isEmpty());
        QVERIFY(page.notes().first().startsWith(u"Задач нет."_s));
        QCOMPARE(f.requestsTo("PATCH", u"/api/projects/zuvex/tasks/t1"_s).first().json().toObject(),
                 (QJsonObject{{"status"_L1, u"done"_s}}));
    }

    // ---- the sidebar's stack

    void sidebarRoutes()
    {
        PagesFixture f;
        Sidebar sidebar(f.store.get(), f.workspace.get());
        sidebar.show();
        QTRY_COMPARE(sidebar.root()->cardsInWork().size(), 1);
        QTest::mouseClick(sidebar.root()->cardsInWork().first(), Qt::LeftButton);
        // The path holds the pages above the root list, so it is empty at the root and has one
        // entry here.
        QCOMPARE(sidebar.path(), QList<ProjectRoute>{ProjectRoute::project(u"zuvex"_s)});
        QCOMPARE(sidebar.backTitle(), u"Проекты"_s);
        auto* home = qobject_cast<ProjectHome*>(sidebar.currentPage());
        QVERIFY(home);
        QTRY_COMPARE(home->folderRows().size(), 6);
        QTest::mouseClick(home->folderRows().at(1), Qt::LeftButton);
        QCOMPARE(sidebar.backTitle(), u"Зувекс: клиент консоли"_s);
        QVERIFY(qobject_cast<FolderChats*>(sidebar.currentPage()));
        // The back control is plain, in the secondary colour, 10 points below the top.
        auto* back = sidebar.findChild<ZuvexButton*>(u"backButton"_s);
        QCOMPARE(back->kind(), ZuvexButton::Kind::plain);
        QCOMPARE(back->mapTo(&sidebar, QPoint(0, 0)), QPoint(12, 10));
        QVERIFY2(test::sameInk(test::inkOf(back), Theme::tokens().secondary), qPrintable(test::inkOf(back).name()));
        QTest::mouseClick(sidebar.findChild<QPushButton*>(u"backButton"_s), Qt::LeftButton);
        QCOMPARE(sidebar.path().size(), 1);
        // The title comes from the project of the page on top, not from the entry below it: under
        // this page lies "zuvex", yet an unknown project gives the general "Проект".
        sidebar.push(ProjectRoute::folder(u"gone"_s, u"tasks"_s));
        QCOMPARE(sidebar.backTitle(), u"Проект"_s);
        sidebar.back();
        // Two steps back empty a path of two entries. The back control then stays in the sidebar,
        // hidden.
        sidebar.back();
        QVERIFY(sidebar.path().isEmpty());
        QCOMPARE(sidebar.currentPage(), sidebar.root());
        QVERIFY(!sidebar.findChild<QPushButton*>(u"backButton"_s)->isVisible());
    }

    // A page the sidebar makes later is read by Tab where it stands: after the controls above the
    // sidebar and before what comes below it, never after the rest of the window.
    void tabReadsEachPageInPlace()
    {
        PagesFixture f;
        f.load();
        QWidget window;
        // The filter is set on the application and so also sees the pages the sidebar makes after
        // this point.
        TabFollowsLayout follow;
        qApp->installEventFilter(&follow);
        auto* column = new QVBoxLayout(&window);
        auto* above = new QPushButton(u"выше"_s);
        column->addWidget(above);
        auto* sidebar = new Sidebar(f.store.get(), f.workspace.get());
        column->addWidget(sidebar);
        auto* below = new QPushButton(u"ниже"_s);
        column->addWidget(below);
        window.resize(320, 900);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The second route is pushed on top of the first, so the walk is repeated one level deeper
        // in the same sidebar.
        for (const ProjectRoute& route : {ProjectRoute::project(u"zuvex"_s), ProjectRoute::folder(u"zuvex"_s, u"agents"_s)}) {
            sidebar->push(route);
            QCoreApplication::processEvents();
            above->setFocus(Qt::TabFocusReason);
            const QList<QWidget*> walk = test::tabWalk(&window);
            // The buttons above and below are two of the stops; more than three means that at
            // least two lie within the sidebar, so a page skipped by Tab does not pass.
            QVERIFY(walk.size() > 3);
            QCOMPARE(walk.last(), below);
            QVERIFY2(test::readingOrderFault(walk).isEmpty(), qPrintable(test::readingOrderFault(walk)));
        }
    }

    void shots()
    {
        for (bool dark : {true, false}) {
            PagesFixture f;
            f.load();
            test::useLook(dark);
            ProjectHome home(u"zuvex"_s, f.store.get(), f.workspace.get());
            home.resize(320, 640);
            home.show();
            // Six rows mean that the load has arrived; a picture taken earlier would show the
            // built-in folders with zeros.
            QTRY_COMPARE(home.folderRows().size(), 6);
            QTest::qWait(30);
            test::saveShot(&home, dark ? u"project-page-dark"_s : u"project-page-light"_s);
            FolderChats page(u"zuvex"_s, u"agents"_s, f.store.get(), f.workspace.get());
            page.resize(320, 560);
            page.show();
            QTest::qWait(30);
            test::saveShot(&page, dark ? u"folder-chats-dark"_s : u"folder-chats-light"_s);
            FolderChats tasks(u"zuvex"_s, u"tasks"_s, f.store.get(), f.workspace.get());
            tasks.resize(320, 300);
            tasks.show();
            QTest::qWait(30);
            test::saveShot(&tasks, dark ? u"folder-tasks-dark"_s : u"folder-tasks-light"_s);
        }
    }
};

} // namespace zuvex

// Supplies main() with a QApplication and runs the slots. The .moc has to be included after it
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(zuvex::TestProjectPages)
#include "tst_project_pages.moc"
