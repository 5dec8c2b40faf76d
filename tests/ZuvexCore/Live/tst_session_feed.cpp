/*
 * Plays scripted relay events and live deltas into a SessionFeed and checks what it builds from
 * them: rows, sub-agent runs, pending requests, kept counters, context fill and the signals that
 * report each change. Most tests feed JSON scripts through play(), which turns each step into an
 * event or a delta, and compare describe() lines with the expected rows. Several take their
 * scripts or values from a data table, each entry starting from a new feed or value. Event order
 * matters throughout, because the feed keeps a cursor at the last sequence number and drops what
 * is not above it. The last two tests run a longer chat, one read from a recorded file and one
 * fetched from a local test server.
 */
#include "ZuvexCore/Live/SessionFeed.h"

#include "ZuvexCore/Relay/RelayAPI.h"

#include "support/TestSupport.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QCoroTask>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QSet>
#include <QTimeZone>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// A fixed clock for live rows, which carry no event time of their own; liveRowsKeepTheirId() hands
// it to the feed so that a row's date can be compared exactly.
const QDateTime fixedNow = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());

// Takes a double because the times in scripts and data tables are JSON-like numbers; the cast
// drops a fraction of a millisecond. Giving UTC here keeps the expected dates apart from the time
// zone of the machine.
QDateTime at(double ms)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), QTimeZone::utc());
}

// Takes the object by value, since the defaults are written into it before decoding. With no "ts",
// an event of seq 3 gets 3000, so a test can expect at(3000) without spelling it out; with no
// "seq" either, toInteger() gives 0 and the time is 0.
RelayEvent makeEvent(QJsonObject object)
{
    // Scripts leave the time out unless it matters: one second per sequence number.
    if (!object.contains(u"ts"_s))
        object.insert(u"ts"_s, double(object.value(u"seq"_s).toInteger()) * 1000.0);
    if (!object.contains(u"payload"_s))
        object.insert(u"payload"_s, QJsonObject());
    return json::decode<RelayEvent>(object);
}

// JSON that is not an object ends up as an event holding only the defaults, because toObject()
// returns an empty object for it.
RelayEvent makeEvent(const QByteArray& text)
{
    return makeEvent(test::parseJson(text).toObject());
}

// A script is a JSON array of events ({"seq", "type", "payload"}) and live deltas
// ({"delta": text} or {"think": text}), played in order.
void play(SessionFeed& feed, const QByteArray& script)
{
    const QJsonValue steps = test::parseJson(script);
    // QVERIFY2 returns from play() alone: the calling test is marked as failed but may carry on
    // with its own checks, which can then fail as well. The script is printed to show which one
    // was malformed.
    QVERIFY2(steps.isArray(), script.constData());
    for (const QJsonValue& step : steps.toArray()) {
        const QJsonObject object = step.toObject();
        // The presence of a key picks the path, so a step with "delta" or "think" is not read as
        // an event even if it had a "seq". Deltas bypass makeEvent() and carry no sequence number,
        // so they do not move the cursor.
        if (object.contains(u"delta"_s))
            feed.appendTextDelta(object.value(u"delta"_s).toString());
        else if (object.contains(u"think"_s))
            feed.appendThinkingDelta(object.value(u"think"_s).toString());
        else
            feed.apply(makeEvent(object));
    }
}

// One line per row: id, kind, text and "*" while streaming; tool rows show their output or "?".
QString describe(const FeedRow& row)
{
    switch (row.kind()) {
    case FeedRow::Kind::user: {
        const auto* user = row.as<FeedRow::User>();
        // An event of seq 1 with an author reads "e1 user Привет @olga". With no text the line
        // keeps its trailing blank, "e2 user ", and the expected lists have to spell that blank
        // too.
        return user->id + u" user "_s + user->text + (user->author ? u" @"_s + *user->author : QString());
    }
    case FeedRow::Kind::assistant: {
        const auto* text = row.as<FeedRow::Assistant>();
        return text->id + u" text "_s + text->text + (text->isStreaming ? u"*"_s : QString());
    }
    case FeedRow::Kind::thinking: {
        const auto* text = row.as<FeedRow::Thinking>();
        return text->id + u" think "_s + text->text + (text->isStreaming ? u"*"_s : QString());
    }
    case FeedRow::Kind::tool: {
        const auto* tool = row.as<ToolRow>();
        // Tells a call that has no output yet from one whose output is empty: the first ends in
        // "?", the second in a bare "=". A failed call with empty output therefore reads "t1 tool
        // Read = !".
        return tool->id + u" tool "_s + tool->name + u' ' + (tool->output ? u'=' + *tool->output : u"?"_s)
               + (tool->isError ? u" !"_s : QString()) + (tool->isNested ? u" nested"_s : QString());
    }
    case FeedRow::Kind::result:
        return row.id() + u" result "_s + row.as<FeedRow::Result>()->text;
    case FeedRow::Kind::error:
        return row.id() + u" error "_s + row.as<FeedRow::Error>()->text;
    }
    // Reached only for a kind that has no case above. The switch has no default label, so
    // compilers can warn when a new kind is added.
    return {};
}

// Keeps the order of the rows, so comparing the result with a list checks the order and the number
// of rows along with their text.
QStringList describe(const QList<FeedRow>& rows)
{
    QStringList lines;
    for (const FeedRow& row : rows)
        lines.append(describe(row));
    return lines;
}

// Leaves the duration, the end date and the report as a new run has them, so a test sets only the
// field it is about.
SubagentRun runWith(SubagentRun::Status status, double startedMs, double lastMs)
{
    SubagentRun run;
    run.id = u"a"_s;
    run.status = status;
    run.startedAt = at(startedMs);
    run.lastActivity = at(lastMs);
    return run;
}

// The counts the feed keeps, computed the long way from its rows.
struct Counts
{
    // Rows at the top level that still wait for something: tool calls without an output, other
    // than sub-agent calls, and text that is still streaming. Thinking rows are not part of it.
    qsizetype hanging = 0;
    // Streaming text rows at any level, so a nested one counts here but not as hanging.
    qsizetype streaming = 0;
    // Distinct ids, sorted before comparing. An id stands here once even when two rows of it are
    // pending, because the feed answers per id.
    QStringList pendingTools;
    QStringList running;
    // Compares every field, so one == covers all the counters at once.
    bool operator==(const Counts&) const = default;
};

QDebug operator<<(QDebug d, const Counts& c)
{
    return d << "hanging" << c.hanging << "streaming" << c.streaming << c.pendingTools << c.running;
}

// The slow reference for countedByFeed(): it uses nothing but rows(), rowParent() and agents(), so
// a counter that the feed forgets to raise or lower shows up as a difference.
Counts countedByWalking(const SessionFeed& feed)
{
    Counts c;
    for (const FeedRow& row : feed.rows()) {
        // Being listed in rowParent() is what makes a row a child, whether or not the parent names
        // a known run. The lookup goes by id, so two rows with the same id are both top level or
        // both children.
        const bool top = !feed.rowParent().contains(row.id());
        // A finished tool row fails this condition and goes on to the next branch, where as()
        // gives null because a row holds one case at a time, so it is counted nowhere.
        if (const ToolRow* tool = row.as<ToolRow>(); tool && tool->isPending()) {
            // Only the id list is freed of duplicates. Two pending top-level rows of one id add a
            // single entry here but two to the hanging count below.
            if (!c.pendingTools.contains(tool->id))
                c.pendingTools.append(tool->id);
            if (top && !isAgentTool(tool->name))
                ++c.hanging;
        } else if (const auto* text = row.as<FeedRow::Assistant>(); text && text->isStreaming) {
            ++c.streaming;
            if (top)
                ++c.hanging;
        }
    }
    for (const SubagentRun& run : feed.agents())
        if (run.status == SubagentRun::Status::running)
            c.running.append(run.id);
    // This list grew in row order and the one in countedByFeed() in the order of its ids, so both
    // are sorted to be comparable.
    c.pendingTools.sort();
    return c;
}

// The feed can only be asked about one tool id at a time, so ids must name each call a script may
// leave pending. An id missing from it would be found by the walk but not here, and the comparison
// would fail.
Counts countedByFeed(const SessionFeed& feed, const QStringList& ids)
{
    Counts c;
    c.hanging = feed.hangingRowCount();
    c.streaming = feed.streamingRowCount();
    for (const QString& id : ids)
        if (feed.hasPendingToolRow(id))
            c.pendingTools.append(id);
    for (const SubagentRun& run : feed.agents())
        if (run.status == SubagentRun::Status::running)
            c.running.append(run.id);
    c.pendingTools.sort();
    return c;
}

// The blocks of every text in a JSON value, keys included.
void textBlocks(const JSONValue& value, QSet<const QChar*>& blocks)
{
    // A QString shares its characters between copies, so the address of the data tells whether two
    // strings use the same block. Empty strings are left out because unrelated ones may point to
    // the same static terminator and would look shared.
    if (const QString* text = value.asString(); text && !text->isEmpty())
        blocks.insert(text->constData());
    if (const JSONObject* object = value.asObject()) {
        for (auto it = object->begin(); it != object->end(); ++it) {
            blocks.insert(it.key().constData());
            textBlocks(it.value(), blocks);
        }
    }
    if (const JSONValue::Array* array = value.asArray())
        for (const JSONValue& element : *array)
            textBlocks(element, blocks);
}

// Every text the feed holds, each named by where it is held.
QList<std::pair<QString, QString>> heldTexts(const SessionFeed& feed)
{
    // Holds QString copies, which is enough for the purpose: a copy shares the block of its
    // source, so constData() of an entry is still the address the feed holds.
    QList<std::pair<QString, QString>> texts;
    const auto add = [&](const QString& place, const QString& text) { texts.append({place, text}); };
    // An absent text has no block to compare, so it gets no entry.
    const auto addOptional = [&](const QString& place, const std::optional<QString>& text) {
        if (text)
            add(place, *text);
    };
    // A lambda cannot name itself inside its own initializer, so it receives itself as self to
    // walk nested objects. The return type must be written out, as it could not be deduced while
    // the body calls self. Places grow with the path, for example "row toolu_2 input.pattern".
    const auto addJson = [&](const QString& place, const JSONValue& value, const auto& self) -> void {
        if (const QString* text = value.asString())
            add(place, *text);
        if (const JSONObject* object = value.asObject()) {
            for (auto it = object->begin(); it != object->end(); ++it) {
                add(place + u" key"_s, it.key());
                self(place + u'.' + it.key(), it.value(), self);
            }
        }
    };
    const auto addDisplay = [&](const QString& place, const std::optional<ToolDisplay>& display) {
        if (display) {
            add(place + u" title"_s, display->title);
            add(place + u" subtitle"_s, display->subtitle);
        }
    };
    for (const FeedRow& row : feed.rows()) {
        const QString place = u"row "_s + row.id();
        add(place + u" id"_s, row.id());
        if (const auto* user = row.as<FeedRow::User>()) {
            add(place, user->text);
            addOptional(place + u" author"_s, user->author);
        } else if (const auto* text = row.as<FeedRow::Assistant>()) {
            add(place, text->text);
        } else if (const auto* thinking = row.as<FeedRow::Thinking>()) {
            add(place, thinking->text);
        } else if (const auto* result = row.as<FeedRow::Result>()) {
            add(place, result->text);
        } else if (const auto* error = row.as<FeedRow::Error>()) {
            add(place, error->text);
        } else if (const ToolRow* tool = row.as<ToolRow>()) {
            // The output gets no entry: it is kept as UTF-8 bytes, as eventFieldsAndDates()
            // checks, and those cannot share a block with a QString of the page.
            add(place + u" name"_s, tool->name);
            addDisplay(place, tool->display);
            addJson(place + u" input"_s, tool->input, addJson);
        }
    }
    for (const SubagentRun& run : feed.agents()) {
        const QString place = u"run "_s + run.id;
        add(place + u" id"_s, run.id);
        addOptional(place + u" parent"_s, run.parentId);
        add(place + u" title"_s, run.title);
        addOptional(place + u" type"_s, run.agentType);
        add(place + u" prompt"_s, run.prompt);
        addOptional(place + u" last tool"_s, run.lastTool);
        addOptional(place + u" summary"_s, run.summary);
        addOptional(place + u" model"_s, run.model);
        addOptional(place + u" report"_s, run.report);
    }
    for (const PendingPermission& permission : feed.pendingPermissions()) {
        const QString place = u"permission "_s + permission.requestId;
        add(place + u" id"_s, permission.requestId);
        add(place + u" tool"_s, permission.toolName);
        addDisplay(place, permission.display);
        addJson(place + u" input"_s, permission.input, addJson);
    }
    // Both sides of the map are texts the feed holds on to, and either could have been taken over
    // from an event, so the key and the value are listed separately.
    for (auto it = feed.taskAgent().begin(); it != feed.taskAgent().end(); ++it) {
        add(u"task "_s + it.key(), it.key());
        add(u"task "_s + it.key() + u" run"_s, it.value());
    }
    for (auto it = feed.rowParent().begin(); it != feed.rowParent().end(); ++it) {
        add(u"parent of "_s + it.key(), it.key());
        add(u"parent of "_s + it.key() + u" value"_s, it.value());
    }
    // Only the keys are texts; the values of this index and the next are positions in rows() and
    // agents().
    for (auto it = feed.toolIndex().begin(); it != feed.toolIndex().end(); ++it)
        add(u"tool index "_s + it.key(), it.key());
    for (auto it = feed.agentIndex().begin(); it != feed.agentIndex().end(); ++it)
        add(u"agent index "_s + it.key(), it.key());
    return texts;
}

} // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data fills the table for the slot
// of the same name without it, which then runs once for each entry. The class has no fields, so
// nothing passes from one test to the next and each can be run alone.
class TestSessionFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyFeed();
    void reducer_data();
    void reducer();
    void eventFieldsAndDates();
    void toolRowCopiesAreIndependent();
    void toolResultsLeaveEarlierCopiesAlone();
    void keepsNoTextOfTheDecodedPage();
    void liveRowsKeepTheirId();
    void repeatedEventsChangeNothing();
    void hangingRows();
    void keptCountsFollowEveryStep_data();
    void keptCountsFollowEveryStep();
    void pendingRequests_data();
    void pendingRequests();
    void subagentTitles_data();
    void subagentTitles();
    void subagentLifecycle_data();
    void subagentLifecycle();
    void nestedRunsAndSteps();
    void taskProgress();
    void subagentReport_data();
    void subagentReport();
    void statusWords_data();
    void statusWords();
    void staleAndElapsed_data();
    void staleAndElapsed();
    void contextFill_data();
    void contextFill();
    void contextPercent_data();
    void contextPercent();
    void deltaReportsOneRow();
    void eventSignals();
    void heldStateIsAnnouncedOnceItEnds();
    void assignReportsDifferences();
    void copiesAreIndependent();
    void recordedChat();
    void scriptedChatOverTheWire();
};

