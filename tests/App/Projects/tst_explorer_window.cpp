/*
 * Drives the explorer window, its inline form and its sheets with simulated mouse clicks against a
 * scripted HTTP console, then checks both what the widgets show and which requests reached the
 * console. Every test builds its own Fixture, which owns the console, the network session, the
 * store and the view under test, so no console or store state passes between tests. Answers arrive
 * through the event loop: a test clicks, polls with the QTRY macros until the answer is in, and
 * only then compares rows, texts or request counts. The free helpers find widgets by type and
 * object name and turn them into plain strings and colours.
 */
#include "App/Kit/Chip.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"
#include "App/Projects/CommitContent.h"
#include "App/Projects/CommitsList.h"
#include "App/Projects/DiffText.h"
#include "App/Projects/ExplorerPieces.h"
#include "App/Projects/ExplorerView.h"
#include "App/Projects/ExplorerWindow.h"
#include "App/Projects/FileContent.h"
#include "App/Projects/FilesTree.h"
#include "App/Projects/ProjectRoute.h"
#include "App/Projects/Sidebar.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/UrlSession.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Replies.h"
#include "support/Shots.h"
#include "support/TestSupport.h"
#include "tools/console/HttpFault.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/ScriptedExplorer.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QAbstractItemModel>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zuvex::console::HttpFault;
using zuvex::console::RecordedRequest;
using zuvex::console::Response;
using zuvex::console::ScriptedChat;
using zuvex::console::ScriptedExplorer;
using zuvex::console::TestConsole;

namespace zuvex {

namespace {

const QString kProject = ScriptedChat::projectId;

//! The scripted console and a paired store that has read its projects.
struct Fixture
{
    // Pass false to get a store that has not yet read its projects, for tests of what shows before
    // the list arrives. Otherwise the constructor returns only after the refresh has been awaited.
    // The scripts are installed before the store exists, so its first request already has an
    // answer waiting.
    explicit Fixture(bool refreshed = true)
    {
        const quint16 port = console.start();
        Q_ASSERT(port != 0);
        ScriptedChat::install(console);
        ScriptedExplorer::install(console);
        Theme::setPreferences(preferences.get());
        // The endpoint is built from the address the console reports after start(), so the vault
        // cannot be made any earlier. The optional from fromAddress is dereferenced unchecked and
        // must hold a value.
        vault = std::make_shared<MemoryVault>(
            RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()), u"tok-1"_s, u"dev-1"_s});
        store = std::make_unique<RelayStore>(vault, &clock, &session);
        if (refreshed)
            test::await(store->refresh());
    }
    // Tears down in dependency order: requests first, then the widgets, then the network replies,
    // then the store. The widgets hold a raw pointer to the store, so they have to go before it
    // does. Both waits may time out; their results are dropped, and the teardown goes on
    // regardless.
    ~Fixture()
    {
        // Every request answered and its answer taken, so that no task outlives the test.
        const bool answered = QTest::qWaitFor([&] {
            // A status of 0 marks a request that the console has recorded but not answered yet.
            for (const RecordedRequest& r : console.requests())
                if (r.responseStatus == 0)
                    return false;
            return true;
        });
        Q_UNUSED(answered);
        QTest::qWait(20);
        window.reset();
        view.reset();
        const bool ended = test::untilRepliesEnd(session);
        Q_UNUSED(ended);
        store.reset();
        // Lets events that were queued while the store was being destroyed run now, while the
        // console, the session and the clocks still exist.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // The theme holds a raw pointer to this fixture's preferences, which die with the members
        // right after this body. Clearing it keeps the next test from reading freed memory.
        Theme::setPreferences(nullptr);
    }

    // Shows a window on the project and returns a pointer that the fixture keeps owning. A second
    // call destroys the earlier window. An id that the store does not list is allowed: the window
    // then shows its message and its view() is null.
    ExplorerWindow* open(const QString& id = kProject, bool dark = true)
    {
        window = std::make_unique<ExplorerWindow>(store.get(), id);
        test::useLook(dark ? Appearance::dark : Appearance::light);
        window->show();
        return window.get();
    }
    // Builds the bare view in its inline form, with no window around it. The store must already
    // list `id`, because the view is created only on a match and is used right after the loop.
    ExplorerView* inlineView(const QString& id = kProject)
    {
        for (const RelayProject& p : store->projects())
            if (p.id == id)
                view = std::make_unique<ExplorerView>(store.get(), p, false);
        test::useLook(Appearance::dark);
        view->setAutoFillBackground(true);
        view->resize(340, 700);
        view->show();
        return view.get();
    }

    //! Requests to a route, in order.
    QList<RecordedRequest> sent(const QString& route) const
    {
        // Matches on the route pattern, not on the actual path, so requests for different projects
        // count together. The console's record covers the whole life of the fixture, and the
        // counts in the tests are therefore totals since its start.
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : console.requests())
            if (r.route == route)
                out.append(r);
        return out;
    }

    // Declaration order matters here. Members are destroyed in reverse, so the session and the
    // clocks outlive the store that was given their addresses, and the console outlives them all.
    TestConsole console;
    FakeClock clock;
    FakeClock netClock;
    UrlSession session{{15s, 45s}, &netClock};
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    std::shared_ptr<MemoryVault> vault;
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<ExplorerWindow> window;
    std::unique_ptr<ExplorerView> view;
};

