/*
 * Checks the models of a project's documents, tasks, chats, files, commits and runs against the
 * JSON they are read from and written to. A test decodes a sample, compares its fields, and in
 * many cases encodes and decodes it again to prove that nothing was lost. A recurring theme is the
 * optional key: absent or null leaves the field unset, an unset field is left out on encoding, and
 * unset differs from false or empty. Failures are compared by their full text, path included. The
 * task tests share one constant sample and edit copies of it.
 */
#include "ZuvexCore/Cabinet/ChatFolder.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"
#include "ZuvexCore/Cabinet/CommitDetail.h"
#include "ZuvexCore/Cabinet/CommitSummary.h"
#include "ZuvexCore/Cabinet/FileView.h"
#include "ZuvexCore/Cabinet/GitState.h"
#include "ZuvexCore/Cabinet/GithubLink.h"
#include "ZuvexCore/Cabinet/PairedDevice.h"
#include "ZuvexCore/Cabinet/ProjectDoc.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"
#include "ZuvexCore/Cabinet/RunReport.h"
#include "ZuvexCore/Cabinet/TreeEntry.h"

#include "ModelText.h"

#include <QJsonObject>
#include <QTimeZone>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zuvex;
using zuvex::test::decodeText;
using zuvex::test::decodeTextFailure;
using zuvex::test::keysOf;

namespace {

// The tests below cut pieces out of this text by exact match, so its key order and spacing matter.
// The two raw literals join into one string.
const QByteArray taskJson =
    R"({"id":"t1","title":"Вход","status":"open","summary":"s","remaining":"r","chats":["c1","c2"],)"
    R"("createdAt":1,"updatedAt":2,"file":"tasks/t1.md"})";

} // namespace

class tst_project_models : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isMemory_data();
    void isMemory();
    void documents();

    void device();
    void githubLink();

    void isDone_data();
    void isDone();
    void tasks();
    void folders();
    void chatSummary();

    void treeEntry();
    void fileView();
    void gitState();
    void commits();
    void runReport();
};

void tst_project_models::isMemory_data()
{
    QTest::addColumn<QString>("rel");
    QTest::addColumn<bool>("memory");

    // Only the exact relative path "CLAUDE.md" counts: the match is case-sensitive and takes no
    // folder or leading slash.
    QTest::newRow("root") << u"CLAUDE.md"_s << true;
    QTest::newRow("lower case") << u"claude.md"_s << false;
    QTest::newRow("in a subfolder") << u"docs/CLAUDE.md"_s << false;
    QTest::newRow("leading slash") << u"/CLAUDE.md"_s << false;
    QTest::newRow("other note") << u"README.md"_s << false;
}

void tst_project_models::isMemory()
{
    QFETCH(QString, rel);
    QFETCH(bool, memory);
    // The name is an unrelated "n", so the answer can come only from the relative path, which also
    // serves as the id.
    const ProjectDoc doc{u"n"_s, rel, 1, 2, u"t"_s};
    QCOMPARE(doc.isMemory(), memory);
    QCOMPARE(doc.id(), rel);
}

void tst_project_models::documents()
{
    const auto docs = decodeText<QList<ProjectDoc>>(
        R"([{"name":"CLAUDE.md","rel":"CLAUDE.md","size":120,"updatedAt":1700000000000.5,"title":"Память"}])");
    QCOMPARE(docs.size(), 1);
    QCOMPARE(docs[0], (ProjectDoc{u"CLAUDE.md"_s, u"CLAUDE.md"_s, 120, 1700000000000.5, u"Память"_s}));
    QCOMPARE(json::decode<ProjectDoc>(json::encode(docs[0])), docs[0]);

    // The first document is complete and the second lacks a title, so index 1 shows that the path
    // names the element that failed. One bad element fails the whole list.
    QCOMPARE(decodeTextFailure<QList<ProjectDoc>>(
                 R"([{"name":"a","rel":"a","size":1,"updatedAt":2,"title":"t"},{"name":"b","rel":"b","size":1,"updatedAt":2}])"),
             u"[1].title: missing"_s);
    QCOMPARE(decodeTextFailure<QList<ProjectDoc>>(R"([{"name":"a","rel":"a","size":null,"updatedAt":2,"title":"t"}])"),
             u"[0].size: expected a number"_s);
}