// Unknown ids get empty answers from a new feed. The cursor starts at 0, which lets an event of
// seq 1 pass the check against events already seen.
void TestSessionFeed::emptyFeed()
{
    SessionFeed feed;
    QVERIFY(feed.rows().isEmpty());
    QVERIFY(feed.topLevelRows().isEmpty());
    QVERIFY(feed.childRows(u"x"_s).isEmpty());
    QCOMPARE(feed.hangingRowCount(), 0);
    QVERIFY(!feed.agent(u"x"_s));
    QCOMPARE(feed.cursor(), 0);
    QCOMPARE(feed.state(), SessionState::idle);
    QVERIFY(!feed.context());
}

// Rows are given as describe() prints them. An event row is named "e" plus its seq, a tool row by
// its toolUseId. A live row's id joins the cursor and the number of rows before it at the moment
// it starts: live-text-1-2 began at cursor 1 after two rows.
void TestSessionFeed::reducer_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<SessionState>("state");

    // A user message makes a row even without text, and it does not set the agent running: the
    // state stays idle.
    QTest::newRow("user, author, parent ignored")
        << R"([{"seq":1,"type":"user","payload":{"text":"Привет","author":"olga","parentToolUseId":"t9"}},
               {"seq":2,"type":"user","payload":{}}])"_ba
        << QStringList{u"e1 user Привет @olga"_s, u"e2 user "_s} << SessionState::idle;
    // Both deltas grow one row, started at cursor 1 after one row. The text event overwrites
    // "Hello" with "Hello!" in that row and keeps its id, so there is no e2. The running state
    // comes from the deltas, since a text event alone leaves the feed idle, as the next entry
    // shows.
    QTest::newRow("deltas replaced by the final text")
        << R"([{"seq":1,"type":"user","payload":{"text":"hi"}},{"delta":"Hel"},{"delta":"lo"},
               {"seq":2,"type":"text","payload":{"text":"Hello!"}}])"_ba
        << QStringList{u"e1 user hi"_s, u"live-text-1-1 text Hello!"_s} << SessionState::running;
    QTest::newRow("text without a live row")
        << R"([{"seq":4,"type":"text","payload":{"text":"ok"}}])"_ba << QStringList{u"e4 text ok"_s}
        << SessionState::idle;
    // The tool call closes the live row as it stands. The text event then has no live row to take
    // over, so it adds e2, although the words are the same.
    QTest::newRow("tool call ends the live row, later text appends")
        << R"([{"delta":"typed"},{"seq":1,"type":"tool_use","payload":{"toolUseId":"t1","name":"Bash"}},
               {"seq":2,"type":"text","payload":{"text":"typed"}}])"_ba
        << QStringList{u"live-text-0-0 text typed"_s, u"t1 tool Bash ?"_s, u"e2 text typed"_s}
        << SessionState::running;
    // Text and thinking stream into separate rows: "m" still joins "hm" after a text row has
    // started in between. The text event closes its own row, while the thinking row keeps its "*".
    QTest::newRow("text event ends only the text row")
        << R"([{"think":"hm"},{"delta":"a"},{"think":"m"},{"seq":1,"type":"text","payload":{"text":"A"}}])"_ba
        << QStringList{u"live-think-0-0 think hmm*"_s, u"live-text-0-1 text A"_s} << SessionState::running;
    QTest::newRow("thinking event replaces the live thinking row")
        << R"([{"think":"x"},{"seq":3,"type":"thinking","payload":{"text":"xy"}}])"_ba
        << QStringList{u"live-think-0-0 think xy"_s} << SessionState::running;
    // An empty delta neither starts a row nor turns the state to running.
    QTest::newRow("empty delta changes nothing") << R"([{"delta":""},{"think":""}])"_ba << QStringList{}
                                                 << SessionState::idle;
    // The result closes the row of "a" and makes the feed idle. The next delta therefore starts a
    // new row, at cursor 1 after two rows, and sets the state back to running.
    QTest::newRow("delta after the live row ended starts another")
        << R"([{"delta":"a"},{"seq":1,"type":"result","payload":{}},{"delta":"b"}])"_ba
        << QStringList{u"live-text-0-0 text a"_s, u"e1 result "_s, u"live-text-1-2 text b*"_s}
        << SessionState::running;
    // An output that arrives before its call is not kept for later, so the call starts out
    // pending.
    QTest::newRow("result before tool call is dropped")
        << R"([{"seq":1,"type":"tool_result","payload":{"toolUseId":"t1","content":"early"}},
               {"seq":2,"type":"tool_use","payload":{"toolUseId":"t1","name":"Read"}}])"_ba
        << QStringList{u"t1 tool Read ?"_s} << SessionState::idle;
    // A missing content still ends the call, with an empty output, and the number 1 is read as a
    // true isError. That gives "=" with nothing after it, followed by " !".
    QTest::newRow("result without content leaves an empty output")
        << R"([{"seq":1,"type":"tool_use","payload":{"toolUseId":"t1","name":"Read"}},
               {"seq":2,"type":"tool_result","payload":{"toolUseId":"t1","isError":1}}])"_ba
        << QStringList{u"t1 tool Read = !"_s} << SessionState::idle;
    // An array of strings is joined with line breaks. The call has no name, which explains the two
    // blanks after "tool".
    QTest::newRow("structured content shown as text")
        << R"([{"seq":1,"type":"tool_use","payload":{"toolUseId":"t1"}},
               {"seq":2,"type":"tool_result","payload":{"toolUseId":"t1","content":["a","b"],"isError":false}}])"_ba
        << QStringList{u"t1 tool  =a\nb"_s} << SessionState::idle;
    // The rows are not merged by id. The index points to the newer one, so the result fills that
    // row and the first stays at "?".
    QTest::newRow("repeated tool call makes a second row, result goes to the newer")
        << R"([{"seq":1,"type":"tool_use","payload":{"toolUseId":"t1","name":"Bash"}},
               {"seq":2,"type":"tool_use","payload":{"toolUseId":"t1","name":"Bash"}},
               {"seq":3,"type":"tool_result","payload":{"toolUseId":"t1","content":"done"}}])"_ba
        << QStringList{u"t1 tool Bash ?"_s, u"t1 tool Bash =done"_s} << SessionState::idle;
    // The events add no rows and the two requests do not turn the state to waitingPermission, but
    // by the end the live row is closed: its line has no "*".
    QTest::newRow("events without their ids make no rows")
        << R"([{"delta":"a"},{"seq":1,"type":"tool_use","payload":{"name":"Bash"}},
               {"seq":2,"type":"tool_result","payload":{"content":"x"}},
               {"seq":3,"type":"permission_request","payload":{"name":"Bash"}},
               {"seq":4,"type":"question","payload":{"questions":[]}}])"_ba
        << QStringList{u"live-text-0-0 text a"_s} << SessionState::running;
    // An error with empty text gets a default wording, while a result with no text stays empty.
    QTest::newRow("error without text, result without text")
        << R"([{"seq":1,"type":"result","payload":{}},{"seq":2,"type":"error","payload":{"text":""}}])"_ba
        << QStringList{u"e1 result "_s, u"e2 error Ошибка"_s} << SessionState::error;
    // The last event decides the state: the error state does not outlive a following result.
    QTest::newRow("error text, then a result makes the agent idle")
        << R"([{"seq":1,"type":"error","payload":{"text":"сбой"}},{"seq":2,"type":"result","payload":{"text":"конец"}}])"_ba
        << QStringList{u"e1 error сбой"_s, u"e2 result конец"_s} << SessionState::idle;
    // A number becomes its digits, but an object is not written out as text and leaves the row
    // empty.
    QTest::newRow("numbers read as text")
        << R"([{"seq":1,"type":"user","payload":{"text":42}},{"seq":2,"type":"text","payload":{"text":{"a":1}}}])"_ba
        << QStringList{u"e1 user 42"_s, u"e2 text "_s} << SessionState::idle;
    QTest::newRow("raw and unknown make no rows")
        << R"([{"seq":1,"type":"raw","payload":{"text":"x"}},{"seq":2,"type":"something_new","payload":{}}])"_ba
        << QStringList{} << SessionState::idle;
    // The first event may start at any seq. After 5 the repeated 5 and the older 3 are dropped
    // whatever they contain, and 6 passes.
    QTest::newRow("late and repeated events are dropped")
        << R"([{"seq":5,"type":"user","payload":{"text":"a"}},{"seq":5,"type":"user","payload":{"text":"b"}},
               {"seq":3,"type":"user","payload":{"text":"c"}},{"seq":6,"type":"user","payload":{"text":"d"}}])"_ba
        << QStringList{u"e5 user a"_s, u"e6 user d"_s} << SessionState::idle;
}

void TestSessionFeed::reducer()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, rows);
    QFETCH(SessionState, state);

    SessionFeed feed;
    play(feed, script);
    QCOMPARE(describe(feed.rows()), rows);
    QCOMPARE(feed.state(), state);
    // Every index names a tool row with its key as id.
    for (auto it = feed.toolIndex().cbegin(); it != feed.toolIndex().cend(); ++it) {
        // Checked before the row is read, because a position past the end would make the next
        // lines read outside the list.
        QVERIFY(*it < feed.rows().size());
        QCOMPARE(feed.rows()[*it].kind(), FeedRow::Kind::tool);
        QCOMPARE(feed.rows()[*it].id(), it.key());
    }
}

