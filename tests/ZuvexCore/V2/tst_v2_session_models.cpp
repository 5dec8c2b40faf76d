/*
 * Runs the session records (memory, move, breakdown, split proposal, apply request) through JSON
 * decoding and re-encoding and compares the outcome with an expected document or an expected error
 * text. The fixtures are whole documents; coding_data() derives many of its rows from them by
 * replacing or removing a value at a dotted path, and coding() finds the codec through the model
 * name stored in the row. The remaining tests decode the same fixtures directly to look at typed
 * values, written keys and equality. Since fixtures are shared, changing one value can shift
 * several expectations at once.
 */
#include "ZuvexCore/V2/Models/SessionBreakdown.h"
#include "ZuvexCore/V2/Models/SessionMemory.h"
#include "ZuvexCore/V2/Models/SplitApplyRequest.h"
#include "ZuvexCore/V2/Models/SplitProposal.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2SessionModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with coding() through the `_data` suffix and fills the table before
    // calling coding() for the rows; renaming one without the other breaks the pairing.
    void coding_data();
    void coding();
    void memoryHoldsTheConsolesFigures();
    void applyRequestWritesOnlyWhatIsSet();
    void orderAndSummaryMatterForEquality();
};

namespace {

// Also embedded by memory(), so an edit here reaches the memory rows and their error paths under
// `move.`. The start time has a +03:00 offset, and the round trip expects it back as written, not
// converted to UTC.
const QByteArray move = R"({
  "fromSessionId": "s-1", "toSessionId": "s-2", "state": "moved",
  "target": {"kind": "feature", "path": "features/login.md", "featureId": "f-login", "todoId": "t-9"},
  "summary": "итог записан в features/login.md", "addedK": 4.5, "fromK": 182,
  "startedAt": "2026-03-14T09:00:00+03:00", "finishedAt": "2026-03-14T09:02:00+03:00", "error": "нет"
})";

// A move still under way: no toSessionId, summary, addedK, finishedAt or error. What is left has
// to be there, as the rows that remove startedAt and fromK show.
const QByteArray bareMove = R"({
  "fromSessionId": "s-1", "state": "summarizing", "target": {"kind": "task", "path": "tasks/a.md"},
  "fromK": 120.5, "startedAt": "2026-03-14T09:00:00+03:00"
})";

// Holds just the six required keys; memoryHoldsTheConsolesFigures() lists the same six, so a new
// required member has to be added in both places.
const QByteArray bareMemory = R"({
  "sessionId": "s-1", "usedK": 40, "limitK": 150, "percent": 26.7, "warnPercent": 80, "level": "ok"
})";

// Splices `move` in as the last member and then closes the outer object, so the raw string has to
// end right after `"move": `. The percentage is deliberately not the exact quotient: 190 / 150 is
// 126.67, while the document says 126.6, so a decoder that recomputed it would be noticed.
QByteArray memory()
{
    QByteArray out = R"({"sessionId": "s-1", "transcriptId": "tr-1", "usedK": 190, "limitK": 150, "percent": 126.6,
      "warnPercent": 80, "level": "over", "windowK": 200, "model": "opus", "measuredAt": "2026-03-14T09:00:00Z",
      "movedTo": "s-2", "movedFrom": "s-0", "move": )";
    return out + move + "}";
}

// The figures need not add up: the parts come to 52.5 and the topics to 38, against a totalK of
// 96.5 and a measuredK of 95. The second part has no note and the second topic no times, which
// covers absent optionals inside lists.
const QByteArray breakdown = R"({
  "sessionId": "s-1", "transcriptId": "tr-1", "scope": "sinceCompact", "totalK": 96.5, "measuredK": 95,
  "compacted": false,
  "parts": [{"kind": "toolCalls", "title": "Вызовы", "note": "чтение и правки", "tokensK": 40.5, "count": 212},
            {"kind": "base", "title": "Основа", "tokensK": 12, "count": 3}],
  "topics": [{"id": "tp-1", "title": "Вход", "tokensK": 30, "turns": 14, "files": ["src/login.cpp"],
              "startedAt": "2026-03-14T08:00:00Z", "endedAt": "2026-03-14T08:40:00Z"},
             {"id": "tp-2", "title": "Тесты", "tokensK": 8, "turns": 2, "files": []}],
  "files": [{"path": "src/login.cpp", "tokensK": 11.5, "reads": 6, "edits": 3}],
  "analyzedAt": "2026-03-14T09:00:00Z"
})";

// Nothing to show is written as empty lists and a zero total, not as missing keys; measuredK is
// the one top-level member left out.
const QByteArray emptyBreakdown = R"({
  "sessionId": "s-1", "transcriptId": "tr-1", "scope": "all", "totalK": 0, "compacted": true,
  "parts": [], "topics": [], "files": [], "analyzedAt": "2026-03-14T09:00:00Z"
})";