void tst_project_models::device()
{
    const auto bare = decodeText<PairedDevice>(R"({"id":"d1","name":"Ноутбук"})");
    // Absent times stay unset instead of reading as 0, which would look like a real moment in
    // 1970.
    QVERIFY(!bare.lastSeenAt && !bare.createdAt);
    QCOMPARE(keysOf(json::encode(bare)), (QStringList{u"id"_s, u"name"_s}));

    // One key has a value and the other is null, so the trip back also shows that a null ends up
    // the same as an absent key.
    const auto full = decodeText<PairedDevice>(R"({"id":"d1","name":"Ноутбук","lastSeenAt":5,"createdAt":null})");
    QCOMPARE(full.lastSeenAt, std::optional(5.0));
    QVERIFY(!full.createdAt);
    QVERIFY(full != bare);
    QCOMPARE(json::decode<PairedDevice>(json::encode(full)), full);
    QCOMPARE(decodeTextFailure<PairedDevice>(R"({"id":"d1","name":"x","lastSeenAt":"вчера"})"),
             u"lastSeenAt: expected a number"_s);
}

void tst_project_models::githubLink()
{
    const auto off = decodeText<GithubLink>(R"({"linked":false})");
    QCOMPARE(off, (GithubLink{false, std::nullopt, std::nullopt}));
    const auto on = decodeText<GithubLink>(R"({"linked":true,"login":"octo","scopes":["repo","workflow"]})");
    QCOMPARE(on.scopes, std::optional(QList<QString>{u"repo"_s, u"workflow"_s}));
    QCOMPARE(json::decode<GithubLink>(json::encode(on)), on);
    // The unset login and scopes leave no trace in the output; the required flag is written even
    // when it is false.
    QCOMPARE(keysOf(json::encode(off)), QStringList{u"linked"_s});
    QCOMPARE(decodeTextFailure<GithubLink>("{}"), u"linked: missing"_s);
    // The error path reaches into the array and names the second scope rather than the list as a
    // whole.
    QCOMPARE(decodeTextFailure<GithubLink>(R"({"linked":true,"scopes":["repo",1]})"), u"scopes[1]: expected a string"_s);
}

void tst_project_models::isDone_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("done");

    QTest::newRow("done") << u"done"_s << true;
    QTest::newRow("open") << u"open"_s << false;
    // An empty status and other spellings such as "Done" count as not done, because the comparison
    // is exact.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("Done") << u"Done"_s << false;
    QTest::newRow("DONE") << u"DONE"_s << false;
}

void tst_project_models::isDone()
{
    QFETCH(QString, status);
    QFETCH(bool, done);
    auto task = decodeText<ProjectTask>(taskJson);
    // Starting from the full sample and overwriting one field keeps the outcome dependent on the
    // status alone.
    task.status = status;
    QCOMPARE(task.isDone(), done);
}