void TestSessionFeed::eventFieldsAndDates()
{
    SessionFeed feed;
    // Numbers are accepted as strings as well: "1" for removed lines, "12.5" for the duration and
    // "0.25" for the cost. The times are given here, so the dates expected below must come from
    // "ts" and not from the one second per seq default.
    play(feed, R"([
        {"seq":1,"ts":1700000000250,"type":"tool_use","payload":{"toolUseId":"t1","name":"Edit",
          "display":{"kind":"edit","title":"Правка","subtitle":"main.cpp"},
          "input":{"file":"main.cpp"},"edit":{"added":3,"removed":"1"}}},
        {"seq":2,"ts":1700000001000,"type":"tool_result","payload":{"toolUseId":"t1","content":"ok","durationMs":"12.5"}},
        {"seq":3,"ts":1700000002000,"type":"result","payload":{"text":"Готово","costUsd":"0.25",
          "tokens":{"total":1234},"durationMs":5000}}
    ])"_ba);
    // Three events make two rows, since the tool result fills in the row of its call. The chat's
    // result is therefore at position 1.
    QCOMPARE(feed.rows().size(), 2);
    const ToolRow* tool = feed.rows()[0].as<ToolRow>();
    QVERIFY(tool);
    QCOMPARE(tool->date, at(1700000000250));
    QCOMPARE(tool->display, (ToolDisplay{ToolKind::edit, u"Правка"_s, u"main.cpp"_s}));
    QCOMPARE(tool->input, json::decode<JSONValue>(test::parseJson(R"({"file":"main.cpp"})")));
    QCOMPARE(tool->added, 3);
    QCOMPARE(tool->removed, 1);
    QCOMPARE(tool->output, u"ok"_s);
    QCOMPARE(tool->durationMs, 12.5);
    QVERIFY(!tool->isNested);

    const FeedRow::Result* result = feed.rows()[1].as<FeedRow::Result>();
    QVERIFY(result);
    // Compares the whole row at once; the id comes from seq 3 and the token figure from the
    // "total" inside "tokens".
    QCOMPARE(*result, (FeedRow::Result{u"e3"_s, u"Готово"_s, at(1700000002000), 0.25, 1234, 5000.0}));
    QCOMPARE(feed.cursor(), 3);

    // A later result without a duration clears the earlier one; a missing edit half gives neither.
    feed.apply(makeEvent(R"({"seq":4,"type":"tool_result","payload":{"toolUseId":"t1","content":"again"}})"));
    QVERIFY(!feed.rows()[0].as<ToolRow>()->durationMs);
    feed.apply(makeEvent(R"({"seq":5,"type":"tool_use","payload":{"toolUseId":"t2","edit":{"added":3}}})"));
    QVERIFY(!feed.rows()[2].as<ToolRow>()->added);
    // A call announced without an input holds a null value, not an empty object.
    QVERIFY(feed.rows()[2].as<ToolRow>()->input.isNull());

    // Dates are plain UTC moments; an output of any script reads back as it came.
    QCOMPARE(feed.rows()[0].date().timeSpec(), Qt::UTC);
    // Mixes letters outside ASCII, a symbol, an emoji that takes two UTF-16 units, a line break
    // and a tab. The size compared below counts UTF-16 units, so the emoji must come back as its
    // pair.
    const QString mixed = u"сборка ✓ 🚀 done\n\tстрока"_s;
    // Built from a QJsonObject rather than from script text, so the line break and the tab need no
    // escaping.
    feed.apply(makeEvent(QJsonObject{{u"seq"_s, 6}, {u"type"_s, u"tool_result"_s},
                                     {u"payload"_s, QJsonObject{{u"toolUseId"_s, u"t2"_s}, {u"content"_s, mixed}}}}));
    QCOMPARE(*feed.rows()[2].as<ToolRow>()->output, mixed);
    QCOMPARE(feed.rows()[2].as<ToolRow>()->output->size(), mixed.size());
    QVERIFY(feed.rows()[2].as<ToolRow>()->output == std::optional<QString>(mixed));
    // Held as UTF-8 in a block of its own size; a broken surrogate reads back as U+FFFD.
    const QChar bad(QChar::ReplacementCharacter);
    // Each pair is an input and what it reads back as. A lone high or low surrogate turns into one
    // replacement character. In D83D D83D DE80 the first unit has no partner, but the second forms
    // the rocket with the low unit after it, so the result is one replacement character and an
    // intact emoji.
    const QList<std::pair<QString, QString>> texts{
        {mixed, mixed},
        {QString(), QString()},
        {u"a"_s + QChar(0xD83D) + u"b"_s + QChar(0xDE80), u"a"_s + bad + u"b"_s + bad},
        {u"x"_s + QChar(0xD800), u"x"_s + bad},
        {QChar(0xDE80) + u"я"_s, bad + u"я"_s},
        {u"конец 🚀"_s, u"конец 🚀"_s},
        {QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE80), bad + u"🚀"_s},
        {u"ascii only"_s, u"ascii only"_s},
    };
    for (const auto& [text, readBack] : texts) {
        const ToolOutput output(text);
        QCOMPARE(*output, readBack);
        QCOMPARE(output.utf8(), readBack.toUtf8());
        // No spare room is kept, which matters when a long chat holds many outputs. The rule
        // covers the empty text too, where both numbers are 0.
        QCOMPARE(output.utf8().capacity(), output.utf8().size());
    }
}

void TestSessionFeed::toolRowCopiesAreIndependent()
{
    ToolRow tool;
    tool.id = u"t1"_s;
    const FeedRow original(tool);
    FeedRow copy = original;
    QCOMPARE(copy, original);
    // Written through the copy only. If both rows used one ToolRow without detaching, original
    // would stop being pending here.
    copy.as<ToolRow>()->output = u"done"_s;
    QVERIFY(original.as<ToolRow>()->isPending());
    QCOMPARE(copy.as<ToolRow>()->output, u"done"_s);
    QVERIFY(!(copy == original));
    // Asking a row for a case it does not hold gives null, which lets callers use as() as the test
    // itself.
    QVERIFY(!original.as<FeedRow::User>() && !copy.as<FeedRow::Assistant>());
    QCOMPARE(copy.id(), u"t1"_s);
    // Rows hash as they compare: by case and every field.
    QCOMPARE(qHash(FeedRow(tool)), qHash(original));
    // Unequal values may share a hash in general; these few are fixed and expected to differ,
    // which shows that the output takes part in the hash.
    QVERIFY(qHash(copy) != qHash(original));
    const QDateTime when = at(1000);
    // Both rows hold the same id, text, date and flag, so only the case can tell their hashes
    // apart.
    QVERIFY(qHash(FeedRow(FeedRow::Assistant{u"x"_s, u"t"_s, when, false}))
            != qHash(FeedRow(FeedRow::Thinking{u"x"_s, u"t"_s, when, false})));
    QCOMPARE(qHash(FeedRow(FeedRow::Error{u"e1"_s, u"t"_s, when})), qHash(FeedRow(FeedRow::Error{u"e1"_s, u"t"_s, when})));
    SubagentRun run = runWith(SubagentRun::Status::running, 0, 0);
    const size_t runHash = qHash(run, 0);
    run.steps = 1;
    QVERIFY(qHash(run, 0) != runHash);
}

void TestSessionFeed::toolResultsLeaveEarlierCopiesAlone()
{
    SessionFeed feed;
    play(feed, R"([{"seq":1,"type":"tool_use","payload":{"toolUseId":"t1","name":"Bash"}}])"_ba);
    // A second holder of the list, as a view might keep one. Later events must change the feed's
    // rows and not this list.
    const QList<FeedRow> before = feed.rows();
    // Attached before squeeze(), so the count of 1 further down also shows that squeeze() reports
    // no row as replaced.
    QSignalSpy replaced(&feed, &SessionFeed::rowsReplaced);
    // Dropping the spare room after a history load keeps every row and the index to it.
    feed.squeeze();
    QCOMPARE(feed.rows(), before);
    // Finding the row again after squeeze() goes through the index by tool id, so this also checks
    // that the index survived.
    feed.apply(makeEvent(R"({"seq":2,"type":"tool_result","payload":{"toolUseId":"t1","content":"ok","durationMs":5}})"));
    QVERIFY(before[0].as<ToolRow>()->isPending());
    QCOMPARE(feed.rows()[0].as<ToolRow>()->output, u"ok"_s);
    QCOMPARE(feed.rows()[0].as<ToolRow>()->durationMs, 5.0);
    QVERIFY(!feed.hasPendingToolRow(u"t1"_s));
    QCOMPARE(replaced.size(), 1);
    // The same result again changes nothing and reports nothing; a different one does.
    feed.apply(makeEvent(R"({"seq":3,"type":"tool_result","payload":{"toolUseId":"t1","content":"ok","durationMs":5}})"));
    QCOMPARE(replaced.size(), 1);
    // Repeats the output and the duration and changes only isError, so the flag alone is enough to
    // have the row reported.
    feed.apply(makeEvent(R"({"seq":4,"type":"tool_result","payload":{"toolUseId":"t1","content":"ok","isError":true,"durationMs":5}})"));
    QCOMPARE(replaced.size(), 2);
    QVERIFY(feed.rows()[0].as<ToolRow>()->isError);
}

// A history page is decoded and freed apart from the feed (RelayAPI::decodeEventPage): a text the
// feed shared with it would keep the page's memory in use.
void TestSessionFeed::keepsNoTextOfTheDecodedPage()
{
    // The events reach the different places where the feed keeps text: user, text, thinking,
    // result, error and tool rows, two sub-agent runs with type, model, summary and report, a task
    // id and a pending permission. A new place needs an event here and an entry in heldTexts().
    const QByteArray body = R"({"lastSeq":13,"state":"waiting_permission","events":[
        {"seq":1,"ts":1000,"type":"user","payload":{"text":"Почини тест","author":"Анна"}},
        {"seq":2,"ts":2000,"type":"thinking","payload":{"text":"Смотрю, где создаётся клиент"}},
        {"seq":3,"ts":3000,"type":"text","payload":{"text":"Проверяю сборку и падающий тест: похоже, дело в порядке инициализации."}},
        {"seq":4,"ts":4000,"type":"tool_use","payload":{"toolUseId":"toolu_1","name":"Agent",
            "input":{"description":"Найти причину","subagent_type":"explore","prompt":"Найди, где создаётся клиент"}}},
        {"seq":5,"ts":5000,"type":"tool_use","payload":{"toolUseId":"toolu_2","name":"Grep","parentToolUseId":"toolu_1",
            "input":{"pattern":"client","path":["src","tests"]},"display":{"kind":"search","title":"client","subtitle":"src"}}},
        {"seq":6,"ts":6000,"type":"tool_result","payload":{"toolUseId":"toolu_2","parentToolUseId":"toolu_1","content":"src/a.cpp"}},
        {"seq":7,"ts":7000,"type":"task_progress","payload":{"taskId":"task_1","toolUseId":"toolu_1","phase":"updated",
            "lastTool":"Grep","summary":"Ищет вызовы","agentType":"explorer"}},
        {"seq":8,"ts":8000,"type":"tool_result","payload":{"toolUseId":"toolu_1","content":"Причина: клиент живёт дольше ответа.",
            "agent":{"status":"completed","model":"sonnet","agentType":"explore"}}},
        {"seq":9,"ts":9000,"type":"tool_use","payload":{"toolUseId":"toolu_3","name":"Agent","input":{"subagent_type":"review"}}},
        {"seq":10,"ts":10000,"type":"tool_result","payload":{"toolUseId":"toolu_3","isError":true,"content":"Агент не смог начать"}},
        {"seq":11,"ts":11000,"type":"result","payload":{"text":"Готово"}},
        {"seq":12,"ts":12000,"type":"error","payload":{"text":"Сбой соединения с агентом"}},
        {"seq":13,"ts":13000,"type":"permission_request","payload":{"requestId":"perm_1","name":"Edit",
            "input":{"file_path":"src/login.ts"},"display":{"kind":"edit","title":"login.ts","subtitle":"src"}}}
    ]})"_ba;
    // Must stay alive until the last comparison. The set below holds bare addresses, and if the
    // page were freed, a text of the feed could be placed at one of them and look shared.
    const RelayAPI::EventPage page = RelayAPI::decodeEventPage(body);
    QSet<const QChar*> pageBlocks;
    for (const RelayEvent& event : page.events)
        textBlocks(event.payload, pageBlocks);
    SessionFeed feed;
    for (const RelayEvent& event : page.events)
        feed.apply(event);

    // These three counts show that the script reached the runs, the permission and the task map.
    // Without them, a feed that dropped such events would pass for want of anything to compare.
    QCOMPARE(feed.agents().size(), 2);
    QCOMPARE(feed.pendingPermissions().size(), 1);
    QCOMPARE(feed.taskAgent().size(), 1);
    const QList<std::pair<QString, QString>> texts = heldTexts(feed);
    // Guards the loop below in the same way: with few or no texts gathered it would prove nothing.
    QVERIFY(texts.size() > 40);
    for (const auto& [place, text] : texts) {
        // The set may contain the static terminator of an empty key, so empty texts are skipped on
        // this side as well.
        if (!text.isEmpty())
            QVERIFY2(!pageBlocks.contains(text.constData()), qPrintable(place + u" shares the page's text "_s + text));
    }
}

