/*
 * Checks how schedules, board cards, known persons, search hits and project pages are read from
 * JSON, written back and turned into ids or display text. The table-driven tests come in pairs: a
 * slot ending in _data fills the rows, and Qt Test runs the slot of the same name once for each
 * row. Good input goes through decodeText, bad input through decodeTextFailure, whose text names
 * the path and the reason, so both can be compared exactly. The tests share no state and need no
 * console, so their order does not matter.
 */
#include "ZuvexCore/Cabinet/BoardCard.h"
#include "ZuvexCore/Cabinet/KnownPerson.h"
#include "ZuvexCore/Cabinet/ProjectPage.h"
#include "ZuvexCore/Cabinet/Schedule.h"
#include "ZuvexCore/Cabinet/SearchHit.h"

#include "ModelText.h"

#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace zuvex;
using zuvex::test::decodeText;
using zuvex::test::decodeTextFailure;
using zuvex::test::keysOf;

class tst_assistant_models : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rhythm_data();
    void rhythm();
    void scheduleCoding();
    void scheduleFailures_data();
    void scheduleFailures();

    void bucketTitle_data();
    void bucketTitle();
    void boardCard();

    void knownPerson();
    void searchHit();

    void pageDecoding_data();
    void pageDecoding();
    void pageFailures_data();
    void pageFailures();
    void pageEncoding();
};

// The kind alone picks the wording, by exact match. The field that belongs to the other kind is
// ignored, and a kind without a wording of its own comes back unchanged.
void tst_assistant_models::rhythm_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<std::optional<QString>>("time");
    QTest::addColumn<std::optional<qint64>>("minutes");
    QTest::addColumn<QString>("rhythm");

    // Qt Test wants each value to have exactly the type of its column, so the empty optionals are
    // named here with their type; a bare std::nullopt would not match.
    const std::optional<QString> noTime;
    const std::optional<qint64> noMinutes;
    QTest::newRow("daily") << u"daily"_s << std::optional(u"07:30"_s) << noMinutes << u"ежедневно в 07:30"_s;
    // Without a time the sentence keeps its shape and shows a dash where the time would stand.
    QTest::newRow("daily without time") << u"daily"_s << noTime << noMinutes << u"ежедневно в —"_s;
    QTest::newRow("daily ignores minutes") << u"daily"_s << std::optional(u"09:00"_s) << std::optional<qint64>(15)
                                           << u"ежедневно в 09:00"_s;
    QTest::newRow("interval") << u"interval"_s << noTime << std::optional<qint64>(90) << u"каждые 90 мин"_s;
    // Missing minutes are shown as 0; the interval wording is still used.
    QTest::newRow("interval without minutes") << u"interval"_s << noTime << noMinutes << u"каждые 0 мин"_s;
    QTest::newRow("interval ignores time") << u"interval"_s << std::optional(u"09:00"_s) << std::optional<qint64>(5)
                                           << u"каждые 5 мин"_s;
    // "Daily" is not "daily": it counts as an unknown kind, so the text is the kind itself and the
    // 09:00 is not shown.
    QTest::newRow("capital kind") << u"Daily"_s << std::optional(u"09:00"_s) << noMinutes << u"Daily"_s;
    QTest::newRow("empty kind") << QString() << std::optional(u"09:00"_s) << std::optional<qint64>(5) << QString();
    QTest::newRow("other kind") << u"weekly"_s << noTime << noMinutes << u"weekly"_s;
}

void tst_assistant_models::rhythm()
{
    QFETCH(QString, kind);
    QFETCH(std::optional<QString>, time);
    QFETCH(std::optional<qint64>, minutes);
    QFETCH(QString, rhythm);
    // The values go in by position: id, project, prompt, kind, time, minutes, enabled. The first
    // four are all strings, so swapping two of them would still compile.
    const Schedule s{u"s1"_s, u"p"_s, u"go"_s, kind, time, minutes, true};
    QCOMPARE(s.rhythm(), rhythm);
}