// Route patterns exactly as the console records them, with {id} left as literal text. The same
// strings select requests in sent(), replace a scripted route and aim a fault.
const QString kTree = u"/api/projects/{id}/tree"_s;
const QString kFile = u"/api/projects/{id}/file"_s;
const QString kGit = u"/api/projects/{id}/git"_s;
const QString kLog = u"/api/projects/{id}/git/log"_s;
const QString kCommit = u"/api/projects/{id}/git/commit"_s;
const QString kDiff = u"/api/projects/{id}/git/diff"_s;

// Searches the whole subtree and returns the first match, or null. A null name matches a child of
// the type whatever its object name is. Hidden widgets are found too, so existence and visibility
// have to be checked separately.
template<class T>
T* find(QWidget* in, const QString& name = {})
{
    return in->findChild<T*>(name);
}

FilesTree* treeOf(QWidget* in)
{
    return find<FilesTree>(in);
}

//! The rows of the tree as "depth:rel".
QStringList rowsOf(FilesTree* tree)
{
    QStringList out;
    for (const FileTreeLevels::Row& r : tree->levels().rows())
        out.append(QString::number(r.depth) + u':' + r.entry.rel);
    return out;
}

//! Clicks the row of `rel` in the tree's list as the user would.
bool clickRow(FilesTree* tree, const QString& rel)
{
    // The row is recognised by its tooltip, which carries the full relative path. That keeps
    // entries with the same file name in different folders apart.
    QAbstractItemModel* model = tree->list()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->index(i, 0).data(Qt::ToolTipRole).toString() == rel) {
            const QModelIndex index = model->index(i, 0);
            // The row may lie outside the visible part of the list, where a click at its centre
            // would miss the viewport. Scrolling has to come first because visualRect depends on
            // the scroll position.
            tree->list()->scrollTo(index);
            const QRect r = tree->list()->visualRect(index);
            QTest::mouseClick(tree->list()->viewport(), Qt::LeftButton, {}, r.center());
            return true;
        }
    return false;
}

// Several failure widgets can exist at once, most of them hidden, so taking the first child of the
// type could return the wrong one. isVisibleTo(in) ignores whether `in` itself is on screen but
// does respect hidden parents between the two.
ExplorerFailure* visibleFailure(QWidget* in)
{
    for (ExplorerFailure* f : in->findChildren<ExplorerFailure*>())
        if (f->isVisibleTo(in))
            return f;
    return nullptr;
}

QStringList chipTexts(QWidget* in)
{
    QStringList out;
    for (Chip* c : in->findChildren<Chip*>(u"gitChip"_s))
        if (c->isVisibleTo(in))
            out.append(c->text());
    return out;
}

//! The link targets of every text view inside `in`.
QStringList anchorsIn(QWidget* in)
{
    QStringList out;
    // A link is a property of text fragments, not a widget, so each block is walked fragment by
    // fragment. A link with mixed formatting spans several fragments and would be listed
    // repeatedly, which is why duplicates are removed at the end.
    for (QTextBrowser* view : in->findChildren<QTextBrowser*>())
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor())
                    out.append(it.fragment().charFormat().anchorHref());
    out.removeDuplicates();
    return out;
}

QString placeholderText(QWidget* in)
{
    auto* p = find<ExplorerPlaceholder>(in);
    return p ? p->text() : QString();
}

//! Waits for the row of `rel` to show, then clicks it once.
bool waitAndClick(FilesTree* tree, const QString& rel)
{
    // The path is escaped and anchored at both ends. For "src/login.ts" the pattern accepts
    // "1:src/login.ts" but not "1:src/login.test.ts", and the depth in front may be any number.
    const auto shown = [&] { return rowsOf(tree).filter(QRegularExpression(u"^\\d+:"_s + QRegularExpression::escape(rel) + u'$')).size() == 1; };
    // The click happens only if the wait succeeded. Clicking inside the polled condition instead
    // could toggle a folder open and shut again.
    return QTest::qWaitFor(shown) && clickRow(tree, rel);
}

// Index 0 is the files, 1 the history and 2 the uncommitted changes. The click lands on the middle
// of the segment, in the switch's own coordinates, so it takes the same path as a user's click.
void chooseSide(QWidget* in, int index)
{
    auto* side = find<Segmented>(in, u"explorerSide"_s);
    QTest::mouseClick(side, Qt::LeftButton, {}, side->segmentRect(index).center().toPoint());
}