void TestSessionFeed::liveRowsKeepTheirId()
{
    SessionFeed feed;
    // Replaces the feed's clock before the first delta, because a live row is dated when it
    // starts.
    feed.setNow([] { return fixedNow; });
    play(feed, R"([{"seq":17,"type":"user","payload":{"text":"q"}}])"_ba);
    // Plays seq 18 to 21 one by one. Together with seq 17 that makes five rows and a cursor of 21,
    // and the two numbers differ, so the expected id live-text-21-5 shows which is which.
    for (int i = 0; i < 4; ++i)
        play(feed, R"([{"seq":)" + QByteArray::number(18 + i) + R"(,"type":"user","payload":{}}])");
    QCOMPARE(feed.cursor(), 21);
    feed.appendTextDelta(u"ab"_s);
    feed.appendTextDelta(u"cd"_s);
    QCOMPARE(feed.streamingAssistantId(), u"live-text-21-5"_s);
    // Valid only until the next change to the feed. The check after the text event fetches the row
    // anew, as apply() may replace what this points into.
    const auto* live = feed.rows().last().as<FeedRow::Assistant>();
    QCOMPARE(*live, (FeedRow::Assistant{u"live-text-21-5"_s, u"abcd"_s, fixedNow, true}));
    QCOMPARE(feed.hangingRowCount(), 1);

    // The event turns the live row into a finished one: the count stays at 6, the id stays, and
    // the date moves from the clock to "ts". The 5000 lies before the times of earlier events and
    // is still accepted, because only the seq decides what is late.
    feed.apply(makeEvent(R"({"seq":22,"ts":5000,"type":"text","payload":{"text":"abcd"}})"));
    QCOMPARE(feed.rows().size(), 6);
    QCOMPARE(*feed.rows().last().as<FeedRow::Assistant>(), (FeedRow::Assistant{u"live-text-21-5"_s, u"abcd"_s, at(5000), false}));
    QVERIFY(!feed.streamingAssistantId());
    QCOMPARE(feed.hangingRowCount(), 0);
}

void TestSessionFeed::repeatedEventsChangeNothing()
{
    SessionFeed feed;
    play(feed, R"([{"seq":2,"type":"user","payload":{"context":{"used":10,"window":100}}}])"_ba);
    // The spies are attached after the first event, so they count only what the repeated ones
    // cause.
    QSignalSpy appended(&feed, &SessionFeed::rowsAppended);
    QSignalSpy context(&feed, &SessionFeed::contextChanged);
    // Same seq, a different payload: even the context fill stays.
    feed.apply(makeEvent(R"({"seq":2,"type":"user","payload":{"text":"x","context":{"used":50,"window":100}}})"));
    // A request from below the cursor is dropped like other events; otherwise a replayed history
    // could ask again for something already decided.
    feed.apply(makeEvent(R"({"seq":1,"type":"permission_request","payload":{"requestId":"r"}})"));
    QCOMPARE(feed.rows().size(), 1);
    QCOMPARE(feed.context(), (ContextFill{10, 100}));
    QVERIFY(feed.pendingPermissions().isEmpty());
    QCOMPARE(appended.size(), 0);
    QCOMPARE(context.size(), 0);
}

void TestSessionFeed::hangingRows()
{
    SessionFeed feed;
    // Holds one of each case: two sub-agent calls, a plain call, a call and a text inside a1, a
    // call whose parent is unknown, and live thinking.
    play(feed, R"([
        {"seq":1,"type":"tool_use","payload":{"toolUseId":"a1","name":"Agent"}},
        {"seq":2,"type":"tool_use","payload":{"toolUseId":"k1","name":"Task"}},
        {"seq":3,"type":"tool_use","payload":{"toolUseId":"b1","name":"Bash"}},
        {"seq":4,"type":"tool_use","payload":{"toolUseId":"c1","name":"Read","parentToolUseId":"a1"}},
        {"seq":5,"type":"text","payload":{"text":"inside","parentToolUseId":"a1"}},
        {"seq":6,"type":"tool_use","payload":{"toolUseId":"o1","name":"Grep","parentToolUseId":"nobody"}},
        {"think":"t"}
    ])"_ba);
    // Only the Bash call hangs: sub-agent calls, child rows and thinking never count.
    QCOMPARE(feed.hangingRowCount(), 1);
    // The list leaves out c1, e5 and o1, which have a parent. The live row's id ends in 6-6
    // because it started at cursor 6 after six rows, children included.
    QCOMPARE(describe(feed.topLevelRows()),
             (QStringList{u"a1 tool Agent ?"_s, u"k1 tool Task ?"_s, u"b1 tool Bash ?"_s, u"live-think-6-6 think t*"_s}));
    QCOMPARE(describe(feed.childRows(u"a1"_s)), (QStringList{u"c1 tool Read ? nested"_s, u"e5 text inside"_s}));
    // A child of a parent that names no run is still left out of the top level.
    QCOMPARE(describe(feed.childRows(u"nobody"_s)), QStringList{u"o1 tool Grep ? nested"_s});
    // Streaming text does hang, in contrast to streaming thinking, so the count goes from 1 to 2.
    feed.appendTextDelta(u"x"_s);
    QCOMPARE(feed.hangingRowCount(), 2);
}

void TestSessionFeed::keptCountsFollowEveryStep_data()
{
    QTest::addColumn<QByteArray>("script");
    // The Bash call raises the hanging count to 1, the Agent call does not, and the result for b1
    // brings it back to 0. The result for zz belongs to no row and must leave the counts as they
    // are.
    QTest::newRow("tool calls and results") << R"([
        {"seq":1,"type":"tool_use","payload":{"toolUseId":"b1","name":"Bash"}},
        {"seq":2,"type":"tool_use","payload":{"toolUseId":"a1","name":"Agent"}},
        {"seq":3,"type":"tool_result","payload":{"toolUseId":"b1","content":"ok"}},
        {"seq":4,"type":"tool_result","payload":{"toolUseId":"zz","content":"lost"}},
        {"seq":5,"type":"tool_result","payload":{"toolUseId":"a1","content":"done"}}])"_ba;
    // Two pending rows of r1 make a hanging count of 2 under a single pending id. The first result
    // fills the newer row, leaving 1, with r1 still pending because of the older one. Once
    // rowParent() lists r1, the older row counts as a child too, as the lookup goes by id, and the
    // count must fall without that row having changed.
    QTest::newRow("a call announced twice, then inside a sub-agent") << R"([
        {"seq":1,"type":"tool_use","payload":{"toolUseId":"a1","name":"Agent"}},
        {"seq":2,"type":"tool_use","payload":{"toolUseId":"r1","name":"Read"}},
        {"seq":3,"type":"tool_use","payload":{"toolUseId":"r1","name":"Read"}},
        {"seq":4,"type":"tool_result","payload":{"toolUseId":"r1","content":"x"}},
        {"seq":5,"type":"tool_use","payload":{"toolUseId":"r1","name":"Read","parentToolUseId":"a1"}},
        {"seq":6,"type":"tool_result","payload":{"toolUseId":"r1","content":"y","parentToolUseId":"a1"}}])"_ba;
    // Thinking adds to no count here. While "d" streams next to the unanswered Bash call, one row
    // streams and two hang.
    QTest::newRow("live rows") << R"([
        {"delta":"a"},{"delta":"b"},{"think":"t"},
        {"seq":1,"type":"text","payload":{"text":"ab"}},
        {"delta":"c"},
        {"seq":2,"type":"tool_use","payload":{"toolUseId":"b1","name":"Bash"}},
        {"delta":"d"},{"delta":"e"},
        {"seq":3,"type":"text","payload":{"text":"inside","parentToolUseId":"b1"}},
        {"seq":4,"type":"result","payload":{"text":"end"}}])"_ba;
    // Only sub-agent calls appear, so the hanging count stays 0 throughout while runs start, go to
    // the background and end. The result and the error each change runs they do not name.
    QTest::newRow("runs settled by the turn's end") << R"([
        {"seq":1,"type":"tool_use","payload":{"toolUseId":"a1","name":"Agent"}},
        {"seq":2,"type":"tool_use","payload":{"toolUseId":"a2","name":"Task","parentToolUseId":"a1"}},
        {"seq":3,"type":"tool_use","payload":{"toolUseId":"a3","name":"Agent"}},
        {"seq":4,"type":"tool_result","payload":{"toolUseId":"a3","content":"x","agent":{"status":"async_launched"}}},
        {"seq":5,"type":"task_progress","payload":{"toolUseId":"a3","phase":"done","status":"completed"}},
        {"seq":6,"type":"result","payload":{"text":"end"}},
        {"seq":7,"type":"tool_use","payload":{"toolUseId":"a4","name":"Agent"}},
        {"seq":8,"type":"task_progress","payload":{"toolUseId":"a4","phase":"started","background":true}},
        {"seq":9,"type":"tool_use","payload":{"toolUseId":"a5","name":"Agent"}},
        {"seq":10,"type":"error","payload":{}}])"_ba;
}

