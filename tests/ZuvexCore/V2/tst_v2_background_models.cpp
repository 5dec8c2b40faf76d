/*
 * Checks how background processes and the answers to actions on them are decoded from JSON and
 * encoded back. Two fixtures, one rich and one with required keys only, feed nearly all the tests;
 * table rows derive their variants by editing a single path or splicing text around a fixture. The
 * table compares parsed JSON, which ignores member order, so a separate slot compares bytes. Other
 * slots look at the decoded values themselves, where a round trip alone would not tell absent,
 * unknown and empty apart.
 */
#include "ZuvexCore/V2/Models/BackgroundActionResponse.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2BackgroundModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coding_data();
    void coding();
    void processHoldsItsValues();
    void absentAndUnknownDiffer();
    void writesMembersInTableOrder();
};

namespace {

// Holds optional members as well as required ones, so rows can remove or spoil one at any depth.
// Changing a value here also means changing processHoldsItsValues and the byte text in
// writesMembersInTableOrder.
const QByteArray process = R"({
  "id": "bg-backup", "projectId": "p-shop", "title": "Ночной бэкап", "status": "sleeping",
  "scheduleText": "каждую ночь в 03:00", "description": "снимок базы в хранилище", "costPercent": 0.4,
  "runs": 118, "result": "ok, 212 МБ", "days": [0.4, null, 0, 0.35],
  "warning": "место кончается", "budgetPercent": 2, "kind": "cron", "units": ["backup.service", "backup.timer"],
  "node": {"role": "primary", "singleton": true, "offOnPurpose": false},
  "lastRunAt": "2026-03-14T03:00:00+03:00", "nextRunAt": "2026-03-15T03:00:00+03:00",
  "logTail": ["dump started", "dump done"],
  "lastCommit": {"hash": "9f8e7d6", "subject": "Бэкап: сжатие", "at": "2026-03-01T12:00:00Z"},
  "canPause": true, "actionBlockedReason": "идёт запуск", "pausedAt": "2026-03-14T10:00:00Z", "usesModel": false
})";

// `days` is empty but has to be present, since it is a required key; optional members such as
// `kind` and `node` are left out.
const QByteArray bareProcess = R"({
  "id": "bg-2", "projectId": "p-shop", "title": "Агенты", "status": "running", "scheduleText": "всегда",
  "description": "", "costPercent": 3, "result": "", "days": []
})";

// Splices text without parsing it, so `rest` must start with a comma and leave the outer object
// open. With `, "dryRun": true` the result is `{"process": {...}, "dryRun": true}`.
QByteArray action(const QByteArray& processJson, const char* rest)
{
    return QByteArray(R"({"process": )") + processJson + rest + "}";
}

} // namespace

void TestV2BackgroundModels::coding_data()
{
    addCodingColumns();
    const QString p = u"BackgroundProcess"_s;
    codes("process", p, process);
    codes("process with required keys only", p, bareProcess);
    // An unfamiliar word decodes to the unknown case and is written back as "unknown", so the
    // original text is lost. "Primary" shows that matching is case-sensitive.
    codes("unknown status, kind and role", p,
          withValue(withValue(withValue(process, u"status"_s, u"zombie"_s), u"kind"_s, u"daemon"_s), u"node.role"_s,
                    u"Primary"_s),
          withValue(withValue(withValue(process, u"status"_s, u"unknown"_s), u"kind"_s, u"unknown"_s), u"node.role"_s,
                    u"unknown"_s));
    // Null in an optional member reads as absent, and encoding leaves the key out instead of
    // writing null back.
    codes("null optionals", p,
          withValue(withValue(withValue(bareProcess, u"node"_s, QJsonValue::Null), u"kind"_s, QJsonValue::Null),
                    u"logTail"_s, QJsonValue::Null),
          bareProcess);
    codes("empty optional lists are kept", p,
          withValue(withValue(bareProcess, u"units"_s, QJsonArray()), u"logTail"_s, QJsonArray()));
    // `node` may be absent as a whole, but once present its own required members are enforced.
    fails("node without singleton", p, without(process, u"node.singleton"_s), u"node.singleton: missing"_s);
    fails("days missing", p, without(process, u"days"_s), u"days: missing"_s);
    fails("days not an array", p, withValue(process, u"days"_s, 0.4), u"days: expected an array"_s);
    // The edit path writes the index as `days.2`, while the error text writes it as `days[2]`.
    fails("a day as text", p, withValue(process, u"days.2"_s, u"0"_s), u"days[2]: expected a number"_s);
    fails("cost as text", p, withValue(process, u"costPercent"_s, u"0.4"_s), u"costPercent: expected a number"_s);
    // `status` is required, so null is an error here, unlike the null `kind` accepted above.
    fails("status null", p, withValue(process, u"status"_s, QJsonValue::Null), u"status: expected a string"_s);
    // The unknown case covers only unfamiliar strings; a value of another type still fails.
    fails("kind as number", p, withValue(process, u"kind"_s, 3), u"kind: expected a string"_s);
    fails("commit without at", p, without(process, u"lastCommit.at"_s), u"lastCommit.at: missing"_s);
    fails("fractional runs", p, withValue(process, u"runs"_s, 1.5), u"runs: expected an integer"_s);

    const QString a = u"BackgroundActionResponse"_s;
    codes("dry-run answer", a, action(bareProcess, R"(, "commands": [], "dryRun": true)"));
    // The second command is an empty list and must survive as one, not be dropped.
    codes("answer with commands", a,
          action(process, R"(, "commands": [["systemctl", "--user", "stop", "backup.timer"], []], "dryRun": false)"));
    fails("answer without commands", a, action(bareProcess, R"(, "dryRun": true)"), u"commands: missing"_s);
    fails("command not a list", a, action(bareProcess, R"(, "commands": ["stop"], "dryRun": true)"),
          u"commands[0]: expected an array"_s);
    // The nested decoder's error gains the outer member's name, so `title` is reported as
    // `process.title`.
    fails("broken process", a, action(without(bareProcess, u"title"_s), R"(, "commands": [], "dryRun": true)"),
          u"process.title: missing"_s);
}