void tst_assistant_models::scheduleCoding()
{
    // The first object has a key the model does not know and no minutes, the second a null time.
    // The unknown key is skipped, and both the absent and the null field read as nullopt.
    const auto list = decodeText<QList<Schedule>>(
        R"([{"id":"a","project":"p1","prompt":"сводка","kind":"daily","time":"08:15","enabled":true,"extra":1},
            {"id":"b","project":"p2","prompt":"x","kind":"interval","minutes":30,"time":null,"enabled":false}])");
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0], (Schedule{u"a"_s, u"p1"_s, u"сводка"_s, u"daily"_s, u"08:15"_s, std::nullopt, true}));
    QCOMPARE(list[1], (Schedule{u"b"_s, u"p2"_s, u"x"_s, u"interval"_s, std::nullopt, 30, false}));

    // Unset optionals are left out instead of being written as null, which leaves five of the
    // seven keys. QJsonObject returns its keys sorted, hence the alphabetical list.
    const QJsonValue bare = json::encode(Schedule{u"c"_s, u"p"_s, u"x"_s, u"daily"_s, std::nullopt, std::nullopt, true});
    QCOMPARE(keysOf(bare), (QStringList{u"enabled"_s, u"id"_s, u"kind"_s, u"project"_s, u"prompt"_s}));
    QCOMPARE(json::decode<Schedule>(json::encode(list[1])), list[1]);

    // Two schedules that differ only in the switch must compare unequal, or a change of it would
    // go unnoticed by code that compares them.
    Schedule off = list[0];
    off.enabled = false;
    QVERIFY(off != list[0]);
}

// Each row holds one schedule object and its failure text without the list prefix, which
// scheduleFailures() adds.
void tst_assistant_models::scheduleFailures_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("no enabled") << R"({"id":"a","project":"p","prompt":"x","kind":"daily"})"_ba
                                << u"enabled: missing"_s;
    // Null in a required string is reported as a wrong type, not as missing. The url of a project
    // page behaves differently, see pageFailures_data().
    QTest::newRow("null prompt") << R"({"id":"a","project":"p","prompt":null,"kind":"daily","enabled":true})"_ba
                                 << u"prompt: expected a string"_s;
    // 1.5 is refused, neither rounded nor cut down to 1.
    QTest::newRow("fraction minutes")
        << R"({"id":"a","project":"p","prompt":"x","kind":"interval","minutes":1.5,"enabled":true})"_ba
        << u"minutes: expected an integer"_s;
    QTest::newRow("time as number")
        << R"({"id":"a","project":"p","prompt":"x","kind":"daily","time":900,"enabled":true})"_ba
        << u"time: expected a string"_s;
}

void tst_assistant_models::scheduleFailures()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // The object is wrapped in a one-element list, so the path is tested along with the reason: a
    // missing enabled must read "[0].enabled: missing".
    const QString text = decodeTextFailure<QList<Schedule>>('[' + json + ']');
    QVERIFY2(text == u"[0]."_s + error, qPrintable(text));
}

// Keys match with their case, so "important" gets a title while "Important" is its own title, as
// is any other unknown key, the empty one included.
void tst_assistant_models::bucketTitle_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");

    QTest::newRow("important") << u"important"_s << u"Важное"_s;
    QTest::newRow("todo") << u"todo"_s << u"Сделать"_s;
    QTest::newRow("watch") << u"watch"_s << u"Присматривать"_s;
    QTest::newRow("Important") << u"Important"_s << u"Important"_s;
    QTest::newRow("TODO") << u"TODO"_s << u"TODO"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("other") << u"someday"_s << u"someday"_s;
}

void tst_assistant_models::bucketTitle()
{
    QFETCH(QString, key);
    QFETCH(QString, title);
    QCOMPARE(BoardCard::bucketTitle(key), title);
}

