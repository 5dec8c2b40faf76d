/*
 * Checks how the demo answers for sessions: the memory a session reports, its move to a new
 * session, the breakdown of its memory and the splitting of a conversation into features and
 * to-dos. The memory figures come from a seed computed from the session id, so the expected values
 * can be worked out by hand. Each test starts from its own shippedDemo(), and the calls inside a
 * test share that demo's state, so their order matters: a split must be proposed before it can be
 * applied. Qt Test runs a slot once for each row that the slot of the same name with the suffix
 * _data has filled in.
 */
#include "DemoCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

// Builds the item list of a split request from pairs of id and include flag. The last two fields,
// title and kind, stay empty, which leaves the proposal's own title and kind in force; a test that
// wants to override them edits the returned list.
QList<V2::SplitApplyRequest::Item> choose(std::initializer_list<std::pair<const char16_t*, bool>> items)
{
    QList<V2::SplitApplyRequest::Item> out;
    for (auto [id, include] : items)
        out.append(V2::SplitApplyRequest::Item{QString::fromUtf16(id), include, {}, {}});
    return out;
}

} // namespace

class TestMockV2Sessions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The seed is a running hash: multiply by 31, add the next character code. For "abc" that is
    // (97 * 31 + 98) * 31 + 99 = 96354. The used amount is 40 + seed % 131, here 40 + 69 = 109,
    // and the percentage is taken from the limit of 150 and rounded to one decimal: 72.7.
    void seeds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("seed");
        QTest::addColumn<double>("used");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("level");
        QTest::newRow("abc") << u"abc"_s << qint64(96354) << 109.0 << 72.7 << u"ok"_s;
        // These two rows cross the thresholds: 137 of 150 is 91.3 percent, above the warning mark
        // of 80, and 160 of 150 is 106.7 percent, so the percentage is not capped at 100.
        QTest::newRow("a") << u"a"_s << qint64(97) << 137.0 << 91.3 << u"warn"_s;
        QTest::newRow("x") << u"x"_s << qint64(120) << 160.0 << 106.7 << u"over"_s;
        // The emoji is two char16_t units in a QString but one code point, 128512. Hashing the two
        // halves separately would give 55357 * 31 + 56832 = 1772899 before the modulo, and so
        // another seed. The used amount is 40 + 1 = 41, which is 27.3 percent.
        QTest::newRow("beyond the BMP counts as one scalar")
            << u"😀"_s << qint64(128512 % 1000003) << double(40 + 128512 % 131)
            << std::round(double(40 + 128512 % 131) / 150 * 1000) / 10 << u"ok"_s;
    }
    void seeds()
    {
        QFETCH(QString, id);
        QFETCH(qint64, seed);
        QFETCH(double, used);
        QFETCH(double, percent);
        QFETCH(QString, level);
        QCOMPARE(MockV2::sessionSeed(id), seed);
        const V2::SessionMemory m = shippedDemo().sessionMemory(id);
        QCOMPARE(m.usedK, used);
        QCOMPARE(m.percent, percent);
        QCOMPARE(json::enumToWire(m.level), level);
        QCOMPARE(m.limitK, 150.0);
        QCOMPARE(m.warnPercent, 80.0);
        QCOMPARE(m.windowK, 200.0);
        QCOMPARE(m.model, std::optional<QString>(u"opus"_s));
        QCOMPARE(m.transcriptId, std::optional<QString>(id));
        QCOMPARE(m.measuredAt, std::optional<QString>(u"2026-10-18T09:41:07Z"_s));
        // A session that was not moved has no trace of a move in either direction; moves() checks
        // the other case.
        QVERIFY(!m.move && !m.movedTo && !m.movedFrom);
    }

    // Each row holds an action, the expected error code and the expected message. The actions ask
    // for something that an earlier call would have had to create, and each runs on a fresh demo
    // where that call was not made.
    void refusals_data()
    {
        addFailureColumns();
        QTest::newRow("no move yet") << DemoAction([](auto& d) { d.sessionMove(u"abc"_s); }) << u"not_found"_s
                                     << u"переезда не было"_s;
        QTest::newRow("no proposal yet") << DemoAction([](auto& d) { d.splitProposal(u"abc"_s); }) << u"not_found"_s
                                         << u"предложения ещё нет"_s;
        QTest::newRow("apply without a proposal") << DemoAction([](auto& d) { d.applySplit(u"abc"_s, {}, u"shop"_s); })
                                                  << u"not_found"_s << u"предложения ещё нет"_s;
    }
    void refusals() { checkFailureRow(shippedDemo()); }

    void moves()
    {
        const MockV2 demo = shippedDemo();
        // New ids take the next value of the serial, so starting from 4 makes the new session
        // "session-5".
        setSerial(demo, 4);
        const V2::SessionMove move = demo.moveSession(u"abc"_s);
        QCOMPARE(move.toSessionId, std::optional<QString>(u"session-5"_s));
        // This session belongs to no feature, so the summary goes to a task file named after the
        // session id. movesOfAFeaturesSessions() covers the other target.
        QCOMPARE(move.target, (V2::MoveTarget{V2::MoveTarget::Kind::task, u"tasks/abc.md"_s, {}, {}}));
        QCOMPARE(move.summary, std::optional<QString>(u"Записал итог в файл задачи"_s));
        QCOMPARE(move.addedK, 1.2);
        // The amount before the move is the same 109 that the seed of "abc" gives in seeds().
        QCOMPARE(move.fromK, 109.0);
        QCOMPARE(move.state, V2::SessionMoveState::moved);
        QCOMPARE(move.startedAt, u"2026-10-18T09:41:07Z"_s);
        // The move is complete as soon as the call returns, and the demo's clock is fixed, so
        // start and finish carry the same stamp.
        QCOMPARE(move.finishedAt, std::optional<QString>(move.startedAt));
        // Moving a session twice gives back the first move. The serial staying at 5 proves that
        // the second call created no further session.
        QCOMPARE(demo.moveSession(u"abc"_s), move);
        QCOMPARE(serialOf(demo), 5);
        QCOMPARE(demo.sessionMove(u"abc"_s), move);
        // The link is visible from both ends: the old session names its successor and carries the
        // move, the new one names its origin.
        const V2::SessionMemory from = demo.sessionMemory(u"abc"_s);
        QCOMPARE(from.movedTo, std::optional<QString>(u"session-5"_s));
        QCOMPARE(from.move, std::optional(move));
        QCOMPARE(demo.sessionMemory(u"session-5"_s).movedFrom, std::optional<QString>(u"abc"_s));
    }

    // Both the lead session and the session of a single task lead to the card of their feature, so
    // the target names the feature and its file, and the summary has the wording for a card.
    void movesOfAFeaturesSessions_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("feature");
        QTest::newRow("the lead session") << u"lead-f-menu"_s << u"f-menu"_s;
        QTest::newRow("a task's session") << u"s-zuvex-lists"_s << u"f-lists"_s;
    }
    void movesOfAFeaturesSessions()
    {
        QFETCH(QString, session);
        QFETCH(QString, feature);
        const V2::SessionMove move = shippedDemo().moveSession(session);
        QCOMPARE(
            move.target,
            (V2::MoveTarget{V2::MoveTarget::Kind::feature, u".zuvex/features/"_s + feature + u".md"_s, feature, {}}));
        QCOMPARE(move.summary, std::optional<QString>(u"Записал в карточку решения и что осталось"_s));
    }

    void breakdown_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<double>("total");
        QTest::addColumn<std::optional<double>>("measured");
        QTest::newRow("since the last compaction") << false << 109.0 << std::optional<double>(109.0);
        // The whole session is counted as 2.6 times the current amount: 109 * 2.6 = 283.4. Only
        // the current amount counts as measured, so this row expects no measured value.
        QTest::newRow("the whole session") << true << 283.4 << std::optional<double>();
    }
    void breakdown()
    {
        QFETCH(bool, all);
        QFETCH(double, total);
        QFETCH(std::optional<double>, measured);
        const V2::SessionBreakdown b = shippedDemo().sessionBreakdown(u"abc"_s, all);
        QCOMPARE(b.totalK, total);
        QCOMPARE(b.measuredK, measured);
        QCOMPARE(b.compacted, all);
        QCOMPARE(b.scope, all ? V2::SessionBreakdown::Scope::all : V2::SessionBreakdown::Scope::sinceCompact);
        QCOMPARE(b.parts.size(), 7);
        QCOMPARE(b.topics.size(), 3);
        QCOMPARE(b.files.size(), 1);
        // The parts are shares of the unrounded total, each rounded to one decimal. With 0.38 the
        // first part is 41.4 since the compaction (41.42) and 107.7 for the whole session
        // (107.692).
        const double raw = 109.0 * (all ? 2.6 : 1.0);
        QCOMPARE(b.parts.at(0).tokensK, std::round(raw * 0.38 * 10) / 10);
        QCOMPARE(b.parts.at(0).count, 214);
        QCOMPARE(b.parts.at(2).note, std::nullopt);
        QCOMPARE(b.parts.at(6).note, std::optional<QString>(u"CLAUDE.md, MEMORY.md"_s));
        QCOMPARE(b.topics.at(0).id, u"t1"_s);
        QCOMPARE(b.topics.at(1).files.size(), 2);
        QVERIFY(b.topics.at(2).files.isEmpty());
        // The listed file is one that the first topic refers to, so the two lists must agree on
        // its path.
        QCOMPARE(b.files.at(0).path, b.topics.at(0).files.at(0));
        QCOMPARE(b.files.at(0).tokensK, std::round(raw * 0.08 * 10) / 10);
    }

    void splits()
    {
        const MockV2 demo = shippedDemo();
        const V2::SplitProposal first = demo.splitSession(u"abc"_s);
        const V2::SplitProposal second = demo.splitSession(u"abc"_s);
        // A new proposal gets its own id and replaces the stored one, so later calls for this
        // session work on the second.
        QVERIFY(first.id != second.id);
        QCOMPARE(demo.splitProposal(u"abc"_s), second);
        QCOMPARE(second.projectId, std::nullopt);
        QCOMPARE(second.engine, V2::SplitProposal::Engine::fallback);
        QCOMPARE(second.items.size(), 2);
        QCOMPARE(second.items.at(0).title, u"Сделать вход по токену"_s);
        QCOMPARE(second.items.at(0).existingFeatureId, std::nullopt);
        QCOMPARE(second.items.at(1).kind, V2::SplitItemKind::todo);
        // The session has no project and the request names none, so there is nowhere to put the
        // results. The refusal leaves the proposal usable, which the next apply relies on.
        const auto refused = apiErrorOf([&] { demo.applySplit(u"abc"_s, choose({{u"s1", true}}), std::nullopt); });
        QVERIFY(refused);
        QCOMPARE(refused->message, std::optional<QString>(u"у разговора нет проекта — нужен projectId"_s));

        // s1 in, s2 out: one new feature.
        const V2::SplitProposal applied = demo.applySplit(u"abc"_s, choose({{u"s1", true}, {u"s2", false}}), u"shop"_s);
        QCOMPARE(applied.projectId, std::optional<QString>(u"shop"_s));
        QCOMPARE(applied.appliedAt, std::optional<QString>(u"2026-10-18T09:41:07Z"_s));
        QCOMPARE(applied.items.at(0).state, V2::SplitItemState::created);
        QCOMPARE(applied.items.at(1).state, V2::SplitItemState::skipped);
        // The result id of a created item leads to the real feature, whose card already holds the
        // decision from the proposal.
        const V2::Feature made = demo.feature(*applied.items.at(0).resultId);
        QCOMPARE(made.title, u"Сделать вход по токену"_s);
        QCOMPARE(made.card.decided, QList<QString>{u"Вход по токену устройства"_s});
        QCOMPARE(demo.splitProposal(u"abc"_s), applied);

        // Again with s2: the to-do; s1 and its feature are left alone.
        const qsizetype features = demo.features({}, {}).features.size();
        // No project is passed this time: the proposal remembers "shop" from the first apply. An
        // item once created is not made again, while a skipped one can still be taken later.
        const V2::SplitProposal again = demo.applySplit(u"abc"_s, choose({{u"s1", true}, {u"s2", true}}), {});
        QCOMPARE(demo.features({}, {}).features.size(), features);
        QCOMPARE(again.items.at(0), applied.items.at(0));
        QCOMPARE(again.items.at(1).state, V2::SplitItemState::created);
        const V2::Todo todo = demo.todo(*again.items.at(1).resultId);
        QCOMPARE(todo.place, V2::TodoPlace::shelf);
        QCOMPARE(todo.leftSummary, std::optional<QString>(u"Проверить на телефоне"_s));
        QCOMPARE(todo.source.kind, V2::TodoSource::Kind::chat);
        QCOMPARE(todo.source.sessionId, std::optional<QString>(u"abc"_s));
        QCOMPARE(todo.projectId, u"shop"_s);
    }

    void aSplitAskedAsAToDo()
    {
        const MockV2 demo = shippedDemo();
        demo.splitSession(u"abc"_s);
        auto items = choose({{u"s1", true}});
        // The request may turn a proposed feature into a to-do. The answer still shows the
        // proposed kind, feature, and only the prefix of the result id, checked at the end, tells
        // that a to-do was made.
        items[0].kind = V2::SplitItemKind::todo;
        const V2::SplitProposal p = demo.applySplit(u"abc"_s, items, u"shop"_s);
        QCOMPARE(p.items.at(0).kind, V2::SplitItemKind::feature);
        QCOMPARE(p.items.at(0).state, V2::SplitItemState::created);
        QCOMPARE(p.items.at(0).title, u"Сделать вход по токену"_s);
        // An empty title is a title: the to-do's check refuses it, the proposal stays as it was.
        items[0].title = QString();
        // A new session is used here because s1 of "abc" is already created and would not be
        // processed again.
        const auto refused = apiErrorOf([&] {
            demo.splitSession(u"def"_s);
            demo.applySplit(u"def"_s, items, u"shop"_s);
        });
        QVERIFY(refused);
        QCOMPARE(refused->message, std::optional<QString>(u"нужно название"_s));
        QCOMPARE(demo.splitProposal(u"def"_s).items.at(0).state, V2::SplitItemState::proposed);
        QVERIFY(p.items.at(0).resultId->startsWith(u"todo-"_s));
    }

    void aSplitOfAFeaturesSession()
    {
        const MockV2 demo = shippedDemo();
        const V2::SplitProposal p = demo.splitSession(u"lead-f-menu"_s);
        QCOMPARE(p.projectId, std::optional<QString>(u"shop"_s));
        QCOMPARE(p.items.at(0).existingFeatureId, std::optional<QString>(u"f-menu"_s));
        // Read before the apply, so that the last check can show that exactly one decision was
        // added at the end and the earlier ones were kept.
        const QList<QString> decided = demo.feature(u"f-menu"_s).card.decided;
        // The project may be left out because the proposal took it from the session's feature. As
        // the item points to an existing feature, applying updates that feature and creates no new
        // one.
        const V2::SplitProposal applied = demo.applySplit(u"lead-f-menu"_s, choose({{u"s1", true}}), {});
        QCOMPARE(applied.items.at(0).state, V2::SplitItemState::updated);
        QCOMPARE(applied.items.at(0).resultId, std::optional<QString>(u"f-menu"_s));
        QCOMPARE(demo.feature(u"f-menu"_s).card.decided, decided + QList<QString>{u"Вход по токену устройства"_s});
    }

    void aFailedApplyKeepsTheProposal()
    {
        const MockV2 demo = shippedDemo();
        const V2::SplitProposal p = demo.splitSession(u"abc"_s);
        // The project is unknown, and the check must come before anything is stored: the proposal
        // afterwards equals the one before in all its fields, not just in the item states.
        const auto refused = apiErrorOf([&] { demo.applySplit(u"abc"_s, choose({{u"s1", true}}), u"nope"_s); });
        QVERIFY(refused);
        QCOMPARE(refused->message, std::optional<QString>(u"проект не найден"_s));
        QCOMPARE(demo.splitProposal(u"abc"_s), p);
    }
};

// No GUI application is created, so the test runs without a display. The class is declared in this
// .cpp, which is why the moc output is included below; without it the meta-object code would be
// missing at link time.
QTEST_GUILESS_MAIN(TestMockV2Sessions)
#include "tst_mock_v2_sessions.moc"
