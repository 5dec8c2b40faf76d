/*
 * Drives the project document list and the document editor as real widgets against a scripted
 * console that runs inside the test. Each test fills the console's project through held(), opens a
 * widget, waits with QTRY_ macros for the reply, then checks both the widget and the requests the
 * console recorded. Replies arrive through the event loop, so state that must change at once is
 * checked straight after a click, and anything that depends on a reply is waited for. The notes
 * and the project memory go through different calls, and failures are injected as faults on a
 * route before the request is made.
 */
#include "App/Kit/KitLabel.h"
#include "App/Kit/Segmented.h"
#include "App/Projects/DocEditor.h"
#include "App/Projects/DocsList.h"
#include "App/Projects/NavCard.h"
#include "App/Projects/ProjectHome.h"
#include "NavigatorFixture.h"
#include "support/Shots.h"
#include "tools/console/HttpFault.h"
#include "support/LookScope.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

// Builds one entry of the console's document list. The size is fixed because no test here looks at
// it, and an updatedAt of 0 keeps dates out of the expected row texts.
QJsonObject doc(const QString& name, const QString& rel, double updatedAt, const QString& title)
{
    return QJsonObject{{"name"_L1, name},
                       {"rel"_L1, rel},
                       {"size"_L1, 10},
                       {"updatedAt"_L1, updatedAt},
                       {"title"_L1, title}};
}

// Adds one project to the console and loads it into the store, so the widgets start from a project
// the client already knows. There are two views of it: held() is the console's own record, and
// project is the client's copy taken after the refresh. Changing one does not change the other.
struct DocsFixture : test::NavigatorFixture
{
    DocsFixture()
    {
        addProject(u"zuvex"_s, u"Зувекс"_s);
        refresh();
        project = store->projects().first();
    }
    // Returns a reference into the board's list, so tests can prepare what the console will answer
    // and later read what a save stored there.
    console::ProjectBoard::Project& held() { return board->projects.first(); }
    // The caller owns the editor. Deletion on close is switched off because a successful save or
    // review closes the window: with it on, the unique_ptr would delete the editor a second time,
    // and the tests could not inspect it after closing.
    std::unique_ptr<DocEditor> editor(const ProjectDoc& d)
    {
        auto e = std::make_unique<DocEditor>(store.get(), workspace.get(), project, d);
        e->setAttribute(Qt::WA_DeleteOnClose, false);
        e->show();
        return e;
    }
    // Inserts through the text field itself, so the editor sees a change just as it would from the
    // keyboard. The cursor goes to the end first, which makes the result the loaded text followed
    // by the new text.
    static void type(DocEditor& e, const QString& text)
    {
        auto* field = e.findChild<QPlainTextEdit*>(u"docText"_s);
        field->moveCursor(QTextCursor::End);
        field->insertPlainText(text);
    }
    static QPushButton* save(DocEditor& e) { return e.findChild<QPushButton*>(u"saveButton"_s); }
    // Gives one string per row with the label texts joined by a bar. Labels without an object name
    // are skipped, and visibility is not considered, so a named subtitle label would add a part
    // even if it were hidden.
    static QStringList rowTexts(DocsList& list)
    {
        QStringList out;
        for (NavCard* row : list.findChildren<NavCard*>(u"docRow"_s)) {
            QStringList lines;
            for (KitLabel* l : row->findChildren<KitLabel*>())
                if (!l->objectName().isEmpty())
                    lines << l->text();
            out << lines.join(u'|');
        }
        return out;
    }

    RelayProject project;
};

} // namespace

