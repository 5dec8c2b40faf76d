/*
 * Checks the logic behind the project explorer without windows, network or event loop: the folder
 * tree built from separately fetched levels, the way a file is presented, the classing and
 * splitting of diff lines, and the texts of the git history. The tree tests play the part of the
 * caller, which asks whether a level is needed, marks it as being fetched and then stores a result
 * or a failure. Most other tests are tables, where a slot ending in _data fills the rows and its
 * namesake runs once for each. Rows written as JSON go through the real decoder, so absent fields
 * are tested as they would arrive.
 */
#include "App/Projects/CommitText.h"
#include "App/Projects/DiffLines.h"
#include "App/Projects/ExplorerSide.h"
#include "App/Projects/FileContentText.h"
#include "App/Projects/FileTreeLevels.h"
#include "ZuvexCore/Support/Json.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets a QVariant carry the enum, which a test column of this type needs.
Q_DECLARE_METATYPE(zuvex::DiffLineClass)

namespace zuvex {

namespace {

TreeEntry dir(const QString& rel)
{
    // The name is the last part of the path: "src/app" gives "app", and a path without a slash is
    // its own name.
    return {rel.section(u'/', -1), rel, true, std::nullopt, std::nullopt};
}
TreeEntry file(const QString& rel)
{
    return {rel.section(u'/', -1), rel, false, 10, std::nullopt};
}

//! Rows as "depth:rel" texts, to compare in one line.
QStringList shown(const FileTreeLevels& levels)
{
    QStringList out;
    for (const FileTreeLevels::Row& r : levels.rows())
        out.append(QString::number(r.depth) + u':' + r.entry.rel);
    return out;
}

template<class T>
T decoded(const char* text)
{
    // Malformed JSON does not stop here: fromJson then gives a null document whose object is
    // empty, so a typo in a row looks like missing fields.
    return json::decode<T>(QJsonDocument::fromJson(text).object());
}

} // namespace

class TestExplorerLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sides()
    {
        // The order counts as well as the content, since the titles below are compared in the same
        // order.
        QCOMPARE(ExplorerSides::all(), (QList<ExplorerSide>{ExplorerSide::files, ExplorerSide::log, ExplorerSide::work}));
        QStringList titles;
        for (ExplorerSide s : ExplorerSides::all()) {
            titles.append(ExplorerSides::title(s));
            // raw and fromRaw must stay inverse for every side, or a side turned into text could
            // not be turned back.
            QCOMPARE(ExplorerSides::fromRaw(ExplorerSides::raw(s)), s);
        }
        QCOMPARE(titles, (QStringList{u"Дерево"_s, u"История"_s, u"Правки"_s}));
        // Text that names no side gives an empty optional rather than some default side, and a
        // difference in case is enough for that.
        QCOMPARE(ExplorerSides::fromRaw(u"Files"), std::nullopt);
        QCOMPARE(ExplorerSides::fromRaw(u""), std::nullopt);
    }

    // ---- the tree, level by level

    void treeWalk()
    {
        FileTreeLevels t;
        // The empty path is the key of the top level, which needs fetching like any other before
        // there are rows.
        QVERIFY(t.needsFetch(QString()));
        QVERIFY(t.rows().isEmpty());
        t.beginFetch(QString());
        // One request per level at a time.
        QVERIFY(!t.needsFetch(QString()));
        // The console's order, folders and files mixed, is kept.
        t.store(QString(), {file(u"b.txt"_s), dir(u"src"_s), file(u"a.txt"_s), dir(u"docs"_s)});
        QCOMPARE(shown(t), (QStringList{u"0:b.txt"_s, u"0:src"_s, u"0:a.txt"_s, u"0:docs"_s}));

        // Opened before its level arrives: no children, no mark.
        QVERIFY(t.toggle(u"src"_s));
        // toggle returns the new state, true for open. Opening does not fetch by itself: the
        // caller has to ask needsFetch and act on it.
        QVERIFY(t.needsFetch(u"src"_s));
        t.beginFetch(u"src"_s);
        QCOMPARE(shown(t).size(), 4);
        t.store(u"src"_s, {dir(u"src/app"_s), file(u"src/main.cpp"_s)});
        QVERIFY(t.toggle(u"src/app"_s));
        t.store(u"src/app"_s, {file(u"src/app/x.h"_s)});
        // Children follow their folder directly, one level deeper, before the folder's next
        // sibling. That makes 4 top rows, 2 under src and 1 under src/app, 7 in all.
        QCOMPARE(shown(t), (QStringList{u"0:b.txt"_s, u"0:src"_s, u"1:src/app"_s, u"2:src/app/x.h"_s,
                                        u"1:src/main.cpp"_s, u"0:a.txt"_s, u"0:docs"_s}));

        // Closing the parent keeps the child open; reopening shows both from the kept levels.
        QVERIFY(!t.toggle(u"src"_s));
        // Back to the 4 top rows: the open src/app is hidden along with its parent, and so is the
        // file inside it.
        QCOMPARE(shown(t).size(), 4);
        QVERIFY(t.isOpen(u"src/app"_s));
        QVERIFY(t.toggle(u"src"_s));
        QVERIFY(!t.needsFetch(u"src"_s));
        QCOMPARE(shown(t).size(), 7);

        // An empty level is fetched and shows nothing.
        QVERIFY(t.toggle(u"docs"_s));
        // store works without a beginFetch before it, and the level counts as fetched from then on
        // even though it is empty.
        t.store(u"docs"_s, {});
        QVERIFY(!t.needsFetch(u"docs"_s));
        // docs is the last top row, so any child of it would come after it and take its place as
        // last.
        QCOMPARE(shown(t).last(), u"0:docs"_s);
    }