// The two items complement each other: the first has a resultId and no existingFeatureId, the
// second the reverse. The empty summary and lists of the second must come back as present keys.
const QByteArray proposal = R"({
  "id": "sp-1", "sessionId": "s-1", "projectId": "p-shop", "engine": "model",
  "items": [{"id": "i-1", "kind": "feature", "title": "Вход по коду", "summary": "вход → фича", "notes": ["решено: SMS"],
             "topicIds": ["tp-1"], "state": "created", "resultId": "f-9"},
            {"id": "i-2", "kind": "todo", "title": "Тесты", "summary": "", "notes": [], "topicIds": [],
             "existingFeatureId": "f-login", "state": "proposed"}],
  "createdAt": "2026-03-14T09:00:00Z", "appliedAt": "2026-03-14T09:05:00Z"
})";

} // namespace

void TestV2SessionModels::coding_data()
{
    // Qt Test needs the columns before the first row is added.
    addCodingColumns();
    const QString mem = u"SessionMemory"_s;
    codes("memory with every field", mem, memory());
    codes("memory with required keys only", mem, bareMemory);
    // Null and absent are the same on input, and the encoder writes no key for either, so two
    // nulls added to the bare document give the bare document back.
    codes("null optionals are absent", mem,
          withValue(withValue(bareMemory, u"windowK"_s, QJsonValue::Null), u"move"_s, QJsonValue::Null), bareMemory);
    // An unrecognised word is accepted but not preserved: "critical" goes in and "unknown" comes
    // out.
    codes("unknown level", mem, withValue(bareMemory, u"level"_s, u"critical"_s),
          withValue(bareMemory, u"level"_s, u"unknown"_s));
    // The fallback to `unknown` covers strings only. A number or a null in a required enum member
    // is an error.
    fails("level as number", mem, withValue(bareMemory, u"level"_s, 2), u"level: expected a string"_s);
    fails("level null", mem, withValue(bareMemory, u"level"_s, QJsonValue::Null), u"level: expected a string"_s);
    fails("used as text", mem, withValue(bareMemory, u"usedK"_s, u"40"_s), u"usedK: expected a number"_s);
    // `move` itself may be absent, but once present its own required members apply, and the error
    // names the full path from the root.
    fails("move without target", mem, without(memory(), u"move.target"_s), u"move.target: missing"_s);
    fails("target without path", mem, without(memory(), u"move.target.path"_s), u"move.target.path: missing"_s);
    fails("warn mark missing", mem, without(bareMemory, u"warnPercent"_s), u"warnPercent: missing"_s);

    const QString mv = u"SessionMove"_s;
    codes("summarizing move", mv, bareMove);
    // Matching is case-sensitive: "moved" is a known state, "Moved" is not.
    codes("unknown state and target kind", mv,
          withValue(withValue(bareMove, u"state"_s, u"Moved"_s), u"target.kind"_s, u"file"_s),
          withValue(withValue(bareMove, u"state"_s, u"unknown"_s), u"target.kind"_s, u"unknown"_s));
    fails("move without start", mv, without(bareMove, u"startedAt"_s), u"startedAt: missing"_s);
    fails("move without size", mv, without(bareMove, u"fromK"_s), u"fromK: missing"_s);

    const QString br = u"SessionBreakdown"_s;
    codes("breakdown", br, breakdown);
    codes("empty breakdown", br, emptyBreakdown);
    codes("measured null", br, withValue(breakdown, u"measuredK"_s, QJsonValue::Null), without(breakdown, u"measuredK"_s));
    // An entry of unknown kind keeps its place and its figures; dropping it would leave one part
    // instead of two.
    codes("capitalised kind stays in the parts", br, withValue(breakdown, u"parts.1.kind"_s, u"Images"_s),
          withValue(breakdown, u"parts.1.kind"_s, u"unknown"_s));
    fails("breakdown without files", br, without(breakdown, u"files"_s), u"files: missing"_s);
    fails("breakdown without compacted", br, without(breakdown, u"compacted"_s), u"compacted: missing"_s);
    // Edits address list entries as `topics.1`, while decoding errors print them as `topics[1]`. A
    // missing list is not read as an empty one.
    fails("topic without files", br, without(breakdown, u"topics.1.files"_s), u"topics[1].files: missing"_s);
    // 2.5 is refused instead of being rounded or cut to 2; counts are integers even though the
    // tokensK figures beside them may be fractional.
    fails("fractional count", br, withValue(breakdown, u"parts.0.count"_s, 2.5), u"parts[0].count: expected an integer"_s);

    const QString sp = u"SplitProposal"_s;
    codes("proposal", sp, proposal);
    codes("fallback proposal of no project", sp,
          without(without(withValue(proposal, u"engine"_s, u"fallback"_s), u"projectId"_s), u"appliedAt"_s));
    codes("unknown engine, kind and state", sp,
          withValue(withValue(withValue(proposal, u"engine"_s, u"rules"_s), u"items.0.kind"_s, u"bug"_s),
                    u"items.1.state"_s, u"done"_s),
          withValue(withValue(withValue(proposal, u"engine"_s, u"unknown"_s), u"items.0.kind"_s, u"unknown"_s),
                    u"items.1.state"_s, u"unknown"_s));
    fails("item without notes", sp, without(proposal, u"items.1.notes"_s), u"items[1].notes: missing"_s);
    // For a required list, null is reported as a wrong type, not as missing.
    fails("item with topic ids null", sp, withValue(proposal, u"items.0.topicIds"_s, QJsonValue::Null),
          u"items[0].topicIds: expected an array"_s);

    const QString ap = u"SplitApplyRequest"_s;
    codes("apply request", ap,
          R"({"items": [{"id": "i-1", "include": true, "title": "Вход", "kind": "todo"},
                        {"id": "i-2", "include": false}], "projectId": "p-shop"})");
    // A kind that was sent but not recognised is still written, as "unknown"; a kind that was
    // never sent produces no key, as in the second item of the row above.
    codes("unknown kind of a decision", ap, R"({"items": [{"id": "i-1", "include": true, "kind": "epic"}]})",
          R"({"items": [{"id": "i-1", "include": true, "kind": "unknown"}]})");
    fails("decision without include", ap, R"({"items": [{"id": "i-1"}]})", u"items[0].include: missing"_s);
}