class TestProjectDocs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathLine()
    {
        const QDateTime now(QDate(2026, 12, 19), QTime(15, 0));
        // With no known time the date part is empty but the separator stays, which is why the
        // expected text ends with a dot and a space.
        QCOMPARE(DocsList::pathLine(ProjectDoc{u"a.md"_s, u"notes/a.md"_s, 1, 0, {}}, now), u"notes/a.md · "_s);
        QCOMPARE(DocsList::pathLine(ProjectDoc{u"a.md"_s, u"a.md"_s, 1,
                                               double(QDateTime(QDate(2026, 12, 19), QTime(9, 5)).toMSecsSinceEpoch()),
                                               {}},
                                    now),
                 u"a.md · 09:05"_s);
        QVERIFY(DocEditor::memoryDoc().isMemory());
        // The path decides and not the file name: a CLAUDE.md in a subfolder is an ordinary note.
        QVERIFY(!(ProjectDoc{u"CLAUDE.md"_s, u"sub/CLAUDE.md"_s, 0, 0, {}}.isMemory()));
    }

    void listsTheDocuments()
    {
        DocsFixture f;
        f.held().docs = QJsonArray{doc(u"release.md"_s, u"notes/release.md"_s, 0, u"Что войдёт в выпуск"_s),
                                      doc(u"CLAUDE.md"_s, u"CLAUDE.md"_s, 0, QString()),
                                      doc(u"CLAUDE.md"_s, u"web/CLAUDE.md"_s, 0, QString())};
        DocsList list(f.store.get(), f.workspace.get(), f.project);
        list.resize(320, 400);
        list.show();
        // Loading is already true when show() returns. Without this check the wait below could
        // pass before any load had begun.
        QVERIFY(list.loading());
        QTRY_VERIFY(!list.loading());
        // In the console's order; the memory row only for the root file; no subtitle when empty.
        QCOMPARE(DocsFixture::rowTexts(list),
                 QStringList({u"release.md|Что войдёт в выпуск|notes/release.md · "_s,
                              u"Память проекта|CLAUDE.md · "_s, u"CLAUDE.md|web/CLAUDE.md · "_s}));

        // A row opens its editor, which reads the note through the note calls.
        f.held().texts.insert(u"web/CLAUDE.md"_s, u"# Веб"_s);
        // Rows follow the console's order, so index 2 is web/CLAUDE.md. It shares its name with
        // the memory file, and the missing review button shows that it opened as a note.
        QTest::mouseClick(list.findChildren<NavCard*>(u"docRow"_s).at(2), Qt::LeftButton);
        QVERIFY(list.opened());
        QVERIFY(!list.opened()->findChild<QPushButton*>(u"reviewButton"_s));
        QTRY_COMPARE(list.opened()->text(), u"# Веб"_s);
        const QList<console::RecordedRequest> reads = f.requestsTo("GET", u"/api/projects/zuvex/doc"_s);
        // Opening a row costs exactly one read, and the note is chosen by the path in the query,
        // since the name alone would be ambiguous.
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().queryValue("path"), u"web/CLAUDE.md"_s);
    }

    // The stacked widget's page tells the outcomes apart: 3 for a list that loaded with nothing in
    // it, 1 for a load that failed. A failure must not look like an empty project.
    void failedAndEmptyLists()
    {
        DocsFixture f;
        DocsList list(f.store.get(), f.workspace.get(), f.project);
        list.show();
        QTRY_VERIFY(!list.loading());
        auto* states = list.findChild<QStackedWidget*>();
        QCOMPARE(states->currentIndex(), 3); // "Записей нет"
        // Faults are matched by route pattern, with {id} in place of the project, while recorded
        // requests are looked up by their actual path.
        f.console.addFault(HttpFault::route("GET", u"/api/projects/{id}/docs"_s)
                               .respond(Response::error(500, u"boom"_s)));
        list.hide();
        list.show(); // shown again: loads again
        QTRY_VERIFY(list.failure().has_value());
        QCOMPARE(states->currentIndex(), 1);
        QCOMPARE(list.findChild<KitLabel*>(u"docsFailure"_s)->text(), *list.failure());
    }

    void editsAndSavesTheMemory()
    {
        DocsFixture f;
        f.held().memory = u"# Зувекс\n"_s;
        auto e = f.editor(DocEditor::memoryDoc());
        QTRY_VERIFY(e->loaded());
        QCOMPARE(e->text(), u"# Зувекс\n"_s);
        QVERIFY(!e->editing()); // a document with text opens in the preview
        QVERIFY(!DocsFixture::save(*e)->isEnabled());
        e->findChild<Segmented*>(u"docMode"_s)->setSelection(true);
        e->setEditing(true);
        DocsFixture::type(*e, u"Сборка: scripts/build."_s);
        QVERIFY(DocsFixture::save(*e)->isEnabled());
        QVERIFY(e->findChild<KitLabel*>(u"dirtyNote"_s)->isVisible());
        // Ctrl+S saves while the text differs.
        QTest::keyClick(e.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(f.waitFor("PUT", u"/api/projects/zuvex/memory"_s));
        // The request carries the whole document and not just the typed part: the loaded heading
        // line, its newline and the new sentence.
        QCOMPARE(f.requestsTo("PUT", u"/api/projects/zuvex/memory"_s).first().json().toObject(),
                 (QJsonObject{{"text"_L1, u"# Зувекс\nСборка: scripts/build."_s}}));
        // The window closes only after the console has accepted the text, so this has to be waited
        // for.
        QTRY_VERIFY(!e->isVisible());
        QCOMPARE(*f.held().memory, u"# Зувекс\nСборка: scripts/build."_s);
    }

    // With nothing to preview, the editor starts in editing mode. Saving stays off until the text
    // differs from what was loaded.
    void emptyMemoryOpensInEditing()
    {
        DocsFixture f;
        auto e = f.editor(DocEditor::memoryDoc());
        QTRY_VERIFY(e->loaded());
        QVERIFY(e->editing());
        QVERIFY(!DocsFixture::save(*e)->isEnabled());
        DocsFixture::type(*e, u"x"_s);
        QVERIFY(DocsFixture::save(*e)->isEnabled());
        // Dirty means different from the loaded text, not touched at some point. Typing "x" and
        // clearing it returns to the empty original, so the button and the note go back as well.
        e->findChild<QPlainTextEdit*>(u"docText"_s)->clear();
        QVERIFY(!DocsFixture::save(*e)->isEnabled());
        QVERIFY(!e->findChild<KitLabel*>(u"dirtyNote"_s)->isVisible());
    }

    // An editor that failed to load holds an empty field while the console still has the real
    // text. Saving then would overwrite it, so every way to save is tried and must send nothing.
    void failedLoadCannotBeSaved()
    {
        DocsFixture f;
        f.held().memory = u"Настоящий текст, которого не видно"_s;
        f.console.addFault(HttpFault::route("GET", u"/api/projects/{id}/memory"_s)
                               .respond(Response::error(502, u"bad_gateway"_s)));
        auto e = f.editor(DocEditor::memoryDoc());
        QTRY_VERIFY(e->failure().has_value());
        QVERIFY(!e->loading());
        QVERIFY(!e->loaded());
        QVERIFY(e->isVisible());
        QVERIFY(e->findChild<KitLabel*>(u"docFailure"_s)->isVisible());
        // Typed text stays, but nothing can replace the document that was never read.
        e->setEditing(true);
        DocsFixture::type(*e, u"Черновик"_s);
        QCOMPARE(e->text(), u"Черновик"_s);
        QVERIFY(!DocsFixture::save(*e)->isEnabled());
        QTest::keyClick(e.get(), Qt::Key_S, Qt::ControlModifier);
        // Calling save() directly goes past the disabled button and the shortcut, so the guard has
        // to be inside save() itself.
        e->save();
        // A request that must not happen cannot be waited for. The short pause runs the event loop
        // so that one sent by mistake would reach the console before the check.
        QTest::qWait(30);
        QVERIFY(f.requestsTo("PUT", u"/api/projects/zuvex/memory"_s).isEmpty());
        QCOMPARE(*f.held().memory, u"Настоящий текст, которого не видно"_s);
        QVERIFY(e->isVisible());
    }

    void failedSaveKeepsTheText()
    {
        DocsFixture f;
        f.held().docs = QJsonArray{doc(u"release.md"_s, u"notes/release.md"_s, 1, QString())};
        f.held().texts.insert(u"notes/release.md"_s, u"старое"_s);
        auto e = f.editor(ProjectDoc{u"release.md"_s, u"notes/release.md"_s, 1, 1, {}});
        QTRY_VERIFY(e->loaded());
        e->setEditing(true);
        DocsFixture::type(*e, u" и новое"_s);
        // The fault is used up after one request, so the first click fails and the second one
        // reaches the console normally.
        f.console.addFault(HttpFault::route("PUT", u"/api/projects/{id}/doc"_s)
                               .respond(Response::error(500, u"disk_full"_s))
                               .times(1));
        QTest::mouseClick(DocsFixture::save(*e), Qt::LeftButton);
        QTRY_VERIFY(e->failure().has_value());
        QVERIFY(e->isVisible());
        QCOMPARE(e->text(), u"старое и новое"_s);
        QVERIFY(DocsFixture::save(*e)->isEnabled());
        // The next attempt clears the old failure first and goes through.
        QTest::mouseClick(DocsFixture::save(*e), Qt::LeftButton);
        // Checked without waiting: the old failure is cleared when the new attempt starts, not
        // when its reply comes.
        QVERIFY(!e->failure());
        QTRY_VERIFY(!e->isVisible());
        QCOMPARE(f.held().texts.value(u"notes/release.md"_s), u"старое и новое"_s);
        // Takes the last request because the first click sent a save too. The body names the note
        // by its path and carries the full text.
        QCOMPARE(f.requestsTo("PUT", u"/api/projects/zuvex/doc"_s).last().json().toObject(),
                 (QJsonObject{{"path"_L1, u"notes/release.md"_s}, {"text"_L1, u"старое и новое"_s}}));
    }

    void reviewOpensTheChat()
    {
        DocsFixture f;
        test::await(f.workspace->restore());
        auto e = f.editor(DocEditor::memoryDoc());
        QTRY_VERIFY(e->loaded());
        auto* review = e->findChild<QPushButton*>(u"reviewButton"_s);
        QTest::mouseClick(review, Qt::LeftButton);
        // The button is disabled as soon as the review starts, which keeps a second click from
        // starting another one while the reply is pending.
        QVERIFY(e->reviewing());
        QCOMPARE(review->text(), u"Завожу разбор…"_s);
        QVERIFY(!review->isEnabled());
        QTRY_VERIFY(!e->isVisible());
        // The review ends in the workspace: the editor closes and the new chat appears as its only
        // tab, with the title given below.
        QTRY_COMPARE(f.workspace->tabs().size(), 1);
        QCOMPARE(f.workspace->tabs().first().title, u"Разбор инструкций проекта"_s);
        QTRY_VERIFY(!e->reviewing());

        // Refused: the failure shows and the button comes back.
        auto again = f.editor(DocEditor::memoryDoc());
        QTRY_VERIFY(again->loaded());
        f.console.addFault(HttpFault::route("POST", u"/api/projects/{id}/memory/review"_s)
                               .respond(Response::error(500, u"boom"_s)));
        QTest::mouseClick(again->findChild<QPushButton*>(u"reviewButton"_s), Qt::LeftButton);
        QTRY_VERIFY(again->failure().has_value());
        QVERIFY(!again->reviewing());
        QCOMPARE(again->findChild<QPushButton*>(u"reviewButton"_s)->text(), u"Пересмотреть инструкции"_s);
        QVERIFY(again->isVisible());
    }

    // The memory contains one mail link and one web link. The preview must keep only the web link
    // as something that can be clicked.
    void previewOpensOnlyWebLinks()
    {
        DocsFixture f;
        f.held().memory = u"Пишите на [почту](mailto:owner@example.com) или [сайт](https://example.com)."_s;
        auto e = f.editor(DocEditor::memoryDoc());
        QTRY_VERIFY(e->loaded());
        QStringList anchors;
        // QTextDocument has no list of its links. A link is a character format on a text fragment,
        // so the walk goes through each view's blocks and then the fragments of each block.
        for (QTextBrowser* view : e->findChildren<QTextBrowser*>())
            for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().isAnchor())
                        anchors << it.fragment().charFormat().anchorHref();
        QCOMPARE(anchors, QStringList{u"https://example.com"_s});
    }

    // Saves pictures of the list, the preview and the editor in the dark and the light look.
    // Nothing is compared with a stored image; the test itself fails only if a load does not
    // finish.
    void shots()
    {
        for (bool dark : {true, false}) {
            // A fresh fixture for each look gives both sets of pictures the same starting data.
            DocsFixture f;
            f.held().memory = u"# Зувекс\n\nКлиент консоли. Сборка: `scripts/build`, тесты: `scripts/test`.\n\n"
                              u"- вход с паролем с пробелом\n- вкладки открытых разговоров\n"_s;
            f.held().docs = QJsonArray{doc(u"CLAUDE.md"_s, u"CLAUDE.md"_s, console::ScriptedChat::startTs, u"Зувекс"_s),
                                       doc(u"release.md"_s, u"notes/release.md"_s, 0,
                                           u"Что войдёт в выпуск 2.4 и что останется на потом"_s)};
            // The look is set before any widget is built, so the widgets are created with its
            // colours.
            test::useLook(dark);
            DocsList list(f.store.get(), f.workspace.get(), f.project);
            list.setAutoFillBackground(true);
            list.resize(320, 260);
            list.show();
            QTRY_VERIFY(!list.loading());
            test::saveShot(&list, dark ? u"docs-list-dark"_s : u"docs-list-light"_s);
            auto e = f.editor(DocEditor::memoryDoc());
            QTRY_VERIFY(e->loaded());
            // Lets pending layout and paint events run before the picture is taken.
            QTest::qWait(30);
            test::saveShot(e.get(), dark ? u"memory-preview-dark"_s : u"memory-preview-light"_s);
            e->setEditing(true);
            DocsFixture::type(*e, u"\nЕщё строка."_s);
            QTest::qWait(30);
            test::saveShot(e.get(), dark ? u"memory-editor-dark"_s : u"memory-editor-light"_s);
        }
    }

    void projectPageOpensTheMemory()
    {
        DocsFixture f;
        ProjectHome home(u"zuvex"_s, f.store.get(), f.workspace.get());
        home.show();
        QTest::mouseClick(home.findChild<QPushButton*>(u"memoryButton"_s), Qt::LeftButton);
        // The editor is created during the click as a descendant of the page, so it can be looked
        // up at once. Only the request for the memory text needs a wait.
        auto* editor = home.findChild<DocEditor*>();
        QVERIFY(editor);
        QVERIFY(editor->isMemory());
        QVERIFY(f.waitFor("GET", u"/api/projects/zuvex/memory"_s));
    }
};

} // namespace zuvex

// The macro stands outside the namespace, so the class name is qualified. The moc include must
// follow the class because its declaration is in this .cpp and not in a header.
QTEST_MAIN(zuvex::TestProjectDocs)
#include "tst_project_docs.moc"