void tst_project_models::tasks()
{
    const auto task = decodeText<ProjectTask>(taskJson);
    QCOMPARE(task.id, u"t1"_s);
    QCOMPARE(task.chats, (QList<QString>{u"c1"_s, u"c2"_s}));
    QVERIFY(!task.author);
    QCOMPARE(json::decode<ProjectTask>(json::encode(task)), task);
    QVERIFY(!keysOf(json::encode(task)).contains(u"author"_s));

    ProjectTask swapped = task;
    // The order of the chats is part of a task's identity, so reordering them must make the tasks
    // unequal.
    swapped.chats = {u"c2"_s, u"c1"_s};
    QVERIFY(swapped != task);

    QByteArray noFile = taskJson;
    // If this text no longer matched the sample, the replace would change nothing, the list would
    // decode and the test would fail. The comma goes with the key to keep the JSON valid.
    noFile.replace(R"(,"file":"tasks/t1.md")", "");
    QCOMPARE(decodeTextFailure<QList<ProjectTask>>('[' + taskJson + ',' + noFile + ']'), u"[1].file: missing"_s);
    QByteArray noChats = taskJson;
    noChats.replace(R"("chats":["c1","c2"],)", "");
    QCOMPARE(decodeTextFailure<QList<ProjectTask>>('[' + noChats + ']'), u"[0].chats: missing"_s);
    QByteArray authored = taskJson;
    // QByteArray::replace changes each match, and the sample has a single closing brace, so the
    // author is added exactly once, as the last member.
    authored.replace("}", R"(,"author":"agent"})");
    QCOMPARE(decodeText<ProjectTask>(authored).author, std::optional(u"agent"_s));
}

void tst_project_models::folders()
{
    // The last two folders share an id and a name, and both are kept: the decoder does not merge
    // duplicates. They differ only in builtin, which is absent in one and false in the other, and
    // that makes them unequal.
    const auto list = decodeText<QList<ChatFolder>>(
        R"([{"id":"f1","name":"Входящие","builtin":true},{"id":"f2","name":"Мои"},{"id":"f2","name":"Мои","builtin":false}])");
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].builtin, std::optional(true));
    QVERIFY(!list[1].builtin);
    QVERIFY(list[1] != list[2]);
    QCOMPARE(keysOf(json::encode(list[1])), (QStringList{u"id"_s, u"name"_s}));
    QCOMPARE(decodeTextFailure<ChatFolder>(R"({"id":"f1"})"), u"name: missing"_s);
}

void tst_project_models::chatSummary()
{
    const auto bare = decodeText<ChatSummary>(R"({"id":"c1"})");
    QCOMPARE(bare, (ChatSummary{u"c1"_s, {}, {}, {}, {}, {}, {}}));
    QCOMPARE(keysOf(json::encode(bare)), QStringList{u"id"_s});

    // An unknown state is read as idle and not as unset, so a caller can still tell it from a chat
    // that sent no state at all.
    QCOMPARE(decodeText<ChatSummary>(R"({"id":"c1","state":"thinking"})").state, std::optional(SessionState::idle));
    const auto full = decodeText<ChatSummary>(
        R"({"id":"c1","title":"Т","folder":"f1","preview":"п","updatedAt":3,"open":false,"state":"waiting_permission"})");
    QCOMPARE(full.state, std::optional(SessionState::waitingPermission));
    // An explicit false must not collapse into unset, so the comparison is with an optional that
    // holds false.
    QCOMPARE(full.open, std::optional(false));
    QCOMPARE(json::encode(full).toObject().value("state"_L1).toString(), u"waiting_permission"_s);
    QCOMPARE(json::decode<ChatSummary>(json::encode(full)), full);

    // Built locally with only an id and a title, as when a task's chat is missing from the cache.
    const ChatSummary local{.id = u"c9"_s, .title = u"Задача"_s};
    // Members not named in the initialiser take their defaults, so these optionals are empty.
    QVERIFY(!local.folder && !local.state);

    QCOMPARE(decodeTextFailure<QList<ChatSummary>>(R"([{"id":"c1"},{"id":"c2","state":3}])"),
             u"[1].state: expected a string"_s);
    QCOMPARE(decodeTextFailure<ChatSummary>(R"({"title":"x"})"), u"id: missing"_s);
}