void TestSessionFeed::keptCountsFollowEveryStep()
{
    QFETCH(QByteArray, script);
    const QJsonArray steps = test::parseJson(script).toArray();
    // Lists the tool ids of all the scripts together, including zz, which has no call. A script
    // that uses a new id must add it here.
    const QStringList ids{u"b1"_s, u"a1"_s, u"r1"_s, u"zz"_s, u"a2"_s, u"a3"_s, u"a4"_s, u"a5"_s};
    SessionFeed feed;
    qsizetype step = 0;
    for (const QJsonValue& value : steps) {
        // play() takes an array, so each step is wrapped in one of its own. The counts can then be
        // compared after every step, and an error that a later step would cancel out is still
        // caught.
        play(feed, QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
        QVERIFY2(countedByFeed(feed, ids) == countedByWalking(feed), qPrintable(u"after step %1"_s.arg(step)));
        ++step;
    }
    // Taking over another feed, or an empty one, counts afresh.
    SessionFeed other;
    // Has one pending plain call and one streaming text, hence the hanging count of 2 after
    // assign(). Nothing of the old script may be left in the counters.
    play(other, R"([{"seq":1,"type":"tool_use","payload":{"toolUseId":"b1","name":"Bash"}},{"delta":"x"}])"_ba);
    feed.assign(other);
    QCOMPARE(countedByFeed(feed, ids), countedByWalking(other));
    QCOMPARE(feed.hangingRowCount(), 2);
    // Taking over an empty feed has to bring each counter back to zero and not only empty the
    // rows.
    feed.assign(SessionFeed());
    QCOMPARE(countedByFeed(feed, ids), Counts());
}

// The script runs first, then the two local answers. An empty id in removePermission or
// clearQuestion means that the step is left out, and an empty question column means that none is
// pending.
void TestSessionFeed::pendingRequests_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("removePermission");
    QTest::addColumn<QString>("clearQuestion");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("question");
    QTest::addColumn<SessionState>("state");

    // Two requests with the same id are both kept, in order of arrival, so p1 stands twice in the
    // expected list.
    const QByteArray twoSame = R"([{"seq":1,"type":"permission_request","payload":{"requestId":"p1","name":"Bash"}},
        {"seq":2,"type":"permission_request","payload":{"requestId":"p1","name":"Bash"}},
        {"seq":3,"type":"permission_request","payload":{"requestId":"p2","name":"Edit"}}])"_ba;
    QTest::newRow("requests pile up") << twoSame << QString() << QString()
                                      << QStringList{u"p1"_s, u"p1"_s, u"p2"_s} << QString()
                                      << SessionState::waitingPermission;
    // chopped(1) takes off the closing bracket so that another event can be joined on. The
    // decision names p1 once and removes both entries; p2 still waits, so the state does.
    QTest::newRow("one decision removes both entries of its id")
        << twoSame.chopped(1) + R"(,{"seq":4,"type":"permission_decision","payload":{"requestId":"p1"}}])"
        << QString() << QString() << QStringList{u"p2"_s} << QString() << SessionState::waitingPermission;
    QTest::newRow("last decision resumes the agent")
        << R"([{"seq":1,"type":"permission_request","payload":{"requestId":"p1"}},
               {"seq":2,"type":"permission_decision","payload":{"requestId":"p1"}}])"_ba
        << QString() << QString() << QStringList{} << QString() << SessionState::running;
    // After the last permission is decided the question still needs an answer, so a decision event
    // does not set the agent running here.
    QTest::newRow("decision while a question waits")
        << R"([{"seq":1,"type":"question","payload":{"requestId":"q1","questions":[{"question":"Да?"}]}},
               {"seq":2,"type":"permission_request","payload":{"requestId":"p1"}},
               {"seq":3,"type":"permission_decision","payload":{"requestId":"p1"}}])"_ba
        << QString() << QString() << QStringList{} << u"q1"_s << SessionState::waitingPermission;
    // One kind of decision event serves both lists: an id that matches the pending question clears
    // it.
    QTest::newRow("decision naming the question clears it")
        << R"([{"seq":1,"type":"question","payload":{"requestId":"q1"}},
               {"seq":2,"type":"permission_decision","payload":{"requestId":"q1"}}])"_ba
        << QString() << QString() << QStringList{} << QString() << SessionState::running;
    // Permissions pile up, but at most one question is held, the latest.
    QTest::newRow("a newer question replaces the pending one")
        << R"([{"seq":1,"type":"question","payload":{"requestId":"q1"}},
               {"seq":2,"type":"question","payload":{"requestId":"q2"}}])"_ba
        << QString() << QString() << QStringList{} << u"q2"_s << SessionState::waitingPermission;
    QTest::newRow("answered permission removed locally")
        << twoSame << u"p2"_s << QString() << QStringList{u"p1"_s, u"p1"_s} << QString()
        << SessionState::waitingPermission;
    // In contrast to the decision event further up, removePermission() looks at the permissions
    // alone: with none left the state turns to running while q1 is still pending.
    QTest::newRow("removing the last permission ignores the question")
        << R"([{"seq":1,"type":"question","payload":{"requestId":"q1"}},
               {"seq":2,"type":"permission_request","payload":{"requestId":"p1"}}])"_ba
        << u"p1"_s << QString() << QStringList{} << u"q1"_s << SessionState::running;
    // clearQuestion() acts only on the id that is pending, so a late answer to an older question
    // cannot remove a newer one.
    QTest::newRow("clearing another question keeps it")
        << R"([{"seq":1,"type":"question","payload":{"requestId":"q1"}}])"_ba << QString() << u"q9"_s
        << QStringList{} << u"q1"_s << SessionState::waitingPermission;
    QTest::newRow("answered question cleared")
        << R"([{"seq":1,"type":"question","payload":{"requestId":"q1"}}])"_ba << QString() << u"q1"_s
        << QStringList{} << QString() << SessionState::running;
    // The question goes, but p1 keeps the feed waiting.
    QTest::newRow("clearing with permissions still pending")
        << R"([{"seq":1,"type":"question","payload":{"requestId":"q1"}},
               {"seq":2,"type":"permission_request","payload":{"requestId":"p1"}}])"_ba
        << QString() << u"q1"_s << QStringList{u"p1"_s} << QString() << SessionState::waitingPermission;
}

void TestSessionFeed::pendingRequests()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, removePermission);
    QFETCH(QString, clearQuestion);
    QFETCH(QStringList, permissions);
    QFETCH(QString, question);
    QFETCH(SessionState, state);

    SessionFeed feed;
    play(feed, script);
    if (!removePermission.isEmpty())
        feed.removePermission(removePermission);
    if (!clearQuestion.isEmpty())
        feed.clearQuestion(clearQuestion);
    QStringList ids;
    for (const PendingPermission& p : feed.pendingPermissions())
        ids.append(p.requestId);
    QCOMPARE(ids, permissions);
    QCOMPARE(feed.pendingQuestion() ? feed.pendingQuestion()->requestId : QString(), question);
    QCOMPARE(feed.state(), state);
    // Requests and decisions live beside the rows and add none.
    QVERIFY(feed.rows().isEmpty());
}

// The title is the description if there is one, then the sub-agent type, then a default word. The
// type column is optional so that an empty type can be told from none.
void TestSessionFeed::subagentTitles_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("title");
    QTest::addColumn<std::optional<QString>>("agentType");
    QTest::addColumn<QString>("prompt");

    QTest::newRow("description") << R"({"description":"Найти тесты","subagent_type":"explore","prompt":"go"})"_ba
                                 << u"Найти тесты"_s << std::optional<QString>(u"explore"_s) << u"go"_s;
    // An empty description counts as none, so the type becomes the title.
    QTest::newRow("empty description, type") << R"({"description":"","subagent_type":"explore"})"_ba
                                             << u"explore"_s << std::optional<QString>(u"explore"_s) << QString();
    // An empty type does not count as none: it is used as the title and the default word does not
    // step in.
    QTest::newRow("empty type still wins") << R"({"subagent_type":""})"_ba << QString()
                                           << std::optional<QString>(u""_s) << QString();
    // The prompt is read leniently, so the number 7 becomes "7".
    QTest::newRow("neither") << R"({"prompt":7})"_ba << u"Агент"_s << std::optional<QString>() << u"7"_s;
    QTest::newRow("input not an object") << R"("text")"_ba << u"Агент"_s << std::optional<QString>() << QString();
}

void TestSessionFeed::subagentTitles()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, title);
    QFETCH(std::optional<QString>, agentType);
    QFETCH(QString, prompt);

    SessionFeed feed;
    // The time is given as 9000, where the default for seq 3 would be 3000, so startedAt and
    // lastActivity are shown to come from the event's own time.
    feed.apply(makeEvent(R"({"seq":3,"ts":9000,"type":"tool_use","payload":{"toolUseId":"a1","name":"Agent","input":)" + input + "}}"));
    const std::optional<SubagentRun> run = feed.agent(u"a1"_s);
    QVERIFY(run);
    QCOMPARE(run->title, title);
    QCOMPARE(run->agentType, agentType);
    QCOMPARE(run->prompt, prompt);
    QCOMPARE(run->status, SubagentRun::Status::running);
    QCOMPARE(run->startedAt, at(9000));
    QCOMPARE(run->lastActivity, at(9000));
    QCOMPARE(run->depth, 0);
    QVERIFY(!run->parentId && !run->finishedAt && !run->report);
}

// Each script continues the same first event, a Task call with an empty input at 1000. Times
// follow the seq, so a finishedAt of 2000 means that the event with seq 2 ended the run.
void TestSessionFeed::subagentLifecycle_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<SubagentRun::Status>("status");
    QTest::addColumn<double>("finishedAt"); // -1: none
    QTest::addColumn<std::optional<QString>>("report");

    // Left without its closing bracket on purpose; the lambda below joins the remaining events on
    // and closes the array.
    const QByteArray start = R"([{"seq":1,"type":"tool_use","payload":{"toolUseId":"a1","name":"Task","input":{}}})"_ba;
    const auto script = [&](const char* rest) { return start + rest + "]"; };

    // The report is the output without the trailing agentId block, so only the first word of the
    // content is left.
    QTest::newRow("finished with report and figures")
        << script(R"(,{"seq":2,"type":"tool_result","payload":{"toolUseId":"a1",
              "content":"Отчёт\n\nagentId: abc123","agent":{"status":"completed","tokens":900}}})")
        << SubagentRun::Status::done << 2000.0 << std::optional<QString>(u"Отчёт"_s);
    // This literal ends with its own bracket, which chopped(1) removes because script() adds one.
    // The run goes to the background at seq 2, and the result that ends the turn does not finish
    // it.
    QTest::newRow("async launch goes to background, outlives the turn")
        << script(R"(,{"seq":2,"type":"tool_result","payload":{"toolUseId":"a1","content":"started",
              "agent":{"status":"async_launched"}}},{"seq":3,"type":"result","payload":{}}])"_ba.chopped(1))
        << SubagentRun::Status::background << -1.0 << std::optional<QString>();
    // With no "agent" object, the wording of the output is the only sign that the call merely
    // launched the run.
    QTest::newRow("launch told by the output only")
        << script(R"(,{"seq":2,"type":"tool_result","payload":{"toolUseId":"a1","content":"Async agent launched: x"}})")
        << SubagentRun::Status::background << -1.0 << std::optional<QString>();
    // A status beats the wording: the same text is then an ordinary report and the run is done.
    QTest::newRow("launch text ignored when the agent has a status")
        << script(R"(,{"seq":2,"type":"tool_result","payload":{"toolUseId":"a1","content":"Async agent launched",
              "agent":{"status":"completed"}}})")
        << SubagentRun::Status::done << 2000.0 << std::optional<QString>(u"Async agent launched"_s);
    // The first result only says that the run was launched. The second carries no launch sign, so
    // it ends the run at 3000 with its content as the report.
    QTest::newRow("second result finishes a background run")
        << script(R"(,{"seq":2,"type":"tool_result","payload":{"toolUseId":"a1","agent":{"status":"remote_launched"}}},
              {"seq":3,"type":"tool_result","payload":{"toolUseId":"a1","content":"Итог"}})")
        << SubagentRun::Status::done << 3000.0 << std::optional<QString>(u"Итог"_s);
    // Gives stopped and not failed although isError is set, because the output names the limit.
    // The report keeps the agentId line that a normal report would lose.
    QTest::newRow("concurrency limit stops it with the whole output")
        << script(R"(,{"seq":2,"type":"tool_result","payload":{"toolUseId":"a1","isError":true,
              "content":"Error: Concurrent subagent limit reached\nagentId: z"}})")
        << SubagentRun::Status::stopped << 2000.0
        << std::optional<QString>(u"Error: Concurrent subagent limit reached\nagentId: z"_s);
    // The later error overrides the status and the report, while the end date stays at the first
    // 2000.
    QTest::newRow("error result fails a finished run, keeps the first end")
        << script(R"(,{"seq":2,"type":"tool_result","payload":{"toolUseId":"a1","content":"ok"}},
              {"seq":3,"type":"tool_result","payload":{"toolUseId":"a1","isError":true,"content":"boom"}})")
        << SubagentRun::Status::failed << 2000.0 << std::optional<QString>(u"boom"_s);
    QTest::newRow("result of the chat settles running runs")
        << script(R"(,{"seq":2,"type":"result","payload":{}})") << SubagentRun::Status::done << 2000.0
        << std::optional<QString>();
    QTest::newRow("error of the chat stops running runs")
        << script(R"(,{"seq":2,"type":"error","payload":{}})") << SubagentRun::Status::stopped << 2000.0
        << std::optional<QString>();
    // The number 1 counts as a true background flag, and "killed" means stopped. A later
    // "completed" changes the status to done, but the end stays at 3000.
    QTest::newRow("killed, then completed keeps the first end")
        << script(R"(,{"seq":2,"type":"task_progress","payload":{"toolUseId":"a1","phase":"started","background":1}},
              {"seq":3,"type":"task_progress","payload":{"toolUseId":"a1","phase":"done","status":"killed"}},
              {"seq":4,"type":"task_progress","payload":{"toolUseId":"a1","phase":"updated","status":"completed"}})")
        << SubagentRun::Status::done << 3000.0 << std::optional<QString>();
    // The flag works only together with the phase "started" and only if it is not a string, and
    // "Completed" with a capital is no known word. The run is left running after all three.
    QTest::newRow("background flag of another phase, unknown words ignored")
        << script(R"(,{"seq":2,"type":"task_progress","payload":{"toolUseId":"a1","phase":"updated","background":true}},
              {"seq":3,"type":"task_progress","payload":{"toolUseId":"a1","phase":"done","status":"Completed"}},
              {"seq":4,"type":"task_progress","payload":{"toolUseId":"a1","phase":"started","background":"true"}})")
        << SubagentRun::Status::running << -1.0 << std::optional<QString>();
    // The announcement is repeated with a description, but the run keeps what it was first given;
    // the title check in subagentLifecycle() would catch a change to "new".
    QTest::newRow("repeated announcement makes no second run")
        << script(R"(,{"seq":2,"type":"tool_use","payload":{"toolUseId":"a1","name":"Task","input":{"description":"new"}}})")
        << SubagentRun::Status::running << -1.0 << std::optional<QString>();
}

