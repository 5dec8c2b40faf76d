/*
 * Checks that equality and hashing of V2 records agree, chiefly for values that look different but
 * count as the same. The table slot decodes two JSON texts into the named type and judges them in
 * both orders. The other slots build or alter values in code, to reach signed zeros, NaN, map
 * order and use as a key. Both results come from judge(), so a record whose hash does not follow
 * its equality is caught in the same step.
 */
#include "ZuvexCore/V2/Models/BackgroundActionResponse.h"
#include "ZuvexCore/V2/Models/BackgroundProcess.h"
#include "ZuvexCore/V2/Models/Fixtures.h"
#include "ZuvexCore/V2/Models/PlanSaveRequest.h"
#include "ZuvexCore/V2/Models/PushReply.h"
#include "ZuvexCore/V2/Models/SplitProposal.h"

#include "V2ModelCheck.h"

#include <QSet>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2Equality : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodedPairs_data();
    void decodedPairs();
    void zerosAndNaN();
    void mapsIgnoreOrderAndSpelling();
    void servesAsSetMember();
};

namespace {

// Keeps the two answers apart, because equal values with different hashes are the very case to
// detect: a hash container would fail to find such a value.
struct Verdict
{
    bool equal;
    bool hashesAlike;
};

// Both hashes use the same seed, 7, since hashes made with different seeds cannot be compared.
template<class T>
Verdict judge(const T& a, const T& b)
{
    return {a == b, qHash(a, 7) == qHash(b, 7)};
}

// Gives judge() a signature without T in it, so that functions for different records fit one map
// of function pointers.
template<class T>
Verdict judgeJson(const QByteArray& a, const QByteArray& b)
{
    return judge(json::decode<T>(parseJson(a)), json::decode<T>(parseJson(b)));
}

using Judge = Verdict (*)(const QByteArray&, const QByteArray&);

// Holds no warning, logTail or kind, so rows can set an absent field against one that is given.
// The null in days is an absent entry that keeps its place in the list.
const QByteArray process = R"({
  "id": "bg-2", "projectId": "p-shop", "title": "Агенты", "status": "running", "scheduleText": "всегда",
  "description": "", "costPercent": 3, "result": "", "days": [1, null]
})";

const QByteArray reply = R"({"path": "/api/v2/decisions/d-1/answer", "body": {"a": "1", "b": "2"}})";

const QByteArray proposal = R"({"id": "sp-1", "sessionId": "s-1", "engine": "model", "createdAt": "t",
  "items": [{"id": "i-1", "kind": "feature", "title": "А", "summary": "", "notes": [], "topicIds": [], "state": "proposed"},
            {"id": "i-2", "kind": "todo", "title": "Б", "summary": "", "notes": [], "topicIds": [], "state": "proposed"}]})";

const QByteArray action = R"({"process": {
  "id": "bg-2", "projectId": "p-shop", "title": "Агенты", "status": "running", "scheduleText": "всегда",
  "description": "", "costPercent": 3, "result": "", "days": []}, "commands": [["stop", "a"], []], "dryRun": true})";

} // namespace

// Most rows compare a sample with a copy changed in one place, so a wrong answer points to that
// field.
void TestV2Equality::decodedPairs_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    const QString bp = u"BackgroundProcess"_s;
    const auto row = [](const char* name, const QString& type, const QByteArray& a, const QByteArray& b, bool equal) {
        QTest::newRow(name) << type << a << b << equal;
    };
    row("same value", bp, process, process, true);
    // U+0439 is one character, and U+0438 with U+0306 is the same letter in two. Comparing the
    // code units would call them different, so equality has to treat canonically equivalent
    // spellings as one.
    row("precomposed and combining spellings", bp, withValue(process, u"title"_s, u"\u0439"_s),
        withValue(process, u"title"_s, u"\u0438\u0306"_s), true);
    row("letter case", bp, withValue(process, u"title"_s, u"Агенты"_s), withValue(process, u"title"_s, u"агенты"_s),
        false);
    // Absent and empty are different values, for texts here and for lists in the next row.
    row("absent and empty warning", bp, process, withValue(process, u"warning"_s, u""_s), false);
    row("absent and empty log", bp, process, withValue(process, u"logTail"_s, QJsonArray()), false);
    // Both texts become unknown on decoding, so the difference is gone before the values are
    // compared.
    row("two unknown kinds", bp, withValue(process, u"kind"_s, u"daemon"_s), withValue(process, u"kind"_s, u"job"_s),
        true);
    row("absent kind and unknown kind", bp, process, withValue(process, u"kind"_s, u"daemon"_s), false);
    // The id alone does not make two values equal; the other fields count.
    row("same id, other status", bp, process, withValue(process, u"status"_s, u"paused"_s), false);
    // Replaces the null at index 1 with 0, so a day without a value must not pass for a day at
    // zero.
    row("absent day and zero day", bp, process, withValue(process, u"days.1"_s, 0), false);
    row("integer and double cost", bp, process, withValue(process, u"costPercent"_s, 3.0), true);

    const QString ar = u"BackgroundActionResponse"_s;
    row("same commands", ar, action, action, true);
    row("inner command differs", ar, action, withValue(action, u"commands.0.1"_s, u"b"_s), false);
    row("dry run differs", ar, action, withValue(action, u"dryRun"_s, false), false);

    const QString pr = u"PushReply"_s;
    row("map values differ", pr, reply, withValue(reply, u"body.b"_s, u"3"_s), false);
    row("map with an extra key", pr, reply, withValue(reply, u"body.c"_s, u"2"_s), false);
    // The rule for the two spellings holds for the keys of a map as well as for texts in fields.
    row("map keys spelt two ways", pr, withValue(reply, u"body.\u0439"_s, u"1"_s),
        withValue(reply, u"body.\u0438\u0306"_s, u"1"_s), true);

    const QString sp = u"SplitProposal"_s;
    // The same two items in reverse: order counts in a list, though it does not in a map.
    QJsonArray items = parseJson(proposal).toObject().value(u"items"_s).toArray();
    const QJsonArray swapped{items.at(1), items.at(0)};
    row("items in another order", sp, proposal, withValue(proposal, u"items"_s, swapped), false);
}