void tst_project_models::treeEntry()
{
    const auto entries = decodeText<QList<TreeEntry>>(
        R"([{"name":"src","rel":"src","dir":true},{"name":"a.bin","rel":"a.bin","dir":false,"size":10,"heavy":true}])");
    QCOMPARE(entries.size(), 2);
    // A directory entry needs no size or heavy flag, and their absence is kept as unset.
    QCOMPARE(entries[0], (TreeEntry{u"src"_s, u"src"_s, true, std::nullopt, std::nullopt}));
    QCOMPARE(entries[1].heavy, std::optional(true));

    TreeEntry bigger = entries[1];
    bigger.size = 11;
    // The id ignores the size while equality does not. A changed file can thus be recognised as
    // the same entry with new content.
    QCOMPARE(bigger.id(), entries[1].id());
    QVERIFY(bigger != entries[1]);

    QCOMPARE(decodeTextFailure<QList<TreeEntry>>(R"([{"name":"src","rel":"src","dir":true},{"name":"x","rel":"x"}])"),
             u"[1].dir: missing"_s);
    QCOMPARE(keysOf(json::encode(entries[0])), (QStringList{u"dir"_s, u"name"_s, u"rel"_s}));
}

void tst_project_models::fileView()
{
    const auto view = decodeText<FileView>(
        R"({"rel":"src/a.cpp","file":"/srv/p/src/a.cpp","size":4,"updatedAt":9,"truncated":true,"binary":false,"text":"int"})");
    QCOMPARE(view, (FileView{u"src/a.cpp"_s, u"/srv/p/src/a.cpp"_s, 4, 9.0, true, false, u"int"_s}));
    QCOMPARE(json::decode<FileView>(json::encode(view)), view);

    // The modification time comes from "updatedAt" only.
    const auto other = decodeText<FileView>(R"({"rel":"a","mtime":9,"modified":9})");
    QVERIFY(!other.updatedAt);
    // The unknown keys are dropped on decoding, so they do not return on encoding. It also shows
    // that rel is enough to make a view.
    QCOMPARE(keysOf(json::encode(other)), QStringList{u"rel"_s});
    QCOMPARE(decodeTextFailure<FileView>(R"({"rel":"a","truncated":"yes"})"), u"truncated: expected a bool"_s);
}

void tst_project_models::gitState()
{
    const auto plain = decodeText<GitState>(R"({"isGit":false})");
    QCOMPARE(plain, (GitState{false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));

    // The changes hold a number, a string and an object. Their shape is not fixed, so each element
    // is kept as a JSONValue of its own kind.
    const auto repo = decodeText<GitState>(
        R"({"isGit":true,"branch":"main","changes":[3,"M a.cpp",{"path":"b","kind":"A"}],"ahead":2,"behind":0,"github":"https://github.com/o/r"})");
    QVERIFY(repo.changes);
    QCOMPARE(repo.changes->size(), 3);
    QCOMPARE((*repo.changes)[0].kind(), JSONValue::Kind::number);
    QCOMPARE((*repo.changes)[1].kind(), JSONValue::Kind::string);
    QCOMPARE((*repo.changes)[2].kind(), JSONValue::Kind::object);
    QCOMPARE(repo.ahead, std::optional<qint64>(2));
    QCOMPARE(json::decode<GitState>(json::encode(repo)), repo);

    GitState changed = repo;
    // The list keeps its length and first two elements, and the object is replaced by a string.
    // Equality therefore has to compare the elements in depth, not just count them.
    changed.changes = QList<JSONValue>{JSONValue(3.0), JSONValue(u"M a.cpp"_s), JSONValue(u"b"_s)};
    QVERIFY(changed != repo);

    QCOMPARE(decodeTextFailure<GitState>("{}"), u"isGit: missing"_s);
    // Unlike the size of an InboxEntry, which drops its fraction, this count refuses 1.5 outright.
    QCOMPARE(decodeTextFailure<GitState>(R"({"isGit":true,"ahead":1.5})"), u"ahead: expected an integer"_s);
    QCOMPARE(decodeTextFailure<GitState>(R"({"isGit":true,"changes":{}})"), u"changes: expected an array"_s);
}

void tst_project_models::commits()
{
    // The second commit has nothing but its hash, the one key a summary cannot do without.
    const auto log = decodeText<QList<CommitSummary>>(
        R"([{"hash":"abc123","short":"abc","subject":"Fix","author":"Ann","when":1700000000123,"added":3,"removed":1},{"hash":"def"}])");
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].short_, std::optional(u"abc"_s));
    QCOMPARE(log[0].id(), u"abc123"_s);
    QCOMPARE(log[0].when, std::optional(1700000000123.0));
    QVERIFY(!log[1].short_ && !log[1].when);
    const QJsonObject encoded = json::encode(log[0]).toObject();
    // The field is short_ because short is a C++ keyword, but the JSON key must stay "short"
    // without the underscore.
    QVERIFY(encoded.contains("short"_L1));
    QCOMPARE(json::decode<CommitSummary>(encoded), log[0]);
    QCOMPARE(decodeTextFailure<QList<CommitSummary>>(R"([{"hash":"a"},{"short":"b"}])"), u"[1].hash: missing"_s);
    QCOMPARE(decodeTextFailure<CommitSummary>(R"({"hash":"a","added":"3"})"), u"added: expected a number"_s);

    const auto detail = decodeText<CommitDetail>(R"({"hash":"abc","subject":"Fix","body":"","diff":"--- a\n+++ b\n"})");
    // Qt treats null and empty strings as equal, so what this proves is that an empty body is
    // still set, unlike the absent author below.
    QCOMPARE(detail.body, std::optional(QString()));
    QCOMPARE(detail.diff, std::optional(u"--- a\n+++ b\n"_s));
    QVERIFY(!detail.author && !detail.when);
    QCOMPARE(json::decode<CommitDetail>(json::encode(detail)), detail);
    QCOMPARE(decodeTextFailure<CommitDetail>(R"({"hash":null})"), u"hash: expected a string"_s);
}