void TestSessionFeed::subagentLifecycle()
{
    QFETCH(QByteArray, script);
    QFETCH(SubagentRun::Status, status);
    QFETCH(double, finishedAt);
    QFETCH(std::optional<QString>, report);

    SessionFeed feed;
    play(feed, script);
    QCOMPARE(feed.agents().size(), 1);
    const std::optional<SubagentRun> run = feed.agent(u"a1"_s);
    QVERIFY(run);
    QCOMPARE(run->status, status);
    // The table marks a missing end with a negative number, which is turned into an empty optional
    // here.
    QCOMPARE(run->finishedAt, finishedAt < 0 ? std::optional<QDateTime>() : std::optional<QDateTime>(at(finishedAt)));
    QCOMPARE(run->report, report);
    QCOMPARE(run->title, u"Агент"_s);
}

void TestSessionFeed::nestedRunsAndSteps()
{
    SessionFeed feed;
    // Builds a1 with a2 inside it, and a3 whose parent names no run. The steps of a1 are the
    // events 2 to 6 that name it as parent: a text, a thinking and the calls r1, x1 and a2. The
    // result at seq 8 adds no step, and g1 belongs to a2.
    play(feed, R"([
        {"seq":1,"type":"tool_use","payload":{"toolUseId":"a1","name":"Agent","input":{"description":"outer"}}},
        {"seq":2,"type":"text","payload":{"text":"looking","parentToolUseId":"a1"}},
        {"seq":3,"type":"thinking","payload":{"text":"hmm","parentToolUseId":"a1"}},
        {"seq":4,"type":"tool_use","payload":{"toolUseId":"r1","name":"Read","parentToolUseId":"a1"}},
        {"seq":5,"type":"tool_use","payload":{"toolUseId":"x1","name":"","parentToolUseId":"a1"}},
        {"seq":6,"type":"tool_use","payload":{"toolUseId":"a2","name":"Task","parentToolUseId":"a1"}},
        {"seq":7,"type":"tool_use","payload":{"toolUseId":"g1","name":"Grep","parentToolUseId":"a2"}},
        {"seq":8,"type":"tool_result","payload":{"toolUseId":"r1","content":"file","parentToolUseId":"a1"}},
        {"seq":9,"type":"tool_use","payload":{"toolUseId":"a3","name":"Agent","parentToolUseId":"ghost"}},
        {"seq":10,"type":"tool_result","payload":{"toolUseId":"a1","content":"Итог","durationMs":4000,
          "agent":{"model":"opus","agentType":"general","tokens":"1500","toolUses":4.9,"durationMs":"3500"}}}
    ])"_ba);
    QCOMPARE(feed.agents().size(), 3);
    const SubagentRun outer = *feed.agent(u"a1"_s);
    // Text, thinking and four tool calls; the grandchild call counts for the inner run only.
    QCOMPARE(outer.steps, 5);
    // Set by the call of a2 at seq 6; the later Grep belongs to the inner run and does not reach
    // the outer one.
    QCOMPARE(outer.lastTool, u"Task"_s);
    // The result of its child r1 at seq 8 moves the last activity. The run's own result at seq 10
    // sets finishedAt instead.
    QCOMPARE(outer.lastActivity, at(8000));
    QCOMPARE(outer.status, SubagentRun::Status::done);
    QCOMPARE(outer.finishedAt, at(10000));
    QCOMPARE(outer.model, u"opus"_s);
    QCOMPARE(outer.agentType, u"general"_s);
    // The figures are read leniently: the string "1500" gives 1500, and 4.9 tool uses are cut to
    // 4.
    QCOMPARE(outer.tokens, 1500);
    QCOMPARE(outer.toolUses, 4);
    // The duration inside "agent" wins over the 4000 given beside it in the payload.
    QCOMPARE(outer.durationMs, 3500.0);
    QCOMPARE(outer.report, u"Итог"_s);

    const SubagentRun inner = *feed.agent(u"a2"_s);
    QCOMPARE(inner.depth, 1);
    QCOMPARE(inner.parentId, u"a1"_s);
    QCOMPARE(inner.steps, 1);
    QCOMPARE(inner.lastTool, u"Grep"_s);
    QCOMPARE(inner.status, SubagentRun::Status::running);

    const SubagentRun orphan = *feed.agent(u"a3"_s);
    // With an unknown parent the run keeps the parent's id but starts at depth 0, as there is no
    // run to count from. Its row still does not appear at the top level.
    QCOMPARE(orphan.depth, 0);
    QCOMPARE(orphan.parentId, u"ghost"_s);

    // The index gives the position in agents(), which is the order of announcement: a1, a2, a3.
    QCOMPARE(feed.agentIndex().value(u"a3"_s), 2);
    QCOMPARE(feed.rowParent().value(u"g1"_s), u"a2"_s);
    QCOMPARE(describe(feed.childRows(u"a2"_s)), QStringList{u"g1 tool Grep ? nested"_s});
    QCOMPARE(describe(feed.topLevelRows()), QStringList{u"a1 tool Agent =Итог"_s});
}

void TestSessionFeed::taskProgress()
{
    SessionFeed feed;
    // Event 2 ties task-7 to a1, so event 3 can reach the run by the task id alone. Its empty tool
    // and summary leave "Read" and the older summary in place, and the duration of 250 stays
    // because it is not repeated. Events 4 and 5 name nothing known and change no run. Event 6 has
    // an empty task id, which is not recorded, but it still moves the last activity to 6000.
    play(feed, R"([
        {"seq":1,"type":"tool_use","payload":{"toolUseId":"a1","name":"Agent","input":{"description":"d"}}},
        {"seq":2,"type":"task_progress","payload":{"taskId":"task-7","toolUseId":"a1","tokens":100,"lastTool":"Read",
          "summary":"читаю","agentType":"explore","durationMs":250}},
        {"seq":3,"type":"task_progress","payload":{"taskId":"task-7","tokens":"300","toolUses":2,"lastTool":"","summary":""}},
        {"seq":4,"type":"task_progress","payload":{"taskId":"task-9","tokens":999}},
        {"seq":5,"type":"task_progress","payload":{"toolUseId":"nobody","tokens":999}},
        {"seq":6,"type":"task_progress","payload":{"taskId":"","toolUseId":"a1"}}
    ])"_ba);
    QVERIFY(feed.rows().size() == 1);
    const SubagentRun run = *feed.agent(u"a1"_s);
    QCOMPARE(run.tokens, 300);
    QCOMPARE(run.toolUses, 2);
    QCOMPARE(run.durationMs, 250.0);
    QCOMPARE(run.lastTool, u"Read"_s);
    QCOMPARE(run.summary, u"читаю"_s);
    QCOMPARE(run.agentType, u"explore"_s);
    QCOMPARE(run.lastActivity, at(6000));
    QCOMPARE(run.title, u"d"_s);
    QCOMPARE(feed.taskAgent(), (QHash<QString, QString>{{u"task-7"_s, u"a1"_s}}));
}

// The output is cut at the last line that starts with the marker, and what is left is trimmed at
// both ends. In "last marker counts" the first agentId line is therefore part of the report.
// Without a marker nothing is cut and nothing is trimmed, so the outer blanks stay.
void TestSessionFeed::subagentReport_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("report");
    QTest::newRow("marker block dropped") << u"Отчёт готов\n\nagentId: a-1 (use it)"_s << u"Отчёт готов"_s;
    QTest::newRow("last marker counts") << u"  one\nagentId: x\ntwo\nagentId: y"_s << u"one\nagentId: x\ntwo"_s;
    QTest::newRow("no marker, untrimmed") << u"  whole \n"_s << u"  whole \n"_s;
    // At the very start of the output no line break comes before the marker, so it is not taken
    // for one.
    QTest::newRow("marker needs the line break") << u"agentId: x"_s << u"agentId: x"_s;
    QTest::newRow("case counts") << u"r\nagentid: x"_s << u"r\nagentid: x"_s;
}

void TestSessionFeed::subagentReport()
{
    QFETCH(QString, output);
    QFETCH(QString, report);
    // Needs the namespace in front: inside this class the plain name means the test slot, which
    // hides the free function.
    QCOMPARE(zuvex::subagentReport(output), report);
    QVERIFY(isAgentTool(u"Agent"_s) && isAgentTool(u"Task"_s));
    QVERIFY(!isAgentTool(u"task"_s) && !isAgentTool(u"Agents"_s));
}

// Two vocabularies that overlap only in part. A task report says "completed" or "killed", which
// the enum's own words do not include; "running", "background" and "done" are enum words that a
// task report does not use for a status. Both compare case exactly.
void TestSessionFeed::statusWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<std::optional<SubagentRun::Status>>("fromTask");
    QTest::addColumn<std::optional<SubagentRun::Status>>("fromText");
    using S = SubagentRun::Status;
    QTest::newRow("completed") << u"completed"_s << std::optional<S>(S::done) << std::optional<S>();
    QTest::newRow("failed") << u"failed"_s << std::optional<S>(S::failed) << std::optional<S>(S::failed);
    QTest::newRow("stopped") << u"stopped"_s << std::optional<S>(S::stopped) << std::optional<S>(S::stopped);
    QTest::newRow("killed") << u"killed"_s << std::optional<S>(S::stopped) << std::optional<S>();
    QTest::newRow("running") << u"running"_s << std::optional<S>() << std::optional<S>(S::running);
    QTest::newRow("background") << u"background"_s << std::optional<S>() << std::optional<S>(S::background);
    QTest::newRow("done") << u"done"_s << std::optional<S>() << std::optional<S>(S::done);
    QTest::newRow("case counts") << u"Completed"_s << std::optional<S>() << std::optional<S>();
}

void TestSessionFeed::statusWords()
{
    QFETCH(QString, word);
    QFETCH(std::optional<SubagentRun::Status>, fromTask);
    QFETCH(std::optional<SubagentRun::Status>, fromText);
    QCOMPARE(SubagentRun::statusFromTaskStatus(word), fromTask);
    QCOMPARE(json::enumFromWire<SubagentRun::Status>(word), fromText);
    // The way back is checked only for words the enum knows, since writing a status must give the
    // very word it was read from.
    if (fromText)
        QCOMPARE(json::enumToWire(*fromText), word);
}