    void treeFailureAndRetry()
    {
        FileTreeLevels t;
        t.store(QString(), {dir(u"a"_s), dir(u"b"_s)});
        t.toggle(u"a"_s);
        // The first folder goes through beginFetch and the second fails without it; both end up in
        // the same failed state.
        t.beginFetch(u"a"_s);
        t.fail(u"a"_s, u"первая"_s);
        t.toggle(u"b"_s);
        t.fail(u"b"_s, u"вторая"_s);
        // The folders stay empty, are not asked for again, and the later text wins.
        QCOMPARE(shown(t), (QStringList{u"0:a"_s, u"0:b"_s}));
        QVERIFY(!t.needsFetch(u"a"_s));
        QCOMPARE(t.failure(), u"вторая"_s);
        // A later success does not hide the failure.
        t.store(u"c"_s, {});
        QCOMPARE(t.failure(), u"вторая"_s);

        // retry returns the failed paths, clears the text and makes those levels fetchable again,
        // but leaves the requests to the caller. The top level was stored successfully, so it is
        // not among them.
        QCOMPARE(t.retry(), (QList<QString>{u"a"_s, u"b"_s}));
        QCOMPARE(t.failure(), std::nullopt);
        QVERIFY(t.needsFetch(u"a"_s));
        QVERIFY(t.needsFetch(u"b"_s));
        QVERIFY(!t.needsFetch(QString()));
        // The first retry emptied the list of failures, so a second one has nothing to hand back.
        QVERIFY(t.retry().isEmpty());
    }

    void treeCycleEnds()
    {
        // A console listing a folder inside itself cannot make the rows endless.
        FileTreeLevels t;
        t.store(QString(), {dir(u"loop"_s)});
        // Levels are looked up by path, so this one entry is its own child, and opening it once
        // opens every copy of it.
        t.store(u"loop"_s, {dir(u"loop"_s)});
        t.toggle(u"loop"_s);
        // Each row holds exactly one child, which gives one row for every depth from 0 to
        // maxDepth, hence the + 1.
        QCOMPARE(t.rows().size(), FileTreeLevels::maxDepth + 1);
    }

    // ---- the file view