void TestV2BackgroundModels::coding()
{
    // Static because this slot runs once per row and the table need not be rebuilt each time.
    static const QHash<QString, Coder> coders = {
        {u"BackgroundProcess"_s, &decodeAndEncode<V2::BackgroundProcess>},
        {u"BackgroundActionResponse"_s, &decodeAndEncode<V2::BackgroundActionResponse>},
    };
    checkCoding(coders);
}

void TestV2BackgroundModels::processHoldsItsValues()
{
    const auto p = json::decode<V2::BackgroundProcess>(parseJson(process));
    // The null day stays an empty optional, distinct from the real 0.0 right after it.
    QCOMPARE(p.days, (QList<std::optional<double>>{0.4, std::nullopt, 0.0, 0.35}));
    QCOMPARE(p.kind, V2::BackgroundProcess::Kind::cron);
    QCOMPARE(p.node->role, V2::BackgroundProcess::Node::Role::primary);
    QCOMPARE(p.node->singleton, true);
    QCOMPARE(p.status, V2::BackgroundStatus::sleeping);

    const auto unknownRole = json::decode<V2::BackgroundProcess::Node>(
        parseJson(R"({"role": "witness", "singleton": false, "offOnPurpose": true})"));
    // The aggregate is filled in member order: role, singleton, offOnPurpose.
    QCOMPARE(unknownRole, (V2::BackgroundProcess::Node{V2::BackgroundProcess::Node::Role::unknown, false, true}));
}

void TestV2BackgroundModels::absentAndUnknownDiffer()
{
    const auto bare = json::decode<V2::BackgroundProcess>(parseJson(bareProcess));
    const auto unknownKind = json::decode<V2::BackgroundProcess>(parseJson(withValue(bareProcess, u"kind"_s, u"x"_s)));
    QCOMPARE(bare.kind, std::nullopt);
    QCOMPARE(unknownKind.kind, V2::BackgroundProcess::Kind::unknown);
    QVERIFY(bare != unknownKind);
    // "x" and "y" both become the unknown case and the source word is not kept, so the two values
    // are equal.
    QCOMPARE(unknownKind, json::decode<V2::BackgroundProcess>(parseJson(withValue(bareProcess, u"kind"_s, u"y"_s))));

    auto withLog = bare; // same id, different log: a different value
    // Assigning an empty list makes the optional hold a value, whereas in `bare` it holds none.
    withLog.logTail = QList<QString>();
    QVERIFY(withLog != bare);
}

// Sorted keys would put "costPercent" first; the text follows the field tables instead.
void TestV2BackgroundModels::writesMembersInTableOrder()
{
    // Compared byte for byte, so besides order this pins the compact form: no spaces, Cyrillic
    // unescaped, 2 written without a fraction. The adjacent literals join into one line, so a
    // stray space in any piece would fail the test.
    const QByteArray full = R"({"id":"bg-backup","projectId":"p-shop","title":"Ночной бэкап","status":"sleeping",)"
        R"("scheduleText":"каждую ночь в 03:00","description":"снимок базы в хранилище","costPercent":0.4,)"
        R"("runs":118,"result":"ok, 212 МБ","days":[0.4,null,0,0.35],"warning":"место кончается",)"
        R"("budgetPercent":2,"kind":"cron","units":["backup.service","backup.timer"],)"
        R"("node":{"role":"primary","singleton":true,"offOnPurpose":false},)"
        R"("lastRunAt":"2026-03-14T03:00:00+03:00","nextRunAt":"2026-03-15T03:00:00+03:00",)"
        R"("logTail":["dump started","dump done"],)"
        R"("lastCommit":{"hash":"9f8e7d6","subject":"Бэкап: сжатие","at":"2026-03-01T12:00:00Z"},)"
        R"("canPause":true,"actionBlockedReason":"идёт запуск","pausedAt":"2026-03-14T10:00:00Z","usesModel":false})";
    QCOMPARE(json::encodeBytes(json::decodeBytes<V2::BackgroundProcess>(process)), full);

    const QByteArray bare = R"({"id":"bg-2","projectId":"p-shop","title":"Агенты","status":"running",)"
        R"("scheduleText":"всегда","description":"","costPercent":3,"result":"","days":[]})";
    QCOMPARE(json::encodeBytes(json::decodeBytes<V2::BackgroundProcess>(bareProcess)), bare);
    // The input puts `dryRun` before `commands` and the output reverses them, which proves that
    // the order does not come from the input.
    QCOMPARE(json::encodeBytes(json::decodeBytes<V2::BackgroundActionResponse>(
                 action(bareProcess, R"(, "dryRun": true, "commands": [["stop", "x"]])"))),
             R"({"process":)" + bare + R"(,"commands":[["stop","x"]],"dryRun":true})");
}

QTEST_GUILESS_MAIN(TestV2BackgroundModels)
#include "tst_v2_background_models.moc"