// A running or background run is stale after more than 3600 seconds without activity, and then no
// longer active. Elapsed seconds run up to now while a run is active and up to its last activity
// once it is stale.
void TestSessionFeed::staleAndElapsed_data()
{
    QTest::addColumn<SubagentRun>("run");
    QTest::addColumn<double>("now");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<bool>("active");
    QTest::addColumn<double>("elapsed");

    const double start = 1'000'000'000;
    // The last activity is 10 seconds after the start and now is 3610 seconds after it, so the
    // silence is exactly 3600 seconds and not yet stale.
    QTest::newRow("an hour of silence is not stale")
        << runWith(SubagentRun::Status::running, start, start + 10'000) << start + 3'610'000 << false << true << 3610.0;
    // Now the silence is 3601 seconds. The elapsed time falls from 3610 to 10, as it stops at the
    // last activity.
    QTest::newRow("one more second is") << runWith(SubagentRun::Status::running, start, start + 10'000)
                                        << start + 3'611'000 << true << false << 10.0;
    QTest::newRow("background runs go stale too")
        << runWith(SubagentRun::Status::background, start, start) << start + 4'000'000 << true << false << 0.0;
    // This run is streamed into the table by value, so it can be changed between the entries
    // without touching those added before.
    SubagentRun done = runWith(SubagentRun::Status::done, start, start);
    done.durationMs = 90'500;
    done.finishedAt = at(start + 5'000);
    // With both a reported duration and an end date, the duration wins: 90.5 and not 5 seconds.
    // Hours later a finished run is still not stale.
    QTest::newRow("finished with a duration") << done << start + 9'000'000 << false << false << 90.5;
    done.durationMs.reset();
    QTest::newRow("finished, measured to its end") << done << start + 9'000'000 << false << false << 5.0;
    SubagentRun quiet = runWith(SubagentRun::Status::stopped, start, start + 7'000);
    // With neither a duration nor an end date, the last activity serves as the end, which gives 7
    // seconds.
    QTest::newRow("finished without an end date") << quiet << start << false << false << 7.0;
    SubagentRun reported = runWith(SubagentRun::Status::running, start, start);
    reported.durationMs = 1234;
    // While a run is active its reported duration is only an interim figure, so the time is
    // measured from the start: 2 seconds and not 1.234.
    QTest::newRow("a running run ignores the reported duration") << reported << start + 2'000 << false << true << 2.0;
    // A start ahead of now, as with clocks that disagree, gives 0 and not a negative time.
    QTest::newRow("started in the future") << runWith(SubagentRun::Status::running, start + 5'000, start + 5'000)
                                           << start << false << true << 0.0;
}

void TestSessionFeed::staleAndElapsed()
{
    QFETCH(SubagentRun, run);
    QFETCH(double, now);
    QFETCH(bool, stale);
    QFETCH(bool, active);
    QFETCH(double, elapsed);
    // The time is passed in, so these checks do not depend on a real clock.
    QCOMPARE(run.isStale(at(now)), stale);
    QCOMPARE(run.isActive(at(now)), active);
    QCOMPARE(run.elapsed(at(now)), elapsed);
}

// The fill is read from the payload of events of whatever type, known or not, and replaced only by
// a usable report.
void TestSessionFeed::contextFill_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<std::optional<ContextFill>>("context");

    QTest::newRow("reported") << R"([{"seq":1,"type":"text","payload":{"context":{"used":5000,"window":200000}}}])"_ba
                              << std::optional<ContextFill>(ContextFill{5000, 200000});
    // A window of 0 makes the whole report unusable, so its "used" is ignored as well and the
    // earlier pair stays.
    QTest::newRow("zero window keeps the last")
        << R"([{"seq":1,"type":"raw","payload":{"context":{"used":10,"window":100}}},
               {"seq":2,"type":"unknown","payload":{"context":{"used":5000,"window":0}}}])"_ba
        << std::optional<ContextFill>(ContextFill{10, 100});
    QTest::newRow("numeric strings, fractions truncated")
        << R"([{"seq":1,"type":"something","payload":{"context":{"used":"12.9","window":100.5}}}])"_ba
        << std::optional<ContextFill>(ContextFill{12, 100});
    // Neither null nor a value that is no number clears or changes what was reported before.
    QTest::newRow("never cleared")
        << R"([{"seq":1,"type":"result","payload":{"context":{"used":1,"window":2}}},
               {"seq":2,"type":"user","payload":{"context":null}},
               {"seq":3,"type":"user","payload":{"context":{"used":"x","window":2}}}])"_ba
        << std::optional<ContextFill>(ContextFill{1, 2});
    // The tool result belongs to no call and is dropped as a row, but its context fill is still
    // taken.
    QTest::newRow("even events that make nothing else")
        << R"([{"seq":1,"type":"tool_result","payload":{"toolUseId":"none","context":{"used":3,"window":4}}}])"_ba
        << std::optional<ContextFill>(ContextFill{3, 4});
    QTest::newRow("none reported") << R"([{"seq":1,"type":"user","payload":{}}])"_ba << std::optional<ContextFill>();
}

void TestSessionFeed::contextFill()
{
    QFETCH(QByteArray, script);
    QFETCH(std::optional<ContextFill>, context);
    SessionFeed feed;
    play(feed, script);
    QCOMPARE(feed.context(), context);
}

// The fraction is held between 0 and 1, and a window of 0 gives 0 instead of a division by zero.
// Percent rounds halves up: 1 of 8 is 12.5 and gives 13, and 5000 of 200000 is 2.5 and gives 3.
void TestSessionFeed::contextPercent_data()
{
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("window");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("percent");
    QTest::newRow("zero window") << qint64(50) << qint64(0) << 0.0 << 0;
    QTest::newRow("over the window") << qint64(300) << qint64(200) << 1.0 << 100;
    QTest::newRow("half rounds up") << qint64(1) << qint64(8) << 0.125 << 13;
    QTest::newRow("three eighths") << qint64(3) << qint64(8) << 0.375 << 38;
    QTest::newRow("plain") << qint64(5000) << qint64(200000) << 0.025 << 3;
}

void TestSessionFeed::contextPercent()
{
    QFETCH(qint64, used);
    QFETCH(qint64, window);
    QFETCH(double, fraction);
    QFETCH(int, percent);
    const ContextFill fill{used, window};
    QCOMPARE(fill.fraction(), fraction);
    QCOMPARE(fill.percent(), percent);
}

void TestSessionFeed::deltaReportsOneRow()
{
    SessionFeed feed;
    play(feed, R"([{"seq":1,"type":"user","payload":{"text":"a"}},{"seq":2,"type":"user","payload":{"text":"b"}}])"_ba);
    // The row signals carry the first position and the number of rows, so a listener can update
    // just that range.
    QSignalSpy appended(&feed, &SessionFeed::rowsAppended);
    QSignalSpy replaced(&feed, &SessionFeed::rowsReplaced);
    QSignalSpy state(&feed, &SessionFeed::stateChanged);

    feed.appendTextDelta(u"He"_s);
    QCOMPARE(appended.size(), 1);
    // Position 2, one row: the live row comes after the two messages. takeFirst() also empties the
    // spy, so the check for 0 below proves that later deltas append nothing.
    QCOMPARE(appended.takeFirst(), (QList<QVariant>{qsizetype(2), qsizetype(1)}));
    QCOMPARE(state.size(), 1);
    for (int i = 0; i < 3; ++i)
        feed.appendTextDelta(u"l"_s);
    QCOMPARE(replaced.size(), 3);
    for (const QList<QVariant>& args : replaced)
        QCOMPARE(args, (QList<QVariant>{qsizetype(2), qsizetype(1)}));
    QCOMPARE(appended.size(), 0);
    QCOMPARE(state.size(), 1); // already running
    QCOMPARE(feed.rows()[2].as<FeedRow::Assistant>()->text, u"Helll"_s);

    replaced.clear();
    feed.appendTextDelta(QString());
    QCOMPARE(replaced.size(), 0);
}

void TestSessionFeed::eventSignals()
{
    SessionFeed feed;
    QSignalSpy appended(&feed, &SessionFeed::rowsAppended);
    QSignalSpy replaced(&feed, &SessionFeed::rowsReplaced);
    QSignalSpy agentsAppended(&feed, &SessionFeed::agentsAppended);
    QSignalSpy agentsReplaced(&feed, &SessionFeed::agentsReplaced);
    QSignalSpy permissions(&feed, &SessionFeed::pendingPermissionsChanged);
    QSignalSpy question(&feed, &SessionFeed::pendingQuestionChanged);
    QSignalSpy state(&feed, &SessionFeed::stateChanged);
    QSignalSpy context(&feed, &SessionFeed::contextChanged);

    // Starts a live row first, so that the tool call below has something to close; what the delta
    // itself reports is then cleared.
    feed.appendTextDelta(u"x"_s);
    appended.clear();
    state.clear();
    // The tool call ends the live row (replaced) and appends its own row and run in one report.
    feed.apply(makeEvent(R"({"seq":1,"type":"tool_use","payload":{"toolUseId":"a1","name":"Agent","context":{"used":1,"window":9}}})"));
    QCOMPARE(replaced.takeFirst(), (QList<QVariant>{qsizetype(0), qsizetype(1)}));
    QCOMPARE(appended.takeFirst(), (QList<QVariant>{qsizetype(1), qsizetype(1)}));
    QCOMPARE(agentsAppended.takeFirst(), (QList<QVariant>{qsizetype(0), qsizetype(1)}));
    QCOMPARE(context.size(), 1);
    // The delta had already set the state to running, and the call leaves it there.
    QCOMPARE(state.size(), 0);

    // A call inside a1 appends its row and updates the run's steps and last tool, so the run is
    // reported. The row of a1 itself does not change.
    feed.apply(makeEvent(R"({"seq":2,"type":"tool_use","payload":{"toolUseId":"c1","name":"Read","parentToolUseId":"a1"}})"));
    QCOMPARE(appended.takeFirst(), (QList<QVariant>{qsizetype(2), qsizetype(1)}));
    QCOMPARE(agentsReplaced.takeFirst(), (QList<QVariant>{qsizetype(0), qsizetype(1)}));
    QCOMPARE(replaced.size(), 0);

    feed.apply(makeEvent(R"({"seq":3,"type":"permission_request","payload":{"requestId":"p1"}})"));
    QCOMPARE(permissions.size(), 1);
    QCOMPARE(state.size(), 1);
    feed.removePermission(u"other"_s);
    QCOMPARE(permissions.size(), 1);
    feed.apply(makeEvent(R"({"seq":4,"type":"question","payload":{"requestId":"q1"}})"));
    // The same question under a new seq passes the cursor check, but nothing differs, so there is
    // no second signal. The state was already waiting because of p1.
    feed.apply(makeEvent(R"({"seq":5,"type":"question","payload":{"requestId":"q1"}})"));
    QCOMPARE(question.size(), 1);
    QCOMPARE(state.size(), 1);
    feed.clearQuestion(u"q1"_s);
    QCOMPARE(question.size(), 2);

    // A result for a child call refreshes its row and the run's activity.
    feed.apply(makeEvent(R"({"seq":6,"type":"tool_result","payload":{"toolUseId":"c1","content":"ok","parentToolUseId":"a1"}})"));
    QCOMPARE(replaced.takeFirst(), (QList<QVariant>{qsizetype(2), qsizetype(1)}));
    QCOMPARE(agentsReplaced.takeFirst(), (QList<QVariant>{qsizetype(0), qsizetype(1)}));
    QCOMPARE(appended.size(), 0);

    // Nothing changes, nothing is reported.
    feed.setState(feed.state());
    // Makes no row but still moves the cursor to 7, so the user event below, with the same seq, is
    // dropped.
    feed.apply(makeEvent(R"({"seq":7,"type":"raw","payload":{}})"));
    feed.apply(makeEvent(R"({"seq":7,"type":"user","payload":{}})"));
    // takeFirst() has emptied these four spies on the way here, so a sum of 0 means that nothing
    // was reported beyond the signals already checked.
    QCOMPARE(appended.size() + replaced.size() + agentsAppended.size() + agentsReplaced.size(), 0);
    QCOMPARE(state.size(), 1);
    QCOMPARE(context.size(), 1);
}

// A record applied in batches passes through states long gone; held, the feed announces only
// where they end, from inside a batch as from outside one, while rows keep coming as they are.
void TestSessionFeed::heldStateIsAnnouncedOnceItEnds()
{
    SessionFeed feed;
    QSignalSpy appended(&feed, &SessionFeed::rowsAppended);
    QSignalSpy permissions(&feed, &SessionFeed::pendingPermissionsChanged);
    QSignalSpy question(&feed, &SessionFeed::pendingQuestionChanged);
    QSignalSpy state(&feed, &SessionFeed::stateChanged);
    QSignalSpy context(&feed, &SessionFeed::contextChanged);
    // The order in the lists below is permissions, question, state, context.
    const auto counts = [&] {
        return QList<qsizetype>{permissions.size(), question.size(), state.size(), context.size()};
    };
    {
        // Gathers the row reports until it goes out of scope; that is why the spies are checked
        // after the closing brace.
        const SessionFeed::Batch batch(&feed);
        feed.apply(makeEvent(R"({"seq":1,"type":"user","payload":{"text":"a"}})"));
        // Called in the middle of a batch: the user row from before is still reported when the
        // batch ends, and the request after it is not.
        feed.setStateHeld(true);
        feed.apply(makeEvent(R"({"seq":2,"type":"permission_request","payload":{"requestId":"p1"}})"));
    }
    QCOMPARE(appended.size(), 1);
    QCOMPARE(counts(), (QList<qsizetype>{0, 0, 0, 0}));
    feed.apply(makeEvent(R"({"seq":3,"type":"permission_decision","payload":{"requestId":"p1"}})"));
    feed.apply(makeEvent(R"({"seq":4,"type":"question","payload":{"requestId":"q1"}})"));
    feed.apply(makeEvent(R"({"seq":5,"type":"tool_use","payload":{"toolUseId":"t1","name":"Read","context":{"used":1,"window":9}}})"));
    QCOMPARE(appended.size(), 2);
    QCOMPARE(counts(), (QList<qsizetype>{0, 0, 0, 0}));
    // Only the signals are held back. The feed itself is current all along, so reading it during a
    // hold gives the new state.
    QCOMPARE(feed.state(), SessionState::waitingPermission);
    feed.setStateHeld(false);
    // One signal for each, however often it changed meanwhile. The permissions are announced too,
    // although p1 came and went and the list is as empty as before the hold.
    QCOMPARE(counts(), (QList<qsizetype>{1, 1, 1, 1}));
    QCOMPARE(feed.pendingQuestion()->requestId, u"q1"_s);

    // Ended inside a batch, the batch announces it; a state back where the hold began is no change.
    feed.setStateHeld(true);
    // Clearing the only question turns the state to running, and the next request turns it back to
    // waiting. Compared with the start of the hold the state has not changed, but the question
    // has.
    feed.clearQuestion(u"q1"_s);
    feed.apply(makeEvent(R"({"seq":6,"type":"question","payload":{"requestId":"q2"}})"));
    {
        const SessionFeed::Batch batch(&feed);
        feed.setStateHeld(false);
        QCOMPARE(counts(), (QList<qsizetype>{1, 1, 1, 1}));
    }
    QCOMPARE(counts(), (QList<qsizetype>{1, 2, 1, 1}));
    QCOMPARE(feed.state(), SessionState::waitingPermission);
}