    void markdownByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("markdown");
        QTest::newRow("md") << u"README.md"_s << true;
        QTest::newRow("capitals") << u"NOTES.MD"_s << true;
        QTest::newRow("markdown") << u"plan.markdown"_s << true;
        QTest::newRow("mdx") << u"page.Mdx"_s << true;
        // Only the last extension decides, so a name that merely contains ".markdown" is plain
        // text.
        QTest::newRow("markdown.txt") << u"a.markdown.txt"_s << false;
        QTest::newRow("md in the middle") << u"md.cpp"_s << false;
        // The dot is required but a name before it is not: "md" fails while ".md" passes.
        QTest::newRow("just md") << u"md"_s << false;
        QTest::newRow("dot md") << u".md"_s << true;
    }
    void markdownByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, markdown);
        QCOMPARE(FileContentText::isMarkdown(name), markdown);
    }

    void header_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("line");
        // Units are steps of 1024: 14500 / 1024 is about 14.2 and is shown as 14. Megabytes keep
        // one decimal, so 20971520 / 1048576 becomes 20.0.
        QTest::newRow("size") << u"{\"rel\":\"docs/plan.md\",\"size\":14500}"_s << u"docs/plan.md · 14 КБ"_s;
        // A part that is absent takes its separator with it, so no dangling dot follows the path.
        QTest::newRow("path alone") << u"{\"rel\":\"a.txt\"}"_s << u"a.txt"_s;
        QTest::newRow("cut, no size") << u"{\"rel\":\"a.txt\",\"truncated\":true}"_s << u"a.txt · показано начало"_s;
        QTest::newRow("all three") << u"{\"rel\":\"big.log\",\"size\":20971520,\"truncated\":true}"_s
                                   << u"big.log · 20.0 МБ · показано начало"_s;
        QTest::newRow("not cut") << u"{\"rel\":\"a\",\"size\":3,\"truncated\":false}"_s << u"a · 3 Б"_s;
    }
    void header()
    {
        QFETCH(QString, json);
        QFETCH(QString, line);
        QCOMPARE(FileContentText::headerLine(decoded<FileView>(json.toUtf8().constData())), line);
    }

    void body_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<bool>("source");
        // Holds the enum as an int, since Body, unlike DiffLineClass, is not declared as a
        // metatype here.
        QTest::addColumn<int>("body");
        using B = FileContentText::Body;
        QTest::newRow("text") << false << false << false << int(B::source);
        QTest::newRow("markdown page") << false << true << false << int(B::page);
        QTest::newRow("markdown source") << false << true << true << int(B::source);
        // binary outranks the other two flags. For text, the page appears only when the file is
        // markdown and its source was not asked for.
        QTest::newRow("binary") << true << false << false << int(B::notText);
        QTest::newRow("binary markdown, page") << true << true << false << int(B::notText);
        QTest::newRow("binary markdown, source") << true << true << true << int(B::notText);
    }
    void body()
    {
        QFETCH(bool, binary);
        QFETCH(bool, markdown);
        QFETCH(bool, source);
        QFETCH(int, body);
        FileView v;
        v.rel = u"x"_s;
        v.binary = binary;
        QCOMPARE(int(FileContentText::body(v, markdown, source)), body);
    }

    void shownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lf") << u"a\nb\n"_s << u"a\nb\n"_s;
        QTest::newRow("crlf") << u"a\r\nb\r\n"_s << u"a\nb\n"_s;
        QTest::newRow("lone cr") << u"a\rb"_s << u"a\nb"_s;
        QTest::newRow("mixed") << u"a\r\n\r\nb\nc"_s << u"a\n\nb\nc"_s;
        // A carriage return with nothing after it still becomes a line break, as does one in the
        // middle of the text.
        QTest::newRow("cr at the very end") << u"a\r"_s << u"a\n"_s;
        QTest::newRow("empty") << QString() << QString();
        // Taken from the class, so the rows below follow the limit if it changes.
        const qsizetype max = FileContentText::maxShownLine;
        // Two full pieces and a rest of 5 characters. The breaks between them are added, while the
        // text's own CRLF becomes a single LF.
        const QString longLine(2 * max + 5, u'x');
        QTest::newRow("a long line in pieces")
            << longLine + u"\r\nend"_s
            << QString(max, u'x') + u'\n' + QString(max, u'x') + u'\n' + QString(5, u'x') + u"\nend"_s;
        // A line that just fits must not be followed by an extra break, which would show as an
        // empty line.
        QTest::newRow("exactly the limit is one line")
            << QString(max, u'y') + u"\n"_s << QString(max, u'y') + u"\n"_s;
        // A pair across the limit stays whole in the first piece.
        const QString pair = u"\U0001F600"_s;
        // The pair takes two UTF-16 units, at positions max - 1 and max, so a plain cut at max
        // would split it. The first piece therefore grows to max + 1 units and the last z starts
        // the next one.
        QTest::newRow("surrogate pair at the cut")
            << QString(max - 1, u'z') + pair + u"z"_s << QString(max - 1, u'z') + pair + u"\nz"_s;
    }
    void shownText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(FileContentText::shownText(text), shown);
        // A missing text is treated like an empty one; the check does not depend on the row.
        QCOMPARE(FileContentText::shownText(std::nullopt), QString());
    }

    // ---- diff lines

    void lineClass_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<DiffLineClass>("kind");
        // The three-character marks have to win over a single + or -, or file headers would be
        // classed as changed lines.
        QTest::newRow("new file") << u"+++ b/src/a.cpp"_s << DiffLineClass::newFileHeader;
        QTest::newRow("old file") << u"--- a/src/a.cpp"_s << DiffLineClass::oldFileHeader;
        QTest::newRow("diff") << u"diff --git a/x b/x"_s << DiffLineClass::fileHeader;
        // The space after "diff" is part of the mark, so an ordinary word that starts the same way
        // stays context.
        QTest::newRow("diff without space") << u"diffstat"_s << DiffLineClass::context;
        QTest::newRow("added") << u"+int x;"_s << DiffLineClass::added;
        QTest::newRow("removed") << u"-int x;"_s << DiffLineClass::removed;
        // A line is judged by its own characters, without its place in the diff. A removed line
        // "-- comment" arrives as "--- comment" and is therefore taken for a header.
        QTest::newRow("removed -- line is a header") << u"--- comment"_s << DiffLineClass::oldFileHeader;
        QTest::newRow("added ++ line is a header") << u"+++i;"_s << DiffLineClass::newFileHeader;
        QTest::newRow("hunk") << u"@@ -1,3 +1,4 @@"_s << DiffLineClass::hunk;
        QTest::newRow("context") << u" unchanged"_s << DiffLineClass::context;
        QTest::newRow("backslash") << u"\\ No newline at end of file"_s << DiffLineClass::context;
        QTest::newRow("index") << u"index 1a2b..3c4d 100644"_s << DiffLineClass::context;
        QTest::newRow("empty") << QString() << DiffLineClass::context;
        // A hunk line needs two at signs; one is not enough.
        QTest::newRow("single at") << u"@ x"_s << DiffLineClass::context;
    }
    void lineClass()
    {
        QFETCH(QString, line);
        QFETCH(DiffLineClass, kind);
        QCOMPARE(diffLineClass(line), kind);
    }

    void lineColours()
    {
        const Tokens t = Tokens::of(Appearance::dark, u"#C9F24D"_s);
        QCOMPARE(diffLineColor(u"+++ b/x", t), t.secondary);
        QCOMPARE(diffLineColor(u"+x", t), t.ok);
        QCOMPARE(diffLineColor(u"-x", t), t.danger);
        QCOMPARE(diffLineColor(u"@@ -1 +1 @@", t), t.link);
        // Context lines use the primary colour at 0.75 opacity, so changed lines stand out against
        // them.
        QCOMPARE(diffLineColor(u" x", t), withOpacity(t.primary, 0.75));
    }

    void split_data()
    {
        QTest::addColumn<QString>("diff");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty text is one empty line") << QString() << QStringList{QString()};
        // The text after the last line feed counts as a line even when it is empty, so a diff
        // ending in a line feed yields a final empty entry.
        QTest::newRow("trailing lf") << u"+a\n-b\n"_s << QStringList{u"+a"_s, u"-b"_s, QString()};
        QTest::newRow("two lf") << u"a\n\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("crlf") << u"@@ x @@\r\n+a\r\n-b\r\n"_s << QStringList{u"@@ x @@"_s, u"+a"_s, u"-b"_s, QString()};
        QTest::newRow("cr inside a line stays") << u"+a\rb\n"_s << QStringList{u"+a\rb"_s, QString()};
        // One carriage return per line is removed, the one right before the line feed. Here there
        // are two, and the first stays as part of the line.
        QTest::newRow("only cr at the end is taken") << u"+a\r\r\n"_s << QStringList{u"+a\r"_s, QString()};
    }
    void split()
    {
        QFETCH(QString, diff);
        QFETCH(QStringList, lines);
        QCOMPARE(diffLines(diff), lines);
    }

    void splitKeepsFirst4000()
    {
        QString diff;
        // 5000 lines plus the empty one after the last break exceed the limit of 4000. Numbering
        // starts at 0, so the last line kept is 3999.
        for (int i = 0; i < 5000; ++i)
            diff += u"+line "_s + QString::number(i) + u"\r\n"_s;
        const QStringList lines = diffLines(diff);
        QCOMPARE(lines.size(), 4000);
        QCOMPARE(lines.first(), u"+line 0"_s);
        QCOMPARE(lines.last(), u"+line 3999"_s);
        // Every CRLF line is an added line, coloured by its own first character.
        for (const QString& l : lines)
            QCOMPARE(diffLineClass(l), DiffLineClass::added);
    }

    // ---- the history's texts

    void commitMeta_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("meta");
        // The time is in milliseconds since the epoch and falls at 09:00 UTC, which is 12:00 in
        // Moscow. The last row's value is 86400000 less, exactly one day, and so reads as
        // yesterday.
        QTest::newRow("all three")
            << u"{\"hash\":\"h\",\"short\":\"abc1234\",\"author\":\"Ника\",\"when\":1797670800000}"_s
            << u"abc1234 · Ника · сегодня, 12:00"_s;
        QTest::newRow("author only") << u"{\"hash\":\"h\",\"author\":\"Ника\"}"_s << u"Ника"_s;
        QTest::newRow("none") << u"{\"hash\":\"h\"}"_s << QString();
        // An author that is present but empty keeps its slot between two separators, while an
        // absent one, as in the rows above, drops out together with its separator.
        QTest::newRow("empty author keeps its place")
            << u"{\"hash\":\"h\",\"short\":\"abc\",\"author\":\"\",\"when\":1797584400000}"_s
            << u"abc ·  · вчера, 12:00"_s;
    }
    void commitMeta()
    {
        QFETCH(QString, json);
        QFETCH(QString, meta);
        // 19 December 2026, 15:00 in Moscow, where the tests run.
        const QDateTime now(QDate(2026, 12, 19), QTime(15, 0), Qt::LocalTime);
        // The current time is passed in, so "today" and "yesterday" do not depend on when the test
        // runs.
        QCOMPARE(CommitText::metaLine(decoded<CommitSummary>(json.toUtf8().constData()), now), meta);
    }

    void commitTexts()
    {
        CommitSummary bare;
        bare.hash = u"h"_s;
        // Counts that were never set are shown as zero, not left out.
        QCOMPARE(CommitText::addedText(bare), u"+0"_s);
        // U+2212 is the minus sign, not the ASCII hyphen, and the literal for -3 below uses the
        // same character.
        QCOMPARE(CommitText::removedText(bare), u"\u22120"_s);
        bare.added = 12;
        bare.removed = 3;
        QCOMPARE(CommitText::addedText(bare), u"+12"_s);
        QCOMPARE(CommitText::removedText(bare), u"−3"_s);

        // The placeholder stands for a missing subject only; one that is present but empty stays
        // empty.
        QCOMPARE(CommitText::subject(std::nullopt), u"без описания"_s);
        QCOMPARE(CommitText::subject(QString(u""_s)), QString());

        CommitDetail d;
        d.hash = u"0123456789abcdef"_s;
        // The hash is cut to its first 10 characters, and a shorter one is shown whole. Unlike
        // metaLine, the separator stays when there is no author.
        QCOMPARE(CommitText::detailMeta(d), u"0123456789 · "_s);
        d.hash = u"abc"_s;
        d.author = u"Ника"_s;
        QCOMPARE(CommitText::detailMeta(d), u"abc · Ника"_s);
    }

    void stateChips_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("link");
        // Without a repository the branch and the link are ignored, even though both are present
        // in the answer.
        QTest::newRow("not a repository")
            << u"{\"isGit\":false,\"branch\":\"main\",\"github\":\"https://github.com/a/b\"}"_s
            << QStringList{u"не репозиторий"_s} << QString();
        // A repository whose branch is unknown still gets a first chip, with a general word in
        // place of the name.
        QTest::newRow("no branch") << u"{\"isGit\":true}"_s << QStringList{u"ветка"_s} << QString();
        // Changes are counted by the length of the array, whatever its elements are: a number, an
        // object and a string make 3.
        QTest::newRow("everything")
            << u"{\"isGit\":true,\"branch\":\"main\",\"changes\":[1,{},\"x\"],\"ahead\":2,\"behind\":5,\"github\":\"https://github.com/a/b\"}"_s
            << QStringList{u"main"_s, u"правок: 3"_s, u"не отправлено: 2"_s, u"не забрано: 5"_s}
            << u"https://github.com/a/b"_s;
        // Zero counts and an empty list add no chip, and an empty address gives no link.
        QTest::newRow("zeros and empties")
            << u"{\"isGit\":true,\"branch\":\"dev\",\"changes\":[],\"ahead\":0,\"behind\":0,\"github\":\"\"}"_s
            << QStringList{u"dev"_s} << QString();
        // The scheme decides whether there is a link: http and https pass, file and javascript do
        // not. The chips are the same either way.
        QTest::newRow("not a web address")
            << u"{\"isGit\":true,\"branch\":\"dev\",\"github\":\"file:///etc/passwd\"}"_s << QStringList{u"dev"_s}
            << QString();
        QTest::newRow("a scheme that runs something")
            << u"{\"isGit\":true,\"branch\":\"dev\",\"github\":\"javascript:alert(1)\"}"_s << QStringList{u"dev"_s}
            << QString();
        QTest::newRow("plain http")
            << u"{\"isGit\":true,\"branch\":\"dev\",\"github\":\"http://git.example.org/x\"}"_s << QStringList{u"dev"_s}
            << u"http://git.example.org/x"_s;
    }
    void stateChips()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, chips);
        QFETCH(QString, link);
        const auto state = decoded<GitState>(json.toUtf8().constData());
        QCOMPARE(CommitText::stateChips(state), chips);
        const std::optional<QUrl> url = CommitText::githubLink(state);
        // An empty link column means that no link is expected.
        QCOMPARE(url ? url->toString() : QString(), link);
    }

    void history_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("commits"); // -1: the log failed
        QTest::addColumn<int>("state");   // -1: failed, 0: not a repository, 1: a repository
        QTest::addColumn<bool>("stateLine");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("failure");
        const QString none;
        const QString noCommits = u"Коммитов пока нет."_s;
        const QString notGit = u"Это не репозиторий git — истории нет."_s;
        // Until loading has finished nothing is shown, although the log and the state passed in
        // are both present.
        QTest::newRow("still loading") << false << 0 << 1 << false << none << none;
        QTest::newRow("commits") << true << 3 << 1 << true << none << none;
        QTest::newRow("empty repository") << true << 0 << 1 << true << noCommits << none;
        // The text for an empty history depends on the state: a folder without a repository gets
        // its own explanation instead of "no commits yet".
        QTest::newRow("not a repository") << true << 0 << 0 << true << notGit << none;
        // Commits that did arrive take precedence, so the explanation is left out even though the
        // state says there is no repository.
        QTest::newRow("not a repository with commits") << true << 2 << 0 << true << none << none;
        // A failed log is not an empty one: the failure is reported and no text claims that there
        // are no commits.
        QTest::newRow("log failed") << true << -1 << 1 << true << none << u"log"_s;
        QTest::newRow("log failed, not a repository") << true << -1 << 0 << true << none << u"log"_s;
        // With the state unknown the state line disappears, and an empty log falls back to the
        // general text.
        QTest::newRow("state failed, empty log") << true << 0 << -1 << false << noCommits << u"state"_s;
        QTest::newRow("state failed, commits") << true << 4 << -1 << false << none << u"state"_s;
        // There is room for one failure text, and the log's comes before the state's.
        QTest::newRow("both failed: the log's text") << true << -1 << -1 << false << none << u"log"_s;
    }
    void history()
    {
        QFETCH(bool, loaded);
        QFETCH(int, commits);
        QFETCH(int, state);
        QFETCH(bool, stateLine);
        QFETCH(QString, empty);
        QFETCH(QString, failure);
        std::optional<QList<CommitSummary>> log;
        // The list holds that many default commits, since only their number matters here. A count
        // of -1 leaves the optional empty, which is how a failed log is passed on.
        if (commits >= 0)
            log = QList<CommitSummary>(commits);
        std::optional<GitState> git;
        if (state >= 0)
            git = GitState{state == 1, {}, {}, {}, {}, {}};
        const CommitText::History shown =
            CommitText::history(loaded, log, git, commits < 0 ? std::optional(u"log"_s) : std::nullopt,
                                state < 0 ? std::optional(u"state"_s) : std::nullopt);
        QCOMPARE(shown.stateLine, stateLine);
        // An absent text and an empty one compare equal after value_or, so the table can write
        // both as an empty string.
        QCOMPARE(shown.emptyText.value_or(QString()), empty);
        QCOMPARE(shown.failure.value_or(QString()), failure);
    }
};

} // namespace zuvex

// No application object is created, so code tested here must not come to rely on an event loop or
// widgets.
QTEST_APPLESS_MAIN(zuvex::TestExplorerLogic)
#include "tst_explorer_logic.moc"