void tst_project_models::runReport()
{
    const auto bare = decodeText<RunReport>(R"({"id":"r1","schedule":"s1","at":1700000000123,"ok":false,"summary":"сбой"})");
    QVERIFY(!bare.projectId && !bare.durationMs && !bare.tokens && !bare.body && !bare.sessionId);
    QCOMPARE(bare.date(), QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc()));
    // The milliseconds must survive: 1700000000123 ends in 123, which a conversion through whole
    // seconds would lose.
    QCOMPARE(bare.date().time().msec(), 123);
    QCOMPARE(keysOf(json::encode(bare)), (QStringList{u"at"_s, u"id"_s, u"ok"_s, u"schedule"_s, u"summary"_s}));

    const auto full = decodeText<RunReport>(
        R"({"id":"r1","schedule":"s1","projectId":"p","at":2500,"durationMs":1234.5,"tokens":900,"ok":true,"summary":"ок","body":"# Отчёт","sessionId":"c1"})");
    QCOMPARE(full.date(), QDateTime::fromMSecsSinceEpoch(2500, QTimeZone::utc()));
    // The duration is a double and keeps its half millisecond, while tokens must be whole: 1.5 is
    // refused at the end of this test.
    QCOMPARE(full.durationMs, std::optional(1234.5));
    QCOMPARE(json::decode<RunReport>(json::encode(full)), full);
    QVERIFY(full != bare);

    QCOMPARE(decodeTextFailure<RunReport>(R"({"id":"r1","schedule":"s1","at":1,"ok":true})"), u"summary: missing"_s);
    // A missing ok is an error and not a silent false, since false means a failed run, as in the
    // first sample.
    QCOMPARE(decodeTextFailure<RunReport>(R"({"id":"r1","schedule":"s1","at":1,"summary":""})"), u"ok: missing"_s);
    QCOMPARE(decodeTextFailure<RunReport>(R"({"id":"r1","schedule":"s1","at":1,"ok":true,"summary":"","tokens":1.5})"),
             u"tokens: expected an integer"_s);
}

// Runs without a GUI application. The include that follows supplies the meta-object code for the
// class declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_project_models)
#include "tst_project_models.moc"
