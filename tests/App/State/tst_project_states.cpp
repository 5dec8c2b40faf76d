/*
 * Drives the states behind the project pages (document editor, document list, a folder's chats,
 * the project home) against a scripted console and compares what they report with what the console
 * received. ProjectFixture seeds the board first and then, when paired, fills the workspace caches
 * from it. A test puts a fault on a route, starts a call, awaits it or destroys its owner midway,
 * and reads flags, tabs and recorded requests. A fault has to be in place before the call it is
 * meant for, because a started task runs at once up to its first wait.
 */
#include "App/State/DocEditorState.h"
#include "App/State/DocsListState.h"
#include "App/State/FolderChatsState.h"
#include "App/State/ProjectHomeState.h"
#include "WorkspaceFixture.h"
#include "tools/console/HttpFault.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

RelayProject named(const QString& id, const QString& name)
{
    RelayProject project;
    project.id = id;
    project.name = name;
    return project;
}

const ProjectDoc kMemory{u"CLAUDE.md"_s, u"CLAUDE.md"_s, 0, 0, QString()};

// Puts a memory text, the folder f-release and the chat c1 on the console's board before anything
// is fetched, so that the later reads find them. c1 lies in the folder "agents", the one the chat
// tests open.
struct ProjectFixture : test::WorkspaceFixture
{
    explicit ProjectFixture(bool paired = true)
        : WorkspaceFixture(paired)
    {
        addProject(u"zuvex"_s, u"Зувекс"_s);
        board->projects.first().memory = u"# Зувекс\n"_s;
        board->projects.first().folders.append(QJsonObject{{"id"_L1, u"f-release"_s}, {"name"_L1, u"Выпуск 2.4"_s}});
        board->projects.first().chats = QJsonArray{QJsonObject{{"id"_L1, u"c1"_s}, {"folder"_L1, u"agents"_s},
                                                               {"title"_L1, u"Обновление зависимостей"_s}}};
        // Only a paired fixture fetches anything. An unpaired one leaves the data on the board and
        // the workspace caches empty, which is the starting point for a read without a console.
        if (paired) {
            refresh();
            test::await(workspace->restore());
            test::await(workspace->load(u"zuvex"_s));
        }
    }
    RelayProject project() const { return named(u"zuvex"_s, u"Зувекс"_s); }
    // Reads the workspace cache, not the board. Once the chat is deleted and the caches are read
    // again, the list is empty and value(0) gives a default ChatSummary, so call this before the
    // change under test.
    ChatSummary chat() const { return workspace->chats().value(u"zuvex"_s).value(0); }
};

} // namespace

class TestProjectStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What each call of the document editor leaves, as the console answers it. Nothing looks
    // done that was not: a read that did not come cannot be saved over, and a save that did not
    // go keeps the editor open with what was typed.
    void docEditorCalls_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("read") << u"load"_s << u"answered"_s << true << false << false;
        QTest::newRow("read refused") << u"load"_s << u"refused"_s << false << true << false;
        QTest::newRow("read without a console") << u"load"_s << u"no console"_s << false << true << false;
        QTest::newRow("save") << u"save"_s << u"answered"_s << true << false << true;
        QTest::newRow("save refused") << u"save"_s << u"refused"_s << true << true << false;
        QTest::newRow("save after a sign-out") << u"save"_s << u"no console"_s << true << true << false;
        QTest::newRow("review") << u"review"_s << u"answered"_s << true << false << true;
        QTest::newRow("review refused") << u"review"_s << u"refused"_s << true << true << false;
    }
    void docEditorCalls()
    {
        QFETCH(QString, call);
        QFETCH(QString, answer);
        // Only "read without a console" starts unpaired. A save needs a document that was read
        // first, so its "no console" row starts paired and signs out after the load.
        ProjectFixture f(call != u"load"_s || answer != u"no console"_s);
        DocEditorState state(f.store.get(), f.workspace.get(), f.project(), kMemory);
        QSignalSpy closing(&state, &DocEditorState::closeRequested);
        const QByteArray method = call == u"load"_s ? "GET" : call == u"save"_s ? "PUT" : "POST";
        const QString path = call == u"review"_s ? u"/api/projects/{id}/memory/review"_s : u"/api/projects/{id}/memory"_s;
        // For a refused read the load itself is the call under test, so its fault must be there
        // before state.load() runs.
        if (call == u"load"_s && answer == u"refused"_s)
            f.console.addFault(HttpFault::route(method, path).respond(Response::error(502, u"bad_gateway"_s)));
        test::await(state.load());
        // Save and review start from a loaded document with typed text. Their fault or sign-out
        // comes only after that, so the load cannot be what failed.
        if (call != u"load"_s) {
            QVERIFY(state.loaded());
            state.setText(u"# Зувекс\nСборка: scripts/build.\n"_s);
            if (answer == u"refused"_s)
                f.console.addFault(HttpFault::route(method, path).respond(Response::error(500, u"boom"_s)));
            if (answer == u"no console"_s)
                f.store->signOut();
            test::await(call == u"save"_s ? state.save() : state.review());
        }
        QTEST(state.loaded(), "loaded");
        // Both busy flags must be down again whatever the outcome, a refusal and a missing console
        // included.
        QVERIFY(!state.loading());
        QVERIFY(!state.reviewing());
        QTEST(state.failure().has_value(), "failed");
        // Exactly one closeRequested counts as closing. The spy was made before the load, so an
        // emission during the read would be counted too.
        QTEST(closing.size() == 1, "closes");
        // Saving is possible once a document is loaded and its text was set. After "read" it is
        // loaded but untouched, so false; after "save refused" the typed text is still there, so
        // true; after a failed read there is nothing to save over.
        QCOMPARE(state.canSave(), state.loaded() && call != u"load"_s);
        if (call == u"save"_s && answer != u"answered"_s)
            QCOMPARE(state.text(), u"# Зувекс\nСборка: scripts/build.\n"_s);
        if (call == u"save"_s && answer == u"answered"_s)
            QCOMPARE(*f.board->projects.first().memory, u"# Зувекс\nСборка: scripts/build.\n"_s);
        // The tab is polled for, because it may appear only after the awaited call has returned.
        if (call == u"review"_s && answer == u"answered"_s)
            QTRY_COMPARE(f.workspace->tabs().size(), 1);
    }

    // The list keeps what it read while a newer read for another project runs, and drops the
    // answer of the older one.
    void docsListReadsItsProject()
    {
        ProjectFixture f;
        f.addProject(u"web"_s, u"Веб"_s);
        f.board->projects.first().docs = QJsonArray{QJsonObject{{"name"_L1, u"CLAUDE.md"_s}, {"rel"_L1, u"CLAUDE.md"_s},
                                                                {"size"_L1, 1}, {"updatedAt"_L1, 1}, {"title"_L1, u""_s}}};
        DocsListState list(f.store.get(), f.project());
        QVERIFY(list.loading());
        // The route matches every project, so times(1) matters: the delay is spent on the zuvex
        // read started next, and the read for web is answered without it.
        f.console.addFault(HttpFault::route("GET", u"/api/projects/{id}/docs"_s).delay(150).times(1));
        QCoro::Task<void> slow = list.load();
        list.setProject(named(u"web"_s, u"Веб"_s));
        QVERIFY(list.loading());
        QTRY_VERIFY(!list.loading());
        // 250 ms outlasts the 150 ms delay, so the older answer has had time to arrive. It would
        // bring CLAUDE.md, while web has no documents, so an empty list shows that it was dropped.
        QTest::qWait(250);
        QVERIFY(list.docs().isEmpty());
        QVERIFY(!list.failure());
        // Setting a project with the same id only takes over its new name. The number of reads for
        // web must stay as it was.
        const int reads = int(f.requestsTo("GET", u"/api/projects/web/docs"_s).size());
        list.setProject(named(u"web"_s, u"Веб, новое имя"_s));
        QCOMPARE(int(f.requestsTo("GET", u"/api/projects/web/docs"_s).size()), reads);
        QCOMPARE(list.project().name, u"Веб, новое имя"_s);
    }

    // Each change of a chat goes to the console and then reloads the caches; what the page
    // shows of it, and what happens to the chat's tab.
    void folderChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("failureShows");
        QTest::addColumn<bool>("tabStays");
        QTest::addColumn<QString>("tabTitle");
        // In the row where the tab closes, the title is a filler: the test compares titles only
        // while a tab is left.
        const QString old = u"Обновление зависимостей"_s;
        const QString renamed = u"Зависимости весной"_s;
        QTest::newRow("archive") << u"archive"_s << false << false << true << old;
        QTest::newRow("archive refused: says why") << u"archive"_s << true << true << true << old;
        QTest::newRow("other move refused: silent") << u"move"_s << true << false << true << old;
        QTest::newRow("delete: the tab closes") << u"delete"_s << false << false << false << old;
        QTest::newRow("delete refused: the tab stays") << u"delete"_s << true << true << true << old;
        QTest::newRow("rename: the tab takes it") << u"rename"_s << false << false << true << renamed;
        QTest::newRow("rename refused: silent") << u"rename"_s << true << false << true << old;
    }
    void folderChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, refused);
        ProjectFixture f;
        test::await(f.workspace->openChat(f.chat(), f.project()));
        QCOMPARE(f.workspace->tabs().size(), 1);
        FolderChatsState state(u"zuvex"_s, u"agents"_s, f.store.get(), f.workspace.get());
        const QByteArray method = change == u"delete"_s ? "DELETE" : "PATCH";
        // Archiving and moving share one call and one route, ending in /folder, while a rename
        // patches the chat itself. The fault must sit on the matching route or the change would go
        // through.
        const bool moving = change == u"archive"_s || change == u"move"_s;
        if (refused)
            f.console.addFault(HttpFault::route(method, moving ? u"/api/projects/{id}/chats/{chat}/folder"_s
                                                               : u"/api/projects/{id}/chats/{chat}"_s)
                                   .respond(Response::error(500, u"disk_full"_s)));
        // Counted after the fixture's own load, so any surplus later comes from the change under
        // test.
        const int loads = int(f.requestsTo("GET", u"/api/projects/zuvex/chats"_s).size());
        if (change == u"archive"_s)
            test::await(state.move(f.chat(), u"archive"_s));
        else if (change == u"move"_s)
            test::await(state.move(f.chat(), u"f-release"_s));
        else if (change == u"delete"_s)
            test::await(state.remove(f.chat()));
        else
            test::await(state.rename(f.chat(), u"Зависимости весной"_s));
        QTEST(state.failure().has_value(), "failureShows");
        QTEST(f.workspace->tabs().size() == 1, "tabStays");
        if (!f.workspace->tabs().isEmpty())
            QTEST(f.workspace->tabs().first().title, "tabTitle");
        // The caches are read again after every change here, refused or not, except a refused
        // rename. A refused move therefore expects a reload although it shows no failure.
        const bool reloads = change != u"rename"_s || !refused;
        QCOMPARE(int(f.requestsTo("GET", u"/api/projects/zuvex/chats"_s).size()) > loads, reloads);
    }

    // A change started from a page goes through whole when the page goes meanwhile: the tab of
    // a deleted chat closes and the caches are read again; so does a folder's new name.
    void changesOutliveThePage()
    {
        ProjectFixture f;
        test::await(f.workspace->openChat(f.chat(), f.project()));
        f.console.addFault(HttpFault::route("DELETE", u"/api/projects/{id}/chats/{chat}"_s).delay(100).times(1));
        auto page = std::make_unique<FolderChatsState>(u"zuvex"_s, u"agents"_s, f.store.get(), f.workspace.get());
        QCoro::Task<void> removing = page->remove(f.chat());
        // The DELETE is still held back by its 100 ms delay when the page is destroyed. What
        // follows the answer, closing the tab and reading the caches, must therefore not depend on
        // the page object.
        page.reset();
        QTRY_VERIFY(f.workspace->tabs().isEmpty());
        QTRY_VERIFY(f.workspace->chats().value(u"zuvex"_s).isEmpty());

        auto home = std::make_unique<ProjectHomeState>(u"zuvex"_s, f.store.get(), f.workspace.get());
        f.console.addFault(HttpFault::route("PATCH", u"/api/projects/{id}/folders/{folder}"_s).delay(100).times(1));
        QCoro::Task<void> renaming = home->renameFolder(u"f-release"_s, u"Выпуск 2.5"_s);
        home.reset();
        // Looks the folder up in the workspace cache, so a new name shows only after the caches
        // took it. A missing folder gives an empty string, which matches neither expected name.
        const auto shownName = [&] {
            for (const ChatFolder& folder : f.workspace->folders().value(u"zuvex"_s))
                if (folder.id == u"f-release"_s)
                    return folder.name;
            return QString();
        };
        // The PATCH is still delayed here, so the cache must hold the old name. The new one is
        // polled for after the page is gone.
        QCOMPARE(shownName(), u"Выпуск 2.4"_s);
        QTRY_COMPARE(shownName(), u"Выпуск 2.5"_s);
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::TestProjectStates)
#include "tst_project_states.moc"