void TestV2SessionModels::coding()
{
    // Keys must equal the model names used in coding_data(). The table is static because coding()
    // is entered once per row.
    static const QHash<QString, Coder> coders = {
        {u"SessionMemory"_s, &decodeAndEncode<V2::SessionMemory>},
        {u"SessionMove"_s, &decodeAndEncode<V2::SessionMove>},
        {u"SessionBreakdown"_s, &decodeAndEncode<V2::SessionBreakdown>},
        {u"SplitProposal"_s, &decodeAndEncode<V2::SplitProposal>},
        {u"SplitApplyRequest"_s, &decodeAndEncode<V2::SplitApplyRequest>},
    };
    checkCoding(coders);
}

void TestV2SessionModels::memoryHoldsTheConsolesFigures()
{
    const auto bare = json::decode<V2::SessionMemory>(parseJson(bareMemory));
    QCOMPARE(bare.usedK, 40.0);
    QCOMPARE(bare.transcriptId, std::nullopt);
    QCOMPARE(bare.move, std::nullopt);
    // keys() returns the names sorted, so the expected list is alphabetical and not in document
    // order.
    QCOMPARE(json::encode(bare).toObject().keys(),
             (QStringList{u"level"_s, u"limitK"_s, u"percent"_s, u"sessionId"_s, u"usedK"_s, u"warnPercent"_s}));

    // Over the limit is carried as sent; the level is never derived from the percentage.
    const auto over = json::decode<V2::SessionMemory>(parseJson(memory()));
    QCOMPARE(over.percent, 126.6);
    QCOMPARE(over.level, V2::MemoryLevel::over);
    QCOMPARE(over.move->target.kind, V2::MoveTarget::Kind::feature);
    // The fixture gives s-2 in both places, once in memory() and once in `move`; change them
    // together.
    QCOMPARE(over.move->toSessionId, over.movedTo);
    const auto mislabelled = json::decode<V2::SessionMemory>(parseJson(withValue(memory(), u"level"_s, u"ok"_s)));
    QCOMPARE(mislabelled.level, V2::MemoryLevel::ok);
}

void TestV2SessionModels::applyRequestWritesOnlyWhatIsSet()
{
    // Only id and include are given, leaving title, kind and projectId unset, so none of those
    // three keys may appear.
    V2::SplitApplyRequest request{{V2::SplitApplyRequest::Item{u"i-1"_s, true}}};
    QCOMPARE(json::encode(request), parseJson(R"({"items": [{"id": "i-1", "include": true}]})"));

    // Being set decides whether a key is written, not the value: `unknown` and an empty project id
    // are both encoded.
    request.items[0].kind = V2::SplitItemKind::unknown;
    request.projectId = u""_s;
    QCOMPARE(json::encode(request),
             parseJson(R"({"items": [{"id": "i-1", "include": true, "kind": "unknown"}], "projectId": ""})"));
}

void TestV2SessionModels::orderAndSummaryMatterForEquality()
{
    const auto a = json::decode<V2::SplitProposal>(parseJson(proposal));
    auto swapped = a;
    // Same two items in the other order, so the comparison has to depend on position.
    swapped.items.swapItemsAt(0, 1);
    QVERIFY(a != swapped);

    const auto m = json::decode<V2::SessionMove>(parseJson(move));
    auto other = m;
    other.summary = u"итог записан"_s;
    QVERIFY(m != other);
    // Putting the summary back makes the two equal again, which proves that the summary alone
    // caused the difference.
    other.summary = m.summary;
    QCOMPARE(other, m);
}

// The guiless main sets up a QCoreApplication, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestV2SessionModels)
#include "tst_v2_session_models.moc"