void TestSessionFeed::assignReportsDifferences()
{
    // The shared start of both feeds: rows 0 to 2 are a message, a Bash call and an Agent call,
    // with the same ids and dates on both sides.
    const QByteArray common = R"([{"seq":1,"type":"user","payload":{"text":"a"}},
        {"seq":2,"type":"tool_use","payload":{"toolUseId":"t1","name":"Bash"}},
        {"seq":3,"type":"tool_use","payload":{"toolUseId":"a1","name":"Agent"}}])"_ba;
    SessionFeed shown;
    play(shown, common);
    play(shown, R"([{"delta":"typed"},{"delta":" more"}])"_ba);

    SessionFeed rebuilt;
    play(rebuilt, common);
    play(rebuilt, R"([{"seq":4,"type":"tool_result","payload":{"toolUseId":"t1","content":"ok"}},
        {"seq":5,"type":"result","payload":{"text":"end"}}])"_ba);

    QSignalSpy appended(&shown, &SessionFeed::rowsAppended);
    QSignalSpy replaced(&shown, &SessionFeed::rowsReplaced);
    QSignalSpy removed(&shown, &SessionFeed::rowsRemoved);
    QSignalSpy agentsReplaced(&shown, &SessionFeed::agentsReplaced);
    QSignalSpy state(&shown, &SessionFeed::stateChanged);
    // assign() compares row by row and reports only what differs, which spares a view from
    // rebuilding the whole list when the history is loaded again.
    shown.assign(rebuilt);
    QCOMPARE(describe(shown.rows()), describe(rebuilt.rows()));
    QCOMPARE(shown.cursor(), 5);
    QCOMPARE(shown.state(), SessionState::idle);
    QVERIFY(!shown.streamingAssistantId());
    // Rows 1 (the tool's output) and 3 (live text against the result) differ; nothing is added.
    QCOMPARE(replaced.size(), 2);
    QCOMPARE(replaced[0], (QList<QVariant>{qsizetype(1), qsizetype(1)}));
    QCOMPARE(replaced[1], (QList<QVariant>{qsizetype(3), qsizetype(1)}));
    QCOMPARE(appended.size(), 0);
    QCOMPARE(removed.size(), 0);
    // The Agent run was still running in the shown feed; the result in the rebuilt one has settled
    // it.
    QCOMPARE(agentsReplaced.size(), 1);
    QCOMPARE(state.size(), 1);

    SessionFeed empty;
    shown.assign(empty);
    // All four rows go in one report, from position 0, and they come back in one further down.
    QCOMPARE(removed.takeFirst(), (QList<QVariant>{qsizetype(0), qsizetype(4)}));
    QVERIFY(shown.agents().isEmpty() && shown.toolIndex().isEmpty());
    shown.assign(rebuilt);
    QCOMPARE(appended.takeFirst(), (QList<QVariant>{qsizetype(0), qsizetype(4)}));
}

void TestSessionFeed::copiesAreIndependent()
{
    SessionFeed original;
    play(original, R"([{"seq":1,"type":"tool_use","payload":{"toolUseId":"a1","name":"Task"}},{"delta":"abc"}])"_ba);
    SessionFeed copy;
    copy.assign(original);
    copy.appendTextDelta(u"def"_s);
    copy.apply(makeEvent(R"({"seq":2,"type":"tool_result","payload":{"toolUseId":"a1","content":"r"}})"));
    QCOMPARE(describe(original.rows()), (QStringList{u"a1 tool Task ?"_s, u"live-text-1-1 text abc*"_s}));
    QCOMPARE(original.agent(u"a1"_s)->status, SubagentRun::Status::running);
    // The live row still has its "*" after the tool result: unlike a tool call, a result does not
    // close it. "def" joined the taken-over text under the same id.
    QCOMPARE(describe(copy.rows()), (QStringList{u"a1 tool Task =r"_s, u"live-text-1-1 text abcdef*"_s}));
    QCOMPARE(copy.agent(u"a1"_s)->status, SubagentRun::Status::done);
    // The copy carries on the live row it took over.
    original.appendTextDelta(u"!"_s);
    QCOMPARE(original.rows().size(), 2);
}

void TestSessionFeed::recordedChat()
{
    QFile file(QFINDTESTDATA("data/recorded_chat.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject record = test::parseJson(file.readAll()).toObject();
    const QList<RelayEvent> events = json::decode<QList<RelayEvent>>(record.value(u"events"_s));
    // The steps below cut the list at 15 and 20, so a shorter record would leave the stream with
    // nothing new to add.
    QVERIFY(events.size() > 20);

    // Part of the record arrives as history, then the stream repeats some of it.
    SessionFeed feed;
    // Applies the first 20 events, then everything from position 15 on. Positions 15 to 19 thus
    // arrive twice and have to be dropped by their seq.
    for (const RelayEvent& e : events.mid(0, 20))
        feed.apply(e);
    for (const RelayEvent& e : events.mid(15))
        feed.apply(e);

    QStringList expected;
    for (const QJsonValue& line : record.value(u"expectedRows"_s).toArray())
        expected.append(line.toString());
    QCOMPARE(describe(feed.topLevelRows()), expected);

    QStringList agents;
    // One line for each run: id, status word, depth, number of steps and the report, with "-" for
    // none. The expected lines in the file follow this format.
    for (const SubagentRun& run : feed.agents())
        agents.append(run.id + u' ' + json::enumToWire(run.status) + u' ' + QString::number(run.depth) + u' '
                      + QString::number(run.steps) + u' ' + run.report.value_or(u"-"_s));
    QStringList expectedAgents;
    for (const QJsonValue& line : record.value(u"expectedAgents"_s).toArray())
        expectedAgents.append(line.toString());
    QCOMPARE(agents, expectedAgents);
    QCOMPARE(feed.cursor(), events.last().seq);
    QCOMPARE(json::enumToWire(feed.state()), record.value(u"expectedState"_s).toString());
    // Checked before the percentage is read below, since reading an empty optional is undefined.
    QVERIFY(feed.context());
    QCOMPARE(feed.context()->percent(), record.value(u"expectedPercent"_s).toInt());
    QVERIFY(feed.pendingPermissions().isEmpty());
    QCOMPARE(feed.hangingRowCount(), 0);

    // The same record applied to a fresh feed gives the same feed.
    SessionFeed again;
    for (const RelayEvent& e : events)
        again.apply(e);
    // Can compare whole rows with their dates, because only events were applied; live rows would
    // take their date from the clock.
    QCOMPARE(again.rows(), feed.rows());
    QCOMPARE(again.agents(), feed.agents());
}

void TestSessionFeed::scriptedChatOverTheWire()
{
    using console::ScriptedChat;
    console::TestConsole server;
    QVERIFY(server.start() != 0);
    ScriptedChat::install(server);
    RelayAPI api(RelayEndpoint(QUrl(server.baseUrl())), u"tok-1"_s);
    // The request is a coroutine and the test slot is not, so waitFor() runs the event loop until
    // the answer is there.
    const RelayAPI::EventPage page = QCoro::waitFor(api.events(ScriptedChat::sessionId, 0));
    // Makes sure that events follow the question, which the steps below rely on.
    QVERIFY(page.events.size() > ScriptedChat::questionSeq);

    SessionFeed feed;
    qsizetype next = 0;
    // Applies events up to and including seq and remembers the position in next, so each event is
    // applied once and the calls have to come with rising numbers.
    const auto applyUpTo = [&](qint64 seq) {
        while (next < page.events.size() && page.events[next].seq <= seq)
            feed.apply(page.events[next++]);
    };

    applyUpTo(ScriptedChat::permissionRequestSeq);
    QCOMPARE(feed.state(), SessionState::waitingPermission);
    QCOMPARE(feed.pendingPermissions().size(), 1);
    QCOMPARE(feed.pendingPermissions().first().requestId, u"perm-1"_s);
    QCOMPARE(feed.pendingPermissions().first().toolName, u"Edit"_s);

    // By now the permission has been decided, and it is the question that keeps the feed waiting.
    applyUpTo(ScriptedChat::questionSeq);
    QVERIFY(feed.pendingPermissions().isEmpty());
    QCOMPARE(feed.state(), SessionState::waitingPermission);
    QVERIFY(feed.pendingQuestion());
    QCOMPARE(feed.pendingQuestion()->requestId, u"q-1"_s);
    QCOMPARE(feed.pendingQuestion()->questions.size(), 1);
    QCOMPARE(feed.pendingQuestion()->questions.first().options.size(), 2);

    applyUpTo(page.lastSeq);
    // The stream repeats what the history already gave: nothing changes.
    const QList<FeedRow> rows = feed.rows();
    // Fetches again from questionSeq on, as a stream does when it joins after the history. These
    // events lie at or below the cursor, so none may change a row.
    for (const RelayEvent& e : QCoro::waitFor(api.events(ScriptedChat::sessionId, ScriptedChat::questionSeq)).events)
        feed.apply(e);
    QCOMPARE(feed.rows(), rows);

    QStringList shape;
    for (const FeedRow& row : feed.rows())
        shape.append(row.id());
    // Gaps in the numbers are events without a row of their own. Tool rows stand under their tool
    // id, so positions 5 and 6, checked below, are toolu-2 and toolu-3.
    QCOMPARE(shape, (QStringList{u"e1"_s, u"e2"_s, u"e3"_s, u"toolu-1"_s, u"e6"_s, u"toolu-2"_s, u"toolu-3"_s, u"e13"_s,
                                 u"e15"_s, u"toolu-4"_s, u"toolu-5"_s, u"e20"_s, u"e21"_s}));
    QCOMPARE(feed.rows()[6].as<ToolRow>()->isError, true);
    QCOMPARE(feed.rows()[6].as<ToolRow>()->durationMs, 2140.0);
    QCOMPARE(feed.rows()[5].as<ToolRow>()->added, 1);
    QCOMPARE(feed.hangingRowCount(), 0);
    QCOMPARE(feed.rows().last().as<FeedRow::Result>()->tokens, 20444);
    QCOMPARE(feed.state(), SessionState::idle);
    QCOMPARE(feed.cursor(), page.lastSeq);
    QCOMPARE(feed.context()->percent(), 24);
    // The turn ended with the question still open until the owner answers it.
    QVERIFY(feed.pendingQuestion());
    feed.clearQuestion(u"q-1"_s);
    QVERIFY(!feed.pendingQuestion());
    // Clearing a question sets the agent running only if the feed was waiting for it. The turn is
    // already over here, so the state stays idle.
    QCOMPARE(feed.state(), SessionState::idle);
}

} // namespace zuvex

// Sets up an application object without a GUI, which still gives the server test its event loop.
// The generated file included below is needed because the class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(zuvex::TestSessionFeed)
#include "tst_session_feed.moc"