void tst_assistant_models::boardCard()
{
    // By position: id, bucket, text, note, due, done, ts. The due text is left empty to show that
    // an empty string is still written: all seven keys appear below.
    const BoardCard card{u"c1"_s, u"todo"_s, u"Позвонить"_s, u"до обеда"_s, QString(), false, u"2026-12-01"_s};
    const QJsonValue encoded = json::encode(card);
    QCOMPARE(keysOf(encoded),
             (QStringList{u"bucket"_s, u"done"_s, u"due"_s, u"id"_s, u"note"_s, u"text"_s, u"ts"_s}));
    QCOMPARE(json::decode<BoardCard>(encoded), card);

    // Only the second card lacks ts. The path carries its index, 1, and the good first card does
    // not save the list: decoding fails as a whole.
    QCOMPARE(decodeTextFailure<QList<BoardCard>>(
                 R"([{"id":"c1","bucket":"todo","text":"","note":"","due":"","done":false,"ts":"2026-12-01"},
                     {"id":"c2","bucket":"todo","text":"","note":"","due":"","done":false}])"),
             u"[1].ts: missing"_s);
    QCOMPARE(decodeTextFailure<QList<BoardCard>>(
                 R"([{"id":"c1","bucket":"todo","text":"","note":"","due":"","done":null,"ts":"2026-12-01"}])"),
             u"[0].done: expected a bool"_s);
}

void tst_assistant_models::knownPerson()
{
    const auto people = decodeText<QList<KnownPerson>>(
        R"([{"name":"Ann","username":"ann_b","relation":"сестра"},{"name":"Ann"},{"name":"Annann","username":"_b"}])");
    QCOMPARE(people.size(), 3);
    // The id is the name followed directly by the username, "Ann" + "ann_b" = "Annann_b". The
    // relation takes no part in it, and without a username the name stands alone.
    QCOMPARE(people[0].id(), u"Annann_b"_s);
    QCOMPARE(people[1].id(), u"Ann"_s);
    QVERIFY(!people[1].username && !people[1].relation);
    // Different records whose parts join to the same text share the id.
    QCOMPARE(people[2].id(), people[0].id());
    // Equality compares the records themselves, so an equal id must not be taken to mean an equal
    // person.
    QVERIFY(people[2] != people[0]);

    QCOMPARE(keysOf(json::encode(people[1])), QStringList{u"name"_s});
    QCOMPARE(json::decode<KnownPerson>(json::encode(people[0])), people[0]);
    QCOMPARE(decodeTextFailure<KnownPerson>(R"({"username":"x"})"), u"name: missing"_s);
    QCOMPARE(decodeTextFailure<KnownPerson>(R"({"name":"x","relation":3})"), u"relation: expected a string"_s);
}

void tst_assistant_models::searchHit()
{
    const auto hit = decodeText<SearchHit>(R"({"project":"p1","chat":"c7"})");
    // The id joins project and chat with a slash; both are required, while title and snippet may
    // be absent.
    QCOMPARE(hit.id(), u"p1/c7"_s);
    QVERIFY(!hit.title && !hit.snippet);
    const auto full = decodeText<SearchHit>(R"({"project":"p1","chat":"c7","title":"Т","snippet":"…найдено…"})");
    QCOMPARE(full.snippet, std::optional(u"…найдено…"_s));
    QVERIFY(full != hit);
    QCOMPARE(decodeTextFailure<SearchHit>(R"({"project":"p1"})"), u"chat: missing"_s);
}

// The name is the first value present among title, name, rel and url. The time is updatedAt as it
// stands or, failing that, mtime in seconds times 1000.
void tst_assistant_models::pageDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<double>>("updatedAt");

    const std::optional<double> none;
    QTest::newRow("title over name") << R"({"url":"u","title":"T","name":"N","rel":"R"})"_ba << u"T"_s << none;
    QTest::newRow("null title reads name") << R"({"url":"u","title":null,"name":"N"})"_ba << u"N"_s << none;
    QTest::newRow("rel only") << R"({"url":"u","rel":"R"})"_ba << u"R"_s << none;
    QTest::newRow("url as name") << R"({"url":"https://x/p"})"_ba << u"https://x/p"_s << none;
    // Reading stops at the first key that has a value, so the wrong types in name and rel are
    // never looked at.
    QTest::newRow("wrong later keys unread") << R"({"url":"u","title":"T","name":1,"rel":false})"_ba << u"T"_s
                                             << none;
    QTest::newRow("updatedAt") << R"({"url":"u","updatedAt":1700000000000})"_ba << u"u"_s
                               << std::optional(1700000000000.0);
    // Seconds become milliseconds: 2 gives 2000, and the 1.5 of the next row gives 1500, so the
    // fraction has to survive until after the multiplication.
    QTest::newRow("mtime in seconds") << R"({"url":"u","mtime":2})"_ba << u"u"_s << std::optional(2000.0);
    QTest::newRow("mtime fraction") << R"({"url":"u","mtime":1.5})"_ba << u"u"_s << std::optional(1500.0);
    QTest::newRow("updatedAt over wrong mtime") << R"({"url":"u","updatedAt":5,"mtime":"x"})"_ba << u"u"_s
                                                << std::optional(5.0);
    // Null counts as absent here and lets the next key speak: 3 seconds give 3000.
    QTest::newRow("null updatedAt reads mtime") << R"({"url":"u","updatedAt":null,"mtime":3})"_ba << u"u"_s
                                                << std::optional(3000.0);
}