// Looks up the judging function by the type name of the row, so each name used in the table must
// have an entry here; value() would give a null pointer for another name.
void TestV2Equality::decodedPairs()
{
    static const QHash<QString, Judge> judges = {
        {u"BackgroundProcess"_s, &judgeJson<V2::BackgroundProcess>},
        {u"BackgroundActionResponse"_s, &judgeJson<V2::BackgroundActionResponse>},
        {u"PushReply"_s, &judgeJson<V2::PushReply>},
        {u"SplitProposal"_s, &judgeJson<V2::SplitProposal>},
    };
    QFETCH(QString, type);
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    const Verdict v = judges.value(type)(a, b);
    QCOMPARE(v.equal, equal);
    // Equality must not depend on which value stands on the left.
    QCOMPARE(judges.value(type)(b, a).equal, equal);
    // Equal values must hash alike; the unequal pairs here differ in what is fed, so their hashes differ too.
    QCOMPARE(v.hashesAlike, equal);
}

// Zero and minus zero compare equal although their bits differ, so a hash made from the raw bits
// would break the rule that equal values hash alike.
void TestV2Equality::zerosAndNaN()
{
    auto p = json::decode<V2::BackgroundProcess>(parseJson(process));
    auto q = p;
    p.costPercent = 0.0;
    q.costPercent = -0.0;
    // Makes sure the sign was really stored, since comparing with 0.0 could not show it.
    QVERIFY(std::signbit(q.costPercent));
    Verdict v = judge(p, q);
    QVERIFY(v.equal && v.hashesAlike);
    // The same question for a number inside a list; q still has its minus zero in costPercent.
    q.days[0] = -0.0;
    p.days[0] = 0.0;
    v = judge(p, q);
    QVERIFY(v.equal && v.hashesAlike);

    const V2::PlanSaveRequest zero{{}, 0.0};
    const V2::PlanSaveRequest minusZero{{}, -0.0};
    v = judge(zero, minusZero);
    QVERIFY(v.equal && v.hashesAlike);
    const V2::PlanSaveRequest nan{{}, std::numeric_limits<double>::quiet_NaN()};
    // NaN differs from itself, so a record holding one is unequal even to itself. A shortcut that
    // calls the same object equal would fail here, and the next line asks the same of a copy.
    QVERIFY(nan != nan);
    QVERIFY(!(nan == V2::PlanSaveRequest{nan}));
}

// Fills two maps in opposite order, with one key spelt in two ways. Equality and hash must come
// out the same, so neither may depend on the order in which entries are met.
void TestV2Equality::mapsIgnoreOrderAndSpelling()
{
    V2::Fixtures::Mail a;
    a.folders.insert(u"a-1"_s, {V2::MailFolder{u"INBOX"_s, V2::MailFolderRole::inbox, u"Входящие"_s}});
    a.folders.insert(u"\u0439"_s, {});
    V2::Fixtures::Mail b;
    b.folders.insert(u"\u0438\u0306"_s, {});
    b.folders.insert(u"a-1"_s, {V2::MailFolder{u"INBOX"_s, V2::MailFolderRole::inbox, u"Входящие"_s}});
    Verdict v = judge(a, b);
    QVERIFY(v.equal && v.hashesAlike);

    // One trailing blank, deep inside a list in the map, is enough to make the records differ.
    b.folders[u"a-1"_s].first().title = u"Входящие "_s;
    QVERIFY(a != b);
    // Put back first, so that the added key is the only difference left. Its list is empty, yet a
    // key with an empty list is not the same as no key.
    b.folders[u"a-1"_s].first().title = u"Входящие"_s;
    b.folders.insert(u"a-2"_s, {});
    QVERIFY(a != b);
}

// Uses the records as a hash container does. p and q are one value in two spellings and r has the
// plain letter without the breve, so three values make a set of two.
void TestV2Equality::servesAsSetMember()
{
    const auto p = json::decode<V2::BackgroundProcess>(parseJson(withValue(process, u"title"_s, u"\u0439"_s)));
    const auto q = json::decode<V2::BackgroundProcess>(parseJson(withValue(process, u"title"_s, u"\u0438\u0306"_s)));
    const auto r = json::decode<V2::BackgroundProcess>(parseJson(withValue(process, u"title"_s, u"и"_s)));
    const QSet<V2::BackgroundProcess> set{p, q, r};
    QCOMPARE(set.size(), 2);
    QVERIFY(set.contains(q));
    QHash<V2::BackgroundProcess::Node, int> byNode;
    byNode.insert(V2::BackgroundProcess::Node{V2::BackgroundProcess::Node::Role::primary, true, false}, 1);
    // value() would give 0 for a key that is not found, so 1 shows that a second, equal Node finds
    // the entry.
    QCOMPARE(byNode.value(V2::BackgroundProcess::Node{V2::BackgroundProcess::Node::Role::primary, true, false}), 1);
}

QTEST_GUILESS_MAIN(TestV2Equality)
#include "tst_v2_equality.moc"