QColor colourOfLine(QPlainTextEdit* text, int line)
{
    // Reads the colour from the block's layout, where a syntax highlighter puts its formats, and
    // not from the characters of the document. `line` counts from zero and must exist. The first
    // range decides; a line without ranges gives an invalid colour, which equals no theme colour.
    const QTextBlock block = text->document()->findBlockByNumber(line);
    for (const QTextLayout::FormatRange& f : block.layout()->formats())
        return f.format.foreground().color();
    return {};
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row, with a new Fixture
// each time.
class TestExplorerWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- the window and its project

    void windowFollowsTheStoresProjects()
    {
        Fixture f(false);
        // Opened before the store has its projects: the message, and the scene's own title.
        ExplorerWindow* w = f.open();
        QVERIFY(!w->view());
        QVERIFY(find<QLabel>(w, u"explorerMissing"_s)->isVisible());
        QCOMPARE(w->windowTitle(), u"Структура и история"_s);
        QCOMPARE(w->size(), QSize(1100, 720));

        test::await(f.store->refresh());
        QVERIFY(w->view());
        QCOMPARE(w->windowTitle(), u"Зувекс — структура и история"_s);
        QVERIFY(!find<QLabel>(w, u"explorerMissing"_s)->isVisible());
        // Kept so that the comparison after the rename can tell an updated view from a rebuilt
        // one: only the same pointer proves that the explorer was left in place.
        ExplorerView* view = w->view();

        // A rename keeps the explorer and its state, and changes the title.
        QJsonObject list = ScriptedChat::projects();
        QJsonArray projects = list.value("projects"_L1).toArray();
        QJsonObject first = projects.at(0).toObject();
        first.insert(u"name"_s, u"Зувекс 2"_s);
        // `first` is a copy, since JSON arrays hand out values. Without putting it back, the route
        // would go on answering with the old name.
        projects.replace(0, first);
        // The handler captures `projects` by reference and builds each answer when it is asked.
        // Removing an entry further down therefore changes the next answer without registering the
        // route again.
        f.console.route("GET", u"/api/projects"_s,
                        [&](const RecordedRequest&) { return Response::json(QJsonObject{{u"projects"_s, projects}}); });
        test::await(f.store->refresh());
        QCOMPARE(w->windowTitle(), u"Зувекс 2 — структура и история"_s);
        QCOMPARE(w->view(), view);

        // The project leaves the list: the message again.
        projects.removeAt(0);
        test::await(f.store->refresh());
        QVERIFY(!w->view());
        QCOMPARE(w->windowTitle(), u"Структура и история"_s);
        QTRY_VERIFY(find<QLabel>(w, u"explorerMissing"_s)->isVisible());
    }

    void frameIsKept()
    {
        Fixture f;
        ExplorerWindow* w = f.open();
        // This size differs from the default of 1100 by 720 checked above, so a second window that
        // comes up at 900 by 600 can only have taken it from the preferences.
        w->resize(900, 600);
        w->close();
        QVERIFY(f.preferences->dataValue(ExplorerWindow::frameName).has_value());
        // Opened on another project on purpose: the frame is stored under a single name shared by
        // all projects, not one per project.
        ExplorerWindow second(f.store.get(), u"notes"_s);
        QCOMPARE(second.size(), QSize(900, 600));
    }

    // ---- the tree

    void walksFoldersLevelByLevel()
    {
        Fixture f;
        ExplorerWindow* w = f.open();
        FilesTree* tree = treeOf(w);
        // The root is asked for without a path, and shown in the console's order.
        QTRY_COMPARE(rowsOf(tree).size(), 8);
        QCOMPARE(f.sent(kTree).size(), 1);
        QVERIFY(!f.sent(kTree).first().hasQuery);
        QCOMPARE(rowsOf(tree), (QStringList{u"0:src"_s, u"0:README.md"_s, u"0:docs"_s, u"0:package.json"_s,
                                            u"0:node_modules"_s, u"0:public"_s, u"0:scripts"_s, u"0:server.log"_s}));
        QVERIFY(find<Segmented>(w, u"explorerSide"_s));
        QCOMPARE(placeholderText(w),
                 u"Выберите файл слева — покажу, что внутри."_s);

        // Two levels down.
        QVERIFY(clickRow(tree, u"src"_s));
        // The total counts the visible rows of the whole tree. The 8 root rows plus 4 inside src
        // make 12, and opening src/app adds its 2 files for 14.
        QTRY_COMPARE(rowsOf(tree).size(), 12);
        QCOMPARE(f.sent(kTree).last().rawQuery, QByteArray("path=src"));
        QVERIFY(clickRow(tree, u"src/app"_s));
        QTRY_COMPARE(rowsOf(tree).size(), 14);
        QCOMPARE(f.sent(kTree).last().rawQuery, QByteArray("path=src/app"));
        QCOMPARE(rowsOf(tree).mid(0, 6), (QStringList{u"0:src"_s, u"1:src/app"_s, u"2:src/app/LoginForm.tsx"_s,
                                                      u"2:src/app/LoginForm.css"_s, u"1:src/login.ts"_s,
                                                      u"1:src/login.test.ts"_s}));

        // Closing and reopening works from the kept levels; the sub-folder stays open.
        QVERIFY(clickRow(tree, u"src"_s));
        // Closing src hides its 4 children and the 2 rows under src/app, from 14 back to 8.
        // Opening it gives 14 at once, compared without polling because no answer is needed.
        QCOMPARE(rowsOf(tree).size(), 8);
        QVERIFY(clickRow(tree, u"src"_s));
        QCOMPARE(rowsOf(tree).size(), 14);
        // Gives an unwanted request time to reach the console before the count. The three expected
        // ones are the root, src and src/app.
        QTest::qWait(50);
        QCOMPARE(f.sent(kTree).size(), 3);

        // A folder with nothing in it shows nothing and no text. Each folder is clicked once its
        // row is there, and looked at once its answer is in.
        QVERIFY(clickRow(tree, u"docs"_s));
        QTRY_VERIFY(tree->levels().hasLevel(u"docs"_s));
        QCOMPARE(f.sent(kTree).size(), 4);
        QVERIFY(clickRow(tree, u"docs/archive"_s));
        // An empty folder adds no rows, so a row count could not tell an answered request from a
        // pending one. hasLevel turns true only when the listing has arrived.
        QTRY_VERIFY(tree->levels().hasLevel(u"docs/archive"_s));
        QCOMPARE(f.sent(kTree).size(), 5);
        QCOMPARE(rowsOf(tree).filter(u"docs/archive/"_s), QStringList());
        QVERIFY(!find<ExplorerFailure>(tree)->isVisibleTo(tree));

        const int row = int(rowsOf(tree).indexOf(u"0:node_modules"_s));
        // rowsOf() keeps the order of rows(), so the position found in the strings is valid here
        // too. An entry without the flag counts as not heavy.
        QVERIFY(tree->levels().rows().at(row).entry.heavy.value_or(false));
        test::saveShot(w, u"explorer-tree-dark"_s);
    }

    // ---- the file view

    void opensFiles_data()
    {
        QTest::addColumn<QStringList>("walk"); // folders to open, then the file
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("kind"); // "text", "page", "not text"
        QTest::addColumn<QString>("text");
        const QString login = ScriptedExplorer::fileText(u"src/login.ts"_s);
        // An empty header in a row means that it is not compared. The size is counted in UTF-8
        // bytes, not in characters, so a Cyrillic letter adds two.
        QTest::newRow("text two levels down")
            << QStringList{u"src"_s, u"src/login.ts"_s}
            << u"src/login.ts · "_s + QString::number(login.toUtf8().size()) + u" Б"_s << u"text"_s << login;
        QString bat = ScriptedExplorer::fileText(u"scripts/build.bat"_s);
        // Guards the row itself: if the scripted file had no CRLF endings, the case below would
        // pass without testing anything.
        QVERIFY(bat.contains(u"\r\n"_s));
        // The header counts the bytes of the original file, while the editor gives its text back
        // with plain newlines. For "a\r\nb" that is 4 bytes in the header and 3 characters in the
        // text. replace() changes `bat` in place, and it comes after the size because the operands
        // of << are evaluated from left to right.
        QTest::newRow("crlf lines") << QStringList{u"scripts"_s, u"scripts/build.bat"_s}
                                    << u"scripts/build.bat · "_s + QString::number(bat.toUtf8().size()) + u" Б"_s
                                    << u"text"_s << bat.replace(u"\r\n"_s, u"\n"_s);
        QTest::newRow("markdown page") << QStringList{u"README.md"_s} << QString() << u"page"_s << QString();
        QTest::newRow("not text") << QStringList{u"public"_s, u"public/logo.png"_s} << u"public/logo.png · 47 КБ"_s
                                  << u"not text"_s << QString();
        QTest::newRow("cut by the console")
            << QStringList{u"server.log"_s} << QString() << u"text"_s
            << ScriptedExplorer::fileText(u"server.log"_s).left(ScriptedExplorer::fileTextLimit);
    }
    void opensFiles()
    {
        QFETCH(QStringList, walk);
        QFETCH(QString, header);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        Fixture f;
        ExplorerWindow* w = f.open();
        FilesTree* tree = treeOf(w);
        QTRY_VERIFY(!rowsOf(tree).isEmpty());
        for (const QString& rel : walk) {
            QVERIFY(waitAndClick(tree, rel));
            QTest::qWait(20);
        }
        FileContent* content = nullptr;
        // The lookup is repeated on each poll, because the content widget appears only after the
        // click has been handled. Its view() stays empty until the file's answer is in, so both
        // parts are needed.
        QTRY_VERIFY((content = find<FileContent>(w)) && content->view());
        // Opening the folders on the way goes through the tree route. Only the last step of the
        // walk may ask for a file, and only once.
        QCOMPARE(f.sent(kFile).size(), 1);
        QCOMPARE(f.sent(kFile).first().queryValue("path"), walk.last());
        QCOMPARE(w->view()->file()->rel, walk.last());
        auto* label = find<QLabel>(content, u"fileHeader"_s);
        if (!header.isEmpty())
            QCOMPARE(label->text(), header);
        if (walk.last() == u"server.log")
            QVERIFY(label->text().endsWith(u" · показано начало"_s));
        if (kind == u"text") {
            auto* shown = find<QPlainTextEdit>(content, u"fileText"_s);
            QVERIFY(shown);
            // A long text goes in slice by slice after the first screen.
            QTRY_VERIFY(!shown->property("explorerFilling").toBool());
            QCOMPARE(shown->toPlainText(), text);
            // Plain text has no second form, so there must be no switch between page and source.
            QVERIFY(!find<Segmented>(content, u"fileSourceSwitch"_s));
        } else if (kind == u"page") {
            QVERIFY(find<QWidget>(content, u"filePage"_s));
            QVERIFY(!find<QPlainTextEdit>(content, u"fileText"_s));
            // Only the web address is a link; the mail address and the image stay text.
            QCOMPARE(anchorsIn(find<QWidget>(content, u"filePage"_s)), QStringList{u"https://example.org/cabinet"_s});
            // "Исходник" shows the same fetched text, with no new request.
            auto* sw = find<Segmented>(content, u"fileSourceSwitch"_s);
            QTest::mouseClick(sw, Qt::LeftButton, {}, sw->segmentRect(1).center().toPoint());
            QTRY_VERIFY(find<QPlainTextEdit>(content, u"fileText"_s));
            QCOMPARE(find<QPlainTextEdit>(content, u"fileText"_s)->toPlainText(),
                     ScriptedExplorer::fileText(u"README.md"_s));
            QTest::mouseClick(sw, Qt::LeftButton, {}, sw->segmentRect(0).center().toPoint());
            // Checks that the source editor is gone, not just hidden, as find() would still return
            // a hidden one.
            QTRY_VERIFY(!find<QPlainTextEdit>(content, u"fileText"_s));
            QCOMPARE(f.sent(kFile).size(), 1);
        } else {
            QCOMPARE(find<QLabel>(content, u"fileNotText"_s)->text(), u"Это не текст — показывать нечего."_s);
        }
    }

    void markdownAndFileShots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void markdownAndFileShots()
    {
        QFETCH(bool, dark);
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        Fixture f;
        ExplorerWindow* w = f.open(kProject, dark);
        FilesTree* tree = treeOf(w);
        QVERIFY(waitAndClick(tree, u"src"_s));
        QVERIFY(waitAndClick(tree, u"src/login.ts"_s));
        QTRY_VERIFY(find<QPlainTextEdit>(w, u"fileText"_s));
        test::saveShot(w, u"explorer-file"_s + suffix);
        // Clicked without waiting: README.md sits at the root, and the root rows were there before
        // src could be opened.
        QVERIFY(clickRow(tree, u"README.md"_s));
        QTRY_VERIFY(find<QWidget>(w, u"filePage"_s));
        QTest::qWait(50);
        test::saveShot(w, u"explorer-markdown"_s + suffix);
        // One request for each of the two files opened. A picture embedded in the page must not
        // add another.
        QCOMPARE(f.sent(kFile).size(), 2);
        // The page's image is a link and nothing is fetched for it.
        QVERIFY(!f.console.waitForRequest([](const RecordedRequest& r) { return r.rawPath.endsWith(".png"); }, 50));
    }

    // ---- the history

    void historyAndOneCommit_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void historyAndOneCommit()
    {
        QFETCH(bool, dark);
        Fixture f;
        ExplorerWindow* w = f.open(kProject, dark);
        chooseSide(w, 1);
        QCOMPARE(w->view()->side(), ExplorerSide::log);
        QCOMPARE(placeholderText(w), u"Выберите коммит слева — покажу, что в нём менялось."_s);
        CommitsList* list = find<CommitsList>(w);
        QTRY_VERIFY(list->loaded());
        QCOMPARE(f.sent(kLog).size(), 1);
        QCOMPARE(f.sent(kLog).first().rawQuery, QByteArray("limit=80"));
        // The side needs two answers: the log for the rows and the repository state for the chips.
        // Each is asked for once.
        QCOMPARE(f.sent(kGit).size(), 1);
        QCOMPARE(list->rows().size(), 80);
        QCOMPARE(chipTexts(list),
                 (QStringList{u"main"_s, u"правок: 3"_s, u"не отправлено: 2"_s, u"не забрано: 1"_s}));
        QVERIFY(find<QToolButton>(list, u"gitGithub"_s));
        QVERIFY(!find<QLabel>(list, u"historyEmpty"_s));
        QCOMPARE(find<QLabel>(list->rows().at(7), u"commitSubject"_s)->text(), u"без описания"_s);
        // The count is written with the typographic minus sign, not the ASCII hyphen, so a
        // comparison with a typed "-1" would fail.
        QCOMPARE(find<QLabel>(list->rows().at(0), u"commitRemoved"_s)->text(), u"−1"_s);

        // The first commit, with its body and diff.
        QTest::mouseClick(list->rows().at(0), Qt::LeftButton);
        CommitContent* content = nullptr;
        QTRY_VERIFY((content = find<CommitContent>(w)) && content->detail());
        QCOMPARE(f.sent(kCommit).first().queryValue("hash"), ScriptedExplorer::commitHash(0));
        QVERIFY(list->rows().at(0)->selected());
        QVERIFY(!list->rows().at(1)->selected());
        QCOMPARE(find<QLabel>(content, u"commitMeta"_s)->text(),
                 ScriptedExplorer::commitHash(0).left(10) + u" · Ника Орлова"_s);
        QVERIFY(find<QLabel>(content, u"commitBody"_s)->text().startsWith(u"Пароль сравнивается"_s));
        auto* diff = find<DiffText>(content);
        // The tokens are read after open() has set the look, so the expected colours belong to the
        // dark or light row being run.
        const Tokens t = Theme::tokens();
        const QStringList lines = diff->lines();
        const auto colour = [&](const QString& line) {
            // The position of a line in lines() doubles as its block number in the text widget, so
            // the two must stay one to one. indexOf takes the first of equal lines.
            return colourOfLine(diff->text(), int(lines.indexOf(line)));
        };
        QCOMPARE(colour(u"-  const password = form.password.trim();"_s), t.danger);
        QCOMPARE(colour(u"+  const password = form.password;"_s), t.ok);
        // The longer prefix wins. This line also starts with a single "-", which alone would give
        // the danger colour, yet three of them give the secondary one. The "+++" line below
        // follows the same rule against the ok colour, so the order of the prefix checks matters.
        QCOMPARE(colour(u"--- пароль хранится обрезанным"_s), t.secondary);
        QCOMPARE(colour(u"+++ пароль хранится как введён"_s), t.secondary);
        QCOMPARE(colour(u"@@ -10,3 +10,3 @@"_s), t.link);
        QTest::qWait(300);
        test::saveShot(w, dark ? u"explorer-commit-dark"_s : u"explorer-commit-light"_s);

        // A commit with CRLF lines: no carriage return shown, each line coloured by its kind.
        QTest::mouseClick(list->rows().at(1), Qt::LeftButton);
        // The content of the first commit already has its detail, so waiting for detail() alone
        // could succeed at once on the old commit. Comparing the hash makes the wait last until
        // the new one is shown.
        QTRY_VERIFY((content = find<CommitContent>(w)) && content->commit().hash == ScriptedExplorer::commitHash(1)
                    && content->detail());
        diff = find<DiffText>(content);
        QVERIFY(!diff->text()->toPlainText().contains(u'\r'));
        // An exact match also proves that no carriage return is left at the end of the line, where
        // it would be invisible on screen.
        QCOMPARE(diff->lines().at(6), u"+rem Сборка кабинета под Windows"_s);
        QCOMPARE(colourOfLine(diff->text(), 6), t.ok);
        QCOMPARE(colourOfLine(diff->text(), 5), t.danger);
        QCOMPARE(colourOfLine(diff->text(), 3), t.link);

        // Coming back to the history shows the chosen commit again, fetched anew.
        chooseSide(w, 0);
        chooseSide(w, 1);
        QTRY_VERIFY((content = find<CommitContent>(w)) && content->detail());
        QCOMPARE(content->commit().hash, ScriptedExplorer::commitHash(1));
        QTRY_VERIFY(find<CommitsList>(w)->loaded());
        // The list is looked up again instead of reusing the earlier pointer, which may not
        // survive the change of side. Nothing was clicked in it since, so the selection has to
        // come from the view's remembered commit.
        QVERIFY(find<CommitsList>(w)->rows().at(1)->selected());
    }

    // A project without git is an ordinary answer, not a failure: one chip replaces the branch and
    // its counters, and the uncommitted side reads the same as for a repository with no changes.
    void notARepository()
    {
        Fixture f;
        ExplorerWindow* w = f.open(u"notes"_s);
        chooseSide(w, 1);
        CommitsList* list = find<CommitsList>(w);
        QTRY_VERIFY(list->loaded());
        QCOMPARE(chipTexts(list), QStringList{u"не репозиторий"_s});
        QCOMPARE(find<QLabel>(list, u"historyEmpty"_s)->text(), u"Это не репозиторий git — истории нет."_s);
        QVERIFY(!find<QToolButton>(list, u"gitGithub"_s));
        chooseSide(w, 2);
        QTRY_COMPARE(placeholderText(w), u"Незакоммиченных правок нет — всё сохранено в истории."_s);
    }

    void uncommittedChanges_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void uncommittedChanges()
    {
        QFETCH(bool, dark);
        Fixture f;
        ExplorerWindow* w = f.open(kProject, dark);
        chooseSide(w, 2);
        // The note on the left, the diff on the right.
        QCOMPARE(find<QLabel>(w, u"explorerWorkNote"_s)->text(), u"Незакоммиченные правки — справа."_s);
        WorkDiff* work = find<WorkDiff>(w);
        QTRY_VERIFY(work->diff());
        auto* diff = find<DiffText>(work);
        QVERIFY(diff);
        QCOMPARE(diff->lines().first(), u"diff --git a/src/app/LoginForm.tsx b/src/app/LoginForm.tsx"_s);
        QCOMPARE(f.sent(kDiff).size(), 1);
        QTest::qWait(300); // the switch's pill has slid
        test::saveShot(w, dark ? u"explorer-work-dark"_s : u"explorer-work-light"_s);
    }

    void blankWorkDiffIsNoChanges()
    {
        Fixture f;
        // Replaces the scripted answer before the window opens, so that the first request already
        // gets it. The text is not empty, but it holds nothing except white space, which has to
        // count as no diff.
        f.console.route("GET", kDiff, [](const RecordedRequest&) {
            return Response::json(QJsonObject{{u"diff"_s, u"  \n\r\n\t"_s}});
        });
        ExplorerWindow* w = f.open();
        chooseSide(w, 2);
        QTRY_VERIFY(find<WorkDiff>(w)->diff());
        QCOMPARE(placeholderText(find<WorkDiff>(w)),
                 u"Незакоммиченных правок нет — всё сохранено в истории."_s);
        QVERIFY(!find<DiffText>(w));
    }

    // ---- failures show, and asking again works

    void failureAndRetry_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("open"); // a file or commit to open first; empty: none
        QTest::newRow("tree root") << kTree << 0 << QString();
        QTest::newRow("file") << kFile << 0 << u"README.md"_s;
        QTest::newRow("log") << kLog << 1 << QString();
        QTest::newRow("state") << kGit << 1 << QString();
        // The value only has to be non-empty. The test clicks the first commit and does not read
        // the number.
        QTest::newRow("commit") << kCommit << 1 << u"0"_s;
        QTest::newRow("work diff") << kDiff << 2 << QString();
    }
    // Each part that loads on its own gets one failing answer, and the same steps are checked for
    // all: the failure shows with a text, nothing pretends to be an empty result, and one retry
    // brings the content.
    void failureAndRetry()
    {
        QFETCH(QString, route);
        QFETCH(int, side);
        QFETCH(QString, open);
        Fixture f;
        // Set before the window opens, because some of these routes are asked for at once. The
        // fault is used up by the first matching request, so the retry reaches the normal script.
        f.console.addFault(HttpFault::route("GET", route).respond(Response::error(500, u"disk_full"_s)).times(1));
        ExplorerWindow* w = f.open();
        chooseSide(w, side);
        if (side == 0 && !open.isEmpty())
            QVERIFY(waitAndClick(treeOf(w), open));
        if (side == 1 && !open.isEmpty()) {
            QTRY_VERIFY(find<CommitsList>(w)->loaded());
            QTest::mouseClick(find<CommitsList>(w)->rows().at(0), Qt::LeftButton);
        }
        ExplorerFailure* failure = nullptr;
        QTRY_VERIFY((failure = visibleFailure(w)) && !failure->text().isEmpty());
        // No empty list dressed as "nothing there", and no endless busy bar.
        QVERIFY(!find<QLabel>(w, u"historyEmpty"_s));
        QVERIFY(!find<ExplorerBusy>(w) || !find<ExplorerBusy>(w)->isVisibleTo(w));
        for (ExplorerPlaceholder* p : w->findChildren<ExplorerPlaceholder*>())
            QVERIFY(!p->text().startsWith(u"Незакоммиченных"_s));
        // Counted just before the click, so that the retry has to add exactly one request to the
        // failed route.
        const qsizetype before = f.sent(route).size();
        QTest::mouseClick(find<QPushButton>(failure, u"explorerRetry"_s), Qt::LeftButton);
        QTRY_COMPARE(f.sent(route).size(), before + 1);
        QTRY_VERIFY(!visibleFailure(w));
        // Where the content is easy to count, it is checked as well: a failure that merely
        // disappears would not prove that the new answer was used.
        if (route == kTree)
            QTRY_COMPARE(rowsOf(treeOf(w)).size(), 8);
        if (route == kLog)
            QTRY_COMPARE(find<CommitsList>(w)->rows().size(), 80);
        if (route == kDiff)
            QTRY_VERIFY(find<DiffText>(find<WorkDiff>(w)));
    }

    void failedFolderStaysEmptyUntilRetry()
    {
        Fixture f;
        ExplorerWindow* w = f.open();
        FilesTree* tree = treeOf(w);
        QTRY_COMPARE(rowsOf(tree).size(), 8);
        // Added only after the root has loaded; any earlier, the root request would have used up
        // the single fault.
        f.console.addFault(HttpFault::route("GET", kTree).respond(Response::error(503, u"busy"_s)).times(1));
        QVERIFY(clickRow(tree, u"src"_s));
        QTRY_VERIFY(tree->levels().failure());
        QCOMPARE(rowsOf(tree).size(), 8);
        // Closing and opening it again asks nothing.
        QVERIFY(clickRow(tree, u"src"_s));
        QVERIFY(clickRow(tree, u"src"_s));
        QTest::qWait(50);
        // The root and the failed try for src make two. A closed and reopened folder keeps its
        // failure, and only the retry button sends the third request, which brings the 4 children
        // for 12 rows.
        QCOMPARE(f.sent(kTree).size(), 2);
        QTest::mouseClick(find<QPushButton>(tree, u"explorerRetry"_s), Qt::LeftButton);
        QTRY_COMPARE(rowsOf(tree).size(), 12);
        QVERIFY(!tree->levels().failure());
    }

    void withoutAClient()
    {
        Fixture f;
        // Copied before signing out, so that the view gets its project whatever the store lists
        // afterwards.
        RelayProject project = f.store->projects().first();
        f.store->signOut();
        ExplorerView view(f.store.get(), project, true);
        view.show();
        // Nothing is asked, and the view says why instead of staying empty or busy.
        ExplorerFailure* failure = find<ExplorerFailure>(&view);
        QTRY_VERIFY(failure && failure->isVisibleTo(&view));
        QCOMPARE(failure->text(), explorerNoClientText());
        QVERIFY(f.sent(kTree).isEmpty());
    }

    // ---- the inline form

    void sidebarRouteShowsTheInlineExplorer()
    {
        Fixture f;
        // Both objects are locals declared after the fixture, so they are destroyed before the
        // store they point to.
        Workspace workspace(f.store.get(), f.preferences.get());
        Sidebar sidebar(f.store.get(), &workspace);
        sidebar.show();
        sidebar.push(ProjectRoute::explorer(kProject));
        auto* view = qobject_cast<ExplorerView*>(sidebar.currentPage());
        QVERIFY(view);
        QVERIFY(!view->wide());
        QCOMPARE(sidebar.backTitle(), u"Зувекс"_s);
        QTRY_COMPARE(rowsOf(treeOf(view)).size(), 8);
        // A project the store does not list shows nothing.
        sidebar.push(ProjectRoute::explorer(u"gone"_s));
        // The cast gives null for a page of another type and also for no page at all, so this only
        // demands that no explorer is shown.
        QVERIFY(!qobject_cast<ExplorerView*>(sidebar.currentPage()));
    }

    void inlineOpensSheets()
    {
        Fixture f;
        ExplorerView* view = f.inlineView();
        FilesTree* tree = treeOf(view);
        QVERIFY(waitAndClick(tree, u"README.md"_s));
        QTRY_VERIFY(view->sheet());
        QCOMPARE(find<QLabel>(view->sheet(), u"sheetTitle"_s)->text(), u"README.md"_s);
        QVERIFY(find<FileContent>(view->sheet()));
        // A sheet may not shrink to the width of its narrow parent, which is 340 here, because it
        // has to hold a whole file.
        QVERIFY(view->sheet()->minimumSize().width() >= 720);
        QTRY_VERIFY(find<FileContent>(view->sheet())->view());
        QTest::qWait(50);
        test::saveShot(view, u"explorer-inline-dark"_s);
        view->sheet()->setPalette(view->palette());
        QTest::qWait(20);
        test::saveShot(view->sheet(), u"explorer-sheet-dark"_s);
        QTest::mouseClick(find<QPushButton>(view->sheet(), u"sheetDone"_s), Qt::LeftButton);
        // Closing the sheet must also clear the view's chosen file. The wait allows for the view
        // learning of it later than the click.
        QTRY_VERIFY(!view->file());
        // The same entry opens the sheet again.
        QVERIFY(waitAndClick(tree, u"README.md"_s));
        QTRY_VERIFY(view->sheet() && view->sheet()->isVisible());
        QTRY_VERIFY(find<FileContent>(view->sheet())->view());
        // The second way out: rejecting the dialog, as the Escape key does, has to clear the
        // choice just like the button.
        view->sheet()->reject();
        QTRY_VERIFY(!view->file());

        // A commit without a subject is titled "без описания"; inline, "Правки" is the diff itself.
        chooseSide(view, 1);
        CommitsList* list = find<CommitsList>(view);
        QTRY_VERIFY(list->loaded());
        QTest::mouseClick(list->rows().at(7), Qt::LeftButton);
        QTRY_VERIFY(view->sheet());
        QCOMPARE(find<QLabel>(view->sheet(), u"sheetTitle"_s)->text(), u"без описания"_s);
        view->sheet()->reject();
        chooseSide(view, 2);
        QTRY_VERIFY(find<WorkDiff>(view) && find<WorkDiff>(view)->diff());
        // The note that points to the diff on the right makes sense only with two panes side by
        // side, so the inline form must not create it.
        QVERIFY(!find<QLabel>(view, u"explorerWorkNote"_s));
    }
};

} // namespace zuvex

// Supplies main() with an application object, which widgets need. The include below brings in the
// meta-object code for the test class; since the class is defined in a .cpp file, linking would
// fail without it.
QTEST_MAIN(zuvex::TestExplorerWindow)
#include "tst_explorer_window.moc"