void tst_assistant_models::pageDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(std::optional<double>, updatedAt);
    const auto page = decodeText<ProjectPage>(json);
    QCOMPARE(page.name, name);
    QCOMPARE(page.updatedAt, updatedAt);
    QCOMPARE(page.id(), page.url);
}

void tst_assistant_models::pageFailures_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    // Only an absent or null title falls through to name. One of the wrong type fails, even with a
    // good name beside it.
    QTest::newRow("numeric title beside name") << R"({"url":"u","title":5,"name":"N"})"_ba
                                               << u"[0].title: expected a string"_s;
    QTest::newRow("no url") << R"({"rel":"R"})"_ba << u"[0].url: missing"_s;
    // A null url is reported as missing, the same text as for no url at all.
    QTest::newRow("null url") << R"({"url":null,"title":"T"})"_ba << u"[0].url: missing"_s;
    QTest::newRow("numeric url") << R"({"url":1})"_ba << u"[0].url: expected a string"_s;
    // The same kind of mtime passes in pageDecoding_data() when updatedAt is there; it is read,
    // and refused, only when nothing comes before it.
    QTest::newRow("wrong mtime alone") << R"({"url":"u","mtime":"yesterday"})"_ba
                                       << u"[0].mtime: expected a number"_s;
    QTest::newRow("not an object") << R"("u")"_ba << u"[0]: expected an object"_s;
}

void tst_assistant_models::pageFailures()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // The rows spell out the whole path here, unlike the schedule rows, because an element that is
    // no object fails as "[0]" with no field after it.
    const QString text = decodeTextFailure<QList<ProjectPage>>('[' + json + ']');
    QVERIFY2(text == error, qPrintable(text));
}

void tst_assistant_models::pageEncoding()
{
    const ProjectPage page{u"Отчёт"_s, u"https://x/r"_s, 1700000000000.0};
    const QJsonObject encoded = json::encode(page).toObject();
    // The name is written under title, the key decoding tries first, so a page reads back the same
    // whichever key it came from.
    QCOMPARE(encoded.keys(), (QStringList{u"title"_s, u"updatedAt"_s, u"url"_s}));
    QCOMPARE(encoded.value("title"_L1).toString(), page.name);
    QCOMPARE(json::decode<ProjectPage>(encoded), page);

    const ProjectPage bare{u"n"_s, u"u"_s, std::nullopt};
    QCOMPARE(keysOf(json::encode(bare)), (QStringList{u"title"_s, u"url"_s}));
    QCOMPARE(json::decode<ProjectPage>(json::encode(bare)), bare);
    // Compared byte by byte: title, url, updatedAt in this order, Cyrillic as plain UTF-8, and the
    // double written as a whole number without exponent or fraction.
    const QByteArray written = "{\"title\":\"Отчёт\",\"url\":\"https://x/r\",\"updatedAt\":1700000000000}";
    QCOMPARE(json::encodeBytes(page), written);
    // The repeated page collapses, so three entries leave two; this needs a hash that agrees with
    // equality.
    QCOMPARE((QSet<ProjectPage>{page, bare, page}).size(), 2);
}

QTEST_GUILESS_MAIN(tst_assistant_models)
#include "tst_assistant_models.moc"
